#pragma once
// The lobby's rules as plain functions: the strip of machine icons (gestures, drag limits,
// inertia, snapping and layout), the credits count-up, the texts of its labels, the VIP and
// level panels, the machine icons' jackpots and the rewarded-video table. The lobby and the
// machine icons call them with the values they read; none reads the game state itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// ---- The strip of machine icons ----------------------------------------------------------------

// A touch that ends closer than this to where it began, or sooner than this, is a tap.
inline constexpr double kTapMaxDistance = 10.0;  // points
inline constexpr double kTapMaxSeconds = 0.05;
// Below this speed a fling stops and the strip snaps to the nearest icon.
inline constexpr double kFlingMinSpeed = 20.0;          // points per second
inline constexpr double kFlingBrake = 4000.0;           // points per second squared
inline constexpr double kFlingBrakePastEnds = 20000.0;  // while the strip lies beyond an end
// A snap takes at most this long (the distance at 0.3 window widths a second).
inline constexpr double kSnapMaxSeconds = 0.3;
// A tap centres the tapped icon in this time.
inline constexpr double kCentreSeconds = 0.5;
// After a move the icons this close to the window's middle open their menus.
inline constexpr double kCentredTolerance = 10.0;

// Whether a touch that moved `distance` points in `seconds` is a tap.
bool isTapGesture(double distance, double seconds);

// The strip's x after a finger moved from lastTouchX to touchX. firstIconX and lastIconX are the
// first and last icons' x in the strip. The first icon never passes right of the window's middle
// and the last never passes left of it.
double dragStripX(double stripX, double firstIconX, double lastIconX, double windowWidth, double lastTouchX,
                  double touchX);

struct StripInertia {
    double x;
    double velocity;
};
// One frame of a fling: the strip moves by dt x velocity; the speed falls towards 0 by the
// braking rate (the harder one while the new x lies below minX, the strip's leftmost rest
// place, or above 0) and stops at 0 rather than turning.
StripInertia stripInertiaStep(double x, double velocity, double dt, double minX);

// The icon whose screen x (icon x plus strip x) lies nearest the window's middle, closer than one
// window width; -1 when there is none.
int nearestIconToMiddle(const std::vector<double>& screenXs, double windowWidth);

// The duration of a snap over `distance` points.
double snapSeconds(double distance, double windowWidth);

// Layout of a world's strip: icon i stands at 0.5 W + 0.4 W x i.
double iconStripX(int position, double windowWidth);

// Whether a location row lies in a world (world x 5 <= row < world x 5 + 5).
bool locationInWorld(int locationIndex, int world);

// The strip's x when the lobby opens: the icon of the location in the middle of the window when
// the location lies in the world shown, else 0.
double initialStripX(int world, int locationIndex, double windowWidth);

// The icon made active when the lobby opens, or -1: in worlds 1 to 3 the icon at the location's
// position (the first icon when the world has none there), in world 4 the first icon, in world 0
// none. -1 as well for a world without icons.
int initiallyActiveIcon(int world, int locationIndex, int iconCount);

// ---- Credits ------------------------------------------------------------------------------------

// The scale of the credits label for a text of that many characters: 12 / length above 12.
float creditsLabelScale(size_t textLength);

// How a count-up of the credits label runs once its first half-delay has passed.
struct CreditCountUp {
    int steps = 0;         // 0: nothing to count, the label is set at once
    double step = 0;       // credits added per step
    double from = 0;       // the value the label showed
    double target = 0;     // the credits counted up to
    double stepInterval = 0.05;
    double finalDelay = 0;  // after the steps begin, the exact value is put
};
// countTime: the preference "count_time" (seconds); shown: what the label showed; credits: the
// balance. One step every 0.05 s over countTime (at least one step), then the exact value
// 0.05 s after countTime.
CreditCountUp planCreditCountUp(double countTime, double shown, double credits);
// What a step shows: the count-up's running value, never past the target.
double countUpShownValue(const CreditCountUp& plan, double running);

// ---- Texts --------------------------------------------------------------------------------------

// The wheel button's text: readyText when the seconds are 0 or less, else "%02d:%02d:%02d".
std::string wheelTimeText(double seconds, std::string_view readyText);

// The message of the "LOCKED" dialog of a locked icon.
//   world: the world shown; unlocked: GameData::locationUnlocked of the icon's row;
//   unlockLevel: the unlock level of that row.
std::string lockedLocationMessage(int world, bool unlocked, int unlockLevel);

// The background picture of a world.
std::string lobbyBackgroundFile(int world);

// ---- Panels -------------------------------------------------------------------------------------

// Achievements of one machine.
inline constexpr int kAchievementsPerMachine = 11;

// The location whose achievements the high-roller room's panel counts: over rows 20 to 24 (the
// machine of kind 12 passed over), the row before the first whose machine's entry of
// locationUnlocked is clear (an empty row counts as clear); the kind of row 20 when none is.
int hrAchievementsLocation(const bool (&locationUnlocked)[25]);
// "%d of %d" with the count and the 11 achievements of a machine.
std::string achievementsCountText(int done);

// What the VIP panel shows for a VIP level from outside (clamped into the tiers).
struct VipPanelView {
    std::string tierName;
    int gem = 1;      // "vip_overview/gems_%d.png"
    int nextGem = 0;  // 0: no next gem
    float barPercent = 0;
};
VipPanelView vipPanelView(int vipLevel, int vipPoint);

// The XP bar's percentage: XP over the XP of the level (0 where that is not above 0).
double xpBarPercent(double xp, int level);

// Fills the daily-bonus status from its text, one entry per character (its digit, 0 for any other
// character), from entry 0, at most as many entries as there are.
void applyDailyStatusText(std::string_view text, int32_t* status, size_t count);

// ---- Machine icons ------------------------------------------------------------------------------

// One frame of a jackpot tier: it grows by dt x rate and starts again at the minimum once it is
// greater than the trigger.
double advanceJackpotTier(double value, double dt, double rate, double trigger, double minimum);

// ---- Rewarded video -----------------------------------------------------------------------------

// The lobby's video reward at a 0-based level: 5,000 up to level 22, then by the table of 58 rows.
double videoRewardForLevel(int level);
// Whether the video is locked: no video has been shown yet and the level is negative or the
// player has paid.
bool videoLockedFor(int level, int videoShownTimes, double totalMoneySpent);
