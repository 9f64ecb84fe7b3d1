#pragma once
// The scheduler: per-frame updates ordered by priority, and keyed callbacks with an interval,
// a repeat count and a first delay. Targets are plain pointers (a node, or any object); a
// target's entries are paused and resumed together.
//
// Order within one tick: update callbacks by priority (lower first; equal priorities in the
// order they were scheduled), then the keyed callbacks in the order they were scheduled.
// Entries scheduled during a tick first run in the next tick. Unscheduling during a tick (an
// entry unscheduling itself or another) is safe: entries are only marked and swept afterwards.
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Ref.h"

namespace engine {

using SchedulerFunc = std::function<void(float)>;

// Times within this many seconds of a due time count as due (frame times add up in floats).
constexpr double kTimeEpsilon = 1e-5;

class Scheduler : public Ref {
public:
    // A repeat count that never ends.
    static constexpr unsigned int kRepeatForever = UINT_MAX - 1;
    // Priority of the engine's own per-frame work (the action manager runs first).
    static constexpr int PRIORITY_SYSTEM = INT_MIN;
    static constexpr int PRIORITY_NON_SYSTEM_MIN = INT_MIN + 1;

    Scheduler();
    ~Scheduler() override;

    // One tick: dt is scaled by the time scale, then every due entry runs.
    void update(float dt);

    // A keyed callback on a target. It first runs `delay` seconds after scheduling when delay > 0,
    // else `interval` seconds after (every tick when interval is 0), then every `interval`
    // seconds; it runs repeat + 1 times in all (kRepeatForever: until unscheduled). A callback
    // scheduled again under the same target and key replaces the earlier one. `paused` is the
    // target's state when it has no entries yet. `keepAlive`, when given, is retained while the
    // callback runs (a node that removes itself from its own callback stays valid until it returns).
    void schedule(SchedulerFunc callback, const void* target, float interval, unsigned int repeat, float delay,
                  bool paused, const std::string& key, Ref* keepAlive = nullptr);
    void schedule(SchedulerFunc callback, const void* target, float interval, bool paused, const std::string& key,
                  Ref* keepAlive = nullptr);
    // Runs once after `delay` seconds (next tick when 0), replacing a pending one of the same key.
    void scheduleOnce(SchedulerFunc callback, const void* target, float delay, bool paused, const std::string& key,
                      Ref* keepAlive = nullptr);

    // The per-frame update of a target (one per target; scheduling again changes its priority).
    void scheduleUpdate(SchedulerFunc callback, const void* target, int priority, bool paused, Ref* keepAlive = nullptr);

    void unschedule(const std::string& key, const void* target);
    void unscheduleUpdate(const void* target);
    void unscheduleAllForTarget(const void* target);
    // Everything except the engine's system-priority updates.
    void unscheduleAll();

    bool isScheduled(const std::string& key, const void* target) const;
    bool isUpdateScheduled(const void* target) const;

    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    void setTimeScale(float scale) { _timeScale = scale; }
    float getTimeScale() const { return _timeScale; }

    // Work for the main thread from any thread (run at the start of the next frame).
    static void performFunctionInMainThread(std::function<void()> fn);

    // Live entries (tests and diagnostics).
    size_t timerCount() const;
    size_t updateCount() const;

private:
    struct TargetRecord {
        bool paused = false;
        int entries = 0;
    };
    struct Timer {
        const void* target = nullptr;
        TargetRecord* record = nullptr;
        std::string key;
        SchedulerFunc callback;
        Ref* keepAlive = nullptr;
        double interval = 0;
        double delay = 0;
        double elapsed = 0;
        unsigned int repeat = 0;
        unsigned int timesExecuted = 0;
        bool useDelay = false;
        bool dead = false;
    };
    struct UpdateEntry {
        const void* target = nullptr;
        TargetRecord* record = nullptr;
        SchedulerFunc callback;
        Ref* keepAlive = nullptr;
        int priority = 0;
        uint64_t order = 0;
        bool dead = false;
    };

    TargetRecord* recordFor(const void* target, bool paused);
    void releaseRecord(const void* target);
    void killTimer(Timer* t);
    void killUpdate(UpdateEntry* u);
    void insertUpdate(std::unique_ptr<UpdateEntry> entry);
    void sweep();
    void runTimer(Timer* t, float dt);

    std::vector<std::unique_ptr<Timer>> _timers;
    std::vector<std::unique_ptr<UpdateEntry>> _updates;          // sorted by (priority, order)
    std::vector<std::unique_ptr<UpdateEntry>> _pendingUpdates;   // added during a tick
    std::unordered_map<const void*, std::unique_ptr<TargetRecord>> _records;
    uint64_t _nextOrder = 0;
    float _timeScale = 1.0f;
    bool _updating = false;
    bool _needsSweep = false;
};

}  // namespace engine
