// The rewards the headless player collects on the local game server: COLLECT at each level-up,
// CHECK IT NOW into the machine a level unlocks (the session plays on there), and the river step
// the side-feature panel offers once its challenge is done (the server's river event on). Every
// credit of the session is still the ledger's, and the server ends up with the client's credits.
#include <gtest/gtest.h>

#include <vector>

#include "LocalSessionOptions.h"
#include "app/player/SlotSession.h"
#include "devserver/DevServer.h"
#include "state/GameData.h"

namespace {

struct SessionRun {
    bool ok = false;
    std::string error;
    std::vector<SlotRewardReport> rewards;
    SlotSessionSummary summary;
    std::vector<int> riverDone;
};

// A session of its own on a server of its own (a seed draws the same guest id each time).
SessionRun play(int machine, int spins, uint32_t seed, bool checkItNow, bool river) {
    devserver::Options serverOptions;
    serverOptions.richStatus = river ? 1 : 0;
    devserver::DevServer server(serverOptions);
    SessionRun run;
    if (!server.start()) {
        run.error = server.lastError();
        return run;
    }
    slottest::LocalSessionOptions o(server.baseUrl(), machine, spins, seed);
    o.options.checkItNow = checkItNow;
    SlotSession session(o.options);
    session.onReward = [&](const SlotRewardReport& r) { run.rewards.push_back(r); };
    run.ok = session.run();
    run.error = session.error();
    run.summary = session.summary();
    run.riverDone.assign(std::begin(session.record().riverAchievementsDone),
                         std::end(session.record().riverAchievementsDone));
    return run;
}

void expectTheLedgersCredits(const SlotSessionSummary& s) {
    EXPECT_NEAR(s.creditsAtEnd, s.creditsAtStart - s.totalBet + s.ledgerBooked, 1e-6);
    EXPECT_FALSE(s.profileUnsent);
    ASSERT_TRUE(s.serverCreditsKnown);
    EXPECT_NEAR(s.serverCredits, s.creditsAtEnd, 1e-6);
}

TEST(SlotSessionRewardsTest, EachLevelUpIsCollectedOnceWithItsReward) {
    const SessionRun run = play(0, 100, 3, false, false);
    ASSERT_TRUE(run.ok) << run.error;
    ASSERT_GE(run.rewards.size(), 2u);
    EXPECT_EQ(SlotSession::describe(run.rewards[0]), "level 2: credit +4,000 level-up, +5 VIP points, max bet 7,500");
    EXPECT_EQ(SlotSession::describe(run.rewards[1]), "level 3: credit +6,000 level-up, +5 VIP points, max bet 12,500");
    for (const SlotRewardReport& r : run.rewards) EXPECT_FALSE(r.checkItNow);
    EXPECT_EQ(static_cast<int>(run.rewards.size()), run.summary.levelAtEnd - run.summary.levelAtStart);
    EXPECT_EQ(run.summary.machineAtEnd, 0);
    expectTheLedgersCredits(run.summary);
}

TEST(SlotSessionRewardsTest, CheckItNowPlaysOnInTheUnlockedMachine) {
    const SessionRun run = play(0, 100, 3, true, false);
    ASSERT_TRUE(run.ok) << run.error;
    ASSERT_GE(run.rewards.size(), 2u);
    const SlotRewardReport& unlock = run.rewards[1];
    EXPECT_EQ(unlock.level, 3);
    EXPECT_TRUE(unlock.checkItNow);
    EXPECT_EQ(unlock.machine, 1);
    EXPECT_EQ(unlock.credit, 6000);
    EXPECT_EQ(run.summary.spins, 100);
    EXPECT_EQ(run.summary.machineAtEnd, 1);
    expectTheLedgersCredits(run.summary);
}

TEST(SlotSessionRewardsTest, TheRiverEventsFirstStepIsCollectedAfterAHundredSpins) {
    const SessionRun run = play(1, 120, 3, false, true);
    ASSERT_TRUE(run.ok) << run.error;
    std::vector<std::string> river;
    for (const SlotRewardReport& r : run.rewards)
        if (r.kind == SlotRewardReport::Kind::River) river.push_back(SlotSession::describe(r));
    ASSERT_FALSE(river.empty());
    EXPECT_EQ(river[0], "river step 1 of 10: credit +200,000 river");
    EXPECT_EQ(run.riverDone[1], static_cast<int>(river.size()));
    expectTheLedgersCredits(run.summary);
}

}  // namespace
