// A watched rewarded video pays the popup that asked for it, once, and only while that popup is
// still open: never a popup of the same kind that opened after the first one closed.
#include <gtest/gtest.h>

#include <vector>

#include "store/AdsManager.h"

namespace {

class RewardVideoRoutingTest : public ::testing::Test {
protected:
    void SetUp() override { AdsManager::resetRewardVideos(); }
    void TearDown() override { AdsManager::resetRewardVideos(); }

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

}  // namespace
