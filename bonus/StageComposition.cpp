/*
 * Composes bonus games in advance from a target amount, a bet and a source of random draws. For
 * stage games, selectStageGame builds one prize ladder, lets makeStageGame fill the slots up to
 * ten times, keeps one attempt and recomputes the win from the stages that will be played. The
 * question-mark composition is separate and splits a base amount over three rows, then ranks them.
 * Nothing is stored between calls, but the order of draws matters: one draw more or less shifts
 * the results of those after it.
 */
#include "bonus/StageComposition.h"

#include <algorithm>
#include <cmath>

namespace {

// x + 0.5 with its fraction dropped toward zero.
double roundHalf(double x) { return std::trunc(x + 0.5); }

// A ladder index 0..6 from a draw: int(6u + 0.5), so 0 and 6 half as likely as the others.
int drawLadderIndex(const PrizeDrawSource& draw) {
    const int f = static_cast<int>(6.0 * draw() + 0.5);
    // The clamp keeps the index inside the ladder even if the source returns a value outside 0..1.
    return std::clamp(f, 0, kPrizeLadderSize - 1);
}

// The empty-stage rule: every slot holding 0 gets index 1..3 (int(2u + 0.5) + 1) and pays it.
void fillEmptyStage(std::array<int, kStageSlotCount>& stage, const PrizeLadder& ladder, double& total,
                    const PrizeDrawSource& draw) {
    // The frog is -1 and is skipped, while slots behind it that were not reached still hold 0 and
    // are filled: {0, -1, 0} gets two prizes. The total is not compared with the target here, so
    // it can end above it.
    for (int& slot : stage) {
        if (slot != 0) continue;
        slot = std::clamp(static_cast<int>(2.0 * draw() + 0.5), 0, 2) + 1;
        total += ladder[slot];
    }
}

}  // namespace

double stagePrizeStep(double bet) {
    if (bet >= 100) return 100;
    if (bet <= 10) return 10;
    if (bet <= 25) return 25;
    return 50;
}

PrizeLadder makeStageLadder(double target, double bet) {
    const double s = stagePrizeStep(bet);
    PrizeLadder p{};
    p[0] = 0;
    // Target 1000 and bet 10: 1000 x 0.125 / 1.75 / 10 is 7.14, rounded to 7, so p[6] is 70.
    // Halving down gives 35, 18, 9, 5 and 3; only p[6] is held to the bet's step.
    p[6] = s * roundHalf(target * 0.125 / 1.75 / s);
    for (int k = 5; k >= 1; --k) p[k] = roundHalf(p[k + 1] * 0.5);
    // In the same example 11 x (3 + 5) = 88 is below 950, so e becomes 30 and the two lowest
    // prizes 30 and 60.
    if (11.0 * (p[1] + p[2]) < 0.95 * target) {
        double e = 10.0 * roundHalf(target / 11.0 / 3.0 / 10.0);
        // A target of 160 rounds to 0 here; the minimum of 1 keeps the two lowest prizes above
        // zero.
        if (e < 1) e = 1;
        p[1] = e;
        p[2] = e + e;
    }
    // Going upwards matters, as each sum uses the entries just rebuilt: 30 and 60 lead to 90, 150,
    // 240 and 390. Without this the ladder would fall from 60 to 9.
    if (p[2] > p[3])
        for (int k = 3; k < kPrizeLadderSize; ++k) p[k] = p[k - 1] + p[k - 2];
    return p;
}

StageGame makeStageGame(double target, const PrizeLadder& ladder, const PrizeDrawSource& draw) {
    // A source stuck on used indexes must not hang the scene's set-up: after this many repeats
    // the first free index is taken.
    constexpr int kMaxRedraws = 100;
    StageGame game;
    for (int i = 0; i < kStageCountMax; ++i) {
        auto& stage = game.slots[i];
        double stageSum = 0;
        for (int j = 0; j < kStageSlotCount; ++j) {
            // Only the earlier slots of the current stage are searched, so an index can come back
            // in another stage.
            auto usedBefore = [&](int f) { return std::find(stage.begin(), stage.begin() + j, f) != stage.begin() + j; };
            int f = drawLadderIndex(draw);
            for (int redraw = 0; usedBefore(f); ++redraw) {
                if (redraw < kMaxRedraws) {
                    f = drawLadderIndex(draw);
                } else {
                    // At most two of the seven indexes are taken at this point, so the search for
                    // a free one ends inside the ladder.
                    f = 0;
                    while (usedBefore(f)) ++f;
                }
            }
            // The frog takes the place of the first prize that would push the total over the
            // target; a prize that reaches it exactly still fits. The rejected prize is not added.
            if (game.composedTotal + ladder[f] > target) {
                stage[j] = kStageFrog;
                game.stages = i + 1;
                if (stageSum == 0) fillEmptyStage(stage, ladder, game.composedTotal, draw);
                return game;
            }
            stage[j] = f;
            stageSum += ladder[f];
            game.composedTotal += ladder[f];
        }
        if (stageSum == 0) fillEmptyStage(stage, ladder, game.composedTotal, draw);
    }
    // Four full stages were placed without a frog, so this slot still holds a valid ladder index.
    // Its prize must come off the total before the frog overwrites the index.
    auto& last = game.slots[kStageCountMax - 1][0];
    game.composedTotal -= ladder[last];
    last = kStageFrog;
    game.stages = kStageCountMax;
    return game;
}

int frogStage(const StageSlots& slots) {
    for (int i = 0; i < kStageCountMax; ++i)
        for (int v : slots[i])
            if (v == kStageFrog) return i;
    return -1;
}

double stagePrizeSum(const StageSlots& slots, const PrizeLadder& ladder, int stages) {
    double sum = 0;
    // The bound keeps a larger stage count inside the array, and the frog's -1 must not be used as
    // a ladder index.
    for (int i = 0; i < std::min(stages, kStageCountMax); ++i)
        for (int v : slots[i])
            if (v >= 0 && v < kPrizeLadderSize) sum += ladder[v];
    return sum;
}

StageSelection selectStageGame(double target, double bet, StageFamily family, const PrizeDrawSource& draw) {
    constexpr int kAttempts = 10;
    StageSelection out;
    out.ladder = makeStageLadder(target, bet);
    double best = 0.5;
    int bestCount = -1;
    StageGame saved;
    StageGame last;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        last = makeStageGame(target, out.ladder, draw);
        out.attempts = attempt + 1;
        // Games shorter than three stages do not compete, though the last of them can still stand
        // when nothing is kept. The target test comes before the division below.
        if (last.stages < 3 || !(target > 0)) continue;
        // For target 1000, a total of 900 deviates by 0.1 and ends the search; 850 deviates by
        // 0.15 and is only remembered while further attempts run.
        const double d = std::fabs(target - last.composedTotal) / target;
        if (d <= 0.12) {
            out.game = last;
            out.stageCount = last.stages;
            out.outcome = StageSelection::kTaken;
            break;
        }
        if (family == StageFamily::kPalm ? d <= best : d < best) {
            saved = last;
            best = d;
            bestCount = last.stages;
        }
    }
    if (out.outcome != StageSelection::kTaken) {
        if (bestCount > 0) {
            out.game = saved;
            out.stageCount = bestCount;
            out.outcome = StageSelection::kSaved;
        } else {
            out.game = last;
            out.stageCount = family == StageFamily::kPalm ? kStageCountMax : 0;
            out.outcome = StageSelection::kLast;
        }
    }
    // The scene plays its stages up to the frog's; a wave scene without a stage count still plays
    // its first.
    const int frog = frogStage(out.game.slots);
    // A count of 4 with the frog in the second stage plays 2 stages; a count of 0 still plays 1.
    out.playedStages = std::max(1, std::min(out.stageCount, frog >= 0 ? frog + 1 : kStageCountMax));
    out.win = stagePrizeSum(out.game.slots, out.ladder, out.playedStages);
    return out;
}

QuestionMarkGame composeQuestionMarkGame(double target, double bet, bool volcano, const PrizeDrawSource& draw) {
    QuestionMarkGame game;
    // The volcano spends one draw before the row draws. Target 1000 gives a base of 250 when
    // fourfold and 500 otherwise, so base times multiplier is the target again.
    if (volcano) {
        game.fourfold = draw() < 0.5;
        game.base = 0.5 * target;
        if (game.fourfold) game.base *= 0.5;
    } else {
        game.base = target;
    }
    const double s = stagePrizeStep(bet);
    auto toStep = [s](double a) { return s * std::trunc(a / s + 0.5); };
    const double b = game.base;
    const double a0 = toStep(b * (0.2 + 0.2 * draw()));
    const double a1 = toStep(b * (0.2 + 0.2 * draw()));
    const double r = b - a0 - a1;
    // The third row gets at least one step, so the sum can exceed the base. With base 1000, step
    // 10 and draws 0.5 and 0.25 the rows are 300, 250 and 450.
    const double a2 = r < s ? s : toStep(r);
    game.prizeAmounts = {a0, a1, a2};
    game.composedTotal = a0 + a1 + a2;

    // The rank codes pick each row's coin picture; every row pays its own amount.
    const auto& a = game.prizeAmounts;
    const int L = static_cast<int>(std::min_element(a.begin(), a.end()) - a.begin());
    const int M = static_cast<int>(std::max_element(a.begin(), a.end()) - a.begin());
    game.prizeCodes[M] = 6;
    game.rankedPrizes[6 - 4] = a[M];
    // All three rows are equal; the amounts for codes 4 and 5 stay 0.
    if (L == M || a[L] == a[M]) {
        game.prizeCodes = {6, 6, 6};
        return game;
    }
    bool middle = false;
    for (int i = 0; i < kQuestionRows; ++i) {
        // With three rows at most one lies strictly between the extremes: 300, 250, 450 gets the
        // codes 5, 4, 6.
        if (a[i] != a[L] && a[i] != a[M]) {
            game.prizeCodes[i] = 5;
            game.rankedPrizes[5 - 4] = a[i];
            middle = true;
        }
    }
    if (middle) {
        game.prizeCodes[L] = 4;
        game.rankedPrizes[4 - 4] = a[L];
    } else {
        // Without a middle amount code 4 is not used and each row except M gets 5: 300, 300, 450
        // becomes 5, 5, 6.
        game.prizeCodes[L] = 5;
        game.rankedPrizes[5 - 4] = a[L];
        for (int i = 0; i < kQuestionRows; ++i)
            if (i != L && i != M) game.prizeCodes[i] = 5;
    }
    return game;
}
