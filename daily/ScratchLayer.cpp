/*
 * Runs a scratch-card popup from the deal to the booking of the prize. resetNumPads deals a card
 * when the scene is entered or the last card is settled; the first touch spends it, touched pads
 * open in the dealt order, and a third match or the next scratch after nine open pads decides it.
 * After a delay showResult books it through settleCard, while closing, leaving or a finished video
 * go through abandonCard. newCard, spent and decided record how far the card has come, and a spent
 * card has to be settled before another is dealt. update separately restarts the free-scratch
 * timer.
 */
#include "daily/ScratchLayer.h"

#include <stdlib.h>

#include <cstdio>
#include <string>

#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/ServerConfig.h"
#include "catalogue/ZVMultiWindow.h"
#include "daily/GameServerCalls.h"
#include "daily/ScratchOfferLayer.h"
#include "engine/Actions.h"
#include "engine/ClippingNode.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/EventDispatcher.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/MessageBox.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "lobby/WorldLayer.h"
#include "slot/features/ResultsShow.h"
#include "state/CreditLedger.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"
#include "state/WeekdayEvents.h"
#include "store/AdsManager.h"
#include "store/OfferPopup.h"
#include "store/ShopLayer.h"

using namespace engine;

ScratchLayer* ScratchLayer::mInstance = nullptr;

namespace {

constexpr const char* kGoldFont = "fonts/Gold_1.fnt";
constexpr const char* kArialBlack = "fonts/arial-black.ttf";
constexpr const char* kArial = "fonts/arial.ttf";
constexpr const char* kPadPicture = "scratch/card_scratched_2.png";
constexpr const char* kMask = "scratch/pad_mask.png";
constexpr const char* kEmptyMask = "scratch/pad_mask1.png";
constexpr const char* kDealtKey = "scratchs";
constexpr const char* kFreeScratchKey = "LAST_FREE_SCRATCH_TIME";
constexpr int kPrizeLabelTag = 1;
constexpr int kSettleActionTag = 7301;
constexpr float kSettleDelay = 3.0f;

int scratchCount() { return _cData ? _cData->scratchCount : 0; }

// A window under the card: its title over the value label, which it returns (empty).
Label* infoWindow(Node* panel, const char* picture, const Vec2& at, const char* title, bool shadow) {
    Sprite* window = Sprite::create(picture);
    window->setPosition(at);
    panel->addChild(window);
    const Size w = window->getContentSize();
    Label* titleLabel = Label::createWithTTF(title, kArialBlack, 40);
    titleLabel->setTextColor(Color4B(124, 254, 252, 255));
    if (shadow) titleLabel->enableShadow(Color4B(254, 247, 10, 255), Size(1, -1));
    titleLabel->setPosition(Vec2(0.5f * w.width, 0.65f * w.height));
    window->addChild(titleLabel);
    Label* value = Label::createWithTTF("", kArial, 40);
    value->setPosition(Vec2(0.5f * w.width, 0.35f * w.height));
    window->addChild(value);
    return value;
}
int tier() { return _cData ? _cData->scratch : 0; }

}  // namespace

ScratchLayer* ScratchLayer::createScratch(double value) { return createObject<ScratchLayer>(value); }

// The touch listener is retained by hand, so it has to be released here if onExit hasn't done it
// already; a second setTouch(false) does nothing.
ScratchLayer::~ScratchLayer() {
    forgetInstance();
    setTouch(false);
}

bool ScratchLayer::init(double v) {
    if (!Layer::init()) return false;
    mInstance = this;
    owner = nullptr;
    revealed = 0;
    value = v;
    if (_cData) _cData->sessionScratchOpens += 1;
    build();
    // The callback holds a bare this, so the target has to be cleared before the layer goes;
    // forgetInstance does that on exit and in the destructor.
    AdsManager::setRewardVideoTarget(kRewardVideoScratch, this, [this] { AfterWatchRewardVideo(); });
    scheduleUpdate();
    return true;
}

void ScratchLayer::build() {
    const Size win = winSize;
    Sprite* backdrop = Sprite::create("temno.png", Rect(0, 0, win.width, win.height));
    backdrop->setPosition(Vec2(win.width / 2, win.height / 2));
    addChild(backdrop);

    panel = Sprite::create("scratch/back_panel.png");
    panel->setScale(fScaleN * 0.5f);
    panel->setPosition(Vec2(win.width / 2, win.height / 2));
    addChild(panel);
    const Size p = panel->getContentSize();

    Label* title = Label::createWithBMFont(kGoldFont, "MATCH THREE PRIZES TO WIN THAT AMOUNT!");
    title->setScale(0.9f);
    title->setPosition(Vec2(0.5f * p.width, 0.94f * p.height));
    panel->addChild(title);

    Sprite* winBox = Sprite::create("scratch/scratch_win_txt.png");
    winBox->setPosition(Vec2(1456, 735));
    panel->addChild(winBox);
    Label* winText = Label::createWithBMFont(kGoldFont, "Scratch\nto win up to");
    winText->setPosition(Vec2(276.5f, 612));
    winBox->addChild(winText);
    topPrizeLabel = Label::createWithBMFont(kGoldFont, numberWithCommas(tierPrize(7)));
    topPrizeLabel->setPosition(Vec2(276.5f, 404));
    winBox->addChild(topPrizeLabel);

    for (int i = 0; i < kScratchPads; ++i) {
        Sprite* pad = Sprite::create(kPadPicture);
        pad->setTag(0);
        // Four pads to a row, filled from the top left: index 5 is column 1 of row 1, at (496,
        // 789).
        pad->setPosition(Vec2(236.0f + 260.0f * static_cast<float>(i % 4), 1019.0f - 230.0f * static_cast<float>(i / 4)));
        panel->addChild(pad);
        pads[i] = pad;
    }

    // The cover over the pads: the mask's picture with the scratched holes cut out of it.
    mask = Sprite::create(scratchCount() > 0 ? kMask : kEmptyMask);
    mask->setAnchorPoint(Vec2::ZERO);
    // Two clips are nested. This outer one keeps the drawing within the mask's shape; the inner
    // one is inverted, so the cover picture shows except where holes has drawn something, and the
    // pads beneath come into view there.
    coverClip = ClippingNode::create(mask);
    const Size m = mask->getContentSize();
    coverClip->setContentSize(Size(m.width * mask->getScaleX(), m.height * mask->getScaleY()));
    coverClip->setAnchorPoint(Vec2(0.5f, 0.5f));
    coverClip->setPosition(Vec2(p.width / 2, p.height / 2));
    holes = Node::create();
    ClippingNode* cover = ClippingNode::create(holes);
    cover->setInverted(true);
    cover->setAlphaThreshold(0.05f);
    coverPicture = Sprite::create(scratchCount() > 0 ? kMask : kEmptyMask);
    coverPicture->setAnchorPoint(Vec2::ZERO);
    cover->addChild(coverPicture);
    cover->addChild(Node::create());
    coverClip->addChild(cover);
    panel->addChild(coverClip);

    levelLabel = infoWindow(panel, "scratch/windows_boost_reward.png", Vec2(358, 126), "Boost rewards at:", true);
    showLevel();
    countLabel = infoWindow(panel, "scratch/windows_scatchars.png", Vec2(1306, 126), "Scratchers", false);
    showCount(scratchCount());

    Sprite* closeNormal = Sprite::create("scratch/x_button_normal.png");
    Sprite* closePressed = Sprite::create("scratch/x_button_normal.png");
    Sprite* pressedMark = Sprite::create("scratch/x_button_pressed.png");
    pressedMark->setPosition(Vec2(68, 71));
    closePressed->addChild(pressedMark);
    closeButton = MenuItemSprite::create(closeNormal, closePressed, [this](Ref* s) { onClose(s); });
    closeButton->setPosition(Vec2(1796, 1212));
    moreButton = MenuItemImage::create("scratch/button_get_more_normal.png", "scratch/button_get_more_pressed.png",
                                       [this](Ref* s) { onClickMoreCard(s); });
    moreButton->setPosition(Vec2(1606, 126));
    videoButton = MenuItemImage::create("scratch/button_reward_normal.png", "scratch/button_reward_pressed.png",
                                        [this](Ref* s) { onClickRewardVideoCard(s); });
    videoButton->setPosition(Vec2(906, 126));
    Menu* menu = Menu::create(closeButton, moreButton, videoButton);
    menu->setPosition(Vec2::ZERO);
    panel->addChild(menu);

    CommonUtiles::animatePopup(panel, 0);
}

// ---- scene life -----------------------------------------------------------------------------------

void ScratchLayer::onEnter() {
    Layer::onEnter();
    mInstance = this;
    refresh();
}

void ScratchLayer::onExit() {
    // A card scratched and not settled stays spent, and is booked as it stands.
    abandonCard();
    forgetInstance();
    setTouch(false);
    Layer::onExit();
}

void ScratchLayer::forgetInstance() {
    // Cleared only if it still points here, so a layer leaving late doesn't wipe out a newer one
    // that has taken its place.
    if (mInstance == this) mInstance = nullptr;
    AdsManager::clearRewardVideoTarget(kRewardVideoScratch, this);
}

// Called each frame for its side effect of restarting the timer; the seconds it returns are not
// used here.
void ScratchLayer::update(float) { getTimeToScratch(); }

// Leaves spent and decided as they are, so a card under way has to be settled before this deals
// again. onAction calls abandonCard for that, and onEnter meets either a new layer or one whose
// onExit has done it.
void ScratchLayer::refresh() {
    showCount(scratchCount());
    showLevel();
    resetNumPads();
    newCard = true;
}

void ScratchLayer::onAction(Ref*, int, void*) {
    // The popup this layer opened (the store, the results) closed. The owner hears only of a
    // settled card (showResult).
    abandonCard();
    refresh();
}

void ScratchLayer::showCount(int count) {
    if (countLabel) countLabel->setString(std::to_string(count));
}

void ScratchLayer::showLevel() {
    if (!levelLabel) return;
    char text[32];
    std::snprintf(text, sizeof text, "Level %d", scratchBoostLevel(tier()));
    levelLabel->setString(text);
}

double ScratchLayer::tierPrize(int prize) const {
    if (prize < 0 || prize >= kScratchPrizes) return 0;
    return scratch_price[scratchTierRow(tier())][prize];
}

// ---- dealing --------------------------------------------------------------------------------------

void ScratchLayer::setScratch_Array() {
    UserDefault* prefs = UserDefault::getInstance();
    const long a = lrand48();
    const int dealt = prefs->getIntegerForKey(kDealtKey, 0);
    const bool forced = dealt < kScratchForcedCards;
    // Counted at the deal, not at the first scratch, so dealing again without scratching uses up
    // another of the first kScratchForcedCards cards.
    if (forced) prefs->setIntegerForKey(kDealtKey, dealt + 1);
    ScratchCard card = scratchCardFor(a, forced);
    if (giftMode()) {
        // A gift's amount goes into the tier's price row without its fraction, 1500.75 as 1500, so
        // tierPrize can give it to the pads like an ordinary prize. The gift card then replaces
        // the one drawn above.
        scratch_price[scratchTierRow(tier())][kScratchGiftSlot] = std::trunc(value);
        card = giftScratchCard();
    }
    std::copy(card.cardValues, card.cardValues + kScratchPads, cardValues);
    // One more than the index of the winning prize, or 0 for no win. Opened pads carry tags
    // counted the same way, so the two can be compared directly.
    winTag = card.winTag;
    shuffleRevealOrder(card, revealOrder, [] { return lrand48(); });
}

// Touch is turned on even without a card, because a touch is what brings up the dialog about
// getting more. In that case winTag is cleared, so nothing of the last card can match.
void ScratchLayer::resetNumPads() {
    setTouch(true);
    if (moreButton) moreButton->setEnabled(true);
    if (holes) holes->removeAllChildren();
    const bool haveCard = scratchCount() > 0;
    if (haveCard) {
        newCard = true;
        revealed = 0;
        setScratch_Array();
    } else {
        winTag = 0;
    }
    for (Sprite* pad : pads) {
        if (!pad) continue;
        pad->removeChildByTag(kPrizeLabelTag);
        // A glow can be cut off in mid-fade, so after stopping it the opacity is set back to full
        // by hand.
        pad->stopAllActions();
        pad->setOpacity(255);
        pad->setTexture(kPadPicture);
        pad->setTag(0);
    }
    if (mask) {
        mask->setTexture(haveCard ? kMask : kEmptyMask);
        if (coverPicture) coverPicture->setTexture(haveCard ? kMask : kEmptyMask);
    }
    revealed = 0;
}

// ---- scratching -----------------------------------------------------------------------------------

void ScratchLayer::setTouch(bool on) {
    // Can be called repeatedly: a second on adds no second listener, and a second off does
    // nothing. The retain keeps the pointer valid until the matching release, whatever the
    // dispatcher does with the listener.
    if (on) {
        if (touchListener) return;
        touchListener = EventListenerTouchAllAtOnce::create();
        touchListener->retain();
        touchListener->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
        touchListener->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
        touchListener->onTouchesEnded = [](const std::vector<Touch*>&, Event*) {};
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener, this);
        return;
    }
    if (!touchListener) return;
    getEventDispatcher()->removeEventListener(touchListener);
    touchListener->release();
    touchListener = nullptr;
}

void ScratchLayer::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
    if (touches.empty() || closing) return;
    // Spending the last scratcher brings the count from 1 to 0 while its card is still being
    // played, so an empty count stops just a touch that has no spent card behind it.
    if (!spent && scratchCount() < 1) {
        setTouch(false);
        ZVMultiWindow* dialog = ZVMultiWindow::initWithTitle(
            0, "GET MORE SCRATCHERS.", "You need a scratcher to play.\nWait for the next scratcher \nor buy one now.",
            nullptr, nullptr, nullptr, "OK", "blue", nullptr);
        if (dialog) {
            dialog->addWithAnimationTo(this);
            dialog->setScale(fScaleN);
        }
        return;
    }
    if (newCard) {
        // The card is spent at its first scratch: closing or refreshing cannot give it back.
        newCard = false;
        spent = true;
        if (_cData) _cData->scratchCount -= 1;
        showCount(scratchCount());
        saveUserInfo();
    }
    scratchAt(touches.front());
}

void ScratchLayer::onTouchesMoved(const std::vector<Touch*>& touches, Event*) {
    // A move can't spend a card. It scratches only after a touch has begun and spent one, and no
    // longer once the card is decided.
    if (touches.empty() || closing || !spent || decided) return;
    scratchAt(touches.front());
}

void ScratchLayer::scratchAt(Touch* touch) {
    if (!panel || !coverClip) return;
    checkPads(panel->convertToNodeSpace(touch->getLocation()));
    pokeHoleAtPoint(coverClip->convertToNodeSpace(touch->getLocation()));
}

void ScratchLayer::pokeHoleAtPoint(const Vec2& point) {
    // The store button stays off while a card is being scratched; resetNumPads turns it on again.
    if (moreButton) moreButton->setEnabled(false);
    if (!holes) return;
    Sprite* hole = Sprite::create("scratch/hole_stencil.png");
    hole->setPosition(point);
    holes->addChild(hole);
}

void ScratchLayer::putPrizeOn(Sprite* pad, int prize) {
    Label* label = Label::createWithBMFont(kGoldFont, convertCredit(tierPrize(prize)));
    label->setScale(0.8f);
    const Size s = pad->getContentSize();
    label->setPosition(Vec2(s.width / 2, s.height / 2));
    pad->addChild(label, 1, kPrizeLabelTag);
    // Shifted by one because 0 marks an unopened pad: prize 4 gives tag 5.
    pad->setTag(prize + 1);
}

void ScratchLayer::checkPads(const Vec2& point) {
    if (decided) return;
    // Nine pads are open by now, so this next scratch uncovers the rest wherever it lands.
    if (revealed > 8) {
        revealWholeCard();
        return;
    }
    for (Sprite* pad : pads) {
        if (!pad || pad->getTag() != 0 || !pad->getBoundingBox().containsPoint(point)) continue;
        playEffect("scratch/lottery_scratch.wav");
        // The value depends on how many pads were opened before, not on which one was touched: the
        // third pad opened takes revealOrder[2].
        putPrizeOn(pad, revealOrder[revealed]);
        revealed += 1;
        int matches = 0;
        for (Sprite* other : pads)
            if (other && winTag != 0 && other->getTag() == winTag) ++matches;
        // With winTag at 5, opened tags 5, 2, 5, 5 decide the card at the fourth pad. With winTag
        // at 0 nothing is counted, and the card runs on to the nine-pad limit.
        if (matches == 3) revealWholeCard();
        return;
    }
}

void ScratchLayer::revealWholeCard() {
    if (decided) return;
    decided = true;
    setTouch(false);
    for (Sprite* pad : pads) {
        if (!pad) continue;
        Sprite* uncover = Sprite::create(kPadPicture);
        uncover->setPosition(pad->getPosition());
        holes->addChild(uncover);
        if (pad->getTag() == 0) {
            // Continues the dealt order for the closed pads up to revealOrder[8], then takes
            // cardValues from index 9 on.
            const int prize = revealed <= 8 ? revealOrder[revealed] : cardValues[revealed];
            putPrizeOn(pad, prize);
            revealed += 1;
        } else if (pad->getTag() == winTag) {
            // Only pads opened by the player glow, as those opened in this loop took the branch
            // above. Three rounds of 1 s fill the 3 s before settling and end at full opacity.
            pad->setTexture("scratch/card_light.png");
            pad->runAction(Repeat::create(Sequence::create(FadeTo::create(0.5f, 150), FadeTo::create(0.5f, 255)), 3));
        }
    }
    Action* settle = Sequence::create(DelayTime::create(kSettleDelay), CallFunc::create([this] { showResult(); }));
    settle->setTag(kSettleActionTag);
    runAction(settle);
}

// ---- settling -------------------------------------------------------------------------------------

double ScratchLayer::settleCard(bool withPopup) {
    if (!spent) return 0;
    stopActionByTag(kSettleActionTag);
    double prize = 0;
    // An undecided card pays nothing, even if it would have won. A gift win is not credited here
    // but reported to the owner by showResult. Otherwise a winTag of 3 pays prize 2.
    if (decided && winTag >= 1 && !giftMode()) {
        prize = tierPrize(winTag - 1);
        if (withPopup) {
            if (ResultsShow* popup = ResultsShow::initWithFreeSpinsOrBonusGame(false, prize, this, 0, kResultsAfterBonusGame, true))
                popup->delegate = this;
            playEffect("scratch/lottery_prize.wav");
        }
        if (_cData) _cData->bonusGameWin = 0;
    }
    winTag = 0;
    spent = false;
    decided = false;
    addCredit(prize, kCreditAddFromScratchCard, 0);
    if (_cData) _cData->scratchCountUsed += 1;
    saveUserInfo();
    return prize;
}

void ScratchLayer::abandonCard() {
    // A winning card given up during the delay before showResult is already decided, so it is
    // still paid, just without the popup.
    if (spent) settleCard(false);
}

void ScratchLayer::showResult() {
    if (!spent || !decided) return;
    // Read before settleCard, which sets winTag back to 0.
    const bool giftWon = giftMode() && winTag >= 1;
    settleCard(true);
    if (giftWon) {
        // The owner takes over (and removes this layer): told once, after the booking.
        RefPtr<ScratchLayer> keep(this);
        showCount(scratchCount());
        // The owner may drop the last reference to this layer, so keep holds it until the parent
        // check has run. Once it is out of the scene, no new card is dealt.
        if (owner) owner->onAction(this, kActionCollect, nullptr);
        if (!getParent()) return;
    }
    resetNumPads();
}

// ---- buttons --------------------------------------------------------------------------------------

void ScratchLayer::onClose(Ref*) {
    if (closing) return;
    setTouch(false);
    if (giftMode()) return;  // the gift's card stays until it is settled
    closing = true;
    abandonCard();
    if (WorldLayer* lobby = dynamic_cast<WorldLayer*>(getParent())) {
        lobby->setTouchEnabled(true);
        lobby->enableButtons();
        lobby->updateCredits();
        if (lobby->scratchButton) lobby->scratchButton->stopAllActions();
    }
    // The offer goes into the same parent and takes over the owner. The parent is asked for in the
    // callback, not before, since it can change while the panel closes.
    offerpopup::closeThenRemove(this, panel, [this] {
        if (Node* parent = getParent()) {
            ScratchOfferLayer* offer = ScratchOfferLayer::createScratch(-1.0);
            offer->owner = owner;
            parent->addChild(offer, 200);
        }
    });
}

void ScratchLayer::onClickMoreCard(Ref*) {
    if (closing) return;
    setTouch(false);
    ShopLayer* shop = ShopLayer::create(kNewShopScratch, 0);
    // As the shop's owner this layer hears of its closing in onAction, which deals again and turns
    // touch back on.
    shop->setOwner(this);
    addChild(shop, 100);
}

void ScratchLayer::onClickRewardVideoCard(Ref*) {
    if (closing) return;
    AdsManager::showRewardVideo(kRewardVideoScratch);
}

void ScratchLayer::AfterWatchRewardVideo() {
    if (!_cData) return;
    engine::MessageBox("You got 1 scratcher successfully.", "Reward");
    // Added before the new deal, because resetNumPads deals only when the count is above 0.
    _cData->scratchCount += 1;
    // A card in hand is given up for the fresh one (it stays spent).
    abandonCard();
    showCount(scratchCount());
    saveUserInfo();
    showLevel();
    resetNumPads();
    newCard = true;
}

// ---- the free-scratch timer -----------------------------------------------------------------------

double ScratchLayer::getTimeToScratch() {
    UserDefault* prefs = UserDefault::getInstance();
    const double now = static_cast<double>(Clock::time());
    double due = prefs->getDoubleForKey(kFreeScratchKey, 0.0);
    // No stored time, as on a first run, counts as due now.
    if (due == 0) due = now;
    const double remaining = due - now;
    if (remaining <= 0) {
        int happyTime = 4;
        // The weekday last stored, as it stands; the two countdowns (which store the time afresh)
        // are read only on the wheel day.
        if (_cData && _cData->localTime.tm_wday == _cData->mondaySlot)
            happyTime = scratchHappyTime(_cData->localTime.tm_wday, _cData->mondaySlot, lighteningSecondsLeft(),
                                         wheelDaySecondsLeft());
        gameserver::sendWithoutAnswer(gameserver::updateScratchTimeUrl(facebookId, happyTime));
        // Restarted from now, not from the old due time, so periods missed meanwhile don't add up.
        // Without this store the request above would go out again on the next frame.
        prefs->setDoubleForKey(kFreeScratchKey, now + kFreeScratchSeconds);
    }
    // On the call that restarts the timer this is still the old value: due at 990 with now at 1000
    // gives -10, and the next call counts down from kFreeScratchSeconds.
    return remaining;
}
