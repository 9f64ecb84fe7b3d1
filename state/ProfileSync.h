#pragma once
// The player's profile: the saved part of GameData as a JSON object, uploaded hex-encoded to the
// game server's setUserInfo call and read back member by member when the player is restored.
//
// One table of members serves the writer and the reader (ProfileSync.cpp), so a member is spelled
// once. The server's copy is the player's only lasting state, so nothing is uploaded before a
// restore of this run has succeeded: until then the record holds first-run values that would
// overwrite the stored profile.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Value.h"

// ---- Upload ---------------------------------------------------------------------------------

// Uploads the profile: POST ServerConfig::apiUrl("setUserInfo") with the form
//   id=<facebookId>&vipLevel=%d&vipPoint=%d&level=<level + 1>&credit=%f&profile=<hex>
// (every value percent-encoded). Fire-and-forget: no answer is read, nothing is retried.
// Does nothing (one log line) while _cData is null or no restore has succeeded in this run
// (profileRestored). Refills an empty luck history in the record, as the profile needs six
// outcomes. The random generators are not re-seeded here.
void saveUserInfo();

// The uploads saveUserInfo has sent since the program started.
extern unsigned long profileUploadsSent;

// The profile object of the current record (steps of the upload before printing). Refills an
// empty luck history in the record with six draws of the dSFMT generator.
engine::ValueMap buildProfileMap();
// The profile printed as JSON text (JSONConverter's formatted print); empty when printing fails.
std::string profileJsonText();
// Every byte of the text as two upper-case hexadecimal digits.
std::string hexEncode(std::string_view text);
// The setUserInfo form for a profile JSON text, from the record and facebookId.
std::string userInfoFormBody(std::string_view profileJson);

// A restore of this run has succeeded (the server's profile, or the server's word that the player
// has none yet, is in the record), so the record may be uploaded. Set by the restore; the loading
// scene's own user-info handler sets it through NetworkLayer::updateFromDocument too.
extern bool profileRestored;

// ---- Restore --------------------------------------------------------------------------------

// The profile member "locationIndex" of the last restore (0..24); the current locationIndex is
// not changed by a restore.
extern int lastLocationIndex;

// The scratch tier of the current level: the number of the thresholds 8, 13, ..., 298, 299 that
// are at most GameData::level + 1 (0..60). 0 while _cData is null.
int scratchTierForLevel();

// How a "profile" text turned out.
enum class ProfileDecodeResult {
    Applied,       // a JSON object (possibly empty) was decoded and its members applied
    NotDecodable,  // not hexadecimal text of a JSON object: nothing applied
};

// Decodes the hex text of "profile" (pairs of hex digits in either case; an odd last digit is
// ignored; the text ends at a pair that is not hexadecimal or decodes to a zero byte), parses
// it as JSON and applies an object's members to _cData. Any length is decoded.
ProfileDecodeResult applyProfileHex(std::string_view hex);

// Applies a decoded profile object to _cData by the reading rules: every member is type-checked
// (a member of another kind counts as absent), counts and indexes from outside are clamped into
// their ranges (level-like indexes, the luck-history count, the reel configuration), lists are
// read up to the record's capacity, and the jackpots are rebuilt from their minimums. Sets
// gameCount to 0. Does nothing while _cData is null.
void applyProfileMembers(const engine::ValueMap& profile);

// Every row's jackpot tiers back to their minimums with status 2 (active), rows without a
// machine included: what a restore does when the server holds no profile yet.
void resetAllJackpotsToMinimum();

// Machine unlocks after a restored level: sets GameData::locationUnlocked for every machine
// whose unlock rule the record now meets; never clears one.
void applyLocationUnlocks();

// Whether the achievements of a machine kind are complete. The achievements screen sits above
// the game state and registers its test at start-up; until then no machine's achievements count
// as complete.
using AchievementDoneFunction = bool (*)(int machineKind);
void setAchievementDoneFunction(AchievementDoneFunction function);
