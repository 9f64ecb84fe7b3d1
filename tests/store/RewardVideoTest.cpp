// A watched rewarded video pays the popup that asked for it, once, and only while that popup is
// still open: never a popup of the same kind that opened after the first one closed. The
// activity's answer comes through its native method, from any thread, and acts the next frame.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "bridge/JavaBridge.h"
#include "bridge/LocalAds.h"
#include "engine/TestHarness.h"
#include "store/AdsManager.h"
#include "store/JavaActivity.h"

namespace {

class RewardVideoRoutingTest : public ::testing::Test {
protected:
    void SetUp() override {
        AdsManager::resetRewardVideos();
        bridge::JavaBridge::getInstance().reset();
        bridge::LocalAds::getInstance()->reset();
        bridge::LocalAds::getInstance()->install(kAppActivityClass, [](int kind) {
            Java_com_quenara_slots_AppActivity_nativeRewardedVideoCallback(nullptr, nullptr, kind);
        });
    }
    void TearDown() override {
        AdsManager::resetRewardVideos();
        bridge::LocalAds::getInstance()->reset();
        bridge::JavaBridge::getInstance().reset();
    }

    // Registers a popup (its token is its index) as the target of the kind.
    void open(int kind, int popup) {
        AdsManager::setRewardVideoTarget(kind, &tokens[popup], [this, popup] { paid.push_back(popup); });
    }
    void close(int kind, int popup) { AdsManager::clearRewardVideoTarget(kind, &tokens[popup]); }

    int tokens[2] = {};
    std::vector<int> paid;
};

TEST_F(RewardVideoRoutingTest, TheResultGoesOnlyToThePopupThatAskedWhileItIsOpen) {
    // Asked and watched: paid once, a repeated result pays nothing more.
    open(kRewardVideoResults, 0);
    AdsManager::showRewardVideo(kRewardVideoResults);
    AdsManager::RewardVideoCallback(kRewardVideoResults);
    AdsManager::RewardVideoCallback(kRewardVideoResults);
    EXPECT_EQ(paid, std::vector<int>{0});

    // The asker closed and another popup of the kind opened before the result came: nobody is paid.
    paid.clear();
    AdsManager::showRewardVideo(kRewardVideoResults);
    close(kRewardVideoResults, 0);
    open(kRewardVideoResults, 1);
    AdsManager::RewardVideoCallback(kRewardVideoResults);
    EXPECT_TRUE(paid.empty());

    // A result of another kind, or one nobody asked for, is ignored.
    AdsManager::showRewardVideo(kRewardVideoResults);
    AdsManager::RewardVideoCallback(kRewardVideoDoubleGame);
    EXPECT_TRUE(paid.empty());
    AdsManager::RewardVideoCallback(kRewardVideoResults);
    EXPECT_EQ(paid, std::vector<int>{1});
    AdsManager::RewardVideoCallback(kRewardVideoResults);
    EXPECT_EQ(paid, std::vector<int>{1});

    // A video asked for while no popup of the kind is open pays no popup that opens later.
    paid.clear();
    close(kRewardVideoResults, 1);
    AdsManager::showRewardVideo(kRewardVideoResults);
    open(kRewardVideoResults, 0);
    AdsManager::RewardVideoCallback(kRewardVideoResults);
    EXPECT_TRUE(paid.empty());
}

TEST_F(RewardVideoRoutingTest, TheActivitysAnswerActsOnTheMainThreadTheFrameAfter) {
    engine::TestHarness harness;
    bridge::LocalAds* ads = bridge::LocalAds::getInstance();
    ads->setOutcome(bridge::VideoOutcome::Watched);
    open(kRewardVideoDoubleGame, 0);
    EXPECT_TRUE(AdsManager::isVideoAvailable());
    EXPECT_TRUE(AdsManager::showRewardVideo(kRewardVideoDoubleGame));
    EXPECT_TRUE(paid.empty());
    harness.step();  // the ads answer; their native call hands the kind to the next frame
    EXPECT_TRUE(paid.empty());
    harness.step();
    EXPECT_EQ(paid, std::vector<int>{0});

    // From the Java thread.
    ads->setDelivery(bridge::PluginDelivery::Held);
    EXPECT_TRUE(AdsManager::showRewardVideo(kRewardVideoDoubleGame));
    std::thread java([] { Java_com_quenara_slots_AppActivity_nativeRewardedVideoCallback(nullptr, nullptr, 6); });
    java.join();
    EXPECT_EQ(paid.size(), 1u);
    harness.step();
    EXPECT_EQ(paid.size(), 2u);

    // Not watched: no answer at all.
    ads->setOutcome(bridge::VideoOutcome::NotWatched);
    EXPECT_TRUE(AdsManager::showRewardVideo(kRewardVideoDoubleGame));
    harness.step(3);
    EXPECT_EQ(paid.size(), 2u);
    EXPECT_EQ(ads->requests(), (std::vector<int>{6, 6, 6}));
}

TEST_F(RewardVideoRoutingTest, KindsOutsideTheTableAndAnActivityWithoutVideosAreRefused) {
    open(kRewardVideoResults, 0);
    for (int kind : {-1, 9}) {
        EXPECT_FALSE(AdsManager::showRewardVideo(kind)) << kind;
        AdsManager::RewardVideoCallback(kind);
    }
    EXPECT_TRUE(bridge::LocalAds::getInstance()->requests().empty());

    bridge::LocalAds::getInstance()->uninstall();
    EXPECT_FALSE(AdsManager::isVideoAvailable());
    EXPECT_FALSE(AdsManager::showRewardVideo(kRewardVideoResults));
    AdsManager::RewardVideoCallback(kRewardVideoResults);  // nobody asked
    EXPECT_TRUE(paid.empty());
}

}  // namespace
