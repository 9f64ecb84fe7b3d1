#pragma once
// Payline evaluation: one payline (line_bet), the machine's paylines in bet steps (bet_hand), and
// the three play modes of the reel-rule file.
//
// The evaluation allocates nothing per spin: records are kept inline (SlotList) and bet_hand
// keeps its played lines resolved into cell offsets; `wins` keeps its capacity between spins.
// In the aligned modes a first pass of table lookups on the end cells of every line, without a
// branch, finds the few lines on which a symbol can run; a line one ordinary symbol wins alone is
// then settled from the tables and the pay table's packed values (PayoutTable::packedRunPayout),
// and only the rest go through the rules symbol by symbol. The play mode is resolved once per
// evaluation, not per line.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Value.h"
#include "slot/math/SlotSymbols.h"
#include "slot/math/VorskDistribution.h"

// Play modes, set by bet_hand::load_playmodes from the reel-rule file.
// payLinesMode ("paylines"): 0 wins start on reel 0; 1 they start on reel 0 or end on reel 4;
//   2 the symbols may stand anywhere on the line.
// payType ("multiple_wins"): 0 only the best symbol of a line pays; otherwise every winning
//   symbol pays.
// specialSymbolMode ("special symbol mode"): read for the pay table only.
extern int payLinesMode;
extern int payType;
extern int specialSymbolMode;

// The play modes one evaluation uses.
struct PlayModes {
    int payLinesMode = 0;
    int payType = 0;
    // The current values of the globals.
    static PlayModes current() { return PlayModes{::payLinesMode, ::payType}; }
};

// One paying symbol of one line.
struct line_win {
    int symbol = 0;             // the paying SymbolId
    SlotList pattern;           // the line's 0-based rows on reels 0..4
    SlotList symbol_positions;  // the reels of the winning run, in the order the run was read
    SlotList joker_positions;   // the reels where the line shows a wild (none when the wild pays)
    int count = 0;              // the run length used for the payout
    int64_t payout = 0;         // the payout multiplier, truncated
};

class line_bet {
public:
    // Splits "r0-r1-r2-r3-r4" (1-based rows) into the pattern (0-based rows).
    explicit line_bet(const std::string& text);

    // The largest row of the pattern (0 for an empty pattern).
    int getMaxPlaylineNo() const;
    // The smallest row of the pattern (0 for an empty pattern).
    int getMinPlaylineNo() const;

    // Evaluates the line on the field with the current play modes: appends its records to
    // `wins` and returns the sum of their payouts.
    int64_t evaluate(const SlotField& field, const PayoutTable& payouts, std::vector<line_win>& wins);
    int64_t evaluate(const SlotField& field, const PayoutTable& payouts, std::vector<line_win>& wins,
                     PlayModes modes);

    std::vector<int> pattern;  // 0-based row on reel 0..4 (at most five entries are read)
    SlotList symbols;          // the symbol on each reel after the last evaluate()
};

class bet_hand {
public:
    // Replaces the bet steps: one per element of the patterns (a distribution's line_patterns);
    // a line that needs a row the machine lacks (playlinesCount or more), a row below the first
    // or a sixth reel is dropped; a step that keeps no line is dropped.
    void load_lines(const std::vector<std::vector<std::string>>& line_patterns);
    // Reads "paylines", "multiple_wins" and "special symbol mode" into the globals; a missing or
    // unreadable member sets its global to 0 and makes the result false.
    bool load_playmodes(const engine::ValueMap& dictionary);
    // The bet step in play, clamped to 0..3.
    void bet_set(int step);
    // The lines of steps 0..current_bet_set (steps that do not exist count nothing).
    int number_of_played_lines() const;
    // Evaluates every played line in step order and file order; appends the records to `wins`
    // (the caller empties it first) and returns the sum of the lines' payouts.
    int64_t evaluate_finished_bet(const SlotField& field, const PayoutTable& payouts, std::vector<line_win>& wins);
    int64_t evaluate_finished_bet(const SlotField& field, const PayoutTable& payouts, std::vector<line_win>& wins,
                                  PlayModes modes) const;

    int current_bet_set = 0;
    std::vector<std::vector<line_bet>> bet_sets;
    std::vector<line_win> wins;

    // A played line as the evaluation reads it: the cell (row * 5 + reel) of each of its reels.
    struct PlayedLine {
        uint8_t cell[kReelCount]{};
        uint8_t length = 0;
    };

private:
    void compilePlayed();
    std::vector<PlayedLine> _played;  // the lines of steps 0..current_bet_set, in order
    std::vector<SlotList> _rows;      // their rows, for the records
    bool _quick = true;               // every played line has five reels

public:
    // The played lines in groups of 32 for the first pass done 32 lines at a time: for each reel,
    // the lane of each line picks its cell from the first 16 cells (lo) or from cells 16..19 (hi);
    // the other pick, and the lanes past the last line, read 0x80 (a 0 cell; the first pass masks them off).
    struct LaneGroup {
        alignas(32) uint8_t lo[kReelCount][32];
        alignas(32) uint8_t hi[kReelCount][32];
    };

private:
    std::vector<LaneGroup> _lanes;
};

// The evaluation of one line from its symbols (sanitized ids, one per reel 0..n-1, n <= 5),
// used by line_bet and bet_hand. Appends records and returns their payout sum.
int64_t evaluateLineSymbols(const int* symbols, int n, const SlotList& rows, const PayoutTable& payouts,
                            PlayModes modes, std::vector<line_win>& wins);
