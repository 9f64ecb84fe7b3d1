// Payline evaluation: the alignment modes, wilds, the best-symbol rule, five wilds, scatters and
// the jackpot symbol's own run; bet steps and played lines.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "catalogue/Globals.h"
#include "slot/math/LineEvaluation.h"
#include "tests/slot/ReelRuleBuilder.h"

namespace {

// An expected win in plain vectors, which compare directly with toVector() of a line_win.
struct Rec {
    int symbol;
    int count;
    // Reels of the run in the order it is read, so a run from the right lists 4, 3, 2. Wilds that
    // complete the run are included.
    std::vector<int> positions;
    // Reels that hold a wild. They need not be part of the run: a jackpot pair on reels 0 and 1
    // still lists a wild on reel 2. Five wilds list all their reels here and none as positions,
    // while a shorter run of wilds does the reverse.
    std::vector<int> jokers;
    int64_t payout;
};

// Writes the records out in order. It serves as the failure message and also as the way to compare
// two lists of wins as a whole; the pattern is not part of the text.
std::string describe(const std::vector<line_win>& wins) {
    std::ostringstream o;
    for (const auto& w : wins) {
        o << "{sym " << w.symbol << " count " << w.count << " pos";
        for (int p : w.symbol_positions.toVector()) o << ' ' << p;
        o << " jok";
        for (int p : w.joker_positions.toVector()) o << ' ' << p;
        o << " pay " << w.payout << "} ";
    }
    return o.str();
}

// Entry i of a row is the payout for i + 1 symbols, so H1 pays 2 for three, 10 for four and 40 for
// five. Free spin and bonus have real payouts here on purpose: the scatter cases then show that
// the evaluation refuses them, not that their rows are empty. The jackpot pays from two symbols
// on.
PayoutTable basePayouts() {
    PayoutTable p;
    p.setRow(kSymbolL1, {0, 0, 1, 2, 5});
    p.setRow(kSymbolL2, {0, 0, 1, 3, 6});
    p.setRow(kSymbolL4, {0, 0, 1, 3, 7});
    p.setRow(kSymbolH1, {0, 0, 2, 10, 40});
    p.setRow(kSymbolH2, {0, 0, 8, 20, 60});
    p.setRow(kSymbolH3, {0, 0, 3, 6, 30});
    p.setRow(kSymbolWild, {0, 0, 5, 10, 50});
    p.setRow(kSymbolFreeSpin, {0, 0, 5, 10, 20});
    p.setRow(kSymbolBonus, {0, 0, 5, 10, 20});
    p.setRow(kSymbolJackpot, {0, 7, 9, 11, 13});
    return p;
}

constexpr int L1 = kSymbolL1, L2 = kSymbolL2, L4 = kSymbolL4, H1 = kSymbolH1, H2 = kSymbolH2, H3 = kSymbolH3,
              W1 = kSymbolWild, F1 = kSymbolFreeSpin, B1 = kSymbolBonus, JL = kSymbolJackpot;

struct Case {
    const char* name;
    // 0 reads a run from reel 0, 1 also pays a run read from reel 4 down, and 2 counts the symbol
    // anywhere on the line.
    int mode;
    // 0 keeps the best symbol of the line, 1 records every symbol that wins.
    int payType;
    std::array<int, 5> line;
    // Rows that replace those of basePayouts() for this case; an empty row leaves the symbol
    // without payouts.
    std::vector<std::pair<int, std::vector<double>>> payoutEdits;
    std::vector<Rec> expected;
};

}  // namespace

TEST(LineEvaluation, EdgeCaseTable) {
    // Example for W1 W1 W1 H1 H2: with the wilds, H1 has four and pays 10, H2 has three and pays
    // 8, and the wilds alone pay 5. Pay type 0 records H1 only, pay type 1 records all three for a
    // sum of 23. If H2's three also pay 10, H1 stays, because an equal value does not replace the
    // earlier symbol.
    const Case cases[] = {
        {"wild fills a left run of four", 0, 0, {H1, H1, W1, H1, L2}, {}, {{H1, 4, {0, 1, 2, 3}, {2}, 10}}},
        {"broken left run, mode 0", 0, 0, {L1, L1, H2, L1, L1}, {}, {}},
        {"broken right run, mode 1", 1, 0, {L1, L1, H2, L1, L1}, {}, {}},
        {"anywhere, mode 2", 2, 0, {L1, L1, H2, L1, L1}, {}, {{L1, 4, {0, 1, 3, 4}, {}, 2}}},
        {"right run read from reel 4", 1, 0, {H3, L4, H3, H3, H3}, {}, {{H3, 3, {4, 3, 2}, {}, 3}}},
        {"right run through a wild", 1, 0, {L2, H1, W1, H1, H1}, {}, {{H1, 4, {4, 3, 2, 1}, {2}, 10}}},
        {"mode 0 ignores a right run", 0, 0, {H3, L4, H3, H3, H3}, {}, {}},
        {"best symbol takes the wilds", 0, 0, {W1, W1, W1, H1, H2}, {}, {{H1, 4, {0, 1, 2, 3}, {0, 1, 2}, 10}}},
        {"tie keeps the lower id", 0, 0, {W1, W1, W1, H1, H2}, {{H2, {0, 0, 10, 20, 60}}},
         {{H1, 4, {0, 1, 2, 3}, {0, 1, 2}, 10}}},
        {"every winning symbol pays", 0, 1, {W1, W1, W1, H1, H2}, {},
         {{H1, 4, {0, 1, 2, 3}, {0, 1, 2}, 10}, {H2, 3, {0, 1, 2}, {0, 1, 2}, 8}, {W1, 3, {0, 1, 2}, {}, 5}}},
        // The best value is kept truncated: 2.5 counts as 2, so a later 2.2 replaces it.
        {"a later 2.2 replaces a best of 2.5", 0, 0, {W1, W1, W1, L1, L2},
         {{L1, {0, 0, 0, 2.5}}, {L2, {0, 0, 2.2}}, {W1, {}}}, {{L2, 3, {0, 1, 2}, {0, 1, 2}, 2}}},
        {"a later 1.9 does not replace a best of 2.5", 0, 0, {W1, W1, W1, L1, L2},
         {{L1, {0, 0, 0, 2.5}}, {L2, {0, 0, 1.9}}, {W1, {}}}, {{L1, 4, {0, 1, 2, 3}, {0, 1, 2}, 2}}},
        {"a higher later value replaces", 0, 0, {W1, W1, W1, L1, L2}, {{L1, {0, 0, 0, 2.2}}, {L2, {0, 0, 2.5}}, {W1, {}}},
         {{L2, 3, {0, 1, 2}, {0, 1, 2}, 2}}},
        {"five wilds paying nothing", 0, 0, {W1, W1, W1, W1, W1}, {{W1, {0, 0, 5, 10, 0}}},
         {{W1, 5, {}, {0, 1, 2, 3, 4}, 0}}},
        {"five wilds without a wild row", 2, 1, {W1, W1, W1, W1, W1}, {{W1, {}}}, {{W1, 5, {}, {0, 1, 2, 3, 4}, 0}}},
        {"five wilds", 1, 1, {W1, W1, W1, W1, W1}, {}, {{W1, 5, {}, {0, 1, 2, 3, 4}, 50}}},
        {"wild run of three", 0, 0, {W1, W1, W1, L1, L2}, {{L1, {}}, {L2, {}}}, {{W1, 3, {0, 1, 2}, {}, 5}}},
        {"free-spin scatters never pay", 2, 1, {F1, F1, F1, F1, F1}, {}, {}},
        {"bonus scatters never pay", 1, 0, {B1, B1, B1, W1, B1}, {}, {}},
        {"scatters with wilds", 0, 1, {F1, W1, F1, W1, F1}, {}, {}},
        {"jackpot runs over its own reels", 0, 0, {JL, JL, W1, L1, L2}, {}, {{JL, 2, {0, 1}, {2}, 7}}},
        {"jackpot paying nothing for two", 0, 0, {JL, JL, W1, L1, L2}, {{JL, {0, 0, 9}}}, {}},
        {"jackpot right run, mode 1", 1, 0, {L1, W1, L2, JL, JL}, {}, {{JL, 2, {4, 3}, {1}, 7}}},
        {"jackpot with a gap fails", 0, 0, {JL, W1, JL, W1, L2}, {}, {}},
        {"fractional payout truncates", 0, 1, {H2, H2, H2, L1, L2}, {{H2, {0, 0, 1.9}}}, {{H2, 3, {0, 1, 2}, {}, 1}}},
        {"payout below one keeps the record", 0, 1, {H2, H2, H2, L1, L2}, {{H2, {0, 0, 0.5}}},
         {{H2, 3, {0, 1, 2}, {}, 0}}},
        {"count above the row pays nothing", 0, 0, {H2, H2, H2, H2, L2}, {{H2, {0, 0, 8}}}, {}},
    };
    for (const Case& c : cases) {
        PayoutTable pay = basePayouts();
        // The whole row is replaced, not merged. With {0, 0, 8} there is no entry for four
        // symbols, so a run of four pays nothing and does not fall back to the payout for three.
        for (const auto& [sym, row] : c.payoutEdits) pay.setRow(sym, row);
        // The other rows are filled with L4, which pays for five, so reading a wrong row would
        // show up as an extra win.
        SlotField field{};
        for (int r = 0; r < 4; ++r)
            for (int i = 0; i < 5; ++i) field[r][i] = L4;
        // Row index 1 is the row the pattern 2-2-2-2-2 names: patterns count from 1, the field and
        // the recorded pattern from 0.
        for (int i = 0; i < 5; ++i) field[1][i] = c.line[i];

        int64_t expectedSum = 0;
        for (const Rec& e : c.expected) expectedSum += e.payout;

        // The single line...
        line_bet line("2-2-2-2-2");
        std::vector<line_win> direct;
        const int64_t sum = line.evaluate(field, pay, direct, PlayModes{c.mode, c.payType});
        EXPECT_EQ(sum, expectedSum) << c.name << ": " << describe(direct);
        // ASSERT, because the loop below indexes the expected records by the same k.
        ASSERT_EQ(direct.size(), c.expected.size()) << c.name << ": " << describe(direct);
        for (size_t k = 0; k < direct.size(); ++k) {
            const line_win& w = direct[k];
            const Rec& e = c.expected[k];
            EXPECT_EQ(w.symbol, e.symbol) << c.name;
            EXPECT_EQ(w.count, e.count) << c.name;
            EXPECT_EQ(w.symbol_positions.toVector(), e.positions) << c.name;
            EXPECT_EQ(w.joker_positions.toVector(), e.jokers) << c.name;
            EXPECT_EQ(w.payout, e.payout) << c.name;
            EXPECT_EQ(w.pattern.toVector(), (std::vector<int>{1, 1, 1, 1, 1})) << c.name;
        }
        // ... and the same line played in a hand give the same records.
        playlinesCount = 4;
        // The hand takes its lines as steps, here one step with one line, and its quicker ways
        // through a line must not change the records.
        bet_hand hand;
        hand.load_lines({{"2-2-2-2-2"}});
        std::vector<line_win> viaHand;
        EXPECT_EQ(hand.evaluate_finished_bet(field, pay, viaHand, PlayModes{c.mode, c.payType}), expectedSum) << c.name;
        EXPECT_EQ(describe(viaHand), describe(direct)) << c.name;
    }
}

TEST(LineEvaluation, HandUsesTheGlobalModesAndStepOrder) {
    slottest::ReelRules r;
    r.steps = {{"1-1-1-1-1", "2-2-2-2-2"}, {"4-4-4-4-4"}, {}, {"3-3-3-3-3", "1-2-3-4-4"}, {"2-1-2-1-2"}};
    r.paylines = 2;
    r.multipleWins = 1;
    vorsk_distribution d(1);
    d.load_from_dictionary(r.build());
    ASSERT_EQ(d.load_state, 2) << d.load_error;
    bet_hand hand;
    hand.load_lines(d.line_patterns);
    // Writes the modes into the globals payLinesMode and payType. The evaluation below passes no
    // modes and so runs with these.
    EXPECT_TRUE(hand.load_playmodes(r.build()));
    EXPECT_EQ(payLinesMode, 2);
    EXPECT_EQ(payType, 1);
    ASSERT_EQ(hand.bet_sets.size(), 4u);  // the empty step is dropped

    // Steps outside the list are clamped: 7 becomes 3, the last one, and -2 becomes 0. Played
    // lines add up over the steps to the chosen one: 2 + 1 + 2 + 1 = 6 for step 3, 2 for step 0
    // and 2 + 1 = 3 for step 1.
    hand.bet_set(7);
    EXPECT_EQ(hand.current_bet_set, 3);
    EXPECT_EQ(hand.number_of_played_lines(), 6);
    hand.bet_set(-2);
    EXPECT_EQ(hand.current_bet_set, 0);
    EXPECT_EQ(hand.number_of_played_lines(), 2);
    hand.bet_set(1);
    EXPECT_EQ(hand.number_of_played_lines(), 3);

    // Row 1 all H1 (anywhere mode pays it), row 4 L1 x3.
    SlotField field{};
    for (int i = 0; i < 5; ++i) {
        field[0][i] = kSymbolH1;
        field[1][i] = kSymbolL4;
        field[2][i] = kSymbolH5;
        field[3][i] = i < 3 ? kSymbolL1 : kSymbolH5;
    }
    std::vector<line_win> wins;
    // Step 1 plays rows 1, 2 and 4. Five H1 pay 40, three L1 pay 1, and the row of L4 is expected
    // to add nothing under the builder's payouts. The wins come in the order of the lines.
    EXPECT_EQ(hand.evaluate_finished_bet(field, d.payouts, wins), 40 + 1);
    ASSERT_EQ(wins.size(), 2u);
    EXPECT_EQ(wins[0].symbol, kSymbolH1);
    EXPECT_EQ(wins[1].symbol, kSymbolL1);
    EXPECT_EQ(wins[1].pattern.toVector(), (std::vector<int>{3, 3, 3, 3, 3}));
}

TEST(LineEvaluation, StepsOfFiveLinesPlayTwenty) {
    playlinesCount = 4;
    // Four steps with the same five lines. Repeated lines are not merged, so the last step plays 4
    // x 5 = 20.
    std::vector<std::vector<std::string>> steps(4, {"1-1-1-1-1", "2-2-2-2-2", "3-3-3-3-3", "4-4-4-4-4", "1-2-3-2-1"});
    bet_hand hand;
    hand.load_lines(steps);
    hand.bet_set(3);
    EXPECT_EQ(hand.number_of_played_lines(), 20);
}

TEST(LineEvaluation, HandDropsLinesOutsideTheField) {
    // Must be set before load_lines, which checks the patterns against it.
    playlinesCount = 3;
    bet_hand hand;
    // With three rows, the first step loses the line on row 4, the one with row 0 and the one with
    // six reels, which leaves two. The second step loses its only line and is dropped as a whole.
    hand.load_lines({{"1-1-1-1-1", "4-4-4-4-4", "0-1-1-1-1", "1-1-1-1-1-1", "3-3-3-3-3"}, {"4-1-1-1-1"}});
    ASSERT_EQ(hand.bet_sets.size(), 1u);
    EXPECT_EQ(hand.bet_sets[0].size(), 2u);
    // The count is a global shared with the other tests, so it goes back to four rows.
    playlinesCount = 4;
}

TEST(LineEvaluation, ShortPatternReadsOnlyItsReels) {
    PayoutTable pay = basePayouts();
    SlotField field{};
    // All five reels hold H1, so a line that read past its third reel would count five and pay 40
    // instead of 2.
    for (int i = 0; i < 5; ++i) field[0][i] = kSymbolH1;
    line_bet line("1-1-1");
    std::vector<line_win> wins;
    EXPECT_EQ(line.evaluate(field, pay, wins, PlayModes{1, 0}), 2);
    ASSERT_EQ(wins.size(), 1u);
    EXPECT_EQ(wins[0].count, 3);
    // The highest row the line uses, counted from 0.
    EXPECT_EQ(line.getMaxPlaylineNo(), 0);
}

TEST(LineEvaluation, DamagedFieldCellsNeverPayOrReadOutside) {
    PayoutTable pay = basePayouts();
    SlotField field{};
    // -7 and 1000 are no symbol ids. Four equal cells in the anywhere mode would be a win if they
    // were taken for a symbol, and used as an index they would leave the payout table.
    for (int i = 0; i < 5; ++i) field[0][i] = i == 4 ? 1000 : -7;
    line_bet line("1-1-1-1-1");
    std::vector<line_win> wins;
    EXPECT_EQ(line.evaluate(field, pay, wins, PlayModes{2, 1}), 0);
    EXPECT_TRUE(wins.empty());
}

TEST(LineEvaluation, PlayModesWithoutMembersReadZero) {
    // Values other than zero first, so the zeros below show that members missing from the map
    // reset the globals and do not keep old values.
    payLinesMode = 2;
    payType = 1;
    specialSymbolMode = 4;
    bet_hand hand;
    EXPECT_FALSE(hand.load_playmodes(engine::ValueMap{}));
    EXPECT_EQ(payLinesMode, 0);
    EXPECT_EQ(payType, 0);
    EXPECT_EQ(specialSymbolMode, 0);
}

// The hand settles most lines from their end cells, or skips lines that cannot win, before
// evaluating any in full; on random fields of every symbol (damaged cells too) it must give
// exactly what evaluating every line in full gives, with five-reel lines only (the quick path of
// the aligned modes), with more lines than one first-pass group of 32 holds, and with shorter
// lines among them.
TEST(LineEvaluation, HandMatchesFullEvaluationOnRandomFields) {
    PayoutTable pay = basePayouts();
    // This row and the jackpot's give a payout to a single symbol too, which the base table does
    // not. The 0.5 also brings in a win whose payout is cut to 0.
    pay.setRow(kSymbolH4, {0.5, 1, 2, 3, 4});
    pay.setRow(kSymbolH5, {0, 0, 4, 8, 16});
    pay.setRow(kSymbolJackpot, {3, 7, 9, 11, 13});
    playlinesCount = 4;
    std::vector<std::string> step;
    // Sixteen lines of the form a, b, 5 - a, b, a; a = 1 and b = 2 give 1-2-4-2-1.
    for (int a = 1; a <= 4; ++a)
        for (int b = 1; b <= 4; ++b) step.push_back(std::to_string(a) + "-" + std::to_string(b) + "-" +
                                                    std::to_string(5 - a) + "-" + std::to_string(b) + "-" +
                                                    std::to_string(a));
    std::vector<std::string> mixed = step;
    mixed.push_back("1-2-3");
    mixed.push_back("4-4-4-4");
    std::vector<std::string> many;
    // Three copies make 48 lines, more than the 32 of one group.
    for (int copy = 0; copy < 3; ++copy) many.insert(many.end(), step.begin(), step.end());
    // A fixed seed, so a failing round comes up again on the next run.
    ParkMillerGenerator g(2024);
    // Symbols weighted towards wilds so that many lines win; L3 pays nothing, 99 is damaged.
    const int pool[] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 9, 9, 10, 11, 12, 13, 99};
    for (const auto& patterns : {step, many, mixed}) {
        bet_hand hand;
        hand.load_lines({patterns});
        // A copy of the lines the hand parsed, so both ways evaluate the same lines in the same
        // order.
        std::vector<line_bet> lines = hand.bet_sets[0];
        size_t records = 0;
        for (int mode = 0; mode <= 2; ++mode)
            for (int type = 0; type <= 1; ++type)
                for (int round = 0; round < 3000; ++round) {
                    SlotField field;
                    // Every other field undamaged.
                    for (auto& row : field)
                        for (auto& c : row) c = pool[g.next() % (round % 2 ? 16 : 15)];
                    std::vector<line_win> fast, full;
                    const int64_t a = hand.evaluate_finished_bet(field, pay, fast, PlayModes{mode, type});
                    int64_t b = 0;
                    for (line_bet& l : lines) b += l.evaluate(field, pay, full, PlayModes{mode, type});
                    ASSERT_EQ(a, b) << "mode " << mode << " type " << type << " round " << round;
                    // Equal sums could hide differing records, so symbols, counts, positions and
                    // order are compared as well.
                    ASSERT_EQ(describe(fast), describe(full)) << "mode " << mode << " type " << type;
                    records += fast.size();
                }
        // Each set of lines runs 3 modes x 2 pay types x 3000 rounds = 18000 fields, so this asks
        // for more than one win per field on average.
        EXPECT_GT(records, 20000u);  // the fields win often enough to test the skipping
    }
}
