#pragma once
// The rules of the launch and the loading scene as plain functions of their inputs, so that tests
// call them directly: the layout scale of a window, the loading background of an aspect ratio,
// the promotion windows and the timed sale restored from the preferences, the guest id, the
// frames of the coin animations, and the members of the user answer that the start-up reads
// besides the restore's own.
#include <rapidjson/document.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Value.h"
#include "slot/SlotScreenGlobals.h"

struct GameData;

// ---- layout ---------------------------------------------------------------------------------------

// The layout globals of a window: each ratio against the 960 x 640 design size and (as doubles)
// against 1152 x 784, the smaller of each pair (the first when they are equal), the pixels per
// point and twice fScaleN.
struct LayoutScale {
    float fScaleX = 1, fScaleY = 1, fScaleN = 1;
    double realX = 0, realY = 0, realN = 0;
    float fScaleRetina = 1;
    float mult = 2;
};
LayoutScale layoutScaleFor(const engine::Size& winSize, float pixelWidth);
// Sets winSize and the globals of the scale.
void applyLayoutScale(const engine::Size& winSize, const LayoutScale& scale);

// ---- loading scene --------------------------------------------------------------------------------

// The loading background of a window by its aspect ratio r = width / height: "iphone_hd.png" when
// r > 1.6, "iphone_2x.png" when r > 1.4, else "ipad.png".
const char* loadingBackgroundFor(const engine::Size& winSize);

// A promotion window from its stored dictionary {"start", "end", "count"}: active while
// start <= now <= end. A missing or empty dictionary gives the cleared window; a window that is
// not active has start and end 0 and keeps its count only when keepCount is set.
PromoRecord promoFromPreference(const engine::ValueMap& stored, double now, bool keepCount);

// The sale that runs now or next. `draw` gives the next double in [0, 1).
struct SaleSchedule {
    double started = 0;    // seconds since the epoch
    double duration = 0;   // seconds
    int current = 0;       // which sale, 0..4
    bool rescheduled = false;  // a new start was drawn (and is to be stored)
};
inline constexpr double kSaleSeconds = 600;
inline constexpr double kFirstSaleSeconds = 1200;
// A stored start of 0, or one whose window of 600 seconds has passed, schedules the next sale
// 600 + int(900 r + 0.5) seconds from now and draws which one (r > 0.66: 3 or 4 by a second
// draw, else int(2 r + 0.5)); a sale still inside its window is kept.
SaleSchedule scheduleSale(double storedStart, double now, const std::function<double()>& draw);

// A guest id: L = draw() % 5 + 11, then L - 1 digits each draw() % 9 + 1 (10 to 14 digits 1..9).
std::string makeGuestId(const std::function<uint32_t()>& draw);

// The frame names of the coin animation "CoinAnim<i>" (i = 1..10) in play order: "c<i>_01" ..
// "c<i>_23", from 23 down for odd i, from 1 up for even i.
std::vector<std::string> coinAnimationFrames(int i);
inline constexpr int kCoinAnimationCount = 10;
inline constexpr int kCoinAnimationFrames = 23;

// ---- the user answer ------------------------------------------------------------------------------

// The name of the first member of a user answer that the start-up reads and that is of the wrong
// kind or out of range (the restore's own members included), or empty when all that are present
// fit. Such an answer is not applied at all.
std::string startUpMemberProblem(const rapidjson::Value& answer);

// Applies the start-up members of a user answer, each only when present: tournament, VIP and
// bucket values, the weekday slots, the daily-bonus status (one decimal digit per character, a
// non-digit giving 0, at most kDailyDays characters), index and time, the rune level and, per
// location n = 1..25, the jackpot growth rate, the three tiers of "min_trigger_<n>" and
// "trigger_value_<n>" (v / 3, v, 3 v) and the five bet values. Returns whether "bucketId" was
// present (the tournament channel is registered then).
bool applyStartUpMembers(const rapidjson::Value& answer, GameData& record);

// The daily-bonus status of the text: one entry per character, at most `capacity`.
int dailyStatusFromText(std::string_view text, int32_t* out, int capacity);

// The create-user call with its query (every text percent-encoded), for apiUrl.
std::string createUserCall(const std::string& name, const std::string& id, int level, double credits, int xpPercent,
                           bool socialLogin, const std::string& country);
// The XP of the record as a whole percent of its level's need (0 when the need is not positive).
int xpPercentOf(const GameData& record);
