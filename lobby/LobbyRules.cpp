/*
 * Holds the lobby's arithmetic and texts as functions of their arguments: moving and snapping the
 * icon strip, counting credits up, formatting labels, filling the panels and working out video
 * rewards. The strip functions share one layout, in which the first icon sits at the window's
 * middle and the next ones follow at 0.4 window widths, so a strip offset of 0 shows the first
 * icon. Bad indexes, empty lists and zero divisors mostly give a neutral value.
 */
#include "lobby/LobbyRules.h"

#include <algorithm>
#include <cmath>

#include "catalogue/Rules.h"
#include "lobby/LobbyWidgets.h"
#include "catalogue/Tables.h"
#include "slot/SlotScreenGlobals.h"

// ---- The strip of machine icons ----------------------------------------------------------------

bool isTapGesture(double distance, double seconds) { return distance < kTapMaxDistance || seconds < kTapMaxSeconds; }

// Keeps the first icon from passing the middle to the right and the last from passing it to the
// left. With width 1000, first icon at 500 and strip at -100, a drag of 150 to the right is cut to
// 100 and ends at 0. An unmoved touch returns stripX unchanged.
double dragStripX(double stripX, double firstIconX, double lastIconX, double windowWidth, double lastTouchX,
                  double touchX) {
    const double middle = windowWidth / 2;
    const bool right = touchX > lastTouchX;
    const bool left = touchX < lastTouchX;
    if (firstIconX + stripX >= middle && right) return 0;
    if (lastIconX + stripX <= middle && left) return middle - lastIconX;
    double d = touchX - lastTouchX;
    if (right && firstIconX + stripX + d >= middle) d = middle - firstIconX - stripX;
    if (left && lastIconX + stripX + d <= middle) d = middle - lastIconX - stripX;
    return stripX + d;
}

// The position moves with the old velocity before that is braked. Braking stops at 0, so it cannot
// turn the strip round. The position is not limited here; outside minX to 0 only the brake rate
// changes.
StripInertia stripInertiaStep(double x, double velocity, double dt, double minX) {
    const double newX = x + dt * velocity;
    const double rate = (newX < minX || newX > 0) ? kFlingBrakePastEnds : kFlingBrake;
    double v = velocity;
    if (v > 0) {
        v -= rate * dt;
        if (v < 0) v = 0;
    } else if (v < 0) {
        v += rate * dt;
        if (v > 0) v = 0;
    }
    return {newX, v};
}

int nearestIconToMiddle(const std::vector<double>& screenXs, double windowWidth) {
    int best = -1;
    // Icons a full window width or more from the middle are not considered, so the result can be
    // -1. On a tie the earlier icon wins.
    double bestDistance = windowWidth;
    for (size_t i = 0; i < screenXs.size(); ++i) {
        const double distance = std::fabs(windowWidth / 2 - screenXs[i]);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

double snapSeconds(double distance, double windowWidth) {
    if (windowWidth <= 0) return 0;
    // The strip snaps at 0.3 window widths a second: with width 1000, a distance of 150 takes 0.5
    // s, unless the cap is lower.
    return std::min(std::fabs(distance) / (0.3 * windowWidth), kSnapMaxSeconds);
}

double iconStripX(int position, double windowWidth) { return 0.5 * windowWidth + 0.4 * windowWidth * position; }

bool locationInWorld(int locationIndex, int world) {
    return world * kSlotsPerWorld <= locationIndex && locationIndex < world * kSlotsPerWorld + kSlotsPerWorld;
}

double initialStripX(int world, int locationIndex, double windowWidth) {
    if (!locationInWorld(locationIndex, world)) return 0;
    // Cancels the spacing of iconStripX. With width 1000, position 2 lies at 1300, and the offset
    // of -800 brings it to 500, the middle.
    return -0.4 * windowWidth * (locationIndex % kSlotsPerWorld);
}

int initiallyActiveIcon(int world, int locationIndex, int iconCount) {
    if (iconCount <= 0) return -1;
    // Tested before the range check so that the high-roller room gets its first icon whatever its
    // number.
    if (world == kHrRoomWorld) return 0;
    if (world < 1 || world > kVipRoomWorld) return -1;
    const int position = locationIndex >= 0 ? locationIndex % kSlotsPerWorld : 0;
    return position < iconCount ? position : 0;
}

// ---- Credits ------------------------------------------------------------------------------------

float creditsLabelScale(size_t textLength) {
    // Shrinks in proportion to the length: 16 characters give 0.75.
    return textLength > 12 ? 12.0f / static_cast<float>(textLength) : 1.0f;
}

CreditCountUp planCreditCountUp(double countTime, double shown, double credits) {
    CreditCountUp plan;
    plan.from = shown;
    plan.target = credits;
    const double gain = credits - shown;
    if (gain == 0 || countTime <= 0) return plan;
    // The truncated count of 0.05 s steps; a count time below one step still counts in one.
    plan.steps = std::max(1, static_cast<int>(countTime / plan.stepInterval));
    // Rounding up makes whole steps. A gain of 101 over 20 steps gives 6 a step, which would
    // overshoot to 120; countUpShownValue holds the shown value at the target.
    plan.step = std::ceil(gain / plan.steps);
    plan.finalDelay = countTime + plan.stepInterval;
    return plan;
}

double countUpShownValue(const CreditCountUp& plan, double running) {
    // The limit depends on the direction: a rising count is cut from above, a falling one from
    // below.
    if (plan.target >= plan.from) return std::min(running, plan.target);
    return std::max(running, plan.target);
}

// ---- Texts --------------------------------------------------------------------------------------

std::string wheelTimeText(double seconds, std::string_view readyText) {
    if (seconds <= 0) return std::string(readyText);
    const double hours = std::floor(seconds / 3600);
    const double minutes = std::floor((seconds - 3600 * hours) / 60);
    const double rest = std::floor(seconds - 3600 * hours - 60 * minutes);
    // Each part is rounded down, so 3725.9 seconds read 01:02:05. The cap on the hours keeps the
    // conversion to int in range.
    return lobbyText("%02d:%02d:%02d", static_cast<int>(std::min(hours, 1e9)), static_cast<int>(minutes),
                  static_cast<int>(rest));
}

std::string lockedLocationMessage(int world, bool unlocked, int unlockLevel) {
    if (world == kHrRoomWorld)
        return "You must complete all quests on\nprevious machine before\nyou can play this machine";
    if (unlocked) return lobbyText("You must be level %d \nto unlock this location.", unlockLevel);
    return "You have to unlock all previous\nlocations to play this one.";
}

std::string lobbyBackgroundFile(int world) {
    if (world == kVipRoomWorld) return "lobby_backgrounds/background_vip.jpg";
    if (world == kHrRoomWorld) return "lobby_backgrounds/background_hr.jpg";
    return lobbyText("lobby_backgrounds/background%d.jpg", world);
}

// ---- Panels -------------------------------------------------------------------------------------

int hrAchievementsLocation(const bool (&locationUnlocked)[25]) {
    for (int row = kHrRoomFirstRow; row < kLocationCount; ++row) {
        const int id = locationTable[row].id;
        if (id == kMachineLasVegas) continue;
        // An id outside the table's range counts as locked, without reading the array.
        const bool unlocked = id >= 0 && id < kLocationCount && locationUnlocked[id];
        if (!unlocked) return row - 1;
    }
    return locationTable[kHrRoomFirstRow].id;
}

std::string achievementsCountText(int done) { return lobbyText("%d of %d", done, kAchievementsPerMachine); }

VipPanelView vipPanelView(int vipLevel, int vipPoint) {
    VipPanelView view;
    view.tierName = vipTierFor(vipLevel).name;
    const VipTier* next = nextVipTier(vipLevel);
    if (!next) {
        view.gem = kVipLevelCount;
        view.nextGem = 0;
        view.barPercent = 0;
        return view;
    }
    const int level = clampVipLevel(vipLevel);
    view.gem = level + 1;
    view.nextGem = level + 2;
    // The bar measures against the next tier's full points, not the distance from the current
    // tier: 50 points towards 200 give 25 percent.
    view.barPercent = next->points > 0 ? static_cast<float>(vipPoint) / static_cast<float>(next->points) * 100.0f : 0;
    return view;
}

double xpBarPercent(double xp, int level) {
    const double needed = xpNeededForLevel(level);
    // A level that needs no XP shows an empty bar instead of dividing by zero.
    return needed > 0 ? xp / needed * 100.0 : 0.0;
}

void applyDailyStatusText(std::string_view text, int32_t* status, size_t count) {
    // The shorter of text and array sets the limit, so entries beyond a short text keep their old
    // values.
    const size_t n = std::min(text.size(), count);
    for (size_t i = 0; i < n; ++i) {
        const char c = text[i];
        status[i] = (c >= '0' && c <= '9') ? c - '0' : 0;
    }
}

// ---- Machine icons ------------------------------------------------------------------------------

double advanceJackpotTier(double value, double dt, double rate, double trigger, double minimum) {
    const double grown = value + dt * rate;
    // Growth past the trigger is dropped, not carried over; a value exactly at the trigger stays.
    return grown > trigger ? minimum : grown;
}

// ---- Rewarded video -----------------------------------------------------------------------------

double videoRewardForLevel(int level) {
    // Row 0 is (0, 5,000); row k = 1..57 is (13 + 5k, 5,000 + 1,000 (k - 1) + 1,000 floor(k / 4)).
    constexpr int kRows = 58;
    double reward = 5000;
    for (int k = 1; k < kRows; ++k) {
        // The thresholds rise with k, so the last row reached counts. Level 33 reaches k = 4 and
        // gives 5,000 + 3,000 + 1,000 = 9,000; level 32 stops at k = 3 with 7,000.
        if (13 + 5 * k > level) break;
        reward = 5000.0 + 1000.0 * (k - 1) + 1000.0 * (k / 4);
    }
    return reward;
}

bool videoLockedFor(int level, int videoShownTimes, double totalMoneySpent) {
    // One video shown lifts the lock for good, whatever the level or the money spent.
    return videoShownTimes <= 0 && (level < 0 || totalMoneySpent > 0);
}
