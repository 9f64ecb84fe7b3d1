#pragma once
// The lucky challenge of a slot session as the player sees it: each pick from its tap to what it
// left, the prize after its award or after the loss. The slot session feeds every frame to a
// LuckyWatch; the taps themselves are the lucky tapper's (PlayerTaps.h).
#include <functional>
#include <string>

#include "engine/Ref.h"

class LuckyChallenge;

struct LuckyPickReport {
    int round = 0;       // the round of the pick (1-based)
    bool right = false;  // the right object was picked
    bool won = false;
    double prize = 0;    // the challenge's prize once the pick is settled
};

class LuckyWatch {
public:
    LuckyWatch();
    ~LuckyWatch();
    LuckyWatch(const LuckyWatch&) = delete;
    LuckyWatch& operator=(const LuckyWatch&) = delete;

    // One frame: starts following a challenge that opened over the slot screen, and reports each
    // pick once it is settled.
    void observe();
    // Told of each settled pick.
    std::function<void(const LuckyPickReport&)> onPick;

    // "lucky round 3: right, won, prize 1,140,000".
    static std::string describe(const LuckyPickReport& pick);

private:
    engine::RefPtr<LuckyChallenge> _challenge;
    LuckyPickReport _pick;
    bool _open = false;        // a pick was tapped and is not settled yet
    bool _wasPicking = false;  // the challenge was picking at the frame before
};
