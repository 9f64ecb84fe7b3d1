#pragma once
// The composition of the stage bonus games (the palm and wave scenes) and of the question-mark
// scenes' three rows. Before the player touches anything the scene composes its whole game from
// the target win T (GameData::bonusGameWin) and the bet; the scene then only reveals it.
//
// Stage games: a ladder of seven prizes, up to four stages of three slots (ladder indexes, 0 an
// empty pick, -1 the frog that ends the game in the last stage), chosen as the best of ten
// attempts. Whatever attempt stands, the win the scene leaves is the sum of the prizes of the
// stages it plays, so what it shows is what the slot screen credits.
//
//   const StageSelection pick = selectStageGame(T, bet, StageFamily::kPalm, mainGeneratorDraws());
//   // pick.game.slots, pick.stageCount, pick.win (-> GameData::bonusGameWin)
//
// All functions take their draws from a source (PrizeComposition.h), so tests script them.
#include <array>

#include "bonus/PrizeComposition.h"

constexpr int kStageCountMax = 4;
constexpr int kStageSlotCount = 3;
constexpr int kStageFrog = -1;
using StageSlots = std::array<std::array<int, kStageSlotCount>, kStageCountMax>;

// The prize step of a bet: 10 up to 10, 25 up to 25, 50 below 100, 100 from 100.
double stagePrizeStep(double bet);

// The ladder: P[6] = step x (T x 0.125 / 1.75 / step, rounded), halved down to P[1]; when the two
// small prizes are too small (11 (P1 + P2) < 0.95 T) they become e and 2e with e = T / 33 rounded
// to tens (at least 1); when then P[2] > P[3] the ladder is rebuilt upwards as P[k-1] + P[k-2].
PrizeLadder makeStageLadder(double target, double bet);

// One attempt (the scenes' makeGame).
struct StageGame {
    StageSlots slots{};        // per stage the three slots in reveal order
    double composedTotal = 0;  // the prizes placed (the frog's slot counts nothing)
    int stages = kStageCountMax;  // the stages the game holds, the last one with the frog
};
StageGame makeStageGame(double target, const PrizeLadder& ladder, const PrizeDrawSource& draw);

// The palm scenes keep an attempt whose deviation equals the best so far, the wave scenes only a
// strictly better one; without a kept attempt the palm scenes play four stages, the wave scenes
// keep a stage count of 0.
enum class StageFamily { kPalm, kWave };

struct StageSelection {
    enum Outcome {
        kTaken,  // an attempt within 12 % of T
        kSaved,  // the best attempt within 50 % of T
        kLast,   // nothing kept: the tenth attempt stands
    };
    PrizeLadder ladder{};
    StageGame game;         // the slots the scene reveals, with the total composed with them
    int stageCount = 0;     // the scene's stage count
    int playedStages = 1;   // the stages the scene plays: up to the frog's, at least one
    double win = 0;         // the prizes of the played stages: the scene's GameData::bonusGameWin
    Outcome outcome = kLast;
    int attempts = 0;       // attempts made
};

// The selection of up to ten attempts. T <= 0 gives no deviation to compare: nothing is taken or
// saved.
StageSelection selectStageGame(double target, double bet, StageFamily family, const PrizeDrawSource& draw);

// The stage that holds the frog first, or -1.
int frogStage(const StageSlots& slots);
// The prizes of the non-frog slots of stages 0..stages-1.
double stagePrizeSum(const StageSlots& slots, const PrizeLadder& ladder, int stages);

// ---- the question-mark scenes ----------------------------------------------------------------

constexpr int kQuestionRows = 3;

struct QuestionMarkGame {
    bool fourfold = false;  // the volcano's x4 (else x2); never for the cave
    double base = 0;        // what the three rows share
    std::array<double, kQuestionRows> prizeAmounts{};  // what each row pays
    std::array<int, kQuestionRows> prizeCodes{};       // 4 lowest, 5 middle, 6 highest: the coin frame
    std::array<double, kQuestionRows> rankedPrizes{};  // the amount of codes 4, 5, 6
    double composedTotal = 0;                          // the rows' sum
};

// volcano: fourfold = (u < 0.5) and the base T/4 or T/2; else the base T. Rows 1 and 2 take 20 to
// 40 % of the base each, row 3 the rest (at least one step), all rounded to the bet's step.
QuestionMarkGame composeQuestionMarkGame(double target, double bet, bool volcano, const PrizeDrawSource& draw);
