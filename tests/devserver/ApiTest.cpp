// The game server's calls over real HTTP on loopback, with cpp-httplib's client.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "ServerTestSupport.h"

using devserver_test::Answer;
using devserver_test::Api;
using devserver_test::enc;
using devserver_test::hex;

namespace {

// Runs the game server and calls it over loopback through Api, reading each reply as an Answer.
// HTTP status and flag are checked apart, because a game call with bad values still answers 200
// and reports the refusal as flag 0. State builds up from call to call within a test, so the order
// of the calls matters, and time passes by advanceTime instead of by waiting. ServerTest gives
// each test a server of its own; the lifecycle tests build theirs by hand, so that they can stop
// it, kill it or start another on the same data.
constexpr std::int64_t kStart = 1700000000;  // the server's clock in these tests

class ServerTest : public ::testing::Test {
protected:
    // The clock is set before the start, so no request is answered at another time. The client is
    // made only once the server is known to run; a failed assertion here keeps the test body from
    // running with a null api.
    void SetUp() override {
        server.setTime(kStart);
        ASSERT_TRUE(server.start()) << server.lastError();
        api = std::make_unique<Api>(server);
    }
    devserver::DevServer server;
    // Declared after the server, so it is destroyed first and the client is gone before the server
    // it talks to.
    std::unique_ptr<Api> api;
};

// The tabs, line breaks and the two-byte UTF-8 letter are there to be kept: a server that parsed
// the profile and wrote it out again in its own layout would fail the byte comparisons.
const std::string kProfile = "{\n\t\"XP\":\t12,\n\t\"betValues\":\t[1500, 3000],\n\t\"name\":\t\"Zo\xC3\xAB\"\n}";

TEST_F(ServerTest, GuestIsCreatedFetchedAndKeepsItsUploadedProfile) {
    Answer created = api->createGuest("123456789012");
    ASSERT_TRUE(created.ok()) << created.body;
    EXPECT_EQ(created.str("id"), "123456789012");
    EXPECT_EQ(created.str("name"), "guest123456789012");
    EXPECT_TRUE(created.isNull("profile"));
    EXPECT_TRUE(created.isNull("photo"));
    EXPECT_EQ(created.integer("level"), 1);
    EXPECT_GE(created.num("credit"), 250000);  // the starting balance
    // One digit for each of the thirty calendar days: 0 is still to come, 1 can be collected and 2
    // has been collected. A new player can collect the first day at once.
    EXPECT_EQ(created.str("dailyStatus"), "1" + std::string(29, '0'));
    EXPECT_EQ(created.integer("min_trigger_3"), 1000000);  // location row 2: 200 stakes of 5,000
    EXPECT_TRUE(created.has("bet_value_5_25"));

    // A repeated registration of the same id gives the stored player unchanged.
    ASSERT_TRUE(api->upload("123456789012", hex(kProfile), 7, 4321.5, 2, 30).ok());
    // Level 7 comes from the upload; a registration that wrote the player anew would bring back
    // level 1.
    Answer again = api->createGuest("123456789012");
    EXPECT_EQ(again.integer("level"), 7);

    Answer fetched = api->call("getUserInfo?Version=1&id=123456789012");
    ASSERT_TRUE(fetched.ok()) << fetched.body;
    EXPECT_EQ(fetched.str("profile"), hex(kProfile));  // byte for byte
    EXPECT_EQ(fetched.integer("level"), 7);
    EXPECT_EQ(fetched.num("credit"), 4321.5);
    EXPECT_EQ(fetched.integer("vipLevel"), 2);
    EXPECT_EQ(fetched.integer("vipPoint"), 30);

    EXPECT_EQ(api->call("getUserInfo?Version=1&id=999").flag(), 0);
}

TEST_F(ServerTest, BadInputIsRefusedAndChangesNothing) {
    ASSERT_TRUE(api->createGuest("1111").ok());
    ASSERT_TRUE(api->upload("1111", hex(kProfile)).ok());

    // The fields here are valid and the text ends at the profile's value, so a case built on it
    // fails through its id or the profile it adds. Level 3 differs from the stored 1, so an upload
    // applied in part would show in the last check.
    const std::string good = "&vipLevel=0&vipPoint=0&level=3&credit=10.000000&profile=";
    struct Case {
        const char* what;
        std::string body;
    };
    const std::vector<Case> uploads = {
        {"non-hex profile", "id=1111" + good + "7B7Z"},
        {"odd-length profile", "id=1111" + good + "7B7D7"},
        {"profile that is not JSON", "id=1111" + good + hex("not json")},
        {"profile that is a JSON array", "id=1111" + good + hex("[1,2]")},
        {"empty profile", "id=1111" + good},
        {"no profile", "id=1111&vipLevel=0&vipPoint=0&level=3&credit=1"},
        {"unknown player", "id=2222" + good + hex("{}")},
        {"id with quotes", "id=1111'%20OR%20'1'='1" + good + hex("{}")},
        {"level out of range", "id=1111&vipLevel=0&vipPoint=0&level=0&credit=1&profile=" + hex("{}")},
        {"vip level out of range", "id=1111&vipLevel=10&vipPoint=0&level=1&credit=1&profile=" + hex("{}")},
        {"credit not a number", "id=1111&vipLevel=0&vipPoint=0&level=1&credit=nan&profile=" + hex("{}")},
        {"negative credit", "id=1111&vipLevel=0&vipPoint=0&level=1&credit=-5&profile=" + hex("{}")},
    };
    for (const Case& c : uploads) {
        Answer a = api->post("setUserInfo", c.body);
        EXPECT_EQ(a.status, 200) << c.what;
        EXPECT_EQ(a.flag(), 0) << c.what << ": " << a.body;
    }

    // Each call breaks at least one rule, such as an index past the thirty days, a gift to
    // oneself, an infinite bet, a negative time or a control character in a name. getWinner counts
    // locations from 1, so its location 0 names no row.
    const std::vector<std::string> calls = {
        "getUserInfo?Version=1",
        "getUserInfo?Version=1&id=",
        "getUserInfo?Version=1&id=" + enc("1111; DROP TABLE players"),
        "createUser?Version=1&name=x&username=" + enc("a b"),
        "createUser?Version=1&name=&username=42",
        "createUser?Version=1&name=x&username=42&level=abc",
        "readyDailyBonus?userId=1111&index=31",
        "getDailyBonus?userId=1111&index=zero",
        "sendGift?sender=1111&receiver=1111&type=2&amount=5000",
        "sendGift?sender=1111&receiver=3333&type=9&amount=5000",
        "getGift?id=-1",
        "getNewReelRule?themeName=nowhere&paidUser=0",
        "checkWinner?userId=1111&location=17",
        "getWinner?location=0",
        "updateTournament?Version=1&userId=1111&avg_bet=inf&betNow=1",
        "updateScratchTime?userId=1111&happyTime=-4",
        "updateNickName?userId=1111&userName=" + enc(std::string("bad\x01name")),
        "inviteFriend?userId=1111&friendId=1111",
    };
    for (const std::string& c : calls) {
        Answer a = api->call(c);
        EXPECT_EQ(a.status, 200) << c;
        EXPECT_EQ(a.flag(), 0) << c << ": " << a.body;
    }

    // A body over the limit is refused by HTTP.
    std::string huge(5u << 20, 'A');
    const int hugeStatus = api->post("setUserInfo", "id=1111" + good + huge).status;
    EXPECT_TRUE(hugeStatus == 413 || hugeStatus == 0) << hugeStatus;  // refused, or the connection cut
    // Unknown calls and paths.
    EXPECT_EQ(api->call("noSuchCall").status, 404);
    EXPECT_EQ(api->get("/Resources/Location_2.zip").status, 404);  // built into the app
    EXPECT_EQ(api->get("/Resources/World9.zip").status, 404);

    // Reading the player back shows that none of the refused calls left a trace: the profile is
    // the first upload's and the level is still 1.
    Answer stored = api->call("getUserInfo?Version=1&id=1111");
    EXPECT_EQ(stored.str("profile"), hex(kProfile));
    EXPECT_EQ(stored.integer("level"), 1);
}

// A profile is read without recursion: texts nested far past any real profile, closed or
// not, are refused, and the server goes on answering.
TEST_F(ServerTest, DeeplyNestedProfilesAreRefusedWithoutHarm) {
    ASSERT_TRUE(api->createGuest("4040").ok());
    ASSERT_TRUE(api->upload("4040", hex(kProfile)).ok());
    const std::string deep(150000, '[');
    const std::string closed(150000, ']');
    // The object counts as the first level and the arrays make up the rest: nested(3) is
    // {"a":[[]]}. The texts for 512 and 513 levels therefore stand on either side of the limit.
    auto nested = [](int depth) { return "{\"a\":" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}"; };
    struct Case {
        const char* what;
        std::string text;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"150,000 arrays in an object", "{\"a\":" + deep + closed + "}", false},
        {"150,000 unclosed arrays", deep, false},
        {"150,000 unclosed arrays in an object", "{\"a\":" + deep, false},
        {"150,000 closed arrays", deep + closed, false},
        {"objects nested 150,000 deep", [] {
             // A loop is needed because the string constructor repeats a single character only.
             // The text has 900,001 characters and hex doubles that, which must still fit the body
             // limit: the test expects status 200, not an HTTP refusal.
             std::string t;
             for (int i = 0; i < 150000; ++i) t += "{\"a\":";
             return t + "1" + std::string(150000, '}');
         }(), false},
        {"512 levels", nested(512), true},
        {"513 levels", nested(513), false},
    };
    // Holds the last accepted profile. After a refusal the server must still return this one, so
    // the 513-level case has to leave the 512-level text in place.
    std::string stored = hex(kProfile);
    for (const Case& c : cases) {
        Answer a = api->upload("4040", hex(c.text));
        EXPECT_EQ(a.status, 200) << c.what;
        EXPECT_EQ(a.ok(), c.accepted) << c.what << ": " << a.body.substr(0, 200);
        if (c.accepted) stored = hex(c.text);
        EXPECT_EQ(api->call("getUserInfo?Version=1&id=4040").str("profile"), stored) << c.what;
    }
}

// The game's upload is a url-encoded form; a multipart one is refused as such, not failed.
TEST_F(ServerTest, MultipartUploadIsRefusedAndTheConnectionGoesOn) {
    ASSERT_TRUE(api->createGuest("5050").ok());
    ASSERT_TRUE(api->upload("5050", hex(kProfile)).ok());
    // A client of its own with keep-alive, so that both requests go over one connection. If the
    // refusal left part of the multipart body unread, those bytes would be taken for the start of
    // the next request.
    httplib::Client client("127.0.0.1", server.port());
    client.set_keep_alive(true);
    const httplib::MultipartFormDataItems form = {
        {"id", "5050", "", ""}, {"vipLevel", "0", "", ""}, {"vipPoint", "0", "", ""},
        {"level", "9", "", ""}, {"credit", "1", "", ""},     {"profile", hex("{}"), "", ""},
    };
    auto res = client.Post("/quenara/api/quenara/setUserInfo", form);
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->status, 415);
    EXPECT_NE(res->body.find("\"flag\":0"), std::string::npos) << res->body;
    auto after = client.Get("/quenara/api/quenara/getUserInfo?Version=1&id=5050");  // same connection
    ASSERT_TRUE(after);
    EXPECT_NE(after->body.find(hex(kProfile)), std::string::npos);
    // The comma in the searched text keeps level 1 from matching 10 or 12; the refused form
    // carried level 9.
    EXPECT_NE(after->body.find("\"level\":1,"), std::string::npos);
}

TEST_F(ServerTest, LowerCaseHexAndFormEncodingAreAccepted) {
    ASSERT_TRUE(api->createGuest("77").ok());
    std::string lower = hex("{\"a\":1}");
    // tolower is undefined for negative values other than EOF, and char may be signed, hence the
    // cast to unsigned char first.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_TRUE(api->post("setUserInfo", "id=77&vipLevel=1&vipPoint=2&level=3&credit=4.5&profile=" + lower).ok());
    // The profile comes back in the letter case it was sent in, so the hex text is not brought to
    // one form on the way.
    EXPECT_EQ(api->call("getUserInfo?Version=1&id=77").str("profile"), lower);
    // Without a content type the form is read all the same.
    ASSERT_TRUE(api->post("setUserInfo", "id=77&vipLevel=1&vipPoint=2&level=3&credit=4.5&profile=7B7D", "text/plain").ok());
    EXPECT_EQ(api->call("getUserInfo?Version=1&id=77").str("profile"), "7B7D");
}

TEST_F(ServerTest, GiftIsSentOnceADayAndClaimedOnce) {
    for (const char* id : {"100", "200", "300"}) ASSERT_TRUE(api->createGuest(id).ok());
    // Gifts go between friends only.
    EXPECT_EQ(api->call("sendGift?sender=100&receiver=200&type=2&amount=5000").flag(), 0);
    ASSERT_TRUE(api->call("inviteFriend?userId=100&friendId=200").ok());
    ASSERT_TRUE(api->call("inviteFriend?userId=100&friendId=555").ok());  // not playing yet
    EXPECT_EQ(api->call("findFriend?userId=100").flag(), 1);
    // One invitation makes the friendship hold for both sides; 200 did nothing to accept it.
    EXPECT_EQ(api->call("findFriend?userId=200").flag(), 1);
    EXPECT_EQ(api->call("findFriend?userId=300").flag(), 0);
    Answer friends = api->call("getFriendInfo?userId=200");
    EXPECT_EQ(friends.integer("count"), 1);
    EXPECT_EQ(friends.str("id1"), "100");
    EXPECT_EQ(friends.str("name1"), "guest100");
    EXPECT_EQ(api->call("getFriendInfo?userId=300").flag(), 0);

    ASSERT_TRUE(api->call("sendGift?sender=100&receiver=200&type=2&amount=5000").ok());
    // Another type and amount do not get round the daily limit between the same two players.
    EXPECT_EQ(api->call("sendGift?sender=100&receiver=200&type=1&amount=300").flag(), 0);  // already today
    EXPECT_EQ(api->call("getGiftCount?userId=200").flag(), 1);
    EXPECT_EQ(api->call("getGiftCount?userId=100").flag(), 0);

    Answer waiting = api->call("checkGift?userId=200");
    ASSERT_EQ(waiting.flag(), 1) << waiting.body;
    EXPECT_EQ(waiting.str("sender1"), "100");
    EXPECT_EQ(waiting.str("name1"), "guest100");
    EXPECT_EQ(waiting.integer("gift1"), 2);
    EXPECT_EQ(waiting.integer("gift_amount1"), 5000);
    // The gift's id is given by the server, so the claims below have to take it from this answer.
    const long long giftId = waiting.integer("id1");

    // Another player cannot claim it when the call names the player.
    EXPECT_EQ(api->call("getGift?id=" + std::to_string(giftId) + "&userId=300").flag(), 0);
    EXPECT_TRUE(api->call("getGift?id=" + std::to_string(giftId)).ok());
    // A claim uses the gift up: the second one is refused, and the gift is gone from the count and
    // the waiting list as well.
    EXPECT_EQ(api->call("getGift?id=" + std::to_string(giftId)).flag(), 0);
    EXPECT_EQ(api->call("getGiftCount?userId=200").flag(), 0);
    EXPECT_EQ(api->call("checkGift?userId=200").flag(), 0);

    server.advanceTime(86400);
    EXPECT_TRUE(api->call("sendGift?sender=100&receiver=200&type=3&amount=1").ok());
    EXPECT_EQ(api->call("getGiftCount?userId=200").flag(), 1);
}

// Calls that arrive at once are answered together; each is still kept or refused on its own.
TEST_F(ServerTest, CallsArrivingAtOnceAreEachKeptOrRefusedOnTheirOwn) {
    constexpr int kPlayers = 16, kRounds = 20;
    for (int i = 0; i < kPlayers; ++i) ASSERT_TRUE(api->createGuest(std::to_string(500 + i)).ok());
    ASSERT_TRUE(api->call("inviteFriend?userId=500&friendId=501").ok());
    ASSERT_TRUE(api->call("sendGift?sender=500&receiver=501&type=2&amount=5000").ok());
    // Read before the threads start, so that all of them compete for the same gift.
    const long long giftId = api->call("checkGift?userId=501").integer("id1");

    // The threads only count, and the checks follow after they have joined. Of the 16 x 20 = 320
    // claims exactly one may succeed.
    std::atomic<int> claimed{0}, wrong{0};
    std::vector<std::thread> players;
    for (int i = 0; i < kPlayers; ++i)
        players.emplace_back([&, i] {
            // One client for each thread, so that no client is shared between threads and the
            // calls can overlap.
            Api mine(server);
            const std::string id = std::to_string(500 + i);
            for (int k = 0; k < kRounds; ++k) {
                if (!mine.upload(id, hex("{\"player\":" + id + ",\"upload\":" + std::to_string(k) + "}")).ok()) ++wrong;
                if (mine.upload("9" + id, hex("{}")).flag() != 0) ++wrong;  // nobody: refused
                if (mine.call("getGift?id=" + std::to_string(giftId)).ok()) ++claimed;
            }
        });
    for (auto& t : players) t.join();

    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(claimed.load(), 1);
    for (int i = 0; i < kPlayers; ++i) {
        const std::string id = std::to_string(500 + i);
        // A player's uploads follow one another, each waiting for its answer, so the one numbered
        // 19 must be what is stored, however the players' calls were mixed.
        EXPECT_EQ(api->call("getUserInfo?Version=1&id=" + id).str("profile"),
                  hex("{\"player\":" + id + ",\"upload\":" + std::to_string(kRounds - 1) + "}"));
        // The refused uploads for ids such as 9500 must not have created those players.
        EXPECT_EQ(api->call("getUserInfo?Version=1&id=9" + id).flag(), 0);
    }
}

TEST_F(ServerTest, DailyCalendarAdvancesOnceADayOfTheServerClock) {
    ASSERT_TRUE(api->createGuest("42").ok());
    auto status = [&] { return api->call("dailyBonusStatus?Version=1&userId=42"); };
    // dailyIndex counts from 0, while the index in readyDailyBonus and getDailyBonus counts from
    // 1.
    EXPECT_EQ(status().integer("dailyIndex"), 0);
    EXPECT_EQ(api->call("readyDailyBonus?userId=42&index=1").flag(), 1);
    EXPECT_EQ(api->call("getDailyBonus?userId=42&index=2").flag(), 0);  // not that day
    ASSERT_TRUE(api->call("getDailyBonus?userId=42&index=1").ok());
    EXPECT_EQ(api->call("getDailyBonus?userId=42&index=1").flag(), 0);  // once

    Answer collected = status();
    EXPECT_EQ(collected.str("dailyStatus"), "2" + std::string(29, '0'));
    // The wait runs from the moment of collecting: after 86,399 seconds one second is left and day
    // 2 is still refused, and one second later it opens.
    EXPECT_EQ(collected.integer("dailyTime"), 86400);
    server.advanceTime(86399);
    EXPECT_EQ(status().integer("dailyTime"), 1);
    EXPECT_EQ(api->call("readyDailyBonus?userId=42&index=2").flag(), 0);
    server.advanceTime(1);
    Answer next = status();
    EXPECT_EQ(next.integer("dailyIndex"), 1);
    EXPECT_EQ(next.str("dailyStatus"), "21" + std::string(28, '0'));
    EXPECT_EQ(next.integer("dailyTime"), 0);
    // A long absence moves the calendar on by one day only.
    server.advanceTime(10 * 86400);
    // The index stays at 1 because day 2 has not been collected; the open day waits for the
    // player, however long the absence.
    EXPECT_EQ(status().integer("dailyIndex"), 1);

    // After the thirtieth day the calendar starts again.
    for (int day = 2; day <= 30; ++day) {
        ASSERT_TRUE(api->call("getDailyBonus?userId=42&index=" + std::to_string(day)).ok()) << day;
        if (day < 30) server.advanceTime(86400);
    }
    EXPECT_EQ(status().str("dailyStatus"), std::string(30, '2'));
    server.advanceTime(86400);
    Answer restarted = api->call("getUserInfo?Version=1&id=42");
    EXPECT_EQ(restarted.integer("dailyIndex"), 0);
    EXPECT_EQ(restarted.str("dailyStatus"), "1" + std::string(29, '0'));
}

TEST_F(ServerTest, TournamentRanksByReportedBetsAndPaysTheBestThree) {
    const char* ids[] = {"501", "502", "503", "504"};
    for (const char* id : ids) ASSERT_TRUE(api->createGuest(id).ok());
    const int bets[] = {3000, 12500, 7500, 0};
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(api->call(std::string("updateTournament?Version=1&userId=") + ids[i] +
                              "&avg_bet=100.000000&betNow=" + std::to_string(bets[i]))
                        .ok());
    // Bets of one round add up: 501 now has 3000 + 1500 = 4500. That puts it third, behind 12500
    // and 7500, and the average bet sent along has no part in the order.
    ASSERT_TRUE(api->call("updateTournament?Version=1&userId=501&avg_bet=10.0&betNow=1500").ok());

    Answer info = api->call("getTournamentInfo?userId=503");
    ASSERT_TRUE(info.ok()) << info.body;
    EXPECT_EQ(info.str("userId_1"), "502");
    EXPECT_EQ(info.num("bet_1"), 12500);
    EXPECT_EQ(info.str("userId_2"), "503");
    EXPECT_EQ(info.str("userId_3"), "501");
    EXPECT_EQ(info.num("bet_3"), 4500);
    EXPECT_EQ(info.str("userId_4"), "504");
    EXPECT_TRUE(info.isNull("photo_1"));  // guests have no picture
    EXPECT_EQ(info.integer("myOrder"), 2);
    const double pool = info.num("tournamentPayout");
    // The pool is a fixed 100,000 plus 5% of all bets: 0.05 x 24,500 = 1,225, so 101,225. The best
    // three share it 70, 20 and 10 percent; the second, for example, gets 20,245.
    EXPECT_EQ(pool, 100000 + 0.05 * (12500 + 7500 + 4500));
    EXPECT_GT(info.integer("tournamentTime"), 0);
    EXPECT_EQ(api->call("getUserInfo?Version=1&id=503").integer("myOrder"), 2);

    // Moving on by exactly the time the server reported must be enough to end the round; the
    // payouts then show in the next getUserInfo calls.
    server.advanceTime(info.integer("tournamentTime"));  // the round ends
    EXPECT_EQ(api->call("getUserInfo?Version=1&id=502").num("tournamentCredit"), std::round(pool * 0.7));
    EXPECT_EQ(api->call("getUserInfo?Version=1&id=503").num("tournamentCredit"), std::round(pool * 0.2));
    Answer third = api->call("getUserInfo?Version=1&id=501");
    EXPECT_EQ(third.num("tournamentCredit"), std::round(pool * 0.1));
    EXPECT_EQ(third.integer("tournamentWinCount"), 1);
    EXPECT_EQ(api->call("getUserInfo?Version=1&id=504").integer("tournamentWinCount"), 0);
    // A new round starts empty; the old one is never paid twice.
    EXPECT_EQ(api->call("getTournamentInfo?userId=501").integer("myOrder"), 1);
    EXPECT_EQ(api->call("getUserInfo?Version=1&id=502").num("tournamentCredit"), std::round(pool * 0.7));
}

TEST_F(ServerTest, JackpotWinnerIsRecordedAndShown) {
    ASSERT_TRUE(api->createGuest("9001").ok());
    // Before the first win the answer has no winner field at all.
    EXPECT_FALSE(api->call("getWinner?location=3").has("winner"));
    server.advanceTime(100);
    // checkWinner takes the row counted from 0, while getWinner and the numbered fields of
    // getWinnerList count from 1. Row 2 is therefore location=3 and winner3 below.
    ASSERT_TRUE(api->call("checkWinner?userId=9001&location=2").ok());  // row 2
    EXPECT_EQ(api->call("checkWinner?userId=9001&location=2").flag(), 0);  // just won

    Answer w = api->call("getWinner?location=3");  // row + 1
    EXPECT_EQ(w.str("winner"), "9001");
    EXPECT_EQ(w.str("winner_name"), "guest9001");
    EXPECT_TRUE(w.isNull("winner_photo"));
    // The jackpot grew from its start value for 100 seconds: 1,000,000 + 100 x 333.
    EXPECT_EQ(w.num("win_amount"), 1033300);
    EXPECT_EQ(w.num("targetValue"), 4000000);
    Answer list = api->call("getWinnerList?location_num=19");
    EXPECT_EQ(list.str("winner3"), "guest9001");
    EXPECT_FALSE(list.has("winner1"));

    // The same player and row were refused straight after the win; ten minutes later the jackpot
    // can be won again.
    server.advanceTime(600);
    EXPECT_TRUE(api->call("checkWinner?userId=9001&location=2").ok());
}

TEST_F(ServerTest, SocialLoginMovesTheGuestAccountAndItsFriends) {
    ASSERT_TRUE(api->createGuest("31").ok());
    ASSERT_TRUE(api->createGuest("32").ok());
    // Level 9 and this profile mark the account, so the checks after the link can tell a moved
    // player from a new one.
    ASSERT_TRUE(api->upload("31", hex(kProfile), 9).ok());
    ASSERT_TRUE(api->call("inviteFriend?userId=32&friendId=31").ok());
    ASSERT_TRUE(api->call("sendGift?sender=32&receiver=31&type=2&amount=100").ok());

    // Ties the token to a known identity. A token that was not added still gets an identity, the
    // same one at each call; only a call without a token is refused.
    server.addSocialUser("token-lucky", "8800001", "Lucky Player");
    Answer me = api->get("/me?access_token=token-lucky");
    EXPECT_EQ(me.str("id"), "8800001");
    EXPECT_EQ(me.str("name"), "Lucky Player");
    Answer other = api->get("/me?access_token=someone-else");
    EXPECT_NE(other.str("id"), "8800001");
    EXPECT_EQ(api->get("/me?access_token=someone-else").str("id"), other.str("id"));  // stable
    EXPECT_EQ(api->get("/me").status, 400);

    Answer linked = api->call("updatePlayerWithFacebook?Version=1&userId=31&newId=8800001&userName=Lucky_Player");
    ASSERT_TRUE(linked.ok()) << linked.body;
    EXPECT_EQ(linked.str("profile"), hex(kProfile));
    EXPECT_EQ(linked.integer("level"), 9);
    EXPECT_EQ(linked.str("name"), "Lucky_Player");
    const std::string photo = linked.str("photo");
    EXPECT_EQ(photo, server.baseUrl() + "/8800001/picture");
    // The account is moved, not copied: the guest id is gone, and the friend's list and the
    // waiting gift now belong to the new id.
    EXPECT_EQ(api->call("getUserInfo?Version=1&id=31").flag(), 0);
    EXPECT_EQ(api->call("getFriendInfo?userId=32").str("id1"), "8800001");
    EXPECT_EQ(api->call("getGiftCount?userId=8800001").flag(), 1);

    // Linking again keeps the account as it is.
    ASSERT_TRUE(api->call("updatePlayerWithFacebook?Version=1&userId=8800001&newId=8800001&userName=Lucky").ok());
    EXPECT_EQ(api->call("getUserInfo?Version=1&id=8800001").str("profile"), hex(kProfile));

    // A plain client, because the picture is checked by its header and raw bytes, not by the
    // fields of a game answer. FF D8 are the two bytes a JPEG begins with.
    httplib::Client pictures("127.0.0.1", server.port());
    auto picture = pictures.Get("/8800001/picture");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    EXPECT_EQ(picture->get_header_value("Content-Type"), "image/jpeg");
    EXPECT_EQ(picture->body.substr(0, 2), std::string("\xFF\xD8"));
    EXPECT_EQ(api->get("/unknown-person/picture").status, 404);

    ASSERT_TRUE(api->call("updateNickName?userId=8800001&userName=" + enc("Zoë_X")).ok());
    EXPECT_EQ(api->call("getUserInfo?Version=1&id=8800001").str("name"), "Zoë_X");
}

TEST_F(ServerTest, TimersAndStartUpCalls) {
    ASSERT_TRUE(api->createGuest("61").ok());
    ASSERT_TRUE(api->call("updateScratchTime?userId=61&happyTime=4").ok());
    ASSERT_TRUE(api->call("updateTicketTime?userId=61").ok());
    server.advanceTime(600);
    Answer user = api->call("getUserInfo?Version=1&id=61");
    // happyTime is given in hours and scratch_time in seconds: 4 x 3600 - 600 = 13,800. The ticket
    // timer has a fixed length of 21,600 seconds, six hours, and spin_time, which was not started,
    // reads 0.
    EXPECT_EQ(user.integer("scratch_time"), 4 * 3600 - 600);
    EXPECT_EQ(user.integer("ticket_time"), 21600 - 600);
    EXPECT_EQ(user.integer("spin_time"), 0);
    EXPECT_EQ(user.integer("sunday"), 0);
    EXPECT_EQ(user.integer("saturday"), 6);
    EXPECT_EQ(api->call("updateTicketTime?userId=62").flag(), 0);

    Answer promo = api->call("getPromoTime");
    EXPECT_EQ(promo.integer("version"), 32);
    EXPECT_EQ(promo.integer("test"), 0);
    EXPECT_EQ(promo.integer("multi_value"), 25);
    Answer bank = api->call("checkBank?userId=61");
    EXPECT_TRUE(bank.ok());
    EXPECT_EQ(bank.integer("result"), 0);
    EXPECT_TRUE(api->get("/IAP/api/common/notification/Slot").ok());
}

TEST(ServerLifecycle, SecondStartOnTheSameDataDirectoryKeepsEverything) {
    // The process id keeps test runs at the same time apart, and clearing the directory first
    // removes what an earlier process with the same id may have left.
    const auto dir = std::filesystem::temp_directory_path() / ("devserver-keep-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    devserver::Options options;
    options.dataDir = dir.string();
    int firstPort = 0;
    {
        // The inner block ends this server before the second opens the directory, so all that the
        // second knows must come from disk.
        devserver::DevServer first(options);
        ASSERT_TRUE(first.start()) << first.lastError();
        firstPort = first.port();
        Api api(first);
        ASSERT_TRUE(api.createGuest("7").ok());
        ASSERT_TRUE(api.createGuest("8").ok());
        ASSERT_TRUE(api.upload("7", hex(kProfile), 12, 99.5).ok());
        ASSERT_TRUE(api.call("inviteFriend?userId=7&friendId=8").ok());
        ASSERT_TRUE(api.call("sendGift?sender=8&receiver=7&type=1&amount=300").ok());
        first.stop();
        EXPECT_FALSE(first.running());
        first.stop();  // twice is harmless
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "devserver.sqlite3"));  // a given directory is kept
    {
        devserver::DevServer second(options);
        ASSERT_TRUE(second.start()) << second.lastError();
        Api api(second);
        Answer user = api.call("getUserInfo?Version=1&id=7");
        EXPECT_EQ(user.str("profile"), hex(kProfile));
        EXPECT_EQ(user.integer("level"), 12);
        EXPECT_EQ(user.num("credit"), 99.5);
        // Gifts and friendships have to survive as well as the player's own record.
        EXPECT_EQ(api.call("getGiftCount?userId=7").flag(), 1);
        EXPECT_EQ(api.call("findFriend?userId=7").flag(), 1);
        (void)firstPort;
    }
    std::filesystem::remove_all(dir);
}

// A server killed while players upload keeps every upload it answered as done.
TEST(ServerLifecycle, AKilledServerKeepsEveryAcknowledgedUpload) {
    const auto dir = std::filesystem::temp_directory_path() / ("devserver-kill-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    devserver::Options options;
    options.dataDir = dir.string();
    // The server picks its port in the child process, so the child sends it to the parent through
    // this pipe.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Forked before this test starts a server or threads, since the child gets only the thread
    // that calls fork. The server is then built inside the child, where SIGKILL ends it without
    // any clean shutdown.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        devserver::DevServer server(options);
        const int port = server.start() ? server.port() : -1;
        // _exit leaves without running the test program's exit handlers a second time. Otherwise
        // the child stays in pause until it is killed and never returns into the test framework.
        if (::write(fds[1], &port, sizeof port) != sizeof port) ::_exit(1);
        for (;;) ::pause();
    }
    ::close(fds[1]);
    int port = -1;
    // The parent has closed its own write end, so if the child dies before writing, read returns 0
    // instead of waiting for ever.
    const bool told = ::read(fds[0], &port, sizeof port) == sizeof port;
    ::close(fds[0]);
    if (!told || port <= 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        FAIL() << "the server did not start";
    }

    constexpr int kPlayers = 8;
    auto profile = [](int player, int upload) {
        return hex("{\"player\":" + std::to_string(player) + ",\"upload\":" + std::to_string(upload) + "}");
    };
    std::atomic<bool> killed{false};
    std::vector<std::atomic<int>> acknowledged(kPlayers);
    std::vector<std::thread> players;
    for (int i = 0; i < kPlayers; ++i)
        players.emplace_back([&, i] {
            Api api(port);
            if (!api.createGuest(std::to_string(700 + i)).ok()) return;
            // Counting starts at 1, so 0 means that nothing was acknowledged. A number is stored
            // only after the server answered, and the first upload that fails ends the thread.
            for (int k = 1; !killed; ++k) {
                if (!api.upload(std::to_string(700 + i), profile(i, k)).ok()) return;
                acknowledged[i] = k;
            }
        });
    // Kill it while every player is still uploading.
    for (int waited = 0; waited < 1000; ++waited) {
        // Waits until each player has 20 acknowledged uploads, for at most 1000 x 10 ms, about ten
        // seconds. If the time runs out, the check for 20 further down reports the player.
        bool all = true;
        for (auto& a : acknowledged) all = all && a >= 20;
        if (all) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(child, SIGKILL);
    // Set after the kill, not before, so the players do not stop uploading before the server dies.
    killed = true;
    ::waitpid(child, nullptr, 0);
    for (auto& t : players) t.join();

    devserver::DevServer again(options);
    ASSERT_TRUE(again.start()) << again.lastError();
    Api api(again);
    for (int i = 0; i < kPlayers; ++i) {
        const int last = acknowledged[i];
        ASSERT_GE(last, 20) << "player " << i;
        // The upload in flight when the server died may have been kept too.
        const std::string stored = api.call("getUserInfo?Version=1&id=" + std::to_string(700 + i)).str("profile");
        // Nothing beyond last + 1 is possible, because a player sends the next upload only after
        // the answer to the one before.
        EXPECT_TRUE(stored == profile(i, last) || stored == profile(i, last + 1)) << "player " << i << " acknowledged "
                                                                                  << last;
    }
    // The server is stopped before its files are removed from under it.
    again.stop();
    std::filesystem::remove_all(dir);
}

TEST(ServerLifecycle, TemporaryDirectoryGoesAndUnusablePlacesFailClearly) {
    std::string dir;
    {
        devserver::DevServer server;
        ASSERT_TRUE(server.start()) << server.lastError();
        // Copied out of the block, because the path is needed after the server is gone, to see
        // that its destructor removed the directory.
        dir = server.dataDir();
        EXPECT_TRUE(std::filesystem::is_directory(dir));
        EXPECT_GT(server.port(), 0);
        EXPECT_EQ(server.apiBase(), server.baseUrl() + "/quenara/api/quenara");
    }
    EXPECT_FALSE(std::filesystem::exists(dir));

    devserver::Options noContent;
    noContent.contentDir = "/nonexistent/content";
    devserver::DevServer broken(noContent);
    EXPECT_FALSE(broken.start());
    EXPECT_NE(broken.lastError().find("content"), std::string::npos);

    // Must stay alive until the end of the test: it occupies the port, and that is what makes the
    // second start fail.
    devserver::DevServer holder;
    ASSERT_TRUE(holder.start());
    devserver::Options samePort;
    samePort.port = holder.port();
    devserver::DevServer clash(samePort);
    EXPECT_FALSE(clash.start());
    EXPECT_FALSE(clash.lastError().empty());
}

}  // namespace
