/*
 * Spawns falling coins from a per-frame update and flies a fixed set of coins along curves, as two
 * nodes that remove themselves. A rain lives through setRunning, which schedules update; update
 * spawns while running is set and, once it is cleared, waits until the last coin has left the
 * child list. A stream has no update: init creates its coins at once, each with its own start
 * delay, and leaves the removal to timers. Both depend on coins removing themselves when their
 * flight ends.
 */
#include "slot/features/CoinRain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/AnimationCache.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "slot/reels/ReelGlobals.h"

using namespace engine;

namespace {

double u() { return Random::effectUniform(); }

// The buffer holds 63 characters and the terminator; snprintf cuts anything longer.
std::string numbered(const char* format, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}

// One of "sound/coins0.mp3" .. "sound/coins5.mp3".
void playCoinsSound() { playEffect(numbered("sound/coins%d.mp3", static_cast<int>(5 * u() + 0.5))); }

// A coin sprite of kind k (1..10), playing its animation for ever when the animation is loaded.
Sprite* makeCoin(int k) {
    Sprite* coin = Sprite::createWithSpriteFrameName(numbered("c%d_01", k));
    // For k = 3 the frame is "c3_01" and the animation "CoinAnim3". Without the animation the coin
    // keeps showing its first frame.
    if (Animation* a = AnimationCache::getInstance()->getAnimation(numbered("CoinAnim%d", k)))
        coin->runAction(RepeatForever::create(Animate::create(a)));
    return coin;
}

}  // namespace

// ---- CoinRain -------------------------------------------------------------------------------------

double CoinRain::getMPS(double x) {
    // For x = 30 the bend is (int)(21.2 + 0.5) = 21 and the result (int)(60 - 21 + 0.5) = 39; for
    // x = 60 it is 60. The bend is at most about x, so larger ratios stay at the cap of 60.
    const double bend = static_cast<int>(x * std::sin(x / 60 * M_PI / 2) + 0.5);
    const double v = static_cast<int>(2 * x - bend + 0.5);
    return std::min(60.0, v);
}

CoinRain* CoinRain::initWithRatio(double ratio) { return createObject<CoinRain>(ratio); }

bool CoinRain::init(double ratio) {
    // The negated test is what catches NaN, which fails every comparison. The cap also keeps the
    // int casts in getMPS within range.
    if (!(ratio <= kMaxRatio)) ratio = ratio > kMaxRatio ? kMaxRatio : 0;  // NaN counts as 0
    coinsPerSecond = getMPS(ratio);
    // Room for ten seconds of coins, 600 at the top rate. A ratio of 0 gives a rate of 0, so the
    // capacity is held at 1 or more.
    const int capacity = std::max(1, static_cast<int>(10 * coinsPerSecond));
    if (!initWithFile("coin_rain.png", static_cast<size_t>(capacity))) return false;
    running = false;
    started = false;
    return true;
}

void CoinRain::setRunning(bool on) {
    // Only the change from stopped to running schedules the update. Stopping leaves it scheduled,
    // because update still has to see the last coin go and remove the rain.
    if (!running && on) scheduleUpdate();
    running = on;
    if (on) {
        started = true;
        runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([] { playCoinsSound(); })));
    }
}

void CoinRain::update(float) {
    if (running) {
        // One frame in three spawns a coin on average, so the density follows the frame rate.
        if (Random::effectRand48() % 3 == 0) spawnCoin();
    } else if (started && getChildrenCount() == 0) {
        // This can drop the last reference to the rain, so nothing may touch its members
        // afterwards.
        removeFromParentAndCleanup(true);
    }
}

void CoinRain::spawnCoin() {
    const float band = static_cast<float>(5 * symbolHorizontalPlace * 0.9);
    // Rounding gives 0 to 9, with 0 and 9 half as likely as the rest.
    const int k = static_cast<int>(9 * u() + 0.5);
    Sprite* coin = makeCoin(k + 1);
    // The factor runs from 0.8 to 1.4.
    coin->setScale(static_cast<float>((u() * 0.6 - 0.3 + 0.1 + 1.0) * fScaleN));
    const float h = coin->getContentSize().height;
    const float x = static_cast<float>(0.5 * winSize.width + (0.5 - u()) * band);
    const Vec2 start(x, static_cast<float>(winSize.height + h + 4 * h * u()));
    const Vec2 end(x, -h);
    // The speed varies by 30 percent either way, from 301 to 559 points per second.
    const double speed = 430 * (1 - (0.6 * u() - 0.3));
    const float seconds = static_cast<float>(start.distance(end) / speed);
    coin->setPosition(start);
    addChild(coin);
    coin->runAction(Sequence::create(MoveTo::create(seconds, end), CallFuncN::create([](Node* n) {
                                         n->removeAllChildrenWithCleanup(true);
                                         n->removeFromParentAndCleanup(true);
                                     })));
    const double chance = u();
    if (chance < 0.4) {
        const int sound = static_cast<int>(5 * u() + 0.5);
        // The sound's delay runs on the rain, not on the coin, so it does not depend on how long
        // that coin lives.
        runAction(Sequence::create(DelayTime::create(static_cast<float>(u() * 0.4 + 0.2)), CallFunc::create([sound] {
                                       playEffect(numbered("sound/coins_single%d.mp3", sound));
                                   })));
    }
}

// ---- CoinStream -----------------------------------------------------------------------------------

CoinStream* CoinStream::streamWithNum(int count, const Vec2& from, const Vec2& to, double speed, bool withMoneySound) {
    return createObject<CoinStream>(count, from, to, speed, withMoneySound);
}

bool CoinStream::init(int n, const Vec2& from, const Vec2& to, double speed, bool moneySound) {
    if (!Node::init()) return false;
    withMoneySound = moneySound;
    const bool speedGiven = speed > 0;
    const double pace = speedGiven ? speed : fScaleN * 400.0;
    double t = pace > 0 ? from.distance(to) / pace : 0;
    // Short flights are doubled once, not raised to a minimum: 0.25 s becomes 0.5 s, 0.1 s only
    // 0.2 s.
    if (t < 0.5) t *= 2;
    _flight = t;

    // The base curve: control points near the quarter points, jittered.
    const Vec2 m = (from + to) * 0.5f;
    const Vec2 q1 = (from + m) * 0.5f;
    // From (0, 0) to (400, 200), q1 is (100, 50), a1 is 100 and b1 is 10, so c1 falls at x 50 to
    // 150 and y 40 to 50.
    const float a1 = std::fabs(m.x - from.x) / 2, b1 = std::fabs(m.y - from.y) * 0.1f;
    const Vec2 c1(q1.x + a1 * static_cast<float>(0.5 - u()), q1.y - b1 * static_cast<float>(u()));
    const Vec2 q2 = (m + to) * 0.5f;
    const float a2 = std::fabs(to.x - m.x) / 2, b2 = std::fabs(to.y - m.y) * 0.1f;
    const Vec2 c2(q2.x + a2 * static_cast<float>(0.5 - u()), q2.y - b2 * static_cast<float>(0.5 - u()));

    runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([] { playCoinsSound(); })));
    // Without coins there is no gap to compute (t / n would divide by zero); the node just lives
    // on for twice the flight time.
    if (n <= 0) {
        runAction(Sequence::create(DelayTime::create(static_cast<float>(2 * t)), RemoveSelf::create(true)));
        return true;
    }

    const double gap = t / n;
    _gap = gap;
    const float fade = speedGiven ? 0.03f : 0.2f;
    double d = 0;
    const float seconds = static_cast<float>(t);
    for (int i = 0; i < n; ++i) {
        const int k = static_cast<int>(Random::effectRand48() % 10);
        Sprite* coin = makeCoin(k + 1);
        coin->setScale(fScaleN * 0.7f);
        coin->setPosition(from);
        // All coins exist from the start and wait unseen at the origin until their turn.
        coin->setOpacity(0);
        addChild(coin);
        const float h = coin->getContentSize().height;
        BezierConfig curve;
        // Each coin shifts the shared control points by up to two coin heights, so the paths
        // differ but meet at the same end.
        curve.controlPoint_1 = c1 + Vec2(h * static_cast<float>(2 - u()), h * static_cast<float>(2 - u()));
        curve.controlPoint_2 = c2 + Vec2(h * static_cast<float>(2 - u()), -2 * h * static_cast<float>(u()));
        curve.endPosition = to;
        const float wait = static_cast<float>(d);
        // The fades run beside the flight after the same wait. The hold is the flight less both
        // fades, 1.1 s for 1.5 s and fades of 0.2 s, and never below zero.
        coin->runAction(Sequence::create(
            DelayTime::create(wait), FadeIn::create(fade), DelayTime::create(std::max(0.0f, seconds - 2 * fade)),
            withMoneySound ? CallFunc::create([] { playEffect("sound/payout-money.mp3"); }) : nullptr,
            FadeOut::create(fade)));
        coin->runAction(
            Sequence::create(DelayTime::create(wait), BezierTo::create(seconds, curve), RemoveSelf::create(true)));
        d += gap;
        if (u() < 0.4)
            runAction(Sequence::create(DelayTime::create(static_cast<float>(u() * 0.4 + 0.5)),
                                       CallFunc::create([] { playCoinsSound(); })));
        // Every coin sets a removal timer, and the first to fire ends the stream, at 2t + 2 gaps.
        // The last coin lands at 2t - gap, so it is down by then: with t = 1.5 and n = 10, 3.3 s
        // against 2.85 s.
        runAction(Sequence::create(DelayTime::create(static_cast<float>(d + gap + 2 * t)), RemoveSelf::create(true)));
    }
    return true;
}
