#pragma once
// The daily wheel, a scene of its own that the lobby pushes and that pops itself when it is left.
// Its wait between games is kept in the preferences: the next game is due 1,800 s after
// "LAST_WHEEL_NEW_TIME" (seconds since the epoch), or, before the first game, 900 s after
// "game_first_start_time".
// Until the wheel itself is built its scene pops itself on its first frame: nothing is shown,
// paid or booked, and the timer is left as it was.
#include "engine/Layer.h"

namespace engine {
class Scene;
}

class WheelLayerNew : public engine::Layer {
public:
    // A new scene holding a new wheel, for the caller to push.
    static engine::Scene* createWheelScene();
    static WheelLayerNew* create();
    bool init() override;
    // Pops itself once it is fully on the stage (after the transition that brought it).
    void onEnterTransitionDidFinish() override;

    // Seconds until the next game; 0 once it is due.
    static double getTimeToSpin();

private:
    bool _left = false;
};
