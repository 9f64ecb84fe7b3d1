// The return of the line game worked out in closed form from the per-reel symbol probabilities
// and the pay table, against the evaluator's average payout over every combination of reel stops.
// No sampling: the two must agree to rounding, for each alignment mode.
#include <gtest/gtest.h>

#include <cmath>

#include "catalogue/Globals.h"
#include "slot/math/LineEvaluation.h"
#include "slot/math/VorskDistribution.h"
#include "tests/slot/ReelRuleBuilder.h"

namespace {

constexpr int kRegular[] = {kSymbolL1, kSymbolL2, kSymbolH1};

struct ReelProbabilities {
    double p[kReelCount][kSymbolIdCount]{};
};

ReelProbabilities probabilities(const std::vector<std::vector<int>>& table) {
    ReelProbabilities r;
    const double n = static_cast<double>(table.size());
    for (const auto& row : table)
        for (int i = 0; i < kReelCount; ++i) r.p[i][row[i]] += 1.0 / n;
    return r;
}

double pay(const PayoutTable& t, int sym, int count) { return std::trunc(t.value(sym, count)); }

// Expected payout of one line, in line-bet units, with every winning symbol paying.
double closedFormReturn(const ReelProbabilities& q, const PayoutTable& t, int mode) {
    auto S = [&](int sym, int i) { return q.p[i][sym] + q.p[i][kSymbolWild]; };
    auto W = [&](int i) { return q.p[i][kSymbolWild]; };
    auto A = [&](int sym, int i) { return 1.0 - q.p[i][sym]; };
    double e = 0.0;

    if (mode == 2) {
        // Joint distribution of (own count, wild count) over the five reels, per symbol.
        for (int x : kRegular) {
            double dp[6][6] = {};
            dp[0][0] = 1.0;
            for (int i = 0; i < kReelCount; ++i) {
                double next[6][6] = {};
                for (int a = 0; a <= i; ++a)
                    for (int w = 0; w + a <= i; ++w) {
                        next[a + 1][w] += dp[a][w] * q.p[i][x];
                        next[a][w + 1] += dp[a][w] * W(i);
                        next[a][w] += dp[a][w] * (1.0 - q.p[i][x] - W(i));
                    }
                std::copy(&next[0][0], &next[0][0] + 36, &dp[0][0]);
            }
            for (int a = 1; a <= 5; ++a)
                for (int w = 0; a + w <= 5; ++w)
                    if (a + w >= 3) e += dp[a][w] * pay(t, x, a + w);
        }
        // The wild: its own count; five wilds pay its value for five.
        double wd[6] = {1.0};
        for (int i = 0; i < kReelCount; ++i) {
            double next[6] = {};
            for (int w = 0; w <= i; ++w) {
                next[w + 1] += wd[w] * W(i);
                next[w] += wd[w] * (1.0 - W(i));
            }
            std::copy(next, next + 6, wd);
        }
        for (int w = 3; w <= 5; ++w) e += wd[w] * pay(t, kSymbolWild, w);
        return e;
    }

    for (int x : kRegular) {
        // Left run of {x, wild} of exactly k, with x somewhere on the line.
        for (int k = 3; k <= 5; ++k) {
            double run = 1.0, absent = 1.0;
            for (int i = 0; i < k; ++i) {
                run *= S(x, i);
                absent *= W(i);
            }
            if (k < 5) {
                run *= 1.0 - S(x, k);
                absent *= 1.0 - S(x, k);
                for (int i = k + 1; i < 5; ++i) absent *= A(x, i);
            }
            e += pay(t, x, k) * (run - absent);
        }
        if (mode == 1) {
            // Right run of exactly k (the left run then has fewer than three).
            for (int k = 3; k <= 4; ++k) {
                const int before = 4 - k;
                double run = 1.0 - S(x, before), absent = 1.0 - S(x, before);
                for (int i = before + 1; i < 5; ++i) {
                    run *= S(x, i);
                    absent *= W(i);
                }
                for (int i = 0; i < before; ++i) absent *= A(x, i);
                e += pay(t, x, k) * (run - absent);
            }
        }
    }
    // The wild's own run.
    for (int k = 3; k <= 5; ++k) {
        double run = 1.0;
        for (int i = 0; i < k; ++i) run *= W(i);
        if (k < 5) run *= 1.0 - W(k);
        e += pay(t, kSymbolWild, k) * run;
    }
    if (mode == 1) {
        for (int k = 3; k <= 4; ++k) {
            const int before = 4 - k;
            double run = 1.0 - W(before);
            for (int i = before + 1; i < 5; ++i) run *= W(i);
            e += pay(t, kSymbolWild, k) * run;
        }
    }
    return e;
}

}  // namespace

TEST(LineReturnEnumeration, EvaluatorMatchesClosedFormInEveryMode) {
    slottest::ReelRules rules;
    rules.table = {
        "L1-H1-L1-W1-L2", "H1-W1-L2-L1-H1", "W1-L1-H1-H1-L1", "L2-L2-W1-L2-W1",
        "F1-H1-L1-JL-L1", "L1-L1-F1-W1-H1", "W1-W1-W1-H1-W1",
    };
    rules.payouts = {{"L1", {0, 0, 2, 5, 20}},   {"L2", {0, 0, 3, 7, 25}},   {"H1", {0, 0, 4, 12.5, 40.7}},
                     {"W1", {0, 0, 10, 30, 100}}, {"F1", {0, 0, 50, 50, 50}}, {"B1", {0, 0, 50, 50, 50}}};
    rules.steps = {{"1-1-1-1-1", "2-2-2-2-2", "3-3-3-3-3", "4-4-4-4-4"}, {"1-2-3-4-3", "4-3-2-1-2", "2-1-1-1-2"}};

    vorsk_distribution d(1);
    d.load_from_dictionary(rules.build());
    ASSERT_EQ(d.load_state, 2) << d.load_error;
    bet_hand hand;
    hand.load_lines(d.line_patterns);
    hand.bet_set(3);
    const int lines = hand.number_of_played_lines();
    ASSERT_EQ(lines, 7);
    const ReelProbabilities q = probabilities(d.distribution);
    const int n = static_cast<int>(d.distribution.size());

    for (int mode = 0; mode <= 2; ++mode) {
        int64_t total = 0;
        int64_t combinations = 0;
        std::vector<line_win> wins;
        int s[5];
        for (s[0] = 0; s[0] < n; ++s[0])
            for (s[1] = 0; s[1] < n; ++s[1])
                for (s[2] = 0; s[2] < n; ++s[2])
                    for (s[3] = 0; s[3] < n; ++s[3])
                        for (s[4] = 0; s[4] < n; ++s[4]) {
                            SlotField field;
                            for (int i = 0; i < 5; ++i)
                                for (int j = 0; j < 4; ++j) field[j][i] = d.distribution[(s[i] + j) % n][i];
                            wins.clear();
                            total += hand.evaluate_finished_bet(field, d.payouts, wins, PlayModes{mode, 1});
                            ++combinations;
                        }
        const double measured = static_cast<double>(total) / static_cast<double>(combinations) / lines;
        const double expected = closedFormReturn(q, d.payouts, mode);
        EXPECT_NEAR(measured, expected, 1e-12) << "mode " << mode;
        EXPECT_GT(expected, 0.1) << "mode " << mode;  // the fixture pays in every mode
    }
}
