// The bonus games played by drags, end to end by the headless player on the local game server:
// forced on Great Pearl Reef (the oyster scene), Sand Dollar Beach (the stones) and BeautyAndBeast
// (the cups). Each is its own scene, returns to its slot screen and books the win it leaves once,
// and every file the scenes load is there.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LocalSessionOptions.h"
#include "app/player/BonusPlay.h"
#include "app/player/SlotSession.h"
#include "engine/PlaceholderManifest.h"
#include "state/GameData.h"
#include "support/DevServerFixture.h"

namespace {

class DragBonusEndToEndTest : public testsupport::DevServerSuite {};

TEST_F(DragBonusEndToEndTest, TheOysterAndWaveScenesArePlayedByDragsAndPayTheWinTheyLeave) {
    slottest::LocalSessionOptions local(server().baseUrl(), 8, 1, 31);
    local.options.machines = {8, 10, 15};
    local.options.forceFirstSpin = true;
    engine::PlaceholderMissRecorder misses;
    SlotSession session(local.options);
    std::vector<BonusReport> bonuses;
    session.onBonus = [&](const BonusReport& r) { bonuses.push_back(r); };
    ASSERT_TRUE(session.run()) << session.error();

    struct Expected {
        int machine;
        const char* sceneClass;
        const char* line;  // what each drag's note starts with
    };
    const Expected expected[] = {
        {8, "BonusOceanReefScene", "  seahorse "},
        {10, "BonusBlueLagoonScene", "  stage "},
        {15, "BonusBeautyScene", "  stage "},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.sceneClass);
        const auto r = std::find_if(bonuses.begin(), bonuses.end(), [&](const BonusReport& b) { return b.machine == e.machine; });
        ASSERT_NE(r, bonuses.end());
        EXPECT_EQ(r->sceneClass, e.sceneClass);
        EXPECT_TRUE(r->forced);
        EXPECT_GT(r->target, 0);
        double sum = 0;
        for (double p : r->prizes) sum += p;
        EXPECT_DOUBLE_EQ(sum, r->composed);
        ASSERT_FALSE(r->catches.empty());
        for (const std::string& line : r->catches) EXPECT_EQ(line.rfind(e.line, 0), 0u) << line;
        // Booked once as the bonus game's win (beside the spin win, the correction and whatever
        // level reward the run books), and the credits moved by the bookings alone.
        int bonusBookings = 0;
        double booked = 0;
        for (const BonusReport::Booking& b : r->bookings) {
            bonusBookings += b.from == kCreditAddFromBonusGame;
            booked += b.amount;
        }
        EXPECT_EQ(bonusBookings, 1);
        EXPECT_DOUBLE_EQ(r->credited, r->composed);
        EXPECT_DOUBLE_EQ(r->creditsAfter - r->creditsBefore, booked);
        EXPECT_FALSE(r->creditsMovedDuringScene);
        EXPECT_TRUE(r->missingAssets.empty()) << r->missingAssets.front();
    }
    EXPECT_TRUE(misses.empty()) << misses.describe();
}

}  // namespace
