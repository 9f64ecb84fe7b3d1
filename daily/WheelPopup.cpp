/*
 * Builds and runs one popup that holds a run's waiting win until it is paid, in one of three kinds
 * chosen at init. A button or an outside callback starts a count-up, a wheel turn or a leaving
 * step; update() then moves the number, and countUpEnded() decides which buttons come back. The
 * amount itself lives in _cData->totalWin, while shownValue and targetValue only serve the label.
 * A change of kind does not alter the popup but puts a new one in its place. Leaving steps set
 * closing first, because later events test it.
 */
#include "daily/WheelPopup.h"

#include <stdlib.h>

#include <cmath>
#include <cstdio>

#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/Tables.h"
#include "catalogue/ZVMaskedSprite.h"
#include "daily/PopupParts.h"
#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/MessageBox.h"
#include "engine/Sprite.h"
#include "slot/GameControllerView.h"
#include "slot/features/ResultsShow.h"
#include "state/CreditLedger.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"
#include "store/AdsManager.h"
#include "store/LStoreManager.h"
#include "store/MixPanel.h"
#include "store/PendingPurchase.h"

using namespace engine;

// Does not own the popup. init() points it at the newest one; the leaving paths and the destructor
// reset it only if it still points at themselves, since a successor may already have taken it.
WheelPopup* WheelPopup::instance = nullptr;

namespace {

constexpr const char* kLightsKey = "lightTimer";
constexpr float kLightSeconds = 0.03f;
// A count-up is planned to last three seconds whatever its size: a win of 6,000 rises by 2,000 a
// second.
constexpr double kCountSeconds = 3.0;

// Gives a reference so that callers can multiply the win in place. Without _cData they work on a
// static zero, which stays zero under multiplication.
double& waitingWin() {
    static double none = 0;
    return _cData ? _cData->totalWin : none;
}

}  // namespace

WheelPopup* WheelPopup::create(WheelPopupType type, double win, bool flag) { return createObject<WheelPopup>(type, win, flag); }

WheelPopup* WheelPopup::getInstance() { return instance; }

// Both registrations are withdrawn whatever the kind, because their callbacks hold a bare this
// pointer and must not outlive the popup, also when it is deleted without a close.
WheelPopup::~WheelPopup() {
    AdsManager::clearRewardVideoTarget(kRewardVideoWheelPopup, this);
    LStoreManager::clearScreen(PurchaseScreen::WheelPopup, this);
    if (instance == this) instance = nullptr;
}

// The net turn must leave segment 2 under the arrow. 3,195 degrees are eight full turns and 315
// more, which clockwise equals 45 degrees counter-clockwise. Segment 2 is built at 45 degrees from
// the right, so it ends at 90, the top. Any changed step has to keep this sum, modulo 360.
std::vector<std::pair<float, float>> WheelPopup::spinSteps() {
    // A short swing backwards before the run-up; its 9 degrees count in the sum.
    std::vector<std::pair<float, float>> steps = {{-9.0f, 0.5f}};
    for (int i = 0; i < 6; ++i) steps.emplace_back(324.0f, 0.45f);
    const float tenths[] = {70,  68,  66,  64,   62,   60,  58,  56,  56,  55.8f, 55,  55,  55,  55,  55,  55,  55,  55,
                            55,  40.6f, 31.9f, 23.2f, 14.5f, 8.7f, 5.8f, 2.9f, 2.8f, 2.7f, 2.6f, 2.5f, 2.4f, 2.3f, 2.2f, 2.1f, 2};
    for (float degrees : tenths) steps.emplace_back(degrees, 0.1f);
    // Overshoots by 2 degrees and comes back by 2, so this pair adds nothing to the sum.
    steps.emplace_back(2.0f, 0.3f);
    steps.emplace_back(-2.0f, 0.1f);
    return steps;
}

bool WheelPopup::init(WheelPopupType kind, double win, bool f) {
    if (!Layer::init()) return false;
    // Refuses an unknown kind before instance is set or a callback registered, so a refused popup
    // has changed no shared state.
    if (kind < kWheelPopupFromSpin || kind > kWheelPopupFromOffer) return false;
    type = kind;
    flag = f;
    targetValue = win;
    shownValue = 0;
    countRate = win / kCountSeconds;
    winEffectId = -1;
    instance = this;

    popupparts::addBackdropItem(this);
    panel = Sprite::create("wheel/wheel_popup_background.png");
    const float width = panel->getContentSize().width;
    // Fits the panel to 85% of the window's width; the parts added to it keep positions in its own
    // unscaled coordinates. The test avoids a division by zero for a picture without a width.
    if (width > 0) panel->setScale(0.85f * winSize.width / width);
    panel->setPosition(winSize.width / 2, winSize.height / 2);
    addChild(panel, 1);
    popupparts::addText(panel, "MULTIPLIER WHEEL", 25, Vec2(568, 575), Color3B::YELLOW);

    // Each kind listens only to what its buttons can start: the offer to the store, the two wheel
    // kinds to the video. buttonsOff() takes either registration back.
    if (type == kWheelPopupRespin) {
        addShopItems();
        LStoreManager::setScreen(PurchaseScreen::WheelPopup, this,
                                 {[this](const PendingPurchase&) { purchaseItems(); },
                                  [this](const PendingPurchase&) { closeAction(nullptr); }});
    } else {
        addNormalItems();
        AdsManager::setRewardVideoTarget(kRewardVideoWheelPopup, this, [this] { AfterWatchRewardVideo(); });
    }
    scheduleUpdate();
    CommonUtiles::animatePopup(panel, 0);
    return true;
}

// ---- the wheel ------------------------------------------------------------------------------------

int WheelPopup::getTargetWheel() { return multiplierIndexForDraw(lrand48() % 10000); }

void WheelPopup::setWheelArray() { arrangeWheelArray(_wheelArray, targetIndex); }

void WheelPopup::addNormalItems() {
    // The multiplier is drawn while the popup is built, before any spin. The order matters: this
    // index must be on segment 2 before the labels below are read from the arrangement.
    targetIndex = getTargetWheel();
    setWheelArray();

    Sprite* board = Sprite::create("wheel/wheel_popup_score_board.png");
    board->setPosition(568, 450);
    panel->addChild(board);
    // Goes clockwise round the board from the top left: 16 places along the top, 5 down the right,
    // 16 back along the bottom, 5 up the left. These 42 places must match the run in length and
    // order, as lamp i shows run[i].
    std::vector<Vec2> places;
    for (int k = 1; k <= 16; ++k) places.emplace_back(21 + k * 28.35f, 133);
    for (int j = 0; j <= 4; ++j) places.emplace_back(503, 133 - j * 27.5f);
    for (int k = 16; k >= 1; --k) places.emplace_back(21 + k * 28.35f, 23);
    for (int j = 4; j >= 0; --j) places.emplace_back(21, 133 - j * 27.5f);
    run = startingLightRun();
    for (size_t i = 0; i < places.size(); ++i) {
        Sprite* lamp = Sprite::create(run[i] ? kLightInRun : kLightOn);
        lamp->setPosition(places[i]);
        board->addChild(lamp);
        lights.push_back(lamp);
    }
    schedule([this](float dt) { lightTimer(dt); }, kLightSeconds, kLightsKey);

    popupparts::addText(board, "BIG WIN", 20, Vec2(262, 106));
    winLabel = popupparts::addText(board, numberWithCommas(shownValue), 45, Vec2(262, 59));

    Sprite* mask = Sprite::create("wheel/wheel_popup_mask.png");
    if (ZVMaskedSprite* masked = ZVMaskedSprite::initWithMaskSprite(mask)) {
        masked->setContentSize(mask->getContentSize());
        panel->addChild(masked);
        masked->setPosition(panel->getContentSize().width / 2, panel->getContentSize().height / 2);
        wheel = Sprite::create("wheel/wheel_popup_circle.png");
        wheel->setPosition(568, 44);
        const Vec2 centre(wheel->getContentSize().width / 2, wheel->getContentSize().height / 2);
        const WheelArray& segments = _wheelArray;
        for (int i = 0; i < 16; ++i) {
            // Segment i sits i x 22.5 degrees counter-clockwise from the right. The rotation of 90
            // - a points the top of the text outwards: segment 4, at 90 degrees, stands upright.
            const float a = i * 22.5f;
            const double rad = a * M_PI / 180.0;
            const Vec2 direction(static_cast<float>(std::cos(rad)), static_cast<float>(std::sin(rad)));
            Label* x = popupparts::addText(wheel, "X", 30, centre + direction * 150.0f);
            x->setRotation(90 - a);
            Label* value = popupparts::addText(wheel, percentValueText(percentValues[segments[i]]), 30,
                                               centre + direction * 195.0f);
            value->setRotation(90 - a);
        }
        masked->addChild(wheel);
    }

    Sprite* arrow = Sprite::create("wheel/wheel_popup_arrow.png");
    arrow->setPosition(568, 310);
    panel->addChild(arrow);
    closeButton = popupparts::addButton(panel, "wheel/wheel_popup_close_normal.png", "wheel/wheel_popup_close_pressed.png",
                                        Vec2(845, 545), [this](Ref* sender) { closeAction(sender); });
    spinButton = popupparts::addButton(panel, "wheel/wheel_popup_spin_button.png", "", Vec2(568, 85),
                                       [this](Ref* sender) { playAction(sender); });
    doubleButton = popupparts::addButton(panel, "wheel/double_reward_button_norm.png", "wheel/double_reward_button_pressed.png",
                                         popupparts::at(panel, 0.5f, -0.02f), [this](Ref* sender) { onClickRewardVideoCard(sender); });
    // The order is set on the menu around the button, since the button's own order would count
    // only inside that menu.
    if (Node* menu = doubleButton->getParent()) menu->setLocalZOrder(10);
    // Both stay off until the first count-up has ended; countUpEnded() then turns on those the
    // kind allows.
    closeButton->setEnabled(false);
    spinButton->setEnabled(false);
    startCountUp(CountUp::Credit);
}

void WheelPopup::addShopItems() {
    // The id is kept so that onExit() can stop the sound.
    winEffectId = popupparts::effectId(playEffect("bonus_common/win.mp3", true));

    Sprite* circle = Sprite::create("wheel/wheel_popup_circle_1.png");
    circle->setPosition(568, 400);
    panel->addChild(circle);
    Sprite* text = Sprite::create("wheel/wheel_popup_text.png");
    text->setPosition(568, 377);
    panel->addChild(text);

    // An odd draw offers pack 3, an even one pack 2. buyAction() accepts just these two numbers as
    // a button's tag.
    packIndex = (lrand48() & 1) ? 3 : 2;
    packCredits = multiWheelPacks[packIndex].credits;
    packPrice = multiWheelPacks[packIndex].price;
    char offer[192];
    std::snprintf(offer, sizeof offer,
                  "Make a $ %0.02f purchase right now\nand get 1 spin on the Multiplier Wheel.\nHow big can you make your Big Win?",
                  packPrice);
    popupparts::addText(panel, offer, 25, Vec2(568, 210), Color3B::WHITE, true);

    closeButton = popupparts::addButton(panel, "wheel/wheel_popup_close_normal.png", "wheel/wheel_popup_close_pressed.png",
                                        Vec2(845, 545), [this](Ref* sender) { closeAction(sender); });
    buyButton = popupparts::addButton(panel, "wheel/wheel_popup_buy_button_normal.png",
                                      "wheel/wheel_popup_buy_button_pressed.png", Vec2(568, 100),
                                      [this](Ref* sender) { buyAction(sender); });
    buyButton->setTag(packIndex);
    char price[32];
    std::snprintf(price, sizeof price, "$ %0.02f", packPrice);
    popupparts::addText(buyButton, "+", 30, Vec2(205, 69));
    popupparts::addText(buyButton, numberWithCommas(packCredits), 25, Vec2(120, 69));
    popupparts::addText(buyButton, "1", 25, Vec2(276, 69));
    popupparts::addText(buyButton, price, 30, Vec2(147, 27), Color3B::YELLOW);
}

void WheelPopup::lightTimer(float) {
    // The copy lets the loop give a new texture only to lamps whose state changed: two of the 42
    // at a step, the one leaving the run and the one joining it.
    const WheelLightRun before = run;
    advanceLightRun(run);
    for (size_t i = 0; i < lights.size() && i < run.size(); ++i)
        if (run[i] != before[i]) lights[i]->setTexture(run[i] ? kLightInRun : kLightOn);
}

// ---- buttons ---------------------------------------------------------------------------------------

void WheelPopup::buyAction(Ref* sender) {
    if (closing || type != kWheelPopupRespin) return;
    auto* node = dynamic_cast<Node*>(sender);
    // The tag decides when it names one of the two packs; any other sender, also null, buys the
    // pack drawn for this offer.
    const int pack = node && (node->getTag() == 2 || node->getTag() == 3) ? node->getTag() : packIndex;
    productId = multiWheelPacks[pack].productId;
    // Only starts the purchase. The popup stays as it is until one of the store callbacks set in
    // init() arrives.
    AdsManager::buySaledItem(PendingPurchase::forPack(PurchaseScreen::WheelPopup, pack, productId,
                                                      multiWheelPacks[pack].credits, multiWheelPacks[pack].price));
    MixPanel::sendIAPWindowOpen("in game Wheel Spin");
}

void WheelPopup::playAction(Ref*) {
    if (closing) return;
    if (type == kWheelPopupFromSpin) {
        // The offer of a spin takes this popup's place; nothing is paid here.
        closing = true;
        buttonsOff();
        afterCloseAnimation([this] { replaceBy(kWheelPopupRespin); });
        return;
    }
    // spun is not reset, so one popup turns its wheel at most once; turning drops again in
    // processSpinResult().
    if (type != kWheelPopupFromOffer || spun || turning || !wheel) return;
    spun = true;
    turning = true;
    spinButton->setEnabled(false);
    playEffect("sound/wheel_spin.mp3");
    std::vector<FiniteTimeAction*> steps;
    for (const auto& [degrees, seconds] : spinSteps()) steps.push_back(RotateBy::create(seconds, degrees));
    // The result is the last step of the same sequence, so it is worked out only after the whole
    // turn.
    steps.push_back(CallFunc::create([this] { processSpinResult(); }));
    wheel->runAction(Sequence::create(steps));
}

void WheelPopup::processSpinResult() {
    turning = false;
    if (closing) return;
    playEffect("sound/wheel_prize.mp3");
    double& win = waitingWin();
    // The table holds the gain, hence the plus one: index 1 holds 1.5, so a win of 5,000 becomes
    // 12,500 and the count rises by 2,500 a second.
    const double multiplied = (percentValues[targetIndex] + 1.0) * win;
    win = multiplied;
    if (_cData) _cData->wheelPopupResult = multiplied;
    // Jumps to the old target first. A count still running after a video is cut short here, and
    // the new one starts from the full win before the multiplier.
    shownValue = targetValue;
    targetValue = multiplied;
    countRate = (multiplied - shownValue) / kCountSeconds;
    if (closeButton) closeButton->setEnabled(false);
    if (spinButton) spinButton->setEnabled(false);
    startCountUp(CountUp::Spin);
}

void WheelPopup::onClickRewardVideoCard(Ref*) {
    if (closing || videoWatched) return;
    // Pays nothing itself; the reward arrives through the callback registered in init().
    AdsManager::showRewardVideo(kRewardVideoWheelPopup);
}

void WheelPopup::AfterWatchRewardVideo() {
    if (closing || videoWatched) return;
    videoWatched = true;
    MessageBox("You got double win successfully.", "Reward");
    double& win = waitingWin();
    win *= 2;
    targetValue = win;
    // Starts from the number on show, so a video that ends during a count causes no jump. From
    // 5,000 shown to a doubled win of 10,000 the rate is about 1,667 a second.
    countRate = (targetValue - shownValue) / kCountSeconds;
    if (doubleButton) {
        // Removing the menu takes the button with it, so the pointer is nulled afterwards;
        // buttonsOff() would otherwise touch a node that is gone.
        if (Node* menu = doubleButton->getParent()) menu->removeFromParentAndCleanup(true);
        doubleButton = nullptr;
    }
    startCountUp(CountUp::Credit);
}

// ---- count-ups ------------------------------------------------------------------------------------

void WheelPopup::startCountUp(CountUp kind) { counting = kind; }

void WheelPopup::update(float dt) {
    if (counting == CountUp::None) return;
    shownValue += dt * countRate;
    // Saved before counting is cleared, as countUpEnded() has to know which count ran out.
    const CountUp kind = counting;
    // Cuts off the overshoot of the last frame. A win of 0 has a rate of 0 and ends on the first
    // frame, so the buttons still come on.
    if (shownValue >= targetValue) {
        shownValue = targetValue;
        counting = CountUp::None;
    }
    if (winLabel) winLabel->setString(numberWithCommas(shownValue));
    if (counting == CountUp::None) countUpEnded(kind);
}

// A Credit count started by a video can end while the wheel still turns. Neither button changes
// then, and the Spin count that follows turns the close on.
void WheelPopup::countUpEnded(CountUp kind) {
    if (closing) return;
    if (kind == CountUp::Credit) {
        if (type == kWheelPopupFromOffer) {
            // The bought spin is taken once: before it the spin is on and the close off; after it
            // (also after a video) the close is on and no spin comes back.
            if (!spun) {
                if (spinButton) spinButton->setEnabled(true);
            } else if (!turning && closeButton) {
                closeButton->setEnabled(true);
            }
        } else {
            if (closeButton) closeButton->setEnabled(true);
            if (spinButton) spinButton->setEnabled(true);
        }
    } else if (type == kWheelPopupFromOffer) {
        if (spinButton) spinButton->setEnabled(false);
        if (closeButton) closeButton->setEnabled(true);
    }
}

// ---- leaving ---------------------------------------------------------------------------------------

void WheelPopup::buttonsOff() {
    // Buttons that the kind does not have are null and are skipped.
    for (MenuItemSprite* button : {closeButton, spinButton, doubleButton, buyButton})
        if (button) button->setEnabled(false);
    // Freezes the number on the label while the close animation runs.
    counting = CountUp::None;
    AdsManager::clearRewardVideoTarget(kRewardVideoWheelPopup, this);
    LStoreManager::clearScreen(PurchaseScreen::WheelPopup, this);
}

void WheelPopup::closeAction(Ref*) {
    if (closing) return;
    closing = true;
    buttonsOff();
    // The win is booked at the close itself, so that nothing is lost when the screen goes before
    // the close animation has ended.
    addCredit(waitingWin(), kCreditAddFromSpinWin, flag ? 1.0 : 0.0);
    saveUserInfo();
    afterCloseAnimation([this] { finishClose(); });
}

void WheelPopup::afterCloseAnimation(const std::function<void()>& then) {
    // Off the stage the animation may never reach its end, so the next step runs directly instead
    // of waiting for it.
    if (panel && panel->getParent() && isRunning()) {
        CommonUtiles::animatePopupClose(panel, 0, CallFunc::create(then));
    } else {
        then();
    }
}

void WheelPopup::finishClose() {
    // Removal from the parent may drop the last reference to the popup. The extra one keeps this
    // valid until release(), which has to stay the last statement.
    retain();
    if (type == kWheelPopupFromOffer) {
        if (Node* parent = getParent()) {
            // Created before the removal below, while the parent can still be reached. The
            // delegate becomes null when the parent is not an ActionDelegate.
            ResultsShow* results =
                ResultsShow::initWithFreeSpinsOrBonusGame(false, waitingWin(), parent, 0.0, kResultsBackToIdle, true);
            if (results) results->delegate = dynamic_cast<ActionDelegate*>(parent);
        }
    } else if (GameControllerView* screen = GameControllerView::getInstance()) {
        screen->switchToStageZero(true);
    }
    if (instance == this) instance = nullptr;
    removeFromParentAndCleanup(true);
    release();
}

void WheelPopup::purchaseItems() {
    if (closing || type != kWheelPopupRespin) return;
    // The win is not paid here: it stays in totalWin and goes on to the popup of the bought spin.
    closing = true;
    buttonsOff();
    afterCloseAnimation([this] {
        if (GameControllerView* screen = GameControllerView::getInstance(); screen && screen->creditsLabel && _cData)
            screen->creditsLabel->setString(numberWithCommas(_cData->credits));
        replaceBy(kWheelPopupFromOffer);
    });
}

void WheelPopup::replaceBy(WheelPopupType next) {
    retain();
    // The successor is created while this popup still has its parent, and its init() takes
    // instance; hence the test before the pointer is cleared. It gets the win as it stands now,
    // with a doubling by video included.
    if (Node* parent = getParent())
        if (WheelPopup* popup = WheelPopup::create(next, waitingWin(), flag)) parent->addChild(popup, 100);
    if (instance == this) instance = nullptr;
    removeFromParentAndCleanup(true);
    release();
}

// Runs whenever the popup leaves the stage, so the offer's sound also ends when the screen goes
// without a close.
void WheelPopup::onExit() {
    stopWinSound();
    Layer::onExit();
}

void WheelPopup::stopWinSound() { popupparts::stopEffect(winEffectId); }
