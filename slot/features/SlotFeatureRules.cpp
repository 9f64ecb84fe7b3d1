/*
 * Turns plain inputs into feature decisions without keeping state of its own; the one outside
 * influence is the optional draw hook. The bet functions work in ladder steps and leave bounds
 * checks on location, level and step to the lookups in BetTables. The draw tests take a number
 * already drawn, so the caller owns the randomness.
 */
#include "slot/features/SlotFeatureRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "slot/math/BetTables.h"

bool featureUsesFeatureBets(int feature) { return feature == 1 || feature == 2 || feature == 3; }

BonusBetChoice bonusBetFor(int location, int k, int feature, const double* serverBetValues, int level,
                           bool sneakPreview) {
    k = std::clamp(k, 0, kFeatureBetCount - 1);
    const bool featureBets = featureUsesFeatureBets(feature);

    double v = 0;
    if (featureBets) {
        if (const int32_t* row = featureBetIndexesFor(location)) v = betLadderStake(row[k]);
    } else if (serverBetValues) {
        v = serverBetValues[k];
    }

    // At level index 0 top is 2, so location 0 with feature 1 and k = 2 (step 5, stake 25000)
    // finds no match and ends on the location's lowest step, not on the nearest allowed one.
    const int top = maxBetStepForLevel(level, sneakPreview);
    const int low = minBetStepForLocation(location);
    const double m = betLadderStake(low);
    if (!(v >= m)) v = m;  // a NaN from outside falls back too

    BonusBetChoice choice;
    choice.betIndex = -1;
    for (int i = 0; i <= top && i < kBetLadderSize; ++i) {
        // Exact equality works because every ladder stake is an integer that a double holds
        // without rounding.
        if (static_cast<double>(betLadder[i]) == v) {
            choice.betIndex = i;
            break;
        }
    }
    if (choice.betIndex < 0) {
        choice.betIndex = low;
        v = m;
    }
    choice.stake = v;
    choice.jackpotBetLevel = featureBets ? 0 : jackpotBetLevelFor(location, choice.betIndex);
    return choice;
}

double featureMinimumBet(int location) {
    const int32_t* row = featureBetIndexesFor(location);
    if (!row) return std::numeric_limits<double>::infinity();
    return betLadderStake(row[2]);
}

ShopOffer shopOfferFor(bool fromBuyButton, double totalMoneySpent, int weekday, int sundaySlot) {
    if (!fromBuyButton && totalMoneySpent == 0) return weekday == sundaySlot ? ShopOffer::VipStore : ShopOffer::TrioOffer;
    return ShopOffer::VipStore;
}

int levelUpWorldToCheck(int level, int worldTwoUnlock, int worldThreeUnlock) {
    if (level < worldTwoUnlock - 1) return 0;
    if (level < worldThreeUnlock - 1) return 2;
    return 3;
}

double tutorialHeight(double a, double boardHeight) { return a * boardHeight / 0.168; }

bool jackpotScratchDrawHits(long draw, bool frenzyDay) { return draw % (frenzyDay ? 280 : 350) == 0; }

bool moneyMeterDrawHits(long draw) { return draw % 350 == 0; }

double wheelWinThreshold(bool wheelDay) { return wheelDay ? 0.002 * static_cast<double>(1.02f) : 0.002; }

std::function<bool()> sideFeatureDrawHook;

// The hook is tested before the call because calling an empty std::function throws.
bool sideFeatureDrawForced() { return sideFeatureDrawHook && sideFeatureDrawHook(); }

double jackpotPayoutStep(double total, double remaining, double dt) {
    if (!(remaining > 0)) return 0;
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    if (!std::isfinite(total) || total < 0) total = 0;
    // Rounds down to whole quanta: total 100 and dt 0.016 give about 0.48, or 122.88 quanta, so
    // 122 / 256 = 0.4765625 is paid.
    double pay = std::floor(dt * total * kJackpotPayoutRate / kJackpotPayoutQuantum) * kJackpotPayoutQuantum;
    // The one-quantum minimum keeps the pay-out advancing when dt or total is zero.
    if (pay < kJackpotPayoutQuantum) pay = kJackpotPayoutQuantum;
    return pay >= remaining ? remaining : pay;
}
