// The request base of the screens: the in-flight list, late answers after a screen has left,
// handlers reached through the screen's overrides, the profile answer's bounded repeats and the
// world download.
#include <gtest/gtest.h>

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/AssetAccess.h"
#include "catalogue/ServerConfig.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/ZipFile.h"
#include "state/GameData.h"
#include "state/NetworkLayer.h"
#include "state/ProfileSync.h"
#include "support/ScopedWritablePath.h"
#include "support/DevServerFixture.h"

using testsupport::CapturingServer;
using testsupport::pumpMainQueueUntil;
using testsupport::pumpUntilNoRequestPending;

namespace {

// A screen that counts what reaches it. Its answer handlers take their request out of the list
// first, as every handler does.
class CountingLayer : public NetworkLayer {
public:
    // The count goes up after the removal, so a test that waits for answers == 1 finds the list
    // already updated when its wait ends.
    void on_http_response(engine::HttpClient*, engine::HttpResponse* response) override {
        removeNetworkRequest(response->getHttpRequest());
        ++answers;
    }
    // The base is not called, so a good profile answer ends here without a further request. The
    // tests take this count as the sign that an answer was acted on.
    void getPromoTime() override { ++promoCalls; }
    // Counts the call and still sends the real request, so a test can compare how often the screen
    // asked with how many requests the server saw.
    void getUserInfoRequest() override {
        ++userInfoRequests;
        NetworkLayer::getUserInfoRequest();
    }
    // A screen that overrides the download answer runs the base handler first.
    void on_downloadWorldCharacter_response(engine::HttpClient* client, engine::HttpResponse* response) override {
        NetworkLayer::on_downloadWorldCharacter_response(client, response);
        ++downloads;
        // Looked up right after the base handler returns, so the flag tells whether that handler
        // had written the file by then. The world number is fixed at 2, so the flag says nothing
        // about a download of another world.
        downloadedFileThere = engine::FileUtils::getInstance()->isFileExist(getWorldAssetsZipFile(2));
    }
    int answers = 0;
    int promoCalls = 0;
    int userInfoRequests = 0;
    int downloads = 0;
    bool downloadedFileThere = false;
};

// Points the global record at a member of the fixture and the host at a local server. Members are
// destroyed in reverse order, so the server goes first, then the writable path, then the record
// that answers write into.
class NetworkLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogQuiet(true);
        // A fatal failure in SetUp keeps the test body from running, so no test sends to a server
        // that is not listening.
        ASSERT_TRUE(server.running());
        ServerConfig::setHost(server.baseUrl());
        _savedData = _cData;
        _cData = &record;
        facebookId = "net-player";
        // The two flags start at the opposite of what a successful profile answer sets, so a
        // change of either one can be seen.
        needLoad = true;
        profileRestored = false;
        // Three repeats without a pause: a request that keeps failing reaches the server 1 + 3 = 4
        // times.
        NetworkLayer::setUserInfoRetryPolicy(3, 0.0);
    }
    void TearDown() override {
        // A held server gives no answers, so it must be released before the drain. The drain in
        // turn comes before _cData is put back, so that a late answer still finds this test's
        // record.
        server.release();
        pumpUntilNoRequestPending();
        _cData = _savedData;
        facebookId.clear();
        needLoad = false;
        profileRestored = false;
        // The policy is static and would otherwise carry over into the tests that run after this
        // one.
        NetworkLayer::setUserInfoRetryPolicy(NetworkLayer::kDefaultUserInfoRepeats,
                                             NetworkLayer::kDefaultUserInfoPause);
        engine::setLogQuiet(false);
    }

    GameData record;
    testsupport::ScopedWritablePath writable;
    CapturingServer server;

private:
    GameData* _savedData = nullptr;
};

// ---- The in-flight list --------------------------------------------------------------------------

TEST_F(NetworkLayerTest, ListHoldsOneReferencePerEntry) {
    CountingLayer layer;
    layer.cleanNetworkRequests();  // empty: nothing happens
    layer.cleanNetworkRequests();
    EXPECT_TRUE(layer.getNetworkRequests().empty());

    // The creator holds the first reference. Two entries add one each, which gives the 3 checked
    // below.
    auto* request = new engine::HttpRequest();
    layer.addNetworkRequest(request);
    layer.addNetworkRequest(request);
    EXPECT_EQ(request->getReferenceCount(), 3u);
    EXPECT_EQ(layer.getNetworkRequests().size(), 2u);

    auto* stranger = new engine::HttpRequest();
    layer.removeNetworkRequest(stranger);  // never listed: no change, no release
    EXPECT_EQ(stranger->getReferenceCount(), 1u);
    EXPECT_EQ(layer.getNetworkRequests().size(), 2u);

    layer.removeNetworkRequest(request);  // both entries erased, released twice
    EXPECT_EQ(request->getReferenceCount(), 1u);
    EXPECT_TRUE(layer.getNetworkRequests().empty());
    // The request is no longer listed, so this must not release it. One release too many would
    // free it here, and the count below would be read from freed memory.
    layer.removeNetworkRequest(request);
    EXPECT_EQ(request->getReferenceCount(), 1u);
    request->release();
    stranger->release();
}

TEST_F(NetworkLayerTest, AnswerReachesTheScreensOverrideAndLeavesTheList) {
    CountingLayer layer;
    // The baseline is taken before sending. An equal count at the end means that the request and
    // response objects made in between are gone.
    const long live = engine::Ref::liveCount();
    layer.sendGetRequest(ServerConfig::apiUrl("ping"), &NetworkLayer::on_http_response, "a tag");
    EXPECT_EQ(layer.getNetworkRequests().size(), 1u);
    EXPECT_STREQ(layer.getNetworkRequests().front()->getTag(), "a tag");
    ASSERT_TRUE(pumpMainQueueUntil([&] { return layer.answers == 1; }));
    EXPECT_TRUE(layer.getNetworkRequests().empty());
    // answers becomes 1 inside the handler, when the client may still hold the request and its
    // response. The drain lets it finish before live objects are counted.
    pumpUntilNoRequestPending();
    EXPECT_EQ(engine::Ref::liveCount(), live) << "the request and its response are freed";
    EXPECT_EQ(server.requests().back().path, "/quenara/api/quenara/ping");
}

TEST_F(NetworkLayerTest, LateAnswerAfterCleanCallsNothing) {
    CountingLayer layer;
    const long live = engine::Ref::liveCount();
    // The server takes requests but withholds its answers until release(), which lets the test
    // decide what happens while they are on the way.
    server.hold();
    layer.sendGetRequest(ServerConfig::apiUrl("slow"), &NetworkLayer::on_http_response);
    layer.sendGetRequest(ServerConfig::apiUrl("slow"), &NetworkLayer::on_http_response);
    // Both requests must have reached the server before the list is cleaned. Otherwise the test
    // could pass without a late answer.
    ASSERT_TRUE(server.waitForRequests(2));
    layer.cleanNetworkRequests();
    EXPECT_TRUE(layer.getNetworkRequests().empty());
    server.release();
    ASSERT_TRUE(pumpUntilNoRequestPending());
    // The answers did arrive, but no handler ran for them. The live count below shows that the
    // dropped requests were freed all the same.
    EXPECT_EQ(layer.answers, 0);
    EXPECT_EQ(engine::Ref::liveCount(), live);

    // The screen may send again afterwards.
    layer.sendGetRequest(ServerConfig::apiUrl("ping"), &NetworkLayer::on_http_response);
    ASSERT_TRUE(pumpMainQueueUntil([&] { return layer.answers == 1; }));
}

TEST_F(NetworkLayerTest, AnswerAfterTheScreenWasDestroyedCallsNothing) {
    // Static because a local class cannot use the automatic variables of its function, and because
    // the count must outlive the screen.
    static int answersAfterDeath = 0;
    struct Screen final : CountingLayer {
        ~Screen() { alive = false; }
        void on_http_response(engine::HttpClient*, engine::HttpResponse*) override {
            if (!alive) ++answersAfterDeath;
        }
        bool alive = true;
    };
    const long live = engine::Ref::liveCount();
    server.hold();
    {
        // The screen is destroyed at the end of this block, while the server still holds back the
        // answer to its request.
        auto screen = std::make_unique<Screen>();
        screen->sendGetRequest(ServerConfig::apiUrl("slow"), &NetworkLayer::on_http_response);
        ASSERT_TRUE(server.waitForRequests(1));
    }
    server.release();
    ASSERT_TRUE(pumpUntilNoRequestPending());
    EXPECT_EQ(answersAfterDeath, 0);  // (the sanitizer build also catches a call into the freed screen)
    EXPECT_EQ(engine::Ref::liveCount(), live);
}

// ---- The profile answer --------------------------------------------------------------------------

std::string answerWithNullProfile() { return "{\"flag\":1,\"level\":3,\"profile\":null}"; }

TEST_F(NetworkLayerTest, SuccessfulProfileAnswerClearsNeedLoadAndAsksForPromoTimes) {
    server.respondWith(answerWithNullProfile());
    CountingLayer layer;
    layer.getUserInfoRequest();
    ASSERT_TRUE(pumpMainQueueUntil([&] { return layer.promoCalls == 1; }));
    EXPECT_FALSE(needLoad);
    EXPECT_TRUE(profileRestored);
    // The answer's level 3 is held as 2, because the record counts levels from zero.
    EXPECT_EQ(record.level, 2);
    EXPECT_EQ(layer.userInfoRequests, 1);
    EXPECT_TRUE(layer.getNetworkRequests().empty());
    EXPECT_EQ(server.requests().back().query, "Version=1&id=net-player");
}

TEST_F(NetworkLayerTest, PassingFailuresAreRepeatedABoundedNumberOfTimes) {
    // One failing answer: the HTTP status and the body that the server gives to the first request
    // and to its repeats.
    struct Case {
        const char* name;
        int status;
        std::string answer;
    };
    // The 503 case carries a body that would succeed with status 200, so the status alone must
    // lead to a repeat. The case without a profile member differs from a null profile, which
    // counts as success.
    const Case cases[] = {
        {"not JSON", 200, "<html>busy</html>"},
        {"empty body", 200, ""},
        {"root not an object", 200, "[1]"},
        {"HTTP error", 503, answerWithNullProfile()},
        {"no profile", 200, "{\"flag\":1,\"credit\":10}"},
        // Too deep to read: refused before it is parsed, whatever it holds.
        {"a member nested 150,000 deep",
         200, "{\"flag\":1,\"profile\":null,\"x\":" + std::string(150000, '[') + std::string(150000, ']') + "}"},
        {"150,000 unclosed", 200, std::string(150000, '[')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        needLoad = true;
        profileRestored = false;
        server.respond([&c](const CapturingServer::Request&) { return CapturingServer::Reply{c.status, c.answer}; });
        // The server's count runs on over the cases, so the four requests are measured from here.
        const size_t before = server.requestCount();
        CountingLayer layer;
        layer.getUserInfoRequest();
        // The first request and three repeats, then it gives up.
        ASSERT_TRUE(pumpMainQueueUntil([&] { return server.requestCount() == before + 4 && layer.getNetworkRequests().empty(); }));
        pumpUntilNoRequestPending();
        EXPECT_EQ(server.requestCount(), before + 4);
        EXPECT_EQ(layer.promoCalls, 0);
        EXPECT_TRUE(needLoad);
        EXPECT_FALSE(profileRestored);
    }
}

TEST_F(NetworkLayerTest, DefinitiveAnswersAreActedOnAtOnce) {
    std::vector<SaveNotice> notices;
    // The function writes into a local vector, so it is taken out again at the end of the test,
    // before the vector is gone.
    setSaveNoticeFunction([&notices](SaveNotice n) { notices.push_back(n); });
    struct Case {
        const char* name;
        std::string answer;
        int promoCalls;
        bool progressCannotBeSaved;
        double credits;  // afterwards
    };
    // A known flag of 0 moves on to the promo times but leaves the credit unapplied and the upload
    // gate shut. An absent or wrongly typed flag does not even ask for promo times. With flag 1,
    // an unusable member or profile also warns the player.
    const Case cases[] = {
        {"flag 0: an unknown player", "{\"flag\":0,\"credit\":5}", 1, false, 250000},
        {"no flag", "{\"profile\":null,\"credit\":5}", 0, false, 250000},
        {"flag of another kind", "{\"flag\":\"1\",\"profile\":null}", 0, false, 250000},
        // The top-level members apply; the stored copy stays untouched on the server.
        {"undecodable stored profile", "{\"flag\":1,\"credit\":5,\"profile\":\"41\"}", 1, true, 5},
        {"empty stored profile", "{\"flag\":1,\"profile\":\"\"}", 1, true, 250000},
        {"credit of another kind", "{\"flag\":1,\"credit\":\"abc\",\"profile\":null}", 1, true, 250000},
        {"profile of another kind", "{\"flag\":1,\"credit\":5,\"profile\":5}", 1, true, 250000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        needLoad = true;
        profileRestored = false;
        notices.clear();
        // The starting value differs from the 5 in the answers, so it shows whether the top-level
        // credit was applied.
        record.credits = 250000;
        server.respondWith(c.answer);
        const size_t before = server.requestCount();
        CountingLayer layer;
        layer.getUserInfoRequest();
        ASSERT_TRUE(pumpMainQueueUntil([&] { return layer.getNetworkRequests().empty(); }));
        pumpUntilNoRequestPending();
        EXPECT_EQ(server.requestCount(), before + 1) << "not asked again";
        EXPECT_EQ(layer.promoCalls, c.promoCalls);
        EXPECT_FALSE(profileRestored) << "nothing may be uploaded over the server's copy";
        EXPECT_EQ(record.credits, c.credits);
        EXPECT_EQ(notices.size(), c.progressCannotBeSaved ? 1u : 0u);
        if (!notices.empty()) {
            EXPECT_EQ(notices.front(), SaveNotice::ProgressCannotBeSaved);
        }
    }
    setSaveNoticeFunction(nullptr);
}

TEST_F(NetworkLayerTest, RepeatSucceedsOnceTheServerAnswers) {
    int calls = 0;
    server.respond([&calls](const CapturingServer::Request&) {
        // Calls 1 and 2 get a 503 and call 3 succeeds, within the four requests that the policy
        // allows.
        return ++calls < 3 ? CapturingServer::Reply{503, "busy"} : CapturingServer::Reply{200, answerWithNullProfile()};
    });
    NetworkLayer::setUserInfoRetryPolicy(3, 0.05);
    CountingLayer layer;
    layer.getUserInfoRequest();
    ASSERT_TRUE(pumpMainQueueUntil([&] { return layer.promoCalls == 1; }));
    EXPECT_EQ(server.requestCount(), 3u);
    EXPECT_FALSE(needLoad);
}

TEST_F(NetworkLayerTest, PendingRepeatIsDroppedWhenTheScreenLeaves) {
    server.respondWith("not json");
    // The pause leaves room to clean the list after the first failure and before the repeat is
    // due.
    NetworkLayer::setUserInfoRetryPolicy(3, 0.2);
    CountingLayer layer;
    layer.getUserInfoRequest();
    ASSERT_TRUE(pumpMainQueueUntil([&] { return server.requestCount() == 1 && layer.getNetworkRequests().empty(); }));
    layer.cleanNetworkRequests();  // during the pause
    // The condition is never true, so this pumps for the full 0.5 seconds. That is longer than the
    // 0.2 second pause, so a repeat that was kept would have been sent by now.
    pumpMainQueueUntil([] { return false; }, 0.5);
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(layer.userInfoRequests, 1);
}

// ---- The world download --------------------------------------------------------------------------

std::string zipBytes(const std::string& member, const std::string& content) {
    zip_error_t error;
    zip_error_init(&error);
    // A buffer source without data is an archive held in memory, which grows as it is written.
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
    // zip_close gives up the archive's reference to the source. This extra one keeps the bytes
    // readable afterwards and is dropped by zip_source_free at the end.
    zip_source_keep(out);
    zip_t* z = zip_open_from_source(out, ZIP_TRUNCATE, &error);
    // The last argument 0 leaves the content with the caller. libzip reads it when the archive is
    // closed, so it must live until then.
    zip_source_t* data = zip_source_buffer(z, content.data(), content.size(), 0);
    zip_file_add(z, member.c_str(), data, ZIP_FL_ENC_UTF_8);
    zip_close(z);
    zip_source_open(out);
    // The size is found by seeking to the end. The second seek goes back to the start, as the read
    // would otherwise begin behind the last byte.
    zip_source_seek(out, 0, SEEK_END);
    const auto size = zip_source_tell(out);
    zip_source_seek(out, 0, SEEK_SET);
    std::string bytes(static_cast<size_t>(size), '\0');
    zip_source_read(out, bytes.data(), static_cast<zip_uint64_t>(size));
    zip_source_close(out);
    zip_source_free(out);
    zip_error_fini(&error);
    return bytes;
}

TEST_F(NetworkLayerTest, WorldDownloadIsWrittenOnlyWhenItIsAWholeZip) {
    const std::string path = getWorldAssetsZipFile(2);
    EXPECT_EQ(path, writable.path() + "/assets_world_32_2.zip");
    const std::string good = zipBytes("World2/character_05_lock.png", "png bytes");

    struct Case {
        const char* name;
        int status;
        std::string body;
        bool written;
    };
    // A zip keeps its directory at the end, so the first half of one cannot be opened. The server
    // error carries a whole zip, so there the status alone must prevent the write.
    const Case cases[] = {
        {"a zip", 200, good, true},
        {"cut off", 200, good.substr(0, good.size() / 2), false},
        {"not a zip", 200, "<html>error</html>", false},
        {"empty body", 200, "", false},
        {"server error", 500, good, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the file of the round before, so that its presence speaks for this answer.
        // Removing a path that does not exist is no error.
        std::filesystem::remove(path);
        server.respond([&c](const CapturingServer::Request&) {
            return CapturingServer::Reply{c.status, c.body, "application/zip"};
        });
        CountingLayer layer;
        layer.downloadWorldCharacter(2);
        // The override counts failed downloads too, so this wait ends for the cases that write
        // nothing.
        ASSERT_TRUE(pumpMainQueueUntil([&] { return layer.downloads == 1; }));
        EXPECT_EQ(server.requests().back().path, "/Resources/World2.zip");
        EXPECT_EQ(layer.downloadedFileThere, c.written);
        if (c.written) {
            EXPECT_TRUE(engine::ZipFile(path).fileExists("World2/character_05_lock.png"));
        }
        EXPECT_TRUE(layer.getNetworkRequests().empty());
    }

    // A broken download leaves the earlier file as it was.
    server.respond([&good](const CapturingServer::Request&) {
        return CapturingServer::Reply{200, good.substr(0, 40), "application/zip"};
    });
    // A whole zip is put in place first. Its bytes must be unchanged after an answer that holds
    // just the first 40 of them.
    ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile(good, path));
    CountingLayer layer;
    layer.downloadWorldCharacter(2);
    ASSERT_TRUE(pumpMainQueueUntil([&] { return layer.downloads == 1; }));
    EXPECT_EQ(engine::FileUtils::getInstance()->getStringFromFile(path), good);
}

class WorldDownloadFromDevServer : public testsupport::DevServerSuite {
protected:
    testsupport::ScopedWritablePath writable;
};

TEST_F(WorldDownloadFromDevServer, WorldZipArrivesAndOpens) {
    engine::setLogQuiet(true);
    CountingLayer layer;
    layer.downloadWorldCharacter(3);
    // The wait is given 30 seconds, because a real world archive is fetched here.
    ASSERT_TRUE(pumpMainQueueUntil([&] { return layer.downloads == 1; }, 30.0));
    engine::ZipFile zip(getWorldAssetsZipFile(3));
    ASSERT_TRUE(zip.isOpen());
    bool inWorldFolder = false;
    // rfind with position 0 matches at the start of the name only, so this asks whether at least
    // one entry lies in the world's folder.
    for (const auto& name : zip.listFiles()) inWorldFolder = inWorldFolder || name.rfind("World3/", 0) == 0;
    EXPECT_TRUE(inWorldFolder);
    engine::setLogQuiet(false);
}

}  // namespace
