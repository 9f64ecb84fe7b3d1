// The lucky challenge's flow over an owner node: the scene chosen by the machine kind, the money
// meter's rounds and payout booked once, the ticket game's losing fifth round, the history row,
// the panel and its labels whether the shared texture loads at once or a frame later, one pick
// at a time, picks that do not repeat within a second, and openings that cannot run.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "catalogue/Helpers.h"
#include "engine/Clock.h"
#include "engine/Label.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "lucky/LuckyDoorScenes.h"
#include "lucky/LuckyItemPairScenes.h"
#include "lucky/LuckyQuestionMarkScenes.h"
#include "lucky/LuckySingleThemeScenes.h"
#include "tests/lucky/LuckyFixture.h"

using luckytest::LuckyTest;

namespace {

// The scene family a kind opens ('d' door, 'i' item pair, 'q' question marks, 's' single theme)
// and the kind of the family's row it plays.
std::pair<char, int> sceneOf(LuckyChallenge* lucky) {
    if (auto* door = dynamic_cast<LuckyDoorScene*>(lucky)) return {'d', door->members().machineKind};
    if (auto* items = dynamic_cast<LuckyItemPairScene*>(lucky)) return {'i', items->members().machineKind};
    if (auto* marks = dynamic_cast<LuckyQuestionMarkScene*>(lucky)) return {'q', marks->members().machineKind};
    if (auto* single = dynamic_cast<LuckySingleThemeScene*>(lucky)) return {'s', single->members().machineKind};
    return {'?', -1};
}

std::vector<std::string> labelTexts(engine::Node* node) {
    std::vector<std::string> texts;
    if (!node) return texts;
    for (engine::Node* child : node->getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child)) texts.push_back(label->getString());
    return texts;
}

}  // namespace

TEST_F(LuckyTest, TheMachineKindPicksTheScene) {
    struct Case {
        int row;  // location row (its kind), or outside the table
        char family;
        int memberKind;  // the kind of the family row it plays
    } cases[] = {
        {locationIndexForId(kMachineTemple), 'd', kMachineTemple},
        {locationIndexForId(kMachineOlympus), 'd', kMachineOlympus},
        {locationIndexForId(kMachinePharaohs), 'd', kMachinePharaohs},
        {locationIndexForId(kMachineBeauty), 'd', kMachineBeauty},
        {locationIndexForId(kMachineAlice), 'd', kMachineAlice},
        {locationIndexForId(kMachineGoldRush), 'i', kMachineGoldRush},
        {locationIndexForId(kMachineEmeraldCity), 'i', kMachineEmeraldCity},
        {locationIndexForId(kMachineLasVegas), 'i', kMachineLasVegas},
        {locationIndexForId(kMachineNeverland), 'i', kMachineNeverland},
        {locationIndexForId(kMachineArabianNight), 'i', kMachineArabianNight},
        {locationIndexForId(kMachineGepetto), 'i', kMachineGepetto},
        {locationIndexForId(kMachineRapunzel), 'i', kMachineRapunzel},
        {locationIndexForId(kMachineRainforest), 'q', kMachineRainforest},
        {locationIndexForId(kMachinePirates), 'q', kMachinePirates},
        {locationIndexForId(kMachinePearlReef), 'q', kMachinePearlReef},
        {locationIndexForId(kMachineTreasureMountain), 's', kMachineTreasureMountain},
        {locationIndexForId(kMachineWishingHalls), 's', kMachineWishingHalls},
        {locationIndexForId(kMachineRubies), 's', kMachineRubies},
        // The lagoon: kind 9 and every kind without a scene of its own.
        {locationIndexForId(kMachineSandDollar), 's', kMachineSandDollar},
        {17, 's', kMachineSandDollar},  // an empty row
        {99, 's', kMachineSandDollar},  // outside the table
    };
    for (const Case& c : cases) {
        locationIndex = c.row;
        LuckyChallenge* lucky = LuckyChallenge::openLucky(1000, &record.luckHistory, owner, kLuckyMoneyMeter);
        ASSERT_NE(lucky, nullptr) << c.row;
        EXPECT_EQ(sceneOf(lucky), std::make_pair(c.family, c.memberKind)) << c.row;
        EXPECT_EQ(lucky->getParent(), owner);
        EXPECT_EQ(lucky->getLocalZOrder(), LuckyChallenge::kOwnerZ);
        lucky->removeFromParentAndCleanup(true);
    }
}

TEST_F(LuckyTest, AnOpeningThatCannotRunGivesNoChallenge) {
    EXPECT_EQ(LuckyChallenge::openLucky(1000, &record.luckHistory, nullptr, kLuckyMoneyMeter), nullptr);
    EXPECT_EQ(owner->getChildrenCount(), 0u);
}

// The money meter's rows: every pick of rounds 1 to 4 wins and the fifth loses, so a run pays its
// rounds' shares up to four of them, booked once, and tells its owner once.
TEST_F(LuckyTest, MoneyMeterRoundsAndPayout) {
    struct Case {
        int multiplier, rounds, bet;
        int picks;
        double prize;
    } cases[] = {
        {6, 3, 3000, 3, 18000},          // three thirds: the whole multiplier
        {7, 5, 10000, 5, 56000},         // four fifths; the fifth pick loses
        {14, 7, 10000, 5, 80000},        // four sevenths
        {29, 10, 10000, 5, 116000},      // four tenths
        {57, 10, 100000000, 5, 2280000000.0},  // beyond 32 bits, never negative
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.multiplier << " x " << c.rounds << " rounds at " << c.bet);
        record.selectedBet = c.bet;
        record.credits = 1000000;
        told = {};
        LuckyChallenge* lucky = open(kMachineGepetto, kLuckyMoneyMeter, c.multiplier, c.rounds);
        ASSERT_NE(lucky, nullptr);
        engine::RefPtr<LuckyChallenge> keep(lucky);
        const int picks = play(lucky, c.rounds % 2 == 0);
        EXPECT_EQ(picks, c.picks);
        EXPECT_DOUBLE_EQ(lucky->sum, c.prize);
        EXPECT_EQ(lucky->pickWon, c.rounds < 5);  // the last pick won only where no fifth round came
        EXPECT_DOUBLE_EQ(record.credits, 1000000 + c.prize);
        ASSERT_EQ(told.codes.size(), 1u);
        EXPECT_EQ(told.codes[0], kActionFinish);
        // The count-up showed the prize in the "TOTAL WIN" box and filled the bar by it.
        EXPECT_EQ(lucky->meterWinLabel->getString(), numberWithCommas(c.prize));
        EXPECT_NEAR(lucky->meterBar->getPercentage(), 100.0 * c.prize / (c.multiplier * double(c.bet)), 0.01);
        // A second end books nothing more and tells nobody again.
        lucky->backToGameEnd();
        lucky->backToGameEndAction(lucky);
        harness.stepSeconds(1.0);
        EXPECT_DOUBLE_EQ(record.credits, 1000000 + c.prize);
        EXPECT_EQ(told.codes.size(), 1u);
        EXPECT_EQ(lucky->getParent(), nullptr);  // removed 0.3 s after the hand-over
    }
    EXPECT_EQ(engine::AudioEngine::getInstance()->countEffectsPlayed("sound/yes.mp3"), 1);  // the 3-round run
}

// The money meter's panel, its labels and its lose probability, whether the shared texture is in
// memory (its completion runs inside the opening) or comes a frame later.
TEST_F(LuckyTest, MoneyMeterPanelWhetherTheTextureLoadsAtOnceOrLater) {
    for (bool atOnce : {true, false}) {
        SCOPED_TRACE(atOnce ? "texture in memory" : "texture loaded a frame later");
        engine::TextureCache::getInstance()->removeAllTextures();
        if (atOnce) engine::TextureCache::getInstance()->addImage("LuckyChallenge.png");
        record.selectedBet = 2000;
        LuckyChallenge* lucky = open(kMachineOlympus, kLuckyMoneyMeter, 3, 3);
        ASSERT_NE(lucky, nullptr);
        EXPECT_EQ(lucky->meterBarBack != nullptr, atOnce);
        harness.step();
        ASSERT_NE(lucky->meterBarBack, nullptr);
        EXPECT_EQ(labelTexts(lucky->meterBarBack), (std::vector<std::string>{"1.5k", "3.0k", "4.5k", "6.0k"}));
        lucky->addProgressBarValues();  // once only
        EXPECT_EQ(labelTexts(lucky->meterBarBack).size(), 4u);
        EXPECT_DOUBLE_EQ(lucky->loseProbability, 0.0);
        EXPECT_DOUBLE_EQ(lucky->sum, 0.0);
        EXPECT_DOUBLE_EQ(lucky->stake, 2000.0);
        EXPECT_FALSE(lucky->topPanel->isVisible());
        EXPECT_FALSE(lucky->backButton->isVisible());
        EXPECT_FALSE(lucky->backButton->isEnabled());
        lucky->removeFromParentAndCleanup(true);
    }
}

// In the ticket game every pick after the fourth round loses; it books nothing itself.
TEST_F(LuckyTest, TicketGameLosesAfterTheFourthRound) {
    LuckyChallenge* lucky = open(kMachineTemple, kLuckyBetOfFaith);
    ASSERT_NE(lucky, nullptr);
    EXPECT_DOUBLE_EQ(lucky->sum, record.selectedBet);
    ASSERT_TRUE(stepUntilPickable(lucky));
    lucky->loseProbability = 0;
    EXPECT_EQ(play(lucky), 5);
    EXPECT_EQ(lucky->round, 5);
    EXPECT_FALSE(lucky->pickWon);
    EXPECT_EQ(lucky->pickResult, 3);
    EXPECT_DOUBLE_EQ(record.credits, 1000000);
    EXPECT_EQ(told.codes.size(), 1u);
}

// A full history drops its oldest entry on every further pick; the row keeps six markers.
TEST_F(LuckyTest, FullHistoryPushesOutItsOldest) {
    for (int v : {1, 1, 0, 1, 0, 0}) record.luckHistory.append(v);
    LuckyChallenge* lucky = open(kMachinePharaohs, kLuckyMoneyMeter, 7, 5);
    ASSERT_NE(lucky, nullptr);
    ASSERT_TRUE(stepUntilPickable(lucky));
    EXPECT_EQ(lucky->historyMarkers.size(), 6u);
    // A won pick of the right object: the prize was on the right (1).
    ASSERT_TRUE(tapMenuItem(lucky->rightObject));
    harness.stepSeconds(1.0);
    EXPECT_EQ(record.luckHistory.num, 6);
    const int expected[6] = {1, 0, 1, 0, 0, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(record.luckHistory.data[i], expected[i]) << i;
    harness.stepSeconds(1.0);
    // Six markers, newest nearest the label: entry i at 1.25 x label width + (5 - i) x 1.12 x marker width.
    ASSERT_EQ(lucky->historyMarkers.size(), 6u);
    const float labelWidth = lucky->historyLabel->getContentSize().width;
    for (size_t i = 0; i < 6; ++i) {
        engine::Sprite* marker = lucky->historyMarkers.at(i);
        EXPECT_EQ(marker->getParent(), lucky->historyLabel);
        EXPECT_EQ(marker->getSpriteFrameName(), expected[i] ? "lucky_lastwon_R" : "lucky_lastwon_L");
        const float width = marker->getContentSize().width;
        EXPECT_NEAR(marker->getPositionX(), 1.25f * labelWidth + (5 - static_cast<float>(i)) * 1.12f * width, 0.01f) << i;
    }
}

// One pick at a time: a second tap, on either object, before the next round is ignored.
TEST_F(LuckyTest, ASecondTapDuringAPickIsIgnored) {
    LuckyChallenge* lucky = open(kMachineLasVegas, kLuckyMoneyMeter, 7, 5);
    ASSERT_NE(lucky, nullptr);
    ASSERT_TRUE(stepUntilPickable(lucky));
    ASSERT_TRUE(tapMenuItem(lucky->leftObject));
    EXPECT_TRUE(lucky->isPicking());
    EXPECT_FALSE(lucky->rightObject->isEnabled());
    lucky->animateTouch(lucky->rightObject);  // as a late menu callback would
    lucky->leftObjectAction(lucky->leftObject);
    harness.stepSeconds(3.5);
    EXPECT_EQ(record.luckHistory.num, 1);
    EXPECT_EQ(lucky->round, 2);
    EXPECT_TRUE(lucky->pickedLeft);
    EXPECT_DOUBLE_EQ(lucky->sum, 14000);
}

// Picks made within one wall-clock second do not draw alike: the generator is not re-seeded
// from the clock at each pick.
TEST_F(LuckyTest, PicksWithinOneSecondDrawApart) {
    engine::Clock::setFixed(1700000000.0);
    std::set<bool> outcomes;
    for (int n = 0; n < 24; ++n) {
        LuckyChallenge* lucky = open(kMachineGoldRush, kLuckyBetOfFaith);
        ASSERT_NE(lucky, nullptr);
        harness.step();  // the shared texture
        lucky->loseProbability = 0.5;
        lucky->animateTouch(lucky->leftObject);
        outcomes.insert(lucky->pickWon);
        lucky->removeFromParentAndCleanup(true);
    }
    EXPECT_EQ(outcomes.size(), 2u);
}
