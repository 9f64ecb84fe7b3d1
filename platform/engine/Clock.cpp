/*
 * Answers time queries from one of two sources: the system clock, or a stored value while the
 * clock is frozen. One mutex guards the flag and that value. The second, millisecond and calendar
 * readings all go through now(), so freezing or advancing the clock moves them together.
 * ScopedClock saves both variables and puts them back when its scope ends.
 */
#include "engine/Clock.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>

namespace engine {

namespace {
std::mutex g_clockMutex;
bool g_fixed = false;
double g_fixedNow = 0;

double realNow() {
    using namespace std::chrono;
    return duration_cast<duration<double>>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

double Clock::now() {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    return g_fixed ? g_fixedNow : realNow();
}

// Floor, unlike a plain cast, also rounds down before the epoch: -0.5 gives -1, not 0.
time_t Clock::time() { return static_cast<time_t>(std::floor(now())); }

int64_t Clock::nowMillis() { return static_cast<int64_t>(std::floor(now() * 1000.0)); }

struct tm Clock::localTime() {
    time_t t = time();
    struct tm out{};
    localtime_r(&t, &out);
    return out;
}

int Clock::weekday() { return localTime().tm_wday; }

void Clock::setFixed(double secondsSinceEpoch) {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_fixed = true;
    g_fixedNow = secondsSinceEpoch;
}

void Clock::advance(double seconds) {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    // Advancing a running clock first freezes it at the current real time; from then on it moves
    // only by explicit calls.
    if (!g_fixed) {
        g_fixed = true;
        g_fixedNow = realNow();
    }
    g_fixedNow += seconds;
}

void Clock::useRealTime() {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_fixed = false;
}

bool Clock::isFixed() {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    return g_fixed;
}

ScopedClock::ScopedClock(double secondsSinceEpoch) {
    {
        // The inner block releases the mutex before setFixed() locks it again; std::mutex is not
        // recursive, so holding it would deadlock.
        std::lock_guard<std::mutex> lock(g_clockMutex);
        _wasFixed = g_fixed;
        _previous = g_fixedNow;
    }
    Clock::setFixed(secondsSinceEpoch);
}

ScopedClock::~ScopedClock() {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_fixed = _wasFixed;
    g_fixedNow = _previous;
}

}  // namespace engine
