// The transition scene on the local game server and the test clock: each mode from creation to
// the scene it hands over to, the downloads, the bonus-game list and the reel rules it writes, and
// every failure ending in the network warning with the earlier machine's files left alone.
//
// A capturing server stands between the game and the local server: it passes every request on
// (so the test can count them) and answers in place of the server where a case says so.
#include <gtest/gtest.h>
#include <httplib.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/AssetAccess.h"
#include "catalogue/Globals.h"
#include "catalogue/ServerConfig.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ProgressTimer.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/TestHarness.h"
#include "engine/Texture2D.h"
#include "engine/Transition.h"
#include "engine/UserDefault.h"
#include "lobby/FacebookInterface.h"
#include "lobby/SplashScene.h"
#include "lobby/WorldLayer.h"
#include "slot/GameControllerView.h"
#include "slot/math/ReelRuleFile.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"
#include "support/DevServerFixture.h"

using testsupport::CapturingServer;

namespace {

// Prefix of the API paths as the proxy records them; the query is kept apart, so whole paths can
// be compared for equality.
constexpr const char* kApi = "/quenara/api/quenara/";
constexpr int kBuiltInRow = 0;   // Mt.Olympus comes with the app
constexpr int kDownloadRow = 1;  // Rainforest Riches: "/Resources/Location_1.zip"

// The length is compared first because the subtraction is unsigned and would wrap for a text
// shorter than the tail.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Each test gets its own directory, preferences, player and game record, and reaches the suite's
// local server through `proxy`. A test sets `override` to replace chosen answers, enters the scene
// in some mode, steps the game clock and then looks at the requests and the files left behind.
class SplashSceneTest : public testsupport::DevServerSuite {
protected:
    using Override = CapturingServer::Override;

    void SetUp() override {
        DevServerSuite::SetUp();
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and the
        // path is read from it only afterwards.
        char pattern[] = "/tmp/splash-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = std::string(pattern) + "/";
        // The old preferences object is dropped before the writable path moves, so the next use
        // builds one for this test instead of carrying over an earlier test's values.
        engine::UserDefault::destroyInstance();
        engine::FileUtils::getInstance()->setWritablePath(dir);
        engine::setLogQuiet(true);
        // A fixed seed makes the game's random draws the same in each run.
        engine::Random::seed(4321);
        resetProfileUploads();
        winSize = engine::Size(960, 640);
        fScaleN = fScaleX = fScaleY = 1.0f;
        realN = realX = realY = 960.0 / 1152.0;
        gameCount = 0;
        fbIndex = 0;
        fb_log_status = false;
        profileRestored = false;
        // The game reaches its state through this global pointer. It is aimed at the fixture's
        // record for the test and put back in TearDown, as the record dies with the fixture.
        previous = _cData;
        record = GameData{};
        record.credits = 1000000;
        record.level = 1;
        // A result of an earlier machine, which entering a machine clears.
        record.freeSpinsWin = record.bonusGameWin = record.lastLinesResult = 500;
        _cData = &record;
        locationIndex = kBuiltInRow;

        ASSERT_TRUE(proxy.running());
        // `override` is looked up at each request, so a test can set or clear it at any time; with
        // none set, the local server's answer passes through.
        proxy.passOnTo(server().baseUrl(), [this](const CapturingServer::Request& r, const CapturingServer::Reply& real) {
            return override ? override(r, real) : std::nullopt;
        });
        ServerConfig::setHost(proxy.baseUrl());
        // A new id for each test keeps it from meeting a profile that an earlier test stored on
        // the server.
        static int players = 0;
        facebookId = "splash-player-" + std::to_string(++players);
        facebookName = "Splash Tester";
    }

    // The order matters: held answers are let go first, the scenes are dropped, and the requests
    // still under way are drained. Only then are the override, the game record and the directory
    // taken away, since a late answer may still use them.
    void TearDown() override {
        proxy.release();  // a case that stopped while the proxy held its answers
        harness.director()->reset();
        testsupport::pumpUntilNoRequestPending(10);
        override = nullptr;
        _cData = previous;
        profileRestored = false;
        engine::UserDefault::destroyInstance();
        // With an error code remove_all reports a failure instead of throwing, so a directory that
        // cannot be removed does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    double now() const { return harness.director()->getTotalTime(); }

    // Frames until done() holds, at most `seconds` of game time. Before every frame the answers
    // still owed are waited for, so the game clock stands still while the server works; an answer
    // that does not come in 10 real seconds fails the wait rather than letting the clock run on.
    bool stepUntil(const std::function<bool()>& done, double seconds = 30) {
        const double start = now();
        while (!done()) {
            if (now() - start > seconds) return false;
            if (!testsupport::pumpUntilNoRequestPending(10)) return false;
            // The answers just delivered may have met the condition already; returning here avoids
            // an extra frame, which would add to the times the tests measure.
            if (done()) return true;
            harness.step();
        }
        return true;
    }

    // Makes the transition scene the running one and returns its layer, or null if the running
    // scene holds none, so callers assert on it.
    SplashScene* enter(int mode, bool display = true) {
        harness.runScene(SplashScene::scene(mode, display));
        return SplashScene::layerOf(harness.runningScene());
    }

    // The slot screen is the running scene, its transition over.
    bool slotScreenIn() const {
        GameControllerView* s = GameControllerView::getInstance();
        // The instance exists before its scene is fully shown; it counts as in only when its scene
        // is running and no other is waiting to follow.
        return s && harness.runningScene() == s->getScene() && !harness.director()->getNextScene();
    }
    bool lobbyIn() const {
        WorldLayer* lobby = WorldLayer::getInstance();
        return lobby && harness.runningScene() == lobby->getScene() && !harness.director()->getNextScene();
    }

    // Matches the whole path, not a part of it, so the query does not matter and similar paths are
    // not counted.
    size_t requestsTo(const std::string& path) const {
        size_t n = 0;
        for (const auto& r : proxy.requests()) n += r.path == path ? 1 : 0;
        return n;
    }
    size_t callsTo(const std::string& call) const { return requestsTo(kApi + call); }
    // The calls of a kind among the requests from the index on.
    std::vector<CapturingServer::Request> callsNamed(const std::string& call, size_t from = 0) const {
        std::vector<CapturingServer::Request> out;
        const auto all = proxy.requests();
        // `from` is a request count taken earlier, which makes it the index of the first request
        // made after that moment.
        for (size_t i = from; i < all.size(); ++i)
            if (all[i].path == kApi + call) out.push_back(all[i]);
        return out;
    }

    // Bytes straight from the local server (not through the proxy).
    std::string fromServer(const std::string& path) {
        // By going around the proxy, a test can prepare files or players without adding to the
        // request counts it checks later.
        httplib::Client client(server().baseUrl());
        const auto res = client.Get(path);
        // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function that
        // gives back a value; a failed call yields an empty string.
        EXPECT_TRUE(res && res->status == 200) << path;
        return res ? res->body : std::string();
    }

    // Registers the player of facebookId with the local server, so that its uploads are taken.
    void registerPlayer() {
        const std::string answer = fromServer(std::string(kApi) + "createUser?Version=1&name=Splash&username=" +
                                              facebookId + "&level=2&credit=1000000&xp=0&fb_status=0&score=0&country=US");
        ASSERT_NE(answer.find("\"flag\":1"), std::string::npos) << answer.substr(0, 200);
        // Marks the profile as already restored, the state the game would be in after a real
        // login.
        profileRestored = true;
    }

    // An earlier machine's three reel-rule files and their preferences.
    void writeEarlierMachine() {
        // The names carry 9_1, while the files the tests here expect from an entered machine have
        // 0 in the second place, so a new machine's files cannot land on these by name.
        for (int j = 0; j < 3; ++j) {
            const std::string path = dir + "ravo_distribution_9_1_" + std::to_string(j) + ".plist";
            ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile("earlier " + std::to_string(j), path));
            engine::UserDefault::getInstance()->setStringForKey(reelRuleFileKey(j), path);
        }
    }
    // Checks the preferences as well as the contents: a failed entry may neither point the game at
    // other files nor rewrite these.
    void expectEarlierMachine() const {
        for (int j = 0; j < 3; ++j) {
            const std::string path = dir + "ravo_distribution_9_1_" + std::to_string(j) + ".plist";
            EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey(reelRuleFileKey(j).c_str()), path);
            EXPECT_EQ(engine::FileUtils::getInstance()->getStringFromFile(path), "earlier " + std::to_string(j));
        }
    }

    // The warning's OK button.
    static engine::MenuItem* warningOk(SplashScene* splash) {
        // Goes down by tag from the warning layer to its window (3) and its menu (2), then takes
        // the first entry. A missing step gives null instead of a crash.
        if (!splash || !splash->warningLayer) return nullptr;
        engine::Node* window = splash->warningLayer->getChildByTag(3);
        auto* menu = window ? dynamic_cast<engine::Menu*>(window->getChildByTag(2)) : nullptr;
        return menu && !menu->getChildren().empty() ? dynamic_cast<engine::MenuItem*>(menu->getChildren().front())
                                                    : nullptr;
    }
    static std::string warningText(SplashScene* splash) {
        engine::Node* window = splash && splash->warningLayer ? splash->warningLayer->getChildByTag(3) : nullptr;
        auto* text = window ? dynamic_cast<engine::Label*>(window->getChildByTag(1)) : nullptr;
        return text ? text->getString() : std::string();
    }

    engine::TestHarness harness;
    CapturingServer proxy;
    Override override;
    std::string dir;
    GameData record;
    GameData* previous = nullptr;
};

// ---- entering a machine --------------------------------------------------------------------------

TEST_F(SplashSceneTest, AMachineWithItsArtOnTheDeviceGetsTheListTheRulesAndThenTheSlotScreen) {
    struct Case {
        const char* what;
        int row;
        bool zipOnDevice;
    };
    const Case cases[] = {
        {"built in", kBuiltInRow, false},
        {"zip downloaded earlier", kDownloadRow, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the previous case's slot screen, so that slotScreenIn() cannot be satisfied by it.
        harness.director()->reset();
        locationIndex = c.row;
        // The previous case's entry has set these to 0, so they are filled again for the clearing
        // to be seen.
        record.freeSpinsWin = record.bonusGameWin = record.lastLinesResult = 500;
        if (c.zipOnDevice) {
            // Fetched around the proxy, so the later check that the game itself asked for no zip
            // still holds.
            const std::string zip = fromServer("/Resources/Location_1.zip");
            ASSERT_TRUE(writeDownloadedZip(zip.data(), zip.size(), getLocationAssetsZipFile(c.row)));
        }
        // Two seconds are less than the bar needs, so the clock must run out during the wait and
        // stop at 0 rather than go below.
        record.tournamentTime = 2;
        const size_t before = proxy.requestCount();
        const double start = now();
        SplashScene* splash = enter(kSplashToMachine);
        ASSERT_NE(splash, nullptr);
        EXPECT_EQ(splash->turningObject, nullptr) << "the player check removed it at once";
        // There is nothing to register or download, so the target is 100 from the start and the
        // bar can begin to fill.
        EXPECT_EQ(splash->targetPercentage, 100);
        EXPECT_EQ(splash->pendingDownload, nullptr);

        // The bar fills in 3.3 s; nothing is asked for meanwhile.
        ASSERT_TRUE(stepUntil([&] { return splash->progressBar->getPercentage() >= 100; }, 5));
        // The bar gains 30 percent a second: 100 / 30 is about 3.33 s. The tolerance leaves room
        // for whole frames.
        EXPECT_NEAR(now() - start, 100.0 / 30, 0.05);
        EXPECT_EQ(proxy.requestCount(), before);
        EXPECT_EQ(record.tournamentTime, 0) << "the tournament's clock ran on, down to 0";

        // Then the list and the rules; the slot screen fades in over 1 s.
        ASSERT_TRUE(stepUntil([&] { return harness.director()->getNextScene() || harness.runningScene() != splash->getScene(); }, 5));
        // Depending on the frame the wait ended in, the fade is either running already or still
        // queued as the next scene, so both places are tried.
        auto* fade = dynamic_cast<engine::TransitionFade*>(harness.runningScene());
        if (!fade) fade = dynamic_cast<engine::TransitionFade*>(harness.director()->getNextScene());
        ASSERT_NE(fade, nullptr);
        EXPECT_FLOAT_EQ(fade->getDuration(), 1.0f);
        EXPECT_EQ(record.freeSpinsWin, 0);
        EXPECT_EQ(record.bonusGameWin, 0);
        EXPECT_EQ(record.lastLinesResult, 0);
        const double handover = now();
        ASSERT_TRUE(stepUntil([&] { return slotScreenIn(); }, 5));
        // The game clock stands still while answers are owed, so only the fade's own second is
        // measured.
        EXPECT_NEAR(now() - handover, 1.0, 0.05);

        const auto lists = callsNamed("getBonusGameName", before);
        const auto rules = callsNamed("getNewReelRule", before);
        ASSERT_EQ(lists.size(), 1u);
        EXPECT_EQ(lists[0].query, "index=6");
        ASSERT_EQ(rules.size(), 1u);
        // The kind is the id in the table row, not the row number; both the theme name asked for
        // and the file names are built from it.
        const int kind = locationTable[c.row].id;
        EXPECT_EQ(rules[0].query, "themeName=" + locationKeys[kind] + "&paidUser=0");
        EXPECT_EQ(requestsTo("/Resources/Location_1.zip"), 0u);
        for (int j = 0; j < 3; ++j) {
            const std::string path = dir + "ravo_distribution_" + std::to_string(kind) + "_0_" + std::to_string(j) + ".plist";
            EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey(reelRuleFileKey(j).c_str()), path);
            // Reading the file back as a property list shows that usable rules were written and
            // not just some bytes; an unreadable file would give an empty map.
            EXPECT_FALSE(engine::FileUtils::getInstance()->getValueMapFromFile(path).empty()) << path;
        }
    }
}

TEST_F(SplashSceneTest, APlayerWithoutAnIdIsRegisteredWithTheServerBeforeTheBarFills) {
    // Without an id the player check has to register a guest first, and the bar waits for the
    // answer.
    facebookId.clear();
    facebookName.clear();
    // The answer is held back: the scene's first frame would otherwise take it whenever the
    // server happens to be quicker than the test.
    proxy.hold();
    SplashScene* splash = enter(kSplashToMachine);
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->turningObject, nullptr);
    EXPECT_EQ(splash->targetPercentage, 0) << "not before the server's answer";
    EXPECT_EQ(splash->stage, SplashScene::Stage::Player);
    proxy.release();
    // Runs the delivered answers without stepping a frame, so the target must move because of the
    // answer itself and not because time passed.
    ASSERT_TRUE(testsupport::pumpMainQueueUntil([&] { return splash->targetPercentage == 100; }));
    const auto created = callsNamed("createUser");
    ASSERT_EQ(created.size(), 1u);
    // The invented id has 10 to 14 digits and no zero, and the name is "guest" followed by that
    // same id.
    EXPECT_GE(facebookId.size(), 10u);
    EXPECT_LE(facebookId.size(), 14u);
    EXPECT_EQ(facebookId.find_first_not_of("123456789"), std::string::npos) << facebookId;
    EXPECT_EQ(facebookName, "guest" + facebookId);
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("facebookId"), facebookId);
    EXPECT_NE(created[0].query.find("&username=" + facebookId + "&"), std::string::npos) << created[0].query;
    EXPECT_NE(created[0].query.find("name=guest" + facebookId + "&"), std::string::npos) << created[0].query;
    // The record's level 1 goes out as 2, and the credits are written with six decimals.
    EXPECT_NE(created[0].query.find("&level=2&credit=1000000.000000&"), std::string::npos) << created[0].query;
    EXPECT_TRUE(profileRestored) << "the server's word that the guest has no profile yet";
    ASSERT_TRUE(stepUntil([&] { return slotScreenIn(); }, 10));
}

TEST_F(SplashSceneTest, AMachineThatNeedsItsZipShowsTheDownloadAndHoldsTheBarUntilTheZipIsWritten) {
    // The upload checked near the end needs a player the server knows and a profile marked as
    // restored.
    registerPlayer();
    locationIndex = kDownloadRow;
    const std::string zipPath = getLocationAssetsZipFile(kDownloadRow);
    proxy.hold();
    SplashScene* splash = enter(kSplashToMachine);
    ASSERT_NE(splash, nullptr);
    ASSERT_NE(splash->pendingDownload, nullptr);
    EXPECT_NE(splash->turningObject, nullptr);
    // The request is sent in the background, so the test waits until the proxy has seen it before
    // playing with its progress.
    ASSERT_TRUE(proxy.waitForRequests(1));

    // The label shows the progress the HTTP client reports.
    splash->pendingDownload->setDownloadProgress(37);
    harness.step();
    EXPECT_TRUE(splash->downloadLabel->isVisible());
    EXPECT_EQ(splash->downloadLabel->getString(), "Downloading 37%");
    // At 30 percent a second the bar would stand at 60 by now if it did not wait for the zip.
    harness.stepSeconds(2);
    EXPECT_EQ(splash->progressBar->getPercentage(), 0) << "held until the zip is written";
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(zipPath));

    proxy.release();
    // The pending download is cleared when its answer has been handled, so the zip must be on the
    // device at this point.
    ASSERT_TRUE(testsupport::pumpMainQueueUntil([&] { return splash->pendingDownload == nullptr; }));
    EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(zipPath));
    EXPECT_EQ(splash->turningObject, nullptr);
    // The label is hidden by the frame update, not by the answer, so one frame has to pass first.
    harness.step();
    EXPECT_FALSE(splash->downloadLabel->isVisible());
    testsupport::pumpUntilNoRequestPending();
    EXPECT_EQ(callsTo("setUserInfo"), 1u) << "the profile is uploaded once the zip is written";
    ASSERT_TRUE(stepUntil([&] { return slotScreenIn(); }, 10));
    EXPECT_EQ(requestsTo("/Resources/Location_1.zip"), 1u);
}

// ---- the lobby, the worlds and the bonus game ------------------------------------------------------

TEST_F(SplashSceneTest, LobbyModeShowsNoFrameAndGoesOnAMomentAfterItsTransition) {
    // The cross fade needs a scene to fade out from, so an empty one is run first.
    harness.runScene(engine::Scene::create());
    engine::Scene* next = SplashScene::scene(kSplashToLobby, false);
    harness.director()->replaceScene(engine::TransitionCrossFade::create(1.0f, next));
    harness.step();
    SplashScene* splash = SplashScene::layerOf(next);
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->loadingFrame, nullptr);
    EXPECT_EQ(splash->progressBar, nullptr);
    // During the fade the transition itself is the running scene; `next` takes its place only when
    // the fade is over, and the short wait is measured from there.
    ASSERT_TRUE(stepUntil([&] { return harness.runningScene() == next; }, 2));
    const double entered = now();
    ASSERT_TRUE(stepUntil([&] { return harness.runningScene() != next; }, 2));
    EXPECT_NEAR(now() - entered, 0.1, 0.02);
    ASSERT_TRUE(stepUntil([&] { return lobbyIn(); }, 2));
    EXPECT_TRUE(record.worldSceneFlag);
    // The scene itself asks for nothing; the lobby asks for its daily-bonus status and, after its
    // answer, the gift count for its badge (answered first, so that the proxy has seen every
    // request when they are counted).
    ASSERT_TRUE(testsupport::pumpUntilNoRequestPending());
    // If the total equals the sum of the two lobby calls, no other request was made, so the
    // transition scene sent none of its own.
    EXPECT_EQ(proxy.requestCount(), callsTo("dailyBonusStatus") + callsTo("getGiftCount"));
}

TEST_F(SplashSceneTest, WorldModeFetchesTheWorldZipOnlyWhenItIsMissing) {
    // The case with the zip comes first and leaves the file behind, which is why each pass starts
    // by removing it.
    for (const bool present : {true, false}) {
        SCOPED_TRACE(present ? "zip present" : "zip missing");
        harness.director()->reset();
        // World mode 1 needs World2.zip: the number in the file name is one above the mode.
        record.worldMode = 1;
        // Starts as true so that the false expected after the change to the lobby is a real
        // change.
        record.worldSceneFlag = true;
        const std::string zipPath = getWorldAssetsZipFile(2);
        engine::FileUtils::getInstance()->removeFile(zipPath);
        if (present) {
            const std::string zip = fromServer("/Resources/World2.zip");
            ASSERT_TRUE(writeDownloadedZip(zip.data(), zip.size(), zipPath));
        }
        // The list of requests grows through both passes, so the check below uses the difference
        // to this count.
        const size_t before = requestsTo("/Resources/World2.zip");
        const double start = now();
        // Held, so that the download is still running when the first frame is looked at.
        proxy.hold();
        SplashScene* splash = enter(kSplashToWorld);
        ASSERT_NE(splash, nullptr);
        EXPECT_FALSE(splash->tipLabel->isVisible());
        EXPECT_EQ(splash->pendingDownload == nullptr, present);
        EXPECT_EQ(splash->targetPercentage, present ? 100 : 0);
        proxy.release();
        ASSERT_TRUE(stepUntil([&] { return harness.runningScene() != splash->getScene(); }, 6));
        // The time is the same with and without a download, because stepUntil() keeps the game
        // clock still while the answer is owed; only the filling of the bar is measured.
        EXPECT_NEAR(now() - start, 100.0 / 30, 0.05);
        auto* fade = dynamic_cast<engine::TransitionFade*>(harness.runningScene());
        ASSERT_NE(fade, nullptr);
        EXPECT_FLOAT_EQ(fade->getDuration(), 0.8f);
        ASSERT_TRUE(stepUntil([&] { return lobbyIn(); }, 2));
        EXPECT_FALSE(record.worldSceneFlag);
        EXPECT_EQ(requestsTo("/Resources/World2.zip") - before, present ? 0u : 1u);
        EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(zipPath));
        EXPECT_EQ(callsTo("getBonusGameName") + callsTo("getNewReelRule"), 0u);
    }
}

TEST_F(SplashSceneTest, BonusGameModeOpensTheBonusGameOnceInPlaceOfItself) {
    engine::Scene* wheel = engine::Scene::create();
    // The scene underneath stands for the one the player came from; the transition scene is pushed
    // on top of it and not put in its place.
    harness.runScene(wheel);
    engine::Scene* splashScene = SplashScene::scene(kSplashToBonusGame, true);
    harness.director()->pushScene(splashScene);
    harness.step();
    ASSERT_EQ(harness.runningScene(), splashScene);
    // Counted once the transition scene is showing, so exactly one more change means the bonus
    // game came directly, without a fade between.
    const uint64_t changes = harness.director()->getSceneChangeCount();
    ASSERT_TRUE(stepUntil([&] { return harness.runningScene() != splashScene; }, 5));
    // Holds its own reference, so the scene can still be compared safely even if the director lets
    // go of it.
    engine::RefPtr<engine::Scene> bonus(harness.runningScene());
    EXPECT_NE(bonus.get(), wheel);
    EXPECT_EQ(harness.director()->getSceneChangeCount(), changes + 1) << "one bonus scene, shown at once";
    // The two scenes are the one underneath and the bonus game; a third would mean the bonus game
    // was pushed on top of the transition scene, and leaving it would lead back there.
    EXPECT_EQ(harness.director()->getSceneStackSize(), 2u) << "in place of the transition scene";
    EXPECT_EQ(callsTo("getBonusGameName") + callsTo("getNewReelRule"), 0u);
}

TEST_F(SplashSceneTest, TheBackgroundIsTheWorldsOwn) {
    const char* pictures[] = {"lobby_backgrounds/background0.jpg", "lobby_backgrounds/background1.jpg",
                              "lobby_backgrounds/background2.jpg", "lobby_backgrounds/background_vip.jpg",
                              "lobby_backgrounds/background_hr.jpg"};
    for (int world = 0; world < 5; ++world) {
        SCOPED_TRACE(world);
        record.worldMode = world;
        // The layer is only created and never run, since the background is chosen at creation; the
        // RefPtr gives it up at the end of each pass.
        engine::RefPtr<SplashScene> splash(SplashScene::create(kSplashToLobby, false));
        ASSERT_NE(splash->background, nullptr);
        EXPECT_TRUE(endsWith(splash->background->getTexture()->getPath(), pictures[world]))
            << splash->background->getTexture()->getPath();
        const engine::Size s = splash->background->getContentSize();
        // The scales for width and height are separate, so a picture of any shape is stretched to
        // exactly 960 by 640.
        EXPECT_FLOAT_EQ(splash->background->getScaleX() * s.width, 960);
        EXPECT_FLOAT_EQ(splash->background->getScaleY() * s.height, 640);
    }
}

// ---- failures --------------------------------------------------------------------------------------

TEST_F(SplashSceneTest, EveryFailureEndsInTheWarningAndLeavesTheEarlierMachineAlone) {
    using Reply = CapturingServer::Reply;
    // `answer` has the same shape as the fixture's override: it gets the request and the server's
    // real reply, and returns a replacement or nothing.
    struct Case {
        const char* what;
        int mode;
        int row;
        bool guest;  // no player id yet: the scene registers one
        std::function<std::optional<Reply>(const CapturingServer::Request&, const Reply&)> answer;
    };
    // Limits a replacement to one path, so all other requests get real answers and the case fails
    // at the chosen step only. The path and the maker are captured by copy because the returned
    // function outlives this call.
    auto on = [](const std::string& path, std::function<Reply(const Reply&)> make) {
        return [path, make](const CapturingServer::Request& r, const Reply& real) -> std::optional<Reply> {
            if (r.path != path) return std::nullopt;
            return make(real);
        };
    };
    const std::string zip = "/Resources/Location_1.zip";
    const std::string list = std::string(kApi) + "getBonusGameName";
    const std::string rules = std::string(kApi) + "getNewReelRule";
    const std::string create = std::string(kApi) + "createUser";
    // Starts from the server's real answer and takes out one member, so the missing member is the
    // only thing that can cause the failure.
    auto withoutMember = [](const std::string& body, const std::string& member) {
        rapidjson::Document doc;
        doc.Parse(body.c_str());
        doc.RemoveMember(member.c_str());
        rapidjson::StringBuffer text;
        rapidjson::Writer<rapidjson::StringBuffer> writer(text);
        doc.Accept(writer);
        return std::string(text.GetString());
    };
    auto withText = [](const std::string& body, const std::string& member, const std::string& value) {
        rapidjson::Document doc;
        doc.Parse(body.c_str());
        // Passing the document's allocator makes rapidjson copy the text, so the new value does
        // not depend on the string handed in.
        doc[member.c_str()].SetString(value.c_str(), static_cast<rapidjson::SizeType>(value.size()), doc.GetAllocator());
        rapidjson::StringBuffer text;
        rapidjson::Writer<rapidjson::StringBuffer> writer(text);
        doc.Accept(writer);
        return std::string(text.GetString());
    };
    const Case cases[] = {
        {"zip cut off", kSplashToMachine, kDownloadRow, false,
         on(zip, [](const Reply& real) { return Reply{200, real.body.substr(0, real.body.size() / 2), "application/zip"}; })},
        {"zip is no zip", kSplashToMachine, kDownloadRow, false,
         on(zip, [](const Reply&) { return Reply{200, "<html>moved</html>", "text/html"}; })},
        {"zip refused in bonus-game mode", kSplashToBonusGame, kDownloadRow, false,
         on(zip, [](const Reply&) { return Reply{503, "", "text/plain"}; })},
        {"bonus list without data", kSplashToMachine, kBuiltInRow, false,
         on(list, [](const Reply&) { return Reply{200, "{\"flag\":1}", "application/json"}; })},
        {"rules without data1", kSplashToMachine, kBuiltInRow, false,
         on(rules, [&](const Reply& real) { return Reply{200, withoutMember(real.body, "data1"), "application/json"}; })},
        {"rules whose data2 is no property list", kSplashToMachine, kBuiltInRow, false,
         on(rules, [&](const Reply& real) { return Reply{200, withText(real.body, "data2", "<plist><dict>"), "application/json"}; })},
        {"rules with flag 0", kSplashToMachine, kBuiltInRow, false,
         on(rules, [](const Reply&) { return Reply{200, "{\"flag\":0}", "application/json"}; })},
        {"registration refused", kSplashToMachine, kBuiltInRow, true,
         on(create, [](const Reply&) { return Reply{200, "{\"flag\":0,\"error\":\"no\"}", "application/json"}; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        harness.director()->reset();
        writeEarlierMachine();
        // A zip left on the device would spare the download and the failure with it; its absence
        // is also what the check after the warning relies on.
        engine::FileUtils::getInstance()->removeFile(getLocationAssetsZipFile(c.row));
        locationIndex = c.row;
        if (c.guest) facebookId.clear();
        // Set before the scene is made, because the scene may send its first request as soon as it
        // is created.
        override = c.answer;
        engine::Scene* opener = engine::Scene::create();
        harness.runScene(opener);
        engine::Scene* splashScene = SplashScene::scene(c.mode, true);
        if (c.mode == kSplashToBonusGame) {
            // Bonus-game mode is pushed so that there is a scene to go back to; the other cases
            // replace the opener and leave for the lobby.
            harness.director()->pushScene(splashScene);
        } else {
            harness.director()->replaceScene(splashScene);
        }
        harness.step();
        SplashScene* splash = SplashScene::layerOf(splashScene);
        ASSERT_NE(splash, nullptr);
        ASSERT_TRUE(stepUntil([&] { return splash->warningLayer != nullptr; }, 10));
        EXPECT_EQ(warningText(splash), kNetworkWarningText);
        EXPECT_EQ(splash->stage, SplashScene::Stage::Warning);
        // A broken or cut-off zip must not stay under the final name, where the next entry would
        // take it for a finished download.
        EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(getLocationAssetsZipFile(c.row)));
        expectEarlierMachine();

        // Gives the warning time to settle on the screen before its button is tapped.
        harness.stepSeconds(1.5);
        ASSERT_TRUE(harness.tap(warningOk(splash)));
        if (c.mode == kSplashToBonusGame) {
            ASSERT_TRUE(stepUntil([&] { return harness.runningScene() == opener; }, 3)) << "popped";
        } else {
            ASSERT_TRUE(stepUntil([&] { return lobbyIn(); }, 3));
        }
        EXPECT_EQ(GameControllerView::getInstance(), nullptr);
        // Checked a second time because leaving through the button must not touch the earlier
        // files either.
        expectEarlierMachine();
        // A guest the server did not take is not the player: the next entry registers afresh.
        if (c.guest) {
            EXPECT_TRUE(facebookId.empty());
        }
        override = nullptr;
        // The guest case empties the id, so one is put back for any case that follows.
        facebookId = "splash-player";
    }
}

TEST_F(SplashSceneTest, AFailedWorldZipIsAskedForTwiceMoreAndThenTheLobbyComes) {
    record.worldMode = 1;
    // Refuses the world zip each time it is asked for, so the scene uses up all its tries; other
    // requests are answered as usual.
    override = [](const CapturingServer::Request& r,
                  const CapturingServer::Reply&) -> std::optional<CapturingServer::Reply> {
        if (r.path != "/Resources/World2.zip") return std::nullopt;
        return CapturingServer::Reply{503, "", "text/plain"};
    };
    SplashScene* splash = enter(kSplashToWorld);
    ASSERT_NE(splash, nullptr);
    // Unlike a machine's zip, a missing world zip does not end in the warning: the lobby opens
    // without it.
    ASSERT_TRUE(stepUntil([&] { return lobbyIn(); }, 8));
    // The first request and two more tries make 3.
    EXPECT_EQ(requestsTo("/Resources/World2.zip"), 3u);
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(getWorldAssetsZipFile(2)));
    // Three further seconds of game time would bring out a retry still scheduled by the scene that
    // has gone.
    harness.stepSeconds(3);
    testsupport::pumpUntilNoRequestPending();
    EXPECT_EQ(requestsTo("/Resources/World2.zip"), 3u) << "no more once the scene has gone";
}

}  // namespace
