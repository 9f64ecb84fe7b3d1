#pragma once
// The rules of the friend zone and its gift cells that take their inputs: the gift kinds and their
// pictures, the amounts a received gift pays and a sent gift carries, the server's friend and gift
// lists as the cells read them, the list's layout and its snap back, and the name label's scale.
#include <rapidjson/document.h>

#include <string>
#include <vector>

// The kind of a friend's gift.
enum FriendGiftKind : int {
    kFriendGiftXp = 1,     // experience
    kFriendGiftCoins = 2,  // credits
    kFriendGiftBank = 3,   // into the lizard bank
    kFriendGiftIdol = 4,   // received only; paid as credits
};

// The gift's picture by kind - 1.
extern const char* const giftName[4];
// Whether a kind is one of the four.
bool isFriendGiftKind(int kind);

// What a received gift of the kind is worth at the level index (GameData::level), before the VIP
// factor: the kind's table at the index, clamped to the table's ends; 0 for an unknown kind.
int friendGiftAmount(int kind, int levelIndex);
// The received gift's reward: the whole part of amount x (1 + p / 100) in single precision, p the
// store bonus percent of the VIP level (clamped to the VIP table).
int friendGiftReward(int amount, int vipLevel);
// The amount a sent gift carries: the whole part of b + (b x p) / 100 in single precision, b 5,000,
// 7,500, 12,500 at level indexes 0, 1, 2 and 25,000 from 3 on, p as above.
int friendGiftSendBase(int levelIndex);
int friendGiftSendAmount(int levelIndex, int vipLevel);

// The most entries the game reads from a friend or gift list (the server lists no more).
inline constexpr int kFriendListCap = 50;

struct FriendEntry {
    std::string id;    // the friend's social-network id
    std::string name;
};
struct GiftEntry {
    std::string sender;  // the sender's social-network id
    int id = 0;          // the server's gift id
    std::string name;    // the sender's name
    int kind = 0;        // FriendGiftKind
};

// The friends of a friend-list answer: "id%d" and "name%d" (strings) for %d = 1 .. "count"
// (at most kFriendListCap); an entry with either missing or not a string is skipped.
std::vector<FriendEntry> readFriendEntries(const rapidjson::Value& answer);
// The gifts of a gift answer: "sender%d", "name%d" (strings), "id%d" and "gift%d" (integers) for
// %d = 1 .. count (at most kFriendListCap); an entry with a member missing or of another type, or
// of a kind outside 1..4, is skipped.
std::vector<GiftEntry> readGiftEntries(const rapidjson::Value& answer, int count);

// The y of cell i (0-based) in a list of height H with cells h high: 0.76 H - (i + 0.5) h.
float friendCellY(int index, float listHeight, float cellHeight);
// How far the list moves back after a drag: to bring the first cell down to the top slot when it
// is below it, else the last cell up to the third slot when it is above it; 0 when it rests.
float friendListSnapOffset(float firstY, float lastY, float listHeight, float cellHeight);

// The scale of a friend's name in a receive cell: 0.4, or 6 / length above 15 characters.
float giftSenderNameScale(const std::string& name);
