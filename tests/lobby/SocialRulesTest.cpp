// The social screens' rules: where login results go, the invite ids read, the nickname as typed,
// which downloads are pictures, and the invented winner names.
#include <gtest/gtest.h>

#include <deque>

#include "lobby/SocialRules.h"

namespace {

using T = SocialLoginTarget;

// The cases sit at the edges of two ranges. Origins 0 to 10 go to the lobby, or to the profile
// screen when there is no lobby; 11 to 19 go only to the slot screen. If the screen is absent or
// the origin is outside both ranges, the result is dropped.
TEST(SocialRulesTest, PluginLoginResultsGoToTheScreenOfTheirOrigin) {
    struct Case {
        int origin;
        bool lobby, profile, slot;
        T expected;
    };
    const Case cases[] = {
        {0, true, true, true, T::Lobby},     {0, false, true, false, T::Profile}, {1, false, true, true, T::Profile},
        {10, true, false, false, T::Lobby},  {5, false, false, true, T::None},    {11, true, true, true, T::SlotScreen},
        {19, false, false, true, T::SlotScreen}, {14, true, true, false, T::None}, {20, true, true, true, T::None},
        {-1, true, true, true, T::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "origin " << c.origin);
        EXPECT_EQ(pluginLoginTarget(c.origin, c.lobby, c.profile, c.slot), c.expected);
    }
}

// Unlike the plug-in results, index 0 is dropped and there is no second choice of screen: index 4
// without a lobby goes nowhere even though a slot screen is there.
TEST(SocialRulesTest, JavaLoginResultsDropIndexZeroAndUnknownIndexes) {
    struct Case {
        int index;
        bool lobby, slot;
        T expected;
    };
    const Case cases[] = {
        {0, true, true, T::None},  {1, true, true, T::Lobby},        {10, true, false, T::Lobby},
        {4, false, true, T::None}, {11, true, true, T::SlotScreen}, {19, true, true, T::SlotScreen},
        {12, true, false, T::None}, {20, true, true, T::None},      {-3, true, true, T::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index);
        EXPECT_EQ(javaLoginTarget(c.index, c.lobby, c.slot), c.expected);
    }
}

// The announced count is held between 0 and the array's size: 7 announced with 3 present reads 3,
// and -2 reads none.
TEST(SocialRulesTest, InviteIdsReadStayWithinTheArray) {
    EXPECT_EQ(invitedIdsToRead(0, 3), 0);
    EXPECT_EQ(invitedIdsToRead(2, 3), 2);
    EXPECT_EQ(invitedIdsToRead(7, 3), 3);
    EXPECT_EQ(invitedIdsToRead(-2, 3), 0);
    EXPECT_EQ(invitedIdsToRead(4, 0), 0);
}

TEST(SocialRulesTest, NicknameTypingCountsCharactersNotBytes) {
    const std::string fourteen = "ééééééééééééé1";  // 14 characters, 27 bytes
    ASSERT_EQ(codePointCount(fourteen), 14u);
    const std::string fifteen = nicknameAfterInsert(fourteen, "ü");
    EXPECT_EQ(codePointCount(fifteen), 15u);
    // A 16th character typed is ignored.
    EXPECT_EQ(nicknameAfterInsert(fifteen, "x"), fifteen);
    // A paste into a shorter name is appended whole, up to 64 bytes cut at a character boundary.
    EXPECT_EQ(nicknameAfterInsert(fourteen, "Lucky Player"), fourteen + "Lucky Player");
    // Two of these make 80 bytes, of which the first 64 are kept.
    const std::string longPaste(40, 'a');
    EXPECT_EQ(nicknameAfterInsert("", longPaste + longPaste), std::string(64, 'a'));
    std::string accents;
    for (int i = 0; i < 40; ++i) accents += "é";  // 80 bytes
    const std::string cut = nicknameAfterInsert("a", accents);
    // The 64-byte limit is on the inserted text, not on the result: "a" plus 32 two-byte
    // characters comes to 65 bytes.
    EXPECT_EQ(cut, "a" + accents.substr(0, 64));
    // Delete removes the last character, whole.
    EXPECT_EQ(nicknameAfterDelete("Zoë"), "Zo");
    // Each of these characters takes three bytes, and the delete removes all three.
    EXPECT_EQ(nicknameAfterDelete("日本"), "日");
    EXPECT_EQ(nicknameAfterDelete(""), "");
    EXPECT_FLOAT_EQ(nameLabelScale("ééééééééééé"), 1.0f);
    // Eleven characters still fit at full size; the twelfth is the first to shrink the label.
    EXPECT_FLOAT_EQ(nameLabelScale("éééééééééééé"), 11.0f / 12.0f);
    // Each space becomes its own underscore, so the double space stays two characters wide.
    EXPECT_EQ(underscoredName("a b  c"), "a_b__c");
}

TEST(SocialRulesTest, OnlyBodiesThatAreNeitherJsonNorGifArePictures) {
    auto body = [](const std::string& s) { return std::vector<char>(s.begin(), s.end()); };
    EXPECT_TRUE(looksLikePicture(body("\xff\xd8\xff\xe0 jpeg")));
    EXPECT_FALSE(looksLikePicture(body("GIF89a....")));
    EXPECT_FALSE(looksLikePicture(body(R"({"error":{"message":"unknown"}})")));
    // An empty body counts as no picture, though it is neither JSON nor GIF.
    EXPECT_FALSE(looksLikePicture(body("")));
}

TEST(SocialRulesTest, TheWinnerBannerNamesTenToFourteenDigitsWithoutZero) {
    // Scripted draws: the chance, the length, then the digits.
    auto drawFrom = [](std::deque<long> values) {
        // The lambda owns a mutable copy of the script, so each draw takes the next value; once
        // the script has run out it gives 0.
        return jackpotWinnerDraw([values]() mutable {
            const long v = values.empty() ? 0 : values.front();
            if (!values.empty()) values.pop_front();
            return v;
        });
    };
    EXPECT_FALSE(drawFrom({1}).has_value());
    EXPECT_FALSE(drawFrom({5}).has_value());
    // The 3 lets a winner through, where 1 and 5 above gave none, and the 0 picks the shortest
    // length, 10. Multiples of 9 all give the digit 1.
    std::deque<long> shortest{3, 0};
    for (int i = 0; i < 10; ++i) shortest.push_back(9 * i);  // every digit 1
    EXPECT_EQ(drawFrom(shortest), "guest1111111111");
    // The length draw 9 gives 14 digits, which fits 10 plus the remainder of 9 by 5. Each digit
    // draw leaves 8 when divided by 9 and so gives 9.
    std::deque<long> longest{0, 9};
    for (int i = 0; i < 14; ++i) longest.push_back(8 + 9 * i);  // every digit 9
    EXPECT_EQ(drawFrom(longest), "guest99999999999999");
}

}  // namespace
