#pragma once
// Two self-removing coin effects for the screens that pay out.
//
// CoinRain lets animated coins fall from above the window for as long as it runs, then removes
// itself once its last coin has landed. CoinStream flies a number of coins one after another
// along jittered Bezier curves from one point to another and removes itself afterwards. Both are
// plain nodes that their creator adds to its own scene. The coin art ("coin_rain.png" with the
// frames "c1_01" .. "c10_01") and the animations "CoinAnim1" .. "CoinAnim10" must be loaded by
// the screen that shows them; without them the coins fall as placeholders.
#include "engine/Geometry.h"
#include "engine/SpriteBatchNode.h"

class CoinRain : public engine::SpriteBatchNode {
public:
    static constexpr double kMaxRatio = 10000;

    // A rain that is not running yet, sized for the ratio (capped at 10000).
    static CoinRain* initWithRatio(double ratio);
    using engine::SpriteBatchNode::init;
    bool init(double ratio);

    // Starts or stops spawning. Starting schedules the per-frame update (when the rain was not
    // running) and plays one of "sound/coins0.mp3" .. "sound/coins5.mp3" after 0.2 s.
    void setRunning(bool on);
    // Coins per second of a ratio: min(60, (int)(2x - (int)(x sin(x / 60 * pi / 2) + 0.5) + 0.5)).
    static double getMPS(double x);

    void update(float dt) override;

    // New coins are spawned while set. Clearing it directly acts as setRunning(false); setting it
    // directly starts nothing unless an earlier setRunning(true) started the update.
    bool running = false;
    // Set by the first setRunning(true); from then on the rain removes itself once it is not
    // running and has no coin left.
    bool started = false;
    double coinsPerSecond = 0;

protected:
    void spawnCoin();
};

class CoinStream : public engine::Node {
public:
    // A stream of `count` coins from `from` to `to` (in the coordinates of the node the caller
    // adds it to), started at once. A speed of 0 means fScaleN x 400 points per second. With
    // withMoneySound each coin plays "sound/payout-money.mp3" just before it fades out.
    static CoinStream* streamWithNum(int count, const engine::Vec2& from, const engine::Vec2& to, double speed,
                                     bool withMoneySound);
    using engine::Node::init;
    bool init(int count, const engine::Vec2& from, const engine::Vec2& to, double speed, bool withMoneySound);

    bool withMoneySound = false;
    // The flight time of one coin (T) and the gap between two coins, as set up.
    double flightSeconds() const { return _flight; }
    double gapSeconds() const { return _gap; }

private:
    double _flight = 0;
    double _gap = 0;
};
