// The mystery gift's faces: the prize draw, the pick paying the tapped box once (coins, a scratch
// card played out by touches, the wheel), and the winner face crediting once and counting down.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "catalogue/Globals.h"
#include "daily/GiftUILayer.h"
#include "daily/ScratchLayer.h"
#include "daily/WheelLayer.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/PlaceholderManifest.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "state/CreditLedger.h"
#include "support/ActionRecorder.h"
#include "tests/daily/ScratchGiftFixture.h"

namespace {

TEST(GiftRules, EveryDrawLandsOnOneOfTheSixteenPrizes) {
    EXPECT_NEAR(std::accumulate(gift_probs, gift_probs + kGiftPrizes, 0.0), 1.0, 1e-12);
    const std::pair<double, int> cases[] = {{0.0, 0},     {0.1999, 0}, {0.2, 1},     {0.4, 2},
                                            {0.525, 3},   {0.9, 10},   {0.99299, 14}, {0.9999999999, 15},
                                            {1.0 - 1e-17, 15}};
    for (const auto& [r, prize] : cases) EXPECT_EQ(giftPrizeFor(r), prize) << r;
    EXPECT_EQ(gift_rewards[11], 35);
    // A 100x gift on the largest bet keeps its value.
    EXPECT_EQ(giftAmount(100, 100000000), 1e10);
}

class GiftTest : public dailytest::ScratchGiftTest {
protected:
    void SetUp() override {
        ScratchGiftTest::SetUp();
        engine::Random::seed(41);
        locationIndex = 2;
        record.selectedBet = 100000;
    }

    GiftUILayer* face(int type) {
        GiftUILayer* layer = GiftUILayer::createGiftUILayer(type);
        layer->setOwner(&owner);
        scene->addChild(layer, 32);
        harness.stepSeconds(0.5);
        return layer;
    }
    // A pick face whose boxes all hold the prize.
    GiftUILayer* pickWith(int prize) {
        GiftUILayer* pick = face(kGiftUIPick);
        for (engine::MenuItem* box : pick->boxes) box->setTag(prize);
        return pick;
    }
    testsupport::ActionRecorder owner;
};

TEST_F(GiftTest, ACoinBoxPaysItsMultipleOfTheBetAndASecondTapDoesNothing) {
    GiftUILayer* pick = face(kGiftUIPick);
    engine::RefPtr<GiftUILayer> keep(pick);  // looked at after it removed itself
    for (int slot = 0; slot < kGiftBoxes; ++slot) pick->boxes[slot]->setTag(slot == 4 ? 11 : 0);
    ASSERT_TRUE(harness.tap(pick->boxes[4]));
    EXPECT_EQ(pick->chosenPrize, 11);
    for (engine::MenuItem* box : pick->boxes) EXPECT_FALSE(box->isEnabled());
    pick->onItemTapped(pick->boxes[1]);  // a second tap
    EXPECT_EQ(pick->chosenPrize, 11);
    // The opened boxes show their own prizes; only the tapped one is lit.
    harness.stepSeconds(1.6);
    EXPECT_EQ(giftMultiplier, 35);
    EXPECT_EQ(pick->multiplierLabel->getString(), "35");
    EXPECT_EQ(pick->winLabel->getString(), "3,500,000");
    harness.stepSeconds(1.6);
    EXPECT_EQ(owner.codes, std::vector<int>{kActionFinish});
    EXPECT_EQ(pick->getParent(), nullptr);
    EXPECT_TRUE(bookings.empty());  // the winner face pays

    GiftUILayer* winner = face(kGiftUIWinner);
    EXPECT_EQ(bookedAs(kCreditAddFromGiftGame), 3500000);
    EXPECT_EQ(record.credits, 4500000);
    EXPECT_EQ(winner->winLabel->getString(), "3,500,000");
}

TEST_F(GiftTest, AScratchCardPrizeAddsACardAndPlaysItOutByTouches) {
    GiftUILayer* pick = pickWith(6);  // 25x, a scratch card
    record.scratchCount = 0;
    ASSERT_TRUE(harness.tap(pick->boxes[0]));
    harness.stepSeconds(1.6);
    auto* card = dynamic_cast<ScratchLayer*>(pick->childGame);
    ASSERT_NE(card, nullptr);
    engine::RefPtr<ScratchLayer> keep(card);  // looked at after the gift removed it
    EXPECT_EQ(card->value, 2500000);
    EXPECT_EQ(record.scratchCount, 1);
    EXPECT_TRUE(owner.codes.empty());
    harness.stepSeconds(1.0);
    for (int i = 0; i < kScratchPads && !card->cardDecided(); ++i) {
        harness.tap(card->pads[i]->getParent()->convertToWorldSpace(card->pads[i]->getPosition()));
        harness.step();
    }
    ASSERT_TRUE(card->cardDecided());
    harness.stepSeconds(3.1);
    EXPECT_EQ(pick->childGame, nullptr);
    EXPECT_EQ(card->getParent(), nullptr);  // the gift removed it
    harness.stepSeconds(1.6);
    EXPECT_EQ(owner.codes, std::vector<int>{kActionFinish});
    EXPECT_EQ(record.scratchCount, 0);
    EXPECT_EQ(bookedAs(kCreditAddFromScratchCard), 0);  // the card books nothing of the gift
    EXPECT_EQ(giftMultiplier, 25);
}

TEST_F(GiftTest, AWheelPrizeTellsTheOwnerFirstAndClearsTheWheelsLeftOverWin) {
    GiftUILayer* pick = pickWith(15);  // 100x, the wheel
    record.bonusGameWin = 777;
    ASSERT_TRUE(harness.tap(pick->boxes[2]));
    harness.stepSeconds(1.6);
    ASSERT_FALSE(owner.codes.empty());
    EXPECT_EQ(owner.codes.front(), kActionReward);
    auto* wheel = dynamic_cast<WheelLayer*>(pick->childGame);
    if (wheel) {
        // The wheel reports; a second report of it is not heard.
        pick->onAction(wheel, kActionCollect, nullptr);
        pick->onAction(wheel, kActionCollect, nullptr);
    }
    harness.stepSeconds(2.0);
    EXPECT_EQ(record.bonusGameWin, 0);
    EXPECT_EQ(owner.codes, (std::vector<int>{kActionReward, kActionFinish}));
    EXPECT_EQ(giftMultiplier, 100);
}

TEST_F(GiftTest, TheWinnerFaceCreditsOnceAndReportsOnceEvenOnALongFrame) {
    giftMultiplier = 100;
    record.selectedBet = 100000000;
    GiftUILayer* winner = face(kGiftUIWinner);
    EXPECT_EQ(bookings, (std::vector<std::pair<double, kCreditAddFromType>>{{1e10, kCreditAddFromGiftGame}}));
    EXPECT_EQ(record.credits, 1000000 + 1e10);
    ASSERT_TRUE(harness.tap(winner->collectButton));
    ASSERT_TRUE(winner->counting());
    harness.step();
    winner->collectAction(nullptr);  // a second collect changes nothing
    harness.setDt(60.0f);            // a frame longer than what remains
    harness.step(3);
    harness.setDt(1.0f / 60);
    EXPECT_EQ(winner->countRemaining, 0);
    EXPECT_EQ(winner->winLabel->getString(), "0");
    EXPECT_EQ(owner.codes, std::vector<int>{kActionSecondary});
    EXPECT_EQ(bookings.size(), 1u);

    // Closed by its close button instead: the credits stay, kActionClose and nothing more.
    owner.codes.clear();
    record.selectedBet = 100000;
    GiftUILayer* closed = face(kGiftUIWinner);
    ASSERT_TRUE(harness.tap(closed->closeButton));
    harness.stepSeconds(6);
    EXPECT_EQ(owner.codes, std::vector<int>{kActionClose});
    EXPECT_EQ(bookedAs(kCreditAddFromGiftGame), 1e10 + 1e7);
}

TEST_F(GiftTest, TheHowToCardClosesByEitherButtonTellingOnlyAnOwner) {
    for (bool withOwner : {false, true}) {
        for (int button = 0; button < 2; ++button) {
            owner.codes.clear();
            GiftUILayer* howTo = GiftUILayer::createGiftUILayer(kGiftUIHowTo);
            if (withOwner) howTo->setOwner(&owner);
            scene->addChild(howTo, 100);
            harness.stepSeconds(0.5);
            engine::RefPtr<GiftUILayer> keep(howTo);
            ASSERT_TRUE(harness.tap(button == 0 ? howTo->playButton : howTo->closeButton));
            harness.stepSeconds(1.0);
            EXPECT_EQ(howTo->getParent(), nullptr);
            EXPECT_EQ(owner.codes, withOwner ? std::vector<int>{kActionCollect} : std::vector<int>{});
        }
    }
    // The congratulation's PLAY NOW.
    owner.codes.clear();
    GiftUILayer* congrats = face(kGiftUICongrats);
    ASSERT_TRUE(harness.tap(congrats->playButton));
    EXPECT_EQ(owner.codes, std::vector<int>{kActionPlay});
}

}  // namespace
