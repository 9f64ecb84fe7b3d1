/*
 * Works out the timing, stopping and win display of the reels from plain inputs, keeping no state
 * of its own; just the two position functions read the global geometry. planSpin settles how long
 * the reels run and when they start, and planQuickStop how a running one is cut short. After the
 * landing, readWonLine turns a raw entry into a bounded WonLine, wonCells compares it with the
 * field, and preWinFlags and wildFlipCells gather those cells over the lines. The field is one
 * array indexed by row * 5 + reel, so its callers must lay it out that way.
 */
#include "slot/reels/ReelRules.h"

#include <algorithm>
#include <cmath>

#include "catalogue/Globals.h"
#include "engine/Numbers.h"
#include "slot/reels/ReelGlobals.h"

namespace reels {

namespace {
// A cell showing this symbol counts for a line whatever the line's own symbol is.
constexpr int kWild = 9;

int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// An entry value as an int; a value that is not a number reads as the fallback.
int intAt(const engine::ValueVector& v, size_t i, int fallback) {
    if (i >= v.size() || !v[i].isNumber()) return fallback;
    const double d = v[i].asDouble();
    // Written as a negated range test so that NaN, which fails both comparisons, also takes the
    // fallback; the cast below then stays within the range of int.
    if (!(d >= -1e9 && d <= 1e9)) return fallback;
    return static_cast<int>(d);
}
}  // namespace

double reelSpinSpeed(int reel) { return 21.0 - (1.6 - 1.6 * 5.0 / (reel + 1)) - 0.4 * reel; }

// Makes two passes: the first totals the whole field, the second walks the reels from left to
// right. With one scatter on reel 0 and one on reel 2, the running sum reaches two at reel 2, so
// reels 3 and 4 anticipate with 64 and 72 extra symbols.
SpinPlan planSpin(const int featureCounts[kReels][kFeatureSymbolCount], const bool animating[kReels], bool luckDelta) {
    SpinPlan plan;
    int totals[kFeatureSymbolCount] = {};
    for (int r = 0; r < kReels; ++r)
        for (int k = 0; k < kFeatureSymbolCount; ++k) totals[k] += featureCounts[r][k];
    for (int k = 0; k < kFeatureSymbolCount; ++k)
        if (totals[k] >= 2) plan.anticipationActive = true;

    float delay = 0;
    int anticipationExtra = luckDelta ? 32 : 64;
    int sums[kFeatureSymbolCount] = {};
    bool anticipationOn = false;
    for (int r = 0; r < kReels; ++r) {
        // A reel still spinning keeps its default plan with prepare false, and its symbols are
        // left out of the running sums although the totals above include them.
        if (animating[r]) continue;
        ReelSpinPlan& p = plan.reels[r];
        p.prepare = true;
        p.extra = luckDelta ? 32 : 16;
        p.anticipating = false;
        if (anticipationOn) {
            p.anticipating = true;
            p.extra = anticipationExtra;
            anticipationExtra += 8;
        } else {
            // The switch is set after this reel has had its own plan, so the reel that completes
            // the pair spins normally and the next one is the first to anticipate.
            for (int k = 0; k < kFeatureSymbolCount; ++k) sums[k] += featureCounts[r][k];
            if (plan.anticipationActive)
                for (int k = 0; k < kFeatureSymbolCount; ++k)
                    if (sums[k] >= 2) anticipationOn = true;
        }
        p.delay = delay;
        // With no reel skipped the start delays are 0, 0.1, 0.24, 0.42 and 0.64 seconds.
        delay += 0.1f + 0.04f * r;
    }
    return plan;
}

bool featureSymbolFlashes(int reel, int symbol, const int landed[kFeatureSymbolCount]) {
    // This test must come before landed is indexed, as the array holds just the three feature
    // symbols.
    if (symbol < kFeatureSymbolFirst || symbol >= kFeatureSymbolFirst + kFeatureSymbolCount) return false;
    const int before = landed[symbol - kFeatureSymbolFirst];
    if (reel <= 2) return true;
    if (reel == 3) return before > 0;
    return before >= 2;
}

// With 4 rows, 24 symbols and a reel 10.3 rows below home, t is 13.7 and u is 9.7, so n is 8, f is
// 0.7, and the slide covers 4.7 rows in the time of 2.7.
QuickStopPlan planQuickStop(double y, double homeY, double rowPitch, int sequenceLength, int rows) {
    QuickStopPlan plan;
    if (rowPitch <= 0) return plan;
    const double t = sequenceLength - std::fabs(y - homeY) / rowPitch;
    const int k = rows == 3 ? 4 : rows;
    plan.remaining = t - k;
    if (plan.remaining < 6) return plan;
    const double whole = std::floor(plan.remaining);
    plan.stops = true;
    // Sprite n stands k + 1 + f rows above home, so a slide of 4 + f rows leaves it k - 3 = 1 row
    // above, which is where the last result row rests. Changing the 1 here or the 4 below alone
    // would misalign the stop.
    plan.firstIndex = static_cast<int>(whole) - 1;
    plan.fraction = plan.remaining - whole;
    plan.moveRows = 4 + plan.fraction;
    plan.timeRows = 2 + plan.fraction;
    return plan;
}

int spinSequenceLength(int extra, int rows) { return extra + 2 * rows; }
// The remaining row is left to the landing bounce: 24 symbols on 4 rows give a long move of 17
// rows out of 18.
int spinLongMoveRows(int sequenceLength, int rows) { return sequenceLength - rows - 3; }

WonLine readWonLine(const engine::Value& entry) {
    WonLine line;
    const engine::ValueVector& v = entry.asValueVector();
    // The default line has a count of 0, so wonCells returns nothing for it.
    if (v.size() < 3) return line;
    line.multiplier = v[0].isNumber() ? v[0].asDouble() : 0.0;
    line.count = clampInt(intAt(v, 1, 0), 0, kReels);
    line.symbol = intAt(v, 2, -1);
    for (int i = 0; i < kReels; ++i) line.rows[i] = clampInt(intAt(v, 3 + i, 0), 0, kMaxRows - 1);
    // A missing order entry falls back to its own index, which gives left to right.
    for (int i = 0; i < kReels; ++i) line.order[i] = clampInt(intAt(v, 8 + i, i), 0, kReels - 1);
    return line;
}

std::vector<Cell> wonCells(const WonLine& line, const int* field, int rows) {
    std::vector<Cell> cells;
    if (!field) return cells;
    for (int k = 0; k < line.count; ++k) {
        const int reel = line.order[k];
        const int row = line.rows[reel];
        if (row >= rows) continue;
        bool seen = false;
        // Clamping can make two order entries name the same reel (7 and 4 both become 4), and a
        // cell must not be listed twice.
        for (const Cell& c : cells) seen = seen || c.reel == reel;
        if (seen) continue;
        const int s = field[row * kReels + reel];
        if (s == line.symbol || s == kWild) cells.push_back(Cell{row, reel});
    }
    return cells;
}

int lineCredits(double bet, double multiplier, int playedLines) {
    if (playedLines <= 0) return 0;
    // Adding 0.5 rounds to the nearest credit: a bet of 100 at 2.5 over 20 lines is 12.5 and pays
    // 13.
    return engine::clampToInt32(bet * multiplier / playedLines + 0.5);
}

// One pass over the lines takes off 0.09 s in total, so a cycle of five or more lines goes from
// 0.15 s to 0.06 s.
double stepTimeDecrement(int lines) { return lines >= 5 ? 0.09 / lines : 0.0; }

double nextStepTime(double stepTime, double decrement) { return std::max(kMinimumStepTime, stepTime - decrement); }

float cycleCountUpSeconds(int symbols, int lines) {
    return static_cast<float>(static_cast<float>(symbols * 0.15) + lines * 0.15 * 3 - lines * 0.6 * 0.15);
}

double lineLabelSeconds(bool lastLine, int nextCount, double stepTime) {
    return lastLine ? 0.75 : nextCount * stepTime + 5 * stepTime;
}

int bubbleIndexFor(double multiplier, int lastBubbleIndex) {
    // Rejects NaN as well as values too large for the cast to int.
    if (!(multiplier < 1e9)) return -1;
    const int b = static_cast<int>(multiplier) - 2;
    return (b >= 0 && b > lastBubbleIndex) ? b : -1;
}

// Even kinds stand left of the anchor and odd ones right; 2 and 3 hang below it, so a top-row
// bubble does not rise above its label.
int bubbleKind(int row, int count) {
    const bool five = count >= 5;
    if (row <= 0) return five ? 2 : 3;
    return five ? 0 : 1;
}

engine::Vec2 bubbleOffset(int kind, float h, double reelDistance) {
    const float dx = static_cast<float>(0.68 * reelDistance);
    switch (kind) {
        case 0:
            return engine::Vec2(-dx, 0.6f * h);
        case 1:
            return engine::Vec2(dx, 0.6f * h);
        case 2:
            return engine::Vec2(-dx, -0.4f * h);
        default:
            return engine::Vec2(dx, -0.4f * h);
    }
}

int comboLevel(int ratio) {
    // Must stay in descending order, since the first threshold reached decides: 15 matches at
    // index 3 and gives level 7.
    static const int kFrom[] = {25, 20, 16, 15, 11, 9, 8, 7, 6};
    for (int i = 0; i < 9; ++i)
        if (ratio >= kFrom[i]) return 10 - i;
    return 1;
}

float comboVerticalCorrection(int level) {
    static const float kCorrection[10] = {-0.22f, -0.25f, -0.25f, -0.25f, -0.33f, -0.4f, -0.45f, -0.52f, -0.71f, -0.9f};
    return kCorrection[clampInt(level, 1, 10) - 1];
}

bool winFireLit(double total, double bet) { return bet > 0 && total / bet >= 5; }

float reportDelay(double totalWin, double bet) { return totalWin >= 2 * bet ? 0.0f : 0.14f; }

bool reviewCheckDue(double win, double bet, int stageNextCount) {
    if (bet <= 0 || !(win / bet >= 1.5) || stageNextCount == 1) return false;
    // Rounds the ratio to tenths before comparing, so a win of 2.95 bets already counts as 3.0
    // while 2.94 gives 2.9.
    const double r = engine::clampToInt32(win * 10 / bet + 0.5) / 10.0;
    return r >= 3.0;
}

bool levelStartEnablesButtons(int level, bool rich) { return !(level % 2 == 1 && level >= 5 && !rich); }

int landingSoundNumber(int countSoFar) { return countSoFar % 3 + 1; }

int drawAvoiding(int previous, int k, const std::function<double()>& uniform) {
    if (k <= 0) return 0;
    // The result runs from 0 to k inclusive. For an even source on 0 to 1 the two ends get half
    // the share of an inner value: with k = 3 they come up one time in six, 1 and 2 one time in
    // three.
    int v = static_cast<int>(uniform() * k + 0.5);
    // With k >= 1 at least two values are possible; a bounded number of redraws keeps a broken
    // source from hanging the presentation.
    for (int tries = 0; v == previous && tries < 1000; ++tries) v = static_cast<int>(uniform() * k + 0.5);
    if (v == previous) v = (previous + 1) % (k + 1);
    return v;
}

std::vector<std::string> symbolAnimationFrameNames(const std::string& firstFrame,
                                                   const std::function<bool(const std::string&)>& exists) {
    // Searches from the end, so an earlier "f1" in the name is left alone.
    const size_t at = firstFrame.rfind("f1");
    if (at == std::string::npos) return {firstFrame};
    std::vector<std::string> found;
    for (int i = 1; i <= 3; ++i) {
        std::string name = firstFrame;
        name.replace(at, 2, "f" + std::to_string(i));
        if (exists(name)) found.push_back(name);
    }
    std::vector<std::string> order = found;
    // Starts at the last but one so that the turning frame is not shown twice. When no frame
    // exists the result is empty, which callers must expect.
    for (int i = static_cast<int>(found.size()) - 2; i >= 0; --i) order.push_back(found[i]);
    return order;
}

double idleWaveStepSeconds(int rows) { return rows > 0 ? 1.0 / (2.0 * rows) : 0.0; }

// With 4 rows one step is 0.09375 s: the upward wave reaches the top row after 0.28 s, the
// diagonal one the last cell after 0.66 s.
double idleWaveDelay(bool diagonal, int row, int reel, int rows) {
    const double a = idleWaveStepSeconds(rows);
    const int k = diagonal ? row + reel : (rows - 1 - row);
    return k * 0.75 * a;
}

float reelCentreX(int reel) { return static_cast<float>(reel * symbolHorizontalPlace + 0.175 * winSize.width); }

float resultRowY(int row) { return static_cast<float>(0.82 * winSize.height - (row + 0.5) * symbolVerticalPlace); }

}  // namespace reels

namespace reels {

bool CellGrid::any() const { return count() > 0; }

int CellGrid::count() const {
    int n = 0;
    for (const auto& row : at)
        for (bool b : row) n += b;
    return n;
}

// A cell shared by several lines is flagged once. Wilds and feature symbols fall in neither range
// and stay unflagged.
PreWinFlags preWinFlags(const engine::ValueVector& lines, const int* field, int rows) {
    PreWinFlags flags;
    if (!field) return flags;
    for (const engine::Value& entry : lines) {
        for (const Cell& c : wonCells(readWonLine(entry), field, rows)) {
            const int s = field[c.row * kReels + c.reel];
            if (s >= 4 && s <= 8) flags.high.at[c.row][c.reel] = true;
            if (s >= 0 && s <= 3) flags.low.at[c.row][c.reel] = true;
        }
    }
    return flags;
}

CellGrid wildFlipCells(const engine::ValueVector& lines, const int* field, int rows) {
    CellGrid cells;
    if (!field) return cells;
    for (const engine::Value& entry : lines)
        for (const Cell& c : wonCells(readWonLine(entry), field, rows))
            if (field[c.row * kReels + c.reel] == kWild) cells.at[c.row][c.reel] = true;
    return cells;
}

}  // namespace reels
