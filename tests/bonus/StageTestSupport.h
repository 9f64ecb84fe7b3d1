#pragma once
// Scripted draws for the stage games and the question-mark rows: the given uniform draws in order,
// then a fallback cycle (or 0 when there is none).
#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

#include "bonus/PrizeComposition.h"

namespace stagetest {

// The draw that makes a ladder index f (int(6u + 0.5)), and the one that makes the empty-stage
// rule's index 1..3 (int(2u + 0.5) + 1).
constexpr double ix(int f) { return f / 6.0; }
constexpr double g(int index) { return (index - 1) / 2.0; }

// Attempts of T 3300 with a bet of 50 (ladder 0, 100, 200, 300, 500, 800, 1300), as draws.
// kFallback cycled makes every attempt [6 5 4] and then the frog first with 300 and 200 after it:
// two stages, passed over.
inline const std::vector<double> kFallback = {ix(6), ix(5), ix(4)};
inline const std::vector<double> kShort = {ix(6), ix(5), ix(4), ix(3), ix(5)};  // two stages, 2900
inline const std::vector<double> kTaken = {ix(6), ix(1), ix(2), ix(5), ix(2), ix(1), ix(3), ix(4)};  // 3 stages, 3000
inline const std::vector<double> kSavedA = {ix(6), ix(1), ix(0), ix(1), ix(2), ix(0),
                                            ix(1), ix(0), ix(2), ix(1), ix(2), ix(0)};  // 4 stages, 2200
inline const std::vector<double> kSavedB = {ix(6), ix(0), ix(1), ix(1), ix(2), ix(0),
                                            ix(1), ix(0), ix(2), ix(1), ix(2), ix(0)};  // the same sum

inline std::vector<double> joined(std::initializer_list<std::vector<double>> parts) {
    std::vector<double> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

class StageDraws {
public:
    explicit StageDraws(std::vector<double> draws, std::vector<double> fallback = {})
        : _draws(std::move(draws)), _fallback(std::move(fallback)) {}
    PrizeDrawSource source() {
        return [this] {
            const size_t i = _used++;
            if (i < _draws.size()) return _draws[i];
            return _fallback.empty() ? 0.0 : _fallback[(i - _draws.size()) % _fallback.size()];
        };
    }
    size_t used() const { return _used; }

private:
    std::vector<double> _draws;
    std::vector<double> _fallback;
    size_t _used = 0;
};

}  // namespace stagetest
