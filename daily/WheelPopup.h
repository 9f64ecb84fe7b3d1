#pragma once
// The multiplier wheel: the popup through which a run's win (GameData::totalWin) is paid out over
// the slot screen, with the chance to multiply it. Three kinds (WheelPopupType):
//   0 (the end of a run): the win counts up on the score board above a wheel of multipliers; its
//     spin button turns the popup into kind 1; its close pays the win;
//   1 the offer of a coin pack with one spin of the wheel; buying it turns the popup into kind 2,
//     its close (or a failed purchase) pays the win;
//   2 the bought spin: it must be taken (close stays off until it has ended); the wheel turns a
//     fixed 3,195 degrees onto the drawn multiplier (x2 .. x11), the win counts up to its multiple;
//     the close pays it and opens the results popup over the slot screen.
// A rewarded video (kinds 0 and 2) doubles the waiting win once; its button then goes, and it
// grants no further spin.
//
// The close keeps the spin road's contract: it books GameData::totalWin once with
// addCredit(totalWin, kCreditAddFromSpinWin, flag ? 1.0 : 0.0), uploads the profile and (kinds 0
// and 1) returns the slot screen to idle (switchToStageZero(true)). It runs once: every button goes
// off at the first close, and a second tap, a late purchase failure or a late purchase completion
// books nothing more. The pack of kind 1 is granted by the purchase handling (its pending record),
// also when this popup has closed in the meantime; the popup only turns the completed purchase into
// its spin.
//
//   if (WheelPopup* popup = WheelPopup::create(kWheelPopupFromSpin, data().totalWin, true)) addChild(popup, 100);
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "daily/WheelRules.h"
#include "engine/Layer.h"

namespace engine {
class Label;
class MenuItemSprite;
class Sprite;
}  // namespace engine

enum WheelPopupType : int {
    kWheelPopupFromSpin = 0,
    kWheelPopupRespin = 1,
    kWheelPopupFromOffer = 2,
};

class WheelPopup : public engine::Layer {
public:
    static WheelPopup* create(WheelPopupType type, double win, bool flag);
    ~WheelPopup() override;
    using engine::Layer::init;
    virtual bool init(WheelPopupType type, double win, bool flag);
    void onExit() override;
    void update(float dt) override;

    // The open popup, or null.
    static WheelPopup* getInstance();

    void addNormalItems();
    void addShopItems();
    // The drawn multiplier index (lrand48() % 10000 against the draw table).
    int getTargetWheel();
    // Puts the drawn multiplier on segment 2 of the shared arrangement.
    void setWheelArray();

    // The buy button of kind 1.
    void buyAction(engine::Ref* sender);
    // The spin button: kind 0 becomes kind 1; kind 2 turns the wheel.
    void playAction(engine::Ref* sender);
    void processSpinResult();
    // The close button, and a failed purchase of kind 1.
    void closeAction(engine::Ref* sender);
    // A completed purchase of kind 1's pack.
    void purchaseItems();
    // The rewarded-video button, and the watched video's reward.
    void onClickRewardVideoCard(engine::Ref* sender);
    void AfterWatchRewardVideo();
    // Every 0.03 s: the chasing lights move on.
    void lightTimer(float dt);

    // ---- the record ----
    WheelPopupType type = kWheelPopupFromSpin;
    engine::Sprite* panel = nullptr;
    double shownValue = 0;
    int targetIndex = 0;
    engine::Sprite* wheel = nullptr;
    bool flag = false;
    double packCredits = 0;
    double packPrice = 0;
    std::string productId;
    int winEffectId = -1;
    engine::MenuItemSprite* closeButton = nullptr;
    engine::MenuItemSprite* spinButton = nullptr;
    engine::MenuItemSprite* doubleButton = nullptr;
    engine::MenuItemSprite* buyButton = nullptr;
    engine::Label* winLabel = nullptr;
    std::vector<engine::Sprite*> lights;
    int packIndex = 2;
    double targetValue = 0;
    double countRate = 0;

    // ---- how it stands ----
    enum class CountUp { None, Credit, Spin };
    CountUp countUp() const { return counting; }
    bool isClosing() const { return closing; }
    bool isTurning() const { return turning; }
    bool spinTaken() const { return spun; }
    bool videoRewarded() const { return videoWatched; }
    const WheelLightRun& lightRun() const { return run; }

    // The pictures of the chasing lights: outside the run and in it.
    static constexpr const char* kLightOn = "wheel/wheel_popup_light_active.png";
    static constexpr const char* kLightInRun = "wheel/wheel_popup_light_inactive.png";
    // The wheel's fixed turn: (degrees, seconds) steps; 3,195 degrees in 7.1 s.
    static std::vector<std::pair<float, float>> spinSteps();

private:
    void startCountUp(CountUp kind);
    void countUpEnded(CountUp kind);
    void replaceBy(WheelPopupType next);
    // The panel's close animation, then the step (at once when the popup is off the stage).
    void afterCloseAnimation(const std::function<void()>& then);
    void finishClose();
    void buttonsOff();
    void stopWinSound();

    static WheelPopup* instance;
    CountUp counting = CountUp::None;
    bool closing = false;
    bool turning = false;
    bool spun = false;
    bool videoWatched = false;
    WheelLightRun run{};
};
