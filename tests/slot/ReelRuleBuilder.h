/*
 * Turns plain C++ lists and fields into the dictionary a reel-rule file would yield, so a test can
 * feed rules to the game without keeping a file for them. A test takes the defaults of ReelRules,
 * overrides the fields it cares about and calls build(), which wraps them through texts() and
 * returns a new map. build() leaves the fields untouched, so one object can be changed and built
 * again.
 */
#pragma once
// Reel-rule dictionaries built in code for the slot tests.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/Value.h"

namespace slottest {

inline engine::Value texts(std::initializer_list<std::string> items) {
    engine::ValueVector v;
    for (const auto& s : items) v.emplace_back(s);
    return engine::Value(std::move(v));
}

// Serves lists already held in a vector, as build() has them; a braced list of literals picks the
// overload above.
inline engine::Value texts(const std::vector<std::string>& items) {
    engine::ValueVector v;
    for (const auto& s : items) v.emplace_back(s);
    return engine::Value(std::move(v));
}

inline engine::Value numbers(std::initializer_list<double> items) {
    engine::ValueVector v;
    for (double d : items) v.emplace_back(d);
    return engine::Value(std::move(v));
}

// A complete, valid reel-rule file: one bet step of `patterns`, the same table for base and
// free spins, the given payouts, and the play modes.
struct ReelRules {
    std::vector<std::vector<std::string>> steps{{"1-1-1-1-1", "2-2-2-2-2", "3-3-3-3-3"}};
    std::vector<std::string> table{"L1-L2-L3-L4-H1", "H1-H2-H3-H4-H5", "W1-F1-B1-JL-L1", "L2-L3-L4-H1-H2"};
    std::vector<std::string> tableFs;  // empty: the base table
    std::vector<std::pair<std::string, std::vector<double>>> payouts{
        {"L1", {0, 0, 1, 2, 5}}, {"H1", {0, 0, 2, 10, 40}}, {"W1", {0, 0, 5, 10, 50}}};
    int rows = 4;  // 0: no "paylines_count" member
    int paylines = 0;
    int multipleWins = 0;
    int specialMode = 0;

    engine::ValueMap build() const {
        engine::ValueMap d;
        // Leaving the member out altogether, rather than writing 0, lets a test cover a file that
        // lacks it.
        if (rows > 0) d["paylines_count"] = engine::Value(rows);
        engine::ValueVector stepValues;
        for (const auto& step : steps) stepValues.push_back(texts(step));
        d["line_patterns"] = engine::Value(std::move(stepValues));
        d["symbols_distribution"] = texts(table);
        // The free-spin member is written even when no separate table was given.
        d["symbol_distribution_fs"] = texts(tableFs.empty() ? table : tableFs);
        engine::ValueMap pay;
        for (const auto& [name, values] : payouts) {
            engine::ValueVector v;
            for (double x : values) v.emplace_back(x);
            pay[name] = engine::Value(std::move(v));
        }
        d["symbols_payouts"] = engine::Value(std::move(pay));
        // These two counts have no field; a test that needs others has to edit the returned map.
        d["jackpot_num"] = engine::Value(3);
        d["bonus_num"] = engine::Value(3);
        d["paylines"] = engine::Value(paylines);
        d["multiple_wins"] = engine::Value(multipleWins);
        d["special symbol mode"] = engine::Value(specialMode);
        return d;
    }
};

}  // namespace slottest
