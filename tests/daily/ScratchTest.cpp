// The scratch cards and their offer: the prize table and the deal as rules, cards scratched by
// touches over a scene (what is paid, spent and booked), the free-scratch report, and the offer's
// pack, purchase poll and video.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <string>
#include <vector>

#include "catalogue/ActionDelegate.h"
#include "daily/ScratchLayer.h"
#include "daily/ScratchOfferLayer.h"
#include "daily/ScratchRules.h"
#include "engine/Clock.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/MessageBox.h"
#include "engine/PlaceholderManifest.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "slot/features/ResultsShow.h"
#include "state/CreditLedger.h"
#include "store/ShopLayer.h"
#include "store/SpecialOfferLayer.h"
#include "support/ActionRecorder.h"
#include "tests/daily/ScratchGiftFixture.h"

namespace {

// ---- rules --------------------------------------------------------------------------------------

TEST(ScratchRules, PriceTableRowsGrowByTheirFactors) {
    // Prizes are whole credits. The first prize shows the factors: 25000 x 1.05 = 26250, x 1.05
    // again = 27562.5, held as 27563, then x 1.02 gives 28114. The comparison is exact, so a
    // change in the rounding breaks it as surely as a change in a factor.
    const std::map<int, std::vector<double>> rows = {
        {0, {25000, 45000, 70000, 80000, 110000, 130000, 150000, 210000}},
        {1, {26250, 47250, 73500, 84000, 115500, 136500, 157500, 220500}},
        {2, {27563, 49613, 77175, 88200, 121275, 143325, 165375, 231525}},
        {3, {28114, 50605, 78719, 89964, 123701, 146192, 168683, 236156}},
        {100, {76020, 136836, 212856, 243264, 334488, 395305, 456121, 638569}},
    };
    for (const auto& [tier, prizes] : rows)
        for (int k = 0; k < 8; ++k) EXPECT_EQ(scratch_price[tier][k], prizes[k]) << "tier " << tier << " prize " << k;
    // The tier read as a row never leaves the table.
    EXPECT_EQ(scratchTierRow(-5), 0);
    EXPECT_EQ(scratchTierRow(100), 100);
    EXPECT_EQ(scratchTierRow(101), 100);
    EXPECT_EQ(scratchTierRow(1 << 30), 100);
    EXPECT_EQ(scratchBoostLevel(0), 8);
    EXPECT_EQ(scratchBoostLevel(58), 298);
    EXPECT_EQ(scratchBoostLevel(59), 299);
    EXPECT_EQ(scratchBoostLevel(100), 299);
    EXPECT_EQ(scratchBoostLevel(-1), 1);
}

TEST(ScratchRules, TheDrawSelectsTheCard) {
    // Only the draw's remainder by 100 counts: 117 acts as 17 and gives card 1, 165 acts as 65 and
    // loses, 1064 acts as 64 and gives card 8. The pairs sit on the edges of the bands, and
    // remainders from 65 up lose.
    const std::pair<long, int> cases[] = {{0, 1},   {17, 1},  {18, 2},  {30, 2},   {31, 3},  {39, 3}, {40, 4},
                                          {54, 5},  {55, 6},  {59, 6},  {60, 7},   {62, 7},  {63, 8}, {64, 8},
                                          {65, 0},  {99, 0},  {117, 1}, {165, 0},  {1064, 8}};
    for (const auto& [draw, winTag] : cases) EXPECT_EQ(scratchCardFor(draw, false).winTag, winTag) << "draw " << draw;

    auto values = [](const ScratchCard& card) { return std::vector<int>(card.cardValues, card.cardValues + 16); };
    const ScratchCard six = scratchCardFor(99, true);  // forced, whatever the draw
    // winTag is the prize's index plus one, which leaves 0 free to mean a losing card. Tag 7 is
    // therefore prize index 6.
    EXPECT_EQ(six.winTag, 7);
    // The winning prize fills the first three places, and wherever the fixed filler would show a 6
    // it shows a 0 instead, so no fourth 6 can appear.
    EXPECT_EQ(values(six), (std::vector<int>{6, 6, 6, 1, 2, 3, 4, 5, 0, 7, 1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(values(scratchCardFor(0, false)), (std::vector<int>{0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 1, 2, 3, 4, 5, 6}));
    // On a losing card each of the eight values stands exactly twice in the sixteen places, so no
    // prize can reach three however many pads are scratched.
    EXPECT_EQ(values(scratchCardFor(70, false)), (std::vector<int>{7, 0, 0, 1, 2, 3, 4, 5, 6, 7, 1, 2, 3, 4, 5, 6}));
    const ScratchCard gift = giftScratchCard();
    EXPECT_EQ(gift.winTag, 9);
    // Value 8 lies just past the eight ordinary prizes, 0 to 7, so tag 9 cannot be mistaken for
    // one of them.
    EXPECT_EQ(std::count(gift.cardValues, gift.cardValues + 16, 8), 3);

    // Every winning card holds its three equal prizes within the first nine revealed, and never
    // again in the last seven.
    srand48(4242);
    // Draws 0 to 64 are all the winning ones. The fixed seed above makes the shuffles the same on
    // every run.
    for (long draw = 0; draw < 65; ++draw) {
        const ScratchCard card = scratchCardFor(draw, false);
        int order[kScratchRevealOrder];
        shuffleRevealOrder(card, order, [] { return lrand48(); });
        // The shuffled order holds prize values, not places on the card, so it is counted directly
        // against winTag - 1.
        EXPECT_EQ(std::count(order, order + 9, card.winTag - 1), 3) << "draw " << draw;
        EXPECT_EQ(std::count(card.cardValues + 9, card.cardValues + 16, card.winTag - 1), 0) << "draw " << draw;
    }
}

TEST(ScratchRules, ShortPrizeTexts) {
    // One decimal is kept and the unit is chosen before rounding: 999999 is still below a million,
    // so it is 999.999 thousands and reads 1000.0k rather than 1.0m.
    const std::pair<double, const char*> cases[] = {
        {0, "0"},           {999, "999"},          {1000, "1.0k"},         {25000, "25.0k"},
        {210000, "210.0k"}, {999999, "1000.0k"},   {3000000, "3.0m"},      {999999999, "1000.0m"},
        {2500000000.0, "2.5b"}, {1e10, "10.0b"},
    };
    for (const auto& [n, text] : cases) EXPECT_EQ(convertCredit(n), text) << n;
}

TEST(ScratchRules, HappyTimeIsTwoOnlyOnAQuietWheelDay) {
    // The answer is 2 when the first two arguments are equal and the last two are both -1. Each
    // following line changes one of these conditions, and each change alone gives 4.
    EXPECT_EQ(scratchHappyTime(1, 1, -1, -1), 2);
    EXPECT_EQ(scratchHappyTime(2, 1, -1, -1), 4);
    EXPECT_EQ(scratchHappyTime(1, 1, 100, -1), 4);
    EXPECT_EQ(scratchHappyTime(1, 1, -1, 100), 4);
}

// ---- the layer ----------------------------------------------------------------------------------

class ScratchLayerTest : public dailytest::ScratchGiftTest {
protected:
    void SetUp() override {
        ScratchGiftTest::SetUp();
        // The list of shown boxes is not part of the fixture, so boxes left by an earlier test
        // would upset the tests that count them.
        engine::clearShownMessageBoxes();
    }

    // The default of -1 opens an ordinary card, while a positive value makes it a gift card worth
    // that amount.
    ScratchLayer* open(double value = -1.0) {
        ScratchLayer* layer = ScratchLayer::createScratch(value);
        scene->addChild(layer, 301, 301);
        harness.stepSeconds(1.0);  // the open animation
        return layer;
    }

    // The 48-bit generator set so that the next card dealt is of the kind asked (a win or not).
    static void nextDealWins(bool win) {
        // Tries seeds until the first number drawn falls on the wanted side of 65, then seeds
        // again so that the layer draws that same number. It must be called just before the card
        // is dealt, since any draw in between would use up the chosen number.
        for (long seed = 1;; ++seed) {
            srand48(seed);
            const long r = lrand48() % 100;
            if ((r < 65) == win) {
                srand48(seed);
                return;
            }
        }
    }

    engine::Vec2 centreOf(engine::Node* node) const {
        // A node's position is relative to its parent, so the parent does the conversion to the
        // world coordinates that touches use.
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }

    // A finger down on the first pad and dragged over the next ones, then up.
    void drag(ScratchLayer* layer, int pads) {
        // With one pad the loop is skipped, and the finger goes down and up on the same pad.
        harness.touchDown(centreOf(layer->pads[0]));
        for (int i = 1; i < pads; ++i) harness.touchMove(centreOf(layer->pads[i]));
        harness.touchUp(centreOf(layer->pads[pads - 1]));
        harness.step();
    }

    int padsShowing(ScratchLayer* layer, const std::string& text) const {
        int n = 0;
        for (engine::Sprite* pad : layer->pads)
            if (auto* label = dynamic_cast<engine::Label*>(pad->getChildByTag(1)); label && label->getString() == text) ++n;
        return n;
    }

};

TEST_F(ScratchLayerTest, TheFirstCardsWinPrizeSixOnceEach) {
    // Undoes the fixture's count of 3, which is past the forced wins, so this card is a forced one
    // whatever the generator gives.
    engine::UserDefault::getInstance()->setIntegerForKey("scratchs", 0);
    record.scratchCount = 1;
    ScratchLayer* layer = open();
    EXPECT_EQ(layer->winTag, 7);
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("scratchs", 0), 1);

    drag(layer, 9);
    ASSERT_TRUE(layer->cardDecided());
    EXPECT_EQ(record.scratchCount, 0);  // spent at its first scratch
    EXPECT_EQ(padsShowing(layer, "150.0k"), 3);
    harness.stepSeconds(3.1);

    // Prize index 6 of the first row is 150000, the same amount the pads show as 150.0k, and it
    // takes the credits from 1000000 to 1150000.
    EXPECT_EQ(bookingsOf(kCreditAddFromScratchCard), std::vector<double>{150000});
    EXPECT_EQ(record.credits, 1150000);
    EXPECT_EQ(record.scratchCountUsed, 1);
    EXPECT_NE(ResultsShow::mInstance, nullptr);
    // The last card gone: the empty cover, and a touch shows the dialog instead of scratching.
    EXPECT_EQ(layer->countLabel->getString(), "0");
    harness.stepSeconds(1);
    drag(layer, 2);
    EXPECT_EQ(bookingsOf(kCreditAddFromScratchCard).size(), 1u);
    EXPECT_EQ(layer->touchListener, nullptr);
}

TEST_F(ScratchLayerTest, ALosingCardIsDecidedAfterNineAndBookedWithNothing) {
    record.scratchCount = 2;
    // The seed has to be set before the layer is opened, because the card is already dealt when
    // open() returns.
    nextDealWins(false);
    ScratchLayer* layer = open();
    ASSERT_EQ(layer->winTag, 0);
    drag(layer, 9);
    // Nine pads settle a winning card, whose three prizes are among them, but a losing one stays
    // open until a tenth touch.
    EXPECT_FALSE(layer->cardDecided());
    drag(layer, 1);  // the tenth touch, wherever it falls
    ASSERT_TRUE(layer->cardDecided());
    harness.stepSeconds(3.1);
    // A single booking of zero differs from no booking at all, which would leave this list empty.
    EXPECT_EQ(bookingsOf(kCreditAddFromScratchCard), std::vector<double>{0});
    EXPECT_EQ(record.credits, 1000000);
    EXPECT_EQ(record.scratchCount, 1);
    EXPECT_EQ(record.scratchCountUsed, 1);
    EXPECT_EQ(ResultsShow::mInstance, nullptr);
}

TEST_F(ScratchLayerTest, AScratchedCardCannotBeSavedByClosingRefreshingOrAVideo) {
    // The count runs 3, 2 at the first scratch, 3 with the video's card, 2 and then 1 at the next
    // two scratches. Three cards are used, each booked with zero, and 3 + 1 - 3 leaves 1.
    record.scratchCount = 3;
    nextDealWins(false);
    ScratchLayer* layer = open();
    drag(layer, 2);
    EXPECT_EQ(record.scratchCount, 2);

    // A video's fresh card: the scratched one stays spent and is booked with nothing.
    layer->AfterWatchRewardVideo();
    EXPECT_EQ(record.scratchCount, 3);
    EXPECT_EQ(bookingsOf(kCreditAddFromScratchCard), std::vector<double>{0});
    ASSERT_EQ(engine::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(engine::shownMessageBoxes()[0].message, "You got 1 scratcher successfully.");

    // The store popup's refresh, likewise.
    drag(layer, 2);
    EXPECT_EQ(record.scratchCount, 2);
    // Stands in for the store popup telling the layer that it has closed, without opening the
    // store.
    layer->onAction(nullptr, kActionClose, nullptr);
    EXPECT_EQ(bookingsOf(kCreditAddFromScratchCard), (std::vector<double>{0, 0}));

    // Closing: spent, booked, and the offer takes the layer's place.
    drag(layer, 2);
    EXPECT_EQ(record.scratchCount, 1);
    // Closing takes the layer out of the scene, which may hold the last reference, so this one
    // keeps it alive for the getParent() check below.
    engine::RefPtr<ScratchLayer> keep(layer);
    layer->onClose(nullptr);
    harness.stepSeconds(1.0);
    EXPECT_EQ(bookingsOf(kCreditAddFromScratchCard), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(record.scratchCount, 1);
    EXPECT_EQ(record.scratchCountUsed, 3);
    EXPECT_EQ(layer->getParent(), nullptr);
    ASSERT_NE(ScratchOfferLayer::mInstance, nullptr);
    EXPECT_EQ(ScratchOfferLayer::mInstance->getParent(), scene);
    EXPECT_EQ(ScratchLayer::mInstance, nullptr);

    // Opened again: a fresh card, and nothing spent until it is scratched.
    ScratchLayer* again = open();
    EXPECT_TRUE(again->newCard);
    EXPECT_EQ(record.scratchCount, 1);
}

TEST_F(ScratchLayerTest, AGiftCardPaysItsValueThroughItsOwnerOnce) {
    testsupport::ActionRecorder owner;
    record.scratchCount = 1;  // the card the gift added
    ScratchLayer* layer = ScratchLayer::createScratch(3000000);
    layer->setOwner(&owner);
    scene->addChild(layer, 100);
    harness.stepSeconds(1.0);

    // The store popup opened from the card and closed: a fresh gift card, nothing reported.
    layer->onClickMoreCard(nullptr);
    ShopLayer* shop = ShopLayer::getInstance();
    ASSERT_NE(shop, nullptr);
    shop->closeAction(nullptr);
    harness.stepSeconds(1.5);
    // The purchase-cancel offer the store's close opens over the card is closed too.
    if (SpecialOfferLayer* cancel = SpecialOfferLayer::getInstance()) {
        cancel->closeAction(nullptr);
        harness.stepSeconds(1.5);
    }
    EXPECT_EQ(SpecialOfferLayer::getInstance(), nullptr);
    // Closing the popups must not reach the gift's owner, which would otherwise take the gift as
    // finished before the card is scratched.
    EXPECT_TRUE(owner.codes.empty());
    EXPECT_EQ(record.scratchCount, 1);

    drag(layer, 9);
    ASSERT_TRUE(layer->cardDecided());
    EXPECT_EQ(padsShowing(layer, "3.0m"), 3);
    harness.stepSeconds(3.1);
    // The owner hears of the collect exactly once, and the layer shows no results of its own.
    EXPECT_EQ(owner.codes, std::vector<int>{kActionCollect});
    EXPECT_EQ(ResultsShow::mInstance, nullptr);
    EXPECT_EQ(bookingsOf(kCreditAddFromScratchCard), std::vector<double>{0});  // the gift pays it, not the card
    EXPECT_EQ(record.credits, 1000000);
    EXPECT_EQ(record.scratchCount, 0);

    // A gift of ten billion keeps its value in the gift slot.
    ScratchLayer* big = ScratchLayer::createScratch(1e10);
    scene->addChild(big, 100);
    record.scratchCount = 1;
    harness.step();
    // The refresh deals again, and the gift's value must survive it. Ten billion is beyond a
    // 32-bit integer, so a passage through int would spoil it.
    big->onAction(nullptr, kActionClose, nullptr);
    EXPECT_EQ(scratch_price[0][kScratchGiftSlot], 1e10);
}

TEST_F(ScratchLayerTest, ADueFreeScratchIsReportedOnce) {
    // Overrides the fixture's time in the future, so the free scratch is due as soon as the layer
    // opens.
    engine::UserDefault::getInstance()->setDoubleForKey("LAST_FREE_SCRATCH_TIME", 0.0);
    // The space, plus and ampersand must arrive percent-encoded. A bare ampersand would end the
    // userId value early.
    facebookId = "id with+&";
    record.localTime = engine::Clock::localTime();
    // Derived from today's weekday, so the expected happyTime of 4 does not depend on the day the
    // test runs.
    record.mondaySlot = (record.localTime.tm_wday + 3) % 7;
    const double before = static_cast<double>(engine::Clock::time());
    open();
    harness.step(30);
    ASSERT_TRUE(testsupport::pumpUntilNoRequestPending());
    int reports = 0;
    for (const auto& r : server.requests())
        if (r.path.find("/updateScratchTime") != std::string::npos) {
            ++reports;
            EXPECT_EQ(r.query, "userId=id%20with%2B%26&happyTime=4");
        }
    EXPECT_EQ(reports, 1);
    const double due = engine::UserDefault::getInstance()->getDoubleForKey("LAST_FREE_SCRATCH_TIME", 0.0);
    // The next free scratch is happyTime hours away: 4 x 3600 = 14400 seconds. The two seconds
    // allowed below cover the clock moving on during the test.
    EXPECT_GE(due, before + 14400);
    EXPECT_LE(due, before + 14400 + 2);
}

// ---- the offer ----------------------------------------------------------------------------------

class ScratchOfferTest : public ScratchLayerTest {
protected:
    ScratchOfferLayer* offer() {
        ScratchOfferLayer* o = ScratchOfferLayer::createScratch(-1.0);
        o->setOwner(&owner);
        scene->addChild(o, 200);
        harness.stepSeconds(1.0);
        return o;
    }
    testsupport::ActionRecorder owner;
};

TEST_F(ScratchOfferTest, ThePackFollowsWhetherAPromotionalPackWasBought) {
    record.scratchPurchased = false;
    ScratchOfferLayer* first = offer();
    EXPECT_EQ(first->packLabel->getString(), "25+5 FREE");
    EXPECT_EQ(first->oldPriceLabel->getString(), "$19.99");
    EXPECT_EQ(first->priceLabel->getString(), "$9.99");

    // A result code left by an earlier purchase closes nothing before the buy button is pressed.
    engine::UserDefault::getInstance()->setIntegerForKey("purchase", 7);
    harness.step(5);
    EXPECT_EQ(first->getParent(), scene);

    const int cards = record.scratchCount;
    first->onClickGet(nullptr);
    ASSERT_TRUE(settle());
    harness.stepSeconds(1.0);
    // 25 + 5 free makes 30 cards. The purchase also sets scratchPurchased, which is what turns the
    // second offer into the larger pack.
    EXPECT_EQ(record.scratchCount, cards + 30);
    EXPECT_TRUE(record.scratchPurchased);
    EXPECT_EQ(ScratchOfferLayer::mInstance, nullptr);
    EXPECT_EQ(owner.codes, std::vector<int>{kActionClose});

    ScratchOfferLayer* second = offer();
    EXPECT_EQ(second->packLabel->getString(), "65+15 FREE");
    EXPECT_EQ(second->oldPriceLabel->getString(), "$49.99");
    EXPECT_EQ(second->priceLabel->getString(), "$19.99");
}

TEST_F(ScratchOfferTest, ThePackIsGrantedAfterTheOfferClosedAndAVideoAddsACard) {
    // The store holds back its answer until deliverHeld(), so the offer can be closed while the
    // purchase is still pending. The cards must then be granted without the offer.
    store()->setDelivery(bridge::PluginDelivery::Held);
    ScratchOfferLayer* o = offer();
    const int cards = record.scratchCount;
    o->onClickGet(nullptr);
    o->onClose(nullptr);
    harness.stepSeconds(1.0);
    EXPECT_EQ(ScratchOfferLayer::mInstance, nullptr);
    store()->deliverHeld();
    ASSERT_TRUE(settle());
    EXPECT_EQ(record.scratchCount, cards + 30);

    ScratchOfferLayer* watched = offer();
    watched->AfterWatchRewardVideo();
    // The 30 cards of the pack and one for the video. Unlike a purchase, the video leaves the
    // offer open, which the extra frames below confirm.
    EXPECT_EQ(record.scratchCount, cards + 31);
    harness.step(5);
    EXPECT_EQ(watched->getParent(), scene);
}

}  // namespace
