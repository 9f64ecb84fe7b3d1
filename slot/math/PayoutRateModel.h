#pragma once
// The payout-rate model: play is cut into payout periods; each period gets a MathMode from the
// player's return so far and is split between reel-rule files 2, 1 and 0 by rtpTable. The model
// lives for the program; a new slot screen starts a new period.
//
// The functions answer which reel-rule file the screen must load now (or -1 for none), so that
// the screen's initWithNewReelRule does the loading.

enum MathMode : int {
    kMathModeNormal = 0,
    kMathModeLowRtp = 1,
};

constexpr int kMathModeCount = 2;
constexpr int kNoReelRuleSwitch = -1;

// The current MathMode.
extern int mathModeType;
// Per MathMode: {percent on file 0, percent on file 1, percent on file 2}.
extern const int rtpTable[kMathModeCount][3];
// Spins in the current period, counted spins of it, and its boundaries.
extern int periodNum;
extern int playedPeriodNum;
extern int spinNum1;
extern int spinNum2;
extern int spinNum3;
// Stakes and shown wins of every counted spin since the program started.
extern float totalSpinAmountInPeriod;
extern float totalWinAmountInPeriod;

// Starts a new period (LowRtp when the return so far is below 0.82, else Normal) and applies
// its first boundary; returns the file to load (2).
int generateMathModel();
// Applies the period boundaries after a counted spin; returns the file to load or -1.
int detectMathMode();
// The spin road's count of a finished run: one more spin in the period, its shown win and its
// stake added to the totals (and logged); then detectMathMode. Returns the file to load or -1.
int countPeriodSpin(double shownWin, double stake);
// Clears the model (tests; the game never resets the totals).
void resetPayoutRateModel();
