// The ring-catch bonus games played end to end by the headless player on the local game server:
// a forced bonus on each of their three machines comes back and credits exactly the win the scene
// composed, every catch is a catch (no tap finds its ring empty) and every file is there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LocalSessionOptions.h"
#include "app/player/BonusPlay.h"
#include "app/player/SlotSession.h"
#include "engine/PlaceholderManifest.h"
#include "support/DevServerFixture.h"

namespace {

class RingBonusEndToEndTest : public testsupport::DevServerSuite {};

TEST_F(RingBonusEndToEndTest, AForcedBonusOnEachRingMachineIsCaughtToItsEndAndCreditsItsComposedWin) {
    slottest::LocalSessionOptions local(server().baseUrl(), 3, 1, 91);
    local.options.machines = {3, 6, 21};
    local.options.forceFirstSpin = true;
    engine::PlaceholderMissRecorder misses;
    SlotSession session(local.options);
    std::vector<BonusReport> bonuses;
    session.onBonus = [&](const BonusReport& r) { bonuses.push_back(r); };
    ASSERT_TRUE(session.run()) << session.error();
    ASSERT_EQ(bonuses.size(), 3u);

    const struct {
        int machine;
        const char* sceneClass;
    } expected[] = {{3, "BonusDuvudivScene"}, {6, "BonusEnchantedLakeScene"}, {21, "BonusPeterScene"}};
    for (size_t k = 0; k < 3; ++k) {
        const BonusReport& r = bonuses[k];
        SCOPED_TRACE(r.sceneClass);
        EXPECT_EQ(r.machine, expected[k].machine);
        EXPECT_EQ(r.sceneClass, expected[k].sceneClass);
        double sum = 0;
        for (double p : r.prizes) sum += p;
        EXPECT_DOUBLE_EQ(sum, r.composed);
        EXPECT_GT(r.frogPick, 1);
        EXPECT_DOUBLE_EQ(r.credited, r.composed);
        EXPECT_FALSE(r.creditsMovedDuringScene);
        EXPECT_TRUE(r.missingAssets.empty()) << r.missingAssets.front();
        ASSERT_EQ(r.catches.size(), r.prizes.size() + 1);
        for (const std::string& line : r.catches) EXPECT_EQ(line.find("miss"), std::string::npos) << line;
        EXPECT_NE(r.catches.back().find("the frog, the end"), std::string::npos);
    }
    const SlotSessionSummary& s = session.summary();
    EXPECT_NEAR(s.creditsAtEnd, s.creditsAtStart - s.totalBet + s.ledgerBooked, 1e-6);
    EXPECT_TRUE(misses.empty()) << misses.describe();
}

}  // namespace
