#pragma once
// What the local plug-ins (social and store) share: the outcome a test or the app chooses for a
// request, and when its result reaches the listener.
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace bridge {

enum class PluginOutcome { Succeed, Fail, Cancel };

enum class PluginDelivery {
    Immediate,  // the listener is called inside the request call
    NextFrame,  // the result is queued for the main thread (the next frame); the default
    Held,       // the result waits until deliverHeld() (a delayed answer, released when the test says)
};

// Delivers results by the chosen mode. Results still queued when clear() runs are dropped.
class PluginResults {
public:
    PluginResults();
    void setDelivery(PluginDelivery mode) { _mode = mode; }
    PluginDelivery getDelivery() const { return _mode; }
    void deliver(std::function<void()> result);
    size_t deliverHeld();  // runs the held results in order; returns how many ran
    size_t heldCount() const { return _held.size(); }
    void clear();

private:
    PluginDelivery _mode = PluginDelivery::NextFrame;
    std::vector<std::function<void()>> _held;
    std::shared_ptr<int> _generation;
};

}  // namespace bridge
