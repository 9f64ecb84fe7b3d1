// Writes the reel rules of every machine theme from the compact description in
// content/reelrules/machines.txt:
//
//   devserver_reelgen [CONTENT_REELRULES_DIR]
//
// For each machine and each of its three files the tool lays out the special symbols
// (free-spin and bonus scatters, jackpot symbols, wilds) as the description says, then moves
// ordinary symbols between the stops of each reel until the file's exact return reaches its
// target, arranges every reel strip so that no reel can show a special symbol twice, and
// writes <key>_<file>.plist. returns.tsv gets the exact return of every file, as computed
// again from the written file.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ReelMath.h"

namespace fs = std::filesystem;
using namespace devserver::reelmath;

namespace {

using Counts = std::array<std::array<int, kSymbols>, 5>;
using Freq = std::array<std::array<double, kSymbols>, 5>;
using Paytable = std::map<int, std::vector<double>>;

// Symbols that are not named here get no fixed stops. initialCounts places these counts first and
// hands only what remains of the reel to the ordinary symbols.
struct Layout {
    std::map<int, std::array<int, 5>> specials;  // symbol -> count per reel
};

// One "machine" line of the description. A setting the line leaves out keeps the default given
// here, so an omitted rows means 4 and an omitted seed means 1.
struct Machine {
    std::string key;
    // rows also fixes the strip length, 15 stops per row in main. paylines and multiple are passed
    // on as modes to linePayout and the written rule; the number of line patterns depends on rows
    // alone.
    int rows = 4, paylines = 0, multiple = 0;
    std::string paytable;
    // Both hold one value per file. targets is the whole return, features included, while
    // freeSpinTargets is the expected line value on the free-spin strips only.
    std::array<double, 3> targets{}, freeSpinTargets{};
    std::uint32_t seed = 1;
};

// The layouts and weights are shared by all machines. A machine names its paytable by key, and
// main looks it up after reading, so the two may come in either order in the text.
struct Description {
    std::map<std::string, Paytable> paytables;
    std::array<Layout, 3> files;
    Layout freeSpins;
    std::array<double, kSymbols> baseWeights{}, freeSpinWeights{};
    std::vector<Machine> machines;
};

// Empty parts between separators are kept, but a separator at the very end adds none: "1,,2" gives
// three parts and "1,2," gives two. An empty text gives an empty list.
std::vector<std::string> splitList(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    std::string part;
    while (std::getline(ss, part, sep)) out.push_back(part);
    return out;
}

// Consumes the rest of the line, so the caller must first read any leading words. Each word is
// split at its first '=', and when a key is repeated the last value wins.
std::map<std::string, std::string> keyValues(std::istringstream& in) {
    std::map<std::string, std::string> kv;
    std::string word;
    while (in >> word) {
        const auto eq = word.find('=');
        if (eq == std::string::npos) throw std::runtime_error("expected key=value, got " + word);
        kv[word.substr(0, eq)] = word.substr(eq + 1);
    }
    return kv;
}

// Each key is a symbol name and each value its stops on reels one to five, such as "2,0,2,0,2".
// Zeros are allowed, but all five must be written.
Layout readLayout(const std::map<std::string, std::string>& kv) {
    Layout l;
    for (const auto& [name, list] : kv) {
        const int id = symbolId(name);
        if (id < 0) throw std::runtime_error("unknown symbol " + name);
        const auto parts = splitList(list, ',');
        if (parts.size() != 5) throw std::runtime_error("five counts expected for " + name);
        std::array<int, 5> c{};
        for (int i = 0; i < 5; ++i) c[static_cast<size_t>(i)] = std::stoi(parts[static_cast<size_t>(i)]);
        l.specials[id] = c;
    }
    return l;
}

// Symbols left out keep weight 0. That does not remove them from the reels, because initialCounts
// gives every ordinary symbol at least one stop.
std::array<double, kSymbols> readWeights(const std::map<std::string, std::string>& kv) {
    std::array<double, kSymbols> w{};
    for (const auto& [name, value] : kv) {
        const int id = symbolId(name);
        if (id < 0 || id > 8) throw std::runtime_error("weights name ordinary symbols only: " + name);
        w[static_cast<size_t>(id)] = std::stod(value);
    }
    return w;
}

// Reads line by line with a single piece of state, currentTable, which is non-empty between a
// "paytable" line and its "end". Anything not recognised throws, so a typing error stops the run
// before any output is opened.
Description readDescription(const fs::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    Description d;
    std::string line;
    std::string currentTable;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        std::string word;
        ls >> word;
        // Tested before the keywords: inside a table the first word of a line is a symbol or
        // "end", and a word such as "machine" would be looked up as a symbol and rejected.
        if (!currentTable.empty()) {
            if (word == "end") {
                currentTable.clear();
                continue;
            }
            const int id = symbolId(word);
            if (id < 0) throw std::runtime_error("unknown symbol " + word);
            std::vector<double> values;
            double v;
            while (ls >> v) values.push_back(v);
            d.paytables[currentTable][id] = values;
        } else if (word == "paytable") {
            ls >> currentTable;
        } else if (word == "file") {
            int j = -1;
            ls >> j;
            if (j < 0 || j > 2) throw std::runtime_error("file 0, 1 or 2 expected");
            d.files[static_cast<size_t>(j)] = readLayout(keyValues(ls));
        } else if (word == "freespins") {
            d.freeSpins = readLayout(keyValues(ls));
        } else if (word == "weights") {
            std::string which;
            ls >> which;
            (which == "base" ? d.baseWeights : d.freeSpinWeights) = readWeights(keyValues(ls));
        } else if (word == "machine") {
            Machine m;
            ls >> m.key;
            for (const auto& [k, v] : keyValues(ls)) {
                if (k == "rows") m.rows = std::stoi(v);
                else if (k == "paylines") m.paylines = std::stoi(v);
                else if (k == "multiple") m.multiple = std::stoi(v);
                else if (k == "paytable") m.paytable = v;
                else if (k == "seed") m.seed = static_cast<std::uint32_t>(std::stoul(v));
                else if (k == "targets" || k == "freespin") {
                    const auto parts = splitList(v, ',');
                    if (parts.size() != 3) throw std::runtime_error(k + " needs three values");
                    auto& dst = k == "targets" ? m.targets : m.freeSpinTargets;
                    for (int j = 0; j < 3; ++j) dst[static_cast<size_t>(j)] = std::stod(parts[static_cast<size_t>(j)]);
                } else {
                    throw std::runtime_error("unknown machine setting " + k);
                }
            }
            d.machines.push_back(m);
        } else {
            throw std::runtime_error("unknown line: " + line);
        }
    }
    return d;
}

// The line values of every symbol tuple, for one paytable and play mode.
struct TupleValues {
    std::vector<std::int64_t> values;  // index = sum s_i * 13^i

    // Evaluates all 13^5 = 371293 symbol tuples once, so that expectation needs only sums. Reel 0
    // is the lowest base-13 digit: index 30 = 4 + 2 * 13 is symbol 4 on reel 0, symbol 2 on reel 1
    // and symbol 0 on the others.
    TupleValues(const Paytable& pay, int mode, int multiple, bool freeSpins) : values(371293) {
        Row s{};
        for (int idx = 0; idx < 371293; ++idx) {
            int rest = idx;
            for (int i = 0; i < 5; ++i) {
                s[static_cast<size_t>(i)] = rest % kSymbols;
                rest /= kSymbols;
            }
            values[static_cast<size_t>(idx)] = linePayout(s, pay, mode, multiple, freeSpins);
        }
    }

    // The expected line value and, for each reel and symbol, the expected value with that
    // reel showing that symbol.
    double expectation(const Freq& f, std::array<std::array<double, kSymbols>, 5>& marginal) const {
        // The caller passes the same array on every iteration, so the sums of the previous call
        // must be cleared first.
        for (auto& m : marginal) m.fill(0);
        double total = 0;
        for (int idx = 0; idx < 371293; ++idx) {
            const std::int64_t v = values[static_cast<size_t>(idx)];
            // A tuple that pays nothing adds nothing to the total or to any marginal.
            if (!v) continue;
            int s[5];
            int rest = idx;
            double p[5];
            for (int i = 0; i < 5; ++i) {
                s[i] = rest % kSymbols;
                rest /= kSymbols;
                p[i] = f[static_cast<size_t>(i)][static_cast<size_t>(s[i])];
            }
            const double all = p[0] * p[1] * p[2] * p[3] * p[4];
            total += all * static_cast<double>(v);
            for (int i = 0; i < 5; ++i) {
                // The product over the other four reels is built afresh instead of dividing by
                // p[i], which is 0 when the symbol is missing from this reel. Such a symbol still
                // needs its marginal, since tune may want to add it.
                double others = 1;
                for (int k = 0; k < 5; ++k)
                    if (k != i) others *= p[k];
                marginal[static_cast<size_t>(i)][static_cast<size_t>(s[i])] += others * static_cast<double>(v);
            }
        }
        return total;
    }
};

// Turns stops into probabilities, so 3 stops of 60 become 0.05. Each reel's counts must add up to
// n for its frequencies to sum to 1.
Freq toFreq(const Counts& c, int n) {
    Freq f{};
    for (int i = 0; i < 5; ++i)
        for (int s = 0; s < kSymbols; ++s)
            f[static_cast<size_t>(i)][static_cast<size_t>(s)] = static_cast<double>(c[static_cast<size_t>(i)][static_cast<size_t>(s)]) / n;
    return f;
}

// Specials as laid out, ordinary symbols shared out by weight (largest remainder).
Counts initialCounts(const Layout& layout, std::array<double, kSymbols> weights, int n, std::uint32_t seed) {
    // Each machine shares its stops out a little differently, so that the themes differ.
    std::uint32_t h = seed * 2654435761u + 12345u;
    // Scales each weight by a factor from 0.75 to just under 1.25, drawn from a xorshift sequence.
    // The same seed gives the same factors, and weights is a copy, so the caller's description
    // stays as read.
    for (int s = 0; s <= 8; ++s) {
        h ^= h << 13;
        h ^= h >> 17;
        h ^= h << 5;
        weights[static_cast<size_t>(s)] *= 0.75 + 0.5 * static_cast<double>(h % 1000) / 1000.0;
    }
    Counts c{};
    for (int i = 0; i < 5; ++i) {
        int used = 0;
        for (const auto& [sym, per] : layout.specials) {
            c[static_cast<size_t>(i)][static_cast<size_t>(sym)] = per[static_cast<size_t>(i)];
            used += per[static_cast<size_t>(i)];
        }
        // With 60 stops and 6 specials on the reel, 54 are left to share. At least 9 must remain,
        // one for each ordinary symbol, or the loop that takes stops back could not finish.
        const int rest = n - used;
        double wsum = 0;
        for (int s = 0; s <= 8; ++s) wsum += weights[static_cast<size_t>(s)];
        std::vector<std::pair<double, int>> remainders;
        int given = 0;
        for (int s = 0; s <= 8; ++s) {
            const double share = rest * weights[static_cast<size_t>(s)] / wsum;
            // A share of 8.1 gives 8 stops and a remainder of 0.1. A share below 1 is raised to
            // one stop, so the sum given can end up above rest as well as below it.
            const int whole = std::max(1, static_cast<int>(std::floor(share)));
            c[static_cast<size_t>(i)][static_cast<size_t>(s)] = whole;
            given += whole;
            remainders.emplace_back(share - std::floor(share), s);
        }
        std::sort(remainders.begin(), remainders.end(), [](auto a, auto b) { return a.first > b.first; });
        // Hands the missing stops out one at a time, largest remainder first.
        for (size_t k = 0; given < rest; k = (k + 1) % remainders.size(), ++given)
            ++c[static_cast<size_t>(i)][static_cast<size_t>(remainders[k].second)];
        // Takes back what the minimum of one stop overspent, going round the symbols in the same
        // order. Symbols down to a single stop are passed over, so none disappears from the reel.
        for (size_t k = remainders.size(); given > rest; ++k) {
            const int s = remainders[k % remainders.size()].second;
            if (c[static_cast<size_t>(i)][static_cast<size_t>(s)] > 1) {
                --c[static_cast<size_t>(i)][static_cast<size_t>(s)];
                --given;
            }
        }
    }
    return c;
}

// Moves single stops between ordinary symbols (and wilds, within two of their layout) until
// the expected line value is as close to the target as one more move can bring it.
double tune(Counts& c, const Layout& layout, const TupleValues& tv, int n, double target) {
    // A greedy search: each round tries every allowed move of one stop on one reel and makes the
    // one that lands nearest the target. It changes counts only, so a strip must be arranged again
    // afterwards.
    std::array<std::array<double, kSymbols>, 5> marginal{};
    for (int iteration = 0; iteration < 5000; ++iteration) {
        // Recomputed after every move, because a changed reel alters the marginals of the other
        // four.
        const double e = tv.expectation(toFreq(c, n), marginal);
        double bestGap = std::fabs(e - target);
        int bi = -1, ba = -1, bb = -1;
        for (int i = 0; i < 5; ++i) {
            const int wildLayout = layout.specials.count(kWild) ? layout.specials.at(kWild)[static_cast<size_t>(i)] : 0;
            for (int a = 0; a <= kWild; ++a) {
                const int ca = c[static_cast<size_t>(i)][static_cast<size_t>(a)];
                // An ordinary symbol keeps at least one stop. Wilds stay within two of the layout
                // and never go below zero: with 3 laid out they can range from 1 to 5, with none
                // laid out from 0 to 2.
                if (a == kWild ? ca <= std::max(0, wildLayout - 2) : ca <= 1) continue;
                for (int b = 0; b <= kWild; ++b) {
                    if (b == a) continue;
                    const int cb = c[static_cast<size_t>(i)][static_cast<size_t>(b)];
                    if (b == kWild && cb >= wildLayout + 2) continue;
                    // The expectation is linear in the frequencies of a single reel, so this is
                    // the exact result of the move, not an estimate. With marginals of 1.2 for a
                    // and 3.0 for b and 60 stops, it adds 1.8 / 60 = 0.03.
                    const double next = e + (marginal[static_cast<size_t>(i)][static_cast<size_t>(b)] -
                                             marginal[static_cast<size_t>(i)][static_cast<size_t>(a)]) / n;
                    // The small margin keeps rounding noise from counting as progress, which could
                    // otherwise move the same stop back and forth.
                    if (std::fabs(next - target) < bestGap - 1e-12) {
                        bestGap = std::fabs(next - target);
                        bi = i;
                        ba = a;
                        bb = b;
                    }
                }
            }
        }
        // No single move improves the gap, and e still describes the current counts.
        if (bi < 0) return e;
        // Both changes are on the same reel, so its counts still add up to n, as toFreq and
        // arrange need.
        --c[static_cast<size_t>(bi)][static_cast<size_t>(ba)];
        ++c[static_cast<size_t>(bi)][static_cast<size_t>(bb)];
    }
    // Reached only when the iteration limit ends the search; e is then one move old, so the value
    // is computed again.
    return tv.expectation(toFreq(c, n), marginal);
}

// A xorshift generator, fully determined by its seed. A state of 0 would stay 0 for ever, which is
// why arrange replaces a zero seed with 1.
struct Rng {
    std::uint32_t state;
    std::uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

// The strips: the special symbols of each reel spread evenly (so that any two are at least
// as far apart as the machine has rows), the ordinary ones shuffled in between.
std::vector<Row> arrange(const Counts& c, int n, int rows, std::uint32_t seed) {
    // Indexed by stop, then reel. One generator serves all five reels in turn, so a change in the
    // number of draws for one reel also changes the reels after it.
    std::vector<Row> table(static_cast<size_t>(n));
    Rng rng{seed ? seed : 1u};
    for (int i = 0; i < 5; ++i) {
        std::vector<int> special, ordinary;
        for (int s = 0; s < kSymbols; ++s)
            for (int k = 0; k < c[static_cast<size_t>(i)][static_cast<size_t>(s)]; ++k)
                (s >= kFreeSpin ? special : ordinary).push_back(s);
        std::vector<int> strip(static_cast<size_t>(n), -1);
        const int m = static_cast<int>(special.size());
        // With at most n / rows specials, the even spacing below leaves at least rows stops from
        // one to the next, so a window shows no more than one. At 15 stops per row the limit is 15
        // specials a reel.
        if (m * rows > n) throw std::runtime_error("too many special symbols for the strip");
        // Round-robin over the kinds, so that stops of one kind are as far apart as possible.
        std::vector<int> order;
        // Two stops of kind A and three of kind B come out as A B A B B.
        std::map<int, int> left;
        for (int s : special) ++left[s];
        while (static_cast<int>(order.size()) < m)
            for (auto& [kind, count] : left)
                if (count > 0) {
                    order.push_back(kind);
                    --count;
                }
        const int offset = static_cast<int>(rng.next() % static_cast<std::uint32_t>(n));
        // Multiplying before dividing spreads the rounding along the strip. With n = 60 and m = 7
        // the places are 0, 8, 17, 25, 34, 42 and 51 past the offset, so the gaps are 8 or 9, also
        // across the end of the strip.
        for (int k = 0; k < m; ++k) strip[static_cast<size_t>((offset + k * n / m) % n)] = order[static_cast<size_t>(k)];
        // A Fisher-Yates shuffle driven by the seeded generator.
        for (size_t k = ordinary.size(); k > 1; --k) std::swap(ordinary[k - 1], ordinary[rng.next() % k]);
        // The free places match the ordinary list exactly only because the reel's counts add up to
        // n.
        size_t next = 0;
        for (int pos = 0; pos < n; ++pos)
            if (strip[static_cast<size_t>(pos)] < 0) strip[static_cast<size_t>(pos)] = ordinary[next++];
        // Break up neighbours of the same ordinary symbol where a swap further on allows it.
        for (int pos = 1; pos < n; ++pos) {
            // Only ordinary symbols are swapped, so the spacing of the specials set above is kept.
            if (strip[static_cast<size_t>(pos)] != strip[static_cast<size_t>(pos - 1)] || strip[static_cast<size_t>(pos)] >= kFreeSpin) continue;
            for (int q = pos + 1; q < n; ++q) {
                const int cand = strip[static_cast<size_t>(q)];
                if (cand >= kFreeSpin || cand == strip[static_cast<size_t>(pos)]) continue;
                // The symbol moved to q must not land beside another of its kind, or the swap
                // would only shift the pair. If no place qualifies, the pair stays.
                if (strip[static_cast<size_t>(q - 1)] == strip[static_cast<size_t>(pos)] ||
                    (q + 1 < n && strip[static_cast<size_t>(q + 1)] == strip[static_cast<size_t>(pos)]))
                    continue;
                std::swap(strip[static_cast<size_t>(pos)], strip[static_cast<size_t>(q)]);
                break;
            }
        }
        for (int pos = 0; pos < n; ++pos) table[static_cast<size_t>(pos)][static_cast<size_t>(i)] = strip[static_cast<size_t>(pos)];
    }
    return table;
}

// Paylines: all five-reel paths whose row changes by at most one per reel, in a fixed order
// of preference (straight lines, then shallow shapes), as many as the machine plays.
std::vector<std::vector<std::string>> paylines(int rows, int perStep) {
    // The recursion lists the paths in ascending row order: 99 of them for three rows and 178 for
    // four.
    std::vector<std::array<int, 5>> all;
    std::array<int, 5> p{};
    std::function<void(int)> walk = [&](int reel) {
        if (reel == 5) {
            all.push_back(p);
            return;
        }
        for (int r = 0; r < rows; ++r) {
            if (reel > 0 && std::abs(r - p[static_cast<size_t>(reel - 1)]) > 1) continue;
            p[static_cast<size_t>(reel)] = r;
            walk(reel + 1);
        }
    };
    walk(0);
    auto score = [rows](const std::array<int, 5>& l) {
        int changes = 0, spread = 0;
        for (int i = 1; i < 5; ++i) changes += l[static_cast<size_t>(i)] != l[static_cast<size_t>(i - 1)];
        const auto [lo, hi] = std::minmax_element(l.begin(), l.end());
        spread = *hi - *lo;
        const bool symmetric = l[0] == l[4] && l[1] == l[3];
        // Symmetric shapes first (straight lines, then Vs and zigzags), middle rows before outer ones.
        double centre = 0;
        for (int r : l) centre += std::fabs(r - (rows - 1) / 2.0);
        return (symmetric ? 0 : 1000) + changes * 100 + spread * 10 + centre;
    };
    // Mirrored shapes, such as the top and bottom lines, score the same. The stable sort keeps
    // them in the order they were listed, so the result is repeatable.
    std::stable_sort(all.begin(), all.end(), [&](const auto& a, const auto& b) { return score(a) < score(b); });
    std::vector<std::vector<std::string>> steps(4);
    // The best paths fill four groups of perStep in order: with perStep 5, path 7 goes to group 1.
    // Rows are written counting from 1.
    for (int k = 0; k < 4 * perStep && k < static_cast<int>(all.size()); ++k) {
        std::string s;
        for (int i = 0; i < 5; ++i) s += (i ? "-" : "") + std::to_string(all[static_cast<size_t>(k)][static_cast<size_t>(i)] + 1);
        steps[static_cast<size_t>(k / perStep)].push_back(s);
    }
    return steps;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path(DEVSERVER_CONTENT_DIR) / "reelrules";
        const Description d = readDescription(dir / "machines.txt");
        std::map<std::string, std::unique_ptr<TupleValues>> cache;
        // Building a table is costly, so machines with the same paytable and modes share one. The
        // key must cover everything the TupleValues constructor depends on; rows and seed do not
        // matter to it.
        auto values = [&](const Machine& m, bool freeSpins) -> const TupleValues& {
            const std::string key = m.paytable + "/" + std::to_string(m.paylines) + "/" + std::to_string(m.multiple) +
                                    (freeSpins ? "/fs" : "");
            auto& slot = cache[key];
            if (!slot) slot = std::make_unique<TupleValues>(d.paytables.at(m.paytable), m.paylines, m.multiple, freeSpins);
            return *slot;
        };

        // Opened only after the description has been read, so a bad description leaves the old
        // table in place. A later failure leaves just the rows written up to then.
        std::ofstream tsv(dir / "returns.tsv");
        tsv << "theme\tfile\trows\tlines\tfree_spins\tbonus\ttotal\tfree_spin_chance\tbonus_chance\tjackpot_chance\tfree_spin_line\tspins_per_series\n";
        for (const Machine& m : d.machines) {
            if (!d.paytables.count(m.paytable)) throw std::runtime_error("unknown paytable " + m.paytable);
            const int n = 15 * m.rows;
            for (int j = 0; j < 3; ++j) {
                ReelRule rule;
                rule.rows = m.rows;
                rule.linePatterns = paylines(m.rows, m.rows == 3 ? 5 : 10);
                rule.payouts = d.paytables.at(m.paytable);
                rule.paylinesMode = m.paylines;
                rule.multipleWins = m.multiple;
                rule.specialSymbolMode = 2;

                // Free spins first: their value decides how much the ordinary lines must return.
                Counts fsCounts = initialCounts(d.freeSpins, d.freeSpinWeights, n, m.seed * 31u + 3u);
                tune(fsCounts, d.freeSpins, values(m, true), n, m.freeSpinTargets[static_cast<size_t>(j)]);
                rule.freeSpins = arrange(fsCounts, n, m.rows, m.seed * 7919u + 101u * static_cast<std::uint32_t>(j) + 1u);

                const Layout& layout = d.files[static_cast<size_t>(j)];
                Counts baseCounts = initialCounts(layout, d.baseWeights, n, m.seed);
                // A provisional strip from untuned counts, needed because computeReturn works on a
                // whole rule. It measures what the free spins and the bonus return before the
                // lines are tuned.
                rule.base = arrange(baseCounts, n, m.rows, m.seed * 104729u + 13u * static_cast<std::uint32_t>(j) + 7u);
                const Return features = computeReturn(rule);
                // The lines must supply what the features do not: a target of 0.95 with 0.20 from
                // free spins and 0.05 from the bonus leaves 0.70.
                const double lineTarget = m.targets[static_cast<size_t>(j)] - features.freeSpins - features.bonus;
                tune(baseCounts, layout, values(m, false), n, lineTarget);
                // Built again because tune changed the counts, not the strip.
                rule.base = arrange(baseCounts, n, m.rows, m.seed * 104729u + 13u * static_cast<std::uint32_t>(j) + 7u);

                const std::string text = writeReelRule(rule);
                const Return r = computeReturn(parseReelRule(text));
                const fs::path out = dir / (m.key + "_" + std::to_string(j) + ".plist");
                // The temporary stream is flushed and closed at the end of this statement, so each
                // file is complete before the next begins.
                std::ofstream(out) << text;
                char line[256];
                std::snprintf(line, sizeof line, "%s\t%d\t%d\t%.6f\t%.6f\t%.6f\t%.6f\t%.6f\t%.6f\t%.6f\t%.6f\t%.4f\n", m.key.c_str(),
                              j, m.rows, r.lines, r.freeSpins, r.bonus, r.total, r.freeSpinChance, r.bonusChance,
                              r.jackpotChance, r.freeSpinLines, r.freeSpinsPerSeries);
                tsv << line;
                std::cout << line << std::flush;
            }
        }
    } catch (const std::exception& e) {
        // Errors from reading, number parsing and arranging all end here. Rule files written
        // before the error stay on disk.
        std::cerr << "devserver_reelgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
