#pragma once
// First-run defaults and the math configuration of the slot machines.

// The configuration file that comes with the app, looked up in the resource search paths.
inline constexpr const char* kGameConfigFile = "final_10_19.plist";

// Sets configLoaded. While GameData::initialized is false, first puts _cData into its
// first-run state (the whole record cleared, the defaults, six random luck outcomes, rows 0
// and 20 unlocked, empty statistics, achievement and quest maps); the results of the last
// bonus spin, kill-streak check and jackpot spin are cleared with the rest. Then, on every call,
// reads the math configuration from kGameConfigFile; a missing file or key leaves its field
// as it was. Does nothing more while _cData is null.
void loadGameConfig();
