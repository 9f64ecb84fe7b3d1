#include "slot/math/LineEvaluation.h"

#include <bit>
#include <utility>

#include "catalogue/Globals.h"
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

// What the first three cells of a line, read from one end (a, b, c), allow as an aligned run
// from that end: the jackpot symbol when it stands first (its run is read over its own reels and
// may be shorter than three), the one ordinary symbol that all non-wild cells show, kAllWild when
// all three are wilds (then any symbol on the line may run), or kNoRun. No other symbol can run
// from that end. Indexed a * 256 + b * 16 + c.
constexpr int8_t kNoRun = -1;
constexpr int8_t kAllWild = -2;
constexpr int kTriple = 16 * 16 * 16;
struct RunStarts {
    int8_t side[kTriple]{};
    constexpr RunStarts() {
        for (int a = 0; a < 16; ++a)
            for (int b = 0; b < 16; ++b)
                for (int c = 0; c < 16; ++c) {
                    int8_t v = kNoRun;
                    if (a == kSymbolJackpot) {
                        v = kSymbolJackpot;
                    } else {
                        int x = -1;
                        bool ordinary = true;
                        for (int cell : {a, b, c}) {
                            if (cell == kSymbolWild) continue;
                            if (cell > kSymbolH5 || (x >= 0 && cell != x)) ordinary = false;
                            x = cell;
                        }
                        if (ordinary) v = x < 0 ? kAllWild : static_cast<int8_t>(x);
                    }
                    side[(a << 8) | (b << 4) | c] = v;
                }
    }
};
constexpr RunStarts kRunStarts;

inline int8_t runStart(unsigned a, unsigned b, unsigned c) { return kRunStarts.side[(a << 8) | (b << 4) | c]; }

inline unsigned cellSymbol(int32_t v) {
    const unsigned s = static_cast<unsigned>(v);
    return s > kSymbolOrb ? static_cast<unsigned>(kSymbolOrb) : s;
}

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

inline void appendWin(std::vector<line_win>& wins, int symbol, const SlotList& rows, const SlotList& reels,
                      unsigned wildMask, int count, int64_t payout) {
    line_win& w = wins.emplace_back();
    w.symbol = symbol;
    w.pattern = rows;
    w.symbol_positions = reels;
    if (symbol != kSymbolWild)
        for (unsigned m = wildMask; m; m &= m - 1) w.joker_positions.push_back(std::countr_zero(m));
    w.count = count;
    w.payout = payout;
}

}  // namespace

namespace {

// Pays the candidate symbols of one line (ascending ids, with their own reels) by the rules of
// the pay type; appends the records and returns their payout sum.
int64_t payCandidates(const int* symbols, const unsigned* ownReels, int candidates, unsigned wildMask,
                      const SlotList& rows, const PayoutTable& payouts, PlayModes modes, std::vector<line_win>& wins) {
    const int wilds = bits(wildMask);
    Run run;
    if (modes.payType == 0) {
        // Best symbol only. The best value is kept as it is (not truncated), so that a lower
        // later value cannot replace it; ties keep the lower id.
        double best = -1.0;
        int chosen = -1;
        Run chosenRun;
        for (int k = 0; k < candidates; ++k) {
            const int sym = symbols[k];
            const int count = sym == kSymbolWild ? wilds : bits(ownReels[k]) + wilds;
            if (!hasWon(sym, ownReels[k], wildMask, count, modes.payLinesMode, run)) continue;
            const double v = payouts.value(sym, run.count);
            if (v != 0.0 && v > best) {
                best = v;
                chosen = sym;
                chosenRun = run;
            }
        }
        if (chosen < 0) return 0;
        const int64_t p = static_cast<int64_t>(best);
        appendWin(wins, chosen, rows, chosenRun.reels, wildMask, chosenRun.count, p);
        return p;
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

// A five-reel line in an aligned mode whose run starts allow at most the symbols `left` and
// `right` (kNoRun for none): only those can win, so only they are paid.
int64_t evaluateAlignedLine(const int* s, int8_t left, int8_t right, const SlotList& rows, const PayoutTable& payouts,
                            PlayModes modes, std::vector<line_win>& wins) {
    if (left == kAllWild || right == kAllWild) return evaluateLineSymbols(s, kReelCount, rows, payouts, modes, wins);
    int symbols[2] = {kNoRun, kNoRun};
    int candidates = 0;
    if (left >= 0) symbols[candidates++] = left;
    if (right >= 0 && right != left) symbols[candidates++] = right;
    if (candidates == 2 && symbols[1] < symbols[0]) std::swap(symbols[0], symbols[1]);
    unsigned wildMask = 0, own[2] = {0, 0};
    for (int i = 0; i < kReelCount; ++i) {
        wildMask |= static_cast<unsigned>(s[i] == kSymbolWild) << i;
        own[0] |= static_cast<unsigned>(s[i] == symbols[0]) << i;
        own[1] |= static_cast<unsigned>(candidates == 2 && s[i] == symbols[1]) << i;
    }
    return payCandidates(symbols, own, candidates, wildMask, rows, payouts, modes, wins);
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
    for (int k = 0; k <= current_bet_set && k < static_cast<int>(bet_sets.size()); ++k) {
        for (const line_bet& line : bet_sets[k]) {
            PlayedLine p;
            p.length = static_cast<int>(line.pattern.size());
            for (int i = 0; i < p.length; ++i) {
                p.offsets[i] = line.pattern[i] * kReelCount + i;
                p.rows.push_back(line.pattern[i]);
            }
            _played.push_back(p);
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

int64_t bet_hand::evaluate_finished_bet(const SlotField& field, const PayoutTable& payouts, std::vector<line_win>& out,
                                        PlayModes modes) const {
    // Only lines that can hold a win are evaluated in full: for the aligned modes the first
    // three cells from the start (mode 1: or from the end) must be able to begin a run; for
    // mode 2 some symbol must count three with the wilds. The test runs without branches over
    // up to 64 lines at a time, then the candidates are evaluated in line order.
    uint8_t cells[kFieldRowCount * kReelCount];
    const int32_t* raw = &field[0][0];
    for (int i = 0; i < kFieldRowCount * kReelCount; ++i) cells[i] = static_cast<uint8_t>(cellSymbol(raw[i]));
    const size_t total = _played.size();
    int64_t sum = 0;
    int s[kReelCount];
    for (size_t base = 0; base < total; base += 64) {
        const size_t end = total - base < 64 ? total : base + 64;
        uint64_t candidates = 0;
        for (size_t k = base; k < end; ++k) {
            const PlayedLine& line = _played[k];
            bool candidate;
            if (line.length == kReelCount) {
                const unsigned s0 = cells[line.offsets[0]], s1 = cells[line.offsets[1]],
                               s2 = cells[line.offsets[2]];
                if (modes.payLinesMode == 0) {
                    candidate = runStart(s0, s1, s2) != kNoRun;
                } else {
                    const unsigned s3 = cells[line.offsets[3]], s4 = cells[line.offsets[4]];
                    if (modes.payLinesMode == 1) {
                        candidate = (runStart(s0, s1, s2) != kNoRun) | (runStart(s4, s3, s2) != kNoRun);
                    } else {
                        const int v[kReelCount] = {static_cast<int>(s0), static_cast<int>(s1), static_cast<int>(s2),
                                                   static_cast<int>(s3), static_cast<int>(s4)};
                        candidate = mayWin(v, kReelCount);
                    }
                }
            } else {
                for (int i = 0; i < line.length; ++i) s[i] = static_cast<int>(cells[line.offsets[i]]);
                candidate = mayWin(s, line.length);
            }
            candidates |= static_cast<uint64_t>(candidate) << (k - base);
        }
        while (candidates) {
            const PlayedLine& line = _played[base + std::countr_zero(candidates)];
            candidates &= candidates - 1;
            for (int i = 0; i < line.length; ++i) s[i] = static_cast<int>(cells[line.offsets[i]]);
            if (line.length == kReelCount && modes.payLinesMode != 2) {
                const int8_t left = runStart(s[0], s[1], s[2]);
                const int8_t right = modes.payLinesMode == 1 ? runStart(s[4], s[3], s[2]) : kNoRun;
                sum += evaluateAlignedLine(s, left, right, line.rows, payouts, modes, out);
            } else {
                sum += evaluateLineSymbols(s, line.length, line.rows, payouts, modes, out);
            }
        }
    }
    return sum;
}
