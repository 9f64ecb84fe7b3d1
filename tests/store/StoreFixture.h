#pragma once
// What the purchase tests share: a fresh writable directory (preference store, the local store's
// file), a record whose profile counts as restored, a capturing server that takes the uploads,
// the engine stepped frame by frame, the local store plug-in answering by the chosen outcome,
// and the purchase events the Java activity receives.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bridge/JavaBridge.h"
#include "bridge/StorePlugin.h"
#include "catalogue/Globals.h"
#include "catalogue/ServerConfig.h"
#include "engine/Log.h"
#include "engine/MainQueue.h"
#include "engine/TestHarness.h"
#include "engine/UserDefault.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"
#include "support/ScopedWritablePath.h"
#include "store/AdsManager.h"
#include "store/JavaActivity.h"
#include "store/LStoreManager.h"
#include "store/MixPanel.h"
#include "support/DevServerFixture.h"

namespace storetest {

struct PurchaseEvent {
    std::string label;
    double price = 0;
    int amount = 0;
    int credits = 0;      // the snapshot's credits
    int codeBefore = 0;   // the result code when the event was sent
};

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogQuiet(true);
        previous = _cData;
        _cData = &record;
        facebookId = "store-player";
        profileRestored = true;
        resetProfileUploads();
        setProfileUploadRetryPolicy(1, 0.0);
        ServerConfig::setHost(server.baseUrl());

        events.clear();
        bridge::JavaBridge& java = bridge::JavaBridge::getInstance();
        java.reset();
        java.setRecordLimit(bridge::JavaBridge::kKeepEverything);
        java.registerStaticMethod(kAppActivityClass, "logBuyIapEvent", MixPanel::kBuyIapSignature,
                                  [this](const bridge::JavaCall& c) {
                                      events.push_back({c.stringArg(0), c.doubleArg(10), c.intArg(11), c.intArg(1),
                                                        engine::UserDefault::getInstance()->getIntegerForKey("purchase", 0)});
                                      return bridge::JavaValue();
                                  });
        store()->reset();
        store()->setPurchaseOutcome(bridge::PluginOutcome::Succeed);
        manager()->reset();
        LStoreManager::registerAtLaunch();
    }

    void TearDown() override {
        testsupport::pumpUntilNoRequestPending();
        manager()->reset();
        store()->reset();
        bridge::JavaBridge::getInstance().reset();
        resetProfileUploads();
        setProfileUploadRetryPolicy(kDefaultUploadRepeats, kDefaultUploadPause);
        profileRestored = false;
        facebookId.clear();
        _cData = previous;
        engine::setLogQuiet(false);
    }

    static bridge::LocalStorePlugin* store() { return bridge::LocalStorePlugin::getInstance(); }
    static LStoreManager* manager() { return LStoreManager::sharedInstance(); }

    void frames(int n = 1) { harness.step(n); }

    // Frames until the uploads have been answered and the purchase handling has seen it.
    bool settle(double seconds = 10) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            frames();
            if (!profileUploadStatus().busy && engine::MainQueue::getInstance().pending() == 0) {
                frames(2);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // The uploads the server has taken.
    size_t uploads() const {
        size_t n = 0;
        for (const auto& r : server.requests())
            if (r.path.find("setUserInfo") != std::string::npos) ++n;
        return n;
    }

    int code() const { return engine::UserDefault::getInstance()->getIntegerForKey("purchase", 0); }

    testsupport::ScopedWritablePath dir;
    engine::TestHarness harness;
    testsupport::CapturingServer server;
    GameData record;
    GameData* previous = nullptr;
    std::vector<PurchaseEvent> events;
};

}  // namespace storetest
