/*
 * Reads and writes the reel rules of a five-reel machine as XML property lists, scores symbol
 * lines, and works out the expected return by enumeration instead of simulation. parseReelRule
 * turns the file into a ReelRule, and computeReturn combines symbol frequencies with the payout of
 * each possible line, then adds the free spins and the bonus game. Line payouts come from
 * evaluateLine, through a table that is cached for the process behind a mutex. Rules that cannot
 * be read or computed end in a runtime_error thrown by bad().
 */
#include "ReelMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include <tinyxml2.h>

namespace devserver::reelmath {

// A name's position is its symbol id, so L1 is 0 and JL is 12. Parsed rows, payout keys and the
// base-13 tuple index all use these ids, so reordering the names changes what stored ids mean.
const char* const kSymbolNames[kSymbols] = {"L1", "L2", "L3", "L4", "H1", "H2", "H3",
                                            "H4", "H5", "W1", "F1", "B1", "JL"};

// The match is exact, case included. Unknown names give -1, which the parsing code turns into an
// error before it can be used as an index.
int symbolId(const std::string& name) {
    for (int i = 0; i < kSymbols; ++i)
        if (name == kSymbolNames[i]) return i;
    return -1;
}

namespace {

[[noreturn]] void bad(const std::string& what) { throw std::runtime_error("reel rule: " + what); }

// Empty parts are kept: "L1--L2" gives three parts and an empty text gives one. The checks for
// exactly five parts depend on this to notice a doubled or trailing dash.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

// A property-list value as far as reel rules need it.
struct PValue {
    struct Member;  // a dictionary entry (defined below: it holds a whole PValue)
    enum Kind { Scalar, Array, Dict, Bool } kind = Scalar;
    std::string text;
    bool flag = false;
    std::vector<PValue> items;
    std::vector<Member> members;

    const PValue* find(const std::string& key) const;
};

struct PValue::Member {
    std::string key;
    PValue value;
};

// Members stay in file order, and the first of several equal keys is the one found. The pointer
// refers into this value and lives no longer than it does.
const PValue* PValue::find(const std::string& key) const {
    for (const auto& [k, v] : members)
        if (k == key) return &v;
    return nullptr;
}

// Recurses through the element tree. A tag that is not a dictionary, array or boolean is kept as
// plain text, so integers, reals and strings look alike until number() or readTable() interprets
// them.
PValue readValue(const tinyxml2::XMLElement* e) {
    PValue v;
    const std::string tag = e->Name();
    if (tag == "dict") {
        v.kind = PValue::Dict;
        for (const auto* k = e->FirstChildElement(); k; k = k->NextSiblingElement()) {
            if (std::string(k->Name()) != "key") bad("dictionary entry without a key");
            const auto* val = k->NextSiblingElement();
            if (!val) bad("key without a value");
            v.members.push_back({k->GetText() ? k->GetText() : "", readValue(val)});
            // Keys and values are siblings in a property list, so the loop moves on to the value
            // here and its own step then reaches the next key.
            k = val;
        }
    } else if (tag == "array") {
        v.kind = PValue::Array;
        for (const auto* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) v.items.push_back(readValue(c));
    } else if (tag == "true" || tag == "false") {
        v.kind = PValue::Bool;
        v.flag = tag == "true";
    } else {
        v.text = e->GetText() ? e->GetText() : "";
    }
    return v;
}

// Accepts null so that callers can pass the result of find() directly and get a "missing" error
// that names the key. Booleans count as 1 and 0.
double number(const PValue* v, const char* key) {
    if (!v) bad(std::string("missing \"") + key + "\"");
    if (v->kind == PValue::Bool) return v->flag ? 1 : 0;
    if (v->kind != PValue::Scalar) bad(std::string("\"") + key + "\" is not a number");
    char* end = nullptr;
    const double d = std::strtod(v->text.c_str(), &end);
    // The whole text must be numeric, so "5x" fails on the leftover x. Empty text needs its own
    // test, because strtod then stops at the terminator just as it does after a complete number.
    if (v->text.empty() || *end != '\0' || !std::isfinite(d)) bad(std::string("\"") + key + "\" is not a number");
    return d;
}

// Each row names one stop on each of the five reels: "L1-H1-W1-F1-B1" becomes {0, 4, 9, 10, 11}.
// The returned table is never empty, which the later divisions by its size need.
std::vector<Row> readTable(const PValue* v, const char* key) {
    if (!v || v->kind != PValue::Array) bad(std::string("missing \"") + key + "\"");
    std::vector<Row> rows;
    for (const PValue& item : v->items) {
        const auto names = split(item.text, '-');
        if (names.size() != 5) bad(std::string("a row of \"") + key + "\" does not name five symbols");
        Row r{};
        for (int i = 0; i < 5; ++i) {
            r[i] = symbolId(names[i]);
            if (r[i] < 0) bad("unknown symbol \"" + names[i] + "\"");
        }
        rows.push_back(r);
    }
    if (rows.empty()) bad(std::string("\"") + key + "\" is empty");
    return rows;
}

std::string fmtNumber(double v) {
    char buf[40];
    if (v == std::floor(v) && std::fabs(v) < 1e15) std::snprintf(buf, sizeof buf, "%.0f", v);
    else std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

// Counts start at 1 and the row at index 0, so with the row 0, 0, 5, 20, 100 a count of 3 pays 5.
// The present flag tells a listed zero from a symbol or count that the table lacks.
double payoutFor(const std::map<int, std::vector<double>>& payouts, int symbol, int count, bool* present = nullptr) {
    auto it = payouts.find(symbol);
    if (it == payouts.end() || count < 1 || count > static_cast<int>(it->second.size())) {
        if (present) *present = false;
        return 0;
    }
    if (present) *present = true;
    return it->second[static_cast<size_t>(count - 1)];
}

// In the map built by evaluateLine, reels holds the symbol's own positions while count also
// includes wilds. A run found by the adjacency search in hasWon lists the wild positions too.
struct Entry {
    std::vector<int> reels;
    int count = 0;
};

// Whether a symbol's entry wins on the line, with the run's reels and count.
bool hasWon(int symbol, const Entry& entry, const std::vector<int>& wildReels, int mode, Entry& run) {
    if (entry.count < 3) return false;
    // These two symbols do not pay on lines; computeReturn handles them by how many reels show
    // them in the visible window.
    if (symbol == kFreeSpin || symbol == kBonus) return false;
    // Mode 2 asks for no adjacency: three or more matches win wherever they stand.
    if (mode == 2) {
        run = entry;
        return true;
    }
    std::vector<int> r = entry.reels;
    // Wilds fill gaps here: L1 on reels 0 and 2 with a wild on reel 1 gives 0, 1, 2. Sorting and
    // removing duplicates is what lets the loops below compare a position with its index.
    if (symbol != kWild && symbol != kJackpot) r.insert(r.end(), wildReels.begin(), wildReels.end());
    std::sort(r.begin(), r.end());
    r.erase(std::unique(r.begin(), r.end()), r.end());
    run = Entry{};
    const int len = static_cast<int>(r.size());
    int j = 0;
    // Counts the unbroken run from the left edge. Positions 0, 1, 2, 4 stop at j = 3, so the
    // symbol on the last reel adds nothing.
    while (j < len && r[static_cast<size_t>(j)] == j) {
        run.reels.push_back(j);
        ++j;
    }
    if (j == len) {
        run.count = len;
        return true;
    }
    if (j > 2) {
        run.count = j;
        return true;
    }
    // Mode 1 also pays runs from the right edge, which must include reel 4. Trying this after the
    // left side loses nothing, since five reels cannot hold two separate runs of three.
    if (mode != 1 || r.empty() || r.back() != 4) return false;
    // The failed left search may have stored positions, so the run starts afresh. Positions 1, 2,
    // 3, 4 give a run of four, listed as 4, 3, 2, 1.
    run = Entry{};
    j = 0;
    while (j < len && r[static_cast<size_t>(len - 1 - j)] == 4 - j) {
        run.reels.push_back(r[static_cast<size_t>(len - 1 - j)]);
        ++j;
    }
    if (j == len) {
        run.count = len;
        return true;
    }
    if (j > 2) {
        run.count = j;
        return true;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------

ReelRule parseReelRule(const std::string& text) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS) bad("not a property list");
    const auto* plist = doc.FirstChildElement("plist");
    const auto* root = plist ? plist->FirstChildElement("dict") : nullptr;
    if (!root) bad("no dictionary");
    const PValue dict = readValue(root);
    ReelRule r;
    // This key may be absent, and rows then keeps its initial value. The other keys read below are
    // required.
    if (const PValue* v = dict.find("paylines_count")) r.rows = static_cast<int>(number(v, "paylines_count"));
    const PValue* lines = dict.find("line_patterns");
    if (!lines || lines->kind != PValue::Array) bad("missing \"line_patterns\"");
    // The outer array has one entry per bet step, each an array of pattern strings. Their contents
    // are not checked here; computeReturn does that for the steps it uses.
    for (const PValue& step : lines->items) {
        if (step.kind != PValue::Array) bad("a bet step is not an array");
        std::vector<std::string> patterns;
        for (const PValue& p : step.items) patterns.push_back(p.text);
        r.linePatterns.push_back(patterns);
    }
    r.base = readTable(dict.find("symbols_distribution"), "symbols_distribution");
    r.freeSpins = readTable(dict.find("symbol_distribution_fs"), "symbol_distribution_fs");
    const PValue* pay = dict.find("symbols_payouts");
    if (!pay || pay->kind != PValue::Dict) bad("missing \"symbols_payouts\"");
    for (const auto& [name, values] : pay->members) {
        const int id = symbolId(name);
        if (id < 0) bad("payouts of unknown symbol \"" + name + "\"");
        if (values.kind != PValue::Array) bad("payouts of \"" + name + "\" are not an array");
        std::vector<double> row;
        for (const PValue& v : values.items) row.push_back(number(&v, name.c_str()));
        // Entry k of the row belongs to k + 1 matching symbols. If a name occurs twice, the later
        // row replaces the earlier one, unlike find(), which returns the first.
        r.payouts[id] = row;
    }
    r.jackpotNum = static_cast<int>(number(dict.find("jackpot_num"), "jackpot_num"));
    r.bonusNum = static_cast<int>(number(dict.find("bonus_num"), "bonus_num"));
    r.paylinesMode = static_cast<int>(number(dict.find("paylines"), "paylines"));
    r.multipleWins = static_cast<int>(number(dict.find("multiple_wins"), "multiple_wins"));
    r.specialSymbolMode = static_cast<int>(number(dict.find("special symbol mode"), "special symbol mode"));
    return r;
}

// Writes the keys and nesting that parseReelRule expects, so a key renamed in one must be renamed
// in the other. Payout rows come out in symbol id order, whatever their order in the source file.
std::string writeReelRule(const ReelRule& r) {
    std::ostringstream o;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n";
    o << "\t<key>paylines_count</key>\n\t<integer>" << r.rows << "</integer>\n";
    o << "\t<key>line_patterns</key>\n\t<array>\n";
    for (const auto& step : r.linePatterns) {
        o << "\t\t<array>\n";
        for (const auto& p : step) o << "\t\t\t<string>" << p << "</string>\n";
        o << "\t\t</array>\n";
    }
    o << "\t</array>\n";
    auto table = [&](const char* key, const std::vector<Row>& rows) {
        o << "\t<key>" << key << "</key>\n\t<array>\n";
        for (const Row& row : rows) {
            o << "\t\t<string>";
            // Ids index the name table directly and must lie within 0..12, as they do in parsed
            // rows.
            for (int i = 0; i < 5; ++i) o << (i ? "-" : "") << kSymbolNames[row[static_cast<size_t>(i)]];
            o << "</string>\n";
        }
        o << "\t</array>\n";
    };
    table("symbols_distribution", r.base);
    table("symbol_distribution_fs", r.freeSpins);
    o << "\t<key>symbols_payouts</key>\n\t<dict>\n";
    for (const auto& [id, values] : r.payouts) {
        o << "\t\t<key>" << kSymbolNames[id] << "</key>\n\t\t<array>\n";
        for (double v : values) {
            if (v == std::floor(v)) o << "\t\t\t<integer>" << fmtNumber(v) << "</integer>\n";
            else o << "\t\t\t<real>" << fmtNumber(v) << "</real>\n";
        }
        o << "\t\t</array>\n";
    }
    o << "\t</dict>\n";
    o << "\t<key>jackpot_num</key>\n\t<integer>" << r.jackpotNum << "</integer>\n";
    o << "\t<key>bonus_num</key>\n\t<integer>" << r.bonusNum << "</integer>\n";
    o << "\t<key>paylines</key>\n\t<integer>" << r.paylinesMode << "</integer>\n";
    o << "\t<key>multiple_wins</key>\n\t<integer>" << r.multipleWins << "</integer>\n";
    o << "\t<key>special symbol mode</key>\n\t<integer>" << r.specialSymbolMode << "</integer>\n";
    o << "</dict>\n</plist>\n";
    return o.str();
}

// ---------------------------------------------------------------------------------------

std::vector<LineWin> evaluateLine(const Row& symbols, const std::map<int, std::vector<double>>& payouts, int mode,
                                  int multipleWins) {
    std::vector<LineWin> wins;
    std::map<int, Entry> entries;  // ascending symbol order
    std::vector<int> wildReels;
    for (int i = 0; i < 5; ++i) {
        // For W1-L1-L1-H1-L2 this records L1 on reels 1 and 2 and the wild on reel 0. The counts
        // then become 3 for L1 and 2 each for H1 and L2.
        entries[symbols[static_cast<size_t>(i)]].reels.push_back(i);
        if (symbols[static_cast<size_t>(i)] == kWild) wildReels.push_back(i);
    }
    const int w = static_cast<int>(wildReels.size());
    // Wilds help the other symbols, but their own entry already contains them and would count them
    // twice.
    for (auto& [symbol, e] : entries) e.count = static_cast<int>(e.reels.size()) + (symbol == kWild ? 0 : w);

    // Five wilds leave no other symbol to complete, so the wild row is paid at once, whatever the
    // mode and the multiple-wins setting.
    if (w == 5) {
        const double v = payoutFor(payouts, kWild, 5);
        wins.push_back(LineWin{kWild, {}, {0, 1, 2, 3, 4}, 5, static_cast<std::int64_t>(v)});
        return wins;
    }

    // Records a win and returns its payout cut to a whole number. A count that the table does not
    // list adds no win.
    auto pay = [&](int symbol, const Entry& e) -> std::int64_t {
        bool present = false;
        const double v = payoutFor(payouts, symbol, e.count, &present);
        if (!present) return 0;
        wins.push_back(LineWin{symbol, e.reels, symbol == kWild ? std::vector<int>{} : wildReels, e.count,
                               static_cast<std::int64_t>(v)});
        return static_cast<std::int64_t>(v);
    };

    // Here a line pays its single best win. W1-W1-W1-L1-L2 in left-to-right play offers the wild
    // as three, L1 as four and L2 as three, and the largest payout is taken. With whole payouts a
    // tie keeps the lower symbol id, because the comparison is strict and the map ascends.
    if (multipleWins == 0) {
        std::int64_t best = -1;
        int chosen = -1;
        Entry chosenRun;
        for (auto& [symbol, e] : entries) {
            Entry run;
            if (!hasWon(symbol, e, wildReels, mode, run)) continue;
            const double v = payoutFor(payouts, symbol, run.count);
            if (v != 0 && v > static_cast<double>(best)) {
                best = static_cast<std::int64_t>(v);
                chosen = symbol;
                e = run;
                chosenRun = run;
            }
        }
        if (chosen >= 0) pay(chosen, chosenRun);
        return wins;
    }
    // With multiple wins on, each symbol whose run has a nonzero payout is recorded, so one wild
    // can serve several wins on the same line.
    for (auto& [symbol, e] : entries) {
        Entry run;
        if (!hasWon(symbol, e, wildReels, mode, run)) continue;
        e = run;
        if (payoutFor(payouts, symbol, run.count) != 0) pay(symbol, run);
    }
    return wins;
}

// Adds up the wins of one line. In free spins the wild row doubles as a multiplier table, indexed
// by how many wilds stand among the win's positions: a payout of 5 with one wild and a first wild
// entry of 2 becomes 10. Wins of the wild itself are not multiplied.
std::int64_t linePayout(const Row& symbols, const std::map<int, std::vector<double>>& payouts, int mode,
                        int multipleWins, bool freeSpins) {
    std::int64_t total = 0;
    for (const LineWin& win : evaluateLine(symbols, payouts, mode, multipleWins)) {
        std::int64_t p = win.payout;
        if (freeSpins && win.symbol != kWild) {
            int k = 0;
            for (int reel : win.positions)
                if (std::find(win.jokers.begin(), win.jokers.end(), reel) != win.jokers.end()) ++k;
            if (k > 0) p = static_cast<std::int64_t>(static_cast<double>(p) * payoutFor(payouts, kWild, k));
        }
        total += p;
    }
    return total;
}

double bonusGameValue(const std::vector<double>& row) {
    // The draws range over the keys 0 .. size-1 of the row's map, whose keys are 1 .. n: a draw
    // of the missing key 0 counts nothing and adds that key, so later draws range over 0 .. n.
    const int n = static_cast<int>(row.size());
    // An empty row has no prizes, and going on would divide by zero.
    if (n == 0) return 0;
    double sumFirst = 0;  // keys 1 .. n-1
    for (int k = 1; k < n; ++k) sumFirst += row[static_cast<size_t>(k - 1)];
    double sumAll = 0;  // keys 1 .. n
    for (double v : row) sumAll += v;
    // For the row 10, 20, 30 the first mean is (10 + 20) / 3 = 10, with key 0 drawn as nothing,
    // and the second is 60 / 4 = 15.
    const double meanWithoutZero = sumFirst / n, meanWithZero = sumAll / (n + 1);
    double expected = 0, pNoZero = 1;
    for (int draw = 0; draw < 3; ++draw) {
        // Weights the two means by whether key 0 has been added yet. In the example the draws are
        // worth 10, 11.67 and 12.78, so the result is about 11.48, the average of one draw.
        expected += pNoZero * meanWithoutZero + (1 - pNoZero) * meanWithZero;
        pNoZero *= static_cast<double>(n - 1) / n;
    }
    return expected / 3;
}

// Indexed by reel, then symbol. The counts of each reel add up to the number of rows in the table.
std::array<std::array<int, kSymbols>, 5> reelCounts(const std::vector<Row>& table) {
    std::array<std::array<int, kSymbols>, 5> c{};
    for (const Row& row : table)
        for (int i = 0; i < 5; ++i) ++c[static_cast<size_t>(i)][static_cast<size_t>(row[static_cast<size_t>(i)])];
    return c;
}

namespace {

// The line payout of every symbol tuple (index = sum of s_i * 13^i), for one pay table and play
// mode; built once per process and kept, since every file of a machine shares its pay table.
const std::vector<std::int64_t>& tupleValues(const std::map<int, std::vector<double>>& payouts, int mode,
                                             int multipleWins, bool freeSpins) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<std::vector<std::int64_t>>> cache;
    std::ostringstream key;
    // The key must contain everything that can change a payout; a setting left out would let two
    // different rules share one table.
    key << mode << '/' << multipleWins << '/' << freeSpins;
    for (const auto& [id, row] : payouts) {
        key << '|' << id << ':';
        for (double v : row) key << fmtNumber(v) << ',';
    }
    // The lock is held while a table is filled, so threads asking for the same one wait instead of
    // building it twice.
    std::lock_guard<std::mutex> lock(mutex);
    auto& slot = cache[key.str()];
    if (!slot) {
        // 371293 is 13 to the fifth power, one slot per combination. The vector sits behind a
        // pointer and is never erased, so the returned reference stays valid after the lock is
        // released.
        slot = std::make_unique<std::vector<std::int64_t>>(371293);
        Row s{};
        for (int idx = 0; idx < 371293; ++idx) {
            // Reads the index as base-13 digits with reel 0 lowest: 15 is 2 + 1 * 13, so the
            // symbols are 2, 1, 0, 0, 0. expectedLine decodes the same way and must stay in step.
            int rest = idx;
            for (int i = 0; i < 5; ++i) {
                s[static_cast<size_t>(i)] = rest % kSymbols;
                rest /= kSymbols;
            }
            (*slot)[static_cast<size_t>(idx)] = linePayout(s, payouts, mode, multipleWins, freeSpins);
        }
    }
    return *slot;
}

}  // namespace

// Sums payout times probability over all combinations, treating the reels as independent. Each
// probability is the product of five per-reel frequencies, where f is indexed by reel and then
// symbol.
double expectedLine(const std::array<std::array<double, kSymbols>, 5>& f,
                    const std::map<int, std::vector<double>>& payouts, int mode, int multipleWins, bool freeSpins) {
    const std::vector<std::int64_t>& values = tupleValues(payouts, mode, multipleWins, freeSpins);
    double sum = 0;
    for (int idx = 0; idx < 371293; ++idx) {
        const std::int64_t v = values[static_cast<size_t>(idx)];
        // Losing combinations add nothing, so their product is not computed.
        if (!v) continue;
        int rest = idx;
        double p = 1;
        for (int i = 0; i < 5 && p != 0; ++i) {
            p *= f[static_cast<size_t>(i)][static_cast<size_t>(rest % kSymbols)];
            rest /= kSymbols;
        }
        sum += p * static_cast<double>(v);
    }
    return sum;
}

namespace {

// Chance that reel i shows `symbol` in its visible rows, given at most one per window.
std::array<double, 5> showChance(const std::vector<Row>& table, int symbol, int rows) {
    // The table is treated as a ring. A symbol at one stop is visible from `rows` different
    // stopping positions, so two copies on 20 stops with three rows give 2 * 3 / 20 = 0.3.
    const int n = static_cast<int>(table.size());
    std::array<double, 5> p{};
    for (int i = 0; i < 5; ++i) {
        std::vector<int> at;
        for (int k = 0; k < n; ++k)
            if (table[static_cast<size_t>(k)][static_cast<size_t>(i)] == symbol) at.push_back(k);
        for (size_t a = 0; a < at.size(); ++a)
            for (size_t b = a + 1; b < at.size(); ++b) {
                // Distance is measured the short way round: stops 1 and 19 of 20 are 2 apart, not
                // 18. Copies closer than the window height could show together, and the simple
                // product below would count those positions twice.
                const int d = at[b] - at[a];
                if (std::min(d, n - d) < rows)
                    bad(std::string("reel ") + std::to_string(i) + " can show " + kSymbolNames[symbol] + " twice");
            }
        // The cap matters on very short strips, where the window is taller than the reel: one copy
        // on 2 stops with three rows would give 1.5.
        p[static_cast<size_t>(i)] = std::min(1.0, static_cast<double>(at.size()) * rows / n);
    }
    return p;
}

// Distribution of the number of reels showing the symbol (0..5).
std::array<double, 6> countDistribution(const std::array<double, 5>& p) {
    std::array<double, 6> d{};
    d[0] = 1;
    for (int i = 0; i < 5; ++i) {
        // Adds one reel at a time: a count of c arises from c without a hit or from c - 1 with
        // one. Going downwards keeps d[c - 1] at its value before this reel. Five chances of 0.5
        // end with d[3] = 10 / 32.
        for (int c = 5; c >= 0; --c) d[static_cast<size_t>(c)] = d[static_cast<size_t>(c)] * (1 - p[static_cast<size_t>(i)]) +
                                                                  (c > 0 ? d[static_cast<size_t>(c - 1)] * p[static_cast<size_t>(i)] : 0);
    }
    return d;
}

// Turns stop counts into shares of the strip. All stops are taken as equally likely, so a symbol's
// share is the same whichever visible row a payline crosses. The table must not be empty.
std::array<std::array<double, kSymbols>, 5> frequencies(const std::vector<Row>& table) {
    const auto c = reelCounts(table);
    std::array<std::array<double, kSymbols>, 5> f{};
    for (int i = 0; i < 5; ++i)
        for (int s = 0; s < kSymbols; ++s)
            f[static_cast<size_t>(i)][static_cast<size_t>(s)] =
                static_cast<double>(c[static_cast<size_t>(i)][static_cast<size_t>(s)]) / static_cast<double>(table.size());
    return f;
}

}  // namespace

Return computeReturn(const ReelRule& rule) {
    if (rule.rows < 1 || rule.rows > 4) bad("paylines_count outside 1..4");
    if (rule.base.empty() || rule.freeSpins.empty()) bad("empty distribution");
    // Every played line must have five rows within the machine; then each pays the same on average.
    int lines = 0;
    // At most the first four bet steps are checked and counted. The count serves to reject a rule
    // without lines; it does not scale the result, which is the average for one line.
    for (size_t step = 0; step < rule.linePatterns.size() && step < 4; ++step)
        for (const std::string& p : rule.linePatterns[step]) {
            const auto parts = split(p, '-');
            if (parts.size() != 5) bad("pattern \"" + p + "\" does not have five rows");
            for (const auto& part : parts) {
                // Rows in patterns count from 1. Text without a leading number reads as 0 and is
                // refused by the range check.
                const int row = std::atoi(part.c_str());
                if (row < 1 || row > rule.rows) bad("pattern \"" + p + "\" names a row the machine lacks");
            }
            ++lines;
        }
    if (lines == 0) bad("no paylines");

    Return r;
    const auto fBase = frequencies(rule.base), fFs = frequencies(rule.freeSpins);
    r.lines = expectedLine(fBase, rule.payouts, rule.paylinesMode, rule.multipleWins, false);
    r.freeSpinLines = expectedLine(fFs, rule.payouts, rule.paylinesMode, rule.multipleWins, true);

    // For the free-spin symbol, the payout row holds numbers of spins instead of money, cut here
    // to whole spins.
    auto award = [&](int count) { return std::trunc(payoutFor(rule.payouts, kFreeSpin, count)); };
    const auto fsBase = countDistribution(showChance(rule.base, kFreeSpin, rule.rows));
    const auto fsFs = countDistribution(showChance(rule.freeSpins, kFreeSpin, rule.rows));
    const auto bBase = countDistribution(showChance(rule.base, kBonus, rule.rows));
    const auto bFs = countDistribution(showChance(rule.freeSpins, kBonus, rule.rows));
    const auto jBase = countDistribution(showChance(rule.base, kJackpot, rule.rows));
    // The result is not needed; the call is made because it throws when a free-spin reel can show
    // two jackpot symbols at once.
    showChance(rule.freeSpins, kJackpot, rule.rows);

    double expectedAward = 0, retrigger = 0;
    // Three or more reels showing the symbol start a feature, so the chances of 3, 4 and 5 are
    // added. The two spin sums weight each count by its award.
    for (int c = 3; c <= 5; ++c) {
        expectedAward += fsBase[static_cast<size_t>(c)] * award(c);
        retrigger += fsFs[static_cast<size_t>(c)] * award(c);
        r.freeSpinChance += fsBase[static_cast<size_t>(c)];
        r.bonusChance += bBase[static_cast<size_t>(c)];
        r.jackpotChance += jBase[static_cast<size_t>(c)];
    }
    // Each free spin brings this many further spins on average, so the total grows as 1 + x + x *
    // x and so on, which has no finite sum from 1 upwards.
    if (retrigger >= 1) bad("free spins retrigger without end");
    auto bonusRow = rule.payouts.find(kBonus);
    const double bonusValue = bonusRow == rule.payouts.end() ? 0 : bonusGameValue(bonusRow->second);
    double bonusChanceFs = 0;
    for (int c = 3; c <= 5; ++c) bonusChanceFs += bFs[static_cast<size_t>(c)];

    r.bonus = r.bonusChance * bonusValue;
    // A free spin can also start the bonus game, at the chance given by the free-spin strips.
    const double perFreeSpin = r.freeSpinLines + bonusChanceFs * bonusValue;
    // Each free spin may add spins of its own: a series lasts award / (1 - retrigger) spins.
    r.freeSpins = expectedAward / (1 - retrigger) * perFreeSpin;
    // Dividing by the trigger chance turns the average per base spin into the average per series:
    // an expected award of 0.1 at a chance of 0.01 is 10 spins, and a retrigger of 0.2 stretches
    // that to 12.5. Without any chance of a trigger the length is 0.
    r.freeSpinsPerSeries = r.freeSpinChance > 0 ? expectedAward / r.freeSpinChance / (1 - retrigger) : 0;
    // The jackpot is reported as a chance alone and is not part of this sum.
    r.total = r.lines + r.freeSpins + r.bonus;
    return r;
}

}  // namespace devserver::reelmath
