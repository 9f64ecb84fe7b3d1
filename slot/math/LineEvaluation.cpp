#include "slot/math/LineEvaluation.h"

#include <bit>
#include <cstring>
#include <utility>

#include "catalogue/Globals.h"
#include "slot/math/CpuFeatures.h"
#include "slot/math/PatternText.h"

int payLinesMode = 0;
int payType = 0;
int specialSymbolMode = 0;

namespace {

constexpr uint64_t nibbleOnes(std::initializer_list<int> ids) {
    uint64_t m = 0;
    for (int id : ids) m |= uint64_t{1} << (4 * id);
    return m;
}

// Symbols that can form a paying run of three with wilds: every symbol but the wild, the two
// scatters (which never pay on a line) and the orb (which has no payouts).
constexpr uint64_t kCandidateOnes = nibbleOnes({0, 1, 2, 3, 4, 5, 6, 7, 8, kSymbolJackpot});
constexpr uint64_t kCandidateHigh = kCandidateOnes * 8;
constexpr uint64_t kCandidateMask = kCandidateOnes * 15;

// A line can produce a record only when some symbol counts three or more with the line's
// wilds (or the line holds three wilds): checked on a histogram of nibbles, one per symbol.
inline bool mayWin(const int* s, int n) {
    uint64_t h = 0;
    for (int i = 0; i < n; ++i) h += uint64_t{1} << (4 * s[i]);
    const int wilds = static_cast<int>((h >> (4 * kSymbolWild)) & 15);
    if (wilds >= 3) return true;
    const uint64_t need = static_cast<uint64_t>(3 - wilds);  // 1..3
    return (((h & kCandidateMask) + (8 - need) * kCandidateOnes) & kCandidateHigh) != 0;
}

// Bits set in a mask of five reels (the evaluation's masks never have more).
constexpr uint8_t kBitCount[32] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4,
                                   1, 2, 2, 3, 2, 3, 3, 4, 2, 3, 3, 4, 3, 4, 4, 5};
inline int bits(unsigned mask) { return kBitCount[mask & 31]; }

// The aligned modes settle most lines from a few table lookups. What the first three cells of a
// line, read from one end (a, b, c), allow to run from that end: the one ordinary symbol (L1..H5)
// that every non-wild cell of them shows, kNoRunner when none can, or kUnsettled when the general
// rule must decide (three wilds, after which any symbol of the line may run, or the jackpot symbol
// first, whose run is read over its own reels). Indexed a * 256 + b * 16 + c for cells 0..15
// (14 and 15, which no symbol has, read like the orb).
constexpr uint8_t kNoRunner = 14;
constexpr uint8_t kUnsettled = 15;
constexpr int kTriple = 16 * 16 * 16;
inline constexpr unsigned triple(unsigned a, unsigned b, unsigned c) { return a << 8 | b << 4 | c; }

struct RunTables {
    uint8_t runner[kTriple]{};
    // For a runner x and the line's two further cells d, e from the same end: the run's length
    // 3..5 (x or wild continue it). Indexed x * 256 + d * 16 + e.
    uint8_t length[kTriple]{};
    constexpr RunTables() {
        for (int a = 0; a < 16; ++a)
            for (int b = 0; b < 16; ++b)
                for (int c = 0; c < 16; ++c) {
                    uint8_t v = kNoRunner;
                    if (a == kSymbolJackpot) {
                        v = kUnsettled;
                    } else {
                        int x = -1;
                        bool ordinary = true;
                        for (int cell : {a, b, c}) {
                            if (cell == kSymbolWild) continue;
                            if (cell > kSymbolH5 || (x >= 0 && cell != x)) ordinary = false;
                            x = cell;
                        }
                        if (ordinary) v = x < 0 ? kUnsettled : static_cast<uint8_t>(x);
                    }
                    runner[triple(a, b, c)] = v;
                    const bool four = b == a || b == kSymbolWild;
                    length[triple(a, b, c)] = static_cast<uint8_t>(3 + four + (four && (c == a || c == kSymbolWild)));
                }
    }
};
constexpr RunTables kRuns;

struct Run {
    SlotList reels;
    int count = 0;
};

// Whether a symbol's entry of the line wins (the alignment rules), and its run.
//   own: the reels of the symbol (bit i = reel i); wildMask: the reels of the line's wilds;
//   count: the entry's count (its reels, plus the wilds for every symbol but the wild).
bool hasWon(int symbol, unsigned own, unsigned wildMask, int count, int mode, Run& run) {
    if (count < 3) return false;
    if (symbol == kSymbolFreeSpin || symbol == kSymbolBonus) return false;
    run.reels.clear();
    if (mode == 2) {
        for (unsigned m = own; m; m &= m - 1) run.reels.push_back(std::countr_zero(m));
        run.count = count;
        return true;
    }
    const unsigned r = (symbol == kSymbolWild || symbol == kSymbolJackpot) ? own : (own | wildMask);
    const int len = bits(r);
    // Left run: R[j] == j for j below the number of trailing ones.
    const int left = std::countr_one(r);
    if (left == len || left >= 3) {
        for (int j = 0; j < left; ++j) run.reels.push_back(j);
        run.count = left;
        return true;
    }
    if (mode != 1 || (r & (1u << 4)) == 0) return false;
    // Right run: R[len - 1 - j] == 4 - j while the bits from reel 4 downwards are set.
    int right = 0;
    while (right < 5 && (r & (1u << (4 - right)))) ++right;
    if (right == len || right >= 3) {
        for (int j = 0; j < right; ++j) run.reels.push_back(4 - j);
        run.count = right;
        return true;
    }
    return false;
}

// The reels of a mask, ascending; runs of 0..5 reels from reel 0 and from reel 4.
struct ReelLists {
    SlotList ofMask[32];
    SlotList left[kReelCount + 1], right[kReelCount + 1];
    constexpr ReelLists() {
        for (unsigned m = 0; m < 32; ++m)
            for (int i = 0; i < kReelCount; ++i)
                if (m & (1u << i)) ofMask[m].push_back(i);
        for (int n = 0; n <= kReelCount; ++n)
            for (int j = 0; j < n; ++j) {
                left[n].push_back(j);
                right[n].push_back(4 - j);
            }
    }
};
constexpr ReelLists kReelLists;

inline void appendWin(std::vector<line_win>& wins, int symbol, const SlotList& rows, const SlotList& reels,
                      unsigned wildMask, int count, int64_t payout) {
    line_win& w = wins.emplace_back();
    w.symbol = symbol;
    w.pattern = rows;
    w.symbol_positions = reels;
    if (symbol != kSymbolWild) w.joker_positions = kReelLists.ofMask[wildMask & 31];
    w.count = count;
    w.payout = payout;
}

// Pays the candidate symbols of one line (ascending ids, with their own reels) by the rules of
// the pay type; appends the records and returns their payout sum.
int64_t payCandidates(const int* symbols, const unsigned* ownReels, int candidates, unsigned wildMask,
                      const SlotList& rows, const PayoutTable& payouts, PlayModes modes, std::vector<line_win>& wins) {
    const int wilds = bits(wildMask);
    Run run;
    if (modes.payType == 0) {
        // Best symbol only. The best so far is kept truncated, and a later value is compared with
        // it as it stands: 2.2 after 2.5 (kept as 2) replaces it and pays 2. Ties keep the lower id.
        int64_t best = -1;
        int chosen = -1;
        Run chosenRun;
        for (int k = 0; k < candidates; ++k) {
            const int sym = symbols[k];
            const int count = sym == kSymbolWild ? wilds : bits(ownReels[k]) + wilds;
            if (!hasWon(sym, ownReels[k], wildMask, count, modes.payLinesMode, run)) continue;
            const double v = payouts.value(sym, run.count);
            if (v != 0.0 && v > static_cast<double>(best)) {
                best = static_cast<int64_t>(v);
                chosen = sym;
                chosenRun = run;
            }
        }
        if (chosen < 0) return 0;
        appendWin(wins, chosen, rows, chosenRun.reels, wildMask, chosenRun.count, best);
        return best;
    }
    // Every winning symbol.
    int64_t sum = 0;
    for (int k = 0; k < candidates; ++k) {
        const int sym = symbols[k];
        const int count = sym == kSymbolWild ? wilds : bits(ownReels[k]) + wilds;
        if (!hasWon(sym, ownReels[k], wildMask, count, modes.payLinesMode, run)) continue;
        const double v = payouts.value(sym, run.count);
        if (v == 0.0) continue;
        const int64_t p = static_cast<int64_t>(v);
        appendWin(wins, sym, rows, run.reels, wildMask, run.count, p);
        sum += p;
    }
    return sum;
}

}  // namespace

int64_t evaluateLineSymbols(const int* s, int n, const SlotList& rows, const PayoutTable& payouts, PlayModes modes,
                            std::vector<line_win>& wins) {
    if (n > kReelCount) n = kReelCount;
    unsigned own[kSymbolIdCount] = {};
    unsigned present = 0;
    for (int i = 0; i < n; ++i) {
        own[s[i]] |= 1u << i;
        present |= 1u << s[i];
    }
    const unsigned wildMask = own[kSymbolWild];

    // Five wilds: one record of the wild for five, whatever it pays.
    if (bits(wildMask) == kReelCount) {
        const int64_t v = static_cast<int64_t>(payouts.value(kSymbolWild, kReelCount));
        line_win& w = wins.emplace_back();
        w.symbol = kSymbolWild;
        w.pattern = rows;
        w.joker_positions = {0, 1, 2, 3, 4};
        w.count = kReelCount;
        w.payout = v;
        return v;
    }

    int symbols[kReelCount];
    unsigned ownReels[kReelCount];
    int candidates = 0;
    for (unsigned m = present; m; m &= m - 1) {
        const int sym = std::countr_zero(m);
        symbols[candidates] = sym;
        ownReels[candidates++] = own[sym];
    }
    return payCandidates(symbols, ownReels, candidates, wildMask, rows, payouts, modes, wins);
}

// ---- line_bet ---------------------------------------------------------------------------------------

line_bet::line_bet(const std::string& text) {
    forEachPatternPiece(text, [&](std::string_view piece) {
        const int v = patternNumber(piece);
        pattern.push_back(v == INT_MIN ? INT_MIN : v - 1);
    });
}

int line_bet::getMaxPlaylineNo() const {
    if (pattern.empty()) return 0;
    int m = pattern[0];
    for (int v : pattern) m = v > m ? v : m;
    return m;
}

int line_bet::getMinPlaylineNo() const {
    if (pattern.empty()) return 0;
    int m = pattern[0];
    for (int v : pattern) m = v < m ? v : m;
    return m;
}

int64_t line_bet::evaluate(const SlotField& field, const PayoutTable& payouts, std::vector<line_win>& wins) {
    return evaluate(field, payouts, wins, PlayModes::current());
}

int64_t line_bet::evaluate(const SlotField& field, const PayoutTable& payouts, std::vector<line_win>& wins,
                           PlayModes modes) {
    const int n = static_cast<int>(pattern.size() < static_cast<size_t>(kReelCount) ? pattern.size() : kReelCount);
    int s[kReelCount];
    SlotList rows;
    symbols.clear();
    for (int i = 0; i < n; ++i) {
        const int row = pattern[i];
        // A row outside the field reads as the orb, which never pays (bet_hand never keeps one).
        s[i] = (row >= 0 && row < kFieldRowCount) ? sanitizeSymbol(field[row][i]) : kSymbolOrb;
        rows.push_back(row);
        symbols.push_back(s[i]);
    }
    return evaluateLineSymbols(s, n, rows, payouts, modes, wins);
}

// ---- bet_hand -----------------------------------------------------------------------------------------

void bet_hand::load_lines(const std::vector<std::vector<std::string>>& line_patterns) {
    bet_sets.clear();
    for (const auto& step : line_patterns) {
        std::vector<line_bet> lines;
        for (const std::string& text : step) {
            line_bet line(text);
            if (line.pattern.size() > static_cast<size_t>(kReelCount)) continue;
            if (line.getMaxPlaylineNo() >= playlinesCount || line.getMaxPlaylineNo() >= kFieldRowCount) continue;
            if (line.getMinPlaylineNo() < 0) continue;
            lines.push_back(std::move(line));
        }
        if (!lines.empty()) bet_sets.push_back(std::move(lines));
    }
    compilePlayed();
}

bool bet_hand::load_playmodes(const engine::ValueMap& dictionary) {
    bool ok = true;
    auto read = [&](const char* key, int& out) {
        int v = 0;
        if (!readRuleInt(engine::valueForKey(dictionary, key), v)) {
            ok = false;
            v = 0;
        }
        out = v;
    };
    read("paylines", payLinesMode);
    read("multiple_wins", payType);
    read("special symbol mode", specialSymbolMode);
    if (payLinesMode < 0 || payLinesMode > 2) {
        payLinesMode = 0;
        ok = false;
    }
    return ok;
}

void bet_hand::bet_set(int step) {
    current_bet_set = step > 3 ? 3 : (step < 0 ? 0 : step);
    compilePlayed();
}

int bet_hand::number_of_played_lines() const {
    int n = 0;
    for (int k = 0; k <= current_bet_set && k < static_cast<int>(bet_sets.size()); ++k)
        n += static_cast<int>(bet_sets[k].size());
    return n;
}

void bet_hand::compilePlayed() {
    _played.clear();
    _rows.clear();
    _quick = true;
    for (int k = 0; k <= current_bet_set && k < static_cast<int>(bet_sets.size()); ++k) {
        for (const line_bet& line : bet_sets[k]) {
            PlayedLine p;
            SlotList rows;
            p.length = static_cast<uint8_t>(line.pattern.size() < kReelCount ? line.pattern.size() : kReelCount);
            for (int i = 0; i < p.length; ++i) {
                p.cell[i] = static_cast<uint8_t>(line.pattern[i] * kReelCount + i);
                rows.push_back(line.pattern[i]);
            }
            _quick = _quick && p.length == kReelCount;
            _played.push_back(p);
            _rows.push_back(rows);
        }
    }
    _lanes.assign((_played.size() + 31) / 32, LaneGroup{});
    for (LaneGroup& group : _lanes) {
        std::memset(group.lo, 0x80, sizeof group.lo);
        std::memset(group.hi, 0x80, sizeof group.hi);
    }
    for (size_t k = 0; k < _played.size(); ++k) {
        LaneGroup& group = _lanes[k / 32];
        for (int i = 0; i < _played[k].length; ++i) {
            const uint8_t cell = _played[k].cell[i];
            (cell < 16 ? group.lo : group.hi)[i][k % 32] = static_cast<uint8_t>(cell & 15);
        }
    }
    // Every played line can add at most one record per symbol on it.
    size_t capacity = _played.size() * kReelCount;
    if (wins.capacity() < capacity) wins.reserve(capacity);
}

int64_t bet_hand::evaluate_finished_bet(const SlotField& field, const PayoutTable& payouts,
                                        std::vector<line_win>& out) {
    return evaluate_finished_bet(field, payouts, out, PlayModes::current());
}

namespace {

using PlayedLine = bet_hand::PlayedLine;
constexpr int kCells = kFieldRowCount * kReelCount;

// A cell as the general rule reads it: 14 and 15 (which the tables read like the orb) as the orb.
inline int cellAt(const int32_t* cells, int cell) {
    const int v = cells[cell];
    return v > kSymbolOrb ? kSymbolOrb : v;
}

inline unsigned wildReels(const int32_t* cells, const PlayedLine& line) {
    unsigned mask = 0;
#pragma GCC unroll 5
    for (int i = 0; i < kReelCount; ++i) mask |= static_cast<unsigned>(cells[line.cell[i]] == kSymbolWild) << i;
    return mask;
}

inline int64_t evaluateInFull(const int32_t* cells, const PlayedLine& line, const SlotList& rows,
                              const PayoutTable& payouts, PlayModes modes, std::vector<line_win>& out) {
    int s[kReelCount];
    for (int i = 0; i < line.length; ++i) s[i] = cellAt(cells, line.cell[i]);
    return evaluateLineSymbols(s, line.length, rows, payouts, modes, out);
}

// A line whose ends allow at most the symbols `left` and `right` to run (kNoRunner for none; the
// jackpot symbol when it stands at that end): only those can win, so only they are paid.
inline int64_t evaluateEnds(const int32_t* cells, const PlayedLine& line, unsigned left, unsigned right,
                            const SlotList& rows, const PayoutTable& payouts, PlayModes modes,
                            std::vector<line_win>& out) {
    int symbols[2] = {kSymbolOrb, kSymbolOrb};
    int candidates = 0;
    if (left != kNoRunner) symbols[candidates++] = static_cast<int>(left);
    if (right != kNoRunner && right != left) symbols[candidates++] = static_cast<int>(right);
    if (candidates == 2 && symbols[1] < symbols[0]) std::swap(symbols[0], symbols[1]);
    unsigned wildMask = 0, own[2] = {0, 0};
    for (int i = 0; i < kReelCount; ++i) {
        const int s = cells[line.cell[i]];
        wildMask |= static_cast<unsigned>(s == kSymbolWild) << i;
        own[0] |= static_cast<unsigned>(candidates > 0 && s == symbols[0]) << i;
        own[1] |= static_cast<unsigned>(candidates > 1 && s == symbols[1]) << i;
    }
    return payCandidates(symbols, own, candidates, wildMask, rows, payouts, modes, out);
}

// The played lines of an aligned mode, all of five reels, on a field whose cells are all 0..15.
// A first pass without branches marks the lines on which some symbol can run from an end (mode 0:
// from reel 0); the second takes the marked lines in line order: a line that one ordinary symbol
// alone can win is settled from the tables and the pay table's packed values, the others pay the
// symbols their ends allow, or (after three wilds at an end) go through the general rule.
#ifdef SLOT_MATH_AVX2
// The cells of reel i of every line of a group, one lane each.
__attribute__((target("avx2"), always_inline)) inline __m256i groupReel(__m256i low, __m256i high,
                                                                       const bet_hand::LaneGroup& group, int i) {
    return _mm256_or_si256(_mm256_shuffle_epi8(low, _mm256_load_si256(reinterpret_cast<const __m256i*>(group.lo[i]))),
                           _mm256_shuffle_epi8(high, _mm256_load_si256(reinterpret_cast<const __m256i*>(group.hi[i]))));
}

__attribute__((target("avx2"), always_inline)) inline __m256i canRunFrom(__m256i a, __m256i b, __m256i c) {
    const __m256i wild = _mm256_set1_epi8(kSymbolWild);
    const __m256i wa = _mm256_cmpeq_epi8(a, wild), wb = _mm256_cmpeq_epi8(b, wild), wc = _mm256_cmpeq_epi8(c, wild);
    const __m256i x = _mm256_blendv_epi8(a, _mm256_blendv_epi8(b, c, wb), wa);
    const __m256i bx = _mm256_or_si256(wb, _mm256_cmpeq_epi8(b, x));
    const __m256i cx = _mm256_or_si256(wc, _mm256_cmpeq_epi8(c, x));
    const __m256i runs = _mm256_and_si256(_mm256_and_si256(bx, cx), _mm256_cmpgt_epi8(_mm256_set1_epi8(10), x));
    return _mm256_or_si256(runs, _mm256_cmpeq_epi8(a, _mm256_set1_epi8(kSymbolJackpot)));
}

// The first pass over the lines of one group, 32 lanes at a time, from the field's 20 cells as
// bytes. Some symbol can run from an end a, b, c when the jackpot symbol stands at a, or when, x
// being the first of them that is no wild, x is an ordinary symbol or the wild (below 10) and b
// and c each show x or the wild.
template <int Mode>
__attribute__((target("avx2"))) uint32_t markedLanes(const int32_t* cells, const bet_hand::LaneGroup& group) {
    const __m128i w0 = _mm_packus_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cells)),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + 4)));
    const __m128i w1 = _mm_packus_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + 8)),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + 12)));
    const __m128i w2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + 16));
    const __m256i low = _mm256_broadcastsi128_si256(_mm_packus_epi16(w0, w1));
    const __m256i high = _mm256_broadcastsi128_si256(_mm_packus_epi16(_mm_packus_epi32(w2, w2), _mm_setzero_si128()));
    const __m256i c = groupReel(low, high, group, 2);
    __m256i marked = canRunFrom(groupReel(low, high, group, 0), groupReel(low, high, group, 1), c);
    if (Mode == 1)
        marked = _mm256_or_si256(marked, canRunFrom(groupReel(low, high, group, 4), groupReel(low, high, group, 3), c));
    return static_cast<uint32_t>(_mm256_movemask_epi8(marked));
}
#endif

template <int Mode>
int64_t evaluateAligned(const int32_t* cells, const std::vector<PlayedLine>& lines, const std::vector<SlotList>& rows,
                        const std::vector<bet_hand::LaneGroup>& lanes, const PayoutTable& payouts, PlayModes modes,
                        std::vector<line_win>& out) {
    const size_t total = lines.size();
    int64_t sum = 0;
#ifdef SLOT_MATH_AVX2
    const bool grouped = cpuHasAvx2() && lanes.size() * 32 >= total;
#else
    const bool grouped = false;
    (void)lanes;
#endif
    const size_t span = grouped ? 32 : 64;
    for (size_t base = 0; base < total; base += span) {
        const size_t end = total - base < span ? total : base + span;
        uint64_t marked = 0;
#ifdef SLOT_MATH_AVX2
        if (grouped) marked = markedLanes<Mode>(cells, lanes[base / 32]) & ((uint64_t{1} << (end - base)) - 1);
#endif
        for (size_t k = grouped ? end : base; k < end; ++k) {
            const PlayedLine& line = lines[k];
            const unsigned a = static_cast<unsigned>(cells[line.cell[0]]), b = static_cast<unsigned>(cells[line.cell[1]]),
                           c = static_cast<unsigned>(cells[line.cell[2]]);
            unsigned mark = kRuns.runner[triple(a, b, c)] != kNoRunner;
            if (Mode == 1) {
                const unsigned d = static_cast<unsigned>(cells[line.cell[3]]), e = static_cast<unsigned>(cells[line.cell[4]]);
                mark |= kRuns.runner[triple(e, d, c)] != kNoRunner;
            }
            marked |= static_cast<uint64_t>(mark) << (k - base);
        }
        for (; marked; marked &= marked - 1) {
            const size_t k = base + static_cast<size_t>(std::countr_zero(marked));
            const PlayedLine& line = lines[k];
            const unsigned a = static_cast<unsigned>(cells[line.cell[0]]), b = static_cast<unsigned>(cells[line.cell[1]]),
                           c = static_cast<unsigned>(cells[line.cell[2]]), d = static_cast<unsigned>(cells[line.cell[3]]),
                           e = static_cast<unsigned>(cells[line.cell[4]]);
            const unsigned x = kRuns.runner[triple(a, b, c)];
            const unsigned y = Mode == 1 ? kRuns.runner[triple(e, d, c)] : kNoRunner;
            unsigned symbol, count;
            bool fromLeft;
            if (x < kNoRunner && (y == kNoRunner || y == x)) {
                symbol = x;
                count = kRuns.length[triple(x, d, e)];
                fromLeft = true;
            } else if (x == kNoRunner && y < kNoRunner) {
                symbol = y;
                count = kRuns.length[triple(y, b, a)];
                fromLeft = false;
            } else if ((x != kUnsettled || a == kSymbolJackpot) && (y != kUnsettled || e == kSymbolJackpot)) {
                // A jackpot symbol at an end, or two different runs: at most two symbols can win.
                const unsigned jackpot = kSymbolJackpot;
                const unsigned left = x == kUnsettled ? jackpot : x;
                const unsigned right = y == kUnsettled ? jackpot : y;
                sum += evaluateEnds(cells, line, left, right, rows[k], payouts, modes, out);
                continue;
            } else {
                sum += evaluateInFull(cells, line, rows[k], payouts, modes, out);  // three wilds at an end
                continue;
            }
            const int32_t packed = payouts.packedRunPayout(symbol, count);
            if (!(packed & 1)) continue;
            const int64_t payout = packed >> 1;
            appendWin(out, static_cast<int>(symbol), rows[k], fromLeft ? kReelLists.left[count] : kReelLists.right[count],
                      wildReels(cells, line), static_cast<int>(count), payout);
            sum += payout;
        }
    }
    return sum;
}

// Any played lines in any mode: lines that cannot hold a win (mode 2: no symbol counts three with
// the wilds; aligned modes: no run can start at an end) are skipped, the others evaluated in full.
int64_t evaluateGeneral(const int32_t* cells, const std::vector<PlayedLine>& lines, const std::vector<SlotList>& rows,
                        const PayoutTable& payouts, PlayModes modes, std::vector<line_win>& out) {
    int64_t sum = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
        const PlayedLine& line = lines[k];
        int s[kReelCount];
        for (int i = 0; i < line.length; ++i) s[i] = cellAt(cells, line.cell[i]);
        bool candidate;
        if (line.length == kReelCount && modes.payLinesMode != 2) {
            const unsigned left = kRuns.runner[triple(s[0], s[1], s[2])];
            const unsigned right = modes.payLinesMode == 1 ? kRuns.runner[triple(s[4], s[3], s[2])] : kNoRunner;
            candidate = left != kNoRunner || right != kNoRunner;
        } else {
            candidate = mayWin(s, line.length);
        }
        if (candidate) sum += evaluateLineSymbols(s, line.length, rows[k], payouts, modes, out);
    }
    return sum;
}

}  // namespace

int64_t bet_hand::evaluate_finished_bet(const SlotField& field, const PayoutTable& payouts, std::vector<line_win>& out,
                                        PlayModes modes) const {
    // The tables read cells 0..15, 14 and 15 like the orb (which never pays); a field with other
    // values (a damaged one) is read with those as the orb. A field drawn from the reel rules is
    // read as it stands.
    const int32_t* cells = &field[0][0];
    // Read cell by cell: the field was usually just written so, and wider reads of it would wait.
    uint32_t any = 0;
#pragma GCC unroll 4
    for (int row = 0; row < kFieldRowCount; ++row) {
        const int32_t* r = field[row];
        any |= static_cast<uint32_t>(r[0]) | static_cast<uint32_t>(r[1]) | static_cast<uint32_t>(r[2]) |
               static_cast<uint32_t>(r[3]) | static_cast<uint32_t>(r[4]);
    }
    int32_t cleaned[kCells];
    if (any > 15u) {
        for (int i = 0; i < kCells; ++i) cleaned[i] = sanitizeSymbol(cells[i]);
        cells = cleaned;
    }
    if (_quick && payouts.plain()) {
        if (modes.payLinesMode == 0) return evaluateAligned<0>(cells, _played, _rows, _lanes, payouts, modes, out);
        if (modes.payLinesMode == 1) return evaluateAligned<1>(cells, _played, _rows, _lanes, payouts, modes, out);
    }
    return evaluateGeneral(cells, _played, _rows, payouts, modes, out);
}
