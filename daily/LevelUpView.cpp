/*
 * Builds the level-up view over the slot screen, pays its reward and hands control on. Control
 * runs through timers and action callbacks: init starts the entrances, then either goes straight
 * to continueLoadAndAnimate or first brings in the next machine through showNextCharacter and
 * addAllGraphics, with requestWorldPack filling in when the picture is not there. Both exits,
 * collectAction and levelUpAction, pass through pay and fadeOutAll, then part ways: nextCollection
 * restores the slot screen, unlockNextWorld replaces the scene. The steps share level, nextRow and
 * the reward fields, and a null node pointer means that its step has not run or found nothing to
 * show.
 */
#include "daily/LevelUpView.h"

#include <algorithm>
#include <cstdio>

#include "catalogue/AssetAccess.h"
#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/Rules.h"
#include "daily/DailyWidgets.h"
#include "daily/LevelUpRules.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/AnimationCache.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Numbers.h"
#include "engine/ParticleSystem.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/Transition.h"
#include "lobby/FacebookInterface.h"
#include "lobby/LoadingScene.h"
#include "lobby/SplashScene.h"
#include "slot/GameControllerView.h"
#include "slot/features/CoinRain.h"
#include "slot/math/BetTables.h"
#include "slot/reels/GameFieldView.h"
#include "state/CreditLedger.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"
#include "state/WeekdayEvents.h"
#include "store/AdsManager.h"
#include "store/MixPanel.h"
#include "store/SpecialOfferLayer.h"
#include "store/VipPopLayer.h"

using namespace engine;

namespace {

constexpr const char* kPad = "levelup/LevelUp_object_brown.png";
constexpr const char* kButtonPad = "levelup/LevelUp_object_pad.png";
constexpr const char* kGold = "fonts/Gold_1.fnt";
constexpr int kCoinRaysTag = 101;
// The login request index of the slot screen: the login's answer goes to the slot screen.
constexpr int kSlotScreenLoginIndex = 13;

// Runs a named animation of the cache on the sprite, forever or once; an animation nobody has
// registered plays nothing (false).
bool playNamedAnimation(Sprite* sprite, const char* name, bool forever) {
    // The loop leaves the sprite in place, while the single run ends with RemoveSelf, so a caller
    // must not use the sprite after a single run. On false no action was started, and a sprite
    // meant to vanish has to be removed by the caller.
    Animation* animation = AnimationCache::getInstance()->getAnimation(name);
    if (!animation) return false;
    ActionInterval* animate = Animate::create(animation);
    sprite->runAction(forever ? static_cast<Action*>(RepeatForever::create(animate))
                              : static_cast<Action*>(Sequence::create(animate, RemoveSelf::create(), nullptr)));
    return true;
}

// A sprite of a frame at a point of a parent.
Sprite* addFrame(Node* parent, const char* frame, const Vec2& at, float scale, int z = 0) {
    Sprite* sprite = Sprite::createWithSpriteFrameName(frame);
    sprite->setPosition(at);
    sprite->setScale(scale);
    parent->addChild(sprite, z);
    return sprite;
}

// The character picture of a location row's machine (locked or not), or null when it is not there.
Sprite* loadCharacter(int row, bool locked) {
    // Picture numbers are one higher than machine ids, so id 4 loads picture 5. The row itself is
    // passed on unchanged.
    const LocationRecord* record = locationAt(row);
    if (!record || record->id == kMachineNone) return nullptr;
    return WorldLoadSprite(characterImagePath(record->id + 1, locked), row, false);
}

// The scaled size of a node.
Size shownSize(const Node* node) {
    // getContentSize ignores the node's scale, so it is applied here, and the absolute value keeps
    // a mirrored node's size positive: 200 x 100 at scale -0.5 gives 100 x 50.
    const Size s = node->getContentSize();
    return Size(s.width * std::abs(node->getScaleX()), s.height * std::abs(node->getScaleY()));
}

}  // namespace

// The owner is handed to init, which adds the view to it itself, so the caller must not add the
// returned view a second time.
LevelUpView* LevelUpView::initWithParameters(Node* owner) { return createObject<LevelUpView>(owner); }

// Gives back the view's own reference to the particles. That reference keeps the pointer valid
// after fadeOutAll has taken them out of the tree.
LevelUpView::~LevelUpView() {
    if (sparkles) sparkles->release();
}

// Runs both when the view removes itself and when the scene is replaced, so a world pack request
// still in flight is dropped on either way out.
void LevelUpView::onExit() {
    Layer::onExit();
    cleanNetworkRequests();
}

bool LevelUpView::init(Node* owner) {
    if (!Layer::init()) return false;
    const GameData* d = _cData;
    // The stored level counts from 0 and this one from 1: a stored 9 is shown as "LEVEL  10".
    // Without game data the view shows level 1 and nextRow stays -1.
    level = (d ? d->level : 0) + 1;
    if (d) nextRow = levelUpNextRow(d->locationUnlocked);

    // 1. The machine's background, fading in; it keeps the touches meant for the slot screen.
    Sprite* normal = LocationLoadSprite(locationAssetPath("Normal_Background_PictureNatural.jpg"));
    // The same picture is loaded twice because a node can have only one parent and the menu item
    // takes both sprites as children. A press therefore changes nothing on screen.
    Sprite* selected = LocationLoadSprite(locationAssetPath("Normal_Background_PictureNatural.jpg"));
    if (normal && selected) {
        for (Sprite* s : {normal, selected}) {
            const Size size = s->getContentSize();
            // Width and height are scaled separately, so the picture fills the window without
            // keeping its proportions: 1000 x 500 in a window of 2000 x 1500 gets 2 and 3. The
            // size check avoids a division by zero.
            if (size.width > 0 && size.height > 0) s->setScale(winSize.width / size.width, winSize.height / size.height);
            s->setAnchorPoint(Vec2::ZERO);
        }
        // The item has no callback; it is there to take the touch.
        background = MenuItemSprite::create(normal, selected);
        background->setContentSize(winSize);
        background->setAnchorPoint(Vec2(0.5f, 0.5f));
        background->setPosition(Vec2(winSize.width / 2, winSize.height / 2));
        background->setCascadeOpacityEnabled(true);
        background->setOpacity(0);
        background->runAction(FadeIn::create(kEntranceSeconds));
        _backgroundMenu = daily::addMenuWith(this, background);
    } else {
        // No picture: a clear shield still keeps the slot screen's buttons out of reach.
        _backgroundMenu = daily::addTouchShield(this, "temno_blank.png", 0)->getParent();
    }

    // 2. The shade.
    shade = Sprite::create("temno.png", Rect(0, 0, winSize.width, winSize.height));
    shade->setPosition(Vec2(winSize.width / 2, winSize.height / 2));
    shade->setOpacity(0);
    shade->runAction(FadeIn::create(kEntranceSeconds));
    addChild(shade, -10);
    // The view joins the owner before it is complete, so the nodes added below go into a view that
    // is already in the owner's tree. With a null owner the caller has to add it.
    if (owner) owner->addChild(this, 100);

    // 3. Sparkles, 4. coin rain, 5. the title.
    sparkles = makeParticle("Particles/newlup_Background.plist");
    if (sparkles) {
        sparkles->setScale(static_cast<float>(realN));
        // Half the height plus 0.4 of it puts the emitter at 0.9 of the window height.
        sparkles->setPosition(Vec2(winSize.width / 2, winSize.height / 2 + 0.4f * winSize.height));
        addChild(sparkles, -1);
    }
    CoinRain* rain = CoinRain::initWithRatio(100.0);
    if (rain) {
        addChild(rain);
        rain->setRunning(true);
        coinRain = rain;
    }
    char text[48];
    std::snprintf(text, sizeof text, "LEVEL  %d", level);
    title = Label::createWithBMFont("fonts/PinkGold.fnt", text, TextHAlignment::CENTER);
    title->setScale(fScaleN);
    // Starts just above the top edge: the centre lies half the title's shown height over it. The
    // scale has to be set first, because shownSize reads it.
    title->setPosition(Vec2(winSize.width / 2, winSize.height + shownSize(title).height / 2));
    title->runAction(MoveTo::create(kEntranceSeconds, Vec2(winSize.width / 2, 0.91f * winSize.height)));
    addChild(title, 2);

    // 6. The glow and 7. the window.
    const Vec2 middle(winSize.width / 2, 0.4375f * winSize.height);
    glow = Sprite::create("levelup/LevelUp_glow.png");
    glow->setScale(fScaleN * 0.5f);
    glow->setPosition(middle);
    glow->setOpacity(0);
    // The first second rises from 0 to 255 and serves as the entrance; after that the glow swings
    // between 100 and 255, two seconds a round.
    glow->runAction(RepeatForever::create(Sequence::create(FadeTo::create(1.0f, 255), FadeTo::create(1.0f, 100), nullptr)));
    addChild(glow);
    window = Sprite::create("levelup/LevelUp_window.png");
    window->setScale(fScaleN * 0.5f);
    window->setPosition(middle);
    // With cascading opacity the pads, labels and buttons added to the window later fade with it.
    window->setCascadeOpacityEnabled(true);
    window->setOpacity(0);
    window->runAction(FadeIn::create(kEntranceSeconds));
    addChild(window, 1);

    // 8. The current machine's character comes in from the left.
    currentCharacter = loadCharacter(locationIndex, false);
    if (currentCharacter) {
        currentCharacter->setScale(static_cast<float>(realN));
        const Size s = shownSize(currentCharacter);
        // One full shown width left of the edge, so no part of the picture is visible before the
        // move.
        currentCharacter->setPosition(Vec2(-s.width, 0.45f * s.height));
        currentCharacter->runAction(MoveTo::create(kEntranceSeconds, Vec2(0.145f * winSize.width, 0.45f * s.height)));
        currentCharacter->setCascadeOpacityEnabled(true);
        addChild(currentCharacter, 2);
    }

    // 9. The next machine, unless there is none to preview.
    const LocationRecord* next = locationAt(nextRow);
    if (!next || next->isHrRow) {
        // There is no character to wait for, so the entrance time is added here: 1 s + 1 s = 2 s.
        // That matches the other path, where addAllGraphics runs after the 1 s move and then waits
        // 1 s more.
        scheduleOnce([this](float) { continueLoadAndAnimate(); }, kEntranceSeconds + kRewardsDelay, "rewards");
        return true;
    }
    // A missing picture is not an error here: the download starts and its answer handler tries the
    // picture again.
    if (!showNextCharacter()) requestWorldPack();
    return true;
}

// Can be called again after each download. On failure nextCharacter is null, which later steps
// read as "no preview".
bool LevelUpView::showNextCharacter() {
    nextCharacter = loadCharacter(nextRow, false);
    if (!nextCharacter) return false;
    // The pointer holds the row number itself, not an address, so it must not be dereferenced or
    // freed.
    nextCharacter->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(nextRow)));
    nextCharacter->setScale(static_cast<float>(realN));
    const Size s = shownSize(nextCharacter);
    nextCharacter->setPosition(Vec2(winSize.width + s.width, 0.45f * s.height));
    nextCharacter->setCascadeOpacityEnabled(true);
    // addAllGraphics hangs on the end of the move, so the lock cover and the button appear once
    // the character stands still.
    nextCharacter->runAction(Sequence::create(MoveTo::create(kEntranceSeconds, Vec2(0.855f * winSize.width, 0.45f * s.height)),
                                              CallFunc::create([this] { addAllGraphics(); }), nullptr));
    addChild(nextCharacter, 2);
    return true;
}

void LevelUpView::requestWorldPack() {
    // The spinner is made on the first request and stays through the pauses and repeats, so
    // retries do not stack up more of them.
    if (!spinner) {
        spinner = Sprite::create("splash/Loading_object_rotate.png");
        spinner->setScale(static_cast<float>(realN));
        spinner->setPosition(Vec2(0.855f * winSize.width, 0.5f * winSize.height));
        spinner->runAction(RepeatForever::create(RotateBy::create(2.0f, 180)));
        addChild(spinner, 2);
    }
    // Counted before sending, so the answer handler sees a number that includes its own request.
    ++_packRequests;
    // World numbers start at 1: the first kSlotsPerWorld rows give 1, the next kSlotsPerWorld give
    // 2.
    downloadWorldCharacter(nextRow / kSlotsPerWorld + 1);
}

// The base class handles the answer first; success is then judged by whether the character picture
// loads, not by the response. With three tries, failures 1 and 2 each schedule another request
// after 2 s, and failure 3 goes on to the rewards.
void LevelUpView::on_downloadWorldCharacter_response(HttpClient* client, HttpResponse* response) {
    NetworkLayer::on_downloadWorldCharacter_response(client, response);
    if (showNextCharacter()) {
        if (spinner) spinner->removeFromParentAndCleanup(true);
        spinner = nullptr;
        return;
    }
    if (_packRequests < kWorldPackTries) {
        scheduleOnce([this](float) { requestWorldPack(); }, kWorldPackPause, "worldPack");
        return;
    }
    // The pack cannot be had: the rewards without the preview.
    if (spinner) spinner->removeFromParentAndCleanup(true);
    spinner = nullptr;
    continueLoadAndAnimate();
}

void LevelUpView::addAllGraphics() {
    if (!nextCharacter) return;
    const Size c = nextCharacter->getContentSize();
    if (Sprite* lock = loadCharacter(nextRow, true)) {
        // The locked picture lies exactly over the open one as a vertical bar anchored at the
        // bottom. As the percentage falls, the cover clears from the top down: at 40 only the
        // lower 40 percent is still hidden.
        lockCover = ProgressTimer::create(lock);
        lockCover->setType(ProgressTimer::Type::BAR);
        lockCover->setMidpoint(Vec2(0, 0));
        lockCover->setBarChangeRate(Vec2(0, 1));
        lockCover->setPercentage(100);
        lockCover->setPosition(Vec2(c.width / 2, c.height / 2));
        nextCharacter->addChild(lockCover, 1);
    }
    Sprite* normal = Sprite::create(kButtonPad);
    // Created disabled, so until levelBtnMoveAction enables it the button serves as a sign showing
    // the unlock level.
    nextButton = MenuItemSprite::create(normal, Sprite::create(kButtonPad), [this](Ref* sender) { levelUpAction(sender); });
    nextButton->setContentSize(normal->getBoundingBox().size);
    char text[32];
    std::snprintf(text, sizeof text, "LEVEL %d", locationTable[nextRow].unlockLevel);
    nextButtonLabel = Label::createWithBMFont(kGold, text, TextHAlignment::CENTER);
    nextButtonLabel->setScale(0.6f);
    nextButtonLabel->setPosition(Vec2(nextButton->getContentSize().width / 2, nextButton->getContentSize().height / 2));
    nextButton->addChild(nextButtonLabel, 1);
    nextButton->setPosition(Vec2(c.width * 0.5f, 146));
    nextButton->setEnabled(false);
    nextButton->setCascadeOpacityEnabled(true);
    daily::addMenuWith(nextCharacter, nextButton, 3);
    scheduleOnce([this](float) { continueLoadAndAnimate(); }, kRewardsDelay, "rewards");
}

Sprite* LevelUpView::addToWindow(const std::string& picture, float x, float y, int z) {
    // Coordinates are in the window's own unscaled space, so they follow the window's scale and
    // position. The window must exist, which init sees to before any rewards step is scheduled.
    Sprite* sprite = Sprite::create(picture);
    sprite->setPosition(Vec2(x, y));
    window->addChild(sprite, z);
    return sprite;
}

Label* LevelUpView::addPadText(Sprite* pad, const std::string& text) {
    // As a child of the pad the text is centred in the pad's unscaled size and moves and fades
    // with it.
    Label* label = Label::createWithBMFont(kGold, text, TextHAlignment::CENTER);
    const Size s = pad->getContentSize();
    label->setPosition(Vec2(s.width / 2, s.height / 2));
    pad->addChild(label, 1);
    return label;
}

void LevelUpView::continueLoadAndAnimate() {
    if (collectButton) return;  // shown once
    // 11. Sound, rays and the coin.
    playEffect("sound/levelup01_transition.mp3");
    // The first rays belong to the coin at 260, the second to the crown at 560.
    const float rayX[2] = {260, 560};
    for (int i = 0; i < 2; ++i) {
        rays[i] = addFrame(window, "raysIAP_1.png", Vec2(rayX[i], 824), 0.9f);
        playNamedAnimation(rays[i], "LizardBodyAnim", true);
    }
    coin = addToWindow("levelup/LevelUp_coin_01.png", 260, 792, 1);

    // 12.-13. The amounts, five times the coins on the lucky-7 day.
    const LevelUpReward amounts = levelUpReward(level, isLuckySevenLevelUp(level, wheelDaySecondsLeft()));
    reward = amounts.reward;
    vipPoints = amounts.vipPoints;
    luckyExtra = amounts.luckyExtra;
    if (luckyExtra > 0) {
        // The coin and its rays move 50 to the right to stand beside the lucky icon at 510.
        rays[0]->setPositionX(310);
        coin->setPositionX(310);
        luckyIcon = addToWindow("lucky/level_up_icon_lucky7.png", 510, 792, 1);
    }

    // 14. The pads.
    coinLabel = addPadText(addToWindow(kPad, 260, 678), numberWithCommas(reward));
    crown = addToWindow("levelup/crown.png", 560, 802, 1);
    vipLabel = addPadText(addToWindow(kPad, 560, 678), numberWithCommas(vipPoints));

    // 15. The new highest stake.
    const int levelIndex = level - 1;
    if (levelUpShowsMaxBet(levelIndex)) {
        maxBetTitle = Label::createWithBMFont("fonts/GreenGradient.fnt", "MAX BET:", TextHAlignment::CENTER);
        maxBetTitle->setScale(0.8f);
        maxBetTitle->setPosition(Vec2(410, 560));
        window->addChild(maxBetTitle, 1);
        maxBetLabel = addPadText(addToWindow(kPad, 410, 470), numberWithCommas(levelUpMaxBet(levelIndex)));
    }

    // 16. COLLECT with its glow.
    const Vec2 collectAt(window->getContentSize().width * 0.5f, 248);
    collectGlow = addFrame(window, "levelup_button_glow1.png", collectAt, 4);
    playNamedAnimation(collectGlow, "LevelupCollectAnim", true);
    collectButton = MenuItemSprite::create(Sprite::create("levelup/LevelUp_button_01.png"),
                                           Sprite::create("levelup/LevelUp_button_02.png"),
                                           [this](Ref* sender) { collectAction(sender); });
    collectButton->setPosition(collectAt);

    // 17. The share toggle: an invisible pad and its tick.
    Sprite* sharePad = Sprite::create(kButtonPad);
    sharePad->setScale(0.7f);
    sharePad->setOpacity(0);
    shareItem = MenuItemSprite::create(sharePad, nullptr, [this](Ref* sender) { shareAction(sender); });
    // The touch area is taken from the pad's scaled box: a pad of 400 x 100 at 0.7 gives 280 x 70.
    // Opacity 0 hides the pad without changing that size, and the pad is then centred inside the
    // item.
    shareItem->setContentSize(sharePad->getBoundingBox().size);
    sharePad->setPosition(Vec2(shareItem->getContentSize().width / 2, shareItem->getContentSize().height / 2));
    sharePad->setAnchorPoint(Vec2(0.5f, 0.5f));
    shareItem->setPosition(Vec2(440, 80));
    shareTick = addToWindow("levelup/LevelUp_object_check.png", 352, 80, 2);
    // isShared outlives the view, so the tick opens in the state the last toggle left.
    shareTick->setVisible(isShared);
    Menu* menu = Menu::create(collectButton, shareItem, nullptr);
    menu->setPosition(Vec2::ZERO);
    window->addChild(menu, 3);

    // 18. The unlock level of the next machine: unlocked now, before any tap.
    const LocationRecord* next = locationAt(nextRow);
    // The match is exact: a row whose unlock level differs from the level shown here is previewed
    // but stays locked. The unlock goes straight into the game data, so it holds whichever button
    // is tapped, and both exits save it.
    if (next && !next->isHrRow && next->unlockLevel == level && _cData) {
        _cData->locationUnlocked[nextRow] = true;
        _cData->jackpotStatus[nextRow] = 2;
        unlockedHere = true;
        // COLLECT is disabled only when there is a next button, because levelBtnMoveAction enables
        // it again and gives up without one. When the preview could not be loaded, the machine is
        // still unlocked and COLLECT stays usable.
        if (nextButton) {
            collectButton->setEnabled(false);
            schedule([this](float dt) { levelUpTimer(dt); }, "levelUpTimer");
        }
    }
}

void LevelUpView::levelUpTimer(float dt) {
    // Takes off 60 percentage points a second whatever the frame rate, so a full cover lasts 100 /
    // 60, about 1.7 s. Without a cover the value is 0 and the button moves at once.
    const float left = lockCover ? lockCover->getPercentage() : 0;
    if (left > 0) {
        lockCover->setPercentage(left - 60 * dt);
        return;
    }
    // Stopped before the move starts, otherwise each further frame would start another one.
    unschedule("levelUpTimer");
    if (!nextButton || !nextCharacter) return;
    const Size c = nextCharacter->getContentSize();
    nextButton->runAction(Sequence::create(EaseBackOut::create(MoveTo::create(0.5f, Vec2(c.width * 0.5f, c.height * 0.6f))),
                                           CallFunc::create([this] { levelBtnMoveAction(); }), nullptr));
}

void LevelUpView::levelBtnMoveAction() {
    // The paid check keeps a late callback from enabling buttons that pay has just disabled.
    if (_paid || !nextButton || !nextCharacter) return;
    playEffect("sound/bgame6_shoot.mp3");
    nextButtonLabel->setString("CHECK IT NOW!");
    nextButtonLabel->setScale(0.5f);
    nextButton->setEnabled(true);
    if (collectButton) collectButton->setEnabled(true);
    const Size c = nextCharacter->getContentSize();
    unlockedBadge = Sprite::create("levelup/LevelUp_unlocked.png");
    // The badge takes the spot at height 146 that the button has left for 0.6 of the character's
    // height.
    unlockedBadge->setPosition(Vec2(c.width * 0.5f, 146));
    nextCharacter->addChild(unlockedBadge, 2);
    Sprite* check = addFrame(nextCharacter, "levelup_check_glow1.png", nextButton->getPosition(), 4, 2);
    // A successful single run removes the sprite itself. If nothing plays, it has to go here, or
    // its first frame would stay behind the button.
    if (!playNamedAnimation(check, "LevelupCheckAnim", false)) check->removeFromParentAndCleanup(true);
    coinRays = addFrame(nextCharacter, "raysIAP2_1.png", nextButton->getPosition(), 2);
    coinRays->setTag(kCoinRaysTag);
    playNamedAnimation(coinRays, "LizardCoinAnim", true);
}

// ---- paying and leaving ---------------------------------------------------------------------------

bool LevelUpView::pay() {
    // Only claims the payout; the callers add the coins and VIP points after a true. The flag is
    // set before anything else, so a second tap on either button gets false and books nothing.
    if (_paid) return false;
    _paid = true;
    if (collectButton) collectButton->setEnabled(false);
    if (nextButton) nextButton->setEnabled(false);
    unschedule("levelUpTimer");
    return true;
}

void LevelUpView::fadeOutAll() {
    // The loop below stops the actions of direct children only. The rays, the COLLECT glow and the
    // coin rays sit deeper, inside the window or the character, and are stopped by name.
    for (Sprite* animated : {glow, rays[0], rays[1], collectGlow, coinRays})
        if (animated) animated->stopAllActions();
    if (sparkles) sparkles->removeFromParentAndCleanup(true);
    std::vector<Node*> children = getChildren();
    for (Node* child : children) {
        // The fade runs on direct children, so cascading has to be on for what they contain to
        // fade as well.
        child->setCascadeOpacityEnabled(true);
        child->stopAllActions();
        if (child == _backgroundMenu) {
            // The background menu also removes itself after the 1.5 s fade. Both pointers are
            // cleared now, so nothing reaches for a node that is about to disappear; the other
            // children go with the view.
            child->runAction(Sequence::create(FadeOut::create(1.5f), CallFuncN::create([](Node* n) { removeSelfAction(n); }),
                                              nullptr));
            _backgroundMenu = nullptr;
            background = nullptr;
            continue;
        }
        child->runAction(FadeOut::create(1.5f));
    }
    if (coinRain) static_cast<CoinRain*>(coinRain)->setRunning(false);
}

void LevelUpView::collectAction(Ref*) {
    if (!pay()) return;
    playEffect("sound/collect.mp3");
    // Coins and points are booked at the tap, before any animation, so nextCollection refreshes
    // the slot screen from the new totals.
    addCredit(reward, kCreditAddFromLevelUp, luckyExtra);
    addVipPoints(vipPoints);
    fadeOutAll();
    GameControllerView* screen = GameControllerView::getInstance();
    if (level == 2 && _cData) {
        // Reaching level 2 marks the leaderboard tutorial as pending. nextCollection asks for it
        // 2.6 s after it starts, which is 3.6 s after the tap.
        _cData->leaderboardTutorialPending = true;
        if (screen && screen->spinButton) screen->spinButton->setEnabled(false);
    }
    scheduleOnce([this](float) { nextCollection(); }, kCollectToNextSeconds, "nextCollection");
}

void LevelUpView::nextCollection() {
    playEffect("sound/levelup02_transition.mp3");
    // This removal ends every action running on the view, so whatever else runs on it has to
    // finish within 0.6 s.
    runAction(Sequence::create(DelayTime::create(kLeaveSeconds), CallFunc::create([this] { removeSelfAction(this); }),
                               nullptr));
    GameControllerView* screen = GameControllerView::getInstance();
    GameData* d = _cData;
    const int levelIndex = level - 1;
    if (screen) {
        screen->updateTotalNow();
        screen->setTargetCurrentWin(0, 0);
        screen->setSpinButtonStatus(1);
        if (Node* panel = screen->interfacePanel) {
            const float half = panel->getBoundingBox().size.height / 2;
            panel->runAction(EaseExponentialOut::create(MoveTo::create(0.3f, Vec2(winSize.width / 2, half))));
        }
        screen->fadeMusicToMain();
        screen->spinInProgress = false;
        screen->hideDoubleBtn();
        screen->gameProgressCountsUp();
        screen->updateLevelLabel();

        const int top = maxBetStepForLevel(levelIndex, false);
        // A higher bet must still be open: with a top step of 5, bet index 4 leaves the button
        // enabled and 5 disables it.
        if (screen->betPlusButton && d) screen->betPlusButton->setEnabled(d->betIndex < top);
        // The stake remembered from before the level-up is compared with the new top one, so the
        // announcement and its sound come only when they differ.
        if (screen->maxBetBeforeLevelUp != betLadderStake(top)) {
            screen->showMaxBet();
            playEffect("sound/newlevelstart.mp3");
        }
        screen->updateBetIndex();
        if (d) screen->updateBetLabel(d->currentBet);
    }
    // levelIndex counts from 0, so the popup comes at shown levels 11, 21 and so on. It is added
    // to the parent because this view is about to leave.
    if (levelIndex % 10 == 0) {
        if (getParent())
            if (VipPopLayer* vip = VipPopLayer::create()) getParent()->addChild(vip, 100);
    } else {
        // Runs on the view, so its 0.35 s has to stay below kLeaveSeconds.
        runAction(Sequence::create(DelayTime::create(0.35f), CallFuncN::create([this](Node* n) { delayAndShopAction(n); }),
                                   nullptr));
        if (screen) screen->checkAndShowCreditsOver();
    }
    saveUserInfo();
    AdsManager::showAdmobInterstitial();
    if (screen) {
        // Runs on the slot screen and captures only that: after 2.6 s this view has long been
        // removed and its own actions with it.
        screen->runAction(Sequence::create(DelayTime::create(kButtonsBackSeconds), CallFunc::create([screen] {
                                               screen->enableAllButtons();
                                               screen->showLeaderboardTutorial();
                                           }),
                                           nullptr));
    }
}

void LevelUpView::delayAndShopAction(Node*) {
    if (GameControllerView* screen = GameControllerView::getInstance())
        if (screen->gameFieldView) screen->gameFieldView->levelStartAnimationCompletion();
}

void LevelUpView::levelUpAction(Ref*) {
    // Shares the one payout with COLLECT: the same coins and points, but this way leads to the new
    // machine instead of back to the slot screen.
    if (!pay()) return;
    for (const char* sound : {"sound/map_playbutton.mp3", "sound/unlock-location.mp3", "sound/collect.mp3"}) playEffect(sound);
    addCredit(reward, kCreditAddFromLevelUp, luckyExtra);
    addVipPoints(vipPoints);
    fadeOutAll();
    // The 1.6 s wait just outlasts the 1.5 s fade.
    scheduleOnce([this](float) { unlockNextWorld(); }, kCheckToUnlockSeconds, "unlockNextWorld");
}

void LevelUpView::unlockNextWorld() {
    // The art is unloaded while locationIndex still names the machine being left; only then does
    // the index move to the new row, and the save follows.
    if (GameControllerView* screen = GameControllerView::getInstance()) screen->unloadMachineArt();
    if (nextRow >= 0) locationIndex = nextRow;
    saveUserInfo();
    Director::getInstance()->replaceScene(TransitionCrossFade::create(1.5f, SplashScene::scene(kSplashToMachine, true)));
}

void LevelUpView::removeSelfAction(Node* node) {
    if (!node) return;
    // The node may be destroyed by the last call, so nothing may touch it afterwards. That is why
    // the callers put this at the end of their sequences.
    node->removeAllChildrenWithCleanup(true);
    node->removeFromParentAndCleanup(true);
}

void LevelUpView::shareAction(Ref*) {
    playEffect("sound/combo1.mp3");
    // Sharing happens at the tap, not at COLLECT, and switching the tick off only hides it. Each
    // time it is switched on while logged in, it shares again.
    isShared = !isShared;
    if (shareTick) shareTick->setVisible(isShared);
    if (!isShared) return;
    if (fb_log_status) {
        FacebookInterface::sharedInstance()->shareFacebook();
        if (const GameData* d = _cData) {
            MixPanel::logFriendsShareEvent(clampToInt32(d->credits), d->level + 1, clampToInt32(d->XP), d->purchaseTimes,
                                           clampToInt32(d->totalMoneySpent), d->killStreakCount, d->lastKillStreak,
                                           clampToInt32(d->biggestWinX), CommonUtiles::getTotalTime(), 0, 0);
        }
        return;
    }
    // Without a login the toggle stays on and the login offer opens over the view instead.
    if (SpecialOfferLayer* offer = SpecialOfferLayer::create(kOfferFacebookLogin, 0)) {
        offer->packIndex = kSlotScreenLoginIndex;
        addChild(offer, 100);
    }
}
