#pragma once
// The world-map lobby: the scene the player returns to between machines.
//
// It shows one world at a time (GameData::worldMode: 0-2 the ordinary worlds, 3 the VIP room,
// 4 the high-roller room): the world's background, a strip of machine icons (one Character per
// location of the world) that the player drags sideways, the teleport sign at the strip's end,
// and the top and bottom bars with their buttons, labels and the level panel. Tapping an open
// icon's play item sets locationIndex and hands over to the transition scene in its machine mode;
// a locked icon shows the "LOCKED" dialog.
//
// Other screens reach the live lobby through getInstance() and call its public operations (the
// labels, the buttons, the VIP panel). The class keeps a list of live lobbies: a lobby is
// registered from init (again on entry) until it leaves the stage, so getInstance() is null while
// no lobby is on the stage; callers check for null.
//
// While the lobby is on the stage its buttons and touches are off until the daily-bonus answer
// comes (an empty answer of a failed request too), and while a popup it opened is up; the popup's
// report (onAction) or its close switches them back on. Leaving the stage uploads the profile once
// and cuts the lobby's requests loose, so late answers reach nobody.
//
// The definitions are split by concern:
//   WorldLayer.cpp          creation, registry, entry and exit, the strip and its touches, the
//                           choice of a location, worlds and rooms, music
//   WorldLayerMenus.cpp     the top and bottom bars, the level panel, labels, the credits
//                           count-up, buttons and their switching
//   WorldLayerRequests.cpp  the daily-bonus answer
//   WorldLayerSocial.cpp    the social login, friends, gifts, the lizard bank, the winner banner,
//                           the video reward
//   WorldLayerPopups.cpp    the gift, no-friends, friend-zone and bank popups and the gift badge
//   WorldLayerTutorial.cpp  the world map's entry: the first-run tutorial and the return bonus
//   WorldLayerOffers.cpp    the offer scheduling, the gift button, the rewarded-video notices,
//                           the weekday-event check and the special offers other screens ask for
#include <memory>
#include <string>
#include <vector>

#include "catalogue/ActionDelegate.h"
#include "engine/Geometry.h"
#include "engine/Layer.h"
#include "lobby/LobbyRules.h"
#include "state/NetworkLayer.h"

namespace engine {
class Label;
class Menu;
class MenuItem;
class MenuItemSprite;
class Node;
class ProgressTimer;
class Ref;
class Scene;
class Sprite;
}  // namespace engine

class Character;
struct GameData;

class WorldLayer : public engine::Layer, public NetworkLayer, public ActionDelegate {
public:
    // ---- creation and reach ----
    // Keeps the flag in GameData::worldSceneFlag and returns a new scene holding a new lobby.
    static engine::Scene* scene(bool flag);
    static WorldLayer* create();
    bool init() override;
    ~WorldLayer() override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void update(float dt) override;

    // The newest live lobby (the last one registered), or nullptr.
    static WorldLayer* getInstance();
    // Appends the lobby unless it is registered already.
    static void addInstance(WorldLayer* layer);
    // Removes its first occurrence.
    static void removeInstance(WorldLayer* layer);

    // ---- the strip ----
    void addCharacterLayer();
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    // Snaps the icon nearest the window's middle into it (the direction is not used).
    void moveCharacters(int direction);
    // Touches back on; the icons in the middle of the window open their menus.
    void stopCharacterTimer();
    // One frame of a fling's inertia.
    void flingStep(float dt);

    // ---- locations ----
    // An icon's play item or unlock item (tagged with its location row).
    void locationMenuAction(engine::Ref* item);
    // Enters the location of the item's tag through the transition scene.
    void nextAction(engine::Ref* item);

    // ---- worlds and rooms ----
    void getVIP(engine::Ref* sender);
    void getBonus(engine::Ref* sender);
    void onClickTeleport(engine::Ref* sender);
    void updateVIP();
    void updateHR();

    // ---- music ----
    void xFadeMusic();
    void xFadeMusicAction(float dt);

    // ---- the bars, the panels and the labels ----
    void addTopMenu();
    void addBottomMenu();
    // Builds the level panel of the world and the weekday once and refreshes its countdown.
    void updateLevelPanel();
    void updateAllLabels();
    // The credits label at once.
    void updateCredits();
    // The credits label counted up over the preference "count_time" (at once when it is 0).
    void updateCreditNotification();
    void updateCreditsNotificationAction();
    void updateCreditAction1(engine::Node* node, double step);
    void updateVipLevelAndPoints();
    // The wheel button's text.
    static std::string getTimeString(double seconds, const std::string& readyText);
    void enableButtons();
    void disableButtons();
    // A popup the lobby opened has a result: touches and buttons back on, whatever the code.
    void onAction(engine::Ref* sender, int code, void* data) override;

    // ---- buttons ----
    void onCreditClick(engine::Ref* sender);
    void gotoShop();
    void onVideoClick(engine::Ref* sender);
    void onVIPInfoClick(engine::Ref* sender);
    void onMenuClick(engine::Ref* sender);
    void getScratch(engine::Ref* sender);
    void getFountain(engine::Ref* sender);
    void getFBSignInBonus(engine::Ref* sender);

    // ---- server answers ----
    void getDailyBonusResponse(engine::HttpClient* client, engine::HttpResponse* response);

    // ---- the world map's entry and the first-run tutorial ----
    // After the daily-bonus answer (no popup with tag 301 open) and when the return bonus hands the
    // tutorial back: step 1 while "Tutor" is below 3, step 4 at 3; after the tutorial the return
    // bonus when today's is ready.
    void showWorld();
    // The tutorial's tap catcher, acting on its tag (the step shown).
    void tutorAction(engine::Ref* item);
    // Every frame while a step waits: the hint's countdown.
    void tutorTimer(float dt);

    // ---- offers and the rewarded-video notices ----
    // Opens the lobby's offer: a guest the social-login offer carrying the origin (its packIndex),
    // a logged-in player the VIP store on the lightening weekday, else the trio offer while a slot
    // screen exists.
    void checkFBStatus(int returnValue);
    void onGiftClick(engine::Ref* sender);
    // Once a second: the video notices when the level changed, and the video button.
    void checkVideo(float dt);
    // The weekday-event check other screens run on the lobby (the first popup that applies); the
    // happy-hour offer's close runs it again. Virtual so that a test can watch it.
    virtual void checkDate();
    // The happy-hour offer while its counter allows; true when it opened.
    bool checkSpecialOfferHappy();
    // The starter offer on days other than the sale and lightening weekdays.
    void checkSpecialOfferStarter();

    // ---- the social side: login, friends, gifts, the lizard bank (WorldLayerSocial.cpp) ----
    // The photo button: the profile screen, with a 1 s fade.
    void onClickPhoto(engine::Ref* sender);
    // The social network's user query (the login bridge, after a login of origin 0..10).
    void getFacebookUserID(const std::string& url);
    // Moves the player's server account from the guest id to the social id.
    void updatePlayerWithFacebook(const std::string& userId, const std::string& newId, const std::string& userName);
    void updatePlayerWithFacebookResponse(engine::HttpClient* client, engine::HttpResponse* response);
    void getFB_photo(const std::string& url);
    // Mode 1: the gift popup's friend check (friend zone or no-friends popup); other modes: the
    // friend count before the return bonus (the idol button).
    void find_friend(const std::string& id, int mode);
    // Mode 2: the gift popup; other modes: the gift badge.
    void getGiftCount(int mode);
    // The bank's deposits asked for, then the bank shown (at once for a player without an id).
    void checkBank();
    void onClickGiftReceive(engine::Ref* sender);
    void onClickGiftSend(engine::Ref* sender);
    void onClickFBLogin(engine::Ref* sender);
    void inviteFB(engine::Ref* sender);
    void onIdolClick(engine::Ref* sender);
    void onLizardClick(engine::Ref* sender);
    // Every 180 s: now and then an invented jackpot winner's banner.
    void JackpotWinTimer(float dt);
    void addJackpotWinnerPanel(const std::string& name);
    // A rewarded video watched from the lobby: the reward its button shows, through the ledger.
    void videoShown(int kind);

    void on_fb_id_response(engine::HttpClient* client, engine::HttpResponse* response) override;
    void save_photo(engine::HttpClient* client, engine::HttpResponse* response) override;
    void on_find_friend_response(engine::HttpClient* client, engine::HttpResponse* response) override;
    void set_friend_count(engine::HttpClient* client, engine::HttpResponse* response) override;
    void on_checkbank_response(engine::HttpClient* client, engine::HttpResponse* response) override;
    void on_get_gift_count_response(engine::HttpClient* client, engine::HttpResponse* response) override;
    void notificate_gift_count(engine::HttpClient* client, engine::HttpResponse* response) override;

    // ---- the lobby's popups: gifts, no friends, the friend zone, the lizard bank ----
    // Each is a child at z 101 with tag 101, named after its kind (below); the full-window catcher
    // keeps taps from the lobby while it is open.
    void showGiftInterface(int count);
    void showNoGiftZone();
    void showGiftZone();
    void showLizardBank();
    void onClickspecialIAP(engine::Ref* sender);
    // Closes the gift, no-friends or bank popup when one is open (not another popup of tag 101)
    // and switches the lobby's buttons back on in every case.
    void closeLizardAction(engine::Ref* sender);
    // The count badge on the gift button; 0 removes it.
    void showGiftNotification(int count);
    static constexpr const char* kGiftPopupName = "giftPopup";
    static constexpr const char* kNoFriendsPopupName = "noFriendsPopup";
    static constexpr const char* kBankPopupName = "lizardBankPopup";

    // ---- the credits label's shown value ----
    // The label keeps, as its user data, the credits (as an integer) it showed last; a count-up
    // starts from it.
    static void setLabelCredits(engine::Label* label, double credits);
    static double labelCredits(const engine::Label* label);

    // ================================================================================================
    // The lobby's members
    // ================================================================================================

    // The strip
    engine::Layer* characterLayer = nullptr;
    std::vector<Character*> characters;  // each retained while the lobby lives
    int characterCount = 0;
    engine::Sprite* background = nullptr;
    float panelScale = 1.0f;
    engine::Sprite* teleportSprite = nullptr;
    engine::MenuItemSprite* idolItem = nullptr;
    engine::Menu* idolMenu = nullptr;
    // The "LOCKED" dialog is open; its OK clears it (taps on icons are ignored meanwhile).
    bool lockedWarningShown = false;
    engine::Vec2 touchStart, lastTouch, currentTouch;
    double touchStartMillis = 0;
    double flingVelocity = 0;

    // The top bar
    engine::Menu* topMenu = nullptr;
    engine::Sprite* photoBoard = nullptr;
    engine::MenuItemSprite* photoItem = nullptr;
    engine::Sprite* coinBoard = nullptr;
    engine::Label* creditsLabel = nullptr;
    engine::MenuItemSprite* coinButton = nullptr;
    float displayedCredits = 0;
    engine::MenuItemSprite* lizardButton = nullptr;
    engine::MenuItemSprite* videoButton = nullptr;
    engine::Label* videoRewardLabel = nullptr;
    engine::MenuItemSprite* vipInfoButton = nullptr;
    engine::MenuItemSprite* settingsButton = nullptr;

    // The bottom bar
    engine::Sprite* bottomBar = nullptr;
    engine::Menu* bottomMenu = nullptr;
    engine::MenuItemSprite* globeButton = nullptr;
    engine::MenuItemSprite* scratchButton = nullptr;
    engine::MenuItemSprite* wheelButton = nullptr;
    engine::Label* wheelLabel = nullptr;
    engine::MenuItemSprite* vipRoomButton = nullptr;
    engine::Label* vipRoomLabel = nullptr;
    engine::MenuItemSprite* hrButton = nullptr;
    engine::Label* hrLabel = nullptr;
    engine::Sprite* hrLock = nullptr;
    engine::MenuItemSprite* signInButton = nullptr;
    engine::MenuItemSprite* giftButton = nullptr;

    // The level panel
    engine::Sprite* levelBoard = nullptr;
    engine::Label* levelLabel = nullptr;
    engine::ProgressTimer* xpBar = nullptr;
    engine::Sprite* lighteningLevelPanel = nullptr;
    engine::Sprite* lighteningModePanel = nullptr;
    engine::Label* lighteningCountdownLabel = nullptr;
    bool lighteningFlip = false;
    engine::Sprite* vipPanel = nullptr;
    engine::Label* vipTierLabel = nullptr;
    engine::Sprite* vipGem = nullptr;
    engine::Sprite* vipNextGem = nullptr;
    engine::ProgressTimer* vipBar = nullptr;
    engine::Sprite* achievementsPanel = nullptr;
    engine::Label* achievementsLabel = nullptr;

    // The lizard bank popup's buy button while it is open.
    engine::MenuItem* lizardBuyItem = nullptr;

    // The first-run tutorial while a step is shown (each null while absent): the full-window tap
    // catcher (its tag the step's code), the person, the text frame, the glow, the hand over the
    // first icon's play item (step 6), the hint, and the seconds until the hint shows.
    engine::MenuItemSprite* tutorOverlay = nullptr;
    engine::Sprite* tutorPerson = nullptr;
    engine::Sprite* tutorFrame = nullptr;
    engine::Sprite* tutorGlow = nullptr;
    engine::Sprite* tutorHand = nullptr;
    engine::Label* tutorTapLabel = nullptr;
    float tutorCountdown = 0;

private:
    GameData& data() const;
    // The world shown.
    int world() const;
    // Places a panel of the level panel's row, scaled, right of the photo board.
    void placeLevelPanel(engine::Sprite* panel);
    void removeLevelBoard();
    void removeLighteningPanels();
    // Flips the two lightening panels every 5 s while they are up (again after a pushed scene).
    void scheduleLighteningFlip();
    // One flip.
    void flipLighteningPanels(float dt);
    // The level label's text and the XP bar's percentage.
    void updateLevelLabels();
    // The player's photo on the photo board: the newest stored picture, else "guest.png".
    void refreshPlayerPhoto();
    // The open icons of the shown world: the icon of locationIndex active, the others unlocked
    // and inactive.
    void refreshIconStates();
    // Replaces the running scene by a 0.5 s cross-fade into the scene.
    static void crossFadeTo(engine::Scene* scene);
    // The icons' x in the window (icon x plus the strip's x).
    std::vector<double> iconScreenXs() const;
    // Every button of the switched set, on or off.
    void setButtonsEnabled(bool enabled);

    // The tutorial step of the tag: the tap catcher, the person, the frame at the point and the
    // glow, then the hint's countdown.
    void showTutorStep(int tag, const char* frame, const engine::Vec2& framePoint);
    // The hint's countdown from the start.
    void startTutorTimer();
    void removeTutorHint();
    // Every element of the tutorial, the countdown stopped.
    void removeTutorial();
    // The step's frame picture, at the point.
    void setTutorFrame(const char* frame, const engine::Vec2& point);
    // The return-bonus popup at z-order 301 with tag 301.
    void openReturnBonus(bool fromWorldMap);

    // The count-up under way: its count time and its steps.
    double countUpTime = 0;
    CreditCountUp creditCountUp;

    // The social id sent with updatePlayerWithFacebook; the player takes it when the server accepts.
    std::string pendingSocialId;
    // The shared frame of the gift and bank popups: the layer (z 101, tag 101, the name) with its
    // catcher and the glow (tag 256); returns the glow.
    engine::Sprite* openPopupFrame(const char* name, engine::Sprite* glow);
    // The bank's purchase reports reach the lobby while the bank is open.
    void hearBankPurchase(bool on);

    std::unique_ptr<GameData> blankRecord;  // stands in while no game record exists
    static std::vector<WorldLayer*> instances;
};
