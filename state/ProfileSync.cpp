/*
 * Turns the player's record into the profile document the game server stores, uploads it, and
 * applies a stored one back to the record. One member table drives both directions:
 * buildProfileMap walks it to write and applyProfileMembers walks it to read. A save runs from
 * saveUserInfo through JSON, hex text and a form body into a queue that keeps one upload under way
 * and one waiting, repeating failures after a pause. A restore runs from applyProfileHex through
 * cJSON into the record. Saves upload nothing until profileRestored is set, which
 * markProfileRestored does.
 */
#include "state/ProfileSync.h"
#include "state/Numbers.h"

#include <cjson/cJSON.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "catalogue/Globals.h"
#include "catalogue/Rules.h"
#include "catalogue/ServerConfig.h"
#include "catalogue/Tables.h"
#include "engine/Clock.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "state/GameData.h"
#include "state/JSONConverter.h"
#include "state/JsonText.h"
#include "state/MainThreadTimer.h"

// The gate of saveUserInfo: while it is false nothing is uploaded, so a freshly created record
// cannot overwrite the progress the server holds.
bool profileRestored = false;
// Filled by the restore from the saved "locationIndex", clamped to 0..kLocationCount - 1. The
// upload writes the separate locationIndex, so a restore does not move the current location.
int lastLocationIndex = 0;

namespace {

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

// Asked by applyLocationUnlocks about the machine one row earlier. While it is null, that machine
// counts as not done.
AchievementDoneFunction achievementDone = nullptr;

// ---- The member table -------------------------------------------------------------------------

enum class Kind {
    Bool,     // true or false
    Int,      // an integer
    Number,   // a number
    Text1,    // a number written as "%0.01f" text
    Text2,    // a number written as "%0.02f" text
    Special,  // a composite member, written and read by its own code
};

// How a plain member is read back beyond its kind.
enum class Rule {
    // An absent or unusable member overwrites the field with false or 0, so a member missing from
    // a non-empty profile still changes the record.
    Plain,
    OnlyWhenPresent,     // absent: the field keeps its value
    PositiveOnly,        // a value of 0 or less reads as 0
    RaiseToScratchTier,  // raised to at least scratchTierForLevel()
    ZeroIsOne,           // 0 (also absent) reads as 1
    WholeNumber,         // a number member read as a whole number
    ReelConfig,          // an index of GameData::reelConfigs: clamped into 0..3
    WriteOnly,           // uploaded, never read back
    ReadOnly,            // read back, never uploaded
};

// Selects the case in writeSpecial and readSpecial. A new composite member needs a case in both,
// plus its row in kMembers.
enum class Special {
    None,
    GameField,
    BetValues,
    GameCount,
    BetStats,
    AchievementUnlockLvl,
    QuestInfo,
    JackpotStatus,
    JackpotNumber,
    LocationIndex,
    LuckHistory,
    MachineWagers,
    MachineWins,
    MachineTimeSpent,
    MachineSpins,
    RiverAchievementsDone,
    RiverBaseline,
    PayAverage,
};

// One row of the profile. For a plain kind exactly the pointer that matches the kind is set and
// the other two are null; a Special row has all three null. The loops dereference by kind without
// checking, so build rows with the helpers below, which keep kind and pointer in step.
struct Member {
    const char* key;
    Kind kind;
    Rule rule;
    Special special;
    bool GameData::*boolField;
    int32_t GameData::*intField;
    double GameData::*doubleField;
};

// The row builders take a typed member pointer, so a field of the wrong type fails to compile
// instead of being read through a null pointer.
constexpr Member B(const char* key, bool GameData::*field) {
    return {key, Kind::Bool, Rule::Plain, Special::None, field, nullptr, nullptr};
}
// The rule matters on the way back for integers; the upload looks at it just to skip ReadOnly
// rows.
constexpr Member I(const char* key, int32_t GameData::*field, Rule rule = Rule::Plain) {
    return {key, Kind::Int, rule, Special::None, nullptr, field, nullptr};
}
// Uploaded as a number, without the rounding that the text kinds apply.
constexpr Member N(const char* key, double GameData::*field, Rule rule = Rule::Plain) {
    return {key, Kind::Number, rule, Special::None, nullptr, nullptr, field};
}
// The text form rounds: 12.34 is uploaded as "12.3" and restored as 12.3, so the second decimal is
// lost in a round trip.
constexpr Member T1(const char* key, double GameData::*field) {
    return {key, Kind::Text1, Rule::Plain, Special::None, nullptr, nullptr, field};
}
// Keeps two decimals, so 12.5 is uploaded as "12.50". Reading back is the same for both text
// kinds.
constexpr Member T2(const char* key, double GameData::*field) {
    return {key, Kind::Text2, Rule::Plain, Special::None, nullptr, nullptr, field};
}
// Carries no field pointer, because writeSpecial and readSpecial reach the record themselves.
constexpr Member S(const char* key, Special special, Rule rule = Rule::Plain) {
    return {key, Kind::Special, rule, special, nullptr, nullptr, nullptr};
}

// The profile's members in their order: the upload inserts them in this order and the restore
// applies them in this order.
constexpr Member kMembers[] = {
    B("scratch_purchased", &GameData::scratchPurchased),
    B("euCollect", &GameData::euCollect),
    I("monthly_card_start_day", &GameData::monthlyCardStartDay, Rule::OnlyWhenPresent),
    I("monthly_card_last_day", &GameData::monthlyCardLastDay, Rule::OnlyWhenPresent),
    I("payingStatus", &GameData::payingStatus),
    I("playCount", &GameData::playCount),
    I("scratch", &GameData::scratch, Rule::RaiseToScratchTier),
    I("scratch_count", &GameData::scratchCount),
    I("playingReelConfig", &GameData::playingReelConfig, Rule::ReelConfig),
    S("GameField", Special::GameField, Rule::WriteOnly),
    S("betValues", Special::BetValues),
    N("LizardBank", &GameData::lizardBank),
    S("gameCount", Special::GameCount),
    I("purchase_times", &GameData::purchaseTimes),
    I("next2xCount", &GameData::next2xCount),
    I("lastLostCount", &GameData::lastLostCount),
    I("noLossToSwitchCurrent", &GameData::noLossToSwitchCurrent),
    T1("moneyBeforeSwitch", &GameData::moneyBeforeSwitch),
    T2("moneyForSwitch", &GameData::moneyForSwitch),
    I("defaultConfig", &GameData::defaultConfig),
    I("stageNextCount", &GameData::stageNextCount),
    I("lastKillStreak", &GameData::lastKillStreak),
    I("anifarmingCount", &GameData::anifarmingCount),
    B("anitifarmingOn", &GameData::anitifarmingOn),
    I("noWinCount", &GameData::noWinCount),
    I("currentSpin", &GameData::currentSpin),
    I("killStreakCount", &GameData::killStreakCount),
    I("luckLastPlace", &GameData::luckLastPlace),
    T1("moneyPayed", &GameData::moneyPayed),
    I("spinCount", &GameData::spinCount),
    T2("TotalMoneySpent", &GameData::totalMoneySpent),
    S("betStats", Special::BetStats),
    S("achievementUnlockLvl", Special::AchievementUnlockLvl),
    S("questInfo", Special::QuestInfo),
    I("creditsFromTrigger", &GameData::creditsFromTrigger),
    I("creditsFromTriggerForTourney", &GameData::creditsFromTriggerForTourney),
    I("statueWinCount", &GameData::statueWinCount),
    I("statueWinCountForTourney", &GameData::statueWinCountForTourney),
    I("featureWinCount", &GameData::featureWinCount),
    I("featureWinCountforTourney", &GameData::featureWinCountforTourney),
    I("jackpotWinCount", &GameData::jackpotWinCount),
    I("jackpotWinCountforTourney", &GameData::jackpotWinCountforTourney),
    S("jackpot_status", Special::JackpotStatus),
    S("jackpot_number", Special::JackpotNumber),
    B("wasDoubleGame", &GameData::wasDoubleGame),
    T1("lastLinesResult", &GameData::lastLinesResult),
    T1("prevLinesResult", &GameData::prevLinesResult),
    N("XP", &GameData::XP, Rule::PositiveOnly),
    N("totalXP", &GameData::totalXP, Rule::PositiveOnly),
    N("totalTime", &GameData::totalTime),
    N("prevXP", &GameData::prevXP, Rule::PositiveOnly),
    S("locationIndex", Special::LocationIndex),
    S("LuckChallengeHistory", Special::LuckHistory),
    I("freeBonusSpinsGamesCount", &GameData::freeBonusSpinsGamesCount),
    I("bonusGamesCount", &GameData::bonusGamesCount),
    I("wh_tier", &GameData::whTier, Rule::ZeroIsOne),
    I("wh_spins", &GameData::whSpins),
    I("bof_tickets", &GameData::bofTickets),
    I("bof_times", &GameData::bofTimes),
    I("wh_spins_used", &GameData::whSpinsUsed),
    I("scratch_count_used", &GameData::scratchCountUsed),
    I("bof_tickets_used", &GameData::bofTicketsUsed),
    N("fountainCredit", &GameData::fountainCredit, Rule::WholeNumber),
    N("last_rune_time", &GameData::lastRuneTime),
    I("last_rune_level", &GameData::lastRuneLevel),
    N("last_lightening_time", &GameData::lastLighteningTime),
    N("last_lucky_time", &GameData::lastLuckyTime),
    N("wheel_frenzy_time", &GameData::wheelFrenzyTime),
    I("video_shown_times", &GameData::videoShownTimes),
    I("video_last_level_idx", &GameData::videoLastLevelIdx),
    I("hr_unlocked_show_idx", &GameData::hrUnlockedShowIdx),
    I("lastSpinResult", &GameData::lastSpinResult),
    I("total_big_wins", &GameData::totalBigWins),
    N("lastBigWin", &GameData::lastBigWin),
    N("wagerAverage", &GameData::wagerAverage),
    I("levelStatusWinCount", &GameData::levelStatusWinCount),
    I("levelFeatureWinCount", &GameData::levelFeatureWinCount),
    I("levelJackpotWinCount", &GameData::levelJackpotWinCount),
    N("levelCreditSpent", &GameData::levelCreditSpent),
    N("level345Credit", &GameData::level345Credit),
    N("levelWildCredit", &GameData::levelWildCredit),
    I("tutor_Fountain", &GameData::tutorFountain),
    I("iap_open_times", &GameData::iapOpenTimes),
    S("machine_wagers", Special::MachineWagers),
    S("machine_wins", Special::MachineWins),
    S("machine_time_spent", Special::MachineTimeSpent),
    S("machine_spins", Special::MachineSpins),
    S("payAverage", Special::PayAverage),
    I("under5KCount", &GameData::under5KCount),
    I("under10KCount", &GameData::under10KCount),
    N("machineless_win", &GameData::machinelessWin),
    N("mix_creditsFromIAP", &GameData::mixCreditsFromIAP),
    N("mix_creditsFromFriend", &GameData::mixCreditsFromFriend, Rule::WriteOnly),
    N("mix_creditsLevelUp", &GameData::mixCreditsLevelUp),
    N("mix_creditsReturnBonus", &GameData::mixCreditsReturnBonus),
    N("mix_creditsCard", &GameData::mixCreditsCard),
    I("mix_cardPurchased", &GameData::mixCardPurchased),
    I("mix_cardCollectedCount", &GameData::mixCardCollectedCount),
    N("mix_creditsScratch", &GameData::mixCreditsScratch),
    I("mix_ScratchWinCount", &GameData::mixScratchWinCount),
    N("mix_creditsVideo", &GameData::mixCreditsVideo),
    N("mix_creditsNotification", &GameData::mixCreditsNotification),
    N("mix_creditsFromLizard", &GameData::mixCreditsFromLizard),
    N("mix_money_for_scratcher", &GameData::mixMoneyForScratcher),
    N("mix_totalWheelPurchase", &GameData::mixTotalWheelPurchase),
    N("mix_totalWheelCredits", &GameData::mixTotalWheelCredits),
    I("mix_totalWheelSpins", &GameData::mixTotalWheelSpins),
    I("mix_totalWheelMultipliers", &GameData::mixTotalWheelMultipliers),
    N("lastRiverActiveTime", &GameData::lastRiverActiveTime),
    I("riverIsActive", &GameData::riverIsActive),
    S("riverAchievementsDone", Special::RiverAchievementsDone),
    S("riverBaseline", Special::RiverBaseline),
    I("riverDialogShown", &GameData::riverDialogShown),
    // Read back but never uploaded.
    N("biggestWinX", &GameData::biggestWinX, Rule::ReadOnly),
};

constexpr int kMachines = GameData::kMachineCount;  // the per-machine lists hold machines 0..18

// ---- Small helpers ----------------------------------------------------------------------------

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Formats in two passes: the first measures the length, the second writes. The first pass consumes
// its argument list, hence the copy. A formatting error or an empty result gives an empty string.
std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        // One byte more than the text, because vsnprintf also writes a terminating zero; the
        // resize after the call drops that byte again.
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), fmt, args);
        out.resize(static_cast<size_t>(n));
    }
    va_end(args);
    return out;
}


// A member read as an integer: a number, its fractional part dropped and clamped into 32 bits.
// Absent, null and every other kind give nothing.
std::optional<int32_t> readInt(const Value& v) {
    if (!v.isNumber()) return std::nullopt;
    return clampToInt32(v.asDouble());
}

// Text is refused here even if it spells a number; members saved as text go through
// readNumberText.
std::optional<double> readNumber(const Value& v) {
    if (!v.isNumber()) return std::nullopt;
    return v.asDouble();
}

// A member written as text: its number (text that holds none reads 0); a plain number is taken too.
std::optional<double> readNumberText(const Value& v) {
    // asDouble serves both forms, so a profile that holds 12.5 and one that holds "12.5" restore
    // the same value.
    if (v.isString() || v.isNumber()) return v.asDouble();
    return std::nullopt;
}

// A true-or-false member: a boolean, or a number counting as true when it is not 0.
std::optional<bool> readBool(const Value& v) {
    if (v.getType() == Value::Type::BOOLEAN) return v.asBool();
    if (v.isNumber()) return v.asDouble() != 0.0;
    return std::nullopt;
}

// The caller vouches for the count: values must hold at least that many entries, as nothing here
// checks it.
template <typename T>
ValueVector listOf(const T* values, int count) {
    ValueVector list;
    list.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) list.emplace_back(values[i]);
    return list;
}

// Entry i of a list member into index i, for the entries the array has room for; entries of
// another kind leave their index alone. An absent member or one that is not a list changes nothing.
template <typename T>
void readList(const Value& v, T* values, int capacity) {
    if (!v.isVector()) return;
    const ValueVector& list = v.asValueVector();
    const int n = std::min<int>(capacity, static_cast<int>(list.size()));
    for (int i = 0; i < n; ++i) {
        if constexpr (std::is_same_v<T, double>) {
            if (auto x = readNumber(list[static_cast<size_t>(i)])) values[i] = *x;
        } else {
            if (auto x = readInt(list[static_cast<size_t>(i)])) values[i] = *x;
        }
    }
}

// Fills the history to its capacity with coin flips, so a player without one starts with a random
// mix of 1 and 0 outcomes.
void appendRandomLuckBits(lrHistoryType& history) {
    for (int i = 0; i < lrHistoryType::kCapacity; ++i) history.append(engine::Random::uniform() > 0.5 ? 1 : 0);
}

// ---- Writing the composite members ------------------------------------------------------------

void writeSpecial(Special special, GameData& g, ValueMap& out, const char* key) {
    // Members that are skipped below leave no key in the map at all, which the restore treats as
    // absent.
    switch (special) {
        case Special::None:
            break;
        case Special::GameField: {
            ValueVector machines;
            for (int m = 0; m < kMachines; ++m) {
                ValueVector cells;
                // The cells are flattened reel by reel, although the array is indexed row first:
                // all rows of reel 0 come first, then those of reel 1. A reader of the document
                // must use the same order.
                for (int reel = 0; reel < GameData::kReelCount; ++reel)
                    for (int row = 0; row < GameData::kFieldRows; ++row) cells.emplace_back(g.gameField[m][row][reel]);
                machines.emplace_back(std::move(cells));
            }
            out[key] = Value(std::move(machines));
            break;
        }
        case Special::BetValues:
            out[key] = Value(listOf(g.betValues.data(), static_cast<int>(g.betValues.size())));
            break;
        case Special::GameCount:
            // Taken from the global counter, not from the record. The restore ignores the saved
            // number.
            out[key] = Value(static_cast<int>(gameCount));
            break;
        case Special::BetStats:
            // An empty map is left out. The restore turns the missing member into an empty map, so
            // nothing is lost by it.
            if (g.betStats.has_value() && !g.betStats->empty()) out[key] = Value(*g.betStats);
            break;
        case Special::AchievementUnlockLvl:
            // Unlike the bet statistics, a map that exists but is empty is still uploaded; a field
            // without a value is skipped.
            if (g.achievementUnlockLvl.has_value()) out[key] = Value(*g.achievementUnlockLvl);
            break;
        case Special::QuestInfo:
            if (g.questInfo.has_value()) out[key] = Value(*g.questInfo);
            break;
        case Special::JackpotStatus:
            out[key] = Value(listOf(g.jackpotStatus, kMachines));
            break;
        case Special::JackpotNumber:
            // The middle tier alone is saved. readJackpots rebuilds the lower tier as a third of
            // it and the upper as three times it, so values of the outer tiers that do not fit
            // this ratio are not kept.
            out[key] = Value(listOf(g.jackpotValue[1], kMachines));
            break;
        case Special::LocationIndex:
            out[key] = Value(locationIndex);
            break;
        case Special::LuckHistory: {
            lrHistoryType& history = g.luckHistory;
            // Building the profile can change the record here: an empty history is replaced by
            // random outcomes and stays that way, so the uploaded history and the one in memory
            // agree.
            if (history.count() == 0) {
                history = lrHistoryType{};
                appendRandomLuckBits(history);
            }
            // Brings the count into range before it is written as "num"; the data list has the
            // full capacity whatever the count is.
            history.clampCount();
            ValueMap luck;
            luck["num"] = Value(static_cast<int>(history.num));
            luck["data"] = Value(listOf(history.data, lrHistoryType::kCapacity));
            out[key] = Value(std::move(luck));
            break;
        }
        case Special::MachineWagers:
            out[key] = Value(listOf(g.machineWagers, kMachines));
            break;
        case Special::MachineWins:
            out[key] = Value(listOf(g.machineWins, kMachines));
            break;
        case Special::MachineTimeSpent:
            out[key] = Value(listOf(g.machineTimeSpent, kMachines));
            break;
        case Special::MachineSpins:
            out[key] = Value(listOf(g.machineSpins, kMachines));
            break;
        case Special::RiverAchievementsDone:
            out[key] = Value(listOf(g.riverAchievementsDone, kMachines));
            break;
        case Special::RiverBaseline:
            if (g.riverBaseline.has_value() && !g.riverBaseline->empty()) out[key] = Value(*g.riverBaseline);
            break;
        case Special::PayAverage:
            out[key] = Value(static_cast<double>(g.payAverage));
            break;
    }
}

// ---- Reading the composite members ------------------------------------------------------------

void readMap(std::optional<ValueMap>& field, const Value& v) {
    // The map is replaced, not merged. Anything that is not a map leaves a present but empty one,
    // so the field has a value after each call.
    if (v.isMap()) field = v.asValueMap();
    else field = ValueMap{};
}

// Copies the minimums of each tier and row into the live values, and leaves the statuses alone.
void setJackpotTiersToMinimum(GameData& g) {
    for (int t = 0; t < GameData::kJackpotTiers; ++t)
        for (int m = 0; m < GameData::kLocationRows; ++m) g.jackpotValue[t][m] = g.jackpotMinimum[t][m];
}

// Both jackpot members, at the place of "jackpot_status": every row back to its minimums with the
// status of its table row, the listed rows active, then the listed middle tiers spread over the
// three tiers (never below a tier's minimum).
void readJackpots(GameData& g, const ValueMap& profile) {
    // Starting from the minimums means that a row missing from the saved list, or holding
    // something other than a number, ends at its minimum and not at the value it had before the
    // restore.
    setJackpotTiersToMinimum(g);
    for (int m = 0; m < GameData::kLocationRows; ++m) g.jackpotStatus[m] = locationIdAt(m) == kMachineNone ? 0 : 2;

    const Value& status = engine::valueForKey(profile, "jackpot_status");
    if (status.isVector()) {
        const size_t n = std::min<size_t>(status.asValueVector().size(), GameData::kLocationRows);
        // Just the length of the saved list counts, not its entries: with 19 entries rows 0 to 18
        // become 2, whatever status each entry held. This also overrides the 0 given above to rows
        // without a machine.
        for (size_t i = 0; i < n; ++i) g.jackpotStatus[i] = 2;
    }
    setJackpotTiersToMinimum(g);

    const Value& number = engine::valueForKey(profile, "jackpot_number");
    // Without a list of values the statuses set above stay and each tier keeps its minimum.
    if (!number.isVector()) return;
    const ValueVector& list = number.asValueVector();
    const size_t n = std::min<size_t>(list.size(), GameData::kLocationRows);
    for (size_t i = 0; i < n; ++i) {
        auto v = readNumber(list[i]);
        if (!v) continue;
        // A saved middle value of 3000 gives 1000, 3000 and 9000. If the lowest tier's minimum
        // were 1500, that tier would become 1500 and the other two would be judged against their
        // own minimums.
        const double tiers[GameData::kJackpotTiers] = {*v / 3.0, *v, *v * 3.0};
        for (int t = 0; t < GameData::kJackpotTiers; ++t) {
            g.jackpotValue[t][i] = tiers[t] > g.jackpotMinimum[t][i] ? tiers[t] : g.jackpotMinimum[t][i];
        }
    }
}

void readLuckHistory(GameData& g, const Value& v) {
    lrHistoryType& history = g.luckHistory;
    // Emptied before reading, so that old outcomes do not survive behind a shorter saved list.
    history = lrHistoryType{};
    if (!v.isMap()) {
        // A missing history gets random outcomes, as in the upload of an empty one. A saved map is
        // taken as it is, even if its count is 0.
        appendRandomLuckBits(history);
        return;
    }
    const ValueMap& luck = v.asValueMap();
    history.num = readInt(engine::valueForKey(luck, "num")).value_or(0);
    // The count comes from the document and must be clamped before other code relies on it; the
    // number of entries in "data" is limited separately below.
    history.clampCount();
    const Value& data = engine::valueForKey(luck, "data");
    if (!data.isVector()) return;
    const ValueVector& list = data.asValueVector();
    const size_t n = std::min<size_t>(list.size(), lrHistoryType::kCapacity);
    for (size_t i = 0; i < n; ++i) {
        // An outcome is right (1) or left (0).
        history.data[i] = readInt(list[i]).value_or(0) != 0 ? 1 : 0;
    }
}

// Receives the whole profile besides the member's own value, because the jackpot case reads two
// members at one place.
void readSpecial(Special special, GameData& g, const ValueMap& profile, const Value& v) {
    switch (special) {
        case Special::None:
        case Special::GameField:
        case Special::GameCount:      // the saved spin count has no effect: gameCount restarts at 0
        case Special::JackpotNumber:  // read together with "jackpot_status"
            break;
        case Special::BetValues:
            if (v.isVector()) {
                for (const Value& entry : v.asValueVector())
                    if (auto x = readNumber(entry)) g.betValues.push_back(*x);
            }
            break;
        case Special::BetStats:
            readMap(g.betStats, v);
            break;
        case Special::AchievementUnlockLvl:
            readMap(g.achievementUnlockLvl, v);
            break;
        case Special::QuestInfo:
            readMap(g.questInfo, v);
            break;
        case Special::JackpotStatus:
            readJackpots(g, profile);
            break;
        case Special::LocationIndex:
            // An absent or unreadable index becomes 0. With the clamp the result fits the location
            // table even if the profile was written with more locations.
            lastLocationIndex = std::clamp(readInt(v).value_or(0), 0, kLocationCount - 1);
            break;
        case Special::LuckHistory:
            readLuckHistory(g, v);
            break;
        case Special::MachineWagers:
            readList(v, g.machineWagers, kMachines);
            break;
        case Special::MachineWins:
            readList(v, g.machineWins, kMachines);
            break;
        case Special::MachineTimeSpent:
            readList(v, g.machineTimeSpent, kMachines);
            break;
        case Special::MachineSpins:
            readList(v, g.machineSpins, kMachines);
            break;
        case Special::RiverAchievementsDone:
            readList(v, g.riverAchievementsDone, kMachines);
            break;
        case Special::RiverBaseline:  // absent (an older profile): no machine has a baseline
            readMap(g.riverBaseline, v);
            break;
        case Special::PayAverage: {
            const double d = readNumber(v).value_or(0.0);
            // Converting a double beyond the range of float is undefined behaviour in C++, so the
            // value is limited to the largest finite float first.
            const double limit = std::numeric_limits<float>::max();
            g.payAverage = static_cast<float>(std::clamp(d, -limit, limit));
            break;
        }
    }
}

// The value 0..15 of one hex digit in either case, or -1 for any other character, which
// applyProfileHex takes as the end of the text.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// ---- Upload -----------------------------------------------------------------------------------

engine::ValueMap buildProfileMap() {
    // With no record the map stays empty, which applyProfileMembers in turn treats as nothing to
    // apply.
    ValueMap out;
    if (_cData == nullptr) return out;
    GameData& g = *_cData;
    for (const Member& m : kMembers) {
        // Such a member is known to the restore alone, so the uploaded document does not contain
        // it.
        if (m.rule == Rule::ReadOnly) continue;
        switch (m.kind) {
            case Kind::Bool: out[m.key] = Value(g.*m.boolField); break;
            case Kind::Int: out[m.key] = Value(static_cast<int>(g.*m.intField)); break;
            case Kind::Number: out[m.key] = Value(g.*m.doubleField); break;
            case Kind::Text1: out[m.key] = Value(format("%0.01f", g.*m.doubleField)); break;
            case Kind::Text2: out[m.key] = Value(format("%0.02f", g.*m.doubleField)); break;
            case Kind::Special: writeSpecial(m.special, g, out, m.key); break;
        }
    }
    return out;
}

// Empty text stands for "no record"; saveUserInfo stops on it instead of sending an empty profile.
std::string profileJsonText() {
    if (_cData == nullptr) return {};
    return JSONConverter::sharedConverter()->strFrom(buildProfileMap());
}

// Two upper-case digits per byte, high half first: '{' is 0x7B and becomes "7B". The result holds
// only digits and letters, so the form body needs no further escaping for it.
std::string hexEncode(std::string_view text) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 2);
    // Read as unsigned char, because a byte of 0x80 or more could be negative as a plain char and
    // c >> 4 would then index before the digit table.
    for (unsigned char c : text) {
        out.push_back(kDigits[c >> 4]);
        out.push_back(kDigits[c & 15]);
    }
    return out;
}

// Builds the form fields from the record as it is now and the profile text passed in. Without a
// record the fields fall back to VIP values of 0, level 1 and credit 0.
std::string userInfoFormBody(std::string_view profileJson) {
    const GameData* g = _cData;
    std::string body = "id=";
    body += engine::HttpClient::urlEncode(facebookId);
    // The record counts levels from 0 and the server from 1: a stored level of 12 is sent as 13,
    // and the restore of the user document subtracts the one again.
    body += format("&vipLevel=%d&vipPoint=%d&level=%d", g ? g->vipLevel : 0, g ? g->vipPoint : 0,
                   g ? g->level + 1 : 1);
    body += "&credit=";
    // Written in fixed notation, so 1500 becomes "1500.000000" and large balances do not turn into
    // exponent form.
    body += engine::HttpClient::urlEncode(format("%f", g ? g->credits : 0.0));
    body += "&profile=";
    body += hexEncode(profileJson);
    return body;
}

// ---- The upload queue -------------------------------------------------------------------------

namespace {

// A finished request, frozen at the time of the save. The credit balance is kept beside the body
// so that uploadAnswered can note what the server holds without parsing the body.
struct Upload {
    std::string url;
    std::string body;
    double credits = 0;
};

// The queue is idle when neither inFlight nor repeatDue is set; the two are not set together.
// `current` has a meaning just while one of them is.
struct UploadQueue {
    unsigned generation = 0;  // answers and repeats of an older generation change nothing
    bool inFlight = false;
    bool repeatDue = false;       // `current` failed and waits for its pause
    Upload current;               // in flight, or waiting for its repeat
    std::optional<Upload> waiting;  // saved while `current` was on its way
    // Counts failures in a row. An accepted upload and giving up both set it back to 0.
    int failures = 0;
    // Set when the queue gives up and cleared by the next accepted upload. In between, further
    // failures do not notify the player again.
    bool unsent = false;
    // Tells a real balance of 0 from a balance not known yet; serverCredits means nothing while
    // this is false.
    bool serverCreditsKnown = false;
    double serverCredits = 0;
};

// The one queue of the program. The retry settings and the notice function stand outside it, so
// resetProfileUploads leaves them as they are.
UploadQueue uploads;
int uploadRepeats = kDefaultUploadRepeats;
double uploadPause = kDefaultUploadPause;
SaveNoticeFunction noticeFunction;

// Declared ahead because sending and answering call each other: the answer to one upload may send
// the next.
void sendUpload(Upload upload);

// Only the newest profile is worth sending: one saved meanwhile takes the place of the current one.
void preferNewest() {
    if (!uploads.waiting) return;
    uploads.current = std::move(*uploads.waiting);
    // Moving out of an optional leaves it engaged, so without the reset the emptied upload would
    // still count as waiting and be sent later.
    uploads.waiting.reset();
}

// The server took the profile: a 2xx answer that is a JSON object with a non-zero integer "flag".
bool uploadAccepted(const engine::HttpResponse* response) {
    // Success at the HTTP level is required but not enough: the server can answer 2xx and still
    // refuse the profile in the body.
    if (response == nullptr || !response->isSucceed()) return false;
    const std::vector<char>& body = response->responseData();
    rapidjson::Document answer;
    if (!parseJsonObject(std::string_view(body.data(), body.size()), answer)) return false;
    const rapidjson::Value& object = answer;
    const auto flag = object.FindMember("flag");
    if (flag == object.MemberEnd()) return false;
    // An integer too large for a signed 64-bit value is not IsInt64 but is surely non-zero, so
    // IsUint64 alone decides it. A flag of another kind, such as true or "1", fails both tests and
    // counts as refused.
    return flag->value.IsInt64() ? flag->value.GetInt64() != 0 : flag->value.IsUint64();
}

// Moves the queue on after an answer: an accepted upload is followed at once by the one waiting, a
// refused one by a repeat or by giving up.
void uploadAnswered(unsigned generation, const engine::HttpResponse* response) {
    // The queue was reset after this request was sent. Going on would clear inFlight for a newer
    // request.
    if (generation != uploads.generation) return;
    uploads.inFlight = false;
    if (uploadAccepted(response)) {
        uploads.failures = 0;
        uploads.unsent = false;
        uploads.serverCreditsKnown = true;
        // Must be noted before preferNewest puts the waiting upload, with its own balance, into
        // `current`.
        uploads.serverCredits = uploads.current.credits;
        if (uploads.waiting) {
            preferNewest();
            // sendUpload takes its argument by value, so this passes a copy and the assignment to
            // `current` inside it does not move an object into itself.
            sendUpload(uploads.current);
        }
        return;
    }

    ++uploads.failures;
    engine::log("setUserInfo: upload failed (HTTP %ld%s%s), %d in a row", response ? response->getResponseCode() : 0L,
                response && *response->getErrorBuffer() ? ", " : "", response ? response->getErrorBuffer() : "",
                uploads.failures);
    // The repeat carries the newest profile, but the failure count goes on: a new save during a
    // bad connection does not buy extra attempts.
    preferNewest();
    // The first attempt is not a repeat. With 2 repeats allowed, failures 1 and 2 each lead to
    // another attempt and failure 3 gives up, after three requests.
    if (uploads.failures > uploadRepeats) {
        engine::log("setUserInfo: giving up after %d failed uploads; the newest profile is not on the server",
                    uploads.failures);
        uploads.failures = 0;
        // Read before unsent is set, so that the player hears of the first time the queue gives up
        // and not of each later one.
        const bool alreadyTold = uploads.unsent;
        uploads.unsent = true;
        if (!alreadyTold) tellPlayer(SaveNotice::NetworkWarning);
        // Nothing is under way now, so the next save is sent directly and starts a new run of
        // attempts.
        return;
    }
    if (uploadPause <= 0.0) {
        sendUpload(uploads.current);
        return;
    }
    // Keeps the queue busy during the pause: a save made meanwhile goes to `waiting` instead of
    // starting a second request.
    uploads.repeatDue = true;
    runOnMainThreadAt(engine::Clock::now() + uploadPause, [generation]() {
        // The timer entry cannot be taken back, so it checks on its own whether the queue was
        // reset or the repeat is no longer due.
        if (generation != uploads.generation || !uploads.repeatDue) return;
        uploads.repeatDue = false;
        // Picks up a save made during the pause, so the older profile is not sent first.
        preferNewest();
        sendUpload(uploads.current);
    });
}

void sendUpload(Upload upload) {
    uploads.current = std::move(upload);
    // Set before the request is handed over, so the answer's clearing of it comes later however
    // soon the answer arrives.
    uploads.inFlight = true;
    auto* request = new engine::HttpRequest();
    request->setRequestType(engine::HttpRequest::Type::POST);
    request->setUrl(uploads.current.url);
    request->setRequestData(uploads.current.body.data(), uploads.current.body.size());
    // The callback holds the generation by value. It refers to no screen or other object, so it
    // stays valid when the screen that caused the save is gone.
    const unsigned generation = uploads.generation;
    request->setResponseCallback(
        [generation](engine::HttpClient*, engine::HttpResponse* response) { uploadAnswered(generation, response); });
    engine::HttpClient::getInstance()->send(request);
    // Gives up the creator's reference; the client holds its own while the request is under way.
    request->release();
}

void queueUpload(Upload upload) {
    // A client torn down with the request in flight drops it without an answer.
    if (uploads.inFlight && engine::HttpClient::getInstance()->getPendingRequestCount() == 0) uploads.inFlight = false;
    if (uploads.inFlight || uploads.repeatDue) {
        // There is a single waiting place: with saves A, B and C in quick succession, A is sent, C
        // replaces B, and B does not reach the server.
        uploads.waiting = std::move(upload);
        return;
    }
    sendUpload(std::move(upload));
}

}  // namespace

// Takes a snapshot of the record and queues it. It does nothing without a record or before the
// restore, and it does not report the outcome; profileUploadStatus does that.
void saveUserInfo() {
    if (_cData == nullptr) return;
    if (!profileRestored) {
        engine::log("saveUserInfo: the profile has not been restored from the server yet; nothing uploaded");
        return;
    }
    const std::string json = profileJsonText();
    if (json.empty()) return;
    queueUpload(Upload{ServerConfig::apiUrl("setUserInfo"), userInfoFormBody(json), _cData->credits});
    // Counts the profiles handed to the queue. One that waits and is then replaced is included,
    // and repeats of a failed upload add nothing.
    ++profileUploadsSent;
}

// A copy of the queue's state at this moment. A caller that waits for an upload to finish has to
// ask again.
ProfileUploadStatus profileUploadStatus() {
    ProfileUploadStatus status;
    status.busy = uploads.inFlight || uploads.repeatDue || uploads.waiting.has_value();
    status.unsent = uploads.unsent;
    status.failuresInARow = uploads.failures;
    status.serverCreditsKnown = uploads.serverCreditsKnown;
    status.serverCredits = uploads.serverCredits;
    return status;
}

void setProfileUploadRetryPolicy(int maxRepeats, double pauseSeconds) {
    // A negative number counts as 0, which makes the first failure final. A pause of 0 or less is
    // kept and means that repeats are sent at once, without the timer.
    uploadRepeats = std::max(0, maxRepeats);
    uploadPause = pauseSeconds;
}

// Forgets the current and waiting uploads, the failures and the known server balance. A request
// already sent is not cancelled; its answer is ignored.
void resetProfileUploads() {
    const unsigned next = uploads.generation + 1;
    uploads = UploadQueue{};
    // The number must go on rising. Starting again at 0 could match the number held by an old
    // callback, which would then act on the new queue.
    uploads.generation = next;
}

// Takes the record's credits as the balance the server holds, so the server's credit must be in
// the record before this is called. Without a record the gate still opens, but the balance stays
// unknown.
void markProfileRestored() {
    profileRestored = true;
    if (_cData != nullptr) {
        uploads.serverCreditsKnown = true;
        uploads.serverCredits = _cData->credits;
    }
}

// ---- Telling the player -----------------------------------------------------------------------

const char* saveNoticeText(SaveNotice notice) {
    switch (notice) {
        case SaveNotice::NetworkWarning: return kNetworkWarningText;
        case SaveNotice::ProgressCannotBeSaved: return kProgressNotSavedText;
    }
    return "";
}

// An empty function switches the notices off; tellPlayer then writes the log line and nothing
// more.
void setSaveNoticeFunction(SaveNoticeFunction function) { noticeFunction = std::move(function); }

void tellPlayer(SaveNotice notice) {
    engine::log("the player is told: %s", saveNoticeText(notice));
    if (noticeFunction) noticeFunction(notice);
}

unsigned long profileUploadsSent = 0;

// ---- Restore ----------------------------------------------------------------------------------

int scratchTierForLevel() {
    // Without a record there is no level to go by, so the lowest tier is given.
    if (_cData == nullptr) return 0;
    const int level = _cData->level + 1;
    if (level >= 299) return 60;
    if (level < 8) return 0;
    // Integer division gives one tier per five levels: level 8 gives 1, level 12 still 1, level 13
    // gives 2 and level 298 gives 59. Level 299 and above get 60 from the test above.
    return (level - 3) / 5;
}

// Decodes and parses the whole text before touching the record, so a broken profile leaves it
// unchanged. An empty object, "7B7D", counts as applied although it changes nothing.
ProfileDecodeResult applyProfileHex(std::string_view hex) {
    std::string text;
    text.reserve(hex.size() / 2);
    // Works on pairs; a single digit left over at the end is ignored.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int hi = hexDigit(hex[i]);
        const int lo = hexDigit(hex[i + 1]);
        // Decoding stops at the first character that is no hex digit and keeps what came before.
        // Whether that part is a complete object is decided by the parser below.
        if (hi < 0 || lo < 0) break;
        const char byte = static_cast<char>(hi * 16 + lo);
        if (byte == '\0') break;
        text.push_back(byte);
    }
    // The nesting is checked before parsing because the conversion of the tree follows its depth.
    if (text.empty() || !jsonNestingWithin(text)) return ProfileDecodeResult::NotDecodable;

    const char* end = nullptr;
    // The length is passed along and no terminating zero is demanded. The end pointer shows where
    // the value stopped, which the check for trailing text needs.
    cJSON* root = cJSON_ParseWithLengthOpts(text.data(), text.size(), &end, false);
    if (root == nullptr) return ProfileDecodeResult::NotDecodable;
    // Nothing but white space may follow the object.
    const char* stop = text.data() + text.size();
    while (end != nullptr && end < stop && (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')) ++end;
    if (!cJSON_IsObject(root) || end != stop) {
        cJSON_Delete(root);
        return ProfileDecodeResult::NotDecodable;
    }
    ValueMap profile;
    JSONConverter::sharedConverter()->convertJsonToDictionary(root, profile);
    // The map owns its values, so the cJSON tree can go before the members are applied. The early
    // return above frees it too.
    cJSON_Delete(root);
    applyProfileMembers(profile);
    return ProfileDecodeResult::Applied;
}

// Overwrites the record member by member in table order. Members that are absent fall back to
// their default as their rule says, so this takes a complete profile and not a set of changes.
void applyProfileMembers(const engine::ValueMap& profile) {
    if (_cData == nullptr) return;
    GameData& g = *_cData;
    // An empty profile is taken as no profile; without this test it would reset the record's
    // fields to 0.
    if (!profile.empty()) {
        for (const Member& m : kMembers) {
            if (m.rule == Rule::WriteOnly) continue;
            const Value& v = engine::valueForKey(profile, m.key);
            switch (m.kind) {
                case Kind::Bool: {
                    g.*m.boolField = readBool(v).value_or(false);
                    break;
                }
                case Kind::Int: {
                    const std::optional<int32_t> x = readInt(v);
                    // Leaves the switch case, not the loop, so the field keeps its value and the
                    // next member follows.
                    if (m.rule == Rule::OnlyWhenPresent && !x) break;
                    int32_t value = x.value_or(0);
                    // Uses the level in the record, which must therefore be applied before the
                    // profile. With a stored level of 12 the tier is 2, so a saved 1 is raised to
                    // 2 and a saved 5 stays.
                    if (m.rule == Rule::RaiseToScratchTier) value = std::max(value, scratchTierForLevel());
                    if (m.rule == Rule::ZeroIsOne && value == 0) value = 1;
                    // The field serves as an index into the reel configurations, so an unusable
                    // number from the document must not get through.
                    if (m.rule == Rule::ReelConfig) value = std::clamp(value, 0, GameData::kReelConfigs - 1);
                    g.*m.intField = value;
                    break;
                }
                case Kind::Number: {
                    double value = readNumber(v).value_or(0.0);
                    // Written as a negated comparison so that a value that is not a number, for
                    // which each comparison is false, also becomes 0.
                    if (m.rule == Rule::PositiveOnly && !(value > 0.0)) value = 0.0;
                    // Drops the fraction, 12.7 to 12, and limits the value to the 32-bit range
                    // although the field is a double.
                    if (m.rule == Rule::WholeNumber) value = clampToInt32(value);
                    g.*m.doubleField = value;
                    break;
                }
                case Kind::Text1:
                case Kind::Text2:
                    g.*m.doubleField = readNumberText(v).value_or(0.0);
                    break;
                case Kind::Special:
                    readSpecial(m.special, g, profile, v);
                    break;
            }
        }
        // The spin count starts afresh with each applied profile, after the loop and regardless of
        // the saved "gameCount".
        gameCount = 0;
    }
}

// The state for a player without a stored profile: minimum values and status 2 for each row,
// including rows without a machine, to which readJackpots first gives 0.
void resetAllJackpotsToMinimum() {
    if (_cData == nullptr) return;
    setJackpotTiersToMinimum(*_cData);
    for (int m = 0; m < GameData::kLocationRows; ++m) _cData->jackpotStatus[m] = 2;
}

// Opens the rows whose rule is met and does not close any, so a row once open stays open even if
// the level or VIP level is lower now. Call it again after either of them changes.
void applyLocationUnlocks() {
    if (_cData == nullptr) return;
    GameData& g = *_cData;
    for (int kind = 0; kind < kMachineKindCount; ++kind) {
        const int row = locationIndexForId(kind);
        // The first row is open to everyone and has no row before it, so it is settled before row
        // - 1 is used below.
        if (row == 0) {
            g.locationUnlocked[0] = true;
            continue;
        }
        const LocationRecord* record = locationAt(row);
        if (record == nullptr) continue;
        bool previousDone = false;
        // The earlier machine matters just for rows opened by achievements. The first high-roller
        // row with an unlock level of -1 is left out: its previousDone stays false and the rule
        // decides from the levels.
        if (record->unlockType == kUnlockByAchievements && !(record->unlockLevel == -1 && row == kHrRoomFirstRow)) {
            previousDone = achievementDone != nullptr && achievementDone(locationIdAt(row - 1));
        }
        // The rule expects the level counted from 1, hence the added one. A rule that is not met
        // leaves the flag as it was.
        if (locationUnlockRuleMet(row, g.level + 1, g.vipLevel, previousDone)) g.locationUnlocked[row] = true;
    }
}

// Replaces the function used before; null is allowed and makes rows that depend on it see the
// earlier machine as not done.
void setAchievementDoneFunction(AchievementDoneFunction function) { achievementDone = function; }
