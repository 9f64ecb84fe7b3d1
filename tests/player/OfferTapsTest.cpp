// What the headless player taps on the offers: the trio offer's left column bought once, the free
// coins collected, every other special offer closed, and nothing before a popup has come to rest
// or while its purchase waits for the store.
#include <gtest/gtest.h>

#include <string>

#include "app/player/PlayerTaps.h"
#include "bridge/StorePlugin.h"
#include "catalogue/Globals.h"
#include "catalogue/ServerConfig.h"
#include "engine/PlaceholderManifest.h"
#include "engine/Scene.h"
#include "engine/TestHarness.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"
#include "store/LStoreManager.h"
#include "store/SpecialOfferLayer.h"
#include "store/TrioOfferLayer.h"
#include "support/DevServerFixture.h"
#include "support/ScopedWritablePath.h"

namespace {

class OfferTapsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine::PlaceholderManifest::getInstance()->load(std::string(SLOTGAME_RESOURCES_DIR) + "/" +
                                                                    engine::PlaceholderManifest::kFileName));
        winSize = engine::Size(960, 640);
        fScaleN = fScaleX = fScaleY = 1.0f;
        previous = _cData;
        _cData = &record;
        // The grants' uploads go to a server that takes them.
        facebookId = "offer-taps-player";
        profileRestored = true;
        resetProfileUploads();
        setProfileUploadRetryPolicy(1, 0.0);
        ServerConfig::setHost(server.baseUrl());
        store()->reset();
        store()->setDelivery(bridge::PluginDelivery::Held);
        store()->setPurchaseOutcome(bridge::PluginOutcome::Succeed);
        LStoreManager::sharedInstance()->reset();
        scene = engine::Scene::create();
        harness.runScene(scene);
    }
    void TearDown() override {
        testsupport::pumpUntilNoRequestPending();
        harness.director()->reset();
        resetProfileUploads();
        setProfileUploadRetryPolicy(kDefaultUploadRepeats, kDefaultUploadPause);
        profileRestored = false;
        facebookId.clear();
        LStoreManager::sharedInstance()->reset();
        store()->reset();
        engine::PlaceholderManifest::getInstance()->clear();
        _cData = previous;
    }
    static bridge::LocalStorePlugin* store() { return bridge::LocalStorePlugin::getInstance(); }

    testsupport::ScopedWritablePath dir;
    engine::TestHarness harness;
    testsupport::CapturingServer server;
    GameData record;
    GameData* previous = nullptr;
    engine::Scene* scene = nullptr;
};

TEST_F(OfferTapsTest, TheLobbysOffersAreClosedAndTheFreeCoinsCollected) {
    // The free coins last: they go on to the transition scene.
    for (kOfferKind kind : {kOfferHappy, kOfferStarter, kOfferFacebookLogin, kOfferPurchaseCancel, kOfferFreeBank}) {
        SCOPED_TRACE(static_cast<int>(kind));
        SpecialOfferLayer* offer = SpecialOfferLayer::create(kind, 0);
        ASSERT_NE(offer, nullptr);
        scene->addChild(offer, 100);
        harness.step();
        EXPECT_FALSE(tapWaitingPopup());  // still opening
        harness.stepSeconds(1.0);
        std::string miss;
        ASSERT_TRUE(tapWaitingPopup(&miss)) << miss;
        EXPECT_TRUE(offer->closing);
        EXPECT_TRUE(store()->purchases().empty());
        EXPECT_EQ(record.euCollect, kind == kOfferFreeBank);
        harness.stepSeconds(1.0);
        EXPECT_FALSE(offerOpen());
        EXPECT_DOUBLE_EQ(record.credits, kind == kOfferFreeBank ? 50000 : 0);
    }
}

TEST_F(OfferTapsTest, TheTrioOffersLeftColumnIsBoughtOnceAndThePopupWaitsForTheStore) {
    TrioOfferLayer* trio = TrioOfferLayer::create(0);
    scene->addChild(trio, 100);
    harness.stepSeconds(1.0);
    std::string miss;
    ASSERT_TRUE(tapWaitingPopup(&miss)) << miss;
    EXPECT_EQ(store()->purchases(), std::vector<std::string>{"new_offer_pack"});
    EXPECT_FALSE(tapWaitingPopup());  // nothing to tap while the store is asked
    EXPECT_TRUE(offerOpen());
    store()->deliverHeld();
    harness.stepSeconds(1.5);
    EXPECT_FALSE(offerOpen());
    EXPECT_DOUBLE_EQ(record.credits, 840000);
}

}  // namespace
