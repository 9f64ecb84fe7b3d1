/*
 * Makes work wait by posting a main-queue check that either runs it or posts a fresh check again.
 */
#include "state/MainThreadTimer.h"

#include "engine/Clock.h"
#include "engine/MainQueue.h"

void runOnMainThreadAt(double due, std::function<void()> work) {
    engine::MainQueue::getInstance().post([due, work = std::move(work)]() mutable {
        if (engine::Clock::now() >= due) {
            work();
            return;
        }
        runOnMainThreadAt(due, std::move(work));
    });
}
