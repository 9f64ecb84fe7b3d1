// Reel-rule loading and field generation.
#include <gtest/gtest.h>

#include <functional>

#include "catalogue/Globals.h"
#include "engine/Log.h"
#include "slot/math/LineEvaluation.h"
#include "slot/math/VorskDistribution.h"
#include "tests/slot/ReelRuleBuilder.h"

using slottest::ReelRules;

namespace {

// The Park-Miller sequence computed independently (64-bit product, plain modulo).
struct Reference {
    // Kept in 64 bits so the product can't overflow: a state below 2^31 times 16807 stays below
    // 2^46.
    uint64_t state;
    // Steps first, then returns the new state, so the seed itself is never given back: seed 1
    // gives 16807 as its first value.
    uint32_t next() {
        state = state * 16807 % 2147483647;
        return static_cast<uint32_t>(state);
    }
};

// Ten rows, each repeating one name on all five reels. The names stand in the order of their ids,
// 0 to 9, so in a field drawn from this table the symbol id is also the index of the table row it
// came from.
std::vector<std::string> tenRowTable() {
    std::vector<std::string> t;
    // Row k holds symbol id k % 9 on every reel (L1..H5), so a cell tells its row.
    static const char* names[] = {"L1", "L2", "L3", "L4", "H1", "H2", "H3", "H4", "H5", "W1"};
    for (int k = 0; k < 10; ++k) {
        std::string n = names[k];
        t.push_back(n + "-" + n + "-" + n + "-" + n + "-" + n);
    }
    return t;
}

}  // namespace

// Loads the same object twice, so the second load must replace the patterns and the global row
// count of the first.
TEST(ReelRules, RowCountAndPatternsFollowPaylinesCount) {
    ReelRules r;
    // With rows at 0 the load is expected to settle on four rows, which keeps both patterns that
    // name row 4.
    r.rows = 0;
    r.steps = {{"1-1-1-1-1", "4-4-4-4-4"}, {"4-3-4-3-4"}};
    vorsk_distribution d(7);
    d.load_from_dictionary(r.build());
    EXPECT_EQ(d.load_state, 2) << d.load_error;
    EXPECT_EQ(playlinesCount, 4);
    ASSERT_EQ(d.line_patterns.size(), 2u);
    EXPECT_EQ(d.line_patterns[0].size(), 2u);

    // On three rows "4-4-4-4-4" and "4-3-4-3-4" both reach row 4 and are dropped. The first step
    // keeps one line and the second keeps none, yet the load still counts as good because one line
    // is left overall.
    r.rows = 3;
    d.load_from_dictionary(r.build());
    EXPECT_EQ(d.load_state, 2) << d.load_error;
    EXPECT_EQ(playlinesCount, 3);
    ASSERT_EQ(d.line_patterns.size(), 2u);  // the emptied step stays; the evaluation drops it
    EXPECT_EQ(d.line_patterns[0], std::vector<std::string>{"1-1-1-1-1"});
    EXPECT_TRUE(d.line_patterns[1].empty());
}

// A row below 1 drops its line with a log line; the rest of the file loads and pays.
TEST(ReelRules, PatternRowBelowOneDropsOnlyThatLine) {
    ReelRules r;
    // "2--1-2-2" splits at the dashes into 2, an empty piece, 1, 2 and 2. That is the right number
    // of pieces, so it isn't the length that drops it: the empty piece reads as a row below 1. The
    // empty pattern is dropped as well.
    r.steps = {{"0-1-1-1-1", "1-1-1-1-1"}, {"2-2-2-2-2", "2--1-2-2", ""}};
    // The capture has to exist before the load, since the dropped lines are logged while loading.
    engine::LogCapture log;
    vorsk_distribution d(7);
    d.load_from_dictionary(r.build());
    ASSERT_EQ(d.load_state, 2) << d.load_error;
    EXPECT_EQ(d.line_patterns, (std::vector<std::vector<std::string>>{{"1-1-1-1-1"}, {"2-2-2-2-2"}}));
    EXPECT_TRUE(log.contains("\"0-1-1-1-1\" has a row below 1, line dropped"));
    EXPECT_TRUE(log.contains("\"2--1-2-2\" has a row below 1"));
    bet_hand hand;
    hand.load_lines(d.line_patterns);
    // Even after bet_set(3) the hand can play only the two lines that survived the load.
    hand.bet_set(3);
    EXPECT_EQ(hand.number_of_played_lines(), 2);
}

// Checks that a stop near the end of the table continues at its start: stop 8 of 10 must show rows
// 8, 9, 0 and 1 from top to bottom.
TEST(ReelRules, ReelShowsFourConsecutiveStopsWrapping) {
    ReelRules r;
    r.table = tenRowTable();
    vorsk_distribution d(1);
    d.load_from_dictionary(r.build());
    ASSERT_EQ(d.load_state, 2) << d.load_error;
    // Find a seed whose first draw stops reel 0 at row 8.
    uint32_t seed = 1;
    while (Reference{seed}.next() % 10 != 8) ++seed;
    // The search above ends at seed 4: 4 * 16807 = 67228, which leaves 8 when divided by 10. The
    // generator is reseeded after the load, so the field's first draw, the one for reel 0, is
    // exactly this value.
    d.generator.setSeed(seed);
    SlotField field{};
    d.generate_field_by_distribution(field, false);
    EXPECT_EQ(field[0][0], 8);  // row 8 holds H5 (8)
    EXPECT_EQ(field[1][0], 9);  // row 9 holds W1 (9)
    EXPECT_EQ(field[2][0], 0);  // row 0
    EXPECT_EQ(field[3][0], 1);  // row 1
}

// Two objects with one seed must agree with each other and with the independent sequence, over
// three base fields and one free-spin field.
TEST(ReelRules, FixedSeedGivesFixedFieldsFromConsecutiveDraws) {
    ReelRules r;
    r.table = tenRowTable();
    // A table of another length with ids 4 to 6. A draw that used the wrong table, or the wrong
    // divisor, would give other symbols.
    r.tableFs = {"H1-H1-H1-H1-H1", "H2-H2-H2-H2-H2", "H3-H3-H3-H3-H3"};
    vorsk_distribution a(12345), b(12345);
    a.load_from_dictionary(r.build());
    b.load_from_dictionary(r.build());
    // Lives across all spins, because the generator is expected to run on from field to field
    // without being reseeded.
    Reference ref{12345};
    for (int spin = 0; spin < 4; ++spin) {
        const bool fs = spin == 3;
        SlotField fa{}, fb{};
        a.generate_field_by_distribution(fa, fs);
        b.generate_field_by_distribution(fb, fs);
        const int n = fs ? 3 : 10;
        for (int reel = 0; reel < 5; ++reel) {
            // One draw per reel, from left to right, reduced by the length of the table in use.
            // The order of the loops matters: the reel loop is the outer one because the rows
            // below the stop cost no further draw.
            const uint32_t s = ref.next() % n;
            for (int row = 0; row < 4; ++row) {
                // The rows follow the stop and wrap. With s = 9 and n = 10 the four rows show
                // stops 9, 0, 1 and 2.
                const int stop = (s + row) % n;
                // H1 has id 4, so stop 0 of the free-spin table shows 4, stop 1 shows 5 and stop 2
                // shows 6.
                const int want = fs ? 4 + stop : stop;
                EXPECT_EQ(fa[row][reel], want) << "spin " << spin << " reel " << reel << " row " << row;
                EXPECT_EQ(fb[row][reel], fa[row][reel]);
            }
        }
    }
    // Four fields of five reels make 20 steps. Equal states prove that no draw was hidden or left
    // out, which equal symbols alone would not show.
    EXPECT_EQ(a.generator.state, static_cast<uint32_t>(ref.state));  // five steps per field
}

TEST(ReelRules, GeneratorProductIsSixtyFourBit) {
    // The largest states overflow a 32-bit product.
    ParkMillerGenerator g(2147483646u);
    Reference ref{2147483646u};
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(g.next(), ref.next());
    // State 0 would stay 0 for ever, as 0 * 16807 is 0, so a seed of 0 is replaced by 1.
    ParkMillerGenerator zero(0);
    EXPECT_EQ(zero.state, 1u);
    ParkMillerGenerator wrap(2147483647u);  // the modulus itself is 0, replaced by 1
    EXPECT_EQ(wrap.state, 1u);
}

// The first draw picks the row and the second the reel. Both are taken even where the row holds
// the same symbol on every reel.
TEST(ReelRules, RandomSymbolUsesTwoDraws) {
    ReelRules r;
    r.table = tenRowTable();
    // The only row in which the second draw changes the result. Without it, a wrong reel choice
    // would go unnoticed.
    r.table[3] = "L1-L2-L3-L4-H1";
    vorsk_distribution d(99);
    d.load_from_dictionary(r.build());
    Reference ref{99};
    for (int i = 0; i < 50; ++i) {
        // The declarators are evaluated from left to right, so a is the earlier draw and picks the
        // row.
        const uint32_t a = ref.next(), b = ref.next();
        const int row = a % 10;
        // Row 3 holds the ids 0..4 on reels 0..4; every other row holds its own number.
        const int expectedSymbol = row == 3 ? static_cast<int>(b % 5) : row;
        ASSERT_EQ(d.getRandomSymbol(), expectedSymbol);
    }
    // An object that has loaded no table answers L1 instead of dividing by a table length of 0.
    vorsk_distribution empty(5);
    EXPECT_EQ(empty.getRandomSymbol(), kSymbolL1);
}

// The strip refill draws many symbols at once; it must give what one call after another gives,
// and leave the generator where those calls leave it, for any count and table size.
TEST(ReelRules, BulkRandomSymbolsMatchOneByOne) {
    // The largest tables, just below and at 2^20 stops (where the vector refill gives way to the
    // one-by-one one), are set directly: a file of a million rows takes long to read.
    for (int rows : {1, 2, 7, 60, 64, 1001, (1 << 20) - 1, 1 << 20}) {
        // Both start from the same seed and get the same table, so any difference comes from the
        // way the symbols are drawn. The seed changes with the table size.
        vorsk_distribution bulk(4242u + rows), single(4242u + rows);
        if (rows <= 1001) {
            ReelRules r;
            r.table.clear();
            static const char* names[] = {"L1", "L2", "L3", "L4", "H1", "H2", "H3", "H4", "H5", "W1", "F1", "B1", "JL"};
            for (int k = 0; k < rows; ++k) {
                std::string row;
                // As 7 and 13 share no factor, each reel passes through all 13 names in any 13
                // rows running. Row 1, reel 2 gives (7 + 6) % 13 = 0, which is L1.
                for (int reel = 0; reel < 5; ++reel) row += std::string(reel ? "-" : "") + names[(k * 7 + reel * 3) % 13];
                r.table.push_back(row);
            }
            bulk.load_from_dictionary(r.build());
            single.load_from_dictionary(r.build());
            ASSERT_EQ(bulk.load_state, 2) << bulk.load_error;
        } else {
            // The same formula as in the text rows, written as ids directly.
            std::vector<std::vector<int>> table(static_cast<size_t>(rows), std::vector<int>(5));
            for (int k = 0; k < rows; ++k)
                for (int reel = 0; reel < 5; ++reel) table[k][reel] = (k * 7 + reel * 3) % 13;
            // One copy and one move, so each object owns its own table. As no load runs here,
            // compileTables must be called on both before anything is drawn.
            bulk.distribution = table;
            single.distribution = std::move(table);
            bulk.compileTables();
            single.compileTables();
        }
        // Includes an empty run, lengths around 4 and lengths that are no multiple of it, so a
        // leftover tail is tested too. The generators aren't reseeded between counts: each run
        // starts where the one before it ended, which makes a wrong final state show up in the
        // next run as well.
        for (int count : {0, 1, 3, 4, 5, 110, 129, 256, 301}) {
            // One slot more than asked for, filled with -1, which is no symbol id, to catch a
            // write past the end.
            std::vector<int32_t> got(static_cast<size_t>(count) + 1, -1);
            bulk.fillRandomSymbols(got.data(), count);
            for (int i = 0; i < count; ++i) ASSERT_EQ(got[i], single.getRandomSymbol()) << rows << " rows, " << i;
            EXPECT_EQ(got[count], -1);  // nothing written past the count
            // The bulk fill must use exactly two steps per symbol, or later draws would shift.
            ASSERT_EQ(bulk.generator.state, single.generator.state) << rows << " rows, count " << count;
        }
        // Several strips in one call, as one call per strip after another.
        for (int count : {110, 129}) {
            // Each strip has its own buffer and its own guard slot. The call gets an array of
            // pointers and one count that applies to all three.
            std::vector<int32_t> strips[3];
            int32_t* outs[3];
            for (int k = 0; k < 3; ++k) {
                strips[k].assign(static_cast<size_t>(count) + 1, -1);
                outs[k] = strips[k].data();
            }
            bulk.fillRandomSymbols(outs, 3, count);
            // The strip loop is the outer one: strip 0 takes all its draws before strip 1 gets its
            // first. Filling the strips in turns, symbol by symbol, would fail here.
            for (int k = 0; k < 3; ++k) {
                for (int i = 0; i < count; ++i) ASSERT_EQ(strips[k][i], single.getRandomSymbol()) << rows << " rows, strip " << k;
                EXPECT_EQ(strips[k][count], -1);
            }
            ASSERT_EQ(bulk.generator.state, single.generator.state) << rows << " rows, strips of " << count;
        }
    }
    vorsk_distribution empty(5);
    int32_t out[3] = {7, 7, 7};
    empty.fillRandomSymbols(out, 3);
    EXPECT_EQ(out[0], kSymbolL1);
    EXPECT_EQ(out[2], kSymbolL1);
    // With no table nothing is drawn, so the state is still the seed.
    EXPECT_EQ(empty.generator.state, 5u);
}

// The generator's values in runs: the same values and the same state as one step after another.
TEST(ReelRules, GeneratorRunsMatchSteps) {
    ParkMillerGenerator bulk(99u), single(99u);
    // One slot more than the largest count, so got[count] stays inside the buffer even for 1000.
    std::vector<uint32_t> got(1001);
    for (int count : {0, 1, 7, 8, 9, 220, 256, 257, 1000}) {
        // Zero marks an unwritten slot. The generator can't produce it, because the modulus is
        // prime and the state is never 0.
        got.assign(got.size(), 0);
        bulk.fill(got.data(), count);
        for (int i = 0; i < count; ++i) ASSERT_EQ(got[i], single.next()) << "count " << count << ", value " << i;
        EXPECT_EQ(got[count], 0u);
        ASSERT_EQ(bulk.state, single.state) << "count " << count;
    }
    // Starts from the largest possible state, where the products inside a run are at their
    // highest.
    ParkMillerGenerator top(ParkMillerGenerator::kModulus - 1), step(ParkMillerGenerator::kModulus - 1);
    top.fill(got.data(), 16);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(got[i], step.next());
}

// The draw's tally of free-spin scatters, bonus scatters and jackpot symbols on the played rows
// comes from running counts kept per reel rule; it must match the field it drew.
TEST(ReelRules, DrawTallyMatchesTheField) {
    ReelRules r;
    // Some reels show a special symbol twice within a few stops. On reel 0, stops 0 to 2 give F1,
    // L1, F1: with three played rows that is two scatters and a repeat, with two rows just one and
    // no repeat.
    r.table = {"F1-B1-JL-L1-H1", "L1-F1-B1-JL-L2", "F1-L2-L3-B1-JL", "H1-H2-F1-F1-B1",
               "JL-JL-L1-H3-F1", "B1-L4-JL-L1-L2", "L1-L2-L3-L4-H1", "H2-H3-H4-H5-W1"};
    r.tableFs = {"F1-F1-F1-F1-F1", "L1-B1-L1-B1-L1", "JL-L2-L2-L2-JL"};
    vorsk_distribution d(99);
    d.load_from_dictionary(r.build());
    ASSERT_EQ(d.load_state, 2) << d.load_error;
    int repeated = 0;
    for (int i = 0; i < 4000; ++i) {
        // Both choices follow i % 4, so the free-spin table is drawn with one played row and the
        // base table with two, three or four.
        const bool fs = i % 4 == 0;
        const int rows = 1 + i % 4;
        SlotField field{};
        SpecialSymbolTally tally;
        // The tally covers just the first rows of the field, so the expected counts below stop at
        // the same row.
        ASSERT_TRUE(d.generate_field_by_distribution(field, fs, rows, tally));
        int want[3] = {};
        bool wantRepeated = false;
        for (int reel = 0; reel < 5; ++reel) {
            // Counted afresh for each reel, since the repeated flag is about one symbol twice on
            // the same reel. Two scatters on different reels add to the total without setting it.
            int count[3] = {};
            for (int row = 0; row < rows; ++row)
                if (field[row][reel] >= kSymbolFreeSpin && field[row][reel] <= kSymbolJackpot)
                    ++count[field[row][reel] - kSymbolFreeSpin];
            for (int k = 0; k < 3; ++k) {
                want[k] += count[k];
                wantRepeated = wantRepeated || count[k] > 1;
            }
        }
        ASSERT_EQ(tally.freeSpin(), want[0]) << i;
        ASSERT_EQ(tally.bonus(), want[1]) << i;
        ASSERT_EQ(tally.jackpot(), want[2]) << i;
        ASSERT_EQ(tally.repeated, wantRepeated) << i;
        repeated += tally.repeated;
    }
    // One played row can't hold a repeat, so the 1000 free-spin rounds add nothing here. More than
    // 400 repeats must come from the base table, which shows the flag was really put to the test.
    EXPECT_GT(repeated, 400);
    EXPECT_LT(repeated, 3600);
}

// The second argument of value is the number of matching symbols counted from 1, so three H2 read
// the third entry, 5. A count beyond the row gives 0 instead of reading past it.
TEST(ReelRules, PayoutsAndJackpot) {
    ReelRules r;
    r.payouts = {{"H2", {0, 0, 5, 10, 50}}, {"JL", {0, 0, 0, 0, 0}}, {"L3", {3, 1.5}}};
    vorsk_distribution d(3);
    d.load_from_dictionary(r.build());
    ASSERT_EQ(d.load_state, 2) << d.load_error;
    EXPECT_EQ(d.payouts.value(kSymbolH2, 1), 0.0);
    EXPECT_EQ(d.payouts.value(kSymbolH2, 2), 0.0);
    EXPECT_EQ(d.payouts.value(kSymbolH2, 3), 5.0);
    EXPECT_EQ(d.payouts.value(kSymbolH2, 4), 10.0);
    EXPECT_EQ(d.payouts.value(kSymbolH2, 5), 50.0);
    EXPECT_EQ(d.payouts.value(kSymbolH2, 6), 0.0);
    EXPECT_EQ(d.payouts.value(kSymbolL3, 2), 1.5);
    EXPECT_FALSE(d.payouts.hasRow(kSymbolL1));
    // A JL row made of zeros doesn't count as a jackpot: one needs a payout above 0.
    EXPECT_FALSE(d.hasJackpot());

    r.payouts = {{"JL", {0, 0, 0, 0, 1}}};
    d.load_from_dictionary(r.build());
    EXPECT_TRUE(d.hasJackpot());
    // The same object just held a jackpot, so this also shows that the old JL row doesn't outlive
    // a new load.
    r.payouts = {{"H1", {1}}};
    d.load_from_dictionary(r.build());
    EXPECT_FALSE(d.hasJackpot());  // no row at all
}

TEST(ReelRules, NumbersMayBeNumericTexts) {
    engine::ValueMap dict = ReelRules{}.build();
    dict["paylines_count"] = engine::Value("3");
    // Spaces around the number are accepted.
    dict["bonus_num"] = engine::Value(" 4 ");
    engine::ValueMap pay;
    pay["H1"] = slottest::texts({"0", "0", "2.5"});
    dict["symbols_payouts"] = engine::Value(pay);
    vorsk_distribution d(3);
    d.load_from_dictionary(dict);
    ASSERT_EQ(d.load_state, 2) << d.load_error;
    EXPECT_EQ(playlinesCount, 3);
    EXPECT_EQ(d.bonus_num, 4);
    EXPECT_EQ(d.payouts.value(kSymbolH1, 3), 2.5);
}

// In a table an unknown name falls back to id 0. In the payouts the same fallback would overwrite
// the real L1 row, so there the entry is skipped.
TEST(ReelRules, UnknownNamesReadAsL1InTablesAndAreIgnoredInPayouts) {
    ReelRules r;
    // Six pieces in the first row, the last one empty. A table row may be longer than the five
    // reels, while a line pattern with six pieces is refused.
    r.table = {"XX-H1-H1-H1-H1-", "H1--H1-H1-H1"};
    r.payouts = {{"L1", {0, 0, 1, 2, 5}}, {"ZZ", {0, 0, 99, 99, 99}}};
    vorsk_distribution d(3);
    engine::LogCapture log;
    d.load_from_dictionary(r.build());
    ASSERT_EQ(d.load_state, 2) << d.load_error;
    EXPECT_EQ(d.distribution[0], (std::vector<int>{0, 4, 4, 4, 4, 0}));  // trailing "-" gives a last L1
    EXPECT_EQ(d.distribution[1], (std::vector<int>{4, 0, 4, 4, 4}));
    EXPECT_EQ(d.payouts.value(kSymbolL1, 3), 1.0);  // not replaced by the unknown name's row
    EXPECT_TRUE(log.contains("unknown symbol"));
}

// Every broken file fails the load with load_state 3; drawing afterwards reads nothing outside
// the tables (the sanitizer build checks that).
TEST(ReelRules, BadFilesFailTheLoad) {
    using Edit = std::function<void(engine::ValueMap&)>;
    // Each case damages one thing in a dictionary that would otherwise load, so the failure can be
    // traced to that edit.
    struct Case {
        const char* name;
        Edit edit;
    };
    auto erase = [](const char* key) { return Edit([key](engine::ValueMap& d) { d.erase(key); }); };
    // Key and value are captured by copy, because the edit runs later in the loop, when the
    // arguments are gone.
    auto set = [](const char* key, engine::Value v) { return Edit([key, v](engine::ValueMap& d) { d[key] = v; }); };
    // Wraps the given texts as a single step, so the case contains no other line that could save
    // the load.
    auto patterns = [](std::initializer_list<std::string> p) {
        return engine::Value(engine::ValueVector{slottest::texts(p)});
    };
    const Case cases[] = {
        {"empty dictionary", [](engine::ValueMap& d) { d.clear(); }},
        {"no line_patterns", erase("line_patterns")},
        {"no symbols_distribution", erase("symbols_distribution")},
        {"no symbol_distribution_fs", erase("symbol_distribution_fs")},
        {"no symbols_payouts", erase("symbols_payouts")},
        {"no jackpot_num", erase("jackpot_num")},
        {"no bonus_num", erase("bonus_num")},
        {"no paylines", erase("paylines")},
        {"no multiple_wins", erase("multiple_wins")},
        {"no special symbol mode", erase("special symbol mode")},
        {"empty base table", set("symbols_distribution", engine::Value(engine::ValueVector{}))},
        {"empty free-spin table", set("symbol_distribution_fs", engine::Value(engine::ValueVector{}))},
        {"short row", set("symbols_distribution", slottest::texts({"L1-L2-L3-L4-H1", "L1-L2-L3-L4"}))},
        {"row not a text", set("symbols_distribution", engine::Value(engine::ValueVector{engine::Value(5)}))},
        {"table not an array", set("symbols_distribution", engine::Value("L1-L2-L3-L4-H1"))},
        {"only line has row 0", set("line_patterns", patterns({"1-0-1-1-1"}))},
        {"only line is empty", set("line_patterns", patterns({""}))},
        {"a doubled dash gives six pieces", set("line_patterns", patterns({"1--1-1-1-1"}))},
        {"six reels", set("line_patterns", patterns({"1-1-1-1-1-1"}))},
        {"no line on the rows", set("line_patterns", patterns({"4-4-4-4-4"}))},
        {"pattern not a text", set("line_patterns", engine::Value(engine::ValueVector{slottest::numbers({1})}))},
        {"step not an array", set("line_patterns", engine::Value(engine::ValueVector{engine::Value("1-1-1-1-1")}))},
        {"paylines_count 5", set("paylines_count", engine::Value(5))},
        {"paylines_count 0", set("paylines_count", engine::Value(0))},
        {"paylines_count text", set("paylines_count", engine::Value("four"))},
        {"paylines mode 3", set("paylines", engine::Value(3))},
        {"payouts not a dictionary", set("symbols_payouts", slottest::numbers({1, 2}))},
        {"payout row not an array", set("symbols_payouts", engine::Value(engine::ValueMap{{"H1", engine::Value(5)}}))},
        {"negative payout", set("symbols_payouts", engine::Value(engine::ValueMap{{"H1", slottest::numbers({0, 0, -2})}}))},
        {"huge payout", set("symbols_payouts", engine::Value(engine::ValueMap{{"H1", slottest::numbers({0, 0, 1e300})}}))},
        {"payout text", set("symbols_payouts", engine::Value(engine::ValueMap{{"H1", slottest::texts({"0", "x"})}}))},
        {"bonus_num not a number", set("bonus_num", engine::Value("many"))},
        {"jackpot_num a dictionary", set("jackpot_num", engine::Value(engine::ValueMap{}))},
    };
    engine::LogCapture log;
    for (const Case& c : cases) {
        ReelRules r;
        // Three rows make "4-4-4-4-4" a pattern that lies wholly off the field. With four rows
        // that case would load.
        r.rows = 3;
        engine::ValueMap dict = r.build();
        c.edit(dict);
        // A new object for each case, so no table from an earlier case can hide a failure.
        vorsk_distribution d(11);
        d.load_from_dictionary(dict);
        EXPECT_EQ(d.load_state, 3) << c.name;
        EXPECT_FALSE(d.load_error.empty()) << c.name;
        // The row count is a global that outlives the failed load, so it must stay within 1 to 4
        // even when the file says 0 or 5.
        EXPECT_GE(playlinesCount, 1) << c.name;
        EXPECT_LE(playlinesCount, 4) << c.name;
        SlotField field{};
        // Draws from both tables, as a failed load may leave either of them empty.
        d.generate_field_by_distribution(field, false);
        d.generate_field_by_distribution(field, true);
        const int s = d.getRandomSymbol();
        EXPECT_GE(s, 0) << c.name;
        EXPECT_LT(s, kNamedSymbolCount) << c.name;
    }
    EXPECT_TRUE(log.contains("reel rules: load failed"));
}

// A load isn't all or nothing. With only bonus_num gone, the distribution and the payouts of this
// same file are in place although the state is 3, so callers have to look at load_state and not at
// whether tables exist.
TEST(ReelRules, FailedLoadKeepsWhatWasLoadedBefore) {
    engine::ValueMap dict = ReelRules{}.build();
    dict.erase("bonus_num");
    vorsk_distribution d(4);
    d.load_from_dictionary(dict);
    EXPECT_EQ(d.load_state, 3);
    EXPECT_EQ(d.distribution.size(), 4u);
    EXPECT_TRUE(d.payouts.hasRow(kSymbolH1));
    // A later good load replaces everything.
    ReelRules r;
    r.table = {"H5-H5-H5-H5-H5"};
    d.load_from_dictionary(r.build());
    EXPECT_EQ(d.load_state, 2);
    EXPECT_EQ(d.distribution.size(), 1u);
}

// An unmatched name gives 0, the same as L1, so the result alone can't tell the two apart. Case
// and trailing spaces count.
TEST(ReelRules, SymbolNames) {
    EXPECT_EQ(vorsk_distribution::symbolIdFromName("L1"), 0);
    EXPECT_EQ(vorsk_distribution::symbolIdFromName("H5"), 8);
    EXPECT_EQ(vorsk_distribution::symbolIdFromName("W1"), 9);
    EXPECT_EQ(vorsk_distribution::symbolIdFromName("JL"), 12);
    EXPECT_EQ(vorsk_distribution::symbolIdFromName("jl"), 0);   // byte for byte
    EXPECT_EQ(vorsk_distribution::symbolIdFromName("JL "), 0);
    EXPECT_EQ(vorsk_distribution::symbolIdFromName(""), 0);
}

TEST(ReelRules, RemainderByMultiplicationIsExact) {
    ParkMillerGenerator g(321);
    const uint32_t divisors[] = {1, 2, 3, 7, 10, 48, 110, 1000, 65537, 123457, 2147483647u, 4294967295u};
    for (uint32_t d : divisors) {
        // This is 2^64 / d rounded up: for d = 10 it is 1844674407370955162. For d = 1 the sum
        // wraps to 0, and the remainder must still come out as 0.
        const uint64_t reciprocal = UINT64_MAX / d + 1;
        // The values next to d are where a rounding error would first show. The generator stays
        // below 2^31, so values above that are tested only here. For the largest divisor d + 1
        // wraps to 0, which is still a valid input.
        for (uint32_t v : {0u, 1u, d - 1, d, d + 1, 2147483646u, 4294967295u}) ASSERT_EQ(fastRemainder(v, d, reciprocal), v % d);
        for (int i = 0; i < 2000; ++i) {
            const uint32_t v = g.next();
            ASSERT_EQ(fastRemainder(v, d, reciprocal), v % d) << v << " mod " << d;
        }
    }
}
