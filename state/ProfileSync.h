#pragma once
// The player's profile: the saved part of GameData as a JSON object, uploaded hex-encoded to the
// game server's setUserInfo call and read back member by member when the player is restored.
//
// One table of members serves the writer and the reader (ProfileSync.cpp), so a member is spelled
// once. The server's copy is the player's only lasting state, so nothing is uploaded before a
// restore of this run has succeeded: until then the record holds first-run values that would
// overwrite the stored profile.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/Value.h"

// ---- Upload ---------------------------------------------------------------------------------

// Uploads the profile: POST ServerConfig::apiUrl("setUserInfo") with the form
//   id=<facebookId>&vipLevel=%d&vipPoint=%d&level=<level + 1>&credit=%f&profile=<hex>
// (every value percent-encoded). The form is built from the record at the call; the upload
// queue then sends it:
// - At most one setUserInfo request is in flight. A profile saved meanwhile waits, replacing any
//   profile already waiting, so the server always ends up with the newest one.
// - An upload has failed when no answer came, the server answered with an HTTP error, or its
//   answer is not a JSON object whose integer "flag" is non-zero (a refusal). A failed upload is
//   sent again after a pause, a bounded number of times in a row (setProfileUploadRetryPolicy);
//   a newer profile saved meanwhile goes in its place.
// - Once the repeats are used up the profile stays unsent: the player is told (the network
//   warning, SaveNotice::NetworkWarning) and the next saveUserInfo tries afresh.
// Does nothing (one log line) while _cData is null or no restore has succeeded in this run
// (profileRestored). Refills an empty luck history in the record, as the profile needs six
// outcomes. The random generators are not re-seeded here.
void saveUserInfo();

// The profiles saveUserInfo has taken for upload since the program started (each one is sent,
// or replaced by a newer one while it waits).
extern unsigned long profileUploadsSent;

// How the uploads stand.
struct ProfileUploadStatus {
    bool busy = false;     // a request in flight, or a profile waiting for one or for a repeat
    bool unsent = false;   // the repeats were used up: the newest profile is not on the server
    int failuresInARow = 0;
    bool serverCreditsKnown = false;
    double serverCredits = 0;  // the credits of the last profile the server took, or of the restore
};
ProfileUploadStatus profileUploadStatus();

// Failed uploads in a row before the queue gives up, and the pause before each repeat (engine
// clock, counted while the main-thread queue is drained).
void setProfileUploadRetryPolicy(int maxRepeats, double pauseSeconds);
inline constexpr int kDefaultUploadRepeats = 5;
inline constexpr double kDefaultUploadPause = 2.0;

// Forgets every upload in flight or waiting and the status (a new start of the game); answers
// and repeats still owed to the old ones change nothing.
void resetProfileUploads();

// ---- Telling the player --------------------------------------------------------------------

enum class SaveNotice {
    NetworkWarning,         // the newest profile could not be uploaded
    ProgressCannotBeSaved,  // the server's copy could not be restored; nothing is uploaded over it
};
inline constexpr const char* kNetworkWarningText = "Network Connection Error!\nTry again later.";
inline constexpr const char* kProgressNotSavedText = "Your progress cannot be saved:\nthe saved game could not be read.";
// The text the player is shown for a notice.
const char* saveNoticeText(SaveNotice notice);

// The screens (or the headless player) show the notices through this function; until one is set
// a notice is only logged.
using SaveNoticeFunction = std::function<void(SaveNotice)>;
void setSaveNoticeFunction(SaveNoticeFunction function);
// Logs the notice and hands it to the notice function.
void tellPlayer(SaveNotice notice);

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
// Sets profileRestored and notes the record's credits as the server's.
void markProfileRestored();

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
