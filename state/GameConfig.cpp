/*
 * Fills the math settings of the player's record. loadGameConfig resets a record that is not yet
 * initialized, lays the values of the bundled plist over what the record holds, and last derives
 * the length of the current stage. The order matters: the reset wipes the whole record, so it must
 * come before the file's values, and the stage length can depend on a value the file changes. A
 * key the plist lacks keeps the record's present value, which on a later call need not be the
 * default.
 */
#include "state/GameConfig.h"
#include "state/Numbers.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Value.h"
#include "state/GameData.h"

namespace {

// The spins of a stage by level index; from level index 5 on the configured length.
constexpr int32_t kStageLengths[] = {8, 12, 16, 20, 25};

// Level index 0 gives 8 spins, 4 gives 25, and 5 gives the configured length. A negative level
// counts as 0, so it can't index before the table.
int32_t stageLengthFor(int32_t level, int32_t configured) {
    if (level < 0) return kStageLengths[0];
    if (level < static_cast<int32_t>(std::size(kStageLengths))) return kStageLengths[level];
    return configured;
}


// Converting a double beyond float's range is undefined in C++, so larger magnitudes, infinities
// included, are pinned first: 1e300 becomes FLT_MAX.
float asFloat(const engine::Value& v) {
    double d = v.asDouble();
    if (d > FLT_MAX) return FLT_MAX;
    if (d < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(d);
}

void applyFirstRunDefaults(GameData& d) {
    // The whole record, the results the loading scene has just read from the local preferences
    // ("bscr", "ksr", "jpcr") included.
    d = GameData{};

    d.stageLength = 33;
    d.noLossToSwitch = 100;
    d.orbBonusPerStage = 25;
    d.moneyForSwitchBackRange = 0.2;
    d.moneyForSwitchBackMinimum = 0.1;
    d.endSpinCountMin = 15.0;
    d.endSpinCountMinRange = 5.0;
    d.numNoLosses2SwitchEndMin = 10;
    d.numNoLosses2SwitchEndRange = 20;
    d.luckLastPlace = 99;

    // The reset left the history empty, so kCapacity appends fill it exactly and push no entry
    // out.
    for (int i = 0; i < lrHistoryType::kCapacity; ++i) {
        d.luckHistory.append(engine::Random::uniform() > 0.5 ? 1 : 0);
    }
    // Must follow the reset, which clears the flag; once set, later loadGameConfig calls skip
    // these defaults.
    d.initialized = true;

    for (bool& unlocked : d.locationUnlocked) unlocked = false;
    d.locationUnlocked[0] = true;
    d.locationUnlocked[20] = true;
    d.level = 0;

    d.betStats.emplace();
    d.achievementUnlockLvl.emplace();
    d.questInfo.emplace();
}

// Walks an array of arrays: an empty (or non-array) element takes no row; rows and values
// beyond the record's capacity are ignored.
template <typename Store>
void readRows(const engine::ValueMap& config, const std::string& key, int maxRows, int maxValues, Store store) {
    const engine::ValueVector& rows = engine::valueForKey(config, key).asValueVector();
    int row = 0;
    for (const engine::Value& element : rows) {
        const engine::ValueVector& values = element.asValueVector();
        if (values.empty()) continue;
        if (row >= maxRows) {
            engine::log("%s: %s holds more than %d rows; the rest is ignored", kGameConfigFile, key.c_str(), maxRows);
            break;
        }
        if (static_cast<int>(values.size()) > maxValues) {
            engine::log("%s: row %d of %s holds more than %d values; the rest is ignored", kGameConfigFile, row,
                        key.c_str(), maxValues);
        }
        for (int i = 0; i < static_cast<int>(values.size()) && i < maxValues; ++i) store(row, i, values[i]);
        // Only a non-empty element gets here, so [[], [5, 6], [7]] puts 5 and 6 in row 0 and 7 in
        // row 1. Places a short row doesn't reach keep their old values.
        ++row;
    }
}

void applyConfiguration(GameData& d, const engine::ValueMap& config) {
    readRows(config, "SymbolsConfig", GameData::kPayoutSymbols, GameData::kPayoutCounts,
             [&d](int row, int i, const engine::Value& v) { d.symbolPayouts[row][i] = asFloat(v); });

    // Configuration 0 uses the plain key, the others "ReelConfig:1" to "ReelConfig:3".
    for (int k = 0; k < GameData::kReelConfigs; ++k) {
        std::string key = "ReelConfig";
        if (k > 0) key += ":" + std::to_string(k);
        readRows(config, key, GameData::kReelConfigRows, GameData::kReelCount,
                 [&d, k](int row, int i, const engine::Value& v) { d.reelConfigs[k][row][i] = clampToInt32(v.asDouble()); });
    }

    if (engine::hasKey(config, "Bet")) d.credits = engine::valueForKey(config, "z_value").asDouble();

    // Applies a value only when its key is present. Keys are matched exactly as spelled below, so
    // respelling one here but not in the plist would silently leave its field unchanged.
    auto number = [&config](const char* key, auto apply) {
        if (engine::hasKey(config, key)) apply(engine::valueForKey(config, key));
    };
    number("noLossToSwitch", [&d](const engine::Value& v) { d.noLossToSwitch = clampToInt32(v.asDouble()); });
    number("orbBonusPerStage", [&d](const engine::Value& v) { d.orbBonusPerStage = clampToInt32(v.asDouble()); });
    number("stageLenght", [&d](const engine::Value& v) { d.stageLength = clampToInt32(v.asDouble()); });
    number("_MONEYFORSWITCHBACKRANGE", [&d](const engine::Value& v) { d.moneyForSwitchBackRange = v.asDouble(); });
    number("_MONEYFORSWITCHBACKMINIMUM", [&d](const engine::Value& v) { d.moneyForSwitchBackMinimum = v.asDouble(); });
    number("_ENDSPINCOUNTMIN", [&d](const engine::Value& v) { d.endSpinCountMin = v.asDouble(); });
    number("_ENDSPINCOUNTMINRANGE", [&d](const engine::Value& v) { d.endSpinCountMinRange = v.asDouble(); });
    number("_NUMNOLOSSESS2SWITCHENDMIN", [&d](const engine::Value& v) { d.numNoLosses2SwitchEndMin = v.asInt(); });
    number("_NUMNOLOSSESS2SWITCHENDRANGE", [&d](const engine::Value& v) { d.numNoLosses2SwitchEndRange = v.asInt(); });
}

}  // namespace

void loadGameConfig() {
    configLoaded = true;
    if (_cData == nullptr) return;
    GameData& d = *_cData;

    if (!d.initialized) applyFirstRunDefaults(d);

    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(kGameConfigFile);
    if (path.empty()) {
        engine::log("%s not found; the math configuration keeps its defaults", kGameConfigFile);
    } else {
        applyConfiguration(d, files->getValueMapFromFile(path));
    }

    // A fresh record without a file gets 8 here, not the default 33, because its level index is 0.
    d.stageNextCount = stageLengthFor(d.level, d.stageLength);
}
