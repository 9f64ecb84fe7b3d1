#include "slot/math/VorskDistribution.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "catalogue/Globals.h"
#include "engine/Log.h"
#include "slot/math/PatternText.h"

const std::array<std::string_view, kNamedSymbolCount> symbol_indices = {
    "L1", "L2", "L3", "L4", "H1", "H2", "H3", "H4", "H5", "W1", "F1", "B1", "JL",
};

// ---- PayoutTable ------------------------------------------------------------------------------

void PayoutTable::clear() {
    for (auto& r : _rows) r.clear();
    _hasRow.fill(false);
    for (auto& row : _fast)
        for (double& v : row) v = 0.0;
}

void PayoutTable::setRow(int symbol, std::vector<double> values) {
    if (symbol < 0 || symbol >= kNamedSymbolCount) return;
    _rows[symbol] = std::move(values);
    _hasRow[symbol] = true;
    for (int c = 0; c <= kMaxLineCount; ++c) {
        _fast[symbol][c] = (c >= 1 && c <= static_cast<int>(_rows[symbol].size())) ? _rows[symbol][c - 1] : 0.0;
    }
}

const std::vector<double>& PayoutTable::row(int symbol) const {
    static const std::vector<double> kEmpty;
    return hasRow(symbol) ? _rows[symbol] : kEmpty;
}

bool PayoutTable::empty() const {
    for (bool b : _hasRow)
        if (b) return false;
    return true;
}

// ---- strict value readers -----------------------------------------------------------------------

bool readRuleNumber(const engine::Value& value, double& out) {
    using T = engine::Value::Type;
    switch (value.getType()) {
        case T::BYTE:
        case T::INTEGER:
        case T::UNSIGNED:
        case T::FLOAT:
        case T::DOUBLE:
        case T::BOOLEAN:
            out = value.asDouble();
            return std::isfinite(out);
        case T::STRING: {
            const std::string s = value.asString();
            const char* begin = s.c_str();
            char* end = nullptr;
            double d = std::strtod(begin, &end);
            if (end == begin) return false;
            while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
            if (*end != '\0' || !std::isfinite(d)) return false;
            out = d;
            return true;
        }
        default:
            return false;
    }
}

bool readRuleInt(const engine::Value& value, int& out) {
    double d = 0.0;
    if (!readRuleNumber(value, d)) return false;
    if (d < static_cast<double>(INT_MIN) || d > static_cast<double>(INT_MAX)) return false;
    out = static_cast<int>(d);
    return true;
}

// ---- vorsk_distribution ---------------------------------------------------------------------------

namespace {

uint32_t clockSeed() {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
    return static_cast<uint32_t>(static_cast<uint64_t>(ns) & 0xffffffffu);
}

// A reel-strip table: an array of texts, each five or more symbol names joined by "-".
bool parseTable(const engine::Value& member, std::vector<std::vector<int>>& rows, std::string& why,
                const char* name) {
    if (!member.isVector()) {
        why = std::string("\"") + name + "\" is missing or not an array";
        return false;
    }
    const engine::ValueVector& items = member.asValueVector();
    if (items.empty()) {
        why = std::string("\"") + name + "\" has no rows";
        return false;
    }
    rows.clear();
    rows.reserve(items.size());
    int unknown = 0;
    for (size_t k = 0; k < items.size(); ++k) {
        if (!items[k].isString()) {
            why = std::string("\"") + name + "\" row " + std::to_string(k) + " is not a text";
            return false;
        }
        std::vector<int> row;
        const std::string text = items[k].asString();
        forEachPatternPiece(text, [&](std::string_view piece) {
            int id = vorsk_distribution::findSymbolId(piece);
            if (id < 0) {
                ++unknown;
                id = kSymbolL1;  // an unknown name reads as L1
            }
            row.push_back(id);
        });
        if (row.size() < static_cast<size_t>(kReelCount)) {
            why = std::string("\"") + name + "\" row " + std::to_string(k) + " has fewer than five symbols";
            return false;
        }
        rows.push_back(std::move(row));
    }
    if (unknown > 0) engine::log("reel rules: %d unknown symbol name(s) in \"%s\" read as L1", unknown, name);
    return true;
}

}  // namespace

vorsk_distribution::vorsk_distribution() : generator(clockSeed()) {}

vorsk_distribution::vorsk_distribution(uint32_t seed) : generator(seed) {}

int vorsk_distribution::findSymbolId(std::string_view name) {
    for (int i = 0; i < kNamedSymbolCount; ++i)
        if (symbol_indices[i] == name) return i;
    return -1;
}

int vorsk_distribution::symbolIdFromName(std::string_view name) {
    int id = findSymbolId(name);
    return id < 0 ? kSymbolL1 : id;
}

void vorsk_distribution::reset() {
    distribution.clear();
    distribution_fs.clear();
    payouts.clear();
    line_patterns.clear();
    for (auto& table : _columns)
        for (auto& col : table) col.clear();
    _rows[0] = _rows[1] = 0;
    _reciprocal[0] = _reciprocal[1] = 0;
}

bool vorsk_distribution::fail(const std::string& why) {
    load_state = kLoadFailed;
    load_error = why;
    engine::log("reel rules: load failed: %s", why.c_str());
    return false;
}

void vorsk_distribution::compileColumns(bool freeSpins) {
    const auto& table = freeSpins ? distribution_fs : distribution;
    const size_t n = table.size();
    const int t = freeSpins ? 1 : 0;
    _rows[t] = static_cast<uint32_t>(n);
    _reciprocal[t] = n == 0 ? 0 : UINT64_MAX / n + 1;
    for (int reel = 0; reel < kReelCount; ++reel) {
        auto& col = _columns[t][reel];
        col.clear();
        if (n == 0) continue;
        col.reserve(n + kFieldRowCount - 1);
        for (size_t k = 0; k < n + kFieldRowCount - 1; ++k) col.push_back(table[k % n][reel]);
    }
}

void vorsk_distribution::load_from_dictionary(const engine::ValueMap& dict) {
    load_error.clear();
    reset();

    // Rows of the field.
    playlinesCount = kFieldRowCount;
    const engine::Value& rowsValue = engine::valueForKey(dict, "paylines_count");
    if (!rowsValue.isNull()) {
        int rows = 0;
        if (!readRuleInt(rowsValue, rows) || rows < 1 || rows > kFieldRowCount) {
            fail("\"paylines_count\" is not a row count 1..4");
            return;
        }
        playlinesCount = rows;
    }
    const int rows = playlinesCount;

    // Paylines, grouped in bet steps.
    const engine::Value& linesValue = engine::valueForKey(dict, "line_patterns");
    if (!linesValue.isVector()) {
        fail("\"line_patterns\" is missing or not an array");
        return;
    }
    std::vector<std::vector<std::string>> steps;
    size_t kept = 0;
    for (const engine::Value& stepValue : linesValue.asValueVector()) {
        if (!stepValue.isVector()) {
            fail("a bet step of \"line_patterns\" is not an array");
            return;
        }
        std::vector<std::string> step;
        for (const engine::Value& patternValue : stepValue.asValueVector()) {
            if (!patternValue.isString()) {
                fail("a pattern of \"line_patterns\" is not a text");
                return;
            }
            const std::string text = patternValue.asString();
            PatternRows parsed = parsePatternRows(text);
            if (parsed.pieces > kReelCount || parsed.minRow < 1) {
                fail("pattern \"" + text + "\" is not one row 1..4 for each of at most five reels");
                return;
            }
            if (parsed.maxRow <= rows) step.push_back(text);  // a line on a row the machine lacks is dropped
        }
        kept += step.size();
        steps.push_back(std::move(step));
    }
    line_patterns = std::move(steps);
    if (kept == 0) {
        fail("\"line_patterns\" has no line on the machine's rows");
        return;
    }

    // Reel-strip tables.
    std::vector<std::vector<int>> table;
    std::string why;
    if (!parseTable(engine::valueForKey(dict, "symbols_distribution"), table, why, "symbols_distribution")) {
        fail(why);
        return;
    }
    distribution = std::move(table);
    compileColumns(false);
    table.clear();
    if (!parseTable(engine::valueForKey(dict, "symbol_distribution_fs"), table, why, "symbol_distribution_fs")) {
        fail(why);
        return;
    }
    distribution_fs = std::move(table);
    compileColumns(true);

    // Pay table.
    const engine::Value& payValue = engine::valueForKey(dict, "symbols_payouts");
    if (!payValue.isMap()) {
        fail("\"symbols_payouts\" is missing or not a dictionary");
        return;
    }
    PayoutTable pay;
    for (const auto& [name, rowValue] : payValue.asValueMap()) {
        if (!rowValue.isVector()) {
            fail("payouts of \"" + name + "\" are not an array");
            return;
        }
        std::vector<double> values;
        values.reserve(rowValue.asValueVector().size());
        for (const engine::Value& v : rowValue.asValueVector()) {
            double d = 0.0;
            if (!readRuleNumber(v, d) || d < 0.0 || d > PayoutTable::kMaxMultiplier) {
                fail("payouts of \"" + name + "\" hold a value that is not a multiplier 0..1000000");
                return;
            }
            values.push_back(d);
        }
        int id = findSymbolId(name);
        if (id < 0) {
            // An unknown name must not replace the row of L1.
            engine::log("reel rules: payouts of unknown symbol \"%s\" ignored", name.c_str());
            continue;
        }
        pay.setRow(id, std::move(values));
    }
    payouts = pay;

    int jackpotNum = 0, bonusNum = 0;
    if (!readRuleInt(engine::valueForKey(dict, "jackpot_num"), jackpotNum)) {
        fail("\"jackpot_num\" is missing or not a number");
        return;
    }
    jackpot_num = jackpotNum;
    if (!readRuleInt(engine::valueForKey(dict, "bonus_num"), bonusNum)) {
        fail("\"bonus_num\" is missing or not a number");
        return;
    }
    bonus_num = bonusNum;

    // The play modes are read by bet_hand::load_playmodes; a file without them is not complete.
    int mode = 0;
    if (!readRuleInt(engine::valueForKey(dict, "paylines"), mode) || mode < 0 || mode > 2) {
        fail("\"paylines\" is missing or not an alignment mode 0..2");
        return;
    }
    if (!readRuleInt(engine::valueForKey(dict, "multiple_wins"), mode)) {
        fail("\"multiple_wins\" is missing or not a number");
        return;
    }
    if (!readRuleInt(engine::valueForKey(dict, "special symbol mode"), mode)) {
        fail("\"special symbol mode\" is missing or not a number");
        return;
    }

    load_state = kLoadComplete;
}

void vorsk_distribution::generate_field_by_distribution(SlotField& field, bool freeSpins) {
    const auto& table = freeSpins ? distribution_fs : distribution;
    const uint32_t n = static_cast<uint32_t>(table.size());
    if (n == 0) return;
    const int t = freeSpins ? 1 : 0;
    if (_rows[t] != n || _columns[t][0].size() != n + kFieldRowCount - 1) compileColumns(freeSpins);
    const uint64_t reciprocal = _reciprocal[t];
    for (int reel = 0; reel < kReelCount; ++reel) {
        const uint32_t s = fastRemainder(generator.next(), n, reciprocal);
        const int32_t* col = _columns[t][reel].data() + s;
        field[0][reel] = col[0];
        field[1][reel] = col[1];
        field[2][reel] = col[2];
        field[3][reel] = col[3];
    }
}

int vorsk_distribution::getRandomSymbol() {
    const uint32_t n = static_cast<uint32_t>(distribution.size());
    if (n == 0) return kSymbolL1;
    const auto& row = distribution[generator.next() % n];
    return row[generator.next() % kReelCount];
}

void vorsk_distribution::compileTables() {
    compileColumns(false);
    compileColumns(true);
}

bool vorsk_distribution::hasJackpot() const {
    for (int count = 1; count <= 5; ++count)
        if (payouts.value(kSymbolJackpot, count) != 0.0) return true;
    return false;
}
