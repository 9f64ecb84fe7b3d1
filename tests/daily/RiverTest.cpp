// The river challenge: each step's progress and target, the claim that pays a step once and counts
// the next one from the machine's baseline (leaving the statistics to the achievements), the
// machine's own count (row 21 at entry 18), and the popup's faces, collect and count-down.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/player/PlayerTaps.h"
#include "catalogue/Globals.h"
#include "daily/AchievementsLayer.h"
#include "daily/RiverUILayer.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "state/MachineStats.h"
#include "tests/slot/PopupTestFixture.h"

namespace {

constexpr int kRow = 4;  // a 4-row machine whose feature row is its own

class RiverTest : public popuptest::PopupTest {
protected:
    RiverTest() : PopupTest(1000) {}
    void SetUp() override {
        PopupTest::SetUp();
        locationIndex = kRow;
    }

    static void spins(int row, int n) {
        for (int i = 0; i < n; ++i) recordMachineResult(row, -1, 0, 0, 10);
    }
    static void winOf(int row, double ratio) { recordMachineResult(row, -1, 0, 10 * ratio, 10); }
    static void symbolWins(int row, int symbol, unsigned count, int n) {
        for (int i = 0; i < n; ++i) recordMachineResult(row, symbol, count, 10, 10);
    }

    RiverUILayer* open(RiverType kind) {
        RiverUILayer* popup = RiverUILayer::createRiverUILayer(kind);
        if (popup) {
            popup->delegate = owner;
            owner->addChild(popup, 100);
            harness.stepSeconds(0.8);  // the panel's opening
        }
        return popup;
    }
    static std::string pictureOf(engine::MenuItem* item) {
        auto* sprite = dynamic_cast<engine::Sprite*>(static_cast<engine::MenuItemSprite*>(item)->getNormalImage());
        return sprite && sprite->getTexture() ? sprite->getTexture()->getPath() : "";
    }
    std::vector<RiverUILayer*> popups() const {
        std::vector<RiverUILayer*> out;
        for (engine::Node* child : owner->getChildren())
            if (auto* p = dynamic_cast<RiverUILayer*>(child)) out.push_back(p);
        return out;
    }
};

// ---- the rules ---------------------------------------------------------------------------------------

TEST_F(RiverTest, EachChallengeReadsItsStatisticAndIsDoneAtItsTarget) {
    const struct {
        int type;
        std::function<void(int row, int n)> reach;  // brings the progress to n
    } cases[] = {
        {kRiverAchivementTotalA, [](int row, int n) { spins(row, n); }},
        {kRiverAchivementTotalB, [](int row, int n) { spins(row, n); }},
        {kRiverAchivementJackpotWins, [](int row, int n) { symbolWins(row, 12, 5, n); }},
        {kRiverAchivementFreeSpinWins, [](int row, int n) { symbolWins(row, 10, 3, n); }},
        {kRiverAchivementWildWinsA, [](int row, int n) { symbolWins(row, 9, 3, n); }},
        // Four and five wilds on a line add up.
        {kRiverAchivementWildWinsB, [](int row, int n) { symbolWins(row, 9, 4, n / 2), symbolWins(row, 9, 5, n - n / 2); }},
        {kRiverAchivementBonusGameWins, [](int row, int n) { symbolWins(row, 11, 4, n); }},
        {kRiverAchivementTotalC, [](int row, int n) { winOf(row, n); }},
        {kRiverAchivementTotalD, [](int row, int n) { winOf(row, n); }},
        // "Get 5 Symbol9 in a row" reads the win-to-bet ratio, target 1.
        {kRiverAchivementTotalE, [](int row, int n) { winOf(row, n); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const int target = riverTargets[c.type];
        record.betStats.reset();
        c.reach(kRow, target - 1);
        int progress = -1;
        EXPECT_FALSE(RiverUILayer::isRiverAchivementDone(kRow, static_cast<RiverAchivementType>(c.type), &progress));
        EXPECT_EQ(progress, target - 1);
        record.betStats.reset();
        c.reach(kRow, target);
        EXPECT_TRUE(RiverUILayer::isRiverAchivementDone(kRow, static_cast<RiverAchivementType>(c.type), &progress));
        EXPECT_EQ(progress, target);
    }
    EXPECT_FALSE(RiverUILayer::isRiverAchivementDone(kRow, static_cast<RiverAchivementType>(10), nullptr));
    // A win of half the bet is no win of the bet.
    record.betStats.reset();
    winOf(kRow, 0.5);
    EXPECT_FALSE(riverChallengeDone(kRow, kRiverAchivementTotalE, nullptr));
}

TEST_F(RiverTest, AClaimPaysOnceAndTheNextStepCountsFromItWhileTheStatisticsStay) {
    spins(kRow, 100);
    winOf(kRow, 10);  // a win of ten bets before the claim
    symbolWins(kRow, 12, 5, 3);
    ASSERT_TRUE(riverChallengeDone(kRow, riverChallengeForStep(0), nullptr));
    const double ledgerBefore = record.sessionCreditsTotal;
    EXPECT_EQ(RiverUILayer::claimRiverReward(kRow, 0), 200000);
    EXPECT_EQ(record.credits, 1000 + 200000);
    EXPECT_EQ(record.sessionCreditsTotal - ledgerBefore, 200000) << "booked by the ledger";
    EXPECT_EQ(RiverUILayer::getRiverAchievementDoneCount(kRow), 1);

    // The same step again, or a step past the current one, pays nothing.
    EXPECT_EQ(RiverUILayer::claimRiverReward(kRow, 0), 0);
    EXPECT_EQ(RiverUILayer::claimRiverReward(kRow, 5), 0);
    EXPECT_EQ(record.credits, 201000);

    // Step 1 ("Get 5 Symbol9 in a row", a win of the bet) counts from the claim: the earlier win
    // of ten bets does not count, a win of one bet after it does.
    int progress = -1;
    EXPECT_FALSE(riverChallengeDone(kRow, riverChallengeForStep(1), &progress));
    EXPECT_EQ(progress, 0);
    winOf(kRow, 1);
    EXPECT_TRUE(riverChallengeDone(kRow, riverChallengeForStep(1), nullptr));
    // The achievements read the whole history.
    EXPECT_EQ(AchievementsLayer::achievementProgress(kRow, 0), 3);
    EXPECT_EQ(getMachineWinTimes(kRow, -1, kMachineStatInvestTimes), 102);
    EXPECT_EQ(getMachineWinTimes(kRow, -1, kMachineStatMaxRatio), 10);
}

TEST_F(RiverTest, EveryRowCountsAtItsMachinesEntry) {
    record.riverAchievementsDone[18] = 4;
    record.riverAchievementsDone[12] = 7;
    EXPECT_EQ(RiverUILayer::getRiverAchievementDoneCount(21), 4);
    EXPECT_EQ(RiverUILayer::getRiverAchievementDoneCount(12), 7);
    EXPECT_EQ(RiverUILayer::getRiverAchievementDoneCount(22), 0);
    record.riverAchievementsDone[3] = 40;  // from outside: clamped
    EXPECT_EQ(RiverUILayer::getRiverAchievementDoneCount(3), 10);

    // Step 4 of Neverland ("Play bonus game 4 times") is claimed at entry 18.
    symbolWins(21, 11, 3, 4);
    EXPECT_EQ(claimRiverStep(21, 4), 1200000);
    EXPECT_EQ(record.riverAchievementsDone[18], 5);
    EXPECT_EQ(record.riverAchievementsDone[12], 7);
    EXPECT_EQ(claimRiverStep(22, 0), 0) << "no machine";
    EXPECT_EQ(claimRiverStep(kRow, -1) + claimRiverStep(kRow, 10), 0);
}

// ---- the popup ---------------------------------------------------------------------------------------

TEST_F(RiverTest, TheBoardOfAFreshMachineAndOfAFinishedOne) {
    RiverUILayer* board = open(kRiverMap);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->panel, nullptr);
    ASSERT_EQ(board->islands.size(), 10u);
    EXPECT_EQ(pictureOf(board->islands[0]), "river/ror_game_spin_100.png");
    for (int i = 1; i < 10; ++i) EXPECT_EQ(pictureOf(board->islands[i]), "river/ror_game_question.png") << i;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(board->islands[i]->isEnabled(), i == 0) << i;
    const engine::Size b = board->board->getContentSize();
    EXPECT_NEAR(board->boat->getPositionX(), 0.107f * b.width, 0.01f);
    EXPECT_NEAR(board->boat->getPositionY(), 0.209f * b.height, 0.01f);
    EXPECT_TRUE(board->boat->isFlippedX());

    // A tap on the current island opens its NEW CHALLENGE face over the board.
    std::string miss;
    ASSERT_TRUE(tapMenuItem(board->islands[0], &miss)) << miss;
    ASSERT_EQ(popups().size(), 2u);
    EXPECT_EQ(popups()[1]->kind, kRiverNewChallenge);

    // All ten collected: every picture, no island to tap, the boat at its last place, and no
    // challenge face at all.
    record.riverAchievementsDone[kRow] = 10;
    RiverUILayer* done = open(kRiverMap);
    ASSERT_NE(done, nullptr);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(pictureOf(done->islands[i]), std::string("river/") + RiverItemSpriteName[riverStepOrder[i]]) << i;
        EXPECT_FALSE(done->islands[i]->isEnabled()) << i;
    }
    EXPECT_NEAR(done->boat->getPositionX(), 0.708f * b.width, 0.01f);
    EXPECT_FALSE(done->boat->isFlippedX());
    EXPECT_EQ(RiverUILayer::createRiverUILayer(kRiverNewChallenge), nullptr);
    EXPECT_EQ(RiverUILayer::createRiverUILayer(kRiverChallengeComplete), nullptr);
}

TEST_F(RiverTest, CollectPaysOnceCountsDownAndOpensTheNextChallenge) {
    spins(kRow, 100);
    RiverUILayer* popup = open(kRiverChallengeComplete);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->titleLabel->getString(), "CHALLENGE COMPLETE!");
    EXPECT_EQ(popup->progressLabel->getString(), "100/100");
    EXPECT_EQ(popup->rewardLabel->getString(), "200,000");

    std::string miss;
    ASSERT_TRUE(tapMenuItem(popup->okButton, &miss)) << miss;
    EXPECT_EQ(record.credits, 201000);
    EXPECT_EQ(record.riverAchievementsDone[kRow], 1);
    EXPECT_EQ(popup->amountPerSecond, 40000);
    harness.stepSeconds(2.5);
    EXPECT_NEAR(popup->amountLeft, 100000, 1000);
    EXPECT_GT(played("sound/combo1.mp3"), 100);
    harness.stepSeconds(2.6);  // the count-down ends; the panel's close animation runs
    EXPECT_EQ(popup->rewardLabel->getString(), "0");
    EXPECT_TRUE(owner->codes.empty());
    harness.stepSeconds(0.8);
    ASSERT_EQ(owner->codes.size(), 1u);
    EXPECT_EQ(owner->codes[0], kActionClose);
    ASSERT_EQ(popups().size(), 1u);
    RiverUILayer* next = popups()[0];
    EXPECT_EQ(next->kind, kRiverNewChallenge);
    EXPECT_EQ(next->titleLabel->getString(), "NEW CHALLENGE");
    EXPECT_EQ(next->challengeLabel->getString(), "Get 5 Symbol9 in a row");
    EXPECT_EQ(next->progressLabel->getString(), "0/1");
    EXPECT_EQ(next->rewardLabel->getString(), "???????");
    EXPECT_EQ(record.credits, 201000);
}

TEST_F(RiverTest, ATapDuringTheCountDownPaysNothingMoreAndAnUnreachedStepPaysNothing) {
    spins(kRow, 100);
    RiverUILayer* popup = open(kRiverChallengeComplete);
    ASSERT_NE(popup, nullptr);
    popup->onChallengeCollectTouch(popup->okButton);
    harness.stepSeconds(1);
    // The next step's target reached at once would not be paid from this popup either.
    winOf(kRow, 1);
    popup->onChallengeCollectTouch(popup->okButton);
    popup->onChallengeCollectTouch(popup->closeButton);
    harness.stepSeconds(1);
    EXPECT_EQ(record.credits, 201000);
    EXPECT_EQ(record.riverAchievementsDone[kRow], 1);
    ASSERT_EQ(owner->codes.size(), 1u);
    EXPECT_TRUE(popups().empty()) << "closed at once: no next face";

    // Opened for a step not reached: COLLECT closes without paying.
    RiverUILayer* early = open(kRiverChallengeComplete);
    ASSERT_NE(early, nullptr);
    record.betStats.reset();
    setRiverBaseline(kRow);
    early->onChallengeCollectTouch(early->okButton);
    harness.stepSeconds(0.8);
    EXPECT_EQ(record.credits, 201000);
    EXPECT_EQ(owner->codes.size(), 2u);
}

TEST_F(RiverTest, TheHowToClosesFromEitherButtonAndTellsItsOwner) {
    for (bool ok : {true, false}) {
        RiverUILayer* popup = open(kRiverIntro);
        ASSERT_NE(popup, nullptr);
        ASSERT_NE(popup->panel, nullptr);
        std::string miss;
        ASSERT_TRUE(tapMenuItem(ok ? popup->okButton : popup->closeButton, &miss)) << miss;
        harness.stepSeconds(0.8);
        EXPECT_TRUE(popups().empty());
    }
    EXPECT_EQ(owner->codes, (std::vector<int>{kActionClose, kActionClose}));
}

}  // namespace
