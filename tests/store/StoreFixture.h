#pragma once
// What the purchase tests share: a fresh writable directory (preference store, the local store's
// file), a record whose profile counts as restored, a capturing server that takes the uploads,
// the engine stepped frame by frame, the local store plug-in answering by the chosen outcome,
// and the purchase events the Java activity receives; and, apart, a player of the local game
// server across restarts of the game (LocalServerTest).
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bridge/JavaBridge.h"
#include "bridge/StorePlugin.h"
#include "catalogue/Globals.h"
#include "catalogue/ServerConfig.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/MainQueue.h"
#include "engine/TestHarness.h"
#include "engine/UserDefault.h"
#include "state/GameData.h"
#include "state/NetworkLayer.h"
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

    // The store's success of a product, as the plug-in reports it.
    static bridge::StoreProduct success(const std::string& id, const std::string& transaction) {
        bridge::StoreProduct p;
        p.name = p.id = id;
        p.transactionID = transaction;
        return p;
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

// A player of the local game server, in a process the test can stop and start again: a record of
// the test's own restored from the server, the store plug-in and the purchase handling as a
// launch leaves them, and the server's own copy of the player to read.
class LocalServerTest : public testsupport::DevServerSuite {
protected:
    void SetUp() override {
        DevServerSuite::SetUp();
        engine::setLogQuiet(true);
        previous = _cData;
        bridge::JavaBridge::getInstance().reset();
        store()->reset();
        store()->setPurchaseOutcome(bridge::PluginOutcome::Succeed);
        setProfileUploadRetryPolicy(0, 0.0);
        facebookId = "4455667788";
        startSession();
        ASSERT_NE(get("createUser?Version=1&name=guest4455667788&username=4455667788&level=1&credit=1000"), "");
        ASSERT_TRUE(restore());
    }
    void TearDown() override {
        testsupport::pumpUntilNoRequestPending();
        stopSession();
        store()->reset();
        setProfileUploadRetryPolicy(kDefaultUploadRepeats, kDefaultUploadPause);
        facebookId.clear();
        _cData = previous;
        engine::setLogQuiet(false);
    }

    static bridge::LocalStorePlugin* store() { return bridge::LocalStorePlugin::getInstance(); }

    // A new process: a fresh record, nothing in memory but what the writable directory holds.
    void startSession() {
        record = std::make_unique<GameData>();
        _cData = record.get();
        profileRestored = false;
        resetProfileUploads();
        engine::UserDefault::destroyInstance();
        store()->init();
        LStoreManager::registerAtLaunch();
    }
    // The process ends, whatever it was doing.
    void stopSession() {
        resetProfileUploads();
        LStoreManager::sharedInstance()->reset();
        store()->reset();
        store()->setPurchaseOutcome(bridge::PluginOutcome::Succeed);
        profileRestored = false;
    }

    std::string get(const std::string& call) {
        std::string body;
        bool done = false;
        auto* request = new engine::HttpRequest();
        request->setUrl(server().apiBase() + "/" + call);
        request->setRequestType(engine::HttpRequest::Type::GET);
        request->setResponseCallback([&](engine::HttpClient*, engine::HttpResponse* r) {
            if (r->isSucceed()) body.assign(r->responseData().begin(), r->responseData().end());
            done = true;
        });
        engine::HttpClient::getInstance()->send(request);
        request->release();
        testsupport::pumpMainQueueUntil([&] { return done; });
        return body;
    }
    // The user answer applied to the record, as the loading scene does.
    bool restore() {
        const std::string body = get("getUserInfo?Version=1&id=" + facebookId);
        rapidjson::Document doc;
        doc.Parse(body.c_str());
        return !doc.HasParseError() && NetworkLayer::updateFromDocument(doc);
    }
    // The player as the server holds it (false when it could not be read).
    bool serverRecord(GameData& fresh) {
        GameData* mine = _cData;
        _cData = &fresh;
        const bool ok = restore();
        _cData = mine;
        return ok;
    }
    // The credits the server holds for the player.
    double serverCredits() {
        GameData fresh;
        return serverRecord(fresh) ? fresh.credits : -1;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            harness.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Launches again, restores the player and lets the store's repeated reports be handled.
    void relaunch() {
        startSession();
        ASSERT_TRUE(restore());
        ASSERT_TRUE(settle());
    }
    bool settle() {
        for (int i = 0; i < 5000; ++i) {
            frames(1);
            if (!profileUploadStatus().busy && engine::MainQueue::getInstance().pending() == 0) {
                frames(2);
                return true;
            }
        }
        return false;
    }

    testsupport::ScopedWritablePath dir;
    engine::TestHarness harness;
    std::unique_ptr<GameData> record;
    GameData* previous = nullptr;
};

}  // namespace storetest
