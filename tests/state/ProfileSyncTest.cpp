// The profile upload (saveUserInfo) and the restore (NetworkLayer::updateFromDocument): the form,
// the member table round trip through a capturing server, the restore rules and wrong-kind input.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cjson/cJSON.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "catalogue/Globals.h"
#include "catalogue/ServerConfig.h"
#include "engine/Clock.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/UserDefault.h"
#include "state/GameData.h"
#include "state/NetworkLayer.h"
#include "state/ProfileSync.h"
#include "support/ScopedWritablePath.h"
#include "state/Snapshot.h"
#include "support/DevServerFixture.h"

using testsupport::CapturingServer;
using testsupport::pumpMainQueueUntil;

namespace {

// ---- Helpers independent of the code under test ------------------------------------------------

std::string toHex(const std::string& text) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned, since a negative char would give a negative index into the
    // digits. The byte 0x7B becomes "7B": 7 from the high half, B from the low half.
    for (unsigned char c : text) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

std::string fromHex(const std::string& hex) {
    std::string out;
    // The bound i + 1 leaves out a last digit without a partner. std::stoi throws on a pair that
    // does not begin with a hex digit, which would fail the test.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// The value of one field of an x-www-form-urlencoded body, as sent (not decoded).
std::string formField(const std::string& body, const std::string& name) {
    size_t start = 0;
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        // The last pair has no '&' behind it and runs to the end of the body.
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(start, end - start);
        // The name must stand at the start of the pair and be followed by '=', so asking for
        // "level" does not match "vipLevel=3".
        if (pair.rfind(name + "=", 0) == 0) return pair.substr(name.size() + 1);
        // After the last pair, start becomes the body size plus one, which ends the loop.
        start = end + 1;
    }
    // A text of its own, so that an absent field is not mistaken for one with an empty value.
    return "<missing>";
}

// A user answer carrying the profile JSON text hex-encoded, with more top-level members.
std::string userAnswer(const std::string& profileJson, const std::string& more = "") {
    // The extra members come before "profile", with a comma only when there are some. For the
    // profile {} and no extras, the answer is {"flag":1,"profile":"7B7D"}.
    return "{\"flag\":1," + more + (more.empty() ? "" : ",") + "\"profile\":\"" + toHex(profileJson) + "\"}";
}

// A screen that only records what reaches it.
class ProbeLayer : public NetworkLayer {
public:
    // The base is not called, so a restored profile does not lead to a promo request, and the
    // server's last request stays the one under test.
    void getPromoTime() override { ++promoCalls; }
    int promoCalls = 0;
};

// Runs uploads against a capturing server and restores against parsed documents, both on the
// record that _cData points to. The clock stands still unless a test moves it, so pauses before
// repeats pass when the test lets them.
class ProfileSyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogQuiet(true);
        _savedData = _cData;
        _cData = &record;
        facebookId = "player-1";
        // Opens the upload gate from the start, so the upload tests need no restore before them.
        profileRestored = true;
        gameCount = 0;
        locationIndex = 0;
        lastLocationIndex = 0;
        setAchievementDoneFunction(nullptr);
        NetworkLayer::setUserInfoRetryPolicy(NetworkLayer::kDefaultUserInfoRepeats, 0.0);
        // The upload queue is shared by the whole process. It is emptied here and again in
        // TearDown, so that no waiting profile or failure count passes between tests.
        resetProfileUploads();
        // Two repeats with a pause of one second on the game clock. A profile that keeps failing
        // is sent three times.
        setProfileUploadRetryPolicy(2, 1.0);
        // The function captures this fixture, so TearDown takes it out before the fixture is
        // destroyed.
        setSaveNoticeFunction([this](SaveNotice n) { notices.push_back(n); });
        ASSERT_TRUE(server.running());
        ServerConfig::setHost(server.baseUrl());
        // A fixed seed makes the outcomes drawn for an empty luck history the same on each run.
        engine::Random::seed(11);
    }
    void TearDown() override {
        // Answers that are held back would keep the drain below waiting, so the server lets them
        // go first. The queue is reset after the drain, when no answer can change it any more.
        server.release();
        testsupport::pumpUntilNoRequestPending();
        resetProfileUploads();
        setProfileUploadRetryPolicy(kDefaultUploadRepeats, kDefaultUploadPause);
        setSaveNoticeFunction(nullptr);
        _cData = _savedData;
        profileRestored = false;
        facebookId.clear();
        locationIndex = 0;
        NetworkLayer::setUserInfoRetryPolicy(NetworkLayer::kDefaultUserInfoRepeats,
                                             NetworkLayer::kDefaultUserInfoPause);
        engine::setLogQuiet(false);
    }

    // Uploads the record and returns the body the server got.
    std::string upload() {
        // Requests from before this call are still in the server's list. Without the comparison,
        // an upload that was not sent would return the body of an older one.
        const size_t before = server.requestCount();
        saveUserInfo();
        EXPECT_TRUE(settleUploads());
        auto requests = server.requests();
        return requests.size() > before ? requests.back().body : std::string();
    }

    // Drains the main-thread queue, moving the game clock on meanwhile (so that the pauses
    // before repeats pass), until no upload is in flight or waiting.
    bool settleUploads() {
        return pumpMainQueueUntil([] {
            // The condition is checked again and again while pumping, and each check moves the
            // clock by 0.05 seconds. A pause of one second thus passes after about 20 checks.
            engine::Clock::advance(0.05);
            // The upload status covers a profile that waits for its pause, when no request is
            // pending. The pending count covers requests that are still on the wire.
            return !profileUploadStatus().busy && engine::HttpClient::getInstance()->getPendingRequestCount() == 0;
        });
    }

    UserDocumentResult restore(const std::string& answer) {
        rapidjson::Document doc;
        doc.Parse(answer.c_str());
        EXPECT_FALSE(doc.HasParseError()) << answer;
        // Calls the restore directly, without a server, so its result is seen without the repeats
        // and notices of the network path.
        return NetworkLayer::restoreFromDocument(doc);
    }
    UserDocumentResult restoreProfile(const std::string& profileJson, const std::string& more = "") {
        return restore(userAnswer(profileJson, more));
    }

    GameData record;
    // All times written by a restore are measured from this fixed moment, so they can be compared
    // for exact equality.
    engine::ScopedClock clock{1700000000.0};
    testsupport::ScopedWritablePath writable;
    CapturingServer server;
    std::vector<SaveNotice> notices;

private:
    GameData* _savedData = nullptr;
};

// ---- The upload ----------------------------------------------------------------------------------

TEST_F(ProfileSyncTest, UploadPostsTheFormToSetUserInfo) {
    // The record counts levels from zero while the form counts from one, so this appears as
    // level=1 in the body.
    record.level = 0;
    record.credits = 1234.5;
    record.vipLevel = 3;
    record.vipPoint = 450;
    record.moneyForSwitch = 1234.567;
    record.moneyPayed = 12.34;
    // The space, '&' and '=' would split or change the form if they were sent as they are.
    facebookId = "guest 7&x=1";
    const std::string body = upload();

    const auto request = server.requests().back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/quenara/api/quenara/setUserInfo");
    // The player id is percent-encoded like every other value.
    EXPECT_EQ(body.rfind("id=guest%207%26x%3D1&vipLevel=3&vipPoint=450&level=1&credit=1234.500000&profile=7B0A0922", 0),
              0u)
        << body.substr(0, 120);
    const std::string hex = formField(body, "profile");
    EXPECT_EQ(hex.size() % 2, 0u);
    const std::string json = fromHex(hex);
    // The amounts are written as texts with fixed decimals: 1234.567 becomes "1234.57" with two,
    // and 12.34 becomes "12.3" with one. The tab belongs to the printed JSON, so the search text
    // needs it too.
    EXPECT_NE(json.find("\"moneyForSwitch\":\t\"1234.57\""), std::string::npos);
    EXPECT_NE(json.find("\"moneyPayed\":\t\"12.3\""), std::string::npos);
}

TEST_F(ProfileSyncTest, EmptyPlayerIdStillFormsTheBody) {
    facebookId.clear();
    EXPECT_EQ(upload().rfind("id=&vipLevel=", 0), 0u);
}

TEST_F(ProfileSyncTest, NothingIsUploadedBeforeARestoreHasSucceeded) {
    profileRestored = false;
    // Remembered to show that a refused upload does not refill the luck history either: the gate
    // comes before changes to the record.
    const auto luck = record.luckHistory.num;
    saveUserInfo();
    EXPECT_EQ(engine::HttpClient::getInstance()->getPendingRequestCount(), 0u);
    EXPECT_EQ(record.luckHistory.num, luck);

    // A failed restore (undecodable profile) keeps the gate shut; a null profile opens it.
    EXPECT_EQ(restore("{\"flag\":1,\"profile\":\"ZZZZ\"}"), UserDocumentResult::ProfileNotDecodable);
    EXPECT_FALSE(profileRestored);
    // An absent profile says nothing about what the server holds, so the gate stays shut. An
    // explicit null says that nothing is stored yet, so there is nothing to overwrite.
    EXPECT_EQ(restore("{\"flag\":1}"), UserDocumentResult::NoProfile);
    EXPECT_FALSE(profileRestored);
    EXPECT_EQ(restore("{\"flag\":1,\"profile\":null}"), UserDocumentResult::NoStoredProfile);
    EXPECT_TRUE(profileRestored);
    upload();
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(ProfileSyncTest, UploadDoesNotReseedTheRandomGenerator) {
    engine::Random::seed(5);
    // The first number drawn after seed 5. After the same seed and two uploads, the next draw must
    // still be this one.
    const double expected = [] {
        engine::Random::seed(5);
        return engine::Random::uniform();
    }();
    engine::Random::seed(5);
    // An empty history would be refilled with random outcomes during the upload, which would move
    // the generator on and spoil the comparison.
    record.luckHistory.num = 3;  // no refill draws
    upload();
    upload();
    EXPECT_EQ(engine::Random::uniform(), expected);
}

TEST_F(ProfileSyncTest, EmptyLuckHistoryIsRefilledAndKeptInTheRecord) {
    record.luckHistory = lrHistoryType{};
    const std::string json = fromHex(formField(upload(), "profile"));
    // The drawn outcomes stay in the record, so later uploads send the same history and do not
    // draw a new one.
    EXPECT_EQ(record.luckHistory.num, 6);
    cJSON* root = cJSON_Parse(json.c_str());
    ASSERT_NE(root, nullptr);
    const cJSON* luck = cJSON_GetObjectItemCaseSensitive(root, "LuckChallengeHistory");
    EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(luck, "num")->valuedouble, 6);
    const cJSON* data = cJSON_GetObjectItemCaseSensitive(luck, "data");
    ASSERT_EQ(cJSON_GetArraySize(data), 6);
    for (int i = 0; i < 6; ++i) {
        const double bit = cJSON_GetArrayItem(data, i)->valuedouble;
        EXPECT_TRUE(bit == 0 || bit == 1);
        // What was sent must be what is held. A second draw between filling the record and writing
        // the text would show here.
        EXPECT_EQ(bit, record.luckHistory.data[i]);
    }
    cJSON_Delete(root);
}

TEST_F(ProfileSyncTest, LargeProfilesAreSentWhole) {
    // Far beyond 50,000 bytes of JSON: nothing is cut.
    record.betValues.assign(20000, 123456.75);
    const std::string hex = formField(upload(), "profile");
    EXPECT_GT(hex.size(), 200000u);
    const std::string json = fromHex(hex);
    cJSON* root = cJSON_Parse(json.c_str());
    ASSERT_NE(root, nullptr) << "the uploaded profile is not whole JSON";
    EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItemCaseSensitive(root, "betValues")), 20000);
    cJSON_Delete(root);
}

// ---- The upload queue ----------------------------------------------------------------------------

TEST_F(ProfileSyncTest, OneUploadIsInFlightAndOnlyTheNewestWaits) {
    server.hold();
    record.credits = 100;
    saveUserInfo();
    // The first upload must have reached the server before the others are saved. Otherwise it
    // could still be the one that is replaced.
    ASSERT_TRUE(server.waitForRequests(1));
    for (double credits : {200.0, 300.0, 400.0}) {
        record.credits = credits;
        saveUserInfo();
    }
    // Pumps for the full 0.2 seconds, since the condition is never true. An upload sent too early
    // has time to arrive and be counted.
    pumpMainQueueUntil([] { return false; }, 0.2);
    EXPECT_EQ(server.requestCount(), 1u) << "nothing more is sent while the first is on its way";
    EXPECT_TRUE(profileUploadStatus().busy);
    server.release();
    ASSERT_TRUE(settleUploads());
    const auto requests = server.requests();
    // Four saves lead to two requests: the first one, and the newest of the three that came while
    // it was on its way.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(formField(requests[0].body, "credit"), "100.000000");
    EXPECT_EQ(formField(requests[1].body, "credit"), "400.000000") << "the waiting profile was replaced";
    // The status takes its credits from the profile that the server accepted last.
    EXPECT_EQ(profileUploadStatus().serverCredits, 400);
    EXPECT_FALSE(profileUploadStatus().unsent);
}

TEST_F(ProfileSyncTest, AServerWithJitterEndsWithTheNewestProfile) {
    // The server stores a profile once its 0..40 ms of jitter have passed, as a server that
    // answers requests side by side would.
    std::mutex mutex;
    std::string stored;
    // Counts the requests being handled at the same time. Two uploads side by side would raise the
    // maximum to 2.
    int concurrent = 0, mostConcurrent = 0;
    std::mt19937 jitter(7);
    server.respond([&](const CapturingServer::Request& r) {
        int delayMs = 0;
        {
            // The lock covers the counters but not the sleep. If it were held through the sleep,
            // requests would queue up behind it and an overlap could not be seen.
            std::lock_guard<std::mutex> lock(mutex);
            mostConcurrent = std::max(mostConcurrent, ++concurrent);
            delayMs = static_cast<int>(jitter() % 41);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        std::lock_guard<std::mutex> lock(mutex);
        stored = formField(r.body, "credit");
        --concurrent;
        return CapturingServer::Reply{200, "{\"flag\":1}"};
    });
    for (int i = 1; i <= 30; ++i) {
        record.credits = 1000.0 * i;
        saveUserInfo();
        // The waits run from 0 to 6 milliseconds, so saves fall at different points of an upload:
        // before it, during it and after its answer.
        pumpMainQueueUntil([] { return false; }, 0.001 * (i % 7));
    }
    ASSERT_TRUE(settleUploads());
    std::lock_guard<std::mutex> lock(mutex);
    // The last round saved 1000 * 30. An older profile that arrived late would have left a smaller
    // value here.
    EXPECT_EQ(stored, "30000.000000");
    EXPECT_EQ(mostConcurrent, 1);
}

TEST_F(ProfileSyncTest, FailedUploadsAreRepeatedWithPausesThenThePlayerIsWarned) {
    std::string closedPort;
    {
        // The server is gone at the end of the block, so its address is left without a listener
        // and a connection to it fails.
        CapturingServer gone;
        closedPort = gone.baseUrl();
    }
    struct Case {
        const char* name;
        int status;
        std::string body;
        bool noServer;
    };
    // The first case sends a good body with status 500, and the others with an answer fail on
    // their content. An upload therefore counts as taken when both the status and the flag are
    // right.
    const Case cases[] = {
        {"HTTP error", 500, "{\"flag\":1}", false},
        {"refused", 200, "{\"flag\":0,\"error\":\"malformed credit\"}", false},
        {"flag of another kind", 200, "{\"flag\":\"1\"}", false},
        {"not JSON", 200, "<html>ok</html>", false},
        {"no answer", 0, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the failure count and the unsent mark of the case before, so that the wait for
        // one failure below starts from zero.
        resetProfileUploads();
        notices.clear();
        ServerConfig::setHost(c.noServer ? closedPort : server.baseUrl());
        server.respond([&c](const CapturingServer::Request&) { return CapturingServer::Reply{c.status, c.body}; });
        const size_t before = server.requestCount();
        record.credits = 7;
        saveUserInfo();
        // The repeat waits for its pause on the game clock.
        ASSERT_TRUE(pumpMainQueueUntil([] { return profileUploadStatus().failuresInARow == 1; }));
        // Real time passes here but the game clock stands still, so the repeat must not be sent
        // yet. The player is not warned after a single failure either.
        pumpMainQueueUntil([] { return false; }, 0.1);
        EXPECT_EQ(engine::HttpClient::getInstance()->getPendingRequestCount(), 0u);
        EXPECT_TRUE(notices.empty());
        // This moves the clock, so both repeats fall due one after the other and then the upload
        // is given up.
        ASSERT_TRUE(settleUploads());
        if (!c.noServer) {
            EXPECT_EQ(server.requestCount(), before + 3) << "the upload and two repeats";
        }
        EXPECT_TRUE(profileUploadStatus().unsent);
        // One warning for the whole series, not one for each failed attempt.
        EXPECT_EQ(notices, std::vector<SaveNotice>{SaveNotice::NetworkWarning});
    }

    // Once the server takes a profile again, it is no longer unsent.
    ServerConfig::setHost(server.baseUrl());
    server.respondWith("{\"flag\":1}");
    record.credits = 8;
    upload();
    EXPECT_FALSE(profileUploadStatus().unsent);
    EXPECT_EQ(profileUploadStatus().serverCredits, 8);
}

TEST_F(ProfileSyncTest, AProfileSavedDuringThePauseIsTheOneRepeated) {
    int calls = 0;
    server.respond([&calls](const CapturingServer::Request&) {
        return ++calls == 1 ? CapturingServer::Reply{503, "busy"} : CapturingServer::Reply{200, "{\"flag\":1}"};
    });
    record.credits = 10;
    saveUserInfo();
    // Stops after the first failure with the repeat waiting. The clock does not move until
    // settleUploads, so the next save falls within the pause.
    ASSERT_TRUE(pumpMainQueueUntil([] { return profileUploadStatus().failuresInARow == 1; }));
    record.credits = 20;
    saveUserInfo();
    ASSERT_TRUE(settleUploads());
    const auto requests = server.requests();
    // The profile with 10 credits is not sent again. The repeat carries the newer one in its
    // place.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(formField(requests[1].body, "credit"), "20.000000");
    EXPECT_FALSE(profileUploadStatus().unsent);
    EXPECT_TRUE(notices.empty());
}

TEST_F(ProfileSyncTest, OptionalMapsAndListsByTheirRules) {
    // An empty betStats or riverBaseline is left out of the profile, while an empty questInfo is
    // written as an empty object. A map without a value, as achievementUnlockLvl here, is left out
    // too.
    record.betStats.emplace();
    record.questInfo.emplace();
    record.achievementUnlockLvl.reset();
    record.riverBaseline.emplace();
    // Three different values show which tier is sent: it is the middle one, 300. The restore works
    // out the other two from it.
    record.jackpotValue[0][0] = 100;
    record.jackpotValue[1][0] = 300;
    record.jackpotValue[2][0] = 900;
    // The cells are numbered reel by reel, so reel 1 and row 2 hold 1 * 4 + 2 = 6, which must
    // stand at index 6 of the flat list.
    for (int r = 0; r < GameData::kReelCount; ++r)
        for (int row = 0; row < GameData::kFieldRows; ++row) record.gameField[0][row][r] = r * 4 + row;
    cJSON* root = cJSON_Parse(fromHex(formField(upload(), "profile")).c_str());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(root, "betStats"), nullptr);
    EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(root, "achievementUnlockLvl"), nullptr);
    EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(root, "riverBaseline"), nullptr) << "no baseline: nothing written";
    const cJSON* quest = cJSON_GetObjectItemCaseSensitive(root, "questInfo");
    ASSERT_TRUE(cJSON_IsObject(quest));
    EXPECT_EQ(cJSON_GetArraySize(quest), 0);
    EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItemCaseSensitive(root, "betValues")), 0);
    EXPECT_EQ(cJSON_GetArrayItem(cJSON_GetObjectItemCaseSensitive(root, "jackpot_number"), 0)->valuedouble, 300);
    for (const char* key : {"jackpot_status", "jackpot_number", "machine_wagers", "machine_wins", "machine_time_spent",
                            "machine_spins", "riverAchievementsDone", "GameField"}) {
        // Each of these lists has one entry for each of the 19 machines, whether or not the
        // machine was played.
        EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItemCaseSensitive(root, key)), 19) << key;
    }
    const cJSON* field0 = cJSON_GetArrayItem(cJSON_GetObjectItemCaseSensitive(root, "GameField"), 0);
    ASSERT_EQ(cJSON_GetArraySize(field0), 20);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(cJSON_GetArrayItem(field0, i)->valuedouble, i);
    cJSON_Delete(root);
}

// ---- The round trip: every member written by the upload is read back by the restore -------------

struct IntKey { const char* key; std::function<int32_t&(GameData&)> field; };
// Ties a key of the profile to the field behind it. The accessor returns a reference, so the same
// table can fill one record and compare it with another.
struct NumKey { const char* key; std::function<double&(GameData&)> field; };
struct BoolKey { const char* key; std::function<bool&(GameData&)> field; };
// The return type is spelled out as a reference, so a field of another type does not compile, and
// a key cannot end up in the wrong table unnoticed.
#define INT_KEY(k, f) IntKey{k, [](GameData& g) -> int32_t& { return g.f; }}
#define NUM_KEY(k, f) NumKey{k, [](GameData& g) -> double& { return g.f; }}
#define BOOL_KEY(k, f) BoolKey{k, [](GameData& g) -> bool& { return g.f; }}

// The table is built on the first call and then shared. A new integer member of the profile
// belongs in it, or the comparison of the written keys below fails.
const std::vector<IntKey>& intKeys() {
    static const std::vector<IntKey> keys = {
        INT_KEY("monthly_card_start_day", monthlyCardStartDay), INT_KEY("monthly_card_last_day", monthlyCardLastDay),
        INT_KEY("payingStatus", payingStatus), INT_KEY("playCount", playCount), INT_KEY("scratch", scratch),
        INT_KEY("scratch_count", scratchCount), INT_KEY("purchase_times", purchaseTimes),
        INT_KEY("next2xCount", next2xCount), INT_KEY("lastLostCount", lastLostCount),
        INT_KEY("noLossToSwitchCurrent", noLossToSwitchCurrent), INT_KEY("defaultConfig", defaultConfig),
        INT_KEY("stageNextCount", stageNextCount), INT_KEY("lastKillStreak", lastKillStreak),
        INT_KEY("anifarmingCount", anifarmingCount), INT_KEY("noWinCount", noWinCount),
        INT_KEY("currentSpin", currentSpin), INT_KEY("killStreakCount", killStreakCount),
        INT_KEY("luckLastPlace", luckLastPlace), INT_KEY("spinCount", spinCount),
        INT_KEY("creditsFromTrigger", creditsFromTrigger),
        INT_KEY("creditsFromTriggerForTourney", creditsFromTriggerForTourney),
        INT_KEY("statueWinCount", statueWinCount), INT_KEY("statueWinCountForTourney", statueWinCountForTourney),
        INT_KEY("featureWinCount", featureWinCount), INT_KEY("featureWinCountforTourney", featureWinCountforTourney),
        INT_KEY("jackpotWinCount", jackpotWinCount), INT_KEY("jackpotWinCountforTourney", jackpotWinCountforTourney),
        INT_KEY("freeBonusSpinsGamesCount", freeBonusSpinsGamesCount), INT_KEY("bonusGamesCount", bonusGamesCount),
        INT_KEY("wh_tier", whTier), INT_KEY("wh_spins", whSpins), INT_KEY("bof_tickets", bofTickets),
        INT_KEY("bof_times", bofTimes), INT_KEY("wh_spins_used", whSpinsUsed),
        INT_KEY("scratch_count_used", scratchCountUsed), INT_KEY("bof_tickets_used", bofTicketsUsed),
        INT_KEY("last_rune_level", lastRuneLevel), INT_KEY("video_shown_times", videoShownTimes),
        INT_KEY("video_last_level_idx", videoLastLevelIdx), INT_KEY("hr_unlocked_show_idx", hrUnlockedShowIdx),
        INT_KEY("lastSpinResult", lastSpinResult), INT_KEY("total_big_wins", totalBigWins),
        INT_KEY("levelStatusWinCount", levelStatusWinCount), INT_KEY("levelFeatureWinCount", levelFeatureWinCount),
        INT_KEY("levelJackpotWinCount", levelJackpotWinCount), INT_KEY("tutor_Fountain", tutorFountain),
        INT_KEY("iap_open_times", iapOpenTimes), INT_KEY("under5KCount", under5KCount),
        INT_KEY("under10KCount", under10KCount), INT_KEY("mix_cardPurchased", mixCardPurchased),
        INT_KEY("mix_cardCollectedCount", mixCardCollectedCount), INT_KEY("mix_ScratchWinCount", mixScratchWinCount),
        INT_KEY("mix_totalWheelSpins", mixTotalWheelSpins),
        INT_KEY("mix_totalWheelMultipliers", mixTotalWheelMultipliers), INT_KEY("riverIsActive", riverIsActive),
        INT_KEY("riverDialogShown", riverDialogShown),
    };
    return keys;
}

// Whole and fractional amounts share this table, since the restore gives back a double for numbers
// and for numbers written as text.
const std::vector<NumKey>& numberKeys() {
    static const std::vector<NumKey> keys = {
        NUM_KEY("LizardBank", lizardBank), NUM_KEY("XP", XP), NUM_KEY("totalXP", totalXP),
        NUM_KEY("totalTime", totalTime), NUM_KEY("prevXP", prevXP), NUM_KEY("last_rune_time", lastRuneTime),
        NUM_KEY("last_lightening_time", lastLighteningTime), NUM_KEY("last_lucky_time", lastLuckyTime),
        NUM_KEY("wheel_frenzy_time", wheelFrenzyTime), NUM_KEY("lastBigWin", lastBigWin),
        NUM_KEY("wagerAverage", wagerAverage), NUM_KEY("levelCreditSpent", levelCreditSpent),
        NUM_KEY("level345Credit", level345Credit), NUM_KEY("levelWildCredit", levelWildCredit),
        NUM_KEY("machineless_win", machinelessWin), NUM_KEY("mix_creditsFromIAP", mixCreditsFromIAP),
        NUM_KEY("mix_creditsLevelUp", mixCreditsLevelUp), NUM_KEY("mix_creditsReturnBonus", mixCreditsReturnBonus),
        NUM_KEY("mix_creditsCard", mixCreditsCard), NUM_KEY("mix_creditsScratch", mixCreditsScratch),
        NUM_KEY("mix_creditsVideo", mixCreditsVideo), NUM_KEY("mix_creditsNotification", mixCreditsNotification),
        NUM_KEY("mix_creditsFromLizard", mixCreditsFromLizard),
        NUM_KEY("mix_money_for_scratcher", mixMoneyForScratcher),
        NUM_KEY("mix_totalWheelPurchase", mixTotalWheelPurchase),
        NUM_KEY("mix_totalWheelCredits", mixTotalWheelCredits), NUM_KEY("lastRiverActiveTime", lastRiverActiveTime),
        // Written as text with one or two decimals.
        NUM_KEY("moneyBeforeSwitch", moneyBeforeSwitch), NUM_KEY("moneyPayed", moneyPayed),
        NUM_KEY("lastLinesResult", lastLinesResult), NUM_KEY("prevLinesResult", prevLinesResult),
        NUM_KEY("moneyForSwitch", moneyForSwitch), NUM_KEY("TotalMoneySpent", totalMoneySpent),
    };
    return keys;
}

const std::vector<BoolKey>& boolKeys() {
    static const std::vector<BoolKey> keys = {
        BOOL_KEY("scratch_purchased", scratchPurchased), BOOL_KEY("euCollect", euCollect),
        BOOL_KEY("anitifarmingOn", anitifarmingOn), BOOL_KEY("wasDoubleGame", wasDoubleGame),
    };
    return keys;
}

// The members with rules of their own.
const char* const kCompositeKeys[] = {
    "playingReelConfig", "GameField", "betValues", "gameCount", "betStats", "achievementUnlockLvl", "questInfo",
    "jackpot_status", "jackpot_number", "locationIndex", "LuckChallengeHistory", "machine_wagers", "machine_wins",
    "machine_time_spent", "machine_spins", "riverAchievementsDone", "riverBaseline", "payAverage", "fountainCredit",
    "mix_creditsFromFriend",
};

TEST_F(ProfileSyncTest, EveryMemberSurvivesTheUploadAndTheRestore) {
    GameData& a = record;
    // Runs on through both number tables, so no two fields of a table get the same value and
    // swapped keys are found. The integers start at 1000, 1007, 1014.
    int n = 0;
    for (const auto& k : intKeys()) k.field(a) = 1000 + 7 * n++;
    for (const auto& k : numberKeys()) k.field(a) = 0.5 + 11 * n++;  // one decimal: exact through the texts
    for (const auto& k : boolKeys()) k.field(a) = true;
    a.level = 41;  // scratch tier 8: below the value set above
    a.credits = 98765.25;
    a.vipLevel = 2;
    a.vipPoint = 77;
    a.playingReelConfig = 3;
    a.payAverage = 0.75f;
    a.fountainCredit = 5000;
    a.mixCreditsFromFriend = 123;
    // Short on purpose: the restore adds these to the list that is already there, which the target
    // record below makes visible.
    a.betValues = {1.5, 2.5};
    a.betStats = engine::ValueMap{{"3", engine::Value(engine::ValueMap{{"win", engine::Value(12.5)}})}};
    a.achievementUnlockLvl = engine::ValueMap{{"7", engine::Value(5)}};
    // Present but empty, which must come back as an empty map and not as an absent one.
    a.questInfo = engine::ValueMap{};
    a.riverBaseline = engine::ValueMap{{"21", engine::Value(engine::ValueMap{{"invest_times", engine::Value(40)}})}};
    // The count is 3 although six outcomes are set. The six values travel whatever the count is,
    // as the comparison after the restore shows.
    a.luckHistory.num = 3;
    const int luck[6] = {1, 0, 1, 1, 0, 1};
    std::copy(std::begin(luck), std::end(luck), a.luckHistory.data);
    for (int m = 0; m < GameData::kMachineCount; ++m) {
        // Inactive here, so that the active status seen after the restore can only come from the
        // restore itself.
        a.jackpotStatus[m] = 0;
        a.jackpotValue[1][m] = 3000 + m;
        a.machineWagers[m] = 10.5 + m;
        a.machineWins[m] = 20.5 + m;
        a.machineTimeSpent[m] = 30.5 + m;
        a.machineSpins[m] = 40 + m;
        a.riverAchievementsDone[m] = m % 4;
        // The field is uploaded but not read back. This value must therefore not appear in the
        // restored record.
        a.gameField[m][1][2] = 9;
    }
    gameCount = 37;
    locationIndex = 12;

    const std::string body = upload();
    const std::string json = fromHex(formField(body, "profile"));

    // The profile holds exactly the members of the table, spelled as the server stores them.
    std::set<std::string> expected;
    // The expected keys come from the same tables that filled the record, so a member added to the
    // upload but to no table is reported.
    for (const auto& k : intKeys()) expected.insert(k.key);
    for (const auto& k : numberKeys()) expected.insert(k.key);
    for (const auto& k : boolKeys()) expected.insert(k.key);
    for (const char* k : kCompositeKeys) expected.insert(k);
    // The four groups hold 56, 33, 4 and 20 keys. A key listed twice would shrink the set below
    // their sum of 113.
    ASSERT_EQ(expected.size(), 113u);
    std::set<std::string> written;
    cJSON* root = cJSON_Parse(json.c_str());
    ASSERT_NE(root, nullptr);
    // Walks the top level only. The keys inside the maps, such as a machine number in betStats,
    // are not members of the profile.
    for (const cJSON* item = root->child; item != nullptr; item = item->next) written.insert(item->string);
    cJSON_Delete(root);
    EXPECT_EQ(written, expected);

    // Hand the body back as the server's answer, as the server stores and returns it.
    server.respondWith("{\"flag\":1,\"level\":" + formField(body, "level") + ",\"credit\":" +
                       formField(body, "credit") + ",\"profile\":\"" + formField(body, "profile") + "\"}");
    GameData b{};
    // These three start with values of their own, to tell a member that is left alone or added to
    // from one that is overwritten.
    b.mixCreditsFromFriend = 77;
    b.betValues = {9};
    b.gameField[0][0][0] = 4;
    _cData = &b;
    // Set again so that its restart at 0 is the work of this restore.
    gameCount = 37;
    ProbeLayer layer;
    // Goes the whole way through request, answer and restore, unlike the tests below that hand
    // over a document directly.
    layer.getUserInfoRequest();
    ASSERT_TRUE(pumpMainQueueUntil([&] { return layer.promoCalls > 0; }));
    const auto request = server.requests().back();
    EXPECT_EQ(request.path, "/quenara/api/quenara/getUserInfo");
    EXPECT_EQ(request.query, "Version=1&id=player-1");

    // Both records are read through the same accessor, so a failure names the key whose value was
    // lost or changed.
    for (const auto& k : intKeys()) EXPECT_EQ(k.field(b), k.field(a)) << k.key;
    for (const auto& k : numberKeys()) EXPECT_EQ(k.field(b), k.field(a)) << k.key;
    for (const auto& k : boolKeys()) EXPECT_EQ(k.field(b), k.field(a)) << k.key;
    EXPECT_EQ(b.level, a.level);
    EXPECT_EQ(b.credits, a.credits);
    EXPECT_EQ(b.playingReelConfig, 3);
    EXPECT_EQ(b.payAverage, 0.75f);
    EXPECT_EQ(b.fountainCredit, 5000);
    EXPECT_EQ(b.betValues, (std::vector<double>{9, 1.5, 2.5}));  // appended
    EXPECT_EQ(*b.betStats, *a.betStats);
    EXPECT_EQ(*b.achievementUnlockLvl, *a.achievementUnlockLvl);
    EXPECT_EQ(*b.riverBaseline, *a.riverBaseline);
    ASSERT_TRUE(b.questInfo.has_value());
    EXPECT_TRUE(b.questInfo->empty());
    EXPECT_EQ(b.luckHistory.num, 3);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(b.luckHistory.data[i], luck[i]) << i;
    for (int m = 0; m < GameData::kMachineCount; ++m) {
        EXPECT_EQ(b.jackpotStatus[m], 2) << m;  // every listed machine is active again
        // Only the middle tier was stored. For machine 3 it is 3003, so the lower one is 3003 / 3
        // = 1001 and the upper one 3 * 3003 = 9009.
        EXPECT_EQ(b.jackpotValue[0][m], (3000 + m) / 3.0) << m;
        EXPECT_EQ(b.jackpotValue[1][m], 3000 + m) << m;
        EXPECT_EQ(b.jackpotValue[2][m], 3 * (3000 + m)) << m;
        EXPECT_EQ(b.machineWagers[m], a.machineWagers[m]) << m;
        EXPECT_EQ(b.machineWins[m], a.machineWins[m]) << m;
        EXPECT_EQ(b.machineTimeSpent[m], a.machineTimeSpent[m]) << m;
        EXPECT_EQ(b.machineSpins[m], a.machineSpins[m]) << m;
        EXPECT_EQ(b.riverAchievementsDone[m], a.riverAchievementsDone[m]) << m;
    }
    // Written but not read back; read into a global of its own; restarted.
    EXPECT_EQ(b.mixCreditsFromFriend, 77);
    EXPECT_EQ(b.gameField[0][0][0], 4);
    EXPECT_EQ(b.gameField[0][1][2], 0);
    EXPECT_EQ(lastLocationIndex, 12);
    EXPECT_EQ(gameCount, 0);
    EXPECT_FALSE(needLoad);
    EXPECT_TRUE(profileRestored);
}

// ---- Restore rules -------------------------------------------------------------------------------

TEST_F(ProfileSyncTest, LevelIsStoredMinusOneWithinItsRange) {
    // The answer counts from 1 and the record from 0. A level above 300 is taken as 300, even one
    // too large for 32 bits, so it is held as 299.
    const std::pair<const char*, int> cases[] = {
        {"1", 0}, {"2", 1}, {"300", 299}, {"350", 299}, {"99999999999", 299},
    };
    for (const auto& [level, index] : cases) {
        record.level = 17;
        restore(std::string("{\"flag\":1,\"level\":") + level + "}");
        EXPECT_EQ(record.level, index) << level;
    }
    record.level = 17;
    // Unlike a level that is too high, these are refused: zero, a negative number, a fraction and
    // values that are not numbers. The held level 17 stays.
    for (const char* wrong : {"0", "-5", "\"12\"", "12.5", "true", "null", "[3]"}) {
        EXPECT_EQ(restore(std::string("{\"flag\":1,\"level\":") + wrong + "}"), UserDocumentResult::MemberRejected)
            << wrong;
        EXPECT_EQ(record.level, 17) << wrong;
    }
}

TEST_F(ProfileSyncTest, ScratchTierByLevel) {
    // The pairs stand at the edges of the steps: 7 and 8, then 12 and 13. The levels 299 and 300
    // share the highest tier, 60.
    const std::pair<int, int> cases[] = {{1, 0}, {7, 0}, {8, 1}, {12, 1}, {13, 2}, {298, 59}, {299, 60}, {300, 60}};
    for (const auto& [level, tier] : cases) {
        record.level = level - 1;
        EXPECT_EQ(scratchTierForLevel(), tier) << level;
    }
    // A restore without "level" still raises the scratch value to the tier of the held level.
    record.level = 20;  // level 21: tier 3
    record.scratch = 1;
    restore("{\"flag\":1}");
    EXPECT_EQ(record.scratch, 3);
    // The tier is a lower bound and not a new value: 1 is raised to 3, but 9 is kept.
    record.scratch = 9;
    restore("{\"flag\":1}");
    EXPECT_EQ(record.scratch, 9);
}

TEST_F(ProfileSyncTest, MachinesUnlockByLevelVipAndAchievementsAndStayUnlocked) {
    restore("{\"flag\":1,\"level\":9}");
    EXPECT_TRUE(record.locationUnlocked[0]);
    EXPECT_TRUE(record.locationUnlocked[3]);   // unlock level 7
    EXPECT_FALSE(record.locationUnlocked[4]);  // unlock level 10
    EXPECT_TRUE(record.locationUnlocked[20]);  // the first high-roller machine
    EXPECT_FALSE(record.locationUnlocked[21]);
    // The threshold is included: level 10 opens the machine with unlock level 10, which level 9
    // above did not.
    restore("{\"flag\":1,\"level\":10}");
    EXPECT_TRUE(record.locationUnlocked[4]);
    restore("{\"flag\":1,\"level\":2}");
    EXPECT_TRUE(record.locationUnlocked[4]) << "an unlocked machine stays unlocked";
    EXPECT_FALSE(record.locationUnlocked[15]);

    // The level stays at 2 here, so the VIP level alone opens the room's first machine. The next
    // one stays locked.
    record.vipLevel = 3;  // the VIP room's first machine needs VIP level 3
    restore("{\"flag\":1,\"level\":2}");
    EXPECT_TRUE(record.locationUnlocked[15]);
    EXPECT_FALSE(record.locationUnlocked[16]);

    // The second high-roller machine follows the achievements of the first one's machine (kind 12).
    static int askedKind = -1;
    // Writes to a static variable, so the function captures nothing and stays valid after the
    // test, until the next SetUp takes it out.
    setAchievementDoneFunction([](int kind) {
        askedKind = kind;
        return true;
    });
    restore("{\"flag\":1,\"level\":2}");
    EXPECT_EQ(askedKind, 12);
    EXPECT_TRUE(record.locationUnlocked[21]);
    // Even with an achievement check that says yes to whatever it is asked, these rows stay
    // locked, so they do not depend on it alone.
    for (int row : {17, 18, 19, 22, 23, 24}) EXPECT_FALSE(record.locationUnlocked[row]) << row;
}

TEST_F(ProfileSyncTest, TimersAndTopLevelMembers) {
    restore("{\"flag\":1,\"scratch_time\":3600,\"spin_time\":-10,\"tournamentCredit\":12.5,\"tournamentWinCount\":3,"
            "\"credit\":777.5}");
    auto* store = engine::UserDefault::getInstance();
    // The answer gives seconds relative to now and the store keeps a moment on the clock. A
    // negative number gives a moment in the past, as the spin time shows.
    EXPECT_EQ(store->getDoubleForKey("LAST_FREE_SCRATCH_TIME"), 1700000000.0 + 3600);
    EXPECT_EQ(store->getDoubleForKey("LAST_FREE_SPIN_TIME"), 1700000000.0 - 10);
    // The answer had no ticket time, so nothing was stored and the default -1 comes back.
    EXPECT_EQ(store->getDoubleForKey("LAST_FREE_TICKET_TIME", -1.0), -1.0);
    EXPECT_EQ(record.tournamentCredit, 12.5);
    EXPECT_EQ(record.tournamentWinCount, 3);
    EXPECT_EQ(record.credits, 777.5);
}

TEST_F(ProfileSyncTest, AMemberOfTheWrongKindOrOutOfRangeRejectsTheWholeAnswer) {
    // Each entry is a number outside its range or a value of the wrong kind. In both cases the
    // whole answer is refused, not just the one member.
    const char* cases[] = {
        "\"credit\":\"abc\"",          "\"credit\":-5",           "\"credit\":1e308",
        "\"credit\":null",             "\"tournamentCredit\":-1", "\"tournamentWinCount\":1e30",
        "\"tournamentWinCount\":-2",   "\"ticket_time\":\"60\"",   "\"spin_time\":1e12",
        "\"profile\":5",               "\"profile\":{}",
    };
    auto* store = engine::UserDefault::getInstance();
    for (const char* member : cases) {
        SCOPED_TRACE(member);
        profileRestored = false;
        record.credits = 250000;
        // A copy of the whole record finds a change in a field that nobody thought of checking
        // here.
        const auto before = statetest::snapshot(record);
        // A stored profile, timers and good members beside the bad one: none of them is applied.
        const std::string answer = userAnswer("{\"spinCount\":5}", std::string("\"level\":9,\"scratch_time\":60,") + member);
        EXPECT_EQ(restore(answer), UserDocumentResult::MemberRejected);
        const auto diff = statetest::changes(before, statetest::snapshot(record));
        // The message is built only when the check fails, and then diff has a first entry to name.
        EXPECT_TRUE(diff.empty()) << diff.begin()->first;
        EXPECT_EQ(store->getDoubleForKey("LAST_FREE_SCRATCH_TIME", -1.0), -1.0);
        EXPECT_FALSE(profileRestored) << "nothing may be uploaded over the stored profile";
        // The refused answer left the gate shut, so this save sends nothing and the stored profile
        // is kept.
        saveUserInfo();
        EXPECT_EQ(engine::HttpClient::getInstance()->getPendingRequestCount(), 0u);
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(ProfileSyncTest, ProfileMemberDecidesTheResult) {
    record.jackpotMinimum[0][19] = 5;
    record.jackpotMinimum[2][3] = 70;
    // Below the minimum of 70 for this tier, so that a reset to the minimums can be seen.
    record.jackpotValue[2][3] = 1;
    struct Case {
        const char* name;
        std::string answer;
        UserDocumentResult result;
    };
    // Hex digits count in either case, and a last digit without a partner is dropped. The decoded
    // text must be one JSON object with nothing behind it. A zero byte makes it undecodable and
    // does not just end the text.
    const Case cases[] = {
        {"no profile", "{\"flag\":1,\"credit\":5}", UserDocumentResult::NoProfile},
        {"profile of another kind", "{\"flag\":1,\"profile\":5}", UserDocumentResult::MemberRejected},
        {"profile object", "{\"flag\":1,\"profile\":{}}", UserDocumentResult::MemberRejected},
        {"empty text", "{\"flag\":1,\"profile\":\"\"}", UserDocumentResult::ProfileNotDecodable},
        {"not hex", "{\"flag\":1,\"profile\":\"7Bxx\"}", UserDocumentResult::ProfileNotDecodable},
        {"hex of no JSON", userAnswer("not json"), UserDocumentResult::ProfileNotDecodable},
        {"hex of an array", userAnswer("[1,2]"), UserDocumentResult::ProfileNotDecodable},
        {"hex with trailing text", userAnswer("{} x"), UserDocumentResult::ProfileNotDecodable},
        {"zero byte inside", "{\"flag\":1,\"profile\":\"7B007D\"}", UserDocumentResult::ProfileNotDecodable},
        {"empty object", "{\"flag\":1,\"profile\":\"7B7D\"}", UserDocumentResult::ProfileApplied},
        {"lower case", "{\"flag\":1,\"profile\":\"7b7d\"}", UserDocumentResult::ProfileApplied},
        {"odd length", "{\"flag\":1,\"profile\":\"7B7D7\"}", UserDocumentResult::ProfileApplied},
        {"null: no profile stored yet", "{\"flag\":1,\"profile\":null}", UserDocumentResult::NoStoredProfile},
    };
    for (const auto& c : cases) {
        // Set before the copy is taken, so that the credit of the first case is the same visible
        // change whatever ran before.
        record.credits = 1;
        const auto before = statetest::snapshot(record);
        EXPECT_EQ(restore(c.answer), c.result) << c.name;
        auto diff = statetest::changes(before, statetest::snapshot(record));
        if (c.result == UserDocumentResult::NoStoredProfile) {
            // Every row's jackpot at its minimums and active, empty rows included.
            EXPECT_EQ(record.jackpotStatus[19], 2);
            EXPECT_EQ(record.jackpotValue[0][19], 5);
            EXPECT_EQ(record.jackpotValue[2][3], 70);
        } else {
            // These two may change without a stored profile: the credit is a top-level member, and
            // the first machine opens at the lowest level. Erasing a name that is not there does
            // nothing. Even an empty profile object, though it counts as applied, changes nothing
            // else.
            diff.erase("credits");
            diff.erase("locationUnlocked[0]");
            EXPECT_TRUE(diff.empty()) << c.name << ": " << diff.begin()->first;
        }
    }
    // The top-level members before "profile" apply even without one.
    EXPECT_FALSE(NetworkLayer::updateFromDocument(rapidjson::Document().Parse("{\"credit\":42}")));
    EXPECT_EQ(record.credits, 42);
    // A root that is not an object has no members to look up, so it is turned away before they are
    // asked for.
    EXPECT_FALSE(NetworkLayer::updateFromDocument(rapidjson::Document().Parse("[1]")));
}

TEST_F(ProfileSyncTest, ProfileMembersByTheirReadingRules) {
    struct Case {
        const char* name;
        std::string profile;
        std::function<void(GameData&)> before;
        std::function<void(const GameData&)> check;
    };
    // For cases that start from an untouched record.
    const auto none = [](GameData&) {};
    // Each case prepares a fresh record, restores one profile and looks at the outcome. The
    // preparation sets values that differ from the expected ones where keeping and overwriting
    // must be told apart.
    const Case cases[] = {
        {"wh_tier 0 becomes 1", "{\"wh_tier\":0}", none, [](const GameData& g) { EXPECT_EQ(g.whTier, 1); }},
        {"wh_tier absent becomes 1", "{\"spinCount\":1}", none, [](const GameData& g) { EXPECT_EQ(g.whTier, 1); }},
        {"negative XP reads 0", "{\"totalXP\":-5,\"XP\":-1,\"prevXP\":3}", none,
         [](const GameData& g) {
             EXPECT_EQ(g.totalXP, 0);
             EXPECT_EQ(g.XP, 0);
             EXPECT_EQ(g.prevXP, 3);
         }},
        {"no betStats: an empty map", "{\"spinCount\":1}",
         [](GameData& g) { g.betStats = engine::ValueMap{{"1", engine::Value(2)}}; },
         [](const GameData& g) {
             // Asserted first, because looking into a map without a value is undefined.
             ASSERT_TRUE(g.betStats.has_value());
             EXPECT_TRUE(g.betStats->empty());
             ASSERT_TRUE(g.questInfo.has_value());
             ASSERT_TRUE(g.achievementUnlockLvl.has_value());
         }},
        {"betStats of another kind: an empty map", "{\"betStats\":5}", none,
         [](const GameData& g) { EXPECT_TRUE(g.betStats.has_value() && g.betStats->empty()); }},
        {"monthly card days only when present", "{\"monthly_card_start_day\":4}",
         [](GameData& g) { g.monthlyCardLastDay = 9; },
         [](const GameData& g) {
             EXPECT_EQ(g.monthlyCardStartDay, 4);
             // Absent from this profile, so the prepared 9 stays. Most other integers fall back to
             // a default when they are absent.
             EXPECT_EQ(g.monthlyCardLastDay, 9);
         }},
        {"absent machine lists keep their values", "{\"machine_wins\":null,\"machine_spins\":\"12\"}",
         [](GameData& g) {
             for (int m = 0; m < 19; ++m) {
                 // A different value for each machine, so a list that was shifted or partly
                 // overwritten would show.
                 g.machineSpins[m] = m + 1;
                 g.machineWins[m] = 2.0 * m;
             }
         },
         [](const GameData& g) {
             for (int m = 0; m < 19; ++m) {
                 EXPECT_EQ(g.machineSpins[m], m + 1);
                 EXPECT_EQ(g.machineWins[m], 2.0 * m);
             }
         }},
        {"machine lists: entries of another kind and beyond 19 are skipped",
         "{\"machine_spins\":[5,\"x\",7,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,99,99,99]}",
         [](GameData& g) { g.machineSpins[1] = 42; },
         [](const GameData& g) {
             EXPECT_EQ(g.machineSpins[0], 5);
             // The text at this place is skipped but still counts as a place, so the 7 behind it
             // goes to machine 2 and does not move up.
             EXPECT_EQ(g.machineSpins[1], 42);
             EXPECT_EQ(g.machineSpins[2], 7);
             // The last machine takes the 19th entry. The values of 99 behind it have no machine
             // and are dropped.
             EXPECT_EQ(g.machineSpins[18], 1);
         }},
        {"gameCount restarts", "{\"gameCount\":42}", [](GameData&) { gameCount = 5; },
         [](const GameData&) { EXPECT_EQ(gameCount, 0); }},
        {"luck history absent: six drawn outcomes", "{\"spinCount\":1}", none,
         [](const GameData& g) {
             EXPECT_EQ(g.luckHistory.num, 6);
             for (int v : g.luckHistory.data) EXPECT_TRUE(v == 0 || v == 1);
         }},
        {"luck history of three", "{\"LuckChallengeHistory\":{\"num\":3,\"data\":[1,0,1]}}",
         [](GameData& g) { g.luckHistory.data[4] = 1; },
         [](const GameData& g) {
             EXPECT_EQ(g.luckHistory.num, 3);
             // The outcome prepared at index 4 is gone: places that the profile does not list are
             // set to 0.
             const int expected[6] = {1, 0, 1, 0, 0, 0};
             for (int i = 0; i < 6; ++i) EXPECT_EQ(g.luckHistory.data[i], expected[i]);
         }},
        {"luck count out of range is clamped", "{\"LuckChallengeHistory\":{\"num\":9,\"data\":[1,1,1,1,1,1,1,1]}}",
         none, [](const GameData& g) { EXPECT_EQ(g.luckHistory.num, 6); }},
        {"negative luck count", "{\"LuckChallengeHistory\":{\"num\":-4,\"data\":\"abc\"}}", none,
         [](const GameData& g) {
             // A count below zero becomes 0, just as one above six becomes 6. Data that is not a
             // list leaves the six outcomes at 0.
             EXPECT_EQ(g.luckHistory.num, 0);
             for (int v : g.luckHistory.data) EXPECT_EQ(v, 0);
         }},
        {"luck outcomes are 0 or 1", "{\"LuckChallengeHistory\":{\"num\":2,\"data\":[7,-3]}}", none,
         [](const GameData& g) {
             // A value other than 0 counts as 1, including a negative one.
             EXPECT_EQ(g.luckHistory.data[0], 1);
             EXPECT_EQ(g.luckHistory.data[1], 1);
         }},
        {"jackpot tiers never below their minimums", "{\"jackpot_status\":[0,0,0,0],\"jackpot_number\":[300,300]}",
         [](GameData& g) {
             // For machine 0, 300 gives the tiers 100, 300 and 900, all above its minimums 50, 150
             // and 450. For machine 1 the same tiers lie below 200, 400 and 1000, so the minimums
             // are used.
             const double low[3] = {50, 150, 450}, high[3] = {200, 400, 1000};
              for (int t = 0; t < 3; ++t) {
                 g.jackpotMinimum[t][0] = low[t];
                 g.jackpotMinimum[t][1] = high[t];
             }
             // The number list has just two entries, so this value has no counterpart in it and
             // must give way to the minimum, which is 0 here.
             g.jackpotValue[1][5] = 12345;
         },
         [](const GameData& g) {
             EXPECT_EQ(g.jackpotValue[0][0], 100);
             EXPECT_EQ(g.jackpotValue[1][0], 300);
             EXPECT_EQ(g.jackpotValue[2][0], 900);
             EXPECT_EQ(g.jackpotValue[0][1], 200);
             EXPECT_EQ(g.jackpotValue[1][1], 400);
             EXPECT_EQ(g.jackpotValue[2][1], 1000);
             // The status in the profile is 0, yet the machine is active again: the stored value
             // is not taken over.
             EXPECT_EQ(g.jackpotStatus[3], 2);
             EXPECT_EQ(g.jackpotValue[1][5], 0) << "an unlisted machine keeps its minimum";
             EXPECT_EQ(g.jackpotStatus[5], 2);
             EXPECT_EQ(g.jackpotStatus[17], 0) << "an empty row has no jackpot";
         }},
        {"locationIndex is clamped into the table", "{\"locationIndex\":99}", none,
         [](const GameData&) { EXPECT_EQ(lastLocationIndex, 24); }},
        {"negative locationIndex", "{\"locationIndex\":-3}", none,
         [](const GameData&) { EXPECT_EQ(lastLocationIndex, 0); }},
        {"reel configuration out of range", "{\"playingReelConfig\":7}", none,
         [](const GameData& g) { EXPECT_EQ(g.playingReelConfig, 3); }},
        {"integers: truncated toward zero and clamped",
         "{\"spinCount\":12.9,\"currentSpin\":-12.9,\"noWinCount\":1e12,\"lastLostCount\":-1e300}", none,
         [](const GameData& g) {
             // 12.9 becomes 12 and -12.9 becomes -12, so the fraction is cut off and not rounded
             // down. Values beyond 32 bits end at the nearest limit, since converting them
             // directly would be undefined.
             EXPECT_EQ(g.spinCount, 12);
             EXPECT_EQ(g.currentSpin, -12);
             EXPECT_EQ(g.noWinCount, std::numeric_limits<int32_t>::max());
             EXPECT_EQ(g.lastLostCount, std::numeric_limits<int32_t>::min());
         }},
        {"payAverage beyond a float", "{\"payAverage\":1e300}", none,
         [](const GameData& g) { EXPECT_EQ(g.payAverage, std::numeric_limits<float>::max()); }},
        {"members of another kind read as absent",
         "{\"XP\":\"50\",\"euCollect\":\"true\",\"wasDoubleGame\":1,\"spinCount\":true,\"moneyPayed\":\"12.5\","
         "\"moneyForSwitch\":3.25,\"betValues\":null,\"fountainCredit\":99.9}",
         [](GameData& g) {
             // Values other than the defaults, so a member that reads as absent shows as a reset
             // and not as a value left alone.
             g.XP = 9;
             g.euCollect = true;
             g.spinCount = 4;
             g.betValues = {1};
         },
         [](const GameData& g) {
             EXPECT_EQ(g.XP, 0);
             EXPECT_FALSE(g.euCollect);
             // The number 1 is accepted for a boolean, while the text "true" for euCollect is not.
             // The other way round, true is not accepted as a number, so spinCount is 0.
             EXPECT_TRUE(g.wasDoubleGame);
             EXPECT_EQ(g.spinCount, 0);
             // Amounts of money are read from a text as well as from a number, since the upload
             // writes them as texts.
             EXPECT_EQ(g.moneyPayed, 12.5);
             EXPECT_EQ(g.moneyForSwitch, 3.25);
             EXPECT_EQ(g.betValues, std::vector<double>{1});
             EXPECT_EQ(g.fountainCredit, 99);
         }},
    };
    for (const auto& c : cases) {
        // Assigning keeps the record at its address, so _cData still points to it while the values
        // of the case before are cleared.
        record = GameData{};
        c.before(record);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(restoreProfile(c.profile), UserDocumentResult::ProfileApplied);
        c.check(record);
    }
}

TEST_F(ProfileSyncTest, LongAndDeepProfilesDecodeWhole) {
    // Far more than 50,000 hex digits.
    std::string values;
    // The numbers count up from 0, so the size and the last value together show that nothing was
    // cut off at the end.
    for (int i = 0; i < 30000; ++i) values += (i ? "," : "") + std::to_string(i);
    EXPECT_EQ(restoreProfile("{\"betValues\":[" + values + "]}"), UserDocumentResult::ProfileApplied);
    // Asserted, because back() on an empty list is undefined.
    ASSERT_EQ(record.betValues.size(), 30000u);
    EXPECT_EQ(record.betValues.back(), 29999);

    // Nesting deeper than the JSON reader allows is refused, not a crash.
    const std::string deep = "{\"betStats\":" + std::string(5000, '[') + std::string(5000, ']') + "}";
    EXPECT_EQ(restoreProfile(deep), UserDocumentResult::ProfileNotDecodable);
}

// ---- Through the local game server ---------------------------------------------------------------

class ProfileThroughDevServer : public testsupport::DevServerSuite {
protected:
    // The suite's own SetUp runs first, so the local game server is ready before this fixture
    // changes the globals.
    void SetUp() override {
        DevServerSuite::SetUp();
        engine::setLogQuiet(true);
        _savedData = _cData;
        _cData = &record;
        profileRestored = false;
        NetworkLayer::setUserInfoRetryPolicy(2, 0.0);
    }
    void TearDown() override {
        // Drained while _cData still points to this fixture's record, so that a late answer does
        // not write into the restored one.
        testsupport::pumpUntilNoRequestPending();
        _cData = _savedData;
        profileRestored = false;
        facebookId.clear();
        NetworkLayer::setUserInfoRetryPolicy(NetworkLayer::kDefaultUserInfoRepeats,
                                             NetworkLayer::kDefaultUserInfoPause);
        engine::setLogQuiet(false);
    }
    GameData record;
    testsupport::ScopedWritablePath writable;

private:
    GameData* _savedData = nullptr;
};

TEST_F(ProfileThroughDevServer, NewPlayerUploadsAndIsRestoredOnTheNextStart) {
    facebookId = "sync-roundtrip-1";
    // Set from inside the callback and only on success. A refused creation therefore ends the wait
    // below with a failure.
    bool created = false;
    auto* create = new engine::HttpRequest();
    create->setUrl(ServerConfig::apiUrl("createUser?username=" + facebookId + "&name=guestsync"));
    create->setResponseCallback([&](engine::HttpClient*, engine::HttpResponse* r) { created = r->isSucceed(); });
    engine::HttpClient::getInstance()->send(create);
    // Gives up the creator's reference. The client keeps the request until its answer has been
    // handled.
    create->release();
    ASSERT_TRUE(pumpMainQueueUntil([&] { return created; }));

    // First start: the server has no profile yet; the upload may run afterwards.
    ProbeLayer first;
    first.getUserInfoRequest();
    ASSERT_TRUE(pumpMainQueueUntil([&] { return first.promoCalls > 0; }));
    // The new player's profile is null, which opens the gate. Without this the upload below would
    // send nothing.
    EXPECT_TRUE(profileRestored);

    // Sent as level 25 and turned back into 24 by the restore, so a shift on just one of the two
    // ways would show.
    record.level = 24;
    record.credits = 4321.5;
    record.spinCount = 321;
    record.moneyPayed = 55.5;
    record.betStats = engine::ValueMap{{"4", engine::Value(engine::ValueMap{{"invest_times", engine::Value(3)}})}};
    saveUserInfo();
    ASSERT_TRUE(testsupport::pumpUntilNoRequestPending());
    // The same form once more, to see the server's answer (the upload itself reads none).
    long status = 0;
    auto* probe = new engine::HttpRequest();
    probe->setRequestType(engine::HttpRequest::Type::POST);
    probe->setUrl(ServerConfig::apiUrl("setUserInfo"));
    // Built with the same functions as a real upload, so the status below speaks for the form that
    // the game sends.
    const std::string form = userInfoFormBody(profileJsonText());
    probe->setRequestData(form.data(), form.size());
    probe->setResponseCallback([&](engine::HttpClient*, engine::HttpResponse* r) { status = r->getResponseCode(); });
    engine::HttpClient::getInstance()->send(probe);
    probe->release();
    // 0 stands for "no answer seen so far", so the wait ends with whatever status arrives and the
    // next line judges it.
    ASSERT_TRUE(pumpMainQueueUntil([&] { return status != 0; }));
    ASSERT_EQ(status, 200);

    // Next start: a fresh record, restored from what the server stored.
    GameData next{};
    _cData = &next;
    // Shut again as at a real start, so the second restore has to open it by itself.
    profileRestored = false;
    ProbeLayer second;
    second.getUserInfoRequest();
    ASSERT_TRUE(pumpMainQueueUntil([&] { return second.promoCalls > 0; }));
    EXPECT_EQ(next.level, 24);
    EXPECT_EQ(next.credits, 4321.5);
    EXPECT_EQ(next.spinCount, 321);
    EXPECT_EQ(next.moneyPayed, 55.5);
    // Asserted before the map is read, as the next line looks inside it.
    ASSERT_TRUE(next.betStats.has_value());
    // The number lies two maps deep, which shows that nested content passes through the server
    // unchanged.
    EXPECT_EQ(engine::valueForKey(engine::valueForKey(*next.betStats, "4").asValueMap(), "invest_times").asInt(), 3);
}

}  // namespace
