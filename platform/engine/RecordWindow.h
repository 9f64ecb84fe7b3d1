#pragma once
// The last N entries of a record that would otherwise grow for as long as the program runs (the
// recorded audio calls, the recorded Java calls), with the count of everything ever recorded.
// A limit of kKeepAll keeps the whole record (tests that read all of it); a limit of 0 keeps
// only the count.
#include <cstddef>
#include <deque>
#include <limits>
#include <utility>
#include <vector>

namespace engine {

template <typename T>
class RecordWindow {
public:
    static constexpr size_t kKeepAll = std::numeric_limits<size_t>::max();

    explicit RecordWindow(size_t limit) : _limit(limit) {}

    void push(T entry) {
        ++_total;
        if (_limit == 0) return;
        if (_entries.size() >= _limit) _entries.pop_front();
        _entries.push_back(std::move(entry));
    }
    // A smaller limit drops the oldest entries at once.
    void setLimit(size_t limit) {
        _limit = limit;
        while (_entries.size() > _limit) _entries.pop_front();
    }
    size_t limit() const { return _limit; }
    // Entries ever pushed since the last clear, kept or dropped.
    size_t total() const { return _total; }
    const std::deque<T>& entries() const { return _entries; }
    std::vector<T> toVector() const { return std::vector<T>(_entries.begin(), _entries.end()); }
    void clear() {
        _entries.clear();
        _entries.shrink_to_fit();
        _total = 0;
    }

private:
    size_t _limit;
    size_t _total = 0;
    std::deque<T> _entries;
};

}  // namespace engine
