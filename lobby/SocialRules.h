#pragma once
// The rules of the social screens that take their inputs: where a login result goes, how many
// invite ids are read, the names sent to the server, the nickname as it is typed, which downloads
// are pictures, the player's picture files and the lobby's invented jackpot winners.
#include <functional>
#include <optional>
#include <string>
#include <vector>

// ---- login results ----

enum class SocialLoginTarget { None, Lobby, Profile, SlotScreen };

// A login result of the social plug-in, by its origin: 0..10 the lobby, else the profile screen
// (else nobody); 11..19 the slot screen; any other origin nobody.
SocialLoginTarget pluginLoginTarget(int origin, bool lobbyOpen, bool profileOpen, bool slotOpen);
// A login result of the Java side, by its index: 1..10 the lobby, 11..19 the slot screen; 0 and
// every other index nobody.
SocialLoginTarget javaLoginTarget(int index, bool lobbyOpen, bool slotOpen);

// The elements of an invite result that are read: the count it gives, within the array.
int invitedIdsToRead(int count, int arrayLength);

// ---- texts sent to the server ----

// The name with every " " replaced by "_".
std::string underscoredName(std::string name);

// ---- the nickname field ----

// Characters (code points) of a UTF-8 text.
size_t codePointCount(const std::string& text);
// The nickname after the keyboard inserted text: appended while the name is shorter than
// kNicknameTypedLimit characters (a paste is cut to kNicknamePasteBytes bytes, at a character
// boundary), else unchanged.
inline constexpr size_t kNicknameTypedLimit = 15;
inline constexpr size_t kNicknamePasteBytes = 64;
std::string nicknameAfterInsert(const std::string& current, const std::string& inserted);
// The nickname without its last character.
std::string nicknameAfterDelete(const std::string& current);
// The name label's scale: 11 / length above 11 characters, else 1.
float nameLabelScale(const std::string& name);

// ---- downloads ----

// A body that is a picture: not empty, not JSON (an error object) and not a GIF.
bool looksLikePicture(const std::vector<char>& body);

// The player's picture in the writable directory: "mainPhoto.jpg" when it exists, else
// "mainPhoto1.jpg" when that exists, else "".
std::string currentPlayerPhoto();
// Saves a downloaded picture under the other of the two names (the old file deleted); the path
// written, or "" when the body is not a picture or could not be decoded or written.
std::string savePlayerPhoto(const std::vector<char>& body);

// ---- the lobby's winner banner ----

// One draw of the banner every 180 s: with next() (the 48-bit generator's next number) mod 3 equal
// to 0, "guest" followed by 10 + next() mod 5 digits, each next() mod 9 + 1; otherwise none.
std::optional<std::string> jackpotWinnerDraw(const std::function<long()>& next);
