// The store popup as a player uses it: the scratch store's packs bought one at a time, a coin
// pack's purchase started as its own record and granted from it, what another screen's success
// does here (nothing), closing with and without the purchase-cancel offer, and every kind built
// from the pictures of the placeholder manifest.
#include "engine/AnimationCache.h"
#include "engine/MenuItem.h"
#include "slot/GameControllerView.h"
#include "state/WeekdayEvents.h"
#include "store/ShopLayer.h"
#include "store/SpecialOfferLayer.h"
#include "store/StorePopupFixture.h"

namespace {

// Each test drives a real popup over one shared opener: openShop makes the opener its owner, so a
// close can be read from opener->codes and a purchase-cancel offer from what was added to the
// opener. Closing takes several frames, so closesOpeningAnOffer has to step the screen before the
// result of a close can be checked. What a purchase gave is read from the player's record, not
// from the popup.
class ShopLayerTest : public storetest::StorePopupTest {
protected:
    // A null from create skips the owner and still goes to open(), so callers assert on the result
    // before they use it.
    ShopLayer* openShop(NewShopType kind, int argument = 0) {
        ShopLayer* shop = ShopLayer::create(kind, argument);
        if (shop) shop->setOwner(opener);
        return open(shop);
    }
    // A popup without packs gives true for either value, so the answer means something only where
    // packs are known to be there.
    bool allPackButtons(bool enabled, const ShopLayer* shop) const {
        for (engine::MenuItem* b : shop->packButtons)
            if (b->isEnabled() != enabled) return false;
        return true;
    }
    // Frames until the popup has left; whether a purchase-cancel offer came up meanwhile.
    bool closesOpeningAnOffer() {
        // Counted before the frames run and compared after, so an offer from an earlier closing is
        // not taken for a new one.
        const int before = opener->addedOf<SpecialOfferLayer>();
        // Stops at the first frame without a popup, and after 120 rounds at the latest, so a popup
        // that never leaves fails the check below and does not hang the test.
        for (int i = 0; i < 120 && ShopLayer::getInstance(); ++i) frames();
        EXPECT_EQ(ShopLayer::getInstance(), nullptr);
        return opener->addedOf<SpecialOfferLayer>() > before;
    }
    // The purchase-cancel offers a closing left on the opener go.
    void dismissOffers() {
        // The offers are gathered first and removed afterwards, because removing a child changes
        // the very list being walked.
        std::vector<engine::Node*> offers;
        for (engine::Node* child : opener->getChildren())
            if (dynamic_cast<SpecialOfferLayer*>(child)) offers.push_back(child);
        for (engine::Node* offer : offers) offer->removeFromParentAndCleanup(true);
        seconds(1);
    }
    // Null when the book holds no record under the last started number, so the caller checks it
    // first.
    const PendingPurchase* lastRecord() { return manager()->book().find(manager()->lastStarted()); }
};

TEST_F(ShopLayerTest, ScratchStoreBuysOnePackAtATimeAndStaysOpenWithTheCardsGranted) {
    // Held keeps the store's answer back until deliverHeld(), which lets the test look at the
    // popup while the purchase is still running.
    store()->setDelivery(bridge::PluginDelivery::Held);
    ShopLayer* shop = openShop(kNewShopScratch);
    ASSERT_NE(shop, nullptr);
    ASSERT_EQ(shop->packButtons.size(), 3u);

    tap(shop->packButtons[1]);  // the silver card
    EXPECT_EQ(store()->purchases(), std::vector<std::string>{"pack_of_scratch_cards"});
    EXPECT_EQ(played("sound/shop-tap-buy.mp3"), 1);
    EXPECT_TRUE(allPackButtons(false, shop)) << "all three cards wait for the answer";
    // The buttons are disabled by now and a tap would not get through, so the handler is called
    // directly to show that it refuses a second purchase by itself.
    shop->buyAction(shop->packButtons[2]);  // a second tap while it runs starts nothing
    EXPECT_EQ(store()->purchases().size(), 1u);

    store()->deliverHeld();
    ASSERT_TRUE(settle());
    EXPECT_EQ(record.scratchCount, 30);
    EXPECT_EQ(code(), 21);
    EXPECT_EQ(ShopLayer::getInstance(), shop) << "the popup stays open for another purchase";
    EXPECT_TRUE(allPackButtons(true, shop));
    EXPECT_TRUE(opener->codes.empty());

    // The next one, answered within the purchase call itself.
    store()->setDelivery(bridge::PluginDelivery::Immediate);
    // With immediate delivery the answer arrives before the purchase call has returned, so the
    // popup must cope with a finish inside its own tap. This card adds 7 to the 30 from before,
    // which makes 37, and purchaseNumber is back at 0.
    tap(shop->packButtons[0]);
    ASSERT_TRUE(settle());
    EXPECT_EQ(record.scratchCount, 37);
    EXPECT_TRUE(allPackButtons(true, shop));
    EXPECT_EQ(shop->purchaseNumber, 0);
}

TEST_F(ShopLayerTest, FailedPurchaseClosesTheScratchStoreWithNothingGranted) {
    store()->setPurchaseOutcome(bridge::PluginOutcome::Fail);
    ShopLayer* shop = openShop(kNewShopScratch);
    ASSERT_NE(shop, nullptr);
    tap(shop->packButtons[2]);
    // Nobody taps the close button here: the failed purchase closes the popup, and this call only
    // runs the frames until it has gone.
    closesOpeningAnOffer();
    EXPECT_EQ(record.scratchCount, 0);
    EXPECT_EQ(record.purchaseTimes, 0);
    EXPECT_EQ(opener->codes, std::vector<int>{kActionClose});
}

TEST_F(ShopLayerTest, ClosingOpensThePurchaseCancelOfferOnlyFromTheVipAndScratchStoresOnRegularDays) {
    // Brings record.localTime up to date before the weekday is read from it.
    updateLocalTime();
    const int today = record.localTime.tm_wday;
    // Three days on, modulo 7, can never be today: weekday 5 gives 1, for example. A slot set to
    // otherDay therefore makes today a regular day whenever the test runs.
    const int otherDay = (today + 3) % 7;
    const struct {
        NewShopType kind;
        int saturday, sunday;
        bool offer;
    } cases[] = {
        {kNewShopScratch, otherDay, otherDay, true},  {kNewShopScratch, today, otherDay, false},
        {kNewShopScratch, otherDay, today, false},    {kNewShopVip, otherDay, otherDay, true},
        {kNewShopVip, today, otherDay, false},        {kNewShopStandard, otherDay, otherDay, false},
        {kNewShopStarter, otherDay, otherDay, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " saturday " + std::to_string(c.saturday) + " sunday " +
                     std::to_string(c.sunday));
        record.saturdaySlot = c.saturday;
        record.sundaySlot = c.sunday;
        // The opener serves all the cases, so its codes are emptied to leave exactly one close to
        // expect from each.
        opener->codes.clear();
        ShopLayer* shop = openShop(c.kind);
        ASSERT_NE(shop, nullptr);
        tap(shop->closeButton);
        EXPECT_EQ(closesOpeningAnOffer(), c.offer);
        EXPECT_EQ(opener->codes, std::vector<int>{kActionClose});
        dismissOffers();
    }
}

TEST_F(ShopLayerTest, CoinTapStartsItsOwnRecordOnceAndItsGrantIsTheRecords) {
    store()->setDelivery(bridge::PluginDelivery::Held);
    record.vipLevel = 1;
    record.totalMoneySpent = 0.5;  // any spending: the payer rows
    ShopLayer* shop = openShop(kNewShopSale);
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(shop->isPayer);
    ASSERT_EQ(shop->packButtons.size(), 6u);

    tap(shop->packButtons[2]);
    const PendingPurchase* r = lastRecord();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->screen, PurchaseScreen::Shop);
    EXPECT_EQ(r->productId, "Saled_Coin_Pack_5");
    // 2 * 4,500,000 times the level 1 factor. The factor is a float widened to double, so the
    // product is about 10,349,999.79, and a plain 1.15 would miss the comparison.
    EXPECT_DOUBLE_EQ(r->credits, 2 * 4500000 * static_cast<double>(1.15f));
    EXPECT_DOUBLE_EQ(r->price, 29.99);
    EXPECT_TRUE(allPackButtons(false, shop));
    shop->buyAction(shop->packButtons[0]);
    EXPECT_EQ(store()->purchases().size(), 1u) << "a second coin tap starts nothing";

    // The VIP level changes meanwhile: the grant is what the tap asked for.
    record.vipLevel = 6;
    store()->deliverHeld();
    ASSERT_TRUE(settle());
    EXPECT_DOUBLE_EQ(record.credits, 2 * 4500000 * static_cast<double>(1.15f));
    EXPECT_DOUBLE_EQ(record.totalMoneySpent, 0.5 + 29.99);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].label, "Saled_Coin_Pack_5");
    // No close tap is needed: unlike the scratch store, a coin kind leaves by itself once its pack
    // is granted.
    EXPECT_FALSE(closesOpeningAnOffer()) << "a bought pack closes the popup without the offer";
    EXPECT_EQ(opener->codes, std::vector<int>{kActionClose});
}

TEST_F(ShopLayerTest, AnotherScreensSuccessCreditsNothingHereAndLeavesThePopupAlone) {
    store()->setDelivery(bridge::PluginDelivery::Held);
    // An earlier opening's purchase, then a VIP store's, both answered while a new opening is up.
    ShopLayer* first = openShop(kNewShopStandard);
    ASSERT_NE(first, nullptr);
    tap(first->packButtons[5]);  // 125,000
    // The popup goes while its purchase is still held, so the later grant can only come from the
    // purchase's record.
    tap(first->closeButton);
    closesOpeningAnOffer();
    ShopLayer* shop = openShop(kNewShopScratch);
    ASSERT_NE(shop, nullptr);
    store()->deliverHeld();
    ASSERT_TRUE(settle());
    EXPECT_DOUBLE_EQ(record.credits, 125000) << "a paid purchase is not lost with its popup";
    EXPECT_EQ(ShopLayer::getInstance(), shop);

    int vipStore = 0;
    // The address of a local int stands for the VIP store's screen. The same address goes to
    // clearScreen below, before the local ends, so no pointer to it stays registered.
    LStoreManager::setScreen(PurchaseScreen::VipStore, &vipStore, {});
    ASSERT_TRUE(AdsManager::buySaledItem(
        PendingPurchase::forPack(PurchaseScreen::VipStore, 0, "Saled_Coin_Pack_1", 21250000, 99.99)));
    store()->deliverHeld();
    ASSERT_TRUE(settle());
    LStoreManager::clearScreen(PurchaseScreen::VipStore, &vipStore);
    EXPECT_DOUBLE_EQ(record.credits, 125000 + 21250000);
    EXPECT_EQ(record.scratchCount, 0);
    EXPECT_EQ(ShopLayer::getInstance(), shop);
    EXPECT_TRUE(allPackButtons(true, shop));
    EXPECT_EQ(opener->codes, std::vector<int>{kActionClose}) << "only the first popup's close";
}

TEST_F(ShopLayerTest, MonthlyCardOfTheStarterListIsTheCardsOneGrant) {
    // Argument 1 turns the starter list into the monthly card alone, hence the single button.
    ShopLayer* shop = openShop(kNewShopStarter, 1);
    ASSERT_NE(shop, nullptr);
    ASSERT_EQ(shop->packButtons.size(), 1u);
    tap(shop->packButtons[0]);
    EXPECT_EQ(store()->purchases(), std::vector<std::string>{"quenara_monthly_card_1"});
    ASSERT_TRUE(settle());
    EXPECT_DOUBLE_EQ(record.credits, 5000000);
    EXPECT_DOUBLE_EQ(record.totalMoneySpent, 4.99);
    EXPECT_EQ(record.mixCardPurchased, 1);
    // Whole days since the epoch: 172,800 seconds would be day 2. The card's start and last day
    // both hold this number after the purchase.
    const int today = static_cast<int>(engine::Clock::time() / 86400);
    EXPECT_EQ(record.monthlyCardStartDay, today);
    EXPECT_EQ(record.monthlyCardLastDay, today);
    EXPECT_FALSE(closesOpeningAnOffer());
    EXPECT_EQ(opener->codes, std::vector<int>{kActionClose});
}

TEST_F(ShopLayerTest, EveryKindIsBuiltFromTheManifestsPicturesWithItsButtonsInTheWindow) {
    engine::PlaceholderMissRecorder misses;
    record.totalMoneySpent = 10;
    // The numbers go through shopKindFor, so 3 and 7 both open as the starter kind, and argument 1
    // then gives them the monthly card.
    for (int kind = 0; kind <= 7; ++kind) {
        SCOPED_TRACE(kind);
        ShopLayer* shop = openShop(static_cast<NewShopType>(kind), 1);
        ASSERT_NE(shop, nullptr);
        EXPECT_EQ(shop->kind, shopKindFor(kind));
        EXPECT_EQ(static_cast<int>(shop->packButtons.size()), shopPackCount(shop->kind));
        std::vector<engine::MenuItem*> buttons = shop->packButtons;
        // The close button is added to a copy of the list, so it has its position checked too and
        // is the buttons.back() tapped below.
        buttons.push_back(shop->closeButton);
        for (engine::MenuItem* b : buttons) {
            const engine::Vec2 at = engine::TestHarness::centerOf(b);
            EXPECT_TRUE(at.x > 0 && at.x < winSize.width && at.y > 0 && at.y < winSize.height) << at.x << ", " << at.y;
        }
        tap(buttons.back());
        closesOpeningAnOffer();
        // The animation cache is shared and outlives the popup, so the popup has to take its glows
        // out when it leaves.
        EXPECT_EQ(engine::AnimationCache::getInstance()->getAnimation(ShopLayer::kGlowAnimations[0]), nullptr)
            << "the glows go with the popup";
        dismissOffers();
    }
    EXPECT_TRUE(misses.empty()) << "names that resources/placeholders.txt lacks:\n" << misses.describe();
}

}  // namespace

namespace {

class ShopLayerServerTest : public storetest::LocalServerTest {
protected:
    // The director is reset first, so the scene and its popup are gone before the base class takes
    // down what they use. The manifest is a singleton and would otherwise stay loaded for the next
    // test.
    void TearDown() override {
        harness.director()->reset();
        engine::PlaceholderManifest::getInstance()->clear();
        LocalServerTest::TearDown();
    }
};

TEST_F(ShopLayerServerTest, ScratchPackBoughtInTheStoreIsInTheSavedProfile) {
    ASSERT_TRUE(engine::PlaceholderManifest::getInstance()->load(std::string(SLOTGAME_RESOURCES_DIR) + "/" +
                                                                engine::PlaceholderManifest::kFileName));
    // The checks are made against this count, so they don't depend on what the profile starts
    // with.
    const int before = record->scratchCount;
    engine::Scene* scene = engine::Scene::create();
    harness.runScene(scene);
    ShopLayer* shop = ShopLayer::create(kNewShopScratch, 0);
    ASSERT_NE(shop, nullptr);
    scene->addChild(shop, 100);
    harness.stepSeconds(1);
    std::string miss;
    ASSERT_TRUE(tapMenuItem(shop->packButtons[1], &miss)) << miss;
    ASSERT_TRUE(settle());
    EXPECT_EQ(record->scratchCount, before + 30);
    GameData saved;
    // Reads the profile back from the server, which shows that the 30 cards were saved and not
    // just added in memory.
    ASSERT_TRUE(serverRecord(saved));
    EXPECT_EQ(saved.scratchCount, before + 30);
    EXPECT_TRUE(store()->unfinishedTransactions().empty()) << "finished once the save reached the server";
}

}  // namespace
