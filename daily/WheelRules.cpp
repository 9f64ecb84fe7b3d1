/*
 * Holds the tables and arithmetic of two prize wheels, apart from any drawing. For the first, a
 * weighted draw picks an item, whose row and the player's tier give the prize, and a rotation is
 * computed to stop on its segment. For the second, a draw becomes a multiplier index, which is
 * then placed on a fixed segment. The one piece of changeable shared state is _wheelArray.
 */
#include "daily/WheelRules.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "catalogue/Tables.h"

// Coin items use reward rows 0 to 7, games 8 to 15. Each angleIndex rounds to a different segment,
// such as 0.91 to 1 and 13.9 to 14, so a changed value must not land on a taken one.
const WheelItem kWheelItems[kWheelItemCount] = {
    {"coin_1", WheelItemType::Coin, 15, 0.8f, probs_coin[0], 0, -1},
    {"hunter", WheelItemType::Game, 4.1f, 0.55f, probs_mini[0], 8, kMachineRainforest},
    {"coin_2", WheelItemType::Coin, 3, 0.8f, probs_coin[1], 1, -1},
    {"greek_woman", WheelItemType::Game, 0.91f, 0.6f, probs_mini[1], 9, kMachineOlympus},
    {"coin_3", WheelItemType::Coin, 13, 0.8f, probs_coin[2], 2, -1},
    {"western", WheelItemType::Game, 11.95f, 0.53f, probs_mini[2], 10, kMachineGoldRush},
    {"coin_4", WheelItemType::Coin, 5, 0.7f, probs_coin[3], 3, -1},
    {"duvudiv", WheelItemType::Game, 8, 0.61f, probs_mini[3], 11, kMachineEmeraldCity},
    {"coin_5", WheelItemType::Coin, 6, 0.7f, probs_coin[4], 4, -1},
    {"priestess", WheelItemType::Game, 13.9f, 0.6f, probs_mini[4], 12, kMachineTemple},
    {"coin_6", WheelItemType::Coin, 10.9f, 0.7f, probs_coin[5], 5, -1},
    {"pharaoh", WheelItemType::Game, 7.05f, 0.56f, probs_mini[5], 13, kMachinePharaohs},
    {"coin_7", WheelItemType::Coin, 9, 0.65f, probs_coin[6], 6, -1},
    {"fairy", WheelItemType::Game, 2, 0.55f, probs_mini[6], 14, kMachineWishingHalls},
    {"coin_8", WheelItemType::Coin, 0.15f, 0.65f, probs_coin[7], 7, -1},
    {"rusty", WheelItemType::Game, 10.2f, 0.53f, probs_mini[7], 15, kMachineTreasureMountain},
};

const int wh_rewards[16] = {6, 10, 13, 16, 19, 22, 25, 30, 12, 20, 25, 30, 50, 65, 75, 100};

const float tiers[kWheelTierCount] = {
    15000,   25000,   40000,   60000,   80000,   125000,  150000,  175000,  225000,  275000,  340000,
    370000,  400000,  440000,  475000,  505000,  560000,  620000,  675000,  795000,  910000,  1025000,
    1150000, 1290000, 1430000, 1570000, 1710000, 1850000, 2000000, 2150000, 2300000, 2450000, 2600000,
    2750000, 2900000, 3050000, 3200000, 3360000, 3520000, 3675000, 3820000,
};

int clampedWheelTier(int whTier) { return std::clamp(whTier, 1, kWheelTierCount); }

int wheelPrize(int whTier, int rewardIndex) {
    if (rewardIndex < 0 || rewardIndex >= 16) return 0;
    // Tier 1 with row 0 gives 15,000 x 6 = 90,000. The largest product, 3,820,000 x 100, still
    // fits an int.
    const float product = tiers[clampedWheelTier(whTier) - 1] * static_cast<float>(wh_rewards[rewardIndex]);
    return static_cast<int>(product);
}

int drawWheelItem(const float* probabilities, int count, double r) {
    float total = 0;
    int last = -1;
    for (int i = 0; i < count; ++i) {
        total += probabilities[i];
        if (probabilities[i] > 0) last = i;
    }
    if (last < 0) return -1;
    // With probabilities 0.2, 0 and 0.3 and r = 0.5, t is 0.25: the sum stays at 0.2 for two
    // items, then reaches 0.5, so item 2 is drawn.
    const float t = static_cast<float>(r * total);
    float sum = 0;
    for (int i = 0; i < count; ++i) {
        sum += probabilities[i];
        if (probabilities[i] > 0 && t <= sum) return i;
    }
    return last;
}

int wheelSegmentOf(float angleIndex) { return static_cast<int>(angleIndex + 0.5f); }

float wheelStopRotation(int segment, double r2) {
    // Segment 2 has its centre at 56.25 degrees, so r2 = 0.5 gives 303.75. The factor 0.7 keeps
    // the stop at least 3.375 degrees from the segment's edges.
    const float centre = std::fmod((static_cast<float>(segment) + 0.5f) * kWheelSegmentDegrees, 360.0f);
    return 360.0f - centre + static_cast<float>((r2 - 0.5) * kWheelSegmentDegrees * 0.7);
}

// ---- the multiplier wheel --------------------------------------------------------------------

int multiplierIndexForDraw(long a) {
    // The bounds are inclusive, so a row's chance is its distance from the one before: 7,500 in
    // 10,000 for index 0, 1,590 for index 1, 25 for the last.
    static const long bounds[kPercentValueCount] = {7499, 9089, 9589, 9714, 9814, 9889, 9939, 9974, 9999};
    for (int i = 0; i < kPercentValueCount; ++i)
        if (a <= bounds[i]) return i;
    return kPercentValueCount - 1;
}

std::string percentValueText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%0.1f", value);
    std::string s = text;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    return s;
}

WheelArray _wheelArray = kWheelArrayStart;

// From the starting arrangement, a target of 4 is first found at entry 9 and trades places with
// the 0 at entry 2.
void arrangeWheelArray(WheelArray& wheel, int target) {
    for (int i = 2; i < 16; ++i) {
        if (wheel[i] == target) {
            std::swap(wheel[i], wheel[2]);
            break;
        }
    }
    // Both partners lie in 3 to 15, so the target stays on segment 2.
    for (int i = 3; i < 16; ++i) std::swap(wheel[i], wheel[3 + lrand48() % 13]);
}

WheelLightRun startingLightRun() {
    WheelLightRun run{};
    run[0] = run[1] = run[2] = true;
    return run;
}

void advanceLightRun(WheelLightRun& run) {
    int head = -1;
    for (int i = 0; i < kWheelLightCount && head < 0; ++i)
        if (run[i]) head = i;
    if (head < 0) return;
    // With light 0 lit the first hit need not be the head: lights 41, 0, 1 have head 41, lights
    // 40, 41, 0 have head 40, and 0, 1, 2 keep head 0.
    if (head == 0) {
        if (run[1] && !run[2]) head = kWheelLightCount - 1;
        else if (!run[1]) head = kWheelLightCount - 2;
    }
    // From 0, 1, 2 this leaves 1, 2, 3. The modulo carries a head of 40 on to 41, 0, 1.
    run[head] = false;
    for (int k = 1; k <= 3; ++k) run[(head + k) % kWheelLightCount] = true;
}
