// The start-up session as a state machine on the local game server and the test clock: which
// calls follow which answers, where the chain ends (the lobby, the new-version window, the network
// warning) and when the intro layer and the lobby come.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "bridge/JavaBridge.h"
#include "catalogue/ServerConfig.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/PlaceholderManifest.h"
#include "engine/Scene.h"
#include "lobby/IntroLayer.h"
#include "lobby/StartUpFixture.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"
#include "store/JavaActivity.h"

namespace lobbytest {
namespace {

// Lost differs from Returning only on the server: both have a stored player, but the server
// answers flag 0 for an id it does not know.
enum class Player { NewGuest, Returning, Lost };

// Binary mode keeps the bytes as they are, which a picture needs. A file that cannot be opened
// gives an empty string.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::string kPicture = fileText(TEST_DATA_DIR "/engine/rgba_3x2.png");
constexpr const char* kUnreadable = "<html>Service Unavailable</html>";

class StartUpSessionTest : public StartUpTest {
protected:
    // A stored player as the row wants it: none, one the server knows, one it has lost.
    void prepare(Player player) {
        // A new guest gets no further than this: nothing is stored for him, so the session has to
        // register him.
        id = uniqueId();
        if (player == Player::Returning) {
            ASSERT_NE(registerOnServer(id, "Ann"), "");
            storePlayer(id, "Ann");
        } else if (player == Player::Lost) {
            // The name is built from the id so that a later registration can be checked against
            // both.
            storePlayer(id, "guest" + id);
        }
    }
    // The photo member of a user answer, served by the proxy.
    std::string photoUrl() const { return proxy->baseUrl() + "/photo/me.png"; }
    std::string id;
};

struct Row {
    const char* name;
    Player player;
    // Answers that replace the server's own for a call, used in turn. Once a list is used up the
    // local server answers again, which is how a single bad answer is followed by a good one.
    std::vector<std::pair<std::string, std::vector<Answer>>> script;
    std::vector<std::string> calls;  // the chain's calls, the winners' left out
    Stage end;
    std::vector<std::string> afterOk = {};  // calls after the warning's OK is tapped
    bool restored = true;                   // the server's profile is in the record (uploads may run)
};

TEST_F(StartUpSessionTest, ChainByTheAnswers) {
    // Among the rows, only version 31 together with test 0 opens the new-version window; the rows
    // with test missing or with version 32 go on to the lobby.
    const Answer promo31 = body(R"({"flag":1,"version":31,"test":0})");
    const Answer down = status(503);
    const std::vector<std::string> promoAndNotes = {"getPromoTime", "notification"};
    // The head is taken by value, so it can be extended and returned without changing the row's
    // own list.
    auto then = [](std::vector<std::string> head, const std::vector<std::string>& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // The rows fix the repeat rules. A bad getUserInfo answer is asked for again, up to three
    // sends before the warning. An unreadable createUser answer leads back to getUserInfo, because
    // the id may have been registered after all, while an explicit refusal warns at once. Bad
    // promotion or notification answers never hold the chain up.
    const Row rows[] = {
        {"new guest", Player::NewGuest, {}, then({"createUser"}, promoAndNotes), Stage::HandedOver},
        {"returning player", Player::Returning, {}, then({"getUserInfo"}, promoAndNotes), Stage::HandedOver},
        {"flag 0 for a stored id: registered again", Player::Lost, {},
         then({"getUserInfo", "createUser"}, promoAndNotes), Stage::HandedOver},
        {"server down, warning, OK once it is up", Player::Returning, {{"getUserInfo", {down, down, down}}},
         {"getUserInfo", "getUserInfo", "getUserInfo"}, Stage::NetworkWarning, then({"getUserInfo"}, promoAndNotes)},
        {"unreadable user answer repeated", Player::Returning, {{"getUserInfo", {body(kUnreadable)}}},
         then({"getUserInfo", "getUserInfo"}, promoAndNotes), Stage::HandedOver},
        {"user answer without flag repeated", Player::Returning, {{"getUserInfo", {body(R"({"profile":null})")}}},
         then({"getUserInfo", "getUserInfo"}, promoAndNotes), Stage::HandedOver},
        {"user answer without profile repeated", Player::Returning, {{"getUserInfo", {body(R"({"flag":1})")}}},
         then({"getUserInfo", "getUserInfo"}, promoAndNotes), Stage::HandedOver},
        {"unreadable registration: the id is asked for, then registered", Player::NewGuest,
         {{"createUser", {body(kUnreadable)}}}, then({"createUser", "getUserInfo", "createUser"}, promoAndNotes),
         Stage::HandedOver},
        {"refused registration: warning at once, OK registers", Player::NewGuest,
         {{"createUser", {body(R"({"flag":0,"error":"busy"})")}}}, {"createUser"}, Stage::NetworkWarning,
         then({"getUserInfo", "createUser"}, promoAndNotes)},
        {"user answer of the wrong kind: not restored, the chain goes on", Player::Returning,
         {{"getUserInfo", {withMember("credit", R"("lots")")}}}, then({"getUserInfo"}, promoAndNotes),
         Stage::HandedOver, {}, false},
        {"version 31, test 0: new-version window", Player::Returning, {{"getPromoTime", {promo31}}},
         {"getUserInfo", "getPromoTime"}, Stage::NewVersionWindow},
        {"version 31 without test", Player::Returning, {{"getPromoTime", {body(R"({"flag":1,"version":31})")}}},
         then({"getUserInfo"}, promoAndNotes), Stage::HandedOver},
        {"version 32, test 0", Player::Returning, {{"getPromoTime", {body(R"({"flag":1,"version":32,"test":0})")}}},
         then({"getUserInfo"}, promoAndNotes), Stage::HandedOver},
        {"unreadable promotion times", Player::Returning, {{"getPromoTime", {down}}},
         then({"getUserInfo"}, promoAndNotes), Stage::HandedOver},
        {"empty notification answer", Player::Returning, {{"notification", {body("")}}},
         then({"getUserInfo"}, promoAndNotes), Stage::HandedOver},
        {"refused notification answer", Player::Returning, {{"notification", {down}}},
         then({"getUserInfo"}, promoAndNotes), Stage::HandedOver},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row needs a fresh start, and the player and the scripted answers must be in place
        // before the scene runs, since running it sets off the first calls.
        restart();
        prepare(row.player);
        for (const auto& [call, answers] : row.script) script(call, answers);
        runLoadingScene();
        const double started = gameTime();
        // The wait ends at whichever comes first: the scene has gone, or one of the two windows is
        // up and waits for a tap.
        ASSERT_TRUE(runUntil([&] {
            LoadingScene* l = loading();
            return !l || l->stage() == Stage::NewVersionWindow || l->stage() == Stage::NetworkWarning;
        }));
        EXPECT_EQ(chain(), row.calls);
        if (row.end != Stage::HandedOver) {
            ASSERT_NE(loading(), nullptr);
            EXPECT_EQ(loading()->stage(), row.end);
            // The refused registration also ends in the warning, but after a single call, so no
            // pause is demanded of it below.
            const bool warning = row.end == Stage::NetworkWarning;
            EXPECT_EQ(alertText(), warning ? kNetworkWarningText : LoadingScene::kNewVersionText);
            if (warning) {
                // The repeats were spaced: three failures need two pauses of a second.
                EXPECT_GE(gameTime() - started, row.calls.size() > 1 ? 2.0 : 0.0);
                // The warning waits for the player, however long.
                harness->stepSeconds(30);
                EXPECT_EQ(chain(), row.calls);
            }
            // A row without further calls ends at its window. The others tap OK, which starts
            // again from getUserInfo even if createUser was the call that failed.
            if (row.afterOk.empty()) continue;
            ASSERT_TRUE(tapAlertOk());
            ASSERT_TRUE(runUntil([&] { return loading() == nullptr; }));
            EXPECT_EQ(chain(), then(row.calls, row.afterOk));
        }
        // 2.5 s after the notification answer the intro layer, then the lobby after its 1 s
        // cross-fade.
        const double pause = seenAt(Stage::Pausing);
        // A negative time means the pausing stage was never seen, and the difference taken below
        // would then mean nothing.
        ASSERT_GE(pause, 0);
        ASSERT_TRUE(runUntil([&] { return lobbyShown(); }, 10));
        // 2.5 s of pause and 1 s of cross-fade make 3.5 s; the 0.1 s allows for whole frames.
        EXPECT_NEAR(gameTime() - pause, LoadingScene::kHandOverDelay + IntroLayer::kCrossFadeSeconds, 0.1);
        ASSERT_NE(_cData, nullptr);
        EXPECT_EQ(profileRestored, row.restored);
        // needLoad is the opposite of profileRestored: a profile that could not be restored is
        // still to be loaded, though the lobby opens anyway.
        EXPECT_EQ(needLoad, !row.restored);
        if (row.restored) {
            EXPECT_GT(_cData->credits, 0);  // the server's starting credits, or the stored player's
        }
        EXPECT_FALSE(facebookId.empty());
    }
}

TEST_F(StartUpSessionTest, NewVersionOkOpensTheStorePageAndLeaves) {
    prepare(Player::Returning);
    script("getPromoTime", {body(R"({"flag":1,"version":31,"test":0})")});
    runLoadingScene();
    ASSERT_TRUE(runUntil([&] { return loading() && loading()->stage() == Stage::NewVersionWindow; }));
    // Showing the window alone must not leave the game; only the tap on OK does.
    EXPECT_EQ(exits, 0);
    ASSERT_TRUE(tapAlertOk());
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(bridge::JavaBridge::getInstance().callsTo("rateUSStatic").size(), 1u);
    // The director ends with the frame after the request, so one more step has to run before
    // hasEnded() can be true.
    harness->step();
    EXPECT_TRUE(engine::Director::getInstance()->hasEnded());
}

// Every picture of the two windows has its size in the placeholder manifest.
TEST_F(StartUpSessionTest, WindowPicturesAreInThePlaceholderManifest) {
    engine::PlaceholderManifest* manifest = engine::PlaceholderManifest::getInstance();
    ASSERT_TRUE(manifest->load(engine::PlaceholderManifest::kFileName));
    // With the answers held back the session cannot move on by itself while the two windows are
    // opened by hand.
    proxy->hold();
    runLoadingScene();
    // The recorder starts after the loading scene is up, so the misses it lists come from the
    // windows.
    engine::PlaceholderMissRecorder misses;
    loading()->showUpdateAlert();
    harness->step();
    loading()->showNetworkWarning();
    harness->step();
    EXPECT_TRUE(misses.empty()) << misses.describe();
    // The manifest is a shared instance, so what was loaded here would otherwise stay for the
    // tests that follow.
    manifest->clear();
}

// An id the server has lost is registered under the same id and not a new one, so the player keeps
// his identity. The level sent is 1, as for a new player.
TEST_F(StartUpSessionTest, RegisteredAgainUnderTheStoredIdAndName) {
    prepare(Player::Lost);
    runLoadingScene();
    ASSERT_TRUE(runUntil([&] { return loading() == nullptr; }));
    const auto registrations = requestsTo("createUser");
    ASSERT_EQ(registrations.size(), 1u);
    EXPECT_EQ(queryValue(registrations[0], "username"), id);
    EXPECT_EQ(queryValue(registrations[0], "name"), "guest" + id);
    EXPECT_EQ(queryValue(registrations[0], "level"), "1");
    EXPECT_EQ(facebookId, id);
    EXPECT_TRUE(profileRestored);
}

TEST_F(StartUpSessionTest, ReturningPlayerGetsTheStoredValues) {
    prepare(Player::Returning);
    // The text goes into the server's own answer, so the restore and the start-up members are read
    // from one and the same body.
    script("getUserInfo", {withMember("dailyStatus", R"("1203")")});
    runLoadingScene();
    ASSERT_TRUE(runUntil([&] { return loading() == nullptr; }));
    EXPECT_EQ(requestsTo("createUser").size(), 0u);
    // at() throws when no such request was made, where [] would read past the end.
    EXPECT_EQ(queryValue(requestsTo("getUserInfo").at(0), "id"), id);
    EXPECT_EQ(_cData->credits, 250000);  // the server's starting credits
    EXPECT_EQ(_cData->level, 3);
    EXPECT_EQ(_cData->dailyStatus[0], 1);
    EXPECT_EQ(_cData->dailyStatus[3], 3);
    // The server's jackpot values: its "min_trigger_3" as the three tiers.
    EXPECT_GT(_cData->jackpotMinimum[1][2], 0);
    // The tiers stand at 1 : 3 : 9. Multiplying the lowest by three avoids a division, and the
    // check above that the middle one is positive keeps three zeros from passing.
    EXPECT_DOUBLE_EQ(_cData->jackpotMinimum[0][2] * 3, _cData->jackpotMinimum[1][2]);
    EXPECT_DOUBLE_EQ(_cData->jackpotMinimum[2][2], _cData->jackpotMinimum[1][2] * 3);
    EXPECT_EQ(facebookName, "Ann");
}

TEST_F(StartUpSessionTest, PictureOnlyWhenNoneIsStored) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The stored picture has the second of the two names, so the check for mainPhoto.jpg at the
    // end tells a fresh download from the old file.
    for (bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "mainPhoto1.jpg stored" : "no picture stored");
        restart();
        prepare(Player::Returning);
        if (stored) {
            ASSERT_TRUE(files->writeStringToFile("old", files->getWritablePath() + "mainPhoto1.jpg"));
        }
        // The value is put into the JSON as it stands, so it has to bring its own quotation marks.
        script("getUserInfo", {withMember("photo", "\"" + photoUrl() + "\"")});
        script("photo", {body(kPicture)});
        runLoadingScene();
        ASSERT_TRUE(runUntil([&] { return loading() == nullptr; }));
        const std::vector<std::string> expected =
            stored ? std::vector<std::string>{"getUserInfo", "getPromoTime", "notification"}
                   : std::vector<std::string>{"getUserInfo", "photo", "getPromoTime", "notification"};
        EXPECT_EQ(chain(), expected);
        EXPECT_EQ(files->isFileExist(files->getWritablePath() + "mainPhoto.jpg"), !stored);
    }
}

// The two picture names take turns; the new one is written before the other goes, so a body that
// cannot be saved leaves the player the picture there was.
TEST_F(StartUpSessionTest, PictureIsWrittenBeforeTheOtherGoes) {
    // The table covers both turns of the names and each way to fail. The last row carries a good
    // picture with a failed request, so the success flag has to be checked as well as the bytes.
    const struct {
        const char* name;
        std::vector<const char*> stored;
        bool succeeded;
        std::string body;
        std::vector<const char*> after;
    } cases[] = {
        {"first picture", {}, true, kPicture, {"mainPhoto.jpg"}},
        {"after mainPhoto.jpg", {"mainPhoto.jpg"}, true, kPicture, {"mainPhoto1.jpg"}},
        {"after mainPhoto1.jpg", {"mainPhoto1.jpg"}, true, kPicture, {"mainPhoto.jpg"}},
        {"a body that is no picture", {"mainPhoto.jpg"}, true, "\x89PNG but cut off", {"mainPhoto.jpg"}},
        {"a GIF", {"mainPhoto1.jpg"}, true, "GIF89a....", {"mainPhoto1.jpg"}},
        {"an error object", {"mainPhoto.jpg"}, true, R"({"error":{"code":1}})", {"mainPhoto.jpg"}},
        {"a failed download", {"mainPhoto.jpg"}, false, kPicture, {"mainPhoto.jpg"}},
    };
    engine::FileUtils* files = engine::FileUtils::getInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // Holding the proxy keeps the session's own answers away, so the only step forward is the
        // one caused by the direct call to setPhoto.
        proxy->hold();
        runLoadingScene();
        ASSERT_NE(loading(), nullptr);
        const std::string dir = files->getWritablePath();
        for (const char* name : c.stored) ASSERT_TRUE(files->writeStringToFile("old", dir + name));
        // RefPtr takes its own reference, so the one from new is released at once. The request and
        // the response then go when the pointers leave the loop body.
        engine::RefPtr<engine::HttpRequest> request(new engine::HttpRequest());
        request->release();
        engine::RefPtr<engine::HttpResponse> response(new engine::HttpResponse(request.get()));
        response->release();
        response->getResponseData()->assign(c.body.begin(), c.body.end());
        response->setSucceed(c.succeeded);
        // Calls already sent are counted first, because the check is that the picture adds exactly
        // one more, whatever came before.
        const size_t promoCalls = loading()->callsSent().size();
        loading()->setPhoto(nullptr, response.get());
        // The names are looked up in a fixed order, so the result can be compared with the
        // expected list index by index, once the sizes are known to agree.
        std::vector<const char*> present;
        for (const char* name : {"mainPhoto.jpg", "mainPhoto1.jpg"})
            if (files->isFileExist(dir + name)) present.push_back(name);
        ASSERT_EQ(present.size(), c.after.size());
        for (size_t i = 0; i < present.size(); ++i) EXPECT_STREQ(present[i], c.after[i]);
        // The session goes on in every case.
        ASSERT_EQ(loading()->callsSent().size(), promoCalls + 1);
        EXPECT_EQ(loading()->callsSent().back(), "getPromoTime");
    }
}

// A scene that has left drops its late answers and a repeat still waiting for its pause.
TEST_F(StartUpSessionTest, NothingReachesTheSceneOnceItHasLeft) {
    prepare(Player::Returning);
    script("getUserInfo", {status(503)});
    runLoadingScene();
    // Both conditions are needed: the request has been made and its failed answer is in, so what
    // remains is the repeat waiting for its time.
    ASSERT_TRUE(runUntil([&] { return requestsTo("getUserInfo").size() == 1 &&
                                      engine::HttpClient::getInstance()->getPendingRequestCount() == 0; }));
    proxy->hold();  // the winners' answer, if still owed, comes late
    // Replacing the scene while that repeat is still due is the case under test; a timer or
    // callback that outlived the scene would send a second getUserInfo.
    harness->runScene(engine::Scene::create());
    harness->stepSeconds(3);  // past the repeat's pause
    proxy->release();
    ASSERT_TRUE(testsupport::pumpUntilNoRequestPending());
    harness->step();
    EXPECT_EQ(requestsTo("getUserInfo").size(), 1u);
    EXPECT_EQ(chain(), std::vector<std::string>{"getUserInfo"});
}

TEST_F(StartUpSessionTest, JackpotWinnersByTheirNumbers) {
    // The number in the member's name counts from 1, so "winner19" belongs at index 18. The order
    // of the members in the answer plays no part.
    script("getWinnerList", {body(R"({"flag":1,"winner1":"Ann","winner19":"Zed","winner20":"Out","winner2":5})")});
    runLoadingScene();
    ASSERT_TRUE(runUntil([&] { return loading() == nullptr; }));
    EXPECT_EQ(_cData->jackpotWinnerNames[0], "Ann");
    EXPECT_EQ(_cData->jackpotWinnerNames[1], "");  // not a text
    EXPECT_EQ(_cData->jackpotWinnerNames[18], "Zed");
}

}  // namespace
}  // namespace lobbytest
