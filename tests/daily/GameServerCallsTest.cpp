// The game-server calls of the daily rewards, the scratch cards and the ticket game: what reaches
// the server, and which status answers count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/ServerConfig.h"
#include "daily/GameServerCalls.h"
#include "engine/Log.h"
#include "engine/TestHarness.h"
#include "support/DevServerFixture.h"
#include "support/ScopedWritablePath.h"

namespace {

// Sends the game-server calls to a capturing server by swapping the global host for the length of
// each test.
class GameServerCallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogQuiet(true);
        savedHost = ServerConfig::host();
        ServerConfig::setHost(server.baseUrl());
    }
    void TearDown() override {
        // Requests still pending are finished while the capturing server lives and the host still
        // points at it; the members are destroyed only after TearDown.
        testsupport::pumpUntilNoRequestPending();
        ServerConfig::setHost(savedHost);
        engine::setLogQuiet(false);
    }

    // Declared first, so the writable path is in place before the harness and server are built and
    // goes away after them.
    testsupport::ScopedWritablePath dir;
    engine::TestHarness harness;
    testsupport::CapturingServer server;
    std::string savedHost;
};

TEST_F(GameServerCallsTest, EachCallReachesItsPathWithTheIdEncodedAsOneValue) {
    // Each special character would spoil a query if sent raw: the ampersand would end the value
    // and start another parameter, and a plus is commonly read back as a space. Encoded they are
    // %2B, %26 and %20.
    const std::string id = "a+b&c d";
    const std::string encoded = "a%2Bb%26c%20d";
    struct Case {
        std::string url, path, query;
    };
    const std::vector<Case> cases = {
        {gameserver::dailyBonusStatusUrl(id), "/dailyBonusStatus", "Version=1&userId=" + encoded},
        {gameserver::readyDailyBonusUrl(id, 1), "/readyDailyBonus", "userId=" + encoded + "&index=1"},
        {gameserver::getDailyBonusUrl(id, 30), "/getDailyBonus", "userId=" + encoded + "&index=30"},
        {gameserver::updateScratchTimeUrl(id, 4), "/updateScratchTime", "userId=" + encoded + "&happyTime=4"},
        {gameserver::updateScratchTimeUrl(id, 2), "/updateScratchTime", "userId=" + encoded + "&happyTime=2"},
        {gameserver::updateTicketTimeUrl(id), "/updateTicketTime", "userId=" + encoded},
    };
    for (const Case& c : cases) gameserver::sendWithoutAnswer(c.url);
    // Waits first for the requests to reach the server, then for their answers to be handled here,
    // so that the list read below is complete.
    ASSERT_TRUE(server.waitForRequests(cases.size()));
    ASSERT_TRUE(testsupport::pumpUntilNoRequestPending());

    // The requests may arrive in any order: each case's request is looked for among them.
    const auto requests = server.requests();
    // The equal count rules out a call sent twice, which the search below would not notice.
    ASSERT_EQ(requests.size(), cases.size());
    for (const Case& c : cases) {
        bool found = false;
        // Method, path and query have to match within one request. The two updateScratchTime rows
        // differ only in happyTime, so the path alone would not tell them apart.
        for (const auto& r : requests)
            found = found || (r.method == "GET" && r.path == std::string(ServerConfig::kApiPath) + c.path && r.query == c.query);
        EXPECT_TRUE(found) << c.path << "?" << c.query;
    }
}

// The parser gives no value unless the body is a complete JSON object whose flag is the number 1.
// The text "1", the number 2, a cut-off object and an array are all turned down, while an object
// with the flag alone counts.
TEST(DailyBonusStatusAnswer, CountsOnlyAnObjectWithFlagOne) {
    struct Case {
        const char* body;
        bool counts;
    };
    const Case cases[] = {
        {R"({"flag":1,"dailyStatus":"120","dailyIndex":2,"dailyTime":60})", true},
        {R"({"flag":1})", true},
        {R"({"flag":0,"dailyStatus":"120","dailyIndex":2})", false},
        {R"({"flag":"1","dailyIndex":2})", false},
        {R"({"flag":2})", false},
        {R"({"dailyIndex":2})", false},
        {R"({"flag":1,"dailyIndex":)", false},
        {"<html>busy</html>", false},
        {"", false},
        {"[1]", false},
    };
    for (const Case& c : cases) EXPECT_EQ(gameserver::readDailyBonusStatus(c.body).has_value(), c.counts) << c.body;

    const auto full = gameserver::readDailyBonusStatus(R"({"flag":1,"dailyStatus":"120","dailyIndex":2,"dailyTime":60})");
    ASSERT_TRUE(full);
    // The fallbacks differ from the expected values, so a member that was not read fails the
    // check.
    EXPECT_EQ(full->dailyStatus.value_or(""), "120");
    EXPECT_EQ(full->dailyIndex.value_or(-1), 2);
    EXPECT_EQ(full->dailyTime.value_or(-1), 60);

    // A member of another kind is left out; the others still count.
    const auto mixed = gameserver::readDailyBonusStatus(R"({"flag":1,"dailyStatus":12,"dailyIndex":"2","dailyTime":5})");
    ASSERT_TRUE(mixed);
    EXPECT_FALSE(mixed->dailyStatus);
    EXPECT_FALSE(mixed->dailyIndex);
    EXPECT_EQ(mixed->dailyTime.value_or(-1), 5);
}

}  // namespace
