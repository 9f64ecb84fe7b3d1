#pragma once
// Work handed to the main thread from other threads (HTTP answers, Java callbacks).
// The director drains it at the start of every frame; anything may post to it.
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainQueue {
public:
    static MainQueue& getInstance();
    void post(std::function<void()> fn);
    // Runs everything posted so far, in order (work posted while running waits for the next drain).
    size_t drain();
    size_t pending() const;

private:
    mutable std::mutex _mutex;
    std::vector<std::function<void()>> _queue;
};

}  // namespace engine
