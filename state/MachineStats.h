#pragma once
// Per-machine statistics in GameData::betStats, the side feature of a machine and the river event.
//
// GameData::betStats maps a location row ("%d") to the machine entry: the nine statistics below
// and, per symbol id recorded on the machine ("%d"), a symbol map with the same nine statistics
// for that symbol alone:
//   "3_win_times", "4_win_times", "5_win_times", "invest_times"   counters (int)
//   "win", "invest", "max_single_win", "max_ratio", "max_bet"     sums and maxima (double)
// A missing key counts from 0; counters are read as integers and sums as doubles whatever number
// kind the stored value has (a profile round trip may turn one into the other).
#include <cstdint>

// The side feature of a machine. The value 5 is never used.
enum LocationFeatureType : int32_t {
    kFeatureNone = 0,  // the machine has the progressive jackpot
    kFeatureWheel = 1,
    kFeatureMysteryGift = 2,
    kFeatureJackpotScratch = 3,
    kFeatureMoneyMeter = 4,
    kFeatureRiver = 6,
};

// The statistic getMachineWinTimes reads.
enum MachineStatKind : unsigned int {
    kMachineStatWin = 0,          // "win"
    kMachineStatInvest = 1,       // "invest"
    kMachineStatWins3 = 2,        // "3_win_times"
    kMachineStatWins4 = 3,        // "4_win_times"
    kMachineStatWins5 = 4,        // "5_win_times"
    kMachineStatMaxRatio = 5,     // "max_ratio"
    kMachineStatWinsAll = 6,      // the three counters added
    kMachineStatInvestTimes = 7,  // "invest_times"
};

// Length of a river event, in seconds (six days).
inline constexpr double kRiverEventSeconds = 518400.0;
// The seconds a running river event reports after the check that started it.
inline constexpr double kRiverSecondsShown = 100.0;

// Records one result of the machine on a location row. symbol -1: the total of a whole run
// (with a positive stake it counts the stake, "invest_times" and the ratio and stake maxima);
// any other symbol: one win of that symbol, counted under "%d_win_times" for counts 3..5 in the
// symbol map and the machine entry. Creates the map, the entry and the symbol map when missing.
void recordMachineResult(int row, int symbol, unsigned int count, double win, double bet);

// A statistic of the machine entry (symbol -1) or of a symbol map. A missing entry, symbol map or
// key reads 0, and reading creates nothing. 0.0 while _cData is null or for a kind above 7.
double getMachineWinTimes(int row, int symbol, unsigned int kind);

// Replaces the row's entry by a zeroed machine entry (its symbol maps go); a row without an entry
// keeps having none.
void resetMachineStats(int row);

// ---- What the river challenges count from ------------------------------------------------------
// The river counts each machine's challenges from a baseline instead of clearing the statistics
// that the achievements, quests and goals read. GameData::riverBaseline maps a location row ("%d")
// to a copy of the machine entry (symbol maps included) taken when the river last started counting
// there (a claimed step, the start of a river event): its counters and sums are those of that
// moment; its maxima ("max_single_win", "max_ratio", "max_bet") are the maxima of what was
// recorded since, kept up by recordMachineResult. A row without a baseline (a profile saved before
// baselines were kept, a row never played when the event started) counts from nothing.

// Takes the row's baseline now: a copy of its entry (an empty one for a row never recorded) with
// every maximum at 0.
void setRiverBaseline(int row);
// A statistic as the river reads it: counters and sums since the row's baseline (never below 0),
// "max_ratio" of the runs since it; the statistic itself for a row without one. 0.0 while _cData
// is null or for a kind above 7.
double riverMachineWinTimes(int row, int symbol, unsigned int kind);

// Runs the river event and returns its seconds left, or -1.0 when it is not reported (no event,
// or GameData::richStatus clear). Every check sets the start to six days less
// kRiverSecondsShown before now; a check that finds GameData::riverIsActive clear starts an
// event: start time now, all river steps 0, every machine's river baseline moved to now (the
// statistics themselves stay), the river introduction due again, the profile uploaded. So the starting check reports the six days and
// every later one kRiverSecondsShown. Nothing here clears the flag again: an event ends only
// when a restore brings a clear flag. -1.0 while _cData is null.
double riverSecondsLeft();

// The LocationFeatureType of the machine on a location row; runs the river event on every call.
// kFeatureRiver while the event is reported, the machine's effective row has four reel rows and a
// lowest bet step above 0, and the machine itself (its entry of machineIndexForRow) has at most 10
// river steps done; otherwise its own feature.
int checkRiverState(int row);

// The row whose feature a machine shows (three machines borrow another machine's row, the
// high-roller rows the row of the ordinary machine they repeat); -1 outside the table.
int effectiveFeatureRow(int row);
