// The stage and question-mark bonus games played end to end by the headless player on the local
// game server: a forced bonus on each of their four machines comes back and credits exactly the
// win the scene left (Treasure Mountain's about a third of the spin's), with every file there.
#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "LocalSessionOptions.h"
#include "app/player/BonusPlay.h"
#include "app/player/SlotSession.h"
#include "catalogue/Globals.h"
#include "catalogue/Rules.h"
#include "engine/PlaceholderManifest.h"
#include "support/DevServerFixture.h"

namespace {

class StageBonusEndToEndTest : public testsupport::DevServerSuite {};

TEST_F(StageBonusEndToEndTest, AForcedBonusOnEachMachineCreditsTheWinItsSceneLeft) {
    const std::map<int, std::string> scenes = {
        {kMachineTreasureMountain, "BonusAncientVolcanoScene"},
        {kMachineRubies, "BonusJungleVillageScene"},
        {kMachineArabianNight, "BonusAladdinCaveScene"},
        {kMachineAlice, "BonusAliceScene"},
    };
    slottest::LocalSessionOptions local(server().baseUrl(), 0, 1, 34);
    for (const auto& entry : scenes) local.options.machines.push_back(locationIndexForId(entry.first));
    local.options.forceFirstSpin = true;
    engine::PlaceholderMissRecorder misses;
    SlotSession session(local.options);
    std::vector<BonusReport> bonuses;
    session.onBonus = [&](const BonusReport& r) { bonuses.push_back(r); };
    ASSERT_TRUE(session.run()) << session.error();
    ASSERT_EQ(bonuses.size(), scenes.size());
    for (const BonusReport& r : bonuses) {
        SCOPED_TRACE(BonusWatch::describe(r));
        const int kind = locationIdAt(r.machine);
        ASSERT_TRUE(scenes.count(kind));
        EXPECT_EQ(r.sceneClass, scenes.at(kind));
        EXPECT_TRUE(r.forced);
        EXPECT_GT(r.target, 0);
        EXPECT_FALSE(r.details.empty());
        const double prizes = std::accumulate(r.prizes.begin(), r.prizes.end(), 0.0);
        if (kind == kMachineTreasureMountain) {
            // A third of T, composed in steps of at most 100 and multiplied by at most 4.
            EXPECT_NEAR(r.composed, r.target / 3, 3 * 100 * 4);
            EXPECT_TRUE(r.composed == 2 * prizes || r.composed == 4 * prizes);
        } else {
            EXPECT_DOUBLE_EQ(r.composed, prizes);
        }
        EXPECT_DOUBLE_EQ(r.credited, r.composed);
        EXPECT_FALSE(r.creditsMovedDuringScene);
        EXPECT_TRUE(r.missingAssets.empty()) << r.missingAssets.front();
    }
    EXPECT_TRUE(misses.empty()) << misses.describe();
}

}  // namespace
