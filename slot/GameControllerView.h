#pragma once
// The slot screen: the one layer of the slot-machine scene. It owns the machine's reel rules and
// paylines (with the outcome rules over them), the reels view, the bottom interface and the popups
// of the in-machine features, and it runs the spin road from the bet to the credited win through
// the game states kept in GameData::gameState.
//
// It takes no arguments: locationIndex and the reel-rule files recorded under "config_file_%d"
// select the machine. It is created through scene() (the transition scene in its machine mode, a
// bonus game returning to the machine) and reached from elsewhere only through getInstance(),
// which is null whenever no slot screen exists.
//
// Popups it opens report back through onAction (ActionDelegate). Every step of the road is an
// engine callback (delayed call-function actions, the reels view's reports, the popups' reports);
// nothing waits or polls.
//
// The definitions are split by concern:
//   GameControllerView.cpp           creation, init, leaving, onAction, menu, promotions, requests
//   GameControllerViewSpin.cpp       the spin road, bet buttons, XP, stage check, reel-rule switch
//   GameControllerViewInterface.cpp  bottom panel, labels and count-ups, free-spins panel, menu,
//                                    double-up button, music and reel sound, play time
//   GameControllerViewEffects.cpp    orbs, spin-button particles, win line, background cross-fade,
//                                    curtains and bonus-game hand-over, lightening banner flip
//   GameControllerViewBridge.h       what the reels view and the outcome rules ask of the screen
//   GameControllerViewPopups.cpp     popups and offers, the results popup, free-spins banner and
//                                    double-up hand-overs
//   GameControllerViewTutorials.cpp  tutorials and the starting bet
//   GameControllerViewJackpotShow.cpp  the side-feature chance, jackpot and wheel win shows, help
//   GameControllerViewPanels.cpp     the panels above the reels, the leaderboard panel, the pay
//                                    table and the feature popups they open (likewise)
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "catalogue/ActionDelegate.h"
#include "engine/Geometry.h"
#include "engine/Layer.h"
#include "engine/MenuItem.h"
#include "engine/Value.h"
#include "engine/Vector.h"
#include "state/NetworkLayer.h"

namespace engine {
class Animation;
class DrawNode;
class Label;
class Menu;
class Node;
class ParticleSystemQuad;
class ProgressTimer;
class Ref;
class Scene;
class Sprite;
}  // namespace engine

class BonusTopPanel;
class GameFieldView;
class GiftUILayer;
class JackpotPanel;
class JSUILayer;
class LeaderboardPanel;
class MoneyMeterUILayer;
class SlotRules;
class WheelUILayer;
class bet_hand;
class vorsk_distribution;
struct GameData;

class GameControllerView : public engine::Layer, public NetworkLayer, public ActionDelegate {
public:
    // ---- construction and reach ----
    // Allocates, constructs and initialises a controller; null when init fails.
    static GameControllerView* create();
    // A new scene holding a new controller; sets needLoad first.
    static engine::Scene* scene();
    GameControllerView();
    bool init() override;
    ~GameControllerView() override;
    // The live slot screen, or null.
    static GameControllerView* getInstance();
    // Seeds the reel rules' field generator of the screens built from now on with seed, seed + 1,
    // ... (repeatable runs) instead of the clock; 0 goes back to the clock.
    static void setFieldGeneratorSeed(uint32_t seed);

    // ---- engine callbacks ----
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // ---- leaving the machine ----
    // Unloads the machine and replaces the scene through the transition scene: true for the
    // machine of locationIndex (machine mode), false for the lobby.
    void exitGame(bool toMachine);
    // Exits now when idle; otherwise records the exit in pendingExit and asks the reels to stop.
    void reserveExit(bool toMachine);
    // Drops the machine's art from the caches before the scene is replaced: the interface and
    // background textures (then every texture nothing holds), the symbol and interface frames and,
    // on a 4-row machine, the symbol animations.
    void unloadMachineArt();
    // The home button.
    void gotoLobby(engine::Ref* sender);

    // ---- popups and menu ----
    void onAction(engine::Ref* sender, int code, void* data) override;
    void menuAction(engine::Ref* sender);

    // ---- end-of-run checks ----
    bool checkPromoCount();
    bool checkNewHabar();
    void newBBB();
    void updateScreenFromState();

    // ---- server and social-network requests and answers ----
    void updateTournament();
    void checkJackpotWin();
    void checkWinnerResponse(engine::HttpClient* client, engine::HttpResponse* response);
    void updateWithFacebook(const std::string& userId, const std::string& newId, const std::string& userName);
    void updateFacebookResponse(engine::HttpClient* client, engine::HttpResponse* response);
    // The social id sent with updateWithFacebook; the player takes it when the server accepts.
    std::string pendingSocialId;
    void getFacebookUserID(const std::string& url);
    void getFB_photo(const std::string& url);
    void getGiftCount();
    void on_fb_id_response(engine::HttpClient* client, engine::HttpResponse* response) override;
    void save_photo(engine::HttpClient* client, engine::HttpResponse* response) override;
    void getGiftCountResponse(engine::HttpClient* client, engine::HttpResponse* response) override;
    void getUserInfo(engine::HttpClient* client, engine::HttpResponse* response) override;
    void on_downloadWorldCharacter_response(engine::HttpClient* client, engine::HttpResponse* response) override;

    // ================================================================================================
    // The spin road (GameControllerViewSpin.cpp)
    // ================================================================================================

    // ---- buttons ----
    void spinAction(engine::Ref* sender);
    void autoSpinAction(engine::Ref* sender);
    void bet_plusAction(engine::Ref* sender);
    void bet_minusAction(engine::Ref* sender);
    void doubleAction(engine::Ref* sender);
    void newLevelTutorAction(engine::Ref* sender);

    // ---- start of a run ----
    void spinStart();
    void spinButtonPress();
    void checkNoMoney();
    void putDataAndAnimate();
    void playNomalRiskyOrFaith();

    // ---- reels stopped ----
    void allReelsDidStops();
    void continueDidStop();
    double calcPaylinesResult(const engine::ValueVector& lines) const;
    void addXPForLines();
    void animateWonLines();
    void animateWonLinesDo();
    // The five ints of the first list followed by every int of the second, as engine values.
    static engine::ValueVector getArrayForPaylinesForSymbol(const std::vector<int>& first,
                                                            const std::vector<int>& second);

    // ---- features ----
    void bonusGameBegin();
    void continueAfterBonusGame();
    bool bonusSpinStage();
    bool checkBonusSpins();
    bool makeBonusSpin();
    void bonusSpinBegins();
    void continueAfterBonusSpins();
    void finalizeBonusSpins();

    // ---- end of a run ----
    void finalStage();
    // Settles the run; wildLine is set when a winning line held a wild. True: the wheel popup
    // pays the win (nothing was credited here).
    bool finalizeRun(bool& wildLine);
    void switchToStageZero(bool runEnded);
    void showLastWinIfNeeded();
    void hideDoubleBtn();
    bool checkStageAndShowLevelUp();

    // ---- XP ----
    void addXP(int units);
    void gameProgressCountsUp();
    // True: the level rose, or (HR room) the next room row was unlocked.
    bool checkStage();

    // ---- outcome rules of the machine (SlotRules over distribution and betHand) ----
    bool runPrepare();
    double oneRunWithBet(int bet, int runMode);
    void calcMaxReels();
    double checkKillStreak(double win);
    void addToLuck(double amount);
    void switchToFreeSpinConfigIfNedded();
    void restoreToDefaultConfigIfNeeded();
    // Loads reel-rule file n (0..2) into the machine and resets the screen's machine state.
    void initWithNewReelRule(int n);
    SlotRules& rules() { return *slotRules; }

    // ================================================================================================
    // The interface, labels and music (GameControllerViewInterface.cpp)
    // ================================================================================================

    void showInterfaceLayer();
    void showXPBar();
    void showFreeInterfaceLayer();
    // Sets symbolSize, symbolVerticalSpace and symbolVerticalPlace for a machine of `rows` rows.
    void switchSize(int rows);

    void enableAllButtons();
    void disableAllButtons();
    void updateBetButtons();
    void setSpinButtonStatus(int status);
    void toggleAutoSpin();
    void showDoubleBtn();
    bool showDoubleBtnIfNeeded();
    void updateBetIndex();

    void updateBetLabel(double bet);
    void updateLevelLabel();
    void setLineTTF(int tag, std::string text);
    void setTargetCurrentWin(double target, float seconds);
    void countCurrentWin(float dt);
    void updateTotalNow();
    void setTotalLabelTo(engine::Ref* number, bool now);
    void addTotalWithAnimations(double amount);
    void countTotalLabelAdd(double amount, float seconds);
    void countWinTotalTo(double target, double seconds);
    void setWinLabelByCurrrentValue(float dt);
    void decrementFreeSpinCounter();

    void addXPValue(double xp);
    void setMainProgressBar(double percent, float seconds);
    void setProgressTimer(float dt);
    void updateLighteningTimer(float dt);

    void hideMainInterfaceLayer();
    void restoreMainInterfaceLayer();
    void switchToFreeSpinInterface();
    void switchToFreeSpinInterfaceAction5();
    void switchToMainInterface();

    void salamanderAction(engine::Ref* sender);
    void showMenu();
    void menuMoveAction();
    void removeMenuAction();
    void achievementAction(engine::Ref* sender);

    void xFadeMusic(int id);
    void xFadeMusicAction(float dt);
    void fadeMusicToMain();
    void fadeMusicToFreeSpins();
    void fadeMusicToLuckChallenge();
    void fadeMusicToPayouts();
    void jackpotSound(engine::Node* node, const std::string& file);
    void startReelSound();
    void stopReelSound();
    void fadeOutCurrentMusic();

    // ================================================================================================
    // Effects (GameControllerViewEffects.cpp)
    // ================================================================================================

    void orbFlightFromFieldPos(const engine::Vec2& from, int count, float scale);
    void flightFromFieldOrbFrom(const engine::Vec2& from, float delay, float scale);
    void flightAction1(engine::Node* orb, engine::ParticleSystemQuad* trail);
    static void setOpacity255(engine::Node* node);
    void startWaitingAnimation();
    void stopWaitingAnimation();
    void startSpinOfFaithAnimation();
    void stopSpinOfFaithAnimation();
    void addPS(const std::string& file, const engine::Vec2& at);
    void removeMoneyPs();
    void draw_win_line(const engine::Value& entry);
    void xfadeBackgroundToInversion();
    void xfadeBackgroundToNormal();
    void animateCloseUp(engine::Sprite* top, engine::Sprite* bottom, int openBonus);
    void animateCloseUpAction();
    void animateCloseUpNull();
    void showBonusGameResuts();
    void animateOpenUp(engine::Sprite* top, engine::Sprite* bottom);
    void showBonusGameResutsAction();
    void showBonusGameResutsAction2();
    void startBonusGameWaitStep();
    void bonusSpinBeginsAction();
    void updateScreenFromStateAction();
    void animateWonLinesDoAction1();
    static void removeSelfAction(engine::Node* node);
    void flipLighteningBanner();
    // Removes everything drawn in winLineDrawNode.
    void clearWinLines();

    // ================================================================================================
    // Popups and offers, tutorials, jackpot and wheel win shows (GameControllerViewPopups.cpp,
    // GameControllerViewTutorials.cpp, GameControllerViewJackpotShow.cpp)
    // ================================================================================================

    void gotoShop(engine::Ref* sender);
    int checkAndShowCreditsOver();
    void showWheelPopup(bool flag);
    void showFreeSpinsResult(double win);
    void showFreeSpinsResultAction();
    void removeFreeSpinLayer();
    void checkStageAndShowLevelUpAction1();
    void checkStageAndShowLevelUpAction2();
    void showDownloadingBar(int world);
    void showMaxBet();
    void hideMaxBet();
    void hideCreditsOver(float dt);
    void lowOrbsFadeAndCleanUp();
    void checkAndShowLowCredits();
    void toNextLevel();

    void showNewTutor();
    void tutorAction(engine::Ref* sender);
    void showLeaderboardTutorial();
    void showNewLevelTutorWindow();
    void showLowerBetTutorWindow();
    void showAutoSpinTutorWindow();
    void lowerBetTutorAction(engine::Ref* sender);
    void autoSpinTutorAction(engine::Ref* sender);
    void setBonusBetIndex(int k);

    void showJackpotWin();
    void showWheelWin(double amount);
    void showJackpotWinAnim1(engine::Node* title);
    void showJackpotWinAnim2(engine::Node* title);
    void showJackpotWinAnim3(engine::Node* title);
    void showJackpotWinAnim4(engine::Node* title);
    void showJackpotWinAnim5(engine::Node* title);
    void showJackpotWinAnim6(engine::Node* title);
    void showJackpotWinAnim7(engine::Node* title);
    void showJackpotWinAnim8(engine::Node* title);
    void showJackpotWinAnimation();
    void collectJackpotReward(engine::Ref* sender);
    void jackpotCollectTimer(float dt);
    void addJackpotHelpLayer();
    void removeJackpotHelp(engine::Ref* sender);
    void changeJackpotNumber(std::string text, int pad);

    // The reels view's hand-overs to the features' popups. The view has already taken the amount
    // off the credits through the ledger (into GameData::luckValue) when it opens the double-up
    // gamble; without a gamble it goes back the same way.
    void openDoubleGame(double amount);
    // The free-spins banner; it calls GameFieldView::invokeBigSpinEndBlock when it closes.
    void openFreeSpinsBanner(int spins);
    // Results of feature popups whose classes belong to the features (the double-up gamble):
    // true when the sender was one of them and the result has been handled.
    bool handleFeaturePopupAction(engine::Ref* sender, int code, void* data);

    // ================================================================================================
    // The panels above the reels, the leaderboard and the pay table (GameControllerViewPanels.cpp)
    // ================================================================================================

    // Creates the jackpot panel or the side-feature panel of the machine.
    void addJackpotOrWheelPanel();
    void addLeaderboardPanel();
    void addBonusBetLayer();
    // Enables or disables the buttons of the panel above the reels (whichever exists).
    void setTopPanelButtonsEnabled(bool enabled);
    // The panel above the reels refreshes its active status.
    void refreshTopPanelStatus();
    // Removes the panels above the reels (and the leaderboard panel) with cleanup.
    void removeTopPanels();
    // The pay-table window over the screen (menu entry and pay-table button).
    void openPayTable();
    // Results of the jackpot-scratch and money-meter popups: true when handled.
    bool handlePanelPopupAction(engine::Ref* sender, int code, void* data);

    // ================================================================================================
    // The record
    // ================================================================================================

    int reelSoundId = 0;
    bool lighteningFlipped = false;
    bool lighteningActive = false;
    int pendingExit = 0;  // 0 none, 1 leave for a machine, 2 leave for the lobby
    engine::Node* downloadingBar = nullptr;
    engine::Sprite* downloadingSpinner = nullptr;
    engine::Label* downloadingLabel = nullptr;
    LeaderboardPanel* leaderboardPanel = nullptr;
    double targetWin = 0;
    double currentWin = 0;
    double winCountStep = 0;
    engine::Node* lighteningBanner = nullptr;
    engine::Label* lighteningTitleLabel = nullptr;
    engine::Label* lighteningTimeLabel = nullptr;
    WheelUILayer* wheelIntroPopup = nullptr;
    GiftUILayer* giftPopup = nullptr;
    int giftSoundId = -1;
    JSUILayer* jackpotScratchPopup = nullptr;
    MoneyMeterUILayer* moneyMeterPopup = nullptr;
    double jackpotCollectAmount = 0;
    double jackpotCollectTotal = 0;  // the won jackpot captured at the collect press
    engine::Node* jackpotHelpLayer = nullptr;
    JackpotPanel* jackpotPanel = nullptr;
    BonusTopPanel* bonusTopPanel = nullptr;
    rapidjson::Document responseDocument;
    float buttonScale = 1.0f;
    bool spinInProgress = false;
    // The highest stake before the last level-up (its level's), recorded by the level-up check.
    double maxBetBeforeLevelUp = 0;
    double doubleUpAmount = 0;
    engine::Sprite* interfacePanel = nullptr;
    engine::Node* freeSpinPanel = nullptr;
    engine::Sprite* tutorialWindow = nullptr;
    engine::Sprite* background = nullptr;
    engine::ProgressTimer* freeSpinProgressBar = nullptr;
    engine::Label* freeSpinProgressLabel = nullptr;
    engine::ValueVector wonLines;
    engine::Menu* mainMenu = nullptr;
    engine::MenuItemSprite* buyButton = nullptr;
    engine::MenuItemSprite* betPlusButton = nullptr;
    engine::MenuItemSprite* betMinusButton = nullptr;
    engine::MenuItemSprite* payTableButton = nullptr;
    engine::MenuItem* tutorialButton = nullptr;
    engine::MenuItemSprite* freeSpinButton = nullptr;
    engine::MenuItemSprite* spinButton = nullptr;
    engine::MenuItemSprite* doubleButton = nullptr;
    engine::MenuItemSprite* menuButton = nullptr;
    engine::MenuItemSprite* homeButton = nullptr;
    engine::Sprite* hrPanel = nullptr;
    engine::MenuItem* achievementButton = nullptr;
    engine::Label* achievementLabel = nullptr;
    engine::Label* creditsLabel = nullptr;
    engine::Label* levelLabel = nullptr;
    engine::Label* betLabel = nullptr;
    engine::Label* nextLevelLabel = nullptr;
    engine::Label* xpLeftLabel = nullptr;
    engine::Label* totalXpLabel = nullptr;
    engine::Sprite* levelPanel = nullptr;
    engine::Label* freeSpinBetLabel = nullptr;
    engine::Label* freeSpinCreditsLabel = nullptr;
    engine::Label* freeSpinWinLabel = nullptr;
    engine::Label* freeSpinCounterLabel = nullptr;
    engine::ParticleSystemQuad* waitingParticle = nullptr;
    engine::ParticleSystemQuad* spinOfFaithParticle = nullptr;
    engine::ParticleSystemQuad* freeSpinParticleA = nullptr;
    engine::ParticleSystemQuad* freeSpinParticleB = nullptr;
    engine::ParticleSystemQuad* moneyParticle = nullptr;
    engine::DrawNode* winLineDrawNode = nullptr;
    engine::ProgressTimer* xpProgressBar = nullptr;
    GameFieldView* gameFieldView = nullptr;
    engine::Sprite* menuPanel = nullptr;
    engine::Label* winLabel = nullptr;
    float progressTarget = 0;
    float progressStep = 0;
    engine::Vector<engine::MenuItem*> menuItems;
    std::shared_ptr<vorsk_distribution> distribution;
    std::shared_ptr<bet_hand> betHand;

    // ---- class statics ----
    // The live controller; set at the end of init and by initWithNewReelRule, cleared by exitGame
    // and by the destructor.
    static GameControllerView* instance;
    // The entry transition has finished; cleared by onExit. The social and gift answers are
    // applied only while it is set.
    static bool slotScreenActive;
    // The amount the credits labels show.
    static double totalLabelValue;

private:
    class Bridge;
    friend class Bridge;

    // The game record, or a blank record of the screen's own while none exists, so that a screen
    // built without a game (tests of other screens) never reads a null record.
    GameData& data() const;
    // The bottom panel or, during the bonus-spin stage, the free-spins panel: the orbs' target.
    engine::Node* orbTargetPanel() const;
    // The credits of the run's line win when it leads into a bonus game or free spins, booked
    // before the feature begins.
    void settleTriggeringLineWin();
    // Whether a line of the last evaluation held a wild.
    bool lastEvaluationHadWild() const;
    // A machine left while an ordinary run is under way (its stake taken, its win not yet booked)
    // pays the run's win first: runToSettle is set from the start of the run until its settlement
    // or the feature it leads into takes over.
    void settleRunOnLeave();
    bool runToSettle = false;
    // The bet buttons' common step after the bet index changed.
    void betChanged(engine::Ref* sender);
    // The level-up presentation: the last win hidden, the reels' idle left, the popup 1.1 s later.
    void presentLevelUp();
    // The common end of init and of a reel-rule switch: the stake, the labels and the main music;
    // then the first-machine sound, the cleared flags, the reels' rest positions and the live
    // screen.
    void resetStakeAndLabels();
    void finishMachineSetUp();
    // Stops an endless particle effect the screen holds a reference to, lets it remove itself when
    // its particles are gone, and gives up the reference.
    static void stopHeldParticle(engine::ParticleSystemQuad*& ps);

    std::unique_ptr<SlotRules> slotRules;
    std::unique_ptr<Bridge> bridge;
    std::unique_ptr<GameData> blankRecord;
    double progressShown = 0;  // the XP bar's percentage while it has no bar
    bool leaving = false;      // exitGame has run
    static uint32_t fieldSeed;
    static uint32_t fieldSeedsUsed;
};

// ---- free functions and globals of the slot screen ---------------------------------------------------

// Adds the seconds since the remembered start (gameStart) to the machine's play time and moves the
// start to now.
void addGameTime();
extern double gameStart;

// The high-roller room's unlock after a run: the row after room row `row` (a location row) when
// the row's achievements are done (11), it holds a machine and the player has not unlocked it;
// -1 when nothing opens.
int hrRoomRowToUnlock(int row, int achievementsDone, const GameData& d);

// The corner overlay of the screen, a sprite batch of window size.
engine::Node* createCornersNode();

// The 27-frame title animation of the jackpot win show.
engine::Animation* createJackpotWinAnimation();
