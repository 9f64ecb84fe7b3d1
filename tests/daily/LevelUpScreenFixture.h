#pragma once
// A live slot screen against a local game server of the suite's own (the level-up view downloads
// the next character's world pack from it), with helpers that open the level-up view at a level
// and step the frames while the server's answers come in.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "catalogue/ServerConfig.h"
#include "daily/LevelUpView.h"
#include "devserver/DevServer.h"
#include "engine/HttpClient.h"
#include "lobby/LoadingScene.h"
#include "support/DevServerFixture.h"
#include "tests/slot/SlotScreenFixture.h"

namespace dailytest {

class LevelUpScreenTest : public slottest::SlotScreenTest {
protected:
    static void SetUpTestSuite() {
        server = std::make_unique<devserver::DevServer>();
        if (!server->start()) server.reset();
    }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override {
        ASSERT_TRUE(server) << "no local game server";
        savedHost = ServerConfig::host();
        ServerConfig::setHost(server->baseUrl());
        SlotScreenTest::SetUp();
        isShared = false;
    }
    void TearDown() override {
        SlotScreenTest::TearDown();
        ServerConfig::setHost(savedHost);
    }

    // Frames until done() holds, waiting for the server's answers as they come; false after the
    // game seconds.
    bool stepUntil(const std::function<bool()>& done, double seconds = 20) {
        const double start = harness.director()->getTotalTime();
        while (!done()) {
            if (harness.director()->getTotalTime() - start > seconds) return false;
            if (engine::HttpClient::getInstance()->getPendingRequestCount() > 0) testsupport::pumpUntilNoRequestPending();
            harness.step();
        }
        return true;
    }
    // The slot screen at a level (0-based, the level reached), its level-up view open.
    LevelUpView* levelUpAt(int level) {
        GameControllerView* s = open();
        if (!s || !stepUntilIdle()) return nullptr;
        record.level = level;
        s->maxBetBeforeLevelUp = betLadderStake(maxBetStepForLevel(level - 1, false));
        s->spinInProgress = true;  // as the level-up check leaves it
        s->checkStageAndShowLevelUpAction2();
        for (engine::Node* child : s->getChildren())
            if (auto* view = dynamic_cast<LevelUpView*>(child)) return view;
        return nullptr;
    }
    static bool shown(engine::MenuItem* item) {
        return item && item->isEnabled() && engine::TestHarness::isShown(item);
    }

    inline static std::unique_ptr<devserver::DevServer> server;
    std::string savedHost;
};

}  // namespace dailytest
