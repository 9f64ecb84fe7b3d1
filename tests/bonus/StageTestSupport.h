#pragma once
// Scripted draws for the stage games and the question-mark rows: the given uniform draws in order,
// then a fallback cycle (or 0 when there is none).
#include <cstddef>
#include <utility>
#include <vector>

#include "bonus/PrizeComposition.h"

namespace stagetest {

// The draw that makes a ladder index f (int(6u + 0.5)), and the one that makes the empty-stage
// rule's index 1..3 (int(2u + 0.5) + 1).
constexpr double ix(int f) { return f / 6.0; }
constexpr double g(int index) { return (index - 1) / 2.0; }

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
