/*
 * Runs callbacks on each tick: first the per-frame updates in priority order, then the timers.
 * Both kinds of entry point to a record for their target, which holds the pause flag and counts
 * live entries. Unscheduling only marks an entry dead; sweep erases it later, and not while a tick
 * is running, so callbacks can schedule and unschedule freely without disturbing the loops.
 * Updates scheduled during a tick wait in a pending list until it ends.
 */
#include "engine/Scheduler.h"

#include <algorithm>

#include "engine/MainQueue.h"

namespace engine {

namespace {
// Holds a reference for the length of a callback.
struct KeepAlive {
    explicit KeepAlive(Ref* r) : ref(r) { if (ref) ref->retain(); }
    ~KeepAlive() { if (ref) ref->release(); }
    Ref* ref;
};
}  // namespace

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

// The paused argument counts only when the target has no live entries. Otherwise the existing
// state wins: adding an unpaused timer to a paused target leaves both paused. Records are held by
// unique_ptr, so the returned pointer stays valid until sweep erases the record.
Scheduler::TargetRecord* Scheduler::recordFor(const void* target, bool paused) {
    auto it = _records.find(target);
    if (it == _records.end()) {
        auto rec = std::make_unique<TargetRecord>();
        rec->paused = paused;
        TargetRecord* raw = rec.get();
        _records.emplace(target, std::move(rec));
        return raw;
    }
    if (it->second->entries == 0) it->second->paused = paused;
    return it->second.get();
}

// The early return keeps the record's count right when an entry is killed twice; a second
// decrement would let sweep drop a record still in use.
void Scheduler::killTimer(Timer* t) {
    if (t->dead) return;
    t->dead = true;
    t->record->entries--;
    _needsSweep = true;
}

void Scheduler::killUpdate(UpdateEntry* u) {
    if (u->dead) return;
    u->dead = true;
    u->record->entries--;
    _needsSweep = true;
}

void Scheduler::schedule(SchedulerFunc callback, const void* target, float interval, unsigned int repeat, float delay,
                         bool paused, const std::string& key, Ref* keepAlive) {
    if (!callback) return;
    // Scheduling an existing key replaces its timer, restarting its elapsed time and call count.
    // If that was the target's only entry, the record's count falls to zero and the new paused
    // argument takes effect.
    for (auto& t : _timers)
        if (!t->dead && t->target == target && t->key == key) killTimer(t.get());
    auto t = std::make_unique<Timer>();
    t->target = target;
    t->record = recordFor(target, paused);
    t->record->entries++;
    t->key = key;
    t->callback = std::move(callback);
    t->keepAlive = keepAlive;
    t->interval = std::max(0.0f, interval);
    t->delay = std::max(0.0f, delay);
    t->repeat = repeat;
    // A zero or negative delay skips the delay stage, so the first call then waits for the
    // interval.
    t->useDelay = delay > 0;
    _timers.push_back(std::move(t));
    if (!_updating) sweep();
}

void Scheduler::schedule(SchedulerFunc callback, const void* target, float interval, bool paused,
                         const std::string& key, Ref* keepAlive) {
    schedule(std::move(callback), target, interval, kRepeatForever, 0.0f, paused, key, keepAlive);
}

void Scheduler::scheduleOnce(SchedulerFunc callback, const void* target, float delay, bool paused,
                             const std::string& key, Ref* keepAlive) {
    // A repeat of 0 means one call, since repeat counts the calls after the first.
    schedule(std::move(callback), target, 0.0f, 0, delay, paused, key, keepAlive);
}

// Keeps the list sorted by ascending priority, with ties in scheduling order, so lower numbers run
// first.
void Scheduler::insertUpdate(std::unique_ptr<UpdateEntry> entry) {
    auto pos = std::upper_bound(_updates.begin(), _updates.end(), entry,
                                [](const std::unique_ptr<UpdateEntry>& a, const std::unique_ptr<UpdateEntry>& b) {
                                    if (a->priority != b->priority) return a->priority < b->priority;
                                    return a->order < b->order;
                                });
    _updates.insert(pos, std::move(entry));
}

void Scheduler::scheduleUpdate(SchedulerFunc callback, const void* target, int priority, bool paused, Ref* keepAlive) {
    if (!callback) return;
    for (auto* list : {&_updates, &_pendingUpdates})
        for (auto& u : *list)
            if (!u->dead && u->target == target) {
                // The entry already there keeps its callback and pause state, and the new
                // arguments are dropped. Only a different priority replaces it.
                if (u->priority == priority) return;  // already scheduled
                killUpdate(u.get());
            }
    auto u = std::make_unique<UpdateEntry>();
    u->target = target;
    u->record = recordFor(target, paused);
    u->record->entries++;
    u->callback = std::move(callback);
    u->keepAlive = keepAlive;
    u->priority = priority;
    u->order = _nextOrder++;
    // Inserting into the sorted list during a tick would shift the entries under update's index,
    // running one twice or out of turn.
    if (_updating)
        _pendingUpdates.push_back(std::move(u));
    else
        insertUpdate(std::move(u));
    if (!_updating) sweep();
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    for (auto& t : _timers)
        if (!t->dead && t->target == target && t->key == key) killTimer(t.get());
    if (!_updating) sweep();
}

void Scheduler::unscheduleUpdate(const void* target) {
    for (auto* list : {&_updates, &_pendingUpdates})
        for (auto& u : *list)
            if (!u->dead && u->target == target) killUpdate(u.get());
    if (!_updating) sweep();
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    auto it = _records.find(target);
    // The live count shows that there is nothing to kill without scanning the lists.
    if (it == _records.end() || it->second->entries == 0) return;
    for (auto& t : _timers)
        if (!t->dead && t->target == target) killTimer(t.get());
    for (auto* list : {&_updates, &_pendingUpdates})
        for (auto& u : *list)
            if (!u->dead && u->target == target) killUpdate(u.get());
    if (!_updating) sweep();
}

// Updates at PRIORITY_SYSTEM survive, but timers have no such exemption.
void Scheduler::unscheduleAll() {
    for (auto& t : _timers) killTimer(t.get());
    for (auto* list : {&_updates, &_pendingUpdates})
        for (auto& u : *list)
            if (u->priority != PRIORITY_SYSTEM) killUpdate(u.get());
    if (!_updating) sweep();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    for (const auto& t : _timers)
        if (!t->dead && t->target == target && t->key == key) return true;
    return false;
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    for (const auto* list : {&_updates, &_pendingUpdates})
        for (const auto& u : *list)
            if (!u->dead && u->target == target) return true;
    return false;
}

// Pausing a target without a record does nothing and is not remembered for later scheduling.
// During a tick it affects the entries not yet reached.
void Scheduler::pauseTarget(const void* target) {
    auto it = _records.find(target);
    if (it != _records.end()) it->second->paused = true;
}

void Scheduler::resumeTarget(const void* target) {
    auto it = _records.find(target);
    if (it != _records.end()) it->second->paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const {
    auto it = _records.find(target);
    return it != _records.end() && it->second->paused;
}

void Scheduler::performFunctionInMainThread(std::function<void()> fn) { MainQueue::getInstance().post(std::move(fn)); }

// Counts live entries only, as dead ones may remain in the list until the tick ends.
size_t Scheduler::timerCount() const {
    return static_cast<size_t>(std::count_if(_timers.begin(), _timers.end(), [](const auto& t) { return !t->dead; }));
}

size_t Scheduler::updateCount() const {
    size_t n = 0;
    for (const auto* list : {&_updates, &_pendingUpdates})
        for (const auto& u : *list)
            if (!u->dead) ++n;
    return n;
}

// Advances one timer and makes the calls that are due. The timer outlives its own callback, even
// if that unschedules it, because nothing is swept during a tick.
void Scheduler::runTimer(Timer* t, float dt) {
    t->elapsed += dt;
    auto fire = [&](double arg) {
        KeepAlive hold(t->keepAlive);
        t->timesExecuted++;
        // With a repeat of 2, the third call is the last, as 3 > 2. A delayed first call is
        // counted as well.
        bool last = t->repeat != kRepeatForever && t->timesExecuted > t->repeat;
        // A finished timer is marked before its last call, so that the callback sees it unscheduled
        // and may schedule the same key again.
        if (last) killTimer(t);
        t->callback(static_cast<float>(arg));
        return !last;
    };
    if (t->useDelay) {
        if (t->elapsed + kTimeEpsilon < t->delay) return;
        // The overshoot carries over: with a delay of 1 and 1.25 elapsed, the callback receives 1
        // and 0.25 goes towards the next call.
        t->elapsed -= t->delay;
        t->useDelay = false;
        fire(t->delay);
        return;  // the interval counts from the next tick on
    }
    // Without an interval there is one call per tick, given all the time since the last call.
    if (t->interval <= 0) {
        double e = t->elapsed;
        t->elapsed = 0;
        fire(e);
        return;
    }
    // A long tick is caught up in steps: an interval of 0.5 and 1.25 elapsed give two calls of 0.5
    // and leave 0.25. Death and pause are checked again each time because the callback may cause
    // either. The epsilon lets a sum just short of the interval through.
    while (!t->dead && !t->record->paused && t->elapsed + kTimeEpsilon >= t->interval) {
        t->elapsed -= t->interval;
        if (!fire(t->interval)) break;
    }
}

void Scheduler::update(float dt) {
    dt *= _timeScale;
    _updating = true;

    for (size_t i = 0; i < _updates.size(); ++i) {
        UpdateEntry* u = _updates[i].get();
        if (u->dead || u->record->paused) continue;
        KeepAlive hold(u->keepAlive);
        u->callback(dt);
    }

    // Taken after the updates have run, so timers they schedule already advance in this tick,
    // while those scheduled by timer callbacks wait for the next one.
    const size_t count = _timers.size();
    for (size_t i = 0; i < count; ++i) {
        Timer* t = _timers[i].get();
        if (t->dead || t->record->paused) continue;
        runTimer(t, dt);
    }

    _updating = false;
    for (auto& u : _pendingUpdates) insertUpdate(std::move(u));
    // The moved-from pointers are null and must be gone before sweep, which dereferences every
    // pending entry.
    _pendingUpdates.clear();
    sweep();
}

void Scheduler::sweep() {
    if (!_needsSweep) return;
    _needsSweep = false;
    _timers.erase(std::remove_if(_timers.begin(), _timers.end(), [](const auto& t) { return t->dead; }), _timers.end());
    _updates.erase(std::remove_if(_updates.begin(), _updates.end(), [](const auto& u) { return u->dead; }),
                   _updates.end());
    _pendingUpdates.erase(
        std::remove_if(_pendingUpdates.begin(), _pendingUpdates.end(), [](const auto& u) { return u->dead; }),
        _pendingUpdates.end());
    // Records go last, once the dead entries pointing to them have been erased. A pause flag is
    // lost with its record.
    for (auto it = _records.begin(); it != _records.end();) {
        if (it->second->entries == 0)
            it = _records.erase(it);
        else
            ++it;
    }
}

}  // namespace engine
