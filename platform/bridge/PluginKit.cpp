/*
 * Runs each result at once, posts it to the main queue or stores it, by the mode set when
 * deliver() is called.
 */
#include "bridge/PluginKit.h"

#include "engine/MainQueue.h"

namespace bridge {

PluginResults::PluginResults() : _generation(std::make_shared<int>(0)) {}

void PluginResults::deliver(std::function<void()> result) {
    if (!result) return;
    switch (_mode) {
    case PluginDelivery::Immediate:
        result();
        break;
    case PluginDelivery::NextFrame: {
        std::weak_ptr<int> alive = _generation;
        int generation = *_generation;
        engine::MainQueue::getInstance().post([alive, generation, result = std::move(result)] {
            auto g = alive.lock();
            // Skips the result if clear() has raised the number since posting (posted at 0, now 1)
            // or the PluginResults is gone.
            if (g && *g == generation) result();
        });
        break;
    }
    case PluginDelivery::Held:
        _held.push_back(std::move(result));
        break;
    }
}

size_t PluginResults::deliverHeld() {
    std::vector<std::function<void()>> held;
    // Swapped out first, so a result that holds a new one adds it for the next call.
    held.swap(_held);
    for (auto& r : held) r();
    return held.size();
}

void PluginResults::clear() {
    _held.clear();
    ++*_generation;
}

}  // namespace bridge
