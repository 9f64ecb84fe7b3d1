// The friend zone's rules: what a gift is worth by kind and level, the VIP factor and the send
// amount, the server's lists as the cells read them, the list's slots and snap, the name's scale.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

#include "lobby/FriendGiftRules.h"

namespace {

TEST(FriendGiftRulesTest, AmountsByKindAndLevel) {
    struct Case {
        int kind, level, amount;
    } cases[] = {
        {kFriendGiftXp, 0, 300},     {kFriendGiftXp, 4, 1300},    {kFriendGiftXp, 54, 100000},
        {kFriendGiftXp, 60, 100000}, {kFriendGiftCoins, 0, 800},  {kFriendGiftCoins, 1, 800},
        {kFriendGiftCoins, 2, 1200}, {kFriendGiftCoins, 64, 19800}, {kFriendGiftCoins, 65, 20000},
        {kFriendGiftCoins, 299, 20000}, {kFriendGiftBank, 0, 1600}, {kFriendGiftBank, 64, 39600},
        {kFriendGiftIdol, 65, 40000}, {kFriendGiftIdol, 2, 2400},  {kFriendGiftCoins, -5, 800},
        {7, 10, 0},                  {0, 10, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(friendGiftAmount(c.kind, c.level), c.amount) << "kind " << c.kind << " at level " << c.level;
}

TEST(FriendGiftRulesTest, RewardAndSendAmountWithTheVipFactorInSinglePrecision) {
    // Store bonus percents: 0, 15, 35, ... 200 for VIP levels 0..9, clamped outside.
    struct Reward {
        int amount, vip, reward;
    } rewards[] = {
        {100000, 0, 100000}, {100000, 1, 115000}, {100000, 9, 300000}, {100000, 42, 300000},
        {100000, -3, 100000}, {1300, 1, 1495},  // in double precision 1494
        {800, 2, 1080},
    };
    for (const Reward& r : rewards)
        EXPECT_EQ(friendGiftReward(r.amount, r.vip), r.reward) << r.amount << " at VIP " << r.vip;
    struct Send {
        int level, vip, amount;
    } sends[] = {
        {0, 0, 5000}, {1, 0, 7500}, {2, 0, 12500}, {3, 0, 25000}, {200, 0, 25000}, {0, 2, 6750}, {3, 9, 75000},
    };
    for (const Send& s : sends)
        EXPECT_EQ(friendGiftSendAmount(s.level, s.vip), s.amount) << "level " << s.level << " VIP " << s.vip;
}

rapidjson::Document parsed(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    return doc;
}

TEST(FriendGiftRulesTest, ListsSkipBadEntriesAndStopAtFifty) {
    // Entry 2 lacks its name, entry 3's id is a number: both skipped.
    auto friends = readFriendEntries(parsed(
        R"({"flag":1,"count":4,"id1":"a","name1":"A","id2":"b","id3":3,"name3":"C","id4":"d","name4":"D"})"));
    ASSERT_EQ(friends.size(), 2u);
    EXPECT_EQ(friends[1].id, "d");
    EXPECT_TRUE(readFriendEntries(parsed(R"({"flag":1,"count":"2","id1":"a","name1":"A"})")).empty());

    std::string sixty = R"({"flag":60,"count":60)";
    for (int j = 1; j <= 60; ++j) {
        const std::string n = std::to_string(j);
        sixty += ",\"id" + n + "\":\"f" + n + "\",\"name" + n + "\":\"F\",\"sender" + n + "\":\"f" + n + "\",\"gift" + n +
                 "\":2";
    }
    sixty += "}";
    EXPECT_EQ(readFriendEntries(parsed(sixty)).size(), 50u);

    // Gift 2 of kind 7, gift 3 with a text id, gift 4 without a sender: skipped.
    auto gifts = readGiftEntries(
        parsed(R"({"flag":5,"sender1":"s1","id1":11,"name1":"N1","gift1":4,)"
               R"("sender2":"s2","id2":12,"name2":"N2","gift2":7,)"
               R"("sender3":"s3","id3":"13","name3":"N3","gift3":2,)"
               R"("id4":14,"name4":"N4","gift4":2,)"
               R"("sender5":"s5","id5":15,"name5":"N5","gift5":1})"),
        5);
    ASSERT_EQ(gifts.size(), 2u);
    EXPECT_EQ(gifts[0].kind, kFriendGiftIdol);
    EXPECT_EQ(gifts[0].id, 11);
    EXPECT_EQ(gifts[1].sender, "s5");
    EXPECT_TRUE(readGiftEntries(parsed(R"({"flag":1,"sender1":"s","id1":1,"name1":"n","gift1":2})"), 0).empty());
    EXPECT_EQ(readGiftEntries(parsed(sixty), 60).size(), 0u);  // "id%d" is text there
}

TEST(FriendGiftRulesTest, SlotsSnapAndNameScale) {
    // H 600, h 92: the slots at 456 - (i + 0.5) 92.
    EXPECT_FLOAT_EQ(friendCellY(0, 600, 92), 410);
    EXPECT_FLOAT_EQ(friendCellY(2, 600, 92), 226);
    // Dragged down 30 past the top slot's y: back up; dragged up past the third slot: back down.
    EXPECT_FLOAT_EQ(friendListSnapOffset(380, 380 - 3 * 92, 600, 92), 30);
    EXPECT_FLOAT_EQ(friendListSnapOffset(600, 600 - 3 * 92, 600, 92), 226 - (600 - 3 * 92));
    EXPECT_FLOAT_EQ(friendListSnapOffset(500, 226, 600, 92), 0);
    EXPECT_FLOAT_EQ(giftSenderNameScale("Fifteen chars!!"), 0.4f);
    EXPECT_FLOAT_EQ(giftSenderNameScale("A name of twenty ch."), 0.3f);
}

}  // namespace
