#include "slot/math/VorskDistribution.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "catalogue/Globals.h"
#include "engine/Log.h"
#include "slot/math/CpuFeatures.h"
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
    for (auto& row : _packed)
        for (int32_t& v : row) v = 0;
    _plain = true;
}

void PayoutTable::setRow(int symbol, std::vector<double> values) {
    if (symbol < 0 || symbol >= kNamedSymbolCount) return;
    _rows[symbol] = std::move(values);
    _hasRow[symbol] = true;
    resolve(symbol);
}

void PayoutTable::resolve(int symbol) {
    const std::vector<double>& row = _rows[symbol];
    for (int c = 0; c <= kMaxLineCount; ++c)
        _fast[symbol][c] = (c >= 1 && c <= static_cast<int>(row.size())) ? row[c - 1] : 0.0;
    _plain = true;
    for (int s = 0; s < kNamedSymbolCount; ++s)
        for (double v : _rows[s]) _plain = _plain && v >= 0.0 && v <= kMaxMultiplier;
    if (symbol > kSymbolH5) return;
    for (int c = 0; c <= kMaxLineCount; ++c) {
        const double v = _fast[symbol][c];
        _packed[symbol][c] = (v >= 0.0 && v <= kMaxMultiplier) ? static_cast<int32_t>(v) * 2 + (v != 0.0) : 0;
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
    for (int t = 0; t < 2; ++t) {
        _columns[t].clear();
        _specials[t].clear();
        _rows[t] = 0;
        _reciprocal[t] = 0;
    }
}

bool vorsk_distribution::fail(const std::string& why) {
    load_state = kLoadFailed;
    load_error = why;
    engine::log("reel rules: load failed: %s", why.c_str());
    return false;
}

namespace {

// A running count of special symbols, packed as in SpecialSymbolTally: free-spin scatters in bits
// 0..20, bonus scatters in bits 21..41, jackpot symbols in bits 42..62 (a column has fewer than
// 2^21 stops).
constexpr int kTallyBits = SpecialSymbolTally::kBits;
constexpr uint64_t kTallyField = SpecialSymbolTally::kField;
// Bits set when a field counts 2 or more.
constexpr uint64_t kTallyRepeated = (kTallyField - 1) | (kTallyField - 1) << kTallyBits | (kTallyField - 1) << (2 * kTallyBits);
constexpr size_t kMaxTallyStops = kTallyField - kFieldRowCount;

inline uint64_t specialCode(int32_t symbol) {
    switch (symbol) {
        case kSymbolFreeSpin: return 1;
        case kSymbolBonus: return uint64_t{1} << kTallyBits;
        case kSymbolJackpot: return uint64_t{1} << (2 * kTallyBits);
        default: return 0;
    }
}

// 16807^(k + 1) mod (2^31 - 1) for k = 0..kPowerCount - 1: value k of a run of draws from a state s
// is s times power k, so the values of a run (the field's five, a strip's, ParkMillerGenerator::fill's)
// need no step after step.
constexpr int kPowerCount = 256;
struct GeneratorPowers {
    uint32_t power[kPowerCount]{};
    constexpr GeneratorPowers() {
        uint64_t p = 1;
        for (int k = 0; k < kPowerCount; ++k) {
            p = p * 16807 % ParkMillerGenerator::kModulus;
            power[k] = static_cast<uint32_t>(p);
        }
    }
};
constexpr GeneratorPowers kPowers;

}  // namespace

void vorsk_distribution::compileColumns(bool freeSpins) {
    const auto& table = freeSpins ? distribution_fs : distribution;
    const size_t n = table.size();
    const int t = freeSpins ? 1 : 0;
    _rows[t] = static_cast<uint32_t>(n);
    _reciprocal[t] = n == 0 ? 0 : UINT64_MAX / n + 1;
    _shift31[t] = 0;
    _magic31[t] = 0;
    if (n > 0 && n < (1u << 20)) {
        _shift31[t] = n == 1 ? 0 : 32 - __builtin_clz(static_cast<uint32_t>(n - 1));
        _magic31[t] = static_cast<uint32_t>(((uint64_t{1} << (31 + _shift31[t])) + n - 1) / n);
    }
    _columns[t].clear();
    _specials[t].clear();
    if (n == 0) return;
    const size_t stride = n + kFieldRowCount - 1;
    _columns[t].reserve(stride * kReelCount);
    for (int reel = 0; reel < kReelCount; ++reel)
        for (size_t k = 0; k < stride; ++k) _columns[t].push_back(table[k % n][reel]);
    if (n > kMaxTallyStops) return;  // no running counts for such a table: its draws give no tally
    _specials[t].reserve((stride + 1) * kReelCount);
    for (int reel = 0; reel < kReelCount; ++reel) {
        uint64_t running = 0;
        _specials[t].push_back(running);
        for (size_t k = 0; k < stride; ++k) _specials[t].push_back(running += specialCode(table[k % n][reel]));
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
            if (parsed.pieces > kReelCount) {
                fail("pattern \"" + text + "\" names more than five reels");
                return;
            }
            if (parsed.minRow < 1) {
                // A row below the first names no row of any machine: that line goes, the file stays.
                engine::log("reel rules: pattern \"%s\" has a row below 1, line dropped", text.c_str());
                continue;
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

[[gnu::always_inline]] inline const int32_t* vorsk_distribution::columnsFor(int t) {
    const size_t n = t == 1 ? distribution_fs.size() : distribution.size();
    if (_rows[t] != n || _columns[t].size() != (n + kFieldRowCount - 1) * kReelCount) [[unlikely]]
        compileColumns(t == 1);
    return _columns[t].data();
}

[[gnu::always_inline]] inline void vorsk_distribution::drawStops(int t, SlotField& field, uint32_t stops[kReelCount]) {
    const int32_t* columns = columnsFor(t);
    const uint32_t n = _rows[t];
    const uint64_t reciprocal = _reciprocal[t];
    const size_t stride = n + kFieldRowCount - 1;
    // The five draws from one state, side by side: draw k is the state times 16807^k.
    const uint64_t state = generator.state;
    uint32_t draws[kReelCount];
#pragma GCC unroll 5
    for (int reel = 0; reel < kReelCount; ++reel) {
        uint64_t x = state * kPowers.power[reel];
        x = (x & ParkMillerGenerator::kModulus) + (x >> 31);
        if (x >= ParkMillerGenerator::kModulus) x -= ParkMillerGenerator::kModulus;
        draws[reel] = static_cast<uint32_t>(x);
    }
    generator.state = draws[kReelCount - 1];
#pragma GCC unroll 5
    for (int reel = 0; reel < kReelCount; ++reel) stops[reel] = fastRemainder(draws[reel], n, reciprocal);
    static_assert(kReelCount == 5 && kFieldRowCount == 4, "the field is written as four rows of 4 + 1 reels");
#ifdef SLOT_MATH_AVX2
    // Reels 0..3 as four windows of four symbols, turned into the field's rows with SSE2 shuffles
    // (every x86-64 processor has them); reel 4 one symbol at a time.
    const auto window = [&](int reel) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + reel * stride + stops[reel]));
    };
    const __m128i w0 = window(0), w1 = window(1), w2 = window(2), w3 = window(3);
    const __m128i low01 = _mm_unpacklo_epi32(w0, w1), low23 = _mm_unpacklo_epi32(w2, w3);
    const __m128i high01 = _mm_unpackhi_epi32(w0, w1), high23 = _mm_unpackhi_epi32(w2, w3);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(field[0]), _mm_unpacklo_epi64(low01, low23));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(field[1]), _mm_unpackhi_epi64(low01, low23));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(field[2]), _mm_unpacklo_epi64(high01, high23));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(field[3]), _mm_unpackhi_epi64(high01, high23));
    const int32_t* last = columns + 4 * stride + stops[4];
    field[0][4] = last[0];
    field[1][4] = last[1];
    field[2][4] = last[2];
    field[3][4] = last[3];
#else
#pragma GCC unroll 5
    for (int reel = 0; reel < kReelCount; ++reel) {
        const int32_t* col = columns + reel * stride + stops[reel];
        field[0][reel] = col[0];
        field[1][reel] = col[1];
        field[2][reel] = col[2];
        field[3][reel] = col[3];
    }
#endif
}

void vorsk_distribution::generate_field_by_distribution(SlotField& field, bool freeSpins) {
    const int t = freeSpins ? 1 : 0;
    if ((freeSpins ? distribution_fs : distribution).empty()) return;
    uint32_t stops[kReelCount];
    drawStops(t, field, stops);
}

bool vorsk_distribution::generate_field_by_distribution(SlotField& field, bool freeSpins, int rows,
                                                        SpecialSymbolTally& tally) {
    const int t = freeSpins ? 1 : 0;
    if ((freeSpins ? distribution_fs : distribution).empty()) return false;
    uint32_t stops[kReelCount];
    drawStops(t, field, stops);
    if (_specials[t].empty()) return false;  // a table too long for the running counts
    rows = rows < 1 ? 1 : (rows > kFieldRowCount ? kFieldRowCount : rows);
    const uint64_t* running = _specials[t].data();
    const size_t stride = _rows[t] + kFieldRowCount;
    uint64_t sum = 0, repeated = 0;
#pragma GCC unroll 5
    for (int reel = 0; reel < kReelCount; ++reel) {
        const uint64_t* r = running + reel * stride + stops[reel];
        const uint64_t window = r[rows] - r[0];
        sum += window;
        repeated |= window & kTallyRepeated;
    }
    tally.counts = sum;
    tally.repeated = repeated != 0;
    return true;
}

namespace {

// One random symbol of compiled columns of n > 0 stops: a row, then a reel of it.
inline int32_t randomSymbolOf(const int32_t* columns, uint32_t n, uint64_t reciprocal, ParkMillerGenerator& g) {
    const uint32_t row = fastRemainder(g.next(), n, reciprocal);
    const uint32_t reel = g.next() % kReelCount;
    return columns[reel * (n + kFieldRowCount - 1) + row];
}

}  // namespace

int vorsk_distribution::getRandomSymbol() {
    if (distribution.empty()) return kSymbolL1;
    const int32_t* columns = columnsFor(0);
    return randomSymbolOf(columns, _rows[0], _reciprocal[0], generator);
}

namespace {

// Draw i of a run of draws from a state s is s * 16807^i mod (2^31 - 1): the draws of a block
// need no step after step. For the k-th symbol of a block: the powers of its row draw (2k + 1)
// and of its reel draw (2k + 2).
constexpr int kJumpBlock = 128;
struct JumpPowers {
    alignas(32) uint64_t row[kJumpBlock]{};
    alignas(32) uint64_t reel[kJumpBlock]{};
    constexpr JumpPowers() {
        for (int k = 0; k < kJumpBlock; ++k) {
            row[k] = kPowers.power[2 * k];
            reel[k] = kPowers.power[2 * k + 1];
        }
    }
};
static_assert(2 * kJumpBlock <= kPowerCount, "a block's draws are within the powers");
constexpr JumpPowers kJump;

#ifdef SLOT_MATH_AVX2

// a * b mod (2^31 - 1) in four 64-bit lanes (a, b below 2^31): folded once to below 2^32, then
// the smaller of x and x - (2^31 - 1) in 32-bit halves (the difference wraps above x while x is
// below the modulus).
__attribute__((target("avx2"))) inline __m256i mulMod(__m256i a, __m256i b) {
    const __m256i modulus = _mm256_set1_epi64x(ParkMillerGenerator::kModulus);
    const __m256i p = _mm256_mul_epu32(a, b);
    const __m256i x = _mm256_add_epi64(_mm256_and_si256(p, modulus), _mm256_srli_epi64(p, 31));
    return _mm256_min_epu32(x, _mm256_sub_epi64(x, modulus));
}

// v mod d for v below 2^31 in four 64-bit lanes, from magic = ceil(2^(31 + shift) / d) and
// shift = ceil(log2 d): the quotient (v * magic) >> (31 + shift) is exact for every such v.
__attribute__((target("avx2"))) inline __m256i remainder31(__m256i v, __m256i d, __m256i magic, __m128i shift) {
    const __m256i q = _mm256_srl_epi64(_mm256_mul_epu32(v, magic), shift);
    return _mm256_sub_epi64(v, _mm256_mul_epu32(q, d));
}

// The columns' indices of four symbols k..k + 3 from the state (in every lane): their row and reel
// draws from the powers, the row's remainder in integers, and reel * stride + row in each 64-bit
// lane, the reel's offset looked up.
//
// The reel is the draw's remainder by 5, read from the fraction of draw / 5: with the factor
// ceil(2^34 / 5), bits 31..33 of draw * factor are 0, 1, 3, 4 or 6 for a remainder of 0, 1, 2, 3
// or 4, for every draw below 2^31 (the factor's excess moves the fraction by less than 1/40, too
// little to reach the next remainder's bits). The product shifted right by 31 is below 2^32, so a
// permute of eight 32-bit offsets picks the reel's offset (by those three bits) into each lane's
// low half and entry 0, which is 0, into its high half.
struct RefillConstants {
    __m256i rows, rowMagic, reelMagic, reelOffsets;
    __m128i rowShift;
};

__attribute__((target("avx2"))) inline __m256i refillIndices(__m256i state, const RefillConstants& c, int k) {
    const __m256i rowPowers = _mm256_load_si256(reinterpret_cast<const __m256i*>(kJump.row + k));
    const __m256i reelPowers = _mm256_load_si256(reinterpret_cast<const __m256i*>(kJump.reel + k));
    const __m256i row = remainder31(mulMod(state, rowPowers), c.rows, c.rowMagic, c.rowShift);
    const __m256i fraction = _mm256_srli_epi64(_mm256_mul_epu32(mulMod(state, reelPowers), c.reelMagic), 31);
    return _mm256_add_epi64(_mm256_permutevar8x32_epi32(c.reelOffsets, fraction), row);
}

// `count` symbols (1..kJumpBlock) from the state s, four at a time: the indices worked out side by
// side, the symbols read from the columns with ordinary loads (they beat the processor's gathers
// here). A last group that runs past `count` is worked out whole and only its first lanes are used.
// Returns the new state.
__attribute__((target("avx2"))) inline uint32_t fillBlockAvx2(uint32_t s, const int32_t* columns,
                                                              const RefillConstants& c, int32_t* out, int count) {
    const __m256i state = _mm256_set1_epi64x(s);
    int k = 0;
#pragma GCC unroll 2
    for (; k + 4 <= count; k += 4) {
        const __m256i at = refillIndices(state, c, k);
        out[k] = columns[_mm256_extract_epi64(at, 0)];
        out[k + 1] = columns[_mm256_extract_epi64(at, 1)];
        out[k + 2] = columns[_mm256_extract_epi64(at, 2)];
        out[k + 3] = columns[_mm256_extract_epi64(at, 3)];
    }
    if (k < count) {
        alignas(32) uint64_t at[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), refillIndices(state, c, k));
        for (int i = 0; k + i < count; ++i) out[k + i] = columns[at[i]];
    }
    return static_cast<uint32_t>(static_cast<uint64_t>(s) * kJump.reel[count - 1] % ParkMillerGenerator::kModulus);
}

// `count` symbols into each of the `strips` outputs in turn, from the state s; returns the new state.
__attribute__((target("avx2"))) uint32_t fillStripsAvx2(uint32_t s, const int32_t* columns, uint32_t n,
                                                        uint32_t magic, int shift, int32_t* const* outs,
                                                        int strips, int count) {
    RefillConstants c;
    c.rows = _mm256_set1_epi64x(n);
    c.rowMagic = _mm256_set1_epi64x(magic);
    c.rowShift = _mm_cvtsi32_si128(31 + shift);
    static_assert(kReelCount == 5, "the reel offsets are laid out for five reels");
    c.reelMagic = _mm256_set1_epi64x(3435973837u);  // ceil(2^34 / 5)
    const int stride = static_cast<int>(n + kFieldRowCount - 1);
    c.reelOffsets = _mm256_setr_epi32(0, stride, 0, 2 * stride, 3 * stride, 0, 4 * stride, 0);
    for (int strip = 0; strip < strips; ++strip)
        for (int done = 0; done < count;) {
            const int block = std::min(count - done, kJumpBlock);
            s = fillBlockAvx2(s, columns, c, outs[strip] + done, block);
            done += block;
        }
    return s;
}
#endif

}  // namespace

void vorsk_distribution::fillRandomSymbols(int32_t* out, int count) { fillRandomSymbols(&out, 1, count); }

void vorsk_distribution::fillRandomSymbols(int32_t* const* outs, int strips, int count) {
    if (count <= 0 || strips <= 0) return;
    if (distribution.empty()) {
        for (int strip = 0; strip < strips; ++strip)
            for (int i = 0; i < count; ++i) outs[strip][i] = kSymbolL1;
        return;
    }
    const int32_t* columns = columnsFor(0);
    const uint32_t n = _rows[0];
#ifdef SLOT_MATH_AVX2
    if (n < (1u << 20) && cpuHasAvx2()) {
        generator.state = fillStripsAvx2(generator.state, columns, n, _magic31[0], _shift31[0], outs, strips, count);
        return;
    }
#endif
    // A local generator: the stores of the symbols could otherwise reach its state.
    ParkMillerGenerator g = generator;
    for (int strip = 0; strip < strips; ++strip)
        for (int i = 0; i < count; ++i) outs[strip][i] = randomSymbolOf(columns, n, _reciprocal[0], g);
    generator = g;
}

namespace {

#ifdef SLOT_MATH_AVX2
// `count` values (a multiple of 8, at most kPowerCount) from the state s, eight at a time: the even
// and the odd 32-bit lanes are multiplied apart, folded once, put together again and brought
// below the modulus in 32-bit lanes.
__attribute__((target("avx2"))) void fillPowersAvx2(uint32_t s, uint32_t* out, int count) {
    const __m256i state = _mm256_set1_epi64x(s);
    const __m256i low31 = _mm256_set1_epi64x(ParkMillerGenerator::kModulus);
    const __m256i modulus = _mm256_set1_epi32(static_cast<int>(ParkMillerGenerator::kModulus));
    for (int k = 0; k < count; k += 8) {
        const __m256i powers = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kPowers.power + k));
        const __m256i even = _mm256_mul_epu32(state, powers);
        const __m256i odd = _mm256_mul_epu32(state, _mm256_srli_epi64(powers, 32));
        const __m256i e = _mm256_add_epi64(_mm256_and_si256(even, low31), _mm256_srli_epi64(even, 31));
        const __m256i o = _mm256_add_epi64(_mm256_and_si256(odd, low31), _mm256_srli_epi64(odd, 31));
        const __m256i x = _mm256_or_si256(e, _mm256_slli_epi64(o, 32));  // each below 2^32
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_min_epu32(x, _mm256_sub_epi32(x, modulus)));
    }
}
#endif

}  // namespace

void ParkMillerGenerator::fill(uint32_t* out, int count) {
    int done = 0;
#ifdef SLOT_MATH_AVX2
    if (cpuHasAvx2()) {
        while (count - done >= 8) {
            const int block = std::min(count - done, kPowerCount) & ~7;
            fillPowersAvx2(state, out + done, block);
            done += block;
            state = out[done - 1];
        }
    }
#endif
    for (; done < count; ++done) out[done] = next();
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
