// The dev server driven through the game's own HTTP client (libcurl on its worker thread,
// answers delivered through the main-thread queue), as the game's screens use it.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

#include "ServerTestSupport.h"
#include "devserver/DevServer.h"
#include "engine/HttpClient.h"
#include "engine/MainQueue.h"
#include "engine/ZipFile.h"

namespace {

using engine::HttpClient;
using engine::HttpRequest;

// A reply that never came keeps done false, while a transfer that failed has done true and
// succeeded false. The body is kept as received next to its parsed form, so binary answers can be
// checked too; their json is then not an object.
struct Reply {
    bool done = false;
    bool succeeded = false;
    std::string body;
    rapidjson::Document json;

    // -1 stands for an answer that is no JSON object or has no integer flag. A check for flag 0
    // therefore passes only on a real refusal, not on an empty or broken body.
    int flag() const {
        return json.IsObject() && json.HasMember("flag") && json["flag"].IsInt() ? json["flag"].GetInt() : -1;
    }
    std::string str(const char* k) const {
        return json.IsObject() && json.HasMember(k) && json[k].IsString() ? json[k].GetString() : "<none>";
    }
};

// Sends one request the way a screen does and pumps the main-thread queue until it is answered.
Reply send(const std::string& url, HttpRequest::Type type = HttpRequest::Type::GET, const std::string& body = "") {
    // The callback below fills this local by reference. It runs inside drain() on this same
    // thread, so the fields need no lock.
    Reply reply;
    auto* request = new HttpRequest();
    request->setUrl(url);
    request->setRequestType(type);
    if (!body.empty()) request->setRequestData(body.data(), body.size());
    request->setResponseCallback([&reply](HttpClient*, engine::HttpResponse* response) {
        reply.done = true;
        reply.succeeded = response->isSucceed();
        reply.body = response->getResponseDataString();
    });
    HttpClient::getInstance()->send(request);
    // Gives up the reference that came with new; the request is not touched here after this.
    request->release();
    // The steady clock keeps a change of system time from stretching or cutting the wait, and a
    // server that never answers costs 20 seconds instead of hanging the run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!reply.done && std::chrono::steady_clock::now() < deadline) {
        // The callback waits in the queue until it is drained here; without this call done would
        // stay false until the deadline.
        engine::MainQueue::getInstance().drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A fatal ASSERT cannot be used in a function that returns a value, so after a timeout the
    // empty reply still goes back to the caller, where flag() reads -1.
    EXPECT_TRUE(reply.done) << url;
    reply.json.Parse(reply.body.c_str());
    return reply;
}

// The profile upload as the game forms it: the fields, then the hex digits of the JSON text.
std::string uploadBody(const std::string& id, const std::string& profileHex) {
    // Only the short fields go through the fixed buffer. The hex digits can be much longer than
    // 160 characters and are appended as a string. For id 88 the body starts
    // "id=88&vipLevel=1&vipPoint=20&level=5&credit=1234.500000&profile=", and the tests expect
    // these same numbers back.
    char prefix[160];
    std::snprintf(prefix, sizeof prefix, "%s&vipLevel=%d&vipPoint=%d&level=%d&credit=%f&profile=", id.c_str(), 1, 20, 5,
                  1234.5);
    return std::string("id=") + prefix + profileHex;
}

// Tabs, line breaks, a number in quotes and 1.5e3 are details that parsing and rewriting the JSON
// could change, so a byte-for-byte comparison notices a server that does not keep the text as
// sent.
const std::string kProfileText =
    "{\n\t\"scratch_purchased\":\tfalse,\n\t\"GameField\":\t[[1, 2, 3]],\n\t\"moneyPayed\":\t\"12.3\",\n"
    "\t\"LuckChallengeHistory\":\t{\n\t\t\"num\":\t6,\n\t\t\"data\":\t[1, 0, 1, 1, 0, 0]\n\t},\n\t\"totalXP\":\t1.5e3\n}";

// GoogleTest builds a new fixture for each test, so each one gets its own server and starts the
// HTTP client anew.
class GameClientTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()) << server.lastError(); }
    // Runs before the fixture's members are destroyed, so the client is gone while the server
    // still exists.
    void TearDown() override { HttpClient::destroyInstance(); }

    std::string api(const std::string& call) const { return server.apiBase() + "/" + call; }
    Reply createGuest(const std::string& id) {
        const std::string name = "guest" + id;
        return send(api("createUser?Version=1&name=" + HttpClient::urlEncode(name) + "&username=" +
                        HttpClient::urlEncode(id) + "&level=1&credit=0.000000&xp=0&fb_status=0&score=0&country=US"));
    }

    devserver::DevServer server;
};

TEST_F(GameClientTest, GuestIsCreatedAndFetched) {
    Reply created = createGuest("4512345678");
    ASSERT_TRUE(created.succeeded);
    EXPECT_EQ(created.flag(), 1) << created.body;
    // A guest without an upload has the profile member present as JSON null, not left out.
    EXPECT_TRUE(created.json["profile"].IsNull());
    Reply fetched = send(api("getUserInfo?Version=1&id=4512345678"));
    EXPECT_EQ(fetched.flag(), 1);
    EXPECT_EQ(fetched.str("name"), "guest4512345678");
    EXPECT_EQ(send(api("getUserInfo?Version=1&id=1")).flag(), 0);
}

TEST_F(GameClientTest, UploadedProfileComesBackByteForByteAndABadOneIsRefused) {
    ASSERT_EQ(createGuest("88").flag(), 1);
    const std::string profileHex = devserver_test::hex(kProfileText);
    // The text opens with a brace, a line break, a tab and a quote: 7B, 0A, 09, 22. This pins the
    // digit order and the upper case before anything is sent.
    ASSERT_EQ(profileHex.substr(0, 8), "7B0A0922");
    Reply uploaded = send(api("setUserInfo"), HttpRequest::Type::POST, uploadBody("88", profileHex));
    ASSERT_TRUE(uploaded.succeeded);
    EXPECT_EQ(uploaded.flag(), 1) << uploaded.body;

    Reply fetched = send(api("getUserInfo?Version=1&id=88"));
    ASSERT_EQ(fetched.str("profile"), profileHex);
    std::string decoded;
    // Two digits make one byte, so "7B" becomes 123, the opening brace. Testing i + 1 keeps the
    // loop from reading half a pair.
    for (size_t i = 0; i + 1 < profileHex.size(); i += 2)
        decoded += static_cast<char>(std::stoi(profileHex.substr(i, 2), nullptr, 16));
    EXPECT_EQ(decoded, kProfileText);
    EXPECT_EQ(fetched.json["level"].GetInt(), 5);
    EXPECT_EQ(fetched.json["credit"].GetDouble(), 1234.5);
    EXPECT_EQ(fetched.json["vipPoint"].GetInt(), 20);

    // Only the last two characters are not hex digits. The refusal must also leave the stored
    // profile as it was, which the fetch after it checks.
    Reply refused = send(api("setUserInfo"), HttpRequest::Type::POST, uploadBody("88", "7B0A09ZZ"));
    EXPECT_EQ(refused.flag(), 0);
    EXPECT_EQ(send(api("getUserInfo?Version=1&id=88")).str("profile"), profileHex);
}

TEST_F(GameClientTest, GiftIsSentOnceAndClaimedOnce) {
    ASSERT_EQ(createGuest("1001").flag(), 1);
    ASSERT_EQ(createGuest("1002").flag(), 1);
    ASSERT_EQ(send(api("inviteFriend?userId=1001&friendId=1002")).flag(), 1);
    EXPECT_EQ(send(api("sendGift?sender=1001&receiver=1002&type=2&amount=5000")).flag(), 1);
    EXPECT_EQ(send(api("sendGift?sender=1001&receiver=1002&type=2&amount=5000")).flag(), 0);
    Reply gifts = send(api("checkGift?userId=1002"));
    ASSERT_EQ(gifts.flag(), 1) << gifts.body;
    // The server picks the gift's id, so it has to be read from the list. The ASSERT before it
    // stops the test if there is no gift, as reading a missing member is an error in RapidJSON.
    const int id = gifts.json["id1"].GetInt();
    EXPECT_EQ(send(api("getGift?id=" + std::to_string(id))).flag(), 1);
    EXPECT_EQ(send(api("getGift?id=" + std::to_string(id))).flag(), 0);
    EXPECT_EQ(send(api("getGiftCount?userId=1002")).flag(), 0);
}

TEST_F(GameClientTest, ZipsAndTheSocialHostArriveWhole) {
    Reply zip = send(server.baseUrl() + "/Resources/Location_5.zip");
    ASSERT_TRUE(zip.succeeded);
    // Opened from pointer and length because a zip holds zero bytes. The reply is declared first
    // and so outlives the archive.
    engine::ZipFile archive(zip.body.data(), zip.body.size());
    ASSERT_TRUE(archive.isOpen());
    EXPECT_TRUE(archive.fileExists("Location_5/ReelSymbols.plist"));
    EXPECT_FALSE(send(server.baseUrl() + "/Resources/Location_2.zip").succeeded);

    server.addSocialUser("tok", "555000111", "Lucky Player");
    const std::string socialHost = server.baseUrl();  // the client's second host setting
    Reply me = send(socialHost + "/me?access_token=" + HttpClient::urlEncode("tok"));
    EXPECT_EQ(me.str("id"), "555000111");
    Reply picture = send(socialHost + "/555000111/picture");
    ASSERT_TRUE(picture.succeeded);
    EXPECT_EQ(picture.body.substr(0, 2), std::string("\xFF\xD8"));
}

// Each server lives in its own block, so the first is destroyed before the second starts, and what
// the second answers can only come from the data directory.
TEST(GameClientRestart, SecondServerOnTheSameDataDirectoryKeepsEverything) {
    const auto dir = std::filesystem::temp_directory_path() / ("devserver-client-" + std::to_string(::getpid()));
    // A directory left by an earlier process with the same id would bring in old users.
    std::filesystem::remove_all(dir);
    devserver::Options options;
    options.dataDir = dir.string();
    const std::string profileHex = devserver_test::hex(kProfileText);
    {
        devserver::DevServer first(options);
        ASSERT_TRUE(first.start()) << first.lastError();
        ASSERT_EQ(send(first.apiBase() + "/createUser?Version=1&name=guest9&username=9&level=1&credit=0.000000&xp=0"
                                         "&fb_status=0&score=0&country=US")
                      .flag(),
                  1);
        ASSERT_EQ(send(first.apiBase() + "/setUserInfo", HttpRequest::Type::POST, uploadBody("9", profileHex)).flag(), 1);
    }
    {
        devserver::DevServer second(options);
        ASSERT_TRUE(second.start()) << second.lastError();
        Reply fetched = send(second.apiBase() + "/getUserInfo?Version=1&id=9");
        EXPECT_EQ(fetched.str("profile"), profileHex);
        EXPECT_EQ(fetched.json["level"].GetInt(), 5);
    }
    // There is no fixture here to do it, so the client is shut down by hand.
    HttpClient::destroyInstance();
    std::filesystem::remove_all(dir);
}

}  // namespace
