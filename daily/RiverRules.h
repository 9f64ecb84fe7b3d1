#pragma once
// The rules of the river challenge, as functions of their inputs: the ten challenges of a machine,
// the order they come in, their targets and rewards, their progress, the claim of a step, and the
// board's geometry. The river popups (RiverUILayer) and the slot screen's side-feature panel call
// these; tests call them directly.
//
// Each machine (a location row) has its own count of collected steps, 0..10, kept in
// GameData::riverAchievementsDone at the machine's entry (machineIndexForRow: rows 20 and 21 use
// entries 17 and 18); the count is also the index of the current step. A step's challenge counts
// from the machine's river baseline (riverMachineWinTimes, state/MachineStats.h), which a claim
// moves to the moment of the claim, so the next step counts only what happens after it while the
// statistics themselves stay for the achievements, quests and goals.
#include "engine/Geometry.h"

// The challenges, by type.
enum RiverAchivementType : int {
    kRiverAchivementTotalA = 0,         // "Spin 100 times"
    kRiverAchivementTotalB = 1,         // "Spin 1000 times"
    kRiverAchivementJackpotWins = 2,    // "Win the jackpot 5 times"
    kRiverAchivementFreeSpinWins = 3,   // "Win free spins 4 times"
    kRiverAchivementWildWinsA = 4,      // "Get 3 wilds on a line"
    kRiverAchivementWildWinsB = 5,      // "Get 4 wilds on a line"
    kRiverAchivementBonusGameWins = 6,  // "Play bonus game 4 times"
    kRiverAchivementTotalC = 7,         // "Win 10 times or more your bet"
    kRiverAchivementTotalD = 8,         // "Win 20 times or more your bet"
    kRiverAchivementTotalE = 9,         // "Get 5 Symbol9 in a row"
};

constexpr int kRiverStepCount = 10;

// The coins of each step, by step.
extern const double riverRewards[kRiverStepCount];
// The target of each challenge, by type.
extern const int riverTargets[kRiverStepCount];
// The challenge type of each step.
extern const int riverStepOrder[kRiverStepCount];
// The text of each challenge, by type.
extern const char* const riverChallengeTexts[kRiverStepCount];
// The island picture of each challenge under "river/", by type.
extern const char* const RiverItemSpriteName[kRiverStepCount];
// Where the island of each step stands, as fractions of the board picture's width and height.
extern const engine::Vec2 islandPos[kRiverStepCount];
// Where the boat stands with 0..10 steps collected, as fractions of the board; a negative facing
// mirrors it horizontally.
struct RiverBoatPlace {
    float x, y;
    int facing;
};
extern const RiverBoatPlace boatPos[kRiverStepCount + 1];

// The collected steps of the machine on a location row, 0..10 (a count from outside the range is
// clamped); 0 for a row without a machine or without a record.
int riverDoneCount(int row);
// The challenge type of the current step after `done` collected steps; -1 once all ten are
// collected (or for a count outside 0..9): there is no step past the tenth.
int riverChallengeForStep(int done);
// The progress of a challenge on the machine of a row, truncated to an integer, counted from the
// machine's river baseline: the spins, the largest win-to-bet ratio ("Get 5 Symbol9 in a row"
// too, target 1), the three-, four- and five-of-a-kind counts of the free-spin, bonus and jackpot
// symbols, the wild lines. 0 for a type outside the table.
int riverProgress(int row, int type);
// Whether the progress of a challenge reaches its target; the progress goes to `progress` when
// given. A type outside the table is never done.
bool riverChallengeDone(int row, int type, int* progress);
// Pays step `step` of the machine on a row: the count becomes step + 1, the step's coins are
// credited through the ledger (kCreditAddFromRiver), the machine's river baseline moves to now and
// the profile is uploaded; returns the coins. A step that is not the machine's current one (already
// paid, or beyond it), a row without a machine and a step outside 0..9 pay nothing and return 0.
double claimRiverStep(int row, int step);
