#pragma once
// Small helpers that screens all over the game call: number and countdown texts, the asset paths
// of the current location, and the weekday-event tests.
#include <ctime>
#include <string>
#include <string_view>

// ---- Texts ----------------------------------------------------------------------------------

// The value as "%0.0f" text; from 1000 up (tested on the value itself, before rounding) with a
// "," before every group of three digits from the right. 999.5 gives "1000", -25000 "-25000".
std::string numberWithCommas(double value);

// Seconds as countdown text: "%dd %02dh %02dm %02ds" from one day up, else hours, minutes and
// seconds joined by the separator ("%d%s%02d%s%02d"; 3725 with ":" gives "1:02:05").
// Nothing is clamped: a negative count gives negative fields.
std::string formatCountdown(double seconds, std::string_view separator = ":");

// ---- Sound ----------------------------------------------------------------------------------

// Plays a sound effect through the engine's audio engine (pitch 1, pan 0, gain 1), looping when
// asked, and returns its effect id; while sfxOff is set plays nothing and returns -1 (all bits
// set). Callers that loop an effect keep the id to stop it.
unsigned int playEffect(const std::string& path, bool loop = false);

// ---- Particles ------------------------------------------------------------------------------

namespace engine {
class ParticleSystemQuad;
}

// The engine's quad particle system from the particle property list at path, set to remove
// itself from its parent once its emission has finished. It carries one reference for the caller
// on top of its autorelease one: it outlives its self-removal until the caller releases it. A
// missing file gives an empty system, which finishes at once.
engine::ParticleSystemQuad* makeParticle(const std::string& path);

// ---- Asset paths of the current location (row locationIndex) --------------------------------

// The asset folder number of a row: its MachineKind + 1; 0 for an empty row or a row outside
// the table.
int locationAssetFolderNumber(int row);

// "Location_%d/%s" with the current location's folder number and the file name.
std::string locationAssetPath(std::string_view file);
// "Location_%d/games/bonusgame/%s".
std::string bonusGameAssetPath(std::string_view file);
// "Location_%d/games/luck/%s".
std::string luckAssetPath(std::string_view file);
// "Location_%d/ReelSymbols_3.%s" while playlinesCount is 3, else "Location_%d/ReelSymbols.%s".
std::string reelSymbolsSheetPath(std::string_view extension);

// The file name of a machine's character picture: "character_%02d_%s.png" with the machine
// number (a row's id + 1) and "lock" or "unlock".
std::string characterImageFileName(int machineNumber, bool locked);
// The world folder path of that picture: "World%d/%s" with the world of the machine's row
// (row / 5 + 1; world 1 when no row holds the machine).
std::string characterWorldImagePath(int machineNumber, bool locked);
// The path of a machine's character picture: "characters/<file name>" when the engine's file
// utilities find that file, else the world folder path above (not tested for existence).
std::string characterImagePath(int machineNumber, bool locked = false);

// ---- Local time and the weekday events ------------------------------------------------------
// GameData keeps the local time and the weekday numbers (0 Sunday .. 6 Saturday); the wrappers
// that read them live with the game state and call these.

// The local time of now, read through the engine clock (what updateLocalTime stores).
struct tm localTimeNow();

// Seconds from the local time to 23:59:59 of the same day when its weekday is the given one
// (86399 at 00:00:00, 0 at 23:59:59); -1.0 on any other day, also for a weekday outside 0..6.
double weekdaySecondsLeft(const struct tm& localTime, int weekday);

// The wheel-event day (GameData::mondaySlot) and the lightening day (GameData::sundaySlot).
double wheelDaySecondsLeftAt(const struct tm& localTime, int mondaySlot);
double lighteningSecondsLeftAt(const struct tm& localTime, int sundaySlot);

// 3 (kFeatureJackpotScratch) when the weekday is one of the two jackpot-frenzy days
// (GameData::tuesdaySlot, GameData::fridaySlot), else -1.
int jackpotFrenzyMultiplierAt(const struct tm& localTime, int tuesdaySlot, int fridaySlot);
