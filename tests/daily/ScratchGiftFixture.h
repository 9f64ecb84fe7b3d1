#pragma once
// What the scratch-card and gift tests share: the store's fixture (a record behind _cData, the
// capturing server, the local store), the placeholders at the sizes of the game's manifest (a test
// fails naming each picture the manifest lacks), a running scene, the first-cards count past its
// forced wins, the free scratch card not due, and every credit booking noted with its reason.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/Clock.h"
#include "engine/PlaceholderManifest.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "state/CreditLedger.h"
#include "store/StoreFixture.h"

namespace dailytest {

class ScratchGiftTest : public storetest::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        ASSERT_TRUE(engine::PlaceholderManifest::getInstance()->load(std::string(SLOTGAME_RESOURCES_DIR) + "/" +
                                                                    engine::PlaceholderManifest::kFileName));
        misses.clear();
        engine::UserDefault::getInstance()->setIntegerForKey("scratchs", 3);
        engine::UserDefault::getInstance()->setDoubleForKey("LAST_FREE_SCRATCH_TIME", engine::Clock::time() + 10000.0);
        record.credits = 1000000;
        scene = engine::Scene::create();
        harness.runScene(scene);
        setCreditBookingListener([this](double amount, kCreditAddFromType from, double) { bookings.push_back({amount, from}); });
    }
    void TearDown() override {
        EXPECT_TRUE(misses.empty()) << "names that resources/placeholders.txt lacks:\n" << misses.describe();
        engine::PlaceholderManifest::getInstance()->clear();
        setCreditBookingListener(nullptr);
        StoreTest::TearDown();
    }

    // The amounts booked under the reason, in order.
    std::vector<double> bookingsOf(kCreditAddFromType from) const {
        std::vector<double> amounts;
        for (const auto& [amount, reason] : bookings)
            if (reason == from) amounts.push_back(amount);
        return amounts;
    }
    double bookedAs(kCreditAddFromType from) const {
        double sum = 0;
        for (double amount : bookingsOf(from)) sum += amount;
        return sum;
    }

    engine::PlaceholderMissRecorder misses;
    engine::Scene* scene = nullptr;
    std::vector<std::pair<double, kCreditAddFromType>> bookings;
};

}  // namespace dailytest
