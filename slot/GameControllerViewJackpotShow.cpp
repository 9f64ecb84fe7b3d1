// The side-feature chance after a run (the wheel and mystery-gift draw, the jackpot-scratch and
// money-meter draws), the progressive jackpot's full-screen win show with its pay-out, and the
// jackpot help window that the panels above the reels open.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/Rules.h"
#include "daily/GiftUILayer.h"
#include "daily/WheelUILayer.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "slot/GameControllerView.h"
#include "slot/features/CoinRain.h"
#include "slot/features/SlotFeatureRules.h"
#include "slot/panels/JSUILayer.h"
#include "slot/panels/JackpotPanel.h"
#include "slot/panels/MoneyMeterUILayer.h"
#include "slot/reels/GameFieldView.h"
#include "state/CreditLedger.h"
#include "state/GameData.h"
#include "state/MachineStats.h"
#include "state/WeekdayEvents.h"

using namespace engine;

namespace {

// The win show lies above the help window at 31 and the popups at 31 and 32, so whatever else is
// open stays underneath it.
constexpr int kWinShowZ = 101;
constexpr int kHelpZ = 31;
constexpr int kFeaturePopupZ = 31;
constexpr int kSidePopupZ = 32;  // and tag: the jackpot-scratch and money-meter popups
constexpr int kBackGlowTag = 10;
constexpr int kFrontGlowTag = 11;
// Used on two levels: the amount frame carries it within the overlay and the label carries it
// within that frame. jackpotCollectTimer reaches the label by looking the tag up twice.
constexpr int kAmountTag = 20;
// Continues the row tags: lamps of rows 1 to 5 carry their step number as tag, so a title child
// tagged 1 to 6 tells which step added it.
constexpr int kArcTag = 6;
// The scheduled state of this key doubles as the marker that a pay-out is running;
// collectJackpotReward tests it before starting one.
constexpr const char* kCollectTimerKey = "jackpotCollectTimer";

// Guards the per-location tables of GameData. Callers fall back to 0, or skip the write, when the
// index is outside them.
bool validLocation(int row) { return row >= 0 && row < GameData::kLocationRows; }

// A touch blocker: a window-size dark item without action, in a menu at (0, 0), item centred.
void addTouchBlocker(Node* overlay) {
    Sprite* image = Sprite::create("temno.png", Rect(0, 0, winSize.width, winSize.height));
    MenuItemSprite* item = MenuItemSprite::create(image, nullptr);
    item->setPosition(Vec2(winSize.width / 2, winSize.height / 2));
    Menu* menu = Menu::create(item, nullptr);
    menu->setPosition(Vec2::ZERO);
    overlay->addChild(menu, 0);
}

// ---- the lamp rows of the title picture ----

struct LampRow {
    // How many entries of x are in use. Shorter rows leave zeros at the end of the array, so loops
    // must stop at count.
    int count;
    float x[13];
    float y;
    float otherY;    // the y of the lamps listed in odd
    float odd[2];    // x of the lamps at otherY (0: none)
};

// Indexed by step - 1. The coordinates belong to the title picture, because the lamps become its
// children and therefore move and scale with it.
const LampRow kLampRows[5] = {
    {12, {286, 304, 350, 410, 465, 492, 533, 580, 620, 718, 745, 822}, 318, 323, {304, 0}},
    {11, {311, 356, 379, 402, 449, 533, 567, 620, 703, 760, 822}, 337, 335, {703, 760}},
    {12, {311, 362, 396, 443, 533, 555, 620, 639, 660, 697, 764, 822}, 356, 351, {639, 0}},
    {11, {311, 368, 390, 449, 533, 566, 620, 665, 701, 760, 822}, 375, 378, {665, 0}},
    {13, {311, 378, 468, 495, 533, 580, 620, 645, 717, 742, 796, 822, 847}, 393, 393, {0, 0}},
};

const Vec2 kArcLamps[5] = {{449, 423}, {490, 451}, {557, 464}, {622, 451}, {663, 423}};

// Several lamps share one tag, so a lookup that returns a single child would not do. The list is a
// separate copy of the pointers, valid only while the children stay attached.
std::vector<Node*> childrenWithTag(Node* node, int tag) {
    std::vector<Node*> found;
    for (Node* child : node->getChildren())
        if (child->getTag() == tag) found.push_back(child);
    return found;
}

// Steps 1 to 5: the row is added the first time, its lamps toggled afterwards.
void addOrToggleRow(Node* title, int step) {
    if (!title || step < 1 || step > 5) return;
    std::vector<Node*> lamps = childrenWithTag(title, step);
    // The children themselves hold the state: no lamps with this tag means the row was not added
    // yet. A row therefore appears lit on the first call, goes dark on the second and is lit again
    // on the third.
    if (!lamps.empty()) {
        for (Node* lamp : lamps) lamp->setVisible(!lamp->isVisible());
        return;
    }
    const LampRow& row = kLampRows[step - 1];
    for (int i = 0; i < row.count; ++i) {
        const float x = row.x[i];
        // Exact comparison of floats works because both sides come from the same literals of the
        // table. In row 2 the lamps at x 703 and 760 go to y 335 and the others to 337. The filler
        // 0 in odd matches nothing, since no used x is 0.
        const bool odd = x == row.odd[0] || x == row.odd[1];
        Sprite* lamp = Sprite::createWithSpriteFrameName("jackpot_win_lamp_2.png");
        lamp->setPosition(Vec2(x, odd ? row.otherY : row.y));
        title->addChild(lamp, 0, step);
    }
}

// A frame of the cache, or the placeholder frame of a missing one.
SpriteFrame* frameOrPlaceholder(const std::string& name) {
    if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) return frame;
    return Sprite::createWithSpriteFrameName(name)->getSpriteFrame();
}

// The opacity is zeroed first, so the node is not seen at full strength before its half-second
// fade starts.
void fadeIn(Node* node) {
    node->setOpacity(0);
    node->runAction(FadeIn::create(0.5f));
}

Label* ttf(const std::string& text, float size) {
    Label* label = Label::createWithTTF(text, "fonts/ebrimabd.ttf", size, Size::ZERO, TextHAlignment::CENTER);
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    return label;
}

// The panel above the reels stops (true) or resumes growing this machine's tiers.
void setJackpotPanelFrozen(GameControllerView& screen, bool frozen) {
    if (screen.jackpotPanel) screen.jackpotPanel->setJackpotStatus(frozen);
}

// The jackpot-scratch and money-meter popups won by the draws.
void openJackpotScratchPopup(GameControllerView& screen) {
    JSUILayer* popup = JSUILayer::createLayer(0);
    if (!popup) return;
    playEffect("sound/jackpot.mp3");
    // The stored pointer is what showJackpotWin checks to keep a second popup from opening. When
    // creation fails the method has already returned, so the field stays empty and a later draw
    // can try again.
    screen.jackpotScratchPopup = popup;
    screen.addChild(popup, kSidePopupZ, kSidePopupZ);
    popup->owner = &screen;
}
void openMoneyMeterPopup(GameControllerView& screen) {
    MoneyMeterUILayer* popup = MoneyMeterUILayer::createLayer(1);
    if (!popup) return;
    playEffect("sound/jackpot.mp3");
    screen.moneyMeterPopup = popup;
    screen.addChild(popup, kSidePopupZ, kSidePopupZ);
    popup->delegate = &screen;
}

// A step of the show, run on the title picture.
CallFuncN* showStep(GameControllerView* screen, void (GameControllerView::*fn)(Node*)) {
    return CallFuncN::create([screen, fn](Node* n) { (screen->*fn)(n); });
}

// Steps 1 to 6, 0.3 s apart (and 0.3 s after the last): the lamp rows and the arc, once after the
// title has grown and then as the chase cycle.
std::vector<FiniteTimeAction*> chaseSteps(GameControllerView* screen) {
    void (GameControllerView::*const steps[6])(Node*) = {
        &GameControllerView::showJackpotWinAnim1, &GameControllerView::showJackpotWinAnim2,
        &GameControllerView::showJackpotWinAnim3, &GameControllerView::showJackpotWinAnim4,
        &GameControllerView::showJackpotWinAnim5, &GameControllerView::showJackpotWinAnim6};
    std::vector<FiniteTimeAction*> actions;
    for (auto fn : steps) {
        actions.push_back(showStep(screen, fn));
        actions.push_back(DelayTime::create(0.3f));
    }
    return actions;
}

// The win show, started by the side-feature check of a jackpot machine whose player the server
// named the winner.
void startJackpotWinShow(GameControllerView& screen, GameData& d) {
    // The amount label and the total to be paid are two separate reads of the jackpot value, some
    // time apart. The tiers must stand still from here until the last pay-out step, or the player
    // could be shown one sum and paid another.
    setJackpotPanelFrozen(screen, true);
    playEffect("sound/jackpot.mp3");
    d.autoSpin = false;
    if (screen.spinButton) screen.spinButton->setNormalImage(Sprite::createWithSpriteFrameName("spin_normal.png"));

    Layer* overlay = Layer::create();
    // The win show and the help window share this one pointer. While it is set, neither of them
    // opens, and the later steps of the show and the pay-out find their nodes through it.
    screen.jackpotHelpLayer = overlay;
    screen.addChild(overlay, kWinShowZ);
    addTouchBlocker(overlay);
    const Vec2 centre(winSize.width / 2, winSize.height / 2);
    for (const auto& [frame, tag] : {std::pair{"jackpot_win_glow_2.png", kBackGlowTag},
                                     std::pair{"jackpot_win_glow_1.png", kFrontGlowTag}}) {
        Sprite* glow = Sprite::createWithSpriteFrameName(frame);
        const Size s = glow->getContentSize();
        glow->setPosition(centre);
        // Width and height are stretched separately so that the glow covers the whole window
        // whatever its own shape. The test avoids dividing by zero for a picture without a size.
        if (s.width > 0 && s.height > 0) glow->setScale(winSize.width / s.width, winSize.height / s.height);
        glow->setOpacity(0);
        glow->runAction(FadeTo::create(0.5f, 255));
        overlay->addChild(glow, 0, tag);
    }
    Sprite* title = Sprite::createWithSpriteFrameName("jackpot_win_1.png");
    title->setPosition(centre);
    title->setScale(0);
    overlay->addChild(title, 1);

    const float w = title->getContentSize().width;
    // The scale at which the title is exactly as wide as the window. A 1000-wide title in a
    // 1500-wide window gives 1.5, so it grows to 1.65, shrinks to 1.2, swells to 1.575 and settles
    // at 1.5.
    const float f = w > 0 ? winSize.width / w : 1.0f;
    GameControllerView* self = &screen;
    // The order carries the timing: 1.8 s of growing, 1.8 s of lamps, then step 7 with a 2.3 s
    // wait, and step 8 at about 5.9 s. The wait leaves room for the 2 s title animation that step
    // 7 starts.
    std::vector<FiniteTimeAction*> show = {
        ScaleTo::create(0.6f, 1.1f * f), ScaleTo::create(0.3f, 0.8f * f), ScaleTo::create(0.3f, 1.05f * f),
        ScaleTo::create(0.6f, f), CallFuncN::create([self](Node* n) { self->jackpotSound(n, "sound/quenara.mp3"); })};
    for (FiniteTimeAction* a : chaseSteps(self)) show.push_back(a);
    show.push_back(showStep(self, &GameControllerView::showJackpotWinAnim7));
    show.push_back(DelayTime::create(2.3f));
    show.push_back(showStep(self, &GameControllerView::showJackpotWinAnim8));
    title->runAction(Sequence::create(show));
}

}  // namespace

// ---- the side-feature chance ----------------------------------------------------------------------------

void GameControllerView::showJackpotWin() {
    GameData& d = data();
    const int feature = checkRiverState(locationIndex);
    switch (feature) {
        case kFeatureWheel:
        case kFeatureMysteryGift:
            showWheelWin(0);
            return;
        case kFeatureJackpotScratch: {
            // Below the minimum bet nothing is drawn at all, so a forced draw cannot open the
            // popup either.
            if (d.selectedBet < featureMinimumBet(locationIndex)) return;
            const long draw = lrand48();
            const bool forced = sideFeatureDrawForced();
            if (!jackpotScratchDrawHits(draw, jackpotFrenzyMultiplier() == 3) && !forced) return;
            // Checked after the draw: a hit while the popup is still open is dropped, not kept for
            // later.
            if (jackpotScratchPopup) return;
            openJackpotScratchPopup(*this);
            return;
        }
        case kFeatureMoneyMeter: {
            if (d.selectedBet < featureMinimumBet(locationIndex)) return;
            const long draw = lrand48();
            const bool forced = sideFeatureDrawForced();
            // Unlike the scratch draw, this one takes no account of the frenzy multiplier.
            if (!moneyMeterDrawHits(draw) && !forced) return;
            if (moneyMeterPopup) return;
            openMoneyMeterPopup(*this);
            return;
        }
        case kFeatureNone:
            // If the help window is open at this moment the show does not start, but the flag is
            // left at 1, so a later call can still start it.
            if (d.jackpotWinnerFlag == 1 && !jackpotHelpLayer && jackpotPanel) startJackpotWinShow(*this, d);
            return;
        default:
            return;
    }
}

void GameControllerView::showWheelWin(double) {
    GameData& d = data();
    const double r = Random::uniform();
    // The threshold depends on whether a wheel day is running, that is, whether it has seconds
    // left.
    const double threshold = wheelWinThreshold(wheelDaySecondsLeft() > 0);
    const bool forced = sideFeatureDrawForced();
    // Forcing replaces only the luck, not the stake: with a threshold of 0.1, a draw of 0.05 or a
    // forced draw passes, yet both still fail when the bet is under the machine's minimum.
    if (!(r < threshold || forced) || d.selectedBet < featureMinimumBet(locationIndex)) return;
    // Both features come through this method and share the same draw; the feature is read again
    // here to decide which of the two popups opens.
    const bool gift = checkRiverState(locationIndex) == kFeatureMysteryGift;
    // One popup of a kind at a time.
    if (gift ? giftPopup != nullptr : wheelIntroPopup != nullptr) return;

    if (gameFieldView) gameFieldView->addConfetty();
    disableAllButtons();
    if (gift) {
        giftPopup = GiftUILayer::createGiftUILayer(1);
        if (giftPopup) {
            addChild(giftPopup, kFeaturePopupZ, kFeaturePopupZ);
            const unsigned int id = playEffect("sound/quenara.mp3");
            // The largest unsigned value is mapped to -1 explicitly, since the field is a signed
            // int; other ids are converted as they are.
            giftSoundId = id == static_cast<unsigned int>(-1) ? -1 : static_cast<int>(id);
            giftPopup->setOwner(this);
        }
    } else {
        wheelIntroPopup = WheelUILayer::createWheelUILayer(1);
        if (wheelIntroPopup) {
            addChild(wheelIntroPopup, kFeaturePopupZ, kFeaturePopupZ);
            wheelIntroPopup->setOwner(this);
        }
    }
    // This call flips the state, so it must be made only while auto spin is on; without the test
    // it would switch auto spin on under the popup.
    if (d.autoSpin) toggleAutoSpin();
}

// ---- the jackpot win show ---------------------------------------------------------------------------------

void GameControllerView::showJackpotWinAnim1(Node* title) { addOrToggleRow(title, 1); }
void GameControllerView::showJackpotWinAnim2(Node* title) { addOrToggleRow(title, 2); }
void GameControllerView::showJackpotWinAnim3(Node* title) { addOrToggleRow(title, 3); }
void GameControllerView::showJackpotWinAnim4(Node* title) { addOrToggleRow(title, 4); }
void GameControllerView::showJackpotWinAnim5(Node* title) { addOrToggleRow(title, 5); }

// The arc: its five lamps are added once; in the chase cycle the blinking arc stays as it is.
void GameControllerView::showJackpotWinAnim6(Node* title) {
    if (!title || !childrenWithTag(title, kArcTag).empty()) return;
    for (const Vec2& at : kArcLamps) {
        Sprite* lamp = Sprite::createWithSpriteFrameName("jackpot_win_lamp_1.png");
        lamp->setPosition(at);
        title->addChild(lamp, 0, kArcTag);
    }
}

// Turns the arc lamps to the other picture and pulses them to double size and back within 0.4 s.
// The title animation is started as an action of its own, so it plays beside the show's sequence
// while that sits in its 2.3 s wait.
void GameControllerView::showJackpotWinAnim7(Node* title) {
    if (!title) return;
    for (Node* node : childrenWithTag(title, kArcTag)) {
        if (auto* lamp = dynamic_cast<Sprite*>(node)) lamp->setSpriteFrame(frameOrPlaceholder("jackpot_win_lamp_2.png"));
        node->runAction(Sequence::create(ScaleTo::create(0.2f, 2), ScaleTo::create(0.2f, 1), nullptr));
    }
    if (Animation* animation = createJackpotWinAnimation()) title->runAction(Animate::create(animation));
}

void GameControllerView::showJackpotWinAnim8(Node* title) {
    if (!title) return;
    for (Node* node : childrenWithTag(title, kArcTag)) {
        if (auto* lamp = dynamic_cast<Sprite*>(node)) lamp->setSpriteFrame(frameOrPlaceholder("jackpot_win_lamp_1.png"));
        // This stops the lamps' own actions, not those of the title, whose sequence is making this
        // very call. The scale is set back as well, because a pulse stopped midway would leave the
        // lamp enlarged.
        node->stopAllActions();
        node->setScale(1);
        node->runAction(RepeatForever::create(Blink::create(1.0f, 2)));
    }
    // The glows belong to the opening only; they go before the coin rain, the amount and the
    // button are added to the same overlay.
    if (jackpotHelpLayer) {
        jackpotHelpLayer->removeChildByTag(kBackGlowTag, true);
        jackpotHelpLayer->removeChildByTag(kFrontGlowTag, true);
    }
    showJackpotWinAnimation();
    // Step 8 is the last entry of the opening sequence, so only one chase toggles the rows from
    // now on. The rows are lit at this point: the first pass darkens them, the next lights them
    // again, 1.8 s each. The arc step changes nothing and only adds its pause.
    title->runAction(RepeatForever::create(Sequence::create(chaseSteps(this))));
}

Animation* createJackpotWinAnimation() {
    std::vector<SpriteFrame*> frames;
    // Counts down so that the last frame is picture 1, the one the title was created with. 27
    // frames of 0.074 s make 2 s.
    for (int i = 27; i >= 1; --i) {
        char name[32];
        std::snprintf(name, sizeof name, "jackpot_win_%d.png", i);
        frames.push_back(frameOrPlaceholder(name));
    }
    Animation* animation = Animation::createWithSpriteFrames(frames, 0.074074075f, 1);
    // The last frame stays on the title after the animation; as it is picture 1, the title ends
    // looking as it began.
    if (animation) animation->setRestoreOriginalFrame(false);
    return animation;
}

// Fills the existing overlay with the result: rain, heading, amount and the button that starts the
// pay-out. No money moves here; the label only shows the value that collectJackpotReward will read
// again.
void GameControllerView::showJackpotWinAnimation() {
    Node* overlay = jackpotHelpLayer;
    if (!overlay) return;
    GameData& d = data();
    const float w = winSize.width, h = winSize.height, s = fScaleN;

    if (CoinRain* rain = CoinRain::initWithRatio(300.0)) {
        overlay->addChild(rain, 0);
        rain->setRunning(true);
    }
    Sprite* heading = Sprite::createWithSpriteFrameName("jackpot_win_congratulations.png");
    heading->setPosition(Vec2(w / 2, 0.875f * h));
    heading->setScale(s);
    fadeIn(heading);
    overlay->addChild(heading, 0);

    Label* caption = Label::createWithTTF("You won the", "fonts/ebrimabd.ttf", 32 * fScaleN);
    caption->setAnchorPoint(Vec2(0.5f, 0.5f));
    caption->setPosition(Vec2(w / 2, 0.8f * h));
    caption->setScale(s);
    fadeIn(caption);
    overlay->addChild(caption, 1);

    Sprite* badge = Sprite::create("jackpot/frenzy_active.png");
    badge->setPosition(Vec2(w / 2, 0.38f * h));
    badge->setScale(s);
    // The badge is created either way and merely hidden outside a frenzy. When it shows, the
    // amount frame moves down to make room: in a window 1000 high the badge is at 380 and the
    // frame at 270 instead of 320.
    if (d.jackpotFrenzyOn) {
        fadeIn(badge);
    } else {
        badge->setVisible(false);
    }
    overlay->addChild(badge, 1);

    Sprite* frame = Sprite::createWithSpriteFrameName("jackpot_win_frame.png");
    frame->setPosition(Vec2(w / 2, (d.jackpotFrenzyOn ? 0.27f : 0.32f) * h));
    frame->setScale(s);
    fadeIn(frame);
    overlay->addChild(frame, 1, kAmountTag);
    // Must be the same table entry that collectJackpotReward pays and jackpotCollectTimer resets.
    const double value = validLocation(locationIndex) ? d.jackpotValue[1][locationIndex] : 0;
    Label* amount = ttf(numberWithCommas(value), 50);
    const Size fs = frame->getContentSize();
    amount->setPosition(Vec2(fs.width / 2, fs.height / 2));
    fadeIn(amount);
    frame->addChild(amount, 1, kAmountTag);

    // Builds the picture together with its own caption, because the normal and the pressed state
    // each need a label of their own.
    auto buttonImage = [s](const char* frameName) {
        Sprite* image = Sprite::createWithSpriteFrameName(frameName);
        image->setScale(s);
        Label* label = ttf("RETURN TO GAME", 30);
        const Size c = image->getContentSize();
        label->setPosition(Vec2(c.width / 2, c.height / 2));
        image->addChild(label);
        return image;
    };
    Sprite* normal = buttonImage("jackpot_win_button_normal.png");
    Sprite* pressed = buttonImage("jackpot_win_button_pressed.png");
    MenuItemSprite* collect =
        MenuItemSprite::create(normal, pressed, [this](Ref* sender) { collectJackpotReward(sender); });
    // The pictures are scaled, and the bounding box counts that scale while the content size does
    // not. A 300-wide picture at scale 0.5 gives the item a width of 150, matching what is drawn.
    collect->setContentSize(pressed->getBoundingBox().size);
    collect->setPosition(Vec2(w / 2, 0.1f * h));
    Menu* menu = Menu::create(collect, nullptr);
    menu->setPosition(Vec2::ZERO);
    overlay->addChild(menu, 0);
}

// ---- the pay-out ----------------------------------------------------------------------------------------

void GameControllerView::collectJackpotReward(Ref* sender) {
    // The jackpot is paid once: a second press during the pay-out does nothing.
    if (isScheduled(kCollectTimerKey) || !jackpotHelpLayer) return;
    if (auto* item = dynamic_cast<MenuItem*>(sender)) item->setEnabled(false);
    schedule(&GameControllerView::xFadeMusicAction, 0);
    const GameData& d = data();
    const double value = validLocation(locationIndex) ? d.jackpotValue[1][locationIndex] : 0;
    // A value that is not positive, or a machine outside the table, becomes 0, so the player's
    // credits can never be lowered by a negative jackpot. The total stays fixed during the pay-out
    // while the amount counts down.
    jackpotCollectTotal = value > 0 ? value : 0;
    jackpotCollectAmount = jackpotCollectTotal;
    // The timer belongs to the screen and not to the overlay, so it can remove the overlay in its
    // last step.
    schedule([this](float dt) { jackpotCollectTimer(dt); }, kCollectTimerKey);
}

// Moves the jackpot to the credits in slices: what a tick takes from the remaining amount is
// booked in the same tick. With slices of 400, 400 and 200 a jackpot of 1000 leaves 600, 200 and
// 0. This adds up only if jackpotPayoutStep never returns more than what remains.
void GameControllerView::jackpotCollectTimer(float dt) {
    GameData& d = data();
    jackpotSound(jackpotHelpLayer, "sound/combo1.mp3");
    const double booking = jackpotPayoutStep(jackpotCollectTotal, jackpotCollectAmount, dt);
    jackpotCollectAmount -= booking;
    if (jackpotCollectAmount <= 0) {
        unschedule(kCollectTimerKey);
        addCredit(booking, kCreditAddFromJackpotCollect, 0);
        // Set to exactly 0, since repeated subtraction of doubles may end slightly below it. The
        // label then shows a clean zero and the equality test at the end of this method holds.
        jackpotCollectAmount = 0;
        // The tier falls back to its minimum before the panel is released below, so growth resumes
        // from the minimum and not from the sum just paid.
        if (validLocation(locationIndex)) d.jackpotValue[1][locationIndex] = d.jackpotMinimum[1][locationIndex];
        setJackpotPanelFrozen(*this, false);
        // Cleared only with the last slice. Until then the flag still marks the win, and
        // afterwards the next side-feature check does not start the show again.
        d.jackpotWinnerFlag = 0;
    } else {
        addCredit(booking, kCreditAddFromJackpotCollect, 0);
    }

    // The label shows what is still to be paid, so it runs down while the credits run up.
    if (jackpotHelpLayer)
        if (Node* frame = jackpotHelpLayer->getChildByTag(kAmountTag))
            if (auto* label = dynamic_cast<Label*>(frame->getChildByTag(kAmountTag)))
                label->setString(numberWithCommas(jackpotCollectAmount));
    if (creditsLabel) creditsLabel->setString(numberWithCommas(d.credits));

    // Comes last because the amount label lives inside the overlay and is written just above.
    // Emptying the pointer lets the help window or a new show open again.
    if (jackpotCollectAmount == 0) {
        if (jackpotHelpLayer) jackpotHelpLayer->removeFromParentAndCleanup(true);
        jackpotHelpLayer = nullptr;
    }
}

// ---- the jackpot help window ------------------------------------------------------------------------------

void GameControllerView::addJackpotHelpLayer() {
    // One overlay at a time: the help does not open over the win show or over itself.
    if (jackpotHelpLayer) return;
    const GameData& d = data();
    const int feature = checkRiverState(locationIndex);
    const LocationRecord* row = locationAt(locationIndex);
    // A location without a record counts as a machine without tiers and gets the single-pad
    // layout.
    const bool tiers = row && row->hasJackpot;

    Layer* overlay = Layer::create();
    jackpotHelpLayer = overlay;
    addChild(overlay, kHelpZ);
    addTouchBlocker(overlay);

    Sprite* frame = Sprite::create(tiers ? "jackpot/mega_help_frame.png" : "jackpot/jackpot_help_frame.png");
    frame->setScale(fScaleN);
    frame->setPosition(Vec2(winSize.width / 2, winSize.height / 2));
    // Tag 1 is the first stage of the path changeJackpotNumber follows: overlay, frame, pad,
    // label. Everything added to the frame below uses the frame's own coordinates and shares its
    // scale.
    overlay->addChild(frame, 1, 1);
    const float fw = frame->getContentSize().width;

    Sprite* light = Sprite::create("jackpot/jackpot_light_effect.png");
    light->setPosition(Vec2(fw / 2, 398));
    // A slow pulse of 2.5 s, fading to 150 and back to 255. Machines with tiers use another frame
    // picture, and the light is hidden there.
    light->runAction(RepeatForever::create(
        Sequence::create(FadeTo::create(1.5f, 150), FadeTo::create(1.0f, 255), nullptr)));
    light->setVisible(!tiers);
    frame->addChild(light, 0);

    Label* title = ttf("HOW TO PLAY FOR THE", 32);
    title->setPosition(Vec2(fw / 2, 507));
    frame->addChild(title, 0);

    // The text all pads open with; changeJackpotNumber can then replace it pad by pad.
    const std::string padText =
        numberWithCommas(validLocation(locationIndex) ? d.jackpotBetValues[locationIndex][4] : 0);
    // The tag is the pad number that changeJackpotNumber receives, and the label inside always has
    // tag 1. labelY is a share of the picture's height: 0.31 on a pad 100 high puts the text at
    // 31. Without a colour the label keeps its default one.
    auto addPad = [&](const char* file, float scale, int tag, const Vec2& at, float labelSize, float labelY,
                      const Color3B* colour) {
        Sprite* pad = Sprite::create(file);
        pad->setScale(scale);
        pad->setPosition(at);
        frame->addChild(pad, 1, tag);
        Label* label = ttf(padText, labelSize);
        if (colour) label->setTextColor(Color4B(*colour, 255));
        const Size p = pad->getContentSize();
        label->setPosition(Vec2(p.width / 2, labelY * p.height));
        pad->addChild(label, 1, 1);
    };

    // Coin and text have separate heights because the text is anchored at its middle. A two-line
    // text is placed 16 lower, such as 238 against 254, so that its first line stays beside the
    // coin.
    struct Line {
        const char* text;
        float coinY;
        float textY;
    };
    // Stays null for the wheel and the mystery gift: their window has neither a feature picture
    // nor rule lines, just the title and the buttons.
    const Line* lines = nullptr;
    bool topAligned = false;
    static const Line kJackpotLines[3] = {
        {"FIND A THEME WITH AN ACTIVE JACKPOT.", 264, 264},
        {"WHEN YOU BET HIGH ENOUGH,THE JAKCPOT WILL ACTIVE.", 224, 224},
        {"THE HIGHER YOU BET, THE GREATER YOUR CHANCE\n OF THE TRIGGERING THE JACKPOT PAYOUT.", 184, 168},
    };
    static const Line kScratchLines[3] = {
        {"FIND A THEME WITH A JACKPOT SCRATCHER BONUS.", 294, 294},
        {"WHEN YOU BET HIGH ENOUGH,YOU HAVE A CHANCE TO\nTRIGGER THE JACKPOT SCRATCHER ON EVERY SPIN!", 254, 238},
        {"THE JACKPOT SCRATCHER CONTAINS HUGE PRIZES \nAND SPECIAL MINI GAMES!", 182, 166},
    };
    static const Line kMoneyMeterLines[3] = {
        {"FIND A THEME WITH A MONEY METER BONUS.", 294, 294},
        {"WHEN YOU BET HIGH ENOUGH,YOU HAVE A CHANCE TO\nTRIGGER THE MONEY METER ON EVERY SPIN!", 254, 238},
        {"THE MONEY METER CONTAINS HUGE PRIZES \nAND SPECIAL MINI GAMES!", 182, 166},
    };

    if (feature == kFeatureJackpotScratch) {
        Sprite* rules = Sprite::create(jackpotFrenzyMultiplier() == 3 ? "jackpot_scratch/jackpot_scratcher_rules_frenzy.png"
                                                                      : "jackpot_scratch/jackpot_scratcher_rules.png");
        rules->setScale(0.5f);
        rules->setPosition(Vec2(fw / 2, 400));
        frame->addChild(rules, 1);
        lines = kScratchLines;
        topAligned = true;
    } else if (feature == kFeatureMoneyMeter) {
        Sprite* meter = Sprite::create("money_meter/money_meter_bet.png");
        meter->setScale(0.3f);
        meter->setPosition(Vec2(fw / 2, 400));
        frame->addChild(meter, 1);
        lines = kMoneyMeterLines;
        topAligned = true;
    } else if (feature == kFeatureNone) {
        if (!tiers) {
            Sprite* jackpot = Sprite::create("jackpot/jackpot.png");
            jackpot->setScale(0.8f);
            jackpot->setPosition(Vec2(fw / 2, 428));
            frame->addChild(jackpot, 1);
            const Color3B gold(255, 232, 93);
            addPad("jackpot/jackpot_count_pad.png", 0.8f, 1, Vec2(fw / 2, 348), 50, 0.52f, &gold);
            Sprite* badge = Sprite::create("jackpot/frenzy_active.png");
            badge->setScale(0.8f);
            badge->setPosition(Vec2(fw / 2, 303));
            badge->setVisible(d.jackpotFrenzyOn);
            frame->addChild(badge, 1);
        } else {
            // The pads stand from right to left in tag order, 1 at 0.8 of the width, 2 near the
            // middle and 3 at the left.
            addPad("jackpot/mini_jackpot.png", 0.9f, 1, Vec2(0.8f * fw, 375), 35, 0.31f, nullptr);
            addPad("jackpot/normal_jackpot.png", 0.9f, 2, Vec2(0.52f * fw, 387), 40, 0.27f, nullptr);
            addPad("jackpot/mega_jackpot.png", 0.9f, 3, Vec2(0.205f * fw, 388), 45, 0.297f, nullptr);
        }
        lines = kJackpotLines;
    }
    if (lines) {
        // The bound must match the three entries of the line tables above, as the pointer carries
        // no length.
        for (int i = 0; i < 3; ++i) {
            Sprite* coin = Sprite::create("jackpot/jackpot_help_coin.png");
            coin->setPosition(Vec2(114, lines[i].coinY));
            frame->addChild(coin, 0);
            Label* text = Label::createWithTTF(lines[i].text, "fonts/ebrimabd.ttf", 25, Size::ZERO, TextHAlignment::LEFT,
                                               topAligned ? TextVAlignment::TOP : TextVAlignment::CENTER);
            text->setAnchorPoint(Vec2(0, 0.5f));
            text->setPosition(Vec2(145, lines[i].textY));
            frame->addChild(text, 0);
        }
    }

    // Close and play do the same thing: both only remove the window, and play does not start a
    // spin.
    MenuItemSprite* close = MenuItemSprite::create(Sprite::create("jackpot/jackpot_help_close_normal.png"),
                                                   Sprite::create("jackpot/jackpot_help_close_press.png"),
                                                   [this](Ref* s) { removeJackpotHelp(s); });
    close->setPosition(Vec2(907, 531));
    MenuItemSprite* play = MenuItemSprite::create(Sprite::create("jackpot/jackpot_help_btn_normal.png"),
                                                  Sprite::create("jackpot/jackpot_help_btn_press.png"),
                                                  [this](Ref* s) { removeJackpotHelp(s); });
    play->setPosition(Vec2(fw / 2, 81));
    Label* playText = ttf("GET SPINNING!", 35);
    const Size ps = play->getContentSize();
    playText->setPosition(Vec2(ps.width / 2, ps.height / 2));
    play->addChild(playText, 1);
    Menu* menu = Menu::create(close, play, nullptr);
    menu->setPosition(Vec2::ZERO);
    frame->addChild(menu, 2);
}

// Emptying the pointer matters as much as removing the layer, because it is what blocks the next
// help window and the win show. It does nothing when no overlay is open.
void GameControllerView::removeJackpotHelp(Ref*) {
    if (jackpotHelpLayer) jackpotHelpLayer->removeFromParentAndCleanup(true);
    jackpotHelpLayer = nullptr;
}

// Pad is 1 on a machine without tiers and 1 to 3 with them. A missing window, frame or pad ends
// the search quietly, so callers need not know what is open. The win show tags its overlay's
// children 10, 11 and 20, so a call during the show finds no frame and leaves the amount alone.
void GameControllerView::changeJackpotNumber(std::string text, int pad) {
    if (!jackpotHelpLayer) return;
    Node* frame = jackpotHelpLayer->getChildByTag(1);
    Node* padNode = frame ? frame->getChildByTag(pad) : nullptr;
    auto* label = padNode ? dynamic_cast<Label*>(padNode->getChildByTag(1)) : nullptr;
    if (label) label->setString(text);
}
