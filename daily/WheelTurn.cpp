#include "daily/WheelTurn.h"

#include <algorithm>
#include <cmath>

float normalizedDegrees(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    return d >= 360.0f ? 0.0f : d;
}

void WheelTurn::start(float fromRotation, float targetRotation) {
    speed = 0.01f;
    decelerating = false;
    aligned = false;
    rotation = normalizedDegrees(fromRotation);
    target = normalizedDegrees(targetRotation);
    brakingLeft = 0;
}

namespace {

void advance(WheelTurn& turn, float degrees) { turn.rotation = normalizedDegrees(turn.rotation + degrees); }

}  // namespace

WheelTurnStep stepWheelTurn(WheelTurn& turn, const WheelTurnConstants& c, float dt) {
    if (turn.speed <= 0) {
        turn.speed = 0;
        return WheelTurnStep::Resting;
    }
    if (!(dt > 0)) return WheelTurnStep::Turning;

    if (!turn.decelerating) {
        turn.speed += c.acceleration * dt;
        if (turn.speed > c.topSpeed) turn.decelerating = true;
        advance(turn, turn.speed * dt);
        return WheelTurnStep::Turning;
    }

    const float brakingDistance = c.holdSpeed * c.holdSpeed / (2 * c.deceleration);
    if (!turn.aligned) {
        turn.speed -= c.deceleration * dt;
        if (turn.speed > c.holdSpeed) {
            advance(turn, turn.speed * dt);
            return WheelTurnStep::Turning;
        }
        turn.speed = c.holdSpeed;
        const float step = c.holdSpeed * dt;
        // The angle still to turn at the holding speed before braking must begin.
        const float lead = normalizedDegrees(turn.target - turn.rotation - brakingDistance);
        if (lead >= step) {
            advance(turn, step);
            return WheelTurnStep::Turning;
        }
        // The braking point lies within this frame: up to it at the holding speed, braking after.
        advance(turn, lead);
        turn.aligned = true;
        turn.brakingLeft = brakingDistance;
        dt -= lead / c.holdSpeed;
    }

    const float next = turn.speed - c.deceleration * dt;
    if (next <= 0) {
        turn.rotation = turn.target;
        turn.brakingLeft = 0;
        turn.speed = 0;
        return WheelTurnStep::Stopped;
    }
    // Braking from v to v' at a constant rate covers (v^2 - v'^2) / (2 x deceleration).
    const float covered = std::min((turn.speed * turn.speed - next * next) / (2 * c.deceleration), turn.brakingLeft);
    advance(turn, covered);
    turn.brakingLeft -= covered;
    turn.speed = next;
    return WheelTurnStep::Turning;
}
