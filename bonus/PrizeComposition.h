#pragma once
// The prize composition of the pick-style bonus games: the target win T (what the spin decided)
// becomes a ladder of seven prize values and a sequence of picks that ends with the frog, chosen
// as the best of a number of random attempts so that the picks pay close to T. Every family of
// bonus scenes composes this way with its own numbers (PrizeRules); the functions here take the
// draws from a source the caller hands in, so they run (and are tested) without a scene.
//
//   PrizeRules rules = kBoxPrizeRules;
//   PrizeLadder ladder = makePrizeLadder(T, rules);
//   ComposedGame game = composeBestGame(T, ladder, rules, mainGeneratorDraws());
//   // game.total is what the picks will pay; game.sequence holds ladder indexes, -1 the frog.
#include <array>
#include <functional>
#include <string>
#include <vector>

// One uniform draw in [0, 1) per call.
using PrizeDrawSource = std::function<double()>;

// The game's main generator (dSFMT): its next double in [1, 2) minus 1.
PrizeDrawSource mainGeneratorDraws();

// The numbers a family composes with.
struct PrizeRules {
    // The unit u = 10 x int(T / unitDivisor / 10 + 0.5): T / (10 x unitDivisor) rounded, in tens.
    double unitDivisor = 8;
    // Ladder entry 0 as a fraction of u (never drawn by a pick).
    double firstEntry = 0;
    // Prizes at most in one attempt; the frog follows as pick draws + 1 when none passed T.
    int draws = 8;
    // An attempt can be chosen when its count (the prizes before the frog, or draws + 1) lies in
    // minCount..maxCount.
    int minCount = 3;
    int maxCount = 9;
    // The error an attempt must beat (strictly) to be remembered first.
    double startingError = 100000.0;
    // Attempts made.
    int attempts = 100;
};

// The box scenes: T / 80, up to eight prizes, counts 3..9.
inline constexpr PrizeRules kBoxPrizeRules{};
// The wig scene: T / 30, up to three prizes, counts 1..4.
inline constexpr PrizeRules kWigPrizeRules{3, 0, 3, 1, 4, 100000.0, 100};

constexpr int kPrizeLadderSize = 7;
using PrizeLadder = std::array<double, kPrizeLadderSize>;

// The frog's entry in a pick sequence.
constexpr int kFrogPick = -1;

// The ladder unit of a target win.
double prizeUnit(double target, const PrizeRules& rules);
// L[0] = firstEntry x u, L[1] = 0.5u, L[2] = 1.5u, L[k] = L[k-1] + L[k-2] for k = 3..6
// (0, 0.5u, 1.5u, 2u, 3.5u, 5.5u, 9u with the first entry 0).
PrizeLadder makePrizeLadder(double target, const PrizeRules& rules);

struct ComposedGame {
    std::vector<int> sequence;  // draws + 1 entries: ladder indexes 1..5 in pick order, then -1
    double total = 0;           // the sum of the prizes before the frog
    int count = 0;              // the prizes before the frog when one passed T, else draws + 1
};

// One attempt: per pick a draw u gives the ladder index int(5u + 1) (1..5; index 6 is never
// drawn) and adds its prize; once the total is above T the frog follows at once.
ComposedGame composeOneGame(double target, const PrizeLadder& ladder, const PrizeRules& rules,
                            const PrizeDrawSource& draw);

// The selection: rules.attempts attempts; one is remembered when its error |T - total| / T is
// strictly below the best so far and its count lies in the window, so among equal errors the
// earliest stays. With nothing remembered the last attempt stands. For T <= 0 there is no error
// to compare (it would divide by T <= 0): no attempt is remembered and the last one stands.
ComposedGame composeBestGame(double target, const PrizeLadder& ladder, const PrizeRules& rules,
                             const PrizeDrawSource& draw);

// The coin frame of a ladder index ("coins1".."coins6"), the frog's "bg_frog1" for -1, and ""
// for anything else.
std::string prizeFrameName(int ladderIndex);
