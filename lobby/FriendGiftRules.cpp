/*
 * Works out gift amounts from kind, level and VIP level, reads the friend and gift lists out of
 * the server's JSON, and computes list positions and the name scale. The functions keep no state
 * between calls. The two readers drop a bad entry and keep the rest, and the gift reader lets
 * through only the kinds that the picture table and friendGiftAmount cover.
 */
#include "lobby/FriendGiftRules.h"

#include <algorithm>
#include <cstdio>

#include "catalogue/Rules.h"
#include "lobby/SocialRules.h"

// The header's extern declaration gives this const array external linkage. The index is kind - 1,
// so kind 3 reads entry 2, and a kind must pass isFriendGiftKind before it is used here.
const char* const giftName[4] = {"HigherBet_orb_01.png", "gift/FrendZone_coins.png", "gift/FrendZone_iap_normal.png",
                                 "gift/FrendZone_idol_normal.png"};

namespace {

constexpr int kXpAmounts[55] = {300,   300,   400,   400,   1300,  2200,  3100,  4000,  4950,  5950,  7000,
                                8100,  9250,  10450, 11700, 13000, 14350, 15750, 17200, 18700, 20250, 21850,
                                23500, 25200, 26950, 28750, 30600, 32500, 34450, 36450, 38500, 40600, 42750,
                                44950, 47200, 49500, 51850, 54250, 56700, 59200, 61750, 64350, 67000, 69700,
                                72450, 75250, 78100, 81000, 83950, 86950, 90000, 93100, 96250, 99450, 100000};
constexpr int kCoinEntries = 66;

// The ends are fixed and the middle is linear: indexes 0 and 1 give 800, 2 gives 600 + 600 = 1200,
// 64 gives 19800, and 65 or more gives 20000.
int coinAmount(int index) {
    if (index <= 1) return 800;
    if (index >= kCoinEntries - 1) return 20000;
    return 600 + 300 * index;
}

// Builds the numbered member name, such as "id7", and leaves out untouched when the member is
// missing or not a string.
bool stringAt(const rapidjson::Value& answer, const char* format, int j, std::string& out) {
    char name[32];
    std::snprintf(name, sizeof name, format, j);
    auto it = answer.FindMember(name);
    if (it == answer.MemberEnd() || !it->value.IsString()) return false;
    out.assign(it->value.GetString(), it->value.GetStringLength());
    return true;
}

bool intAt(const rapidjson::Value& answer, const char* format, int j, int& out) {
    char name[32];
    std::snprintf(name, sizeof name, format, j);
    auto it = answer.FindMember(name);
    if (it == answer.MemberEnd() || !it->value.IsInt()) return false;
    out = it->value.GetInt();
    return true;
}

}  // namespace

bool isFriendGiftKind(int kind) { return kind >= kFriendGiftXp && kind <= kFriendGiftIdol; }

int friendGiftAmount(int kind, int levelIndex) {
    const int index = std::max(0, levelIndex);
    switch (kind) {
        // 54 is the table's last index, so higher levels stay at 100000.
        case kFriendGiftXp: return kXpAmounts[std::min(index, 54)];
        case kFriendGiftCoins: return coinAmount(index);
        case kFriendGiftBank:
        case kFriendGiftIdol: return 2 * coinAmount(index);
        default: return 0;
    }
}

// The cast drops the fraction: 4950 at a factor of 1.25 is 6187.5 and pays 6187.
int friendGiftReward(int amount, int vipLevel) {
    return static_cast<int>(static_cast<float>(amount) * vipStoreFactor(vipLevel));
}

int friendGiftSendBase(int levelIndex) {
    if (levelIndex <= 0) return 5000;
    if (levelIndex == 1) return 7500;
    if (levelIndex == 2) return 12500;
    return 25000;
}

// With a bonus of 10 percent at level index 2 this gives 12500 + 1250 = 13750.
int friendGiftSendAmount(int levelIndex, int vipLevel) {
    const float b = static_cast<float>(friendGiftSendBase(levelIndex));
    const float p = static_cast<float>(vipBenefitFor(vipLevel).storeBonusPercent);
    return static_cast<int>(b + (b * p) / 100.0f);
}

std::vector<FriendEntry> readFriendEntries(const rapidjson::Value& answer) {
    std::vector<FriendEntry> friends;
    if (!answer.IsObject()) return friends;
    int count = 0;
    // "count" has no placeholder, so the 0 is ignored. A negative count passes but leaves the loop
    // with nothing to read.
    if (!intAt(answer, "count", 0, count)) return friends;
    count = std::min(count, kFriendListCap);
    for (int j = 1; j <= count; ++j) {
        FriendEntry entry;
        if (stringAt(answer, "id%d", j, entry.id) && stringAt(answer, "name%d", j, entry.name))
            friends.push_back(std::move(entry));
    }
    return friends;
}

std::vector<GiftEntry> readGiftEntries(const rapidjson::Value& answer, int count) {
    std::vector<GiftEntry> gifts;
    if (!answer.IsObject()) return gifts;
    count = std::min(count, kFriendListCap);
    for (int j = 1; j <= count; ++j) {
        GiftEntry entry;
        if (!stringAt(answer, "sender%d", j, entry.sender) || !intAt(answer, "id%d", j, entry.id) ||
            !stringAt(answer, "name%d", j, entry.name) || !intAt(answer, "gift%d", j, entry.kind) ||
            !isFriendGiftKind(entry.kind))
            continue;
        gifts.push_back(std::move(entry));
    }
    return gifts;
}

// With a list 400 high and cells 100 high, cells 0, 1 and 2 sit at 254, 154 and 54.
float friendCellY(int index, float listHeight, float cellHeight) {
    return 0.76f * listHeight - (static_cast<float>(index) + 0.5f) * cellHeight;
}

// In that same list top is 254 and bottom 54: a first cell at 200 gives +54, a last cell at 100
// gives -46. The first cell is tested first, so it wins when both are off.
float friendListSnapOffset(float firstY, float lastY, float listHeight, float cellHeight) {
    const float top = 0.76f * listHeight - 0.5f * cellHeight;
    if (firstY < top) return top - firstY;
    const float bottom = 0.76f * listHeight - 2.5f * cellHeight;
    if (lastY > bottom) return bottom - lastY;
    return 0;
}

float giftSenderNameScale(const std::string& name) {
    // Counts code points, not bytes, so accented letters count once. 16 characters give 0.375, and
    // 6 / 15 is 0.4, so the scale has no jump at the limit.
    const size_t length = codePointCount(name);
    return length > 15 ? 6.0f / static_cast<float>(length) : 0.4f;
}
