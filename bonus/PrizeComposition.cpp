/*
 * Turns a target win into prize values and a random pick sequence that aims to pay close to it.
 * The unit scales the ladder, an attempt adds up ladder prizes until it passes the target, and the
 * selection keeps the attempt with the smallest relative error. The ladder must be built from the
 * same target and rules, since nothing here checks that.
 */
#include "bonus/PrizeComposition.h"

#include <cmath>

#include "engine/Random.h"

PrizeDrawSource mainGeneratorDraws() {
    return [] { return engine::Random::uniform(); };
}

double prizeUnit(double target, const PrizeRules& rules) {
    if (!(rules.unitDivisor != 0)) return 0;
    // T = 1000 with divisor 8 gives 12.5 + 0.5 = 13, so u = 130. A positive T below 40 gives u = 0
    // and prizes of nothing.
    return 10.0 * std::trunc(target / rules.unitDivisor / 10.0 + 0.5);
}

PrizeLadder makePrizeLadder(double target, const PrizeRules& rules) {
    const double u = prizeUnit(target, rules);
    PrizeLadder ladder{};
    ladder[0] = rules.firstEntry * u;
    ladder[1] = 0.5 * u;
    ladder[2] = 1.5 * u;
    for (int k = 3; k < kPrizeLadderSize; ++k) ladder[k] = ladder[k - 1] + ladder[k - 2];
    return ladder;
}

ComposedGame composeOneGame(double target, const PrizeLadder& ladder, const PrizeRules& rules,
                            const PrizeDrawSource& draw) {
    const int draws = rules.draws < 0 ? 0 : rules.draws;
    ComposedGame game;
    // Entries after the frog stay 0, which is also a ladder index, so a reader must stop at the
    // frog.
    game.sequence.assign(static_cast<size_t>(draws) + 1, 0);
    for (int i = 0; i < draws; ++i) {
        int k = static_cast<int>(5.0 * draw() + 1.0);
        // A draw source that strays outside [0, 1) still picks one of the five drawable prizes.
        if (k < 1) k = 1;
        if (k > 5) k = 5;
        game.total += ladder[k];
        game.sequence[i] = k;
        // Reaching T exactly does not end the picks. With u = 130 and T = 1000, picks 5, 3, 1 add
        // 715 + 260 + 65 = 1040 and stop with count 3.
        if (game.total > target) {
            game.sequence[i + 1] = kFrogPick;
            game.count = i + 1;
            return game;
        }
    }
    game.sequence[draws] = kFrogPick;
    game.count = draws + 1;
    return game;
}

ComposedGame composeBestGame(double target, const PrizeLadder& ladder, const PrizeRules& rules,
                             const PrizeDrawSource& draw) {
    double bestError = rules.startingError;
    bool remembered = false;
    ComposedGame best;
    ComposedGame last;
    for (int attempt = 0; attempt < rules.attempts; ++attempt) {
        last = composeOneGame(target, ladder, rules, draw);
        if (!(target > 0)) continue;
        const double error = std::fabs(target - last.total) / target;
        if (error < bestError && last.count >= rules.minCount && last.count <= rules.maxCount) {
            best = last;
            bestError = error;
            remembered = true;
        }
    }
    if (remembered) return best;
    // With no attempts allowed, one game is still composed, so the sequence is not empty.
    if (rules.attempts <= 0) last = composeOneGame(target, ladder, rules, draw);
    return last;
}

std::string prizeFrameName(int ladderIndex) {
    if (ladderIndex >= 1 && ladderIndex <= 6) return "coins" + std::to_string(ladderIndex);
    if (ladderIndex == kFrogPick) return "bg_frog1";
    return "";
}
