#pragma once
// The turning of a prize wheel that speeds up, slows down to a holding speed, finds its braking
// point and comes to rest on a drawn rotation. One function turns both the slot screen's
// Zurid uz Irizer and the lobby's timed wheel; each passes its own constants.
//
//   WheelTurn turn;
//   turn.start(wheel->getRotation(), drawnRotation);
//   // each frame:
//   if (stepWheelTurn(turn, kPrizeWheelTurn, dt) == WheelTurnStep::Stopped) settle();
//   wheel->setRotation(turn.rotation);
//
// The phases: from a crawl (0.01 degrees per second) the speed grows by `acceleration` x dt until
// it passes `topSpeed`; then it falls by `deceleration` x dt until it reaches `holdSpeed`, where it
// is held while the wheel turns on to its braking point: the place from which braking at
// `deceleration` covers exactly the angle left to the drawn rotation (holdSpeed^2 / (2 x
// deceleration) degrees: 270 for the prize wheel, 162 for the timed wheel). Braking is reckoned by
// the distance it covers, not frame by frame, so the wheel stops on the drawn rotation whatever
// the frame times are (60 frames per second, uneven frames, a long stall); a frame never turns it
// past its braking point, nor past the drawn rotation.
struct WheelTurnConstants {
    float acceleration;  // degrees per second squared while speeding up
    float topSpeed;      // degrees per second; passing it starts the slow-down
    float deceleration;  // degrees per second squared while slowing down and braking
    float holdSpeed;     // degrees per second held until the braking point
};

// The slot screen's prize wheel (WheelLayer) and the lobby's timed wheel.
inline constexpr WheelTurnConstants kPrizeWheelTurn{240, 360, 60, 180};
inline constexpr WheelTurnConstants kTimedWheelTurn{480, 760, 100, 180};

struct WheelTurn {
    float speed = 0;            // degrees per second; 0 at rest
    bool decelerating = false;  // past the top speed
    bool aligned = false;       // braking towards the drawn rotation
    float rotation = 0;         // the wheel's rotation, clockwise degrees in [0, 360)
    float target = 0;           // the drawn rotation, clockwise degrees in [0, 360)
    float brakingLeft = 0;      // degrees still to turn once braking

    // Starts a turn from the wheel's rotation towards the target (both reduced to [0, 360)).
    void start(float fromRotation, float targetRotation);
    bool turning() const { return speed > 0; }
};

enum class WheelTurnStep {
    Resting,  // not turning: nothing changed
    Turning,  // turned this frame
    Stopped,  // came to rest on the target this frame
};

// One frame of dt seconds.
WheelTurnStep stepWheelTurn(WheelTurn& turn, const WheelTurnConstants& constants, float dt);

// An angle reduced by whole turns into [0, 360).
float normalizedDegrees(float degrees);
