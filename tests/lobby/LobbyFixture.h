#pragma once
// A live lobby for the lobby tests: a game record of the test's own behind _cData, a fresh
// writable path (and preference store), the placeholder manifest's picture sizes, a capturing game server that answers the daily-bonus
// request, the engine stepped by the test harness, and the globals the lobby reads, all put back
// afterwards. Touches are handed to the lobby's own handlers, as a finger on the strip would be,
// and buttons are tapped where they stand (tapMenuItem).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/Globals.h"
#include "catalogue/ServerConfig.h"
#include "daily/ReturnBonusLayer.h"
#include "engine/AudioEngine.h"
#include "engine/Event.h"
#include "engine/HttpClient.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/MessageBox.h"
#include "engine/PlaceholderManifest.h"
#include "engine/Scene.h"
#include "engine/TestHarness.h"
#include "engine/UserDefault.h"
#include "lobby/Character.h"
#include "lobby/FacebookInterface.h"
#include "lobby/WorldLayer.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"
#include "support/ScopedWritablePath.h"
#include "store/AdsManager.h"
#include "app/player/PlayerTaps.h"
#include "support/DevServerFixture.h"

namespace lobbytest {

inline constexpr const char* kDailyAnswer = R"({"flag":1,"dailyStatus":"0010000","dailyIndex":2,"dailyTime":500})";
// The same day with no bonus ready.
inline constexpr const char* kDailyAnswerNoBonus = R"({"flag":1,"dailyStatus":"0000000","dailyIndex":2,"dailyTime":500})";

class LobbyTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogQuiet(true);
        // The art is missing: placeholders of the sizes the game's manifest gives them.
        ASSERT_TRUE(engine::PlaceholderManifest::getInstance()->load(std::string(SLOTGAME_RESOURCES_DIR) + "/" +
                                                                    engine::PlaceholderManifest::kFileName));
        previous = _cData;
        record = GameData{};
        record.credits = 250000;
        record.locationUnlocked[0] = true;
        _cData = &record;
        savedWinSize = winSize;
        savedScale = fScaleN;
        savedLocation = locationIndex;
        savedFbIndex = fbIndex;
        savedRestored = profileRestored;
        savedHost = ServerConfig::host();
        winSize = engine::Size(960, 640);
        fScaleN = 1;
        locationIndex = 0;
        fbIndex = 0;
        sfxOff = false;
        musicOff = false;
        profileRestored = false;
        gameCount = 0;
        engine::AudioEngine::getInstance()->reset();
        engine::clearShownMessageBoxes();
        AdsManager::resetRewardVideos();
        ASSERT_TRUE(server.running());
        server.respondWith(kDailyAnswer);
        ServerConfig::setHost(server.baseUrl());
    }

    void TearDown() override {
        harness.director()->reset();
        engine::PlaceholderManifest::getInstance()->clear();
        testsupport::pumpUntilNoRequestPending();
        ServerConfig::setHost(savedHost);
        _cData = previous;
        winSize = savedWinSize;
        fScaleN = savedScale;
        locationIndex = savedLocation;
        fbIndex = savedFbIndex;
        profileRestored = savedRestored;
        AdsManager::resetRewardVideos();
    }

    // A player past the first-run tutorial with no return bonus waiting: the lobby's answer opens
    // nothing over the map.
    void skipTutorial() {
        engine::UserDefault::getInstance()->setIntegerForKey("Tutor", 5);
        server.respondWith(kDailyAnswerNoBonus);
    }

    // Opens the lobby of a world and steps one frame; the daily-bonus answer is not waited for.
    WorldLayer* openLobby(int world) {
        record.worldMode = world;
        harness.runScene(WorldLayer::scene(false));
        return WorldLayer::getInstance();
    }
    // Waits until the lobby has its daily-bonus answer (its requests are all answered).
    bool waitForAnswers(WorldLayer* lobby) {
        return testsupport::pumpMainQueueUntil([lobby] { return lobby->getNetworkRequests().empty(); });
    }
    // Plays the return bonus over the lobby as a player does (its answers delivered as they come)
    // until it has gone; false when it is still there after the game seconds.
    bool playReturnBonus(WorldLayer* lobby, double seconds = 40) {
        const double start = harness.director()->getTotalTime();
        while (auto* popup = dynamic_cast<ReturnBonusLayer*>(lobby->getChildByTag(301))) {
            if (harness.director()->getTotalTime() - start > seconds) return false;
            std::string miss;
            tapReturnBonus(popup, &miss);
            EXPECT_EQ(miss, "");
            if (!lobby->getChildByTag(301)) break;
            testsupport::pumpMainQueueUntil([] { return engine::HttpClient::getInstance()->getPendingRequestCount() == 0; });
            harness.step();
        }
        return true;
    }
    WorldLayer* openLobbyAnswered(int world) {
        WorldLayer* lobby = openLobby(world);
        if (lobby) { EXPECT_TRUE(waitForAnswers(lobby)); }
        return lobby;
    }

    // ---- touches, handed to the lobby's handlers ----
    static std::vector<engine::Touch*> touchAt(const engine::Vec2& point) { return {engine::Touch::create(0, point)}; }
    void touchDown(WorldLayer* lobby, const engine::Vec2& p) { lobby->onTouchesBegan(touchAt(p), nullptr); }
    void touchMove(WorldLayer* lobby, const engine::Vec2& p) { lobby->onTouchesMoved(touchAt(p), nullptr); }
    void touchUp(WorldLayer* lobby, const engine::Vec2& p) { lobby->onTouchesEnded(touchAt(p), nullptr); }
    // A finger that goes down at `from`, moves to `to` in `moves` steps over `seconds` and lifts.
    void drag(WorldLayer* lobby, engine::Vec2 from, engine::Vec2 to, double seconds, int moves = 4) {
        touchDown(lobby, from);
        for (int i = 1; i <= moves; ++i) {
            harness.stepSeconds(seconds / moves);
            touchMove(lobby, from + (to - from) * (static_cast<float>(i) / moves));
        }
        touchUp(lobby, to);
    }

    static double stripX(const WorldLayer* lobby) { return lobby->characterLayer->getPositionX(); }
    // The window x of an icon.
    static double screenX(const WorldLayer* lobby, int icon) {
        return lobby->characters[icon]->getPositionX() + lobby->characterLayer->getPositionX();
    }
    static engine::Vec2 iconPoint(const WorldLayer* lobby, int icon) {
        return engine::Vec2(static_cast<float>(screenX(lobby, icon)), 0.48f * winSize.height);
    }
    // The credits a label shows (its text without the commas).
    static double shownNumber(const engine::Label* label) {
        std::string digits;
        for (char c : label->getString())
            if (c != ',') digits += c;
        return digits.empty() ? -1 : std::stod(digits);
    }

    testsupport::ScopedWritablePath writable;
    engine::TestHarness harness;
    testsupport::CapturingServer server;
    GameData record;
    GameData* previous = nullptr;

private:
    engine::Size savedWinSize;
    float savedScale = 1;
    int savedLocation = 0;
    int savedFbIndex = 0;
    bool savedRestored = false;
    std::string savedHost;
};

}  // namespace lobbytest
