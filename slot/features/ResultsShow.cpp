/*
 * Presents the win of a free-spins series or bonus game on a board and, once dismissed, carries on
 * with whatever the mode calls for. init builds the board, a window-size button in the owner and,
 * for the bonus style, a collect group; timed actions then bring these in and enable the buttons.
 * touchAction starts the closing: touchAction1 drops the board after its fade, and exitDo does the
 * follow-up on the slot screen or lobby, tells the delegate and removes the popup. The flags
 * closing, followedUp and videoRewarded let each of these steps happen once.
 */
#include "slot/features/ResultsShow.h"

#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/MessageBox.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "lobby/WorldLayer.h"
#include "slot/GameControllerView.h"
#include "slot/features/CoinRain.h"
#include "slot/reels/ReelGlobals.h"
#include "state/CreditLedger.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"
#include "store/AdsManager.h"

using namespace engine;

ResultsShow* ResultsShow::mInstance = nullptr;

namespace {

constexpr int kBonusBackdropTag = 98;  // the slot screen's backdrop of the bonus results
// The result is source times destination plus destination, so these sprites only brighten what
// lies behind them. A background of 0.5 under a source of 0.4 becomes 0.7, and black source pixels
// change nothing.
const BlendFunc kLightBlend{GL_DST_COLOR, GL_ONE};

Sprite* windowSprite(const char* file) {
    return Sprite::create(file, Rect(0, 0, winSize.width, winSize.height));
}

// A particle system of the board: made, kept for the caller, not removed when finished, stopped.
ParticleSystemQuad* boardParticle(const char* file, Node* parent, int z, const Vec2& at) {
    ParticleSystemQuad* ps = makeParticle(file);
    if (!ps) return nullptr;
    // With auto-removal off, the stopped system can wait on the board until restart switches it
    // on.
    ps->setAutoRemoveOnFinish(false);
    ps->stopSystem();
    ps->setPosition(at);
    parent->addChild(ps, z);
    return ps;
}

// A self-removing effect added to a parent; the caller's reference is given up at once.
void addEffect(const char* file, Node* parent, int z, const Vec2& at) {
    ParticleSystemQuad* ps = makeParticle(file);
    if (!ps) return;
    ps->setScale(fScaleN);
    ps->setPosition(at);
    parent->addChild(ps, z);
    ps->release();
}

// Auto-removal is turned on here so that the system leaves its parent by itself once stopSystem
// has let it run out. The reference from boardParticle keeps the pointer usable after that.
void restart(ParticleSystemQuad* ps) {
    if (!ps) return;
    ps->setAutoRemoveOnFinish(true);
    ps->resetSystem();
}

}  // namespace

// Keeps a long amount about as wide as nine characters, separators included. Nine characters give
// 1.0, ten give 0.9 and twelve give 0.75.
float resultsLabelScale(int textLength) { return textLength <= 9 ? 1.0f : 9.0f / static_cast<float>(textLength); }

ResultsShow* ResultsShow::initWithFreeSpinsOrBonusGame(bool freeSpins, double win, Node* owner, double xp, int mode,
                                                       bool dim) {
    return createObject<ResultsShow>(freeSpins, win, owner, xp, mode, dim);
}

bool ResultsShow::init(bool freeSpins, double shownWin, Node* ownerNode, double, int resultsMode, bool dim) {
    if (!ownerNode || !Layer::init()) return false;
    delegate = nullptr;
    mInstance = this;
    // The callback captures this popup, so the destructor withdraws the registration under the
    // same key.
    AdsManager::setRewardVideoTarget(kRewardVideoResults, this, [this] { AfterWatchRewardVideo(); });
    freeSpinsStyle = freeSpins;
    owner = ownerNode;

    const std::string text = numberWithCommas(shownWin);

    if (ParticleSystemQuad* burst = makeParticle("Particles/StarBurst_Center.plist")) {
        burst->setScale(fScaleN);
        burst->setPosition(Vec2::ZERO);
        addChild(burst, 99);
        burst->release();
    }

    win = shownWin;
    // Stays at the opening amount while win changes after a rewarded video, so the extra credit is
    // worked out from the undoubled value.
    openedWin = shownWin;
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("bfresults.plist", "bfresults.png");
    mode = resultsMode;
    setPosition(Vec2(winSize.width / 2, winSize.height / 2));
    // One above the menu with the window-size button (256), so the popup's own buttons lie over
    // it.
    ownerNode->addChild(this, 257);

    if (dim) {
        Sprite* backdrop = windowSprite("temno.png");
        backdrop->setPosition(Vec2::ZERO);
        addChild(backdrop, -1000);
    }

    labelScale = resultsLabelScale(static_cast<int>(text.size()));

    panel = Sprite::createWithSpriteFrameName("freespins_results_02");
    panel->setScale(fScaleN);
    addChild(panel, 10);
    // The unscaled size, because the children below are placed in the panel's own coordinates.
    // Fractions above 1 put a child beyond the top edge, as with the title at 1.265 of the height.
    const Size board = panel->getContentSize();
    const float w = board.width, h = board.height;
    panel->setPosition(freeSpins ? Vec2::ZERO : Vec2(0, -0.2f * h));

    title = Sprite::createWithSpriteFrameName(freeSpins ? "freespins_results_01" : "bonusgame_results_01");
    title->setPosition(Vec2(0.5f * w, 1.265f * h));
    panel->addChild(title, 1);
    if (!freeSpins) {
        Label* heading = Label::createWithTTF("BONUS RESULTS", "fonts/ebrimabd.ttf", 40);
        heading->setAnchorPoint(Vec2(0.5f, 0.5f));
        const Size t = title->getContentSize();
        heading->setPosition(Vec2(t.width / 2, t.height / 2));
        title->addChild(heading);
    }

    logoShine = boardParticle("Particles/BonusResults_LogoShine.plist", panel, 2, Vec2(0.5f * w, 1.235f * h));
    winGlow = boardParticle("Particles/BonusResults_YourWinUnder.plist", panel, 0, Vec2(0.5f * w, 1.05f * h));
    smoke = boardParticle("Particles/BonusResults_SmokeUnder.plist", panel, 2, Vec2(0.5f * w, 0.05f * h));

    winLabel = Label::createWithBMFont("fonts/scoreBig1.fnt", text, TextHAlignment::CENTER);
    winLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    winLabel->setScale(labelScale);
    // The pulse is relative to the fitted scale: for twelve characters (0.75) it swings between
    // 0.6 and 0.825.
    winLabel->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(0.8f, 0.8f * labelScale),
                                                               ScaleTo::create(0.8f, 1.1f * labelScale), nullptr)));
    winLabel->setPosition(Vec2(0.5f * w, (freeSpins ? 0.526f : 0.576f) * h));
    panel->addChild(winLabel, 3);

    // The window-size screen button: closes the free-spins style, only blocks touches otherwise.
    Sprite* normal = windowSprite("temno.png");
    Sprite* selected = windowSprite("temno.png");
    normal->setOpacity(0);
    selected->setOpacity(0);
    MenuCallback onScreen = nullptr;
    if (freeSpins) onScreen = [this](Ref* s) { touchAction(s); };
    auto* screenItem = MenuItemSprite::create(normal, selected, onScreen);
    screenItem->setScale(fScaleN);
    screenItem->setOpacity(0);
    // Stays disabled until enableKeys, so the popup can't be dismissed before it has appeared.
    screenItem->setEnabled(false);
    screenItem->setPosition(Vec2(winSize.width / 2, winSize.height / 2));
    screenButton = screenItem;
    Menu* menu = Menu::create(screenItem, nullptr);
    menu->setPosition(Vec2::ZERO);
    ownerNode->addChild(menu, 256);
    screenMenu = menu;
    // The menu is a child of the owner, not of the popup, so it doesn't leave with it. The extra
    // reference keeps the pointer valid even if the owner drops its children first; exitDo or the
    // destructor detaches the menu and the destructor releases it.
    screenMenu->retain();

    if (!freeSpins) {
        // Two nested nodes separate the movements: collectGroup slides in as a whole, while
        // collectWobble shakes the figures and buttons. The lights hang on the outer node and so
        // don't shake.
        collectGroup = Node::create();
        addChild(collectGroup);
        collectWobble = Node::create();
        collectGroup->addChild(collectWobble, 1);
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("collectfeature.plist", "collectfeature.png");

        leftFigure = Sprite::createWithSpriteFrameName("collectfeature_indianL");
        leftFigure->setScale(fScaleN);
        // Measured after scaling, so the offsets follow the size on screen. A box of 200 x 300
        // puts the left figure at (-184, -267).
        Rect lb = leftFigure->getBoundingBox();
        leftFigurePos = Vec2(-0.92f * lb.size.width, -0.89f * lb.size.height);
        leftFigure->setPosition(leftFigurePos);
        collectWobble->addChild(leftFigure, 120);
        rightFigure = Sprite::createWithSpriteFrameName("collectfeature_indianR");
        rightFigure->setScale(fScaleN);
        Rect rb = rightFigure->getBoundingBox();
        rightFigurePos = Vec2(0.92f * rb.size.width, -0.89f * rb.size.height);
        rightFigure->setPosition(rightFigurePos);
        collectWobble->addChild(rightFigure, 120);

        lightA = Sprite::createWithSpriteFrameName("collectfeature_underbuttonlight");
        lightA->setScale(fScaleN);
        const Vec2 lightAt(0, -0.83f * lightA->getBoundingBox().size.height);
        lightA->setPosition(lightAt);
        collectGroup->addChild(lightA, 0);
        lightB = Sprite::createWithSpriteFrameName("collectfeature_underbuttonlight");
        lightB->setScale(fScaleN);
        lightB->setPosition(lightAt);
        lightB->setRotation(180);
        collectGroup->addChild(lightB, 0);

        Sprite* buttonNormal = Sprite::createWithSpriteFrameName("collectfeature_button");
        Sprite* buttonSelected = Sprite::createWithSpriteFrameName("collectfeature_button");
        buttonNormal->setScale(fScaleN);
        buttonSelected->setScale(fScaleN);
        auto* collect = MenuItemSprite::create(buttonNormal, buttonSelected, [this](Ref* s) { touchAction(s); });
        const Size buttonSize = buttonNormal->getBoundingBox().size;
        // The button images are scaled themselves, so the item takes their scaled size to make its
        // touch area match the picture.
        collect->setContentSize(buttonSize);
        // Half a button height below the lights' centre, which puts the button's top edge on that
        // centre.
        collectButtonPos = Vec2(lightAt.x, lightAt.y - buttonSize.height / 2);
        collect->setPosition(collectButtonPos);
        collectButton = collect;
        Menu* collectMenu = Menu::create(collect, nullptr);
        collectMenu->setPosition(Vec2::ZERO);
        collectWobble->addChild(collectMenu, 130);

        auto* video = MenuItemSprite::create(Sprite::create("wheel/double_reward_button_norm.png"),
                                             Sprite::create("wheel/double_reward_button_pressed.png"),
                                             [this](Ref* s) { onClickRewardVideoCard(s); });
        video->setScale(fScaleN);
        video->setPosition(Vec2(collectButtonPos.x, collectButtonPos.y + 1.5f * buttonSize.height));
        doubleButton = video;
        Menu* videoMenu = Menu::create(video, nullptr);
        videoMenu->setPosition(Vec2::ZERO);
        collectWobble->addChild(videoMenu, 130);

        collectButton->setEnabled(false);
        for (Sprite* s : {leftFigure, rightFigure, lightA, lightB}) s->setBlendFunc(kLightBlend);
        // Shrunk only after lightAt was measured from the scaled box; beginAnimationsAction2 grows
        // them back to fScaleN.
        lightA->setScale(0.01f);
        lightB->setScale(0.01f);

        // Parks the group lower down; beginAnimationsAction slides it to zero.
        collectGroup->setPosition(Vec2(0, -1.5f * lightA->getContentSize().height));
        // Together with the earlier -0.2 of the height, the bonus board ends up 0.1 of its height
        // above the centre.
        panel->setPositionY(panel->getPositionY() + 0.3f * h);
    }

    // The appearance.
    panel->setOpacity(0);
    panel->runAction(Sequence::create(DelayTime::create(0.1f), FadeIn::create(0.5f), nullptr));
    // For the bonus style the group starts sliding at 1.0 s and arrives at 1.2 s, the lights are
    // full size at 1.9 s, and the buttons work from 1.5 s. The free-spins style enables its button
    // at 0.5 s.
    runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] { beginAnimationsAction(); }), nullptr));
    if (!freeSpins)
        runAction(Sequence::create(DelayTime::create(1.5f), CallFunc::create([this] { beginAnimationsAction3(); }),
                                   nullptr));
    playEffect("sound/konfetti.mp3");

    addEffect("Particles/KonfettiLeft.plist", ownerNode, 100, Vec2(0.015f * winSize.width, 0.98f * winSize.height));
    addEffect("Particles/KonfettiRight.plist", ownerNode, 100, Vec2(0.985f * winSize.width, 0.98f * winSize.height));

    // Lets the title and the amount follow the panel's fades.
    panel->setCascadeOpacityEnabled(true);
    return true;
}

ResultsShow::~ResultsShow() {
    // A newer popup may have taken over the static pointer; then it is left alone.
    if (mInstance == this) mInstance = nullptr;
    AdsManager::clearRewardVideoTarget(kRewardVideoResults, this);
    for (ParticleSystemQuad** ps : {&logoShine, &winGlow, &smoke}) {
        if (*ps) (*ps)->release();
        *ps = nullptr;
    }
    if (screenMenu) {
        if (screenMenu->getParent()) screenMenu->removeFromParentAndCleanup(true);
        screenMenu->release();
        screenMenu = nullptr;
    }
}

// ---- appearance -------------------------------------------------------------------------------------

void ResultsShow::beginAnimationsAction() {
    if (closing) return;
    restart(logoShine);
    restart(winGlow);
    restart(smoke);
    // This style has no collect group to wait for, so its button works at once.
    if (freeSpinsStyle) {
        enableKeys();
        return;
    }
    if (collectGroup)
        collectGroup->runAction(Sequence::create(DelayTime::create(0.5f), MoveTo::create(0.2f, Vec2::ZERO),
                                                 CallFunc::create([this] { beginAnimationsAction2(); }), nullptr));
}

void ResultsShow::beginAnimationsAction2() {
    if (closing || !lightA || !lightB) return;
    lightA->runAction(ScaleTo::create(0.7f, fScaleN));
    lightB->runAction(ScaleTo::create(0.7f, fScaleN));
    // Runs alongside the growth. The two lights turn in opposite directions, one round in 3.8 s.
    lightA->runAction(RepeatForever::create(RotateBy::create(3.8f, 360)));
    lightB->runAction(RepeatForever::create(RotateBy::create(3.8f, -360)));
}

void ResultsShow::beginAnimationsAction3() {
    if (closing) return;
    enableKeys();
    if (!collectWobble || !leftFigure) return;
    // Shake distances scale with the artwork: a figure 400 wide gives u = 0.2, so a step of 4u
    // moves 0.8.
    const float u = 0.0005f * leftFigure->getContentSize().width;
    // The angle is absolute but the shift is relative, so shifts add up from step to step until
    // stepTo returns the node to zero.
    auto stepBy = [](float angle, float turn, Vec2 by, float move) {
        return Spawn::create(RotateTo::create(turn, angle), MoveBy::create(move, by), nullptr);
    };
    auto stepTo = [](float angle, float turn, float move) {
        return Spawn::create(RotateTo::create(turn, angle), MoveTo::create(move, Vec2::ZERO), nullptr);
    };
    // The first three shifts sum to (3u, 6u) and the three after the first stepTo to (5u, -3u).
    // Each run ends in a stepTo, so the loop restarts from zero and the group doesn't wander off.
    // Each step lasts as long as the longer of its turn and move, about 0.55 s for a full round.
    collectWobble->runAction(RepeatForever::create(Sequence::create(
        stepBy(0.75f, 0.075f, Vec2(4 * u, 4 * u), 0.06f), stepBy(-0.6f, 0.045f, Vec2(-8 * u, -6 * u), 0.075f),
        stepBy(0.45f, 0.06f, Vec2(7 * u, 8 * u), 0.06f), stepTo(-0.75f, 0.069f, 0.06f),
        stepBy(0.6f, 0.045f, Vec2(5 * u, -4 * u), 0.06f), stepBy(-0.45f, 0.06f, Vec2(-6 * u, 4 * u), 0.075f),
        stepBy(-0.75f, 0.075f, Vec2(6 * u, -3 * u), 0.06f), stepTo(0.3f, 0.06f, 0.06f), nullptr)));
}

void ResultsShow::enableKeys() {
    // Keeps a late timer from enabling the buttons again after touchAction has disabled the
    // pressed one.
    if (closing) return;
    if (screenButton) screenButton->setEnabled(true);
    if (collectButton) collectButton->setEnabled(true);
}

// ---- closing ------------------------------------------------------------------------------------------

void ResultsShow::touchAction(Ref* sender) {
    if (closing) return;
    // From here on the appearance steps and further presses return early.
    closing = true;

    // This backdrop belongs to the slot screen, so removing the popup would leave it standing.
    if (GameControllerView* screen = GameControllerView::getInstance()) screen->removeChildByTag(kBonusBackdropTag, true);

    if (auto* item = dynamic_cast<MenuItem*>(sender)) item->setEnabled(false);
    if (collectButton) collectButton->setEnabled(false);

    if (panel) panel->runAction(FadeOut::create(0.3f));
    runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([this] { touchAction1(); }), nullptr));

    if (!freeSpinsStyle) {
        playEffect("sound/collect.mp3");
        // Ends the endless shake before the figures slide out to the sides.
        if (collectWobble) collectWobble->stopAllActions();
        if (lightA) lightA->runAction(FadeOut::create(0.4f));
        if (lightB) lightB->runAction(FadeOut::create(0.4f));
        if (collectButton)
            collectButton->runAction(Spawn::create(FadeOut::create(0.4f), ScaleTo::create(0.4f, 1.3f), nullptr));
        if (leftFigure) leftFigure->runAction(MoveBy::create(0.4f, Vec2(-0.75f * winSize.width, 0)));
        if (rightFigure) rightFigure->runAction(MoveBy::create(0.4f, Vec2(0.75f * winSize.width, 0)));
        if (Node* parent = getParent()) {
            if (CoinRain* rain = CoinRain::initWithRatio(100)) {
                parent->addChild(rain, 10000);
                rain->setRunning(true);
                // The rain outlives the popup: it stops itself after 1 s and then leaves with its
                // last coin.
                rain->runAction(Sequence::create(DelayTime::create(1.0f),
                                                 CallFunc::create([rain] { rain->setRunning(false); }), nullptr));
            }
        }
    } else {
        playEffect("sound/freespins-after.mp3");
    }

    if (title) title->runAction(FadeOut::create(0.3f));
    for (ParticleSystemQuad* ps : {logoShine, winGlow, smoke})
        if (ps) ps->stopSystem();

    // Late enough for the board's removal at 0.3 s and the 0.4 s exit of the figures and button.
    runAction(Sequence::create(DelayTime::create(0.65f), CallFunc::create([this] { exitDo(); }), nullptr));
}

void ResultsShow::touchAction1() {
    // The amount and the title are children of the panel and go first; removing the panel could
    // destroy them and leave these pointers dangling. The cleared pointers make later steps skip
    // these nodes.
    if (winLabel) winLabel->removeFromParentAndCleanup(true);
    if (title) title->removeFromParentAndCleanup(true);
    if (panel) panel->removeFromParentAndCleanup(true);
    if (screenButton) screenButton->removeFromParentAndCleanup(true);
    winLabel = nullptr;
    title = nullptr;
    panel = nullptr;
    screenButton = nullptr;
}

// ---- follow-up ----------------------------------------------------------------------------------------

void ResultsShow::exitDo() {
    if (followedUp) return;
    followedUp = true;
    // The calls below may detach the popup, so it holds a reference on itself until the end.
    retain();
    GameControllerView* screen = GameControllerView::getInstance();
    GameData* d = _cData;

    if (screen) {
        if (mode == kResultsAfterBonusGame) {
            if (d) d->totalWin = 0;
            screen->continueAfterBonusGame();
            screen->showJackpotWin();
            needShowLuckDelta = true;
            // With the plain mode set, none of the branches further down applies.
            mode = kResultsPlain;
        } else if (mode == kResultsAfterFreeSpins) {
            if (d) d->totalWin = 0;
            screen->enableAllButtons();
            // Saved across finalStage and put back for the offer, whatever finalStage leaves in
            // the field. A series win of 5000 is thus still 5000 when showDoubleBtnIfNeeded runs,
            // and is cleared only afterwards.
            const double seriesWin = d ? d->freeSpinsWin : 0;
            if (d) {
                d->totalWin = 0;
                d->bonusGameWin = 0;
            }
            screen->finalStage();
            // The double-up offer sees the series' win.
            if (d) d->freeSpinsWin = seriesWin;
            if (!screen->showDoubleBtnIfNeeded()) screen->hideDoubleBtn();
            if (d) d->freeSpinsWin = 0;
            screen->showJackpotWin();
        }
    }
    // The step above may have ended the screen.
    screen = GameControllerView::getInstance();
    // This branch needs no slot screen: the profile is saved in any case, and the lobby and the
    // total are refreshed if they exist.
    if (mode == kResultsFeatureReward) {
        saveUserInfo();
        if (WorldLayer* lobby = WorldLayer::getInstance()) lobby->updateCreditNotification();
        if (screen) screen->updateTotalNow();
    } else if (mode == kResultsBackToIdle) {
        if (screen) screen->switchToStageZero(true);
    }

    // Called while the popup is still attached and alive. init leaves the delegate null, so an
    // opener that wants this call sets it after creation.
    if (delegate) delegate->onAction(this, kActionCollect, nullptr);

    TextureCache::getInstance()->removeUnusedTextures();
    if (screenMenu && screenMenu->getParent()) screenMenu->removeFromParentAndCleanup(true);
    removeFromParentAndCleanup(true);
    // May destroy the popup, so nothing may touch its members after this line.
    release();
}

// ---- rewarded video -------------------------------------------------------------------------------------

void ResultsShow::onClickRewardVideoCard(Ref*) {
    if (videoRewarded) return;
    // Only requests the video; the reward comes back through the callback registered in init.
    AdsManager::showRewardVideo(kRewardVideoResults);
}

void ResultsShow::AfterWatchRewardVideo() {
    // Only the bonus style offers the video, and it pays once: the amount shown when the popup
    // opened, which is what its opener credits.
    if (freeSpinsStyle || videoRewarded) return;
    // Set before the payout so that a repeated callback returns at the check above.
    videoRewarded = true;
    if (doubleButton) doubleButton->setEnabled(false);
    MessageBox("You got double win successfully.", "Reward");
    // Pays one more opening amount, not the doubled one. For a win of 5000 this credits 5000, and
    // with the opener's 5000 that makes the 10000 now shown.
    addCredit(openedWin, kCreditAddFromDoubleWin, 0);
    win = openedWin * 2;
    // The label is gone once touchAction1 has run, while the reward may arrive later than that.
    if (winLabel) winLabel->setString(numberWithCommas(win));
}
