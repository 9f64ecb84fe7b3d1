#pragma once
// A machine's reel rules: the reel-strip tables, the pay table and the paylines of one
// reel-rule file, and the machine's own field generator.
//
// The file comes from the game server, so every member is checked before it is used: a file
// that is not a complete, well-formed set of reel rules gives load_state 3 and leaves only
// members that passed their checks (the outcome rules then draw from their fallback strips).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Value.h"
#include "slot/math/SlotSymbols.h"

// The pay table: for each named symbol, the payout multipliers of 1, 2, ... symbols on a line
// (element k - 1 of the file's array is the payout of k symbols). A symbol without a row, and a
// count past the end of a row, pay 0.
class PayoutTable {
public:
    // Counts the evaluation can ask for: a line has five reels.
    static constexpr int kMaxLineCount = kReelCount;
    // Largest multiplier accepted from a file (larger ones make the file invalid), so that a
    // stake of the top bet times the sum of every line's payout stays within 64 bits.
    static constexpr double kMaxMultiplier = 1000000.0;

    void clear();
    // Stores (or replaces) the row of a symbol 0..12; other ids are ignored.
    void setRow(int symbol, std::vector<double> values);

    bool hasRow(int symbol) const { return symbol >= 0 && symbol < kNamedSymbolCount && _hasRow[symbol]; }
    // The number of counts in the symbol's row (0 without a row).
    int rowSize(int symbol) const { return hasRow(symbol) ? static_cast<int>(_rows[symbol].size()) : 0; }
    // The payout of `count` symbols; 0 when missing.
    double value(int symbol, int count) const {
        if (count >= 0 && count <= kMaxLineCount && symbol >= 0 && symbol < kSymbolIdCount) return _fast[symbol][count];
        if (!hasRow(symbol) || count < 1 || count > rowSize(symbol)) return 0.0;
        return _rows[symbol][count - 1];
    }
    const std::vector<double>& row(int symbol) const;
    bool empty() const;

    // For the payline evaluation's quick path, resolved whenever a row is stored: for a symbol
    // id 0..15 and a run length 0..7 (nothing outside those), the payout truncated, times two,
    // plus 1 when the payout is not 0 (the line then makes a record). Only the ordinary symbols
    // L1..H5 have values; every other id, and lengths outside 1..5, read 0.
    int32_t packedRunPayout(unsigned symbol, unsigned length) const { return _packed[symbol][length]; }
    // Whether every value is a multiplier 0..kMaxMultiplier (what a loaded file holds), so that the
    // packed values are exact.
    bool plain() const { return _plain; }

private:
    void resolve(int symbol);

    std::array<std::vector<double>, kNamedSymbolCount> _rows{};
    std::array<bool, kNamedSymbolCount> _hasRow{};
    // value(symbol, count) for counts 0..5 of every id 0..13, resolved when a row is stored.
    double _fast[kSymbolIdCount][kMaxLineCount + 1]{};
    int32_t _packed[16][8]{};
    bool _plain = true;
};

// The machine's minimal standard generator: next = state * 16807 mod (2^31 - 1), in 64-bit
// arithmetic. The state is always within 1 .. 2^31 - 2.
class ParkMillerGenerator {
public:
    static constexpr uint32_t kModulus = 2147483647u;
    explicit ParkMillerGenerator(uint32_t seed = 1) { setSeed(seed); }
    // A seed is taken modulo 2^31 - 1, with 0 replaced by 1.
    void setSeed(uint32_t seed) {
        uint32_t s = seed % kModulus;
        state = s == 0 ? 1u : s;
    }
    uint32_t next() {
        uint64_t x = static_cast<uint64_t>(state) * 16807u;
        x = (x & kModulus) + (x >> 31);  // x mod (2^31 - 1), folded once
        if (x >= kModulus) x -= kModulus;
        state = static_cast<uint32_t>(x);
        return state;
    }
    // The next `count` values in order, as `count` calls of next() give them, and the state they
    // leave; worked out in blocks from the powers of the multiplier where the processor allows.
    void fill(uint32_t* out, int count);
    uint32_t state = 1;
};

// The free-spin scatters, bonus scatters and jackpot symbols that a drawn field shows on its
// played rows, and whether some reel shows one of them more than once (the outcome rules then cap
// the field and count again).
struct SpecialSymbolTally {
    // The three counts in one word, 21 bits each (written and read as one).
    static constexpr int kBits = 21;
    static constexpr uint64_t kField = (uint64_t{1} << kBits) - 1;
    uint64_t counts = 0;
    bool repeated = false;

    int freeSpin() const { return static_cast<int>(counts & kField); }
    int bonus() const { return static_cast<int>((counts >> kBits) & kField); }
    int jackpot() const { return static_cast<int>((counts >> (2 * kBits)) & kField); }
};

class vorsk_distribution {
public:
    // Seeds the generator from the real-time clock in nanoseconds (its low 32 bits).
    vorsk_distribution();
    // Seeds the generator with a given seed (tests, benchmarks).
    explicit vorsk_distribution(uint32_t seed);

    // Load states.
    static constexpr int kLoadNone = 0;
    static constexpr int kLoadComplete = 2;
    static constexpr int kLoadFailed = 3;

    // Loads one reel-rule file (a property-list dictionary): sets playlinesCount and load_state.
    void load_from_dictionary(const engine::ValueMap& dictionary);
    // Empties the tables, the pay table and the line patterns.
    void reset();

    // Fills the 4 x 5 field from the base table, or from the free-spin table: each reel shows
    // four consecutive stops of its column from an independent random stop (five generator
    // steps). With an empty table the field is left as it is and the generator does not move.
    void generate_field_by_distribution(SlotField& field, bool freeSpins);
    // The same draw, with the tally of the special symbols on the first `rows` rows (1..4) of
    // the field, worked out from running counts kept per reel rule. Returns whether `tally` was
    // filled: not when nothing was drawn, nor for a table of 2^21 stops or more.
    bool generate_field_by_distribution(SlotField& field, bool freeSpins, int rows, SpecialSymbolTally& tally);
    // One random symbol of the base table (two generator steps); L1 while the table is empty.
    int getRandomSymbol();
    // `count` random symbols, each what getRandomSymbol gives, in order: the generator ends where
    // `count` calls would leave it.
    void fillRandomSymbols(int32_t* out, int count);
    // The same for `strips` outputs one after the other, `count` symbols each.
    void fillRandomSymbols(int32_t* const* outs, int strips, int count);
    // Rebuilds the drawing columns from distribution and distribution_fs; needed only after
    // editing those tables directly (a load does it). The draws read the columns.
    void compileTables();
    // Whether "JL" pays for some count 1..5.
    bool hasJackpot() const;
    // The id of a symbol name (compared byte for byte); 0 ("L1") for an unknown name.
    static int symbolIdFromName(std::string_view name);
    // The id of a symbol name, or -1 for an unknown one.
    static int findSymbolId(std::string_view name);

    // The rows (stops) of the base and free-spin tables; entry i of a row is reel i's symbol.
    std::vector<std::vector<int>> distribution;
    std::vector<std::vector<int>> distribution_fs;
    PayoutTable payouts;
    // The paylines grouped in bet steps, as pattern strings ("1-2-3-2-1"), for bet_hand::load_lines.
    std::vector<std::vector<std::string>> line_patterns;
    ParkMillerGenerator generator;
    int load_state = kLoadNone;
    int jackpot_num = 0;
    int bonus_num = 0;
    // The reason of the last failed load, for the log and for tests ("" after a complete load).
    std::string load_error;

private:
    bool fail(const std::string& why);
    void compileColumns(bool freeSpins);
    // The drawing columns of a table, compiled again when the table's size changed.
    const int32_t* columnsFor(int t);
    // Draws the field from table t (five generator steps); the start stop of each reel in `stops`.
    void drawStops(int t, SlotField& field, uint32_t stops[kReelCount]);

    // Per table: the row count n and its reciprocal for an exact remainder by multiplication;
    // the columns of the five reels one after the other, each the column of stops followed by
    // its first three stops again (n + 3 entries), so that four consecutive stops from any start
    // are contiguous; and for each column the running count of its special symbols (n + 4
    // entries), so that a window's count is one subtraction.
    uint32_t _rows[2]{};
    uint64_t _reciprocal[2]{};
    // For tables below 2^20 stops, the same remainder for 31-bit values with 32-bit factors:
    // v mod n = v - n * ((v * magic) >> (31 + shift)).
    uint32_t _magic31[2]{};
    int _shift31[2]{};
    std::vector<int32_t> _columns[2];
    std::vector<uint64_t> _specials[2];
};

// v mod d for a 32-bit v and d > 0, from the reciprocal UINT64_MAX / d + 1 (exact for all such).
inline uint32_t fastRemainder(uint32_t v, uint32_t d, uint64_t reciprocal) {
#ifdef __SIZEOF_INT128__
    const uint64_t low = reciprocal * v;
    return static_cast<uint32_t>((static_cast<unsigned __int128>(low) * d) >> 64);
#else
    (void)reciprocal;
    return v % d;
#endif
}

// Strict readers of reel-rule values: a number, a boolean or a text that is wholly a number.
bool readRuleNumber(const engine::Value& value, double& out);
bool readRuleInt(const engine::Value& value, int& out);
