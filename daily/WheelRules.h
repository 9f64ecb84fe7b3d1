#pragma once
// The rules of the two prize wheels of the slot screen, as functions of their inputs:
//
// - the Zurid uz Irizer (WheelLayer): sixteen items on sixteen segments, eight coin prizes and
//   eight mini-games (a machine theme's bonus game), drawn by their probabilities; a prize is the
//   player's tier base times the item's reward multiplier;
// - the multiplier wheel (WheelPopup): a drawn multiplier of the waiting win, the sixteen
//   segments' values (one arrangement for the whole program) and the chasing lights around its
//   score board.
#include <array>
#include <string>

// ---- the Zurid uz Irizer ---------------------------------------------------------------------

enum class WheelItemType { Coin, Game };

// An item of the wheel, in draw order: its art and mini-game name, its segment place (the segment
// is (int)(angleIndex + 0.5); the picture sits at (angleIndex + 0.5) x 22.5 degrees clockwise from
// the top, at distance x half the wheel's width from its centre), its probability, its row of
// wh_rewards and, for a mini-game, the machine kind whose bonus game is played (-1 for coins).
struct WheelItem {
    const char* name;
    WheelItemType type;
    float angleIndex;
    float distance;
    float probability;
    int rewardIndex;
    int machineKind;
};

// The items' probabilities in item order: the coin items' (summing to 0.811) and the mini-games'
// (0.189 for the eight used; the last three are not on the wheel).
inline constexpr float probs_coin[8] = {0.2f, 0.2f, 0.125f, 0.119f, 0.059f, 0.048f, 0.036f, 0.024f};
inline constexpr float probs_mini[11] = {0.036f, 0.033f, 0.030f, 0.026f, 0.023f, 0.020f,
                                         0.014f, 0.007f, 0.007f, 0.007f, 0.007f};

inline constexpr int kWheelItemCount = 16;
inline constexpr int kWheelSegmentCount = 16;
inline constexpr float kWheelSegmentDegrees = 22.5f;
extern const WheelItem kWheelItems[kWheelItemCount];

// The reward multipliers by reward row (0..7 the coin items, 8..15 the mini-games).
extern const int wh_rewards[16];

// The coin base of a prize by tier (1..41).
inline constexpr int kWheelTierCount = 41;
extern const float tiers[kWheelTierCount];

// The tier as the ladder can index it: a profile's tier below 1 counts as 1, above 41 as 41.
int clampedWheelTier(int whTier);

// The prize of a reward row at a tier: (int)(tier base x multiplier) in single precision. A reward
// row outside 0..15 pays 0.
int wheelPrize(int whTier, int rewardIndex);

// The drawn item for a uniform r in [0, 1): t = (float)(r x the sum of the probabilities); the
// first item, in order, of a probability above 0 whose running sum reaches t (t <= sum). An item
// of probability 0 is never drawn, also when t is 0; when rounding leaves t above the last sum, the
// last item that can be drawn. -1 when none can be drawn.
int drawWheelItem(const float* probabilities, int count, double r);

// The segment of an angle index: (int)(angleIndex + 0.5).
int wheelSegmentOf(float angleIndex);

// The wheel rotation (clockwise degrees, 0..360) that stops a segment under the pointer at the top,
// off its centre by (r2 - 0.5) x 22.5 x 0.7 degrees (at most 7.875 either side) for a uniform r2.
float wheelStopRotation(int segment, double r2);

// ---- the multiplier wheel --------------------------------------------------------------------

// The multipliers' values; drawing index i multiplies the waiting win by percentValues[i] + 1.
inline constexpr int kPercentValueCount = 9;
inline constexpr double percentValues[kPercentValueCount] = {1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0, 5.0, 10.0};

// The drawn multiplier for a draw a in 0..9999: the first row whose bound a does not exceed
// (7499, 9089, 9589, 9714, 9814, 9889, 9939, 9974, 9999); a above 9999 gives the last index.
int multiplierIndexForDraw(long a);

// The value of a segment as its label shows it: "%0.1f" without a trailing ".0" ("1", "1.5", "10").
std::string percentValueText(double value);

// The sixteen segments' multiplier indexes. One arrangement for the whole program: every wheel
// rearranges it in place and it is never reset. Entries 0 and 1 never move, so 2..15 always hold
// every index at least once.
using WheelArray = std::array<int, 16>;
inline constexpr WheelArray kWheelArrayStart = {7, 8, 0, 0, 1, 1, 2, 3, 3, 4, 5, 5, 6, 6, 7, 8};
extern WheelArray _wheelArray;

// Moves the first entry of 2..15 holding the target to segment 2 (which the wheel's fixed turn
// brings under the pointer), then swaps each entry 3..15 in turn with entry 3 + lrand48() % 13.
// The entries keep their values (a permutation).
void arrangeWheelArray(WheelArray& wheel, int target);

// The chasing lights around the score board: 42 lights, a run of three that moves one light on at
// each step (light 0 follows the last). The run's head is its first light, or, when the run
// wraps past the last light, the last light (light 1 in the run, light 2 not) or the last but one
// (light 1 not in the run); the head leaves the run and the three lights after it join it.
inline constexpr int kWheelLightCount = 42;
using WheelLightRun = std::array<bool, kWheelLightCount>;
WheelLightRun startingLightRun();
void advanceLightRun(WheelLightRun& run);
