// Slot math benchmark, on one core, against a tight reference loop that draws with the same
// generator and seed from the same reel-rule tables, plays the same lines on the same pay table
// and must give exactly the same totals:
//   lines/20, lines/40   field generation plus evaluation of 20 (40) lines of a 4-row machine
//   lines/3rows          the same on a 3-row machine, all of its lines
//   outcome              one run of the outcome rules (SlotRules::oneRunWithBet): the field with
//                        its caps, the special-symbol counts, the line win in credits with the
//                        won-line list, the free-spin and bonus awards
//   ordinary             the whole prepared spin (SlotRules::prepareResultOrdinary): the stake,
//                        the reel-strip refill and one run
//   ordinary/draws       the floor of that path: only the field generator's values it must draw
//                        per spin (2 x 110 for each of the five strips, then 5 for the field), in
//                        the same order, each run of them in one go (ParkMillerGenerator::fill),
//                        timed beside the path; its rate is the most spins per second the draws
//                        alone allow
// Before anything is timed, every path and its reference play the same spins and their totals
// (paid multipliers, records, credits, awards, the strips, the generator's state) are compared;
// any difference ends the run with exit status 1. Each path and its reference are then timed in
// alternating blocks of spins on the thread's CPU time (three repetitions unless the flags say
// otherwise), and a closing table gives the medians: spins per second, the reference's, their
// ratio and the target. Heap allocations per spin of each path are counted too.
//
// Then, for every reel-rule file, the return to player and the hit rate of the line game on the
// base reel strips over many spins on all cores, with 95 % confidence intervals (--rtp_spins=0
// leaves this out).
//
//   bench_slot_math [--rtp_spins=N] [--rtp_files=DIR] [--check_spins=N] [benchmark flags]
//
// The reel-rule files are the *.plist files under the local server's content folder
// "reelrules" (searched recursively); while it has none, the fixtures in tests/data/slot.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <time.h>
#include <vector>

#include "catalogue/Globals.h"
#include "engine/Log.h"
#include "slot/math/LineEvaluation.h"
#include "slot/math/ReelRuleFile.h"
#include "slot/math/SlotRules.h"
#include "slot/math/VorskDistribution.h"
#include "state/GameData.h"

// ---- allocation counting (the whole executable) ----------------------------------------------------

static std::atomic<long long> g_allocations{0};

// The replacements pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kSeed = 20240601u;
constexpr int kBet = 1500;

struct Machine {
    std::string name;
    int rows = 4;
    PlayModes modes;
    vorsk_distribution distribution{1};
    bet_hand hand;
    int lines = 0;
};

std::vector<fs::path> reelRuleFiles(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return files;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file() && it->path().extension() == ".plist") files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<Machine> loadMachines(const fs::path& dir) {
    std::vector<Machine> machines;
    for (const fs::path& file : reelRuleFiles(dir)) {
        const engine::ValueMap dict = readReelRuleDictionary(file.string());
        Machine m;
        m.name = fs::relative(file, dir).string();
        m.distribution.load_from_dictionary(dict);
        if (m.distribution.load_state != vorsk_distribution::kLoadComplete) {
            std::printf("skipped %s: %s\n", m.name.c_str(), m.distribution.load_error.c_str());
            continue;
        }
        m.rows = playlinesCount;
        m.hand.load_lines(m.distribution.line_patterns);
        m.hand.load_playmodes(dict);
        m.hand.bet_set(3);
        m.modes = PlayModes::current();
        m.lines = m.hand.number_of_played_lines();
        machines.push_back(std::move(m));
    }
    return machines;
}

// The machine on its first bet steps that hold at least `lines` lines.
Machine withLines(const Machine& from, int lines) {
    Machine m;
    m.name = from.name;
    m.rows = from.rows;
    m.modes = from.modes;
    m.distribution = from.distribution;
    m.hand = from.hand;
    for (int step = 0; step <= 3; ++step) {
        m.hand.bet_set(step);
        if (m.hand.number_of_played_lines() >= lines) break;
    }
    m.lines = m.hand.number_of_played_lines();
    return m;
}

// What a path and its reference must agree on.
struct Totals {
    int64_t paid = 0;        // summed line payouts (multipliers)
    int64_t records = 0;     // line records (won-line entries)
    double credits = 0;      // line wins in credits
    int64_t freeSpins = 0;   // free spins awarded
    double bonus = 0;        // bonus-game wins
    int64_t specials = 0;    // special symbols counted (free-spin, bonus, jackpot)
    uint64_t strips = 0;     // a checksum of the refilled reel strips
    uint32_t generator = 0;  // the field generator's state at the end

    bool operator==(const Totals&) const = default;
    void print(const char* label) const {
        std::printf("  %-10s paid %lld records %lld credits %.0f free spins %lld bonus %.1f specials %lld strips %llu "
                    "generator %u\n",
                    label, static_cast<long long>(paid), static_cast<long long>(records), credits,
                    static_cast<long long>(freeSpins), bonus, static_cast<long long>(specials),
                    static_cast<unsigned long long>(strips), generator);
    }
};

// The 48-bit generator's stand-in for the bonus-game draws, the same for a path and its reference.
class BenchRandom : public SlotRandom {
public:
    double uniform() override { return static_cast<double>(step() >> 11) * 0x1.0p-53; }
    long rand48() override { return static_cast<long>(step() >> 33); }
    uint64_t state = 0x9E3779B97F4A7C15ull;

private:
    uint64_t step() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return state;
    }
};

// ---- the reference -------------------------------------------------------------------------------
//
// A tight loop written for this benchmark alone: byte cells and byte line offsets, and lookup
// tables: from the first three cells of a line (mode 1: also from the last three) the one symbol
// that can run from there, from that symbol and the two other cells the run's length, and per
// reel rule the truncated payout of each symbol and length with a flag for "a record is made".
// A first pass without branches finds the lines on which some symbol can run from an end; only
// those are looked at, and those the tables cannot settle (a jackpot symbol at an end, three
// wilds, two different runs) take the general rule.
namespace reference {

constexpr uint8_t W = kSymbolWild, F = kSymbolFreeSpin, B = kSymbolBonus, J = kSymbolJackpot, Orb = kSymbolOrb;
constexpr uint8_t kNone = 14, kSlow = 15;

struct Table {
    uint32_t rows = 0;
    uint64_t reciprocal = 0;
    std::vector<uint8_t> column[kReelCount];  // the column of stops, then its first three again
    std::vector<uint8_t> flat;                // rows x 5, for the strip refill
};

struct Line {
    uint8_t cell[kReelCount];  // row * 5 + reel
    uint8_t length;
};

struct Machine {
    Table base, freeSpins;
    double pay[kSymbolIdCount][kReelCount + 1]{};
    int32_t paid[16][8]{};     // runner, length -> truncated payout * 2 + (payout != 0)
    uint8_t lead[4096]{};      // first three cells -> runner, kNone or kSlow
    uint8_t length[4096]{};    // runner, fourth and fifth cell -> run length 3..5
    std::vector<double> bonusRow;  // the bonus symbol's payouts, keys 1..n
    int mode = 0, payType = 0, lines = 0, rows = 4;
    std::vector<Line> line, shortLine;  // lines of five reels, lines of fewer
};

inline uint32_t remainder(uint32_t v, uint32_t d, uint64_t reciprocal) {
    return static_cast<uint32_t>((static_cast<unsigned __int128>(reciprocal * v) * d) >> 64);
}

struct Generator {
    uint32_t state;
    uint32_t next() {
        uint64_t x = static_cast<uint64_t>(state) * 16807u;
        x = (x & 0x7fffffffu) + (x >> 31);
        state = static_cast<uint32_t>(x >= 0x7fffffffu ? x - 0x7fffffffu : x);
        return state;
    }
};

Table table(const std::vector<std::vector<int>>& rows) {
    Table t;
    t.rows = static_cast<uint32_t>(rows.size());
    t.reciprocal = UINT64_MAX / t.rows + 1;
    for (int reel = 0; reel < kReelCount; ++reel)
        for (uint32_t k = 0; k < t.rows + 3; ++k) t.column[reel].push_back(static_cast<uint8_t>(rows[k % t.rows][reel]));
    for (const auto& row : rows)
        for (int reel = 0; reel < kReelCount; ++reel) t.flat.push_back(static_cast<uint8_t>(row[reel]));
    return t;
}

// Which symbol can run from an end whose first three cells are a, b, c.
uint8_t leadClass(int a, int b, int c) {
    if (a == J) return kSlow;
    int x = a != W ? a : (b != W ? b : c);
    if (x == W) return kSlow;
    if (x > kSymbolH5) return kNone;
    return ((b == x || b == W) && (c == x || c == W)) ? static_cast<uint8_t>(x) : kNone;
}

Machine build(const ::Machine& m) {
    Machine r;
    r.base = table(m.distribution.distribution);
    r.freeSpins = table(m.distribution.distribution_fs);
    for (int s = 0; s < kSymbolIdCount; ++s)
        for (int c = 0; c <= kReelCount; ++c) {
            r.pay[s][c] = m.distribution.payouts.value(s, c);
            if (s <= kSymbolH5) r.paid[s][c] = static_cast<int32_t>(r.pay[s][c]) * 2 + (r.pay[s][c] != 0.0);
        }
    for (int a = 0; a < 16; ++a)
        for (int b = 0; b < 16; ++b)
            for (int c = 0; c < 16; ++c) {
                r.lead[a << 8 | b << 4 | c] = leadClass(a, b, c);
                const bool four = b == a || b == W, five = four && (c == a || c == W);
                r.length[a << 8 | b << 4 | c] = static_cast<uint8_t>(3 + four + five);
            }
    r.bonusRow = m.distribution.payouts.row(kSymbolBonus);
    r.mode = m.modes.payLinesMode;
    r.payType = m.modes.payType;
    r.rows = m.rows;
    for (int step = 0; step <= m.hand.current_bet_set && step < static_cast<int>(m.hand.bet_sets.size()); ++step)
        for (const line_bet& pattern : m.hand.bet_sets[step]) {
            const int n = static_cast<int>(std::min<size_t>(pattern.pattern.size(), kReelCount));
            Line l{};
            for (int i = 0; i < kReelCount; ++i)
                l.cell[i] = static_cast<uint8_t>(i < n ? pattern.pattern[i] * kReelCount + i : 0);
            l.length = static_cast<uint8_t>(n);
            (n == kReelCount ? r.line : r.shortLine).push_back(l);
            ++r.lines;
        }
    return r;
}

inline void drawField(const Table& t, Generator& generator, uint8_t* f) {
    Generator g = generator;  // in a register: the byte stores could reach it
    for (int reel = 0; reel < kReelCount; ++reel) {
        const uint8_t* c = t.column[reel].data() + remainder(g.next(), t.rows, t.reciprocal);
        f[reel] = c[0];
        f[5 + reel] = c[1];
        f[10 + reel] = c[2];
        f[15 + reel] = c[3];
    }
    generator = g;
}

constexpr uint8_t kBits[32] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4,
                               1, 2, 2, 3, 2, 3, 3, 4, 2, 3, 3, 4, 3, 4, 4, 5};

// The run of one symbol on a line (own: its reels, wild: the wild reels); 0 when it does not win.
inline int run(int sym, unsigned own, unsigned wild, int mode) {
    if (sym == F || sym == B) return 0;
    const int count = sym == W ? kBits[own] : kBits[own] + kBits[wild];
    if (count < 3) return 0;
    if (mode == 2) return count;
    const unsigned r = (sym == W || sym == J) ? own : own | wild;
    const int n = kBits[r];
    const int left = std::countr_one(r);
    if (left >= 3 || left == n) return left;
    if (mode == 1 && (r & 16u)) {
        const int right = std::countl_one(r << 27);
        if (right >= 3 || right == n) return right;
    }
    return 0;
}

struct Acc {
    int64_t paid = 0, records = 0;
};

// Every symbol on the line, in id order: the general rule.
template <int Mode, int PayType>
void general(const uint8_t* s, int n, const Machine& m, Acc& acc) {
    unsigned own[16] = {}, present = 0;
    for (int i = 0; i < n; ++i) {
        own[s[i]] |= 1u << i;
        present |= 1u << s[i];
    }
    if (own[W] == 31u) {
        acc.paid += static_cast<int64_t>(m.pay[W][5]);
        ++acc.records;
        return;
    }
    int64_t best = -1;
    bool chosen = false;
    for (; present; present &= present - 1) {
        const int sym = std::countr_zero(present);
        if (sym > Orb) continue;
        const int count = run(sym, own[sym], sym == W ? 0u : own[W], Mode);
        if (!count) continue;
        const double v = m.pay[sym][count];
        if (v == 0.0) continue;
        if (PayType != 0) {
            acc.paid += static_cast<int64_t>(v);
            ++acc.records;
        } else if (v > static_cast<double>(best)) {
            best = static_cast<int64_t>(v);
            chosen = true;
        }
    }
    if (PayType == 0 && chosen) {
        acc.paid += best;
        ++acc.records;
    }
}

template <int Mode, int PayType>
void evaluate(const uint8_t* f, const Machine& m, Acc& acc) {
    int64_t paid = 0, records = 0;
    const size_t lines = m.line.size();
    for (size_t base = 0; base < lines; base += 64) {
        const size_t end = std::min(lines, base + 64);
        // First the lines on which a symbol can run from an end, without a branch...
        uint64_t runs = 0;
        for (size_t k = base; k < end; ++k) {
            const Line& l = m.line[k];
            unsigned can = Mode == 2 || m.lead[f[l.cell[0]] << 8 | f[l.cell[1]] << 4 | f[l.cell[2]]] != kNone;
            if (Mode == 1) can |= m.lead[f[l.cell[4]] << 8 | f[l.cell[3]] << 4 | f[l.cell[2]]] != kNone;
            runs |= static_cast<uint64_t>(can) << (k - base);
        }
        // ... then those alone.
        for (; runs; runs &= runs - 1) {
            const Line& l = m.line[base + std::countr_zero(runs)];
            const unsigned a = f[l.cell[0]], b = f[l.cell[1]], c = f[l.cell[2]], d = f[l.cell[3]], e = f[l.cell[4]];
            const unsigned x = m.lead[a << 8 | b << 4 | c];
            int32_t one = m.paid[x][m.length[x << 8 | d << 4 | e]];
            bool slow = Mode == 2 || x == kSlow;
            if (Mode == 1) {
                const unsigned y = m.lead[e << 8 | d << 4 | c];
                slow = slow || y == kSlow || ((x < kNone) & (y < kNone) & (x != y));
                // One runner: its left run when it runs from reel 0, else its right run.
                if (x == kNone) one = m.paid[y][m.length[y << 8 | b << 4 | a]];
            }
            if (slow) {
                const uint8_t s[kReelCount] = {static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(c),
                                               static_cast<uint8_t>(d), static_cast<uint8_t>(e)};
                general<Mode, PayType>(s, kReelCount, m, acc);
                continue;
            }
            paid += one >> 1;
            records += one & 1;
        }
    }
    for (const Line& l : m.shortLine) {
        const uint8_t s[kReelCount] = {f[l.cell[0]], f[l.cell[1]], f[l.cell[2]], f[l.cell[3]], f[l.cell[4]]};
        general<Mode, PayType>(s, l.length, m, acc);
    }
    acc.paid += paid;
    acc.records += records;
}

using Evaluator = void (*)(const uint8_t*, const Machine&, Acc&);

Evaluator evaluator(int mode, int payType) {
    static const Evaluator table[3][2] = {{evaluate<0, 0>, evaluate<0, 1>},
                                          {evaluate<1, 0>, evaluate<1, 1>},
                                          {evaluate<2, 0>, evaluate<2, 1>}};
    return table[std::clamp(mode, 0, 2)][payType != 0 ? 1 : 0];
}

// One spin of the line game.
inline void lineSpin(const Machine& m, Evaluator eval, Generator& g, Totals& t) {
    uint8_t f[kFieldRowCount * kReelCount];
    drawField(m.base, g, f);
    Acc acc;
    eval(f, m, acc);
    t.paid += acc.paid;
    t.records += acc.records;
}

// One run of the outcome rules outside the free-spin stage, with no forced rule due.
inline void outcomeRun(const Machine& m, Evaluator eval, Generator& g, BenchRandom& rnd, Totals& t) {
    uint8_t f[kFieldRowCount * kReelCount];
    drawField(m.base, g, f);
    // A reel shows at most one free-spin scatter, bonus scatter and jackpot symbol.
    int counts[3] = {};
    for (int reel = 0; reel < kReelCount; ++reel) {
        unsigned seen = 0;
        for (int row = 0; row < m.rows; ++row) {
            uint8_t& c = f[row * kReelCount + reel];
            const unsigned k = c - F;
            if (k < 3) {
                if (seen & (1u << k)) {
                    static constexpr uint8_t kReplacement[3] = {kSymbolH4, kSymbolH5, kSymbolWild};
                    c = kReplacement[k];
                } else {
                    seen |= 1u << k;
                    ++counts[k];
                }
            }
        }
    }
    t.specials += counts[0] + counts[1] + counts[2];
    Acc acc;
    eval(f, m, acc);
    t.paid += acc.paid;
    t.records += acc.records;
    if (acc.paid > 0) t.credits += static_cast<double>(static_cast<int64_t>(kBet) * acc.paid / m.lines);
    if (counts[0] > 2) t.freeSpins += static_cast<int64_t>(m.pay[F][counts[0]]);
    if (counts[1] > 2) {
        // Three draws over the bonus row's keys 1..n; key 0 reads 0 and widens the range by one.
        long keys = static_cast<long>(m.bonusRow.size());
        double sum = 0;
        bool zero = false;
        for (int draw = 0; keys > 0 && draw < 3; ++draw) {
            const long r = rnd.rand48() % keys;
            if (r == 0) {
                if (!zero) ++keys;
                zero = true;
            } else {
                sum += m.bonusRow[r - 1];
            }
        }
        t.bonus += kBet * sum / 3.0;
    }
}

// The strip refill: 5 strips of 110 symbols, each from two draws (a row, then a reel of it).
inline void refill(const Machine& m, Generator& generator, int32_t strips[kReelCount][SlotRules::kReelStripLength]) {
    Generator g = generator;
    for (int reel = 0; reel < kReelCount; ++reel)
        for (int k = 0; k < SlotRules::kReelStripLength; ++k) {
            const uint32_t row = remainder(g.next(), m.base.rows, m.base.reciprocal);
            strips[reel][k] = m.base.flat[row * kReelCount + g.next() % kReelCount];
        }
    generator = g;
}

uint64_t checksum(const int32_t* strip, int n, uint64_t h) {
    for (int i = 0; i < n; ++i) h = (h ^ static_cast<uint64_t>(strip[i])) * 1099511628211ull;
    return h;
}

}  // namespace reference

// ---- the paths -------------------------------------------------------------------------------------

// The outcome rules on a game record of their own: a high level and plenty of credits, so that
// no low-credit rescue is due, and the bet fixed.
struct RulesBench {
    std::unique_ptr<GameData> data = std::make_unique<GameData>();
    Machine machine;
    BenchRandom random;
    std::unique_ptr<SlotRules> rules;

    explicit RulesBench(const Machine& m) : machine(withLines(m, m.lines)) {
        locationIndex = 0;
        gameCount = 0;
        playlinesCount = machine.rows;
        payLinesMode = machine.modes.payLinesMode;
        payType = machine.modes.payType;
        data->level = 20;
        data->credits = 1e15;
        data->selectedBet = data->currentBet = kBet;
        machine.distribution.generator.setSeed(kSeed);
        rules = std::make_unique<SlotRules>(*data, machine.distribution, machine.hand, random, nullptr);
    }
    void count(Totals& t) const {
        const spinState& st = data->state;
        t.credits += st.win;
        t.records += static_cast<int64_t>(rules->wonLines.size());
        for (const line_win& w : machine.hand.wins) t.paid += w.payout;
        t.freeSpins += st.freeSpinsAwarded;
        t.bonus += data->bonusGameWin;
        t.specials += st.freeSpinSymbolCount + st.bonusSymbolCount + st.jackpotSymbolCount;
    }
};

Totals projectLines(Machine& m, long long spins) {
    Totals t;
    m.distribution.generator.setSeed(kSeed);
    SlotField field{};
    std::vector<line_win> wins;
    for (long long i = 0; i < spins; ++i) {
        m.distribution.generate_field_by_distribution(field, false);
        wins.clear();
        t.paid += m.hand.evaluate_finished_bet(field, m.distribution.payouts, wins, m.modes);
        t.records += static_cast<int64_t>(wins.size());
    }
    t.generator = m.distribution.generator.state;
    return t;
}

Totals referenceLines(const Machine& m, long long spins) {
    const reference::Machine r = reference::build(m);
    const reference::Evaluator eval = reference::evaluator(r.mode, r.payType);
    reference::Generator g{kSeed};
    Totals t;
    for (long long i = 0; i < spins; ++i) reference::lineSpin(r, eval, g, t);
    t.generator = g.state;
    return t;
}

Totals projectOutcome(const Machine& m, long long spins, bool ordinary) {
    RulesBench b(m);
    Totals t;
    for (long long i = 0; i < spins; ++i) {
        if (ordinary) {
            b.rules->prepareResultOrdinary();
            for (int reel = 0; reel < kReelCount; ++reel)
                t.strips = reference::checksum(b.data->reelStrips[reel].data(),
                                               static_cast<int>(b.data->reelStrips[reel].size()), t.strips);
        } else {
            b.rules->oneRunWithBet(kBet, 0);
        }
        b.count(t);
    }
    t.generator = b.machine.distribution.generator.state;
    return t;
}

Totals referenceOutcome(const Machine& m, long long spins, bool ordinary) {
    const reference::Machine r = reference::build(m);
    const reference::Evaluator eval = reference::evaluator(r.mode, r.payType);
    reference::Generator g{kSeed};
    BenchRandom rnd;
    Totals t;
    static int32_t strips[kReelCount][SlotRules::kReelStripLength];
    for (long long i = 0; i < spins; ++i) {
        if (ordinary) {
            reference::refill(r, g, strips);
            for (auto& strip : strips) t.strips = reference::checksum(strip, SlotRules::kReelStripLength, t.strips);
        }
        reference::outcomeRun(r, eval, g, rnd, t);
    }
    t.generator = g.state;
    return t;
}

// ---- timing --------------------------------------------------------------------------------------
//
// A path and its reference are timed in alternating blocks of spins within one benchmark, on the
// thread's CPU time, so that both see the same machine however busy it is with other work.

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct LinesPath {
    Machine* m;
    SlotField field{};
    std::vector<line_win> wins;
    int64_t paid = 0;
    explicit LinesPath(Machine* machine) : m(machine) {
        m->distribution.generator.setSeed(kSeed);
        wins.reserve(static_cast<size_t>(m->lines) * kReelCount);
    }
    void spin() {
        m->distribution.generate_field_by_distribution(field, false);
        wins.clear();
        paid += m->hand.evaluate_finished_bet(field, m->distribution.payouts, wins, m->modes);
    }
    int64_t result() const { return paid; }
};

struct ReferenceLinesPath {
    reference::Machine r;
    reference::Evaluator eval;
    reference::Generator g{kSeed};
    Totals t;
    explicit ReferenceLinesPath(const Machine* m) : r(reference::build(*m)), eval(reference::evaluator(r.mode, r.payType)) {}
    void spin() { reference::lineSpin(r, eval, g, t); }
    int64_t result() const { return t.paid; }
};

struct RulesPath {
    RulesBench b;
    bool ordinary;
    double won = 0;
    RulesPath(const Machine* m, bool ordinarySpin) : b(*m), ordinary(ordinarySpin) {}
    void spin() {
        if (ordinary) {
            b.rules->prepareResultOrdinary();
            won += b.data->totalWin;
        } else {
            won += b.rules->oneRunWithBet(kBet, 0);
        }
    }
    int64_t result() const { return static_cast<int64_t>(won); }
};

// The generator values the ordinary spin draws: two for each symbol of the five strips, then one
// for each reel of the field.
constexpr int kDrawsPerOrdinarySpin = 2 * SlotRules::kReelStripLength * kReelCount + kReelCount;

// Those values, and nothing else.
struct DrawsPath {
    ParkMillerGenerator g{kSeed};
    uint32_t values[2 * SlotRules::kReelStripLength];
    uint64_t sum = 0;
    void spin() {
        for (int reel = 0; reel < kReelCount; ++reel) {
            g.fill(values, 2 * SlotRules::kReelStripLength);
            sum += values[0];
        }
        for (int reel = 0; reel < kReelCount; ++reel) sum += g.next();
    }
    int64_t result() const { return static_cast<int64_t>(sum); }
};

struct ReferenceRulesPath {
    reference::Machine r;
    reference::Evaluator eval;
    reference::Generator g{kSeed};
    BenchRandom rnd;
    Totals t;
    bool ordinary;
    int32_t strips[kReelCount][SlotRules::kReelStripLength]{};
    ReferenceRulesPath(const Machine* m, bool ordinarySpin)
        : r(reference::build(*m)), eval(reference::evaluator(r.mode, r.payType)), ordinary(ordinarySpin) {}
    void spin() {
        if (ordinary) reference::refill(r, g, strips);
        reference::outcomeRun(r, eval, g, rnd, t);
    }
    int64_t result() const { return static_cast<int64_t>(t.credits) + strips[0][0]; }
};

template <class Project, class Reference>
void pairedBenchmark(benchmark::State& state, Project& project, Reference& ref) {
    constexpr int kBlock = 256;
    double projectSeconds = 0, referenceSeconds = 0;
    long long allocations = 0;
    for (auto _ : state) {
        const double t0 = threadSeconds();
        const long long a0 = g_allocations.load(std::memory_order_relaxed);
        for (int i = 0; i < kBlock; ++i) project.spin();
        allocations += g_allocations.load(std::memory_order_relaxed) - a0;
        const double t1 = threadSeconds();
        for (int i = 0; i < kBlock; ++i) ref.spin();
        const double t2 = threadSeconds();
        projectSeconds += t1 - t0;
        referenceSeconds += t2 - t1;
    }
    benchmark::DoNotOptimize(project.result());
    benchmark::DoNotOptimize(ref.result());
    const double spins = static_cast<double>(state.iterations()) * kBlock;
    state.SetItemsProcessed(static_cast<int64_t>(spins));
    state.counters["spins_per_s"] = spins / projectSeconds;
    state.counters["reference_per_s"] = spins / referenceSeconds;
    state.counters["ratio"] = referenceSeconds / projectSeconds;
    state.counters["allocs_per_spin"] = static_cast<double>(allocations) / spins;
}

// Keeps the counters of every run of a benchmark (its repetitions).
class RateReporter : public benchmark::ConsoleReporter {
public:
    struct Figures {
        std::vector<double> rate, reference, ratio;
    };
    std::map<std::string, Figures> runs;
    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& r : reports) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            Figures& f = runs[r.run_name.function_name];
            f.rate.push_back(r.counters.at("spins_per_s").value);
            f.reference.push_back(r.counters.at("reference_per_s").value);
            f.ratio.push_back(r.counters.at("ratio").value);
        }
        ConsoleReporter::ReportRuns(reports);
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

struct Path {
    std::string name;
    std::string label;
    double ratioTarget = 0;     // at least this share of the reference's rate, or
    double absoluteTarget = 0;  // at least this many spins per second
    bool floor = false;         // the draws' floor (timed against the path it is the floor of)
};

// The table of the paths (medians over the repetitions); false when a target is missed.
bool reportPaths(const std::vector<Path>& paths, const RateReporter& rates) {
    std::printf("\n%-50s %12s %12s %7s  %s\n", "path (one core, medians)", "spins/s", "reference", "ratio", "target");
    bool met = true;
    for (const Path& p : paths) {
        const auto it = rates.runs.find(p.name);
        if (it == rates.runs.end()) continue;
        const double rate = median(it->second.rate), ref = median(it->second.reference),
                     ratio = median(it->second.ratio);
        char target[64] = "";
        bool ok = true;
        if (p.floor) {
            // Here the "reference" is the whole path, timed in the same blocks.
            std::printf("%-50s %10.2f M %10.2f M %7.2f  the draws alone allow %.2f M spins/s; they take %.0f %% of the "
                        "path's time\n",
                        p.label.c_str(), rate / 1e6, ref / 1e6, ratio, rate / 1e6, ratio > 0 ? 100.0 / ratio : 0.0);
            // The path makes those draws and runs the outcome rules besides: together they bound it.
            const auto outcome = rates.runs.find("outcome");
            if (outcome != rates.runs.end() && rate > 0) {
                const double outcomeRate = median(outcome->second.rate);
                if (outcomeRate > 0) {
                    const double ns = 1e9 / rate + 1e9 / outcomeRate;
                    std::printf("%-50s %10.2f M %25s  the draws (%.0f ns) and the outcome rules (%.0f ns) alone\n",
                                "  its floor with the outcome rules on top", 1e3 / ns, "", 1e9 / rate, 1e9 / outcomeRate);
                }
            }
            continue;
        }
        if (p.ratioTarget > 0) {
            ok = ratio >= p.ratioTarget;
            std::snprintf(target, sizeof target, "ratio >= %.2f: %s", p.ratioTarget, ok ? "met" : "MISSED");
        } else if (p.absoluteTarget > 0) {
            ok = rate >= p.absoluteTarget;
            std::snprintf(target, sizeof target, ">= %.0f M spins/s: %s", p.absoluteTarget / 1e6, ok ? "met" : "MISSED");
        }
        met = met && ok;
        std::printf("%-50s %10.2f M %10.2f M %7.2f  %s\n", p.label.c_str(), rate / 1e6, ref / 1e6, ratio, target);
    }
    std::fflush(stdout);
    return met;
}

// ---- return to player ------------------------------------------------------------------------------

// The generator state after `steps` draws from `seed`: seed * 16807^steps mod (2^31 - 1), so
// that every thread draws its own stretch of the generator's cycle.
uint32_t jumpAhead(uint32_t seed, uint64_t steps) {
    const uint64_t m = ParkMillerGenerator::kModulus;
    uint64_t result = seed % m, base = 16807;
    for (; steps; steps >>= 1) {
        if (steps & 1) result = result * base % m;
        base = base * base % m;
    }
    return static_cast<uint32_t>(result == 0 ? 1 : result);
}

struct Tally {
    long double sum = 0, sumSquares = 0;
    long long hits = 0, spins = 0;
};

void rtpReport(std::vector<Machine>& machines, long long spins) {
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::printf("\nReturn to player of the line game on the base reel strips: %lld spins per file on %u threads,"
                " all lines played, 95%% confidence intervals\n",
                spins, threads);
    std::printf("%-44s %4s %5s %4s %4s %22s %22s %8s\n", "file", "rows", "lines", "mode", "pay", "RTP",
                "hit rate", "seconds");
    for (Machine& m : machines) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<Tally> tallies(threads);
        std::vector<std::thread> workers;
        const long long perThread = spins / threads;
        for (unsigned t = 0; t < threads; ++t) {
            const long long count = t + 1 == threads ? spins - perThread * (threads - 1) : perThread;
            workers.emplace_back([&, t, count] {
                vorsk_distribution dist = m.distribution;
                dist.generator.state = jumpAhead(kSeed, static_cast<uint64_t>(perThread) * kReelCount * t);
                const bet_hand& hand = m.hand;
                std::vector<line_win> wins;
                wins.reserve(static_cast<size_t>(m.lines) * kReelCount);
                SlotField field{};
                Tally tally;
                long double sum = 0, squares = 0;
                for (long long i = 0; i < count; ++i) {
                    dist.generate_field_by_distribution(field, false);
                    wins.clear();
                    const int64_t total = hand.evaluate_finished_bet(field, dist.payouts, wins, m.modes);
                    if (total > 0) {
                        ++tally.hits;
                        sum += static_cast<long double>(total);
                        squares += static_cast<long double>(total) * static_cast<long double>(total);
                    }
                }
                tally.sum = sum;
                tally.sumSquares = squares;
                tally.spins = count;
                tallies[t] = tally;
            });
        }
        for (auto& w : workers) w.join();
        Tally all;
        for (const Tally& t : tallies) {
            all.sum += t.sum;
            all.sumSquares += t.sumSquares;
            all.hits += t.hits;
            all.spins += t.spins;
        }
        const long double n = static_cast<long double>(all.spins);
        const long double lines = m.lines > 0 ? m.lines : 1;
        // Per spin: x = multiplier sum / played lines (the win in stakes).
        const long double mean = all.sum / n / lines;
        const long double meanSquares = all.sumSquares / n / (lines * lines);
        const long double variance = std::max<long double>(0, meanSquares - mean * mean);
        const double rtpHalf = 1.96 * std::sqrt(static_cast<double>(variance / n));
        const double hit = static_cast<double>(all.hits) / static_cast<double>(n);
        const double hitHalf = 1.96 * std::sqrt(hit * (1 - hit) / static_cast<double>(n));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        char rtp[64], hits[64];
        std::snprintf(rtp, sizeof rtp, "%.4f%% +- %.4f%%", 100.0 * static_cast<double>(mean), 100.0 * rtpHalf);
        std::snprintf(hits, sizeof hits, "%.4f%% +- %.4f%%", 100.0 * hit, 100.0 * hitHalf);
        std::printf("%-44s %4d %5d %4d %4d %22s %22s %8.2f\n", m.name.c_str(), m.rows, m.lines, m.modes.payLinesMode,
                    m.modes.payType, rtp, hits, seconds);
        std::fflush(stdout);
    }
}

// Plays a path and its reference over the same spins; false (with both totals printed) when
// they differ.
bool sameTotals(const char* label, long long spins, const Totals& project, const Totals& ref) {
    if (project == ref) {
        std::printf("totals agree: %-12s %lld spins, %.3f records and %.3f multipliers per spin\n", label, spins,
                    static_cast<double>(ref.records) / static_cast<double>(spins),
                    static_cast<double>(ref.paid) / static_cast<double>(spins));
        return true;
    }
    std::printf("TOTALS DIFFER: %s\n", label);
    project.print("project");
    ref.print("reference");
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    long long rtpSpins = 100000000LL;
    long long checkSpins = 1000000LL;
    fs::path dir = fs::path(DEVSERVER_CONTENT_DIR) / "reelrules";
    std::vector<char*> args;
    bool repetitions = false;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rtp_spins=", 12) == 0) {
            rtpSpins = std::atoll(argv[i] + 12);
        } else if (std::strncmp(argv[i], "--rtp_files=", 12) == 0) {
            dir = argv[i] + 12;
        } else if (std::strncmp(argv[i], "--check_spins=", 14) == 0) {
            checkSpins = std::max(1LL, std::atoll(argv[i] + 14));
        } else {
            repetitions = repetitions || std::strncmp(argv[i], "--benchmark_repetitions=", 24) == 0;
            args.push_back(argv[i]);
        }
    }
    // Three repetitions by default (the table takes their medians): the machine may be busy.
    static char defaultRepetitions[] = "--benchmark_repetitions=3";
    if (!repetitions) args.push_back(defaultRepetitions);

    engine::setLogQuiet(true);
    std::vector<Machine> machines = loadMachines(dir);
    if (machines.empty()) {
        dir = fs::path(DEVSERVER_CONTENT_DIR).parent_path().parent_path() / "tests" / "data" / "slot";
        std::printf("no reel rules under the local server's content; using the fixtures in %s\n", dir.c_str());
        machines = loadMachines(dir);
    }
    if (machines.empty()) {
        std::fprintf(stderr, "no loadable reel-rule files\n");
        return 1;
    }
    // The 4-row machine is played on its first bet steps that hold 20 lines and on 40; the 3-row
    // machine on all of its lines.
    const Machine* fourRow = nullptr;
    const Machine* threeRow = nullptr;
    for (const Machine& m : machines) {
        if (!fourRow && m.rows == 4 && m.lines >= 40) fourRow = &m;
        if (!threeRow && m.rows == 3) threeRow = &m;
    }
    if (!fourRow) {
        std::fprintf(stderr, "no 4-row machine with 40 lines\n");
        return 1;
    }
    Machine twenty = withLines(*fourRow, 20), forty = withLines(*fourRow, 40);
    Machine three = threeRow ? withLines(*threeRow, threeRow->lines) : Machine{};

    // The totals first: a path that gives other results than its reference is not timed.
    bool agree = true;
    agree &= sameTotals("lines/20", checkSpins, projectLines(twenty, checkSpins), referenceLines(twenty, checkSpins));
    agree &= sameTotals("lines/40", checkSpins, projectLines(forty, checkSpins), referenceLines(forty, checkSpins));
    if (threeRow)
        agree &= sameTotals("lines/3rows", checkSpins, projectLines(three, checkSpins),
                            referenceLines(three, checkSpins));
    agree &= sameTotals("outcome", checkSpins, projectOutcome(twenty, checkSpins, false),
                        referenceOutcome(twenty, checkSpins, false));
    const long long ordinarySpins = std::max(1LL, checkSpins / 10);
    agree &= sameTotals("ordinary", ordinarySpins, projectOutcome(twenty, ordinarySpins, true),
                        referenceOutcome(twenty, ordinarySpins, true));
    {
        // The floor draws what the ordinary spin draws: the same values (ParkMillerGenerator::fill
        // against next(), step by step) and as many (the generator's state after as many spins).
        ParkMillerGenerator one(kSeed), bulk(kSeed);
        uint32_t values[1000];
        bool same = true;
        for (int count : {1, 7, 8, 9, 220, 256, 257, 1000}) {
            bulk.fill(values, count);
            for (int i = 0; i < count; ++i) same = same && values[i] == one.next();
            same = same && bulk.state == one.state;
        }
        DrawsPath draws;
        for (long long i = 0; i < ordinarySpins; ++i) draws.spin();
        RulesBench path(twenty);
        for (long long i = 0; i < ordinarySpins; ++i) path.rules->prepareResultOrdinary();
        same = same && draws.g.state == path.machine.distribution.generator.state;
        std::printf("%s: ordinary/draws %lld spins, %d generator values per spin\n",
                    same ? "draws agree" : "DRAWS DIFFER", ordinarySpins, kDrawsPerOrdinarySpin);
        agree &= same;
    }
    if (!agree) {
        std::fprintf(stderr, "the project's totals differ from the reference's\n");
        return 1;
    }

    std::vector<Path> paths;
    LinesPath lines20(&twenty), lines40(&forty), lines3(&three);
    ReferenceLinesPath ref20(&twenty), ref40(&forty);
    std::unique_ptr<ReferenceLinesPath> ref3;
    if (threeRow) ref3 = std::make_unique<ReferenceLinesPath>(&three);
    RulesPath outcome(&twenty, false), ordinary(&twenty, true), ordinaryBesideDraws(&twenty, true);
    DrawsPath draws;
    ReferenceRulesPath refOutcome(&twenty, false), refOrdinary(&twenty, true);
    auto add = [&](const std::string& name, const std::string& label, auto& project, auto& ref, double ratio,
                   double absolute) {
        benchmark::RegisterBenchmark(name.c_str(), [&project, &ref](benchmark::State& s) { pairedBenchmark(s, project, ref); });
        paths.push_back({name, label, ratio, absolute});
    };
    add("lines/20", "field + 20 lines (" + twenty.name + ")", lines20, ref20, 0.7, 0);
    add("lines/40", "field + 40 lines (" + forty.name + ")", lines40, ref40, 0.5, 0);
    if (threeRow)
        add("lines/3rows", "field + " + std::to_string(three.lines) + " lines, 3 rows (" + three.name + ")", lines3,
            *ref3, 0, 0);
    add("outcome", "outcome rules, 20 lines (oneRunWithBet)", outcome, refOutcome, 0, 10e6);
    add("ordinary", "ordinary spin, 20 lines (prepareResultOrdinary)", ordinary, refOrdinary, 0, 3e6);
    add("ordinary/draws", "  its floor: the " + std::to_string(kDrawsPerOrdinarySpin) + " generator draws alone", draws, ordinaryBesideDraws, 0, 0);
    paths.back().floor = true;

    int benchArgc = static_cast<int>(args.size());
    benchmark::Initialize(&benchArgc, args.data());
    RateReporter rates;
    benchmark::RunSpecifiedBenchmarks(&rates);
    benchmark::Shutdown();
    if (!reportPaths(paths, rates)) std::printf("some targets are missed on this machine (the totals agree)\n");

    if (rtpSpins > 0) rtpReport(machines, rtpSpins);
    return 0;
}
