/*
 * Accumulates wins and stakes per location row in nested maps, and derives the river event and a
 * machine's side feature from them and the location table. recordMachineResult writes each result
 * to the running statistics and, for the maxima, to the row's river baseline if it has one. The
 * river's figures are then the difference between the two maps, so counters and sums in a baseline
 * stay frozen until it is taken anew. checkRiverState drives the event through riverSecondsLeft,
 * which may start it and replace all baselines.
 */
#include "state/MachineStats.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "catalogue/Rules.h"
#include "catalogue/Tables.h"
#include "engine/Clock.h"
#include "engine/Value.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"

namespace {

using engine::Value;
using engine::ValueMap;

// The same keys serve machine entries, symbol maps and river baselines, which lets statIn read
// them all. A changed spelling would leave values stored under the old one unread, so they would
// count as 0.
constexpr const char* kWins3 = "3_win_times";
constexpr const char* kWins4 = "4_win_times";
constexpr const char* kWins5 = "5_win_times";
constexpr const char* kWin = "win";
constexpr const char* kInvest = "invest";
constexpr const char* kInvestTimes = "invest_times";
constexpr const char* kMaxSingleWin = "max_single_win";
constexpr const char* kMaxRatio = "max_ratio";
constexpr const char* kMaxBet = "max_bet";

// Counters start as integers and the rest as doubles. The same shape is used for a machine entry
// and for a symbol map.
ValueMap zeroedEntry() {
    ValueMap entry;
    entry[kWins3] = Value(0);
    entry[kWins4] = Value(0);
    entry[kWins5] = Value(0);
    entry[kInvestTimes] = Value(0);
    entry[kWin] = Value(0.0);
    entry[kInvest] = Value(0.0);
    entry[kMaxSingleWin] = Value(0.0);
    entry[kMaxRatio] = Value(0.0);
    entry[kMaxBet] = Value(0.0);
    return entry;
}

ValueMap& statsMap(GameData& g) {
    if (!g.betStats.has_value()) g.betStats.emplace();
    return *g.betStats;
}

// The map stored under the key, made a zeroed entry when it is missing or not a map.
ValueMap& entryIn(ValueMap& parent, const std::string& key) {
    // The lookup inserts a slot when the key is missing, so a missing and a wrongly typed value
    // are both handled by the next test. The returned reference lies inside the parent, and writes
    // through it change the stored statistics.
    Value& slot = parent[key];
    if (!slot.isMap()) slot = Value(zeroedEntry());
    return slot.asValueMap();
}

// The map under the key, or null; never creates one.
const ValueMap* findEntry(const ValueMap& parent, const std::string& key) {
    auto it = parent.find(key);
    if (it == parent.end() || !it->second.isMap()) return nullptr;
    return &it->second.asValueMap();
}

int counter(const ValueMap& map, const char* key) {
    // A value that is not a number, such as a text, reads as 0.
    const Value& v = engine::valueForKey(map, key);
    return v.isNumber() ? v.asInt() : 0;
}

double sum(const ValueMap& map, const char* key) {
    const Value& v = engine::valueForKey(map, key);
    return v.isNumber() ? v.asDouble() : 0.0;
}

void countOne(ValueMap& map, const char* key) {
    const int n = counter(map, key);
    // The counter stops at the largest int, because adding one more would overflow. The result is
    // written as an integer, so a stored 4.0 becomes 5.
    map[key] = Value(n < std::numeric_limits<int>::max() ? n + 1 : n);
}

void addTo(ValueMap& map, const char* key, double amount) { map[key] = Value(sum(map, key) + amount); }

// A maximum is replaced by a strictly greater value, or set when it is missing.
void raiseMax(ValueMap& map, const char* key, double value) {
    const Value& v = engine::valueForKey(map, key);
    // A missing maximum is written even when the new value is 0, so the key exists afterwards.
    if (!v.isNumber() || v.asDouble() < value) map[key] = Value(value);
}

// Gives null for any count outside 3 to 5; the caller then leaves the counters alone but still
// adds the sums.
const char* countKey(unsigned int count) {
    switch (count) {
        case 3: return kWins3;
        case 4: return kWins4;
        case 5: return kWins5;
        default: return nullptr;
    }
}

// The statistic of a machine entry (symbol -1) or of one of its symbol maps, under `stats` (the
// statistics or the river baselines); 0 when the entry, the symbol map or the key is missing.
double statIn(const ValueMap& stats, int row, int symbol, unsigned int kind) {
    const ValueMap* entry = findEntry(stats, std::to_string(row));
    // Symbol maps live inside the machine entry: row 3 with symbol 12 reads the key "3" and then
    // "12" within it.
    if (entry != nullptr && symbol != -1) entry = findEntry(*entry, std::to_string(symbol));
    if (entry == nullptr) return 0.0;
    switch (kind) {
        case kMachineStatWin: return sum(*entry, kWin);
        case kMachineStatInvest: return sum(*entry, kInvest);
        case kMachineStatWins3: return counter(*entry, kWins3);
        case kMachineStatWins4: return counter(*entry, kWins4);
        case kMachineStatWins5: return counter(*entry, kWins5);
        case kMachineStatMaxRatio: return sum(*entry, kMaxRatio);
        case kMachineStatWinsAll:
            // The first counter is widened to double, so the additions are not done in int and
            // cannot overflow.
            return static_cast<double>(counter(*entry, kWins3)) + counter(*entry, kWins4) + counter(*entry, kWins5);
        case kMachineStatInvestTimes: return counter(*entry, kInvestTimes);
        default: return 0.0;
    }
}

// The row's river baseline, or null.
ValueMap* baselineOf(GameData& g, int row) {
    if (!g.riverBaseline.has_value()) return nullptr;
    auto it = g.riverBaseline->find(std::to_string(row));
    if (it == g.riverBaseline->end() || !it->second.isMap()) return nullptr;
    return &it->second.asValueMap();
}

void zeroMaxima(ValueMap& map) {
    for (const char* key : {kMaxSingleWin, kMaxRatio, kMaxBet}) map[key] = Value(0.0);
}

// The order matters: the old baselines are emptied before new ones are taken, and the save comes
// last so that it follows every change made here. setRiverBaseline works on _cData, so g has to be
// that same object, as it is when riverSecondsLeft calls this.
void startRiverEvent(GameData& g) {
    g.riverIsActive = 1;
    g.lastRiverActiveTime = static_cast<double>(engine::Clock::time());
    std::fill(std::begin(g.riverAchievementsDone), std::end(g.riverAchievementsDone), 0);
    // Each machine's challenges count from now on; a machine never played counts from nothing.
    g.riverBaseline.emplace();
    // Without the findEntry test, setRiverBaseline would store a zeroed baseline for rows that
    // were never played.
    if (g.betStats.has_value())
        for (int row = 0; row < kLocationCount; ++row)
            if (findEntry(*g.betStats, std::to_string(row)) != nullptr) setRiverBaseline(row);
    g.riverDialogShown = 0;
    saveUserInfo();
}

}  // namespace

void recordMachineResult(int row, int symbol, unsigned int count, double win, double bet) {
    if (_cData == nullptr) return;
    ValueMap& entry = entryIn(statsMap(*_cData), std::to_string(row));
    // The river baseline keeps the maxima of what is recorded from now on.
    ValueMap* baseline = baselineOf(*_cData, row);
    if (symbol == -1) {
        // The baseline gets only the maxima. Adding the stake or the win to it as well would
        // cancel them out when riverMachineWinTimes subtracts.
        for (ValueMap* map : {&entry, baseline}) {
            if (map == nullptr) continue;
            // A positive stake is needed for the division: a win of 50 on a stake of 20 gives the
            // ratio 2.5. A run without a stake still adds its win below, but does not count in
            // "invest_times".
            if (bet > 0) {
                raiseMax(*map, kMaxRatio, win / bet);
                raiseMax(*map, kMaxBet, bet);
            }
            raiseMax(*map, kMaxSingleWin, win);
        }
        if (bet > 0) {
            countOne(entry, kInvestTimes);
            addTo(entry, kInvest, bet);
        }
        addTo(entry, kWin, win);
        return;
    }
    ValueMap& symbolMap = entryIn(entry, std::to_string(symbol));
    // Hits are counted for the symbol and for the machine, but win and stake go to the symbol map
    // alone. The machine's own sums grow only through calls with symbol -1, so a run's total has
    // to be recorded separately.
    if (const char* key = countKey(count)) {
        countOne(symbolMap, key);
        countOne(entry, key);
    }
    addTo(symbolMap, kWin, win);
    addTo(symbolMap, kInvest, bet);
    // A symbol first recorded after the baseline was taken gets a zeroed map there. Its counters
    // of 0 make the river count all of that symbol's hits.
    for (ValueMap* map : {&symbolMap, baseline ? &entryIn(*baseline, std::to_string(symbol)) : nullptr}) {
        if (map == nullptr) continue;
        raiseMax(*map, kMaxSingleWin, win);
        if (bet > 0) raiseMax(*map, kMaxRatio, win / bet);
        raiseMax(*map, kMaxBet, bet);
    }
}

double getMachineWinTimes(int row, int symbol, unsigned int kind) {
    if (_cData == nullptr || !_cData->betStats.has_value()) return 0.0;
    return statIn(*_cData->betStats, row, symbol, kind);
}

void setRiverBaseline(int row) {
    if (_cData == nullptr) return;
    GameData& g = *_cData;
    if (!g.riverBaseline.has_value()) g.riverBaseline.emplace();
    const ValueMap* entry = g.betStats.has_value() ? findEntry(*g.betStats, std::to_string(row)) : nullptr;
    ValueMap baseline = entry != nullptr ? *entry : zeroedEntry();
    zeroMaxima(baseline);
    // Among the entry's values only the symbol maps are maps; the plain statistics are passed
    // over.
    for (auto& [key, value] : baseline)
        if (value.isMap()) zeroMaxima(value.asValueMap());
    (*g.riverBaseline)[std::to_string(row)] = Value(std::move(baseline));
}

double riverMachineWinTimes(int row, int symbol, unsigned int kind) {
    if (_cData == nullptr) return 0.0;
    const ValueMap* baseline = baselineOf(*_cData, row);
    if (baseline == nullptr) return getMachineWinTimes(row, symbol, kind);
    const ValueMap& baselines = *_cData->riverBaseline;
    // A maximum cannot be had by subtraction. If the best ratio was 8 before the baseline and 2.5
    // since, the river must read 2.5, which the baseline itself holds.
    if (kind == kMachineStatMaxRatio) return statIn(baselines, row, symbol, kind);
    // With 12 wins in the entry and 5 in the baseline the river reads 7. After resetMachineStats
    // the entry can fall below the baseline, and the lower bound turns that negative difference
    // into 0.
    return std::max(0.0, getMachineWinTimes(row, symbol, kind) - statIn(baselines, row, symbol, kind));
}

void resetMachineStats(int row) {
    if (_cData == nullptr) return;
    ValueMap& stats = statsMap(*_cData);
    auto it = stats.find(std::to_string(row));
    // The river baseline of the row is left as it is.
    if (it != stats.end()) it->second = Value(zeroedEntry());
}

double riverSecondsLeft() {
    if (_cData == nullptr) return -1.0;
    GameData& g = *_cData;
    const double now = static_cast<double>(engine::Clock::time());
    // A started event counts as begun six days less 100 seconds ago, at every check: it runs on
    // until a restore clears its flag, and only a clear flag starts a new one.
    g.lastRiverActiveTime = now - kRiverEventSeconds + kRiverSecondsShown;
    // startRiverEvent overwrites the start time set just above, so this call has to follow it. At
    // a clock of 1000000 a running event has the start 481700 and reports 100 seconds; a newly
    // started one has the start 1000000 and reports 518400.
    if (g.riverIsActive == 0) startRiverEvent(g);
    // A clear richStatus only hides the event from the caller; it has been started and saved all
    // the same.
    if (g.riverIsActive != 0 && g.richStatus) return g.lastRiverActiveTime + kRiverEventSeconds - now;
    return -1.0;
}

int effectiveFeatureRow(int row) {
    int e = row;
    switch (locationIdAt(row)) {
        case kMachineRapunzel: e = locationIndexForId(kMachineArabianNight); break;
        case kMachineBeauty: e = 6; break;
        case kMachineAlice: e = 2; break;
        default: break;
    }
    const LocationRecord* record = locationAt(e);
    if (record == nullptr) return -1;
    // This runs after the borrowing above, so a borrowed row that is itself a high-roller row is
    // mapped too. A record with id 15 leads to row 3, and the last line checks that the result is
    // in the table.
    if (record->isHrRow) e = record->id - 12;
    return locationAt(e) != nullptr ? e : -1;
}

int checkRiverState(int row) {
    // Asked before the row is looked at, so the event moves on even for a row outside the table.
    const double left = riverSecondsLeft();
    const int e = effectiveFeatureRow(row);
    if (e < 0) return kFeatureNone;
    // River steps belong to the machine actually played, so the index comes from the row itself
    // and not from the effective row e.
    const int machine = machineIndexForRow(row);
    // The tests on machine and _cData must stay ahead of the array access, which they guard. The
    // index e was checked above.
    if (left > 0 && locationTable[e].reelRows == 4 && locationMinBetStep[e] > 0 && machine >= 0 && _cData != nullptr &&
        _cData->riverAchievementsDone[machine] <= 10) {
        return kFeatureRiver;
    }
    // The features repeat every seven rows: row 9 leaves 2 and shows the mystery gift, while the
    // remainders 1, 3 and 5 have none.
    switch (e % 7) {
        case 0: return kFeatureWheel;
        case 2: return kFeatureMysteryGift;
        case 4: return kFeatureJackpotScratch;
        case 6: return kFeatureMoneyMeter;
        default: return kFeatureNone;
    }
}
