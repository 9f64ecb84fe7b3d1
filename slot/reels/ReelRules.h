#pragma once
// The rules of the reels and of the win presentation, as functions of their inputs: the spin
// plan with its start delays, speeds and anticipation reels, the flash rule of landing feature
// symbols, the quick-stop arithmetic of a reel, the cells a won line actually won, line credits
// and the step times of the line cycle, the multiplier bubbles, the combo banner levels, the idle
// wave and a few thresholds. The reel and the reels view call these same functions.
#include <functional>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Value.h"

namespace reels {

constexpr int kReels = 5;
constexpr int kMaxRows = 4;
// The feature symbols counted at the landing of a reel: free-spin scatter, bonus scatter, jackpot.
constexpr int kFeatureSymbolFirst = 10;
constexpr int kFeatureSymbolCount = 3;

// ---- the spin ----

// Spin speed of a reel in symbols per second: 21 - (1.6 - 1.6 * 5 / (reel + 1)) - 0.4 * reel
// (27.4, 23.0, 21.27, 20.2, 19.4).
double reelSpinSpeed(int reel);

struct ReelSpinPlan {
    bool prepare = false;       // the reel was at rest and gets a new spin
    float delay = 0;            // seconds before it starts moving
    int extra = 0;              // symbols it spins beyond the two pictures
    bool anticipating = false;  // it spins longer because feature symbols have already landed
};

struct SpinPlan {
    bool anticipationActive = false;  // two or more of one feature symbol on the field
    ReelSpinPlan reels[kReels];
};

// The plan of a spin. featureCounts[reel][k] is how many of symbol 10 + k the reel shows on its
// played rows; animating[reel] marks reels still spinning (they are skipped and add no delay);
// luckDelta is needShowLuckDelta. Start delays grow by 0.1 + 0.04 * reel from 0; extras are 16
// (32 with luckDelta); once the symbols landed so far hold two of one feature symbol (and the
// field holds two or more of it), every following reel anticipates with 64, 72, 80, ...
// (32, 40, ... with luckDelta).
SpinPlan planSpin(const int featureCounts[kReels][kFeatureSymbolCount], const bool animating[kReels], bool luckDelta);

// Whether a feature symbol (10, 11 or 12) on a landing reel flashes: on reels 0-2 always, on reel
// 3 only after one of its kind landed in this spin, on reel 4 only after two. landed[k] counts
// symbol 10 + k landed before. Other symbols never flash.
bool featureSymbolFlashes(int reel, int symbol, const int landed[kFeatureSymbolCount]);

// ---- the quick stop of one reel ----

struct QuickStopPlan {
    bool stops = false;    // false: the reel is near its end and finishes its normal run
    double remaining = 0;  // u: rows left beyond the measuring window
    int firstIndex = 0;    // n: the sequence index whose place the last result row takes
    double fraction = 0;   // f: u - floor(u)
    double moveRows = 0;   // the final slide, in rows (4 + f)
    double timeRows = 0;   // its duration in rows of the spin's pace (2 + f)
};

// y, homeY: the reel's current and rest y; rowPitch V; sequenceLength L; rows R (3 or 4).
// t = L - |y - homeY| / V, u = t - k with k = R, or 4 on a 3-row machine; u < 6 does nothing.
QuickStopPlan planQuickStop(double y, double homeY, double rowPitch, int sequenceLength, int rows);

// ---- the geometry of the spin ----

// The sequence length of a spin: extra + 2 * rows.
int spinSequenceLength(int extra, int rows);
// The long move of a spin, in rows: L - R - 3; the whole travel is L - R - 2 rows.
int spinLongMoveRows(int sequenceLength, int rows);

// ---- won lines ----

// One cell of the field: row (0 at the top) and reel.
struct Cell {
    int row = 0;
    int reel = 0;
    bool operator==(const Cell& o) const { return row == o.row && reel == o.reel; }
};

// The fields of a won-line entry [multiplier, count, symbol, rows on reels 0..4, reels in
// highlight order], read with checks: a missing or damaged entry reads as no win.
struct WonLine {
    double multiplier = 0;
    int count = 0;  // clamped to 0..5
    int symbol = -1;
    int rows[kReels] = {};                // each clamped to 0..3
    int order[kReels] = {0, 1, 2, 3, 4};  // each clamped to 0..4
};
WonLine readWonLine(const engine::Value& entry);

// The cells a won line actually won, in highlight order: the first `count` reels of its
// highlight order (a right-aligned run starts on reel 4; a mode-2 line names all five reels)
// whose cell on the line shows the line's symbol or a wild. field is [row * 5 + reel]; rows
// from `rows` on are not played and never win.
std::vector<Cell> wonCells(const WonLine& line, const int* field, int rows);

// The credits of one line on the screen: (int)(bet * multiplier / playedLines + 0.5); 0 without
// played lines.
int lineCredits(double bet, double multiplier, int playedLines);

// The step time of a cycle starts at 0.15 s; after each line label it shrinks by
// 0.09 / lines when the cycle has 5 or more lines (else by 0), to no less than 0.033 s.
constexpr double kFirstStepTime = 0.15;
constexpr double kMinimumStepTime = 0.033;
double stepTimeDecrement(int lines);
double nextStepTime(double stepTime, double decrement);
// The seconds the credits label is given for a cycle: 0.15 per highlighted symbol and 0.36 per
// line, computed as (float)(symbols * 0.15) + lines * 0.15 * 3 - lines * 0.6 * 0.15.
float cycleCountUpSeconds(int symbols, int lines);
// How long a line's label lives: (nextCount + 5) * stepTime while another line follows, else 0.75.
double lineLabelSeconds(bool lastLine, int nextCount, double stepTime);

// ---- multiplier bubbles ----

// The bubble of a line: b = (int)multiplier - 2; shown when b >= 0 and b exceeds the last bubble
// of the cycle (-1 at its start). Returns b, or -1 when no bubble shows.
int bubbleIndexFor(double multiplier, int lastBubbleIndex);
// The bubble's kind by the row of the line's last reel and its count: row 0 gives 3 (count 5: 2),
// rows 1-3 give 1 (count 5: 0).
int bubbleKind(int row, int count);
// Where a bubble of the kind stands relative to the label's anchor (h: the bubble's height).
engine::Vec2 bubbleOffset(int kind, float bubbleHeight, double reelDistance);

// ---- combo banner ----

// The banner level of a win ratio: 10 from 25, 9 from 20, 8 from 16, 7 from 15, 6 from 11,
// 5 from 9, 4 from 8, 3 from 7, 2 from 6, else 1.
int comboLevel(int ratio);
// The banner's resting height correction by level 1..10, in row pitches.
float comboVerticalCorrection(int level);

// ---- small rules ----

// A line total of 5 bets or more lights the win fire.
bool winFireLit(double total, double bet);
// The all-stopped report waits 0 s for a win of 2 bets or more, else 0.14 s.
float reportDelay(double totalWin, double bet);
// The closing step asks for a review 4 s later when win / bet >= 1.5, stageNextCount is not 1 and
// (int)(win * 10 / bet + 0.5) / 10 reaches 3.0.
bool reviewCheckDue(double win, double bet, int stageNextCount);
// After a level start the buttons are enabled unless the level is odd and at least 5 and the
// player is not rich.
bool levelStartEnablesButtons(int level, bool rich);
// The landing sound number of a feature symbol: n mod 3 + 1 for n of it on the reels so far.
int landingSoundNumber(int countSoFar);

// A random choice (int)(u * k + 0.5) drawn again while it equals the previous one (when k is 0 the
// choice is 0 and is not drawn again).
int drawAvoiding(int previous, int k, const std::function<double()>& uniform);

// The sprite frames of a symbol's animation: the names with "f1" replaced by "f1", "f2", "f3"
// that exist, then the existing ones from the last but one back to "f1" (f1 f2 f3 f2 f1 when all
// exist; f1 alone when only it does). A name without "f1" gives itself.
std::vector<std::string> symbolAnimationFrameNames(const std::string& firstFrame,
                                                   const std::function<bool(const std::string&)>& exists);

// ---- idle wave ----

// The delay of a cell in the idle wave: a = 1 / (2R); up: (distance of the row from the bottom
// row) * 0.75 * a; diagonal: (row + reel) * 0.75 * a.
double idleWaveStepSeconds(int rows);
double idleWaveDelay(bool diagonal, int row, int reel, int rows);

// ---- geometry ----

// Reel i's centre x: i * symbolHorizontalPlace + 0.175 * window width.
float reelCentreX(int reel);
// Result row k's centre y: 0.82 * window height - (k + 0.5) * symbolVerticalPlace.
float resultRowY(int row);

}  // namespace reels

namespace reels {

// A flag per cell of the field, [row][reel].
struct CellGrid {
    bool at[kMaxRows][kReels] = {};
    bool any() const;
    int count() const;
};

// The cells the pre-win step animates: the won cells of every line that show a high symbol (4-8)
// or a low one (0-3).
struct PreWinFlags {
    CellGrid high;
    CellGrid low;
};
PreWinFlags preWinFlags(const engine::ValueVector& lines, const int* field, int rows);

// The won cells of the lines that show a wild (the cells the wild flip turns).
CellGrid wildFlipCells(const engine::ValueVector& lines, const int* field, int rows);

}  // namespace reels
