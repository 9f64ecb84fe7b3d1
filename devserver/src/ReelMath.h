#pragma once
// The mathematics of a reel-rule file, as the game plays it: the file's form (read and
// written), the evaluation of one payline, and the exact return to player of a file.
//
// The game draws each reel's stop uniformly and independently, so a cell under a payline has
// the symbol frequencies of its reel's column, whatever the line: the expected line win is the
// same for every line and is summed over all symbol tuples of the five reels. Scatter counts
// are convolved reel by reel. Both need only that a reel shows at most one of each special
// symbol (free-spin scatter, bonus scatter, jackpot) in its visible rows, which the generator
// guarantees and computeReturn() checks: the game's per-reel caps then never change a cell.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace devserver::reelmath {

// SymbolId: 0-3 L1-L4, 4-8 H1-H5, 9 W1, 10 F1, 11 B1, 12 JL.
constexpr int kSymbols = 13;
constexpr int kWild = 9, kFreeSpin = 10, kBonus = 11, kJackpot = 12;
extern const char* const kSymbolNames[kSymbols];
int symbolId(const std::string& name);  // -1 for an unknown name

using Row = std::array<int, 5>;

struct ReelRule {
    int rows = 4;                                         // "paylines_count"
    std::vector<std::vector<std::string>> linePatterns;   // "line_patterns": bet steps of "r-r-r-r-r"
    std::vector<Row> base;                                // "symbols_distribution"
    std::vector<Row> freeSpins;                           // "symbol_distribution_fs"
    std::map<int, std::vector<double>> payouts;           // "symbols_payouts": element k-1 for k symbols
    int jackpotNum = 3, bonusNum = 3;                     // "jackpot_num", "bonus_num"
    int paylinesMode = 0;                                 // "paylines"
    int multipleWins = 0;                                 // "multiple_wins"
    int specialSymbolMode = 2;                            // "special symbol mode"
};

// Reads a reel-rule property list; throws std::runtime_error naming what is wrong.
ReelRule parseReelRule(const std::string& plistText);
std::string writeReelRule(const ReelRule& rule);

struct LineWin {
    int symbol = 0;
    std::vector<int> positions;  // the reels of the run, in the order it was read
    std::vector<int> jokers;     // the reels showing a wild (none when the wild pays)
    int count = 0;
    std::int64_t payout = 0;
};

// Evaluates one payline showing `symbols` on reels 0..4 with the file's play modes.
std::vector<LineWin> evaluateLine(const Row& symbols, const std::map<int, std::vector<double>>& payouts, int mode,
                                  int multipleWins);
// The line's payout multiplier total; in free spins a win that uses wilds is multiplied by
// the wild's payout for the number of wilds in its run.
std::int64_t linePayout(const Row& symbols, const std::map<int, std::vector<double>>& payouts, int mode,
                        int multipleWins, bool freeSpins);

// The expected value of the bonus game that a spin decides: the stake times the mean of three
// draws from the bonus symbol's payout row (in stakes).
double bonusGameValue(const std::vector<double>& row);

struct Return {
    double lines = 0;           // line wins of ordinary spins, per stake
    double freeSpins = 0;       // the free-spin series they trigger, per stake
    double bonus = 0;           // the bonus games they trigger, per stake
    double total = 0;
    double freeSpinChance = 0;  // chance of a spin triggering free spins
    double bonusChance = 0;     // chance of a spin triggering the bonus game
    double jackpotChance = 0;   // chance of three or more jackpot symbols
    double freeSpinLines = 0;   // line win of one free spin, per stake
    double freeSpinsPerSeries = 0;  // free spins of a series on average, retriggers included
};

// The exact return of a file; throws when a reel can show a special symbol twice, when a
// free-spin series could never end, or when the file is unusable.
Return computeReturn(const ReelRule& rule);

// Per-reel symbol frequencies (count of each symbol on each reel) of a table.
std::array<std::array<int, kSymbols>, 5> reelCounts(const std::vector<Row>& table);
// Expected line payout multiplier of one line for given per-reel frequencies.
double expectedLine(const std::array<std::array<double, kSymbols>, 5>& freq,
                    const std::map<int, std::vector<double>>& payouts, int mode, int multipleWins, bool freeSpins);

}  // namespace devserver::reelmath
