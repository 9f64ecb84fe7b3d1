// Where a reported product id goes: the dispatcher's rules in their order, the family members,
// the spellings the store may use; the rows of the Java activity's coin reports.
#include <gtest/gtest.h>

#include <string>

#include "store/PurchaseRules.h"

namespace {

TEST(PurchaseDispatchTest, IdsGoToTheirCompletionByTheFirstRuleThatMatches) {
    struct Case {
        const char* id;
        PurchaseRoute route;
        int product;  // entry of iapProductIds, -1 for none
    };
    const Case cases[] = {
        {"quenara_ticket_pack2", PurchaseRoute::Product, 36},  // an exact id, though it contains "_ticket"
        {"quenara_coin_pack6", PurchaseRoute::Product, 1},
        {"quenara_monthly_card_1", PurchaseRoute::Product, 0},
        {"quenara_break_lizard", PurchaseRoute::Product, 7},
        {"quenara_scratch_pack1", PurchaseRoute::Product, 29},
        {"gold_spin", PurchaseRoute::WheelSpins, 10},
        {"walk_tier_boost", PurchaseRoute::TierBoost, 11},
        {"mega_tier_boost", PurchaseRoute::TierBoost, -1},  // the family's substring, none of its members
        {"x_tickets", PurchaseRoute::Tickets, -1},
        {"pile_tickets", PurchaseRoute::Tickets, 16},
        {"casual_scratcher", PurchaseRoute::ScratchBoost, 17},  // "_scratcher" is tested before "_scratch_cards"
        {"few_scratch_cards", PurchaseRoute::ScratchCards, 20},
        {"Saled_Coin_Pack_3", PurchaseRoute::OfferPack, -1},
        {"saled_coin_pack_3", PurchaseRoute::OfferPack, -1},
        {"new_offer_pack", PurchaseRoute::OfferPack, -1},
        {"Offer_Starter_Pack", PurchaseRoute::OfferPack, -1},
        {"multi_wheel_pack_double_2", PurchaseRoute::OfferPack, -1},
        {"Multi_Wheel_Pack_2", PurchaseRoute::WheelPack, -1},
        {"multi_wheel_pack_1", PurchaseRoute::WheelPack, -1},
        {"wheel_new_respin", PurchaseRoute::WheelRespin, 38},
        {"SALED_COIN_PACK_1", PurchaseRoute::NoRule, -1},  // substring tests are case-sensitive
        {"Multi_Wheel_Double_Pack_1", PurchaseRoute::NoRule, -1},
        {"QUENARA_COIN_PACK6", PurchaseRoute::NoRule, -1},
        {"", PurchaseRoute::NoRule, -1},
    };
    for (const Case& c : cases) {
        const PurchaseDispatch d = dispatchPurchase(c.id);
        EXPECT_EQ(d.route, c.route) << c.id;
        EXPECT_EQ(d.product, c.product) << c.id;
    }
}

TEST(PurchaseDispatchTest, TheJavaCoinReportsHaveSevenRows) {
    EXPECT_EQ(javaCreditPackAt(-1), nullptr);
    EXPECT_EQ(javaCreditPackAt(7), nullptr);
    ASSERT_NE(javaCreditPackAt(0), nullptr);
    EXPECT_STREQ(javaCreditPackAt(0)->label, "Monthly Card");
}

}  // namespace
