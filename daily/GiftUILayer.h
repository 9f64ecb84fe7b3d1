#pragma once
// The mystery gift: one popup class for every screen (face) of the gift, the face chosen by the
// value given to createGiftUILayer.
//
//   0 kGiftUIHowTo    the how-to card (GET SPINNING and close both close it; the owner, when set,
//                     hears kActionCollect)
//   1 kGiftUICongrats the gift was won: coin rain and PLAY NOW (kActionPlay)
//   3 kGiftUIPick     seven bouncing boxes, each with its own pre-drawn prize; the first tap opens
//                     them all, the tapped one is paid: coins at once, a scratch card through the
//                     scratch-card game (one card added, the game in gift mode), a wheel through
//                     the prize wheel (kActionReward first) with the amount as its stake; then the
//                     face fades out (kActionFinish)
//   4 kGiftUIWinner   bet, multiplier and win; the win is credited once when the face opens
//                     (kCreditAddFromGiftGame); collect counts it down over 5 s and then reports
//                     kActionSecondary (data: &giftMultiplier) once; close reports kActionClose
//
// Every amount is giftMultiplier x GameData::selectedBet, worked in double precision, so a 100x
// gift on the largest bets keeps its value. The box draws come from the main generator seeded at
// start-up. A game opened from the pick face is heard once: its kActionCollect removes it, its
// first report of any kind finishes the face, and GameData::bonusGameWin (where the wheel leaves
// its mini-game's win) is cleared when the wheel's report is taken.
#include "catalogue/ActionDelegate.h"
#include "engine/Layer.h"
#include "state/NetworkLayer.h"

namespace engine {
class Label;
class Menu;
class MenuItem;
class MenuItemSprite;
class Sprite;
}  // namespace engine

enum GiftUIType : int {
    kGiftUIHowTo = 0,
    kGiftUICongrats = 1,
    kGiftUIPick = 3,
    kGiftUIWinner = 4,
};

constexpr int kGiftBoxes = 7;
constexpr int kGiftPrizes = 16;
// The box slots as fractions of the pick panel, and the sixteen prizes by index: probability,
// kind (0 coins, 1 scratch card, 2 wheel) and multiplier of the bet.
extern const float gift_positions[kGiftBoxes][2];
extern const double gift_probs[kGiftPrizes];
extern const double gift_kinds[kGiftPrizes];
extern const double gift_rewards[kGiftPrizes];
// The multiplier of the last prize paid (the winner face reads it).
extern int giftMultiplier;

// The prize of a draw r in [0, 1): the first index whose running sum of probabilities exceeds r;
// the last prize when rounding leaves none.
int giftPrizeFor(double r);
// multiplier x bet.
double giftAmount(int multiplier, int bet);

class GiftUILayer : public engine::Layer, public NetworkLayer, public ActionDelegate {
public:
    static GiftUILayer* createGiftUILayer(int type);
    GiftUILayer();
    ~GiftUILayer() override;
    using engine::Layer::init;
    virtual bool init(int type);
    void onExit() override;
    void update(float dt) override;
    void onAction(engine::Ref* sender, int code, void* data) override;

    engine::Node* createBouncingBox(double delay, bool);
    engine::MenuItem* createItemAtIdx(int slot, int prize, bool active);
    void stopBouncingBox(engine::Node* box);
    void onItemTapped(engine::Ref* sender);
    void rewardItem();
    void finishUI();

    void onGetSpinning(engine::Ref* sender);
    void onGetPlay(engine::Ref* sender);
    void collectAction(engine::Ref* sender);
    void closeWinnerAction(engine::Ref* sender);
    void finishUIAction();

    void setOwner(ActionDelegate* delegate) { owner = delegate; }
    ActionDelegate* getOwner() const { return owner; }

    // ---- the record ----
    int type = 0;
    engine::Sprite* popup = nullptr;
    ActionDelegate* owner = nullptr;
    engine::Label* multiplierLabel = nullptr;
    engine::Label* winLabel = nullptr;
    int winSoundId = -1;
    engine::Menu* itemMenu = nullptr;
    engine::MenuItem* boxes[kGiftBoxes] = {};
    engine::MenuItem* openedItems[kGiftBoxes] = {};
    engine::MenuItemSprite* backgroundButton = nullptr;
    double countSpeed = 0;
    double countRemaining = 0;
    int chosenPrize = -1;
    engine::MenuItem* playButton = nullptr;      // PLAY NOW / GET SPINNING
    engine::MenuItem* closeButton = nullptr;     // the how-to and the winner face's close
    engine::MenuItem* collectButton = nullptr;   // the winner face's collect area
    // The scratch-card game or the wheel opened by the pick face, until it has reported.
    engine::Node* childGame = nullptr;

    bool counting() const { return countingDown; }

private:
    void buildHowTo();
    void buildCongrats();
    void buildPick();
    void buildWinner();
    void addLights(const engine::Vec2& lightAt);
    void addMachineBackground();
    void reportAndLeave(int code);
    void stopWinSound();

    bool tapped = false;
    bool finishing = false;
    bool countingDown = false;
    bool reported = false;
    bool leaving = false;
};
