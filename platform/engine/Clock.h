#pragma once
// The one wall clock of the engine and the game. Every read of "now" goes through it,
// so that tests (and the headless app) can set and advance time.
#include <cstdint>
#include <ctime>

namespace engine {

class Clock {
public:
    // Seconds since the epoch, with fractions.
    static double now();
    // Whole seconds since the epoch, like time(nullptr).
    static time_t time();
    // Milliseconds since the epoch.
    static int64_t nowMillis();
    // Local time of now (localtime_r of time()).
    static struct tm localTime();
    // Day of the week of now, 0 = Sunday .. 6 = Saturday.
    static int weekday();

    // Test and headless control: freeze the clock at a time, then move it explicitly.
    static void setFixed(double secondsSinceEpoch);
    static void advance(double seconds);
    static void useRealTime();
    static bool isFixed();
};

// Sets the clock for a scope and restores the previous mode afterwards.
class ScopedClock {
public:
    explicit ScopedClock(double secondsSinceEpoch);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    bool _wasFixed;
    double _previous;
};

}  // namespace engine
