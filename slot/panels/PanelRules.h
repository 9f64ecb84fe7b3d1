#pragma once
// The rules of the panels above the reels, as functions of their inputs: the side-feature panel's
// mode and bet rule, the river achievement tables, the progressive jackpot's growth tick and bet
// rule, the jackpot-frenzy countdown and its end, the last-winner answer of the game server and
// the file a winner's or player's photo is kept in.
//
// The panels (BonusTopPanel, JackpotPanel, JackpotFrenzy) call these; tests call them directly.
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "daily/RiverRules.h"

struct GameData;

namespace panels {

// ---- text helpers ----------------------------------------------------------------------------------

// Characters (UTF-8 code points) of a text.
size_t textLength(std::string_view text);
// The scale that fits a text of more than maxChars characters into maxChars: maxChars / length;
// 1 for a text of at most maxChars characters.
float fitScale(std::string_view text, size_t maxChars);
// ASCII letters in upper case (other bytes unchanged).
std::string upperCase(std::string_view text);
// A winner's name for the panels: a name of more than 9 characters becomes its first 9 followed
// by "...".
std::string shortenedWinnerName(std::string_view name);

// ---- the side-feature panel --------------------------------------------------------------------------

// BonusTopPanel::mode: 1 mystery gift, 2 jackpot scratcher, 3 money meter, 4 river challenge,
// 0 the Zurid uz Irizer (the wheel, and any other feature).
int bonusTopPanelMode(int feature);
// The panel picture of a mode.
const char* bonusTopPanelImage(int mode);
// The lowest stake that plays for a machine's side feature: the bet-ladder stake of the third of
// the row's five feature bet indexes; 0 for a row outside the table.
double sideFeatureMinimumBet(int row);
// The bet plays for a feature (or the jackpot) whose minimum bet is `minimum`.
inline bool betPlaysFor(double selectedBet, double minimum) { return selectedBet >= minimum; }

// The river achievements (their tables are the river challenge's, daily/RiverRules.h).
constexpr int kRiverAchievementCount = kRiverStepCount;
// The achievement type of the current step when `done` steps are done; -1 when the machine has
// done all ten (or the count is outside 0..9), so that no table is read past its end.
int riverAchievementForDoneCount(int done);
// The title of the current river step: its text in upper case; empty once all ten are done.
std::string riverTitleForDoneCount(int done);

// ---- the progressive jackpot -------------------------------------------------------------------------

// The current bet plays for the machine's jackpot: it is at least the third of the machine's five
// jackpot bet values. False for a row outside the table.
bool jackpotBetPlays(const GameData& d, int row);
// The minimum bet of the jackpot panel (the third jackpot bet value); 0 outside the table.
double jackpotMinimumBet(const GameData& d, int row);
// One growth tick of dt seconds over every machine with a positive jackpot status: all three
// tiers grow by dt x the machine's increment rate, except those of `frozenRow` (the machine whose
// jackpot is being paid out; -1 for none); then every tier above its trigger (the frozen machine's
// too) restarts at its minimum.
void jackpotTick(GameData& d, double dt, int frozenRow);
// A "targetValue" of the winner answer: the three triggers of the row become v / 3, v and 3 v.
void applyJackpotTarget(GameData& d, int row, double v);
// A jackpot tier value of the row, 0 outside the table.
double jackpotValueAt(const GameData& d, int tier, int row);

// ---- the jackpot-frenzy countdown ---------------------------------------------------------------------

// Seconds from the local time to 23:59:59: 86,399 - (hour x 3,600 + minute x 60 + second).
int secondsToMidnight(const struct tm& localTime);
// "%02d:%02d:%02d" of hours, minutes and seconds of a number of seconds (0 for a negative count).
std::string clockText(int seconds);
// The frenzy that PLAY NOW switches on lasts until the midnight its countdown counts to. These
// keep that moment (seconds since the epoch on the engine clock; 0: none) and end the frenzy
// once it has passed: GameData::jackpotFrenzyOn is cleared and true is returned.
void setJackpotFrenzyEnd(double endTime);
double jackpotFrenzyEnd();
bool expireJackpotFrenzy(GameData& d, double now);

// ---- the last-winner answer ("getWinner") -------------------------------------------------------------

enum class PhotoField { Absent, Url, Null };

// What the panels take of a winner answer. Every member is read with its kind checked; one of
// another kind counts as absent.
struct WinnerAnswer {
    bool accepted = false;      // parsed, a JSON object, "flag" not 0, and "winner" a text
    std::string winnerId;
    bool hasName = false;
    std::string name;           // the shortened name, or "guest" + id when the server sent null
    bool hasAmount = false;
    double amount = 0;
    PhotoField photo = PhotoField::Absent;
    std::string photoUrl;
    bool hasTargetValue = false;
    double targetValue = 0;
};
WinnerAnswer parseWinnerAnswer(std::string_view body);

// ---- photos in the writable path -----------------------------------------------------------------------

// Whether an id from the game server can name a photo file: a non-empty name of at most 200 bytes
// without path separators ('/', '\\') or control characters, so that id + ".jpg" is a plain file
// of the writable path and cannot leave it.
bool isSafePhotoName(std::string_view id);
// The full path of a player's or winner's photo (writable path + id + ".jpg"); empty for an id
// that isSafePhotoName refuses.
std::string photoPathFor(std::string_view id);
// Whether a downloaded body is to be taken as a picture: not empty, not JSON, not beginning with
// "GIF" nor with a JSON error object's start ({"error).
bool isPictureBody(const std::vector<char>& body);
// Decodes a picture body and saves it as the photo of the id (converted to RGB), through a
// temporary file renamed into place; false (nothing written) for a refused id or a body that
// does not decode.
bool savePhoto(const std::vector<char>& body, std::string_view id);

}  // namespace panels
