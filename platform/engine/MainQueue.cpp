/*
 * Collects callbacks from any thread under a mutex and runs them, in posting order, on the thread
 * that calls drain.
 */
#include "engine/MainQueue.h"

namespace engine {

MainQueue& MainQueue::getInstance() {
    static MainQueue queue;
    return queue;
}

void MainQueue::post(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard<std::mutex> lock(_mutex);
    _queue.push_back(std::move(fn));
}

size_t MainQueue::drain() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Taking the batch out lets the callbacks run unlocked, so one of them may call post
        // without a deadlock.
        work.swap(_queue);
    }
    for (auto& fn : work) fn();
    return work.size();
}

size_t MainQueue::pending() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _queue.size();
}

}  // namespace engine
