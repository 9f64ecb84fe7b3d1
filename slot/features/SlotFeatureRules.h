#pragma once
// Pure rules of the slot screen's features: the starting bet of a machine, the feature minimum
// bet, which offer the shop button opens, which world's assets a level-up waits for, the
// tutorial text heights, the side-feature draws and the jackpot pay-out.
// Each takes its inputs; the slot screen calls the same functions.
#include <cstdint>
#include <functional>

// ---- The starting bet -------------------------------------------------------------------------

struct BonusBetChoice {
    int betIndex = 0;         // the bet step chosen
    double stake = 0;         // its ladder stake
    int jackpotBetLevel = 0;  // 0 on a wheel, gift or jackpot-scratch machine
};

// Whether a side feature (LocationFeatureType) takes its bets from the machine's feature bet
// indexes: the wheel (1), the mystery gift (2) and the jackpot scratch (3).
bool featureUsesFeatureBets(int feature);

// The bet of bonus bet k (0..4, clamped) of a location: on a feature-bet machine the ladder stake
// of the row's feature bet index k, else the server's bet value k (serverBetValues, five values;
// null counts as none). The value is raised to the machine's lowest stake; the first ladder step
// 0..top (top: 22 in sneak preview, else the level's highest step) whose stake equals it exactly
// is chosen; a value that is no allowed ladder stake falls back to the machine's lowest step.
BonusBetChoice bonusBetFor(int location, int k, int feature, const double* serverBetValues, int level,
                           bool sneakPreview);

// The lowest selected bet at which the wheel, gift, jackpot-scratch and money-meter popups open:
// the ladder stake of the location's third feature bet index. A row outside the table has none
// (a value no bet reaches).
double featureMinimumBet(int location);

// ---- Shop and level-up --------------------------------------------------------------------------

enum class ShopOffer { TrioOffer, VipStore };

// The offer the shop opens: opened by code (not the buy button) for a player who never paid, the
// trio offer except on the lightening weekday; every other case the VIP store.
ShopOffer shopOfferFor(bool fromBuyButton, double totalMoneySpent, int weekday, int sundaySlot);

// The world whose asset zip a level-up needs first: 0 (none) while the level index is below
// worldTwoUnlock - 1, 2 below worldThreeUnlock - 1, else 3.
int levelUpWorldToCheck(int level, int worldTwoUnlock, int worldThreeUnlock);

// ---- Tutorials ----------------------------------------------------------------------------------

// The height of a first-play tutorial element: a x boardHeight / 0.168 (so a x the window height
// when the bottom board is 0.168 of it).
double tutorialHeight(double a, double boardHeight);

// ---- Side-feature draws -------------------------------------------------------------------------

// The jackpot-scratch draw: one in 280 on a jackpot-frenzy weekday, else one in 350.
bool jackpotScratchDrawHits(long draw, bool frenzyDay);
// The money-meter draw: one in 350 on every day.
bool moneyMeterDrawHits(long draw);
// The wheel and mystery-gift threshold of a uniform draw: 0.002, times 1.02 (as a float) on the
// wheel-event weekday.
double wheelWinThreshold(bool wheelDay);

// The headless player's seam on these draws alone: when set, it is asked once after each draw of
// the wheel, gift, jackpot-scratch or money-meter chance has been taken, and a true answer makes
// that draw hit (the draw itself is still taken). None by default; the game never sets it.
extern std::function<bool()> sideFeatureDrawHook;
// The hook's answer for the draw just taken; false without a hook.
bool sideFeatureDrawForced();

// ---- Jackpot pay-out ----------------------------------------------------------------------------

// The booking of one frame of the pay-out of a won jackpot of `total` credits, `remaining` of which
// are still to be paid: dt x total x 0.3 (0.3 as a float), so any total is paid in about 3.33 s,
// and never more than what is left: the frame that reaches the end pays exactly the remainder.
// The steps before it are whole multiples of 1/256 credit (at least one), so the bookings add up
// to the total exactly in double arithmetic whatever the frame times.
inline constexpr double kJackpotPayoutRate = static_cast<double>(0.3f);
inline constexpr double kJackpotPayoutQuantum = 1.0 / 256.0;
double jackpotPayoutStep(double total, double remaining, double dt);
