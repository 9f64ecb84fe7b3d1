// The slot screen's effects: orbs flying to the XP counter, the particles at the spin button, the
// win line over the reels, the background cross-fade between the normal and free-spins pictures,
// the curtains around a bonus game and the hand-over to the bonus-triggered overlay, and the flip
// of the lightening banner.
#include <cmath>
#include <cstdlib>

#include "bonus/BonusGameWait.h"
#include "bonus/BonusGames.h"
#include "catalogue/AssetAccess.h"
#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/DrawNode.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "slot/GameControllerView.h"
#include "slot/math/SlotMath.h"
#include "slot/reels/GameFieldView.h"
#include "slot/reels/ReelGlobals.h"
#include "state/GameData.h"

using namespace engine;

namespace {

// Plays the slot screen's moving effects as timed action sequences whose callbacks come back into
// the same object. An orb's flight ends by adding XP and refreshing the level display. The effects
// at the spin button are held in member pointers, each with a reference that stopHeldParticle
// gives back. A bonus game goes through closing curtains, the game itself and opening curtains
// with two timed result steps. A change of background also asks for a change of music.
const Vec2 kOrbTarget(283, 27);

double u() { return Random::effectUniform(); }

Vec2 midpoint(const Vec2& a, const Vec2& b) { return Vec2((a.x + b.x) / 2, (a.y + b.y) / 2); }

// A sprite of a location picture stretched over the window.
Sprite* windowPicture(const char* file) {
    Sprite* s = LocationLoadSprite(locationAssetPath(file));
    if (!s) return nullptr;
    const Size size = s->getContentSize();
    if (size.width > 0 && size.height > 0) s->setScale(winSize.width / size.width, winSize.height / size.height);
    return s;
}

}  // namespace

Node* GameControllerView::orbTargetPanel() const {
    if (data().bonusSpinStageOn && freeSpinPanel) return freeSpinPanel;
    return interfacePanel;
}

// ---- orbs -----------------------------------------------------------------------------------------

void GameControllerView::orbFlightFromFieldPos(const Vec2& from, int count, float scale) {
    for (int i = 0; i < count; ++i) flightFromFieldOrbFrom(from, 0.1f * i, scale);
}

// The orb is a child of the target panel, so p and kOrbTarget are both read in that panel's
// coordinates. It is hidden at first and turned opaque only when its delay is over, or it would
// sit still on the field while it waits.
void GameControllerView::flightFromFieldOrbFrom(const Vec2& p, float delay, float scale) {
    Node* parent = orbTargetPanel();
    if (!parent) return;
    Sprite* orb = Sprite::createWithSpriteFrameName("orb_effect_1.png");
    orb->setScale(fScaleN * 0.43f * scale);
    parent->addChild(orb, 100, 100);
    orb->setPosition(p);
    orb->setOpacity(0);

    const Vec2 t = kOrbTarget;
    // The speed is 800 scaled units a second, and a flight that would take less than half a second
    // gets twice the time. With fScaleN 1, a distance of 800 takes 1 s, and one of 300 takes 0.75
    // s instead of 0.375 s.
    float duration = p.distance(t) / (fScaleN * 800.0f);
    if (duration < 0.5f) duration *= 2;
    const bool wide = std::fabs(p.x - t.x) > std::fabs(p.y - t.y);
    const float kx = wide ? 0.3f : 2.5f;
    const float ky = wide ? 2.5f : 0.3f;
    Vec2 m = midpoint(p, t);
    BezierConfig curve;
    if (std::fabs(p.y - t.y) >= 20) {
        const Vec2 a = midpoint(p, m);
        const Vec2 b = midpoint(m, t);
        const float u1 = static_cast<float>(u()), u2 = static_cast<float>(u());
        const float u3 = static_cast<float>(u()), u4 = static_cast<float>(u());
        // The quarter points of the straight line are shifted at random, mostly across the
        // direction of travel. From (683, 327) to (283, 27) the first is (583, 252); with u1 0.5
        // and u2 0.2 it moves by 0 in x and 150 * 2.5 * 0.2 = 75 in y, to (583, 327).
        curve.controlPoint_1 = a + Vec2(std::fabs(m.x - p.x) * kx * (0.5f - u1), std::fabs(m.y - p.y) * ky * u2);
        curve.controlPoint_2 = b + Vec2(std::fabs(t.x - m.x) * kx * (0.5f - u3), std::fabs(t.y - m.y) * ky * (0.5f - u4));
    } else {
        // A nearly level flight has almost no height to scale the random shifts by, so it gets a
        // fixed arch: the midpoint rises by a third of the horizontal distance. Over 300 units
        // that is 100, which lifts each control point by about 50.
        m.y += std::fabs(p.x - t.x) / 3;
        curve.controlPoint_1 = midpoint(p, m);
        curve.controlPoint_2 = midpoint(m, t);
    }
    curve.endPosition = t;

    // The callback at the end of the flight keeps its own reference to the trail, so the pointer
    // stays valid until then. The release below gives back the reference that came with
    // makeParticle, once the orb and the RefPtr hold theirs.
    RefPtr<ParticleSystemQuad> trail;
    if (ParticleSystemQuad* ps = makeParticle("Orb_behind1.plist")) {
        const Size s = orb->getContentSize();
        ps->setPosition(s.width / 2, s.height / 2);
        orb->addChild(ps);
        trail = ps;
        ps->release();
    }
    // The orb removes itself once it has faded at the counter.
    orb->runAction(Sequence::create(DelayTime::create(delay), CallFuncN::create([](Node* n) { setOpacity255(n); }),
                                    BezierTo::create(duration, curve),
                                    CallFuncN::create([this, trail](Node* n) { flightAction1(n, trail.get()); }),
                                    FadeOut::create(0.2f), RemoveSelf::create(), nullptr));
}

// Each orb that lands is worth one full bet of XP: three orbs at a bet of 500 add 1500, or 2250
// while the lightening bonus is active. The XP is added first so that the label shows the new
// amount.
void GameControllerView::flightAction1(Node*, ParticleSystemQuad* trail) {
    if (trail) trail->stopSystem();
    playEffect("sound/orb_bubble.mp3");
    addXPValue(data().currentBet);
    updateLevelLabel();
    gameProgressCountsUp();
}

void GameControllerView::setOpacity255(Node* node) {
    if (node) node->setOpacity(255);
}

// ---- spin-button particles --------------------------------------------------------------------------

void GameControllerView::startWaitingAnimation() {
    stopWaitingAnimation();
    if (!spinButton) return;
    if ((waitingParticle = makeParticle("Particles/StartWaiting.plist"))) {
        const Size s = spinButton->getContentSize();
        waitingParticle->setPosition(0.49f * s.width, 0.5f * s.height);
        waitingParticle->setDuration(-1);
        waitingParticle->setScale(0.5f);
        spinButton->addChild(waitingParticle, 0, 2305);
    }
}

void GameControllerView::stopWaitingAnimation() { stopHeldParticle(waitingParticle); }

void GameControllerView::startSpinOfFaithAnimation() {
    GameData& d = data();
    // Starts only when the chosen bet is at least 90% of the credits: with 1000 credits a bet of
    // 900 qualifies and 800 does not. Unlike the waiting effect, one that is already running is
    // left alone.
    if (spinOfFaithParticle || !spinButton || !(d.selectedBet >= 0.9 * d.credits)) return;
    if ((spinOfFaithParticle = makeParticle("Particles/SpinOfFaithBlue.plist"))) {
        const Size s = spinButton->getContentSize();
        spinOfFaithParticle->setPosition(0.49f * s.width, 0.5f * s.height);
        spinOfFaithParticle->setDuration(-1);
        spinOfFaithParticle->setScale(2 * fScaleN);
        spinButton->addChild(spinOfFaithParticle, 0, 2306);
    }
}

void GameControllerView::stopSpinOfFaithAnimation() { stopHeldParticle(spinOfFaithParticle); }

void GameControllerView::addPS(const std::string& file, const Vec2& at) {
    if (ParticleSystemQuad* ps = makeParticle(file)) {
        ps->setPosition(at);
        ps->setScale(fScaleN);
        addChild(ps, 30);
        ps->release();
    }
}

// Takes the pointer by reference so that the caller's field is cleared too, and a second call does
// nothing. Auto-removal is switched on before the stop, so the effect leaves its parent by itself
// once the remaining particles have died out. Until then the parent keeps it alive.
void GameControllerView::stopHeldParticle(ParticleSystemQuad*& ps) {
    if (!ps) return;
    ps->setAutoRemoveOnFinish(true);
    ps->stopSystem();
    ps->release();
    ps = nullptr;
}

void GameControllerView::removeMoneyPs() {
    if (!moneyParticle) return;
    moneyParticle->stopSystem();
    moneyParticle = nullptr;
}

// ---- the win line ---------------------------------------------------------------------------------

void GameControllerView::draw_win_line(const Value& entry) {
    // Items 3 to 7 of the entry are the line's rows on reels 0 to 4, hence the minimum of 8 items.
    // With rows 1, 0, 0, 1, 2 the first of the four segments goes from reel 0, row 1 to reel 1,
    // row 0. Earlier lines stay until clearWinLines, so several can show together.
    if (!winLineDrawNode || entry.getType() != Value::Type::VECTOR) return;
    const ValueVector& e = entry.asValueVector();
    if (e.size() < 8) return;
    winLineDrawNode->stopAllActions();
    winLineDrawNode->setOpacity(255);
    const Color4F colour(static_cast<float>(Random::effectRand48() % 100) / 100.0f,
                         static_cast<float>(Random::effectRand48() % 100) / 100.0f,
                         static_cast<float>(Random::effectRand48() % 100) / 100.0f, 1.0f);
    for (int i = 1; i <= 4; ++i) {
        const Vec2 from = GameFieldView::getItemPos(i - 1, e[i + 2].asInt());
        const Vec2 to = GameFieldView::getItemPos(i, e[i + 3].asInt());
        winLineDrawNode->drawSegment(from, to, 3 * fScaleN, colour);
    }
}

void GameControllerView::clearWinLines() {
    if (!winLineDrawNode) return;
    winLineDrawNode->stopAllActions();
    winLineDrawNode->clear();
    winLineDrawNode->setOpacity(255);
}

// ---- background cross-fade ------------------------------------------------------------------------

namespace {
void crossFadeBackground(GameControllerView* screen, const char* file) {
    Sprite* next = windowPicture(file);
    if (!next) return;
    Sprite* old = screen->background;
    // The new picture goes 10 below the old one and fades in behind it while the old one fades
    // out. If it can't be loaded, the present background stays and the pointer is unchanged.
    const int z = old ? old->getLocalZOrder() - 10 : -10;
    next->setPosition(old ? old->getPosition() : Vec2(winSize.width / 2, winSize.height / 2));
    screen->addChild(next, z, GameFieldView::kMachineFrameTag);
    next->setOpacity(0);
    next->runAction(FadeIn::create(0.3f));
    if (old) old->runAction(Sequence::create(FadeOut::create(0.3f), RemoveSelf::create(), nullptr));
    screen->background = next;
}
}  // namespace

void GameControllerView::xfadeBackgroundToInversion() {
    crossFadeBackground(this, "Inversion_Background_PictureClear.jpg");
    fadeMusicToFreeSpins();
}

void GameControllerView::xfadeBackgroundToNormal() {
    crossFadeBackground(this, "Normal_Background_PictureNatural.jpg");
    fadeMusicToMain();
}

// ---- the curtains and the bonus game ----------------------------------------------------------------

void GameControllerView::animateCloseUp(Sprite* top, Sprite* bottom, int openBonus) {
    const Vec2 closed(0.5f * winSize.width, static_cast<float>(static_cast<int>(0.5f * winSize.height + 0.5f)));
    if (top) top->runAction(EaseExponentialOut::create(MoveTo::create(0.6f, closed)));
    if (bottom) {
        // Only the bottom curtain carries the follow-up, so the bonus game is opened once, after
        // the 0.6 s move. With no bottom curtain there is nothing to wait for and it opens at
        // once.
        FiniteTimeAction* after = openBonus != 0 ? CallFunc::create([this] { animateCloseUpAction(); })
                                                 : CallFunc::create([this] { animateCloseUpNull(); });
        bottom->runAction(Sequence::create(EaseExponentialOut::create(MoveTo::create(0.6f, closed)), after, nullptr));
    } else if (openBonus != 0) {
        animateCloseUpAction();
    }
    playEffect("sound/quenara_doors_close.mp3");
}

// Auto spin is ended before the bonus game opens, and the button gets back the picture that
// toggleAutoSpin had replaced.
void GameControllerView::animateCloseUpAction() {
    GameData& d = data();
    if (d.autoSpin) {
        d.autoSpin = false;
        if (spinButton) spinButton->setNormalImage(Sprite::createWithSpriteFrameName("spin_normal.png"));
    }
    clearWinLines();
    openBonusGame(true, kBonusGameFromSlot);
}

void GameControllerView::animateCloseUpNull() {}

void GameControllerView::showBonusGameResuts() {
    Sprite* top = nullptr;
    Sprite* bottom = nullptr;
    CommonUtiles::makeUp(top, bottom, true, this);
    // Two pictures are needed since a node can have only one parent. As a menu item the backdrop
    // takes the touches; showBonusGameResutsAction removes it by tag 98.
    Sprite* a = windowPicture("Normal_Background_PictureNatural.jpg");
    Sprite* b = windowPicture("Normal_Background_PictureNatural.jpg");
    if (a && b) {
        auto* item = MenuItemSprite::create(a, b, nullptr);
        item->setContentSize(a->getBoundingBox().size);
        item->setPosition(winSize.width / 2, winSize.height / 2);
        Menu* menu = Menu::create(item, nullptr);
        menu->setPosition(Vec2::ZERO);
        addChild(menu, 98, 98);
    }
    animateOpenUp(top, bottom);
    needShowLuckDelta = true;
}

void GameControllerView::animateOpenUp(Sprite* top, Sprite* bottom) {
    if (top) top->runAction(EaseExponentialIn::create(MoveTo::create(0.6f, Vec2(0.5f * winSize.width, winSize.height))));
    // The result steps come 0.1 s and 2.1 s after the curtains have opened, that is 0.7 s and 2.7
    // s after the start. Without a bottom curtain the screen itself runs them, with a 0.6 s wait
    // in place of the move.
    FiniteTimeAction* results =
        Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] { showBonusGameResutsAction(); }),
                         DelayTime::create(2.0f), CallFunc::create([this] { showBonusGameResutsAction2(); }), nullptr);
    if (bottom) {
        bottom->runAction(
            Sequence::create(EaseExponentialIn::create(MoveTo::create(0.6f, Vec2(0.5f * winSize.width, 0))), results, nullptr));
    } else {
        runAction(Sequence::create(DelayTime::create(0.6f), results, nullptr));
    }
}

// The bonus game's win leaves the win total; a run the player has started since keeps its own.
void GameControllerView::showBonusGameResutsAction2() {
    GameData& d = data();
    if (d.gameState == kGameStateIdle || d.gameState == kGameStateLowCredits || d.gameState == kGameStateBonusGame)
        d.totalWin = 0;
}

void GameControllerView::startBonusGameWaitStep() {
    GameData& d = data();
    // Bonus symbols are collected row by row, and the limit keeps n inside pos. The count handed
    // to BonusGameWait is bonusSymbolCount, not n, so the two must agree; places past n still hold
    // what was there before.
    const SlotField& field = slotRules->currentField();
    int n = 0;
    for (int row = 0; row < SlotRules::playedRows(); ++row)
        for (int reel = 0; reel < kReelCount; ++reel)
            if (field[row][reel] == kSymbolBonus && n < kBonusSymbolPlaceCount)
                pos[n++] = GameFieldView::getItemPos(reel, row);
    clearWinLines();
    if (gameFieldView) gameFieldView->startBonusGameAnimations();
    if (interfacePanel)
        interfacePanel->runAction(MoveTo::create(
            0.8f, Vec2(interfacePanel->getPositionX(), -0.5f * interfacePanel->getBoundingBox().size.height)));
    fadeOutCurrentMusic();
    BonusGameWait::initWithSpritePos(pos, d.state.bonusSymbolCount, this, 1);
}

// ---- small steps ---------------------------------------------------------------------------------

void GameControllerView::bonusSpinBeginsAction() {
    if (gameFieldView) gameFieldView->beginAnimation(3);
}

void GameControllerView::updateScreenFromStateAction() {
    if (!gameFieldView) return;
    gameFieldView->replaceReelsWithAnimationField(true);
    gameFieldView->beginIdleAnimation(0);
}

void GameControllerView::animateWonLinesDoAction1() { spinInProgress = false; }

void GameControllerView::removeSelfAction(Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

// ---- the lightening banner --------------------------------------------------------------------------

void GameControllerView::flipLighteningBanner() {
    // lighteningFlipped is true while the countdown is the label in view. That label is squeezed
    // to zero width in 0.16 s, and the other waits as long before it opens, so the pair looks like
    // one board turning over.
    if (!lighteningTitleLabel || !lighteningTimeLabel) return;
    Label* out = lighteningFlipped ? lighteningTimeLabel : lighteningTitleLabel;
    Label* in = lighteningFlipped ? lighteningTitleLabel : lighteningTimeLabel;
    out->runAction(Sequence::create(ScaleTo::create(0.01f, 1, 1), ScaleTo::create(0.15f, 0, 1), nullptr));
    in->runAction(Sequence::create(DelayTime::create(0.16f), ScaleTo::create(0.01f, 0, 1), ScaleTo::create(0.15f, 1, 1),
                                   nullptr));
    lighteningFlipped = !lighteningFlipped;
}
