// What the store popup's packs show and grant, by kind, payer flag and VIP level.
#include <gtest/gtest.h>

#include "store/ShopRules.h"

namespace {

// Runs shopPackFor over a table. The credits are the row's amount times 2 or 3 for the two sales,
// then times the VIP factor for the sales and the VIP kind. The standard, themed and starter rows
// take no VIP factor.
TEST(ShopRulesTest, PackCreditsPriceAndIdByKindPayerFlagAndVipLevel) {
    // The factors are floats widened to double, as in the expected products: 2 * 30,000,000 * f1
    // is about 68,999,998.57, not 69,000,000, and EXPECT_DOUBLE_EQ would tell them apart.
    const double f1 = static_cast<double>(1.15f), f2 = static_cast<double>(1.35f), f9 = static_cast<double>(3.0f);
    const struct {
        const char* name;
        NewShopType kind;
        int argument, position, payer, vip;
        double credits, price;
        const char* id;
    } cases[] = {
        {"standard: the table's credits, no VIP bonus", kNewShopStandard, 0, 0, 0, 5, 30000000, 99.99, "Saled_Coin_Pack_1"},
        {"standard, payer row", kNewShopStandard, 0, 2, 1, 0, 4500000, 29.99, "Saled_Coin_Pack_5"},
        {"2X at VIP level 1", kNewShopSale, 0, 0, 0, 1, 2 * 30000000 * f1, 99.99, "Saled_Coin_Pack_1"},
        {"2X, payer, level 0", kNewShopSale, 0, 5, 1, 0, 250000, 1.99, "Saled_Coin_Pack_9"},
        {"3X at level 2", kNewShopTripleSale, 0, 3, 1, 2, 3 * 2500000 * f2, 19.99, "Saled_Coin_Pack_6"},
        {"3X, a level above the table is the top level", kNewShopTripleSale, 0, 5, 0, 99, 3 * 125000 * f9, 1.99, "Saled_Coin_Pack_9"},
        {"3X, a negative level is level 0", kNewShopTripleSale, 0, 4, 0, -3, 3 * 350000.0, 4.99, "Saled_Coin_Pack_8"},
        {"themed, payer", kNewShopThemed, 7, 2, 1, 4, 75000000, 99.99, "Saled_Coin_Pack_1"},
        {"themed, non-payer", kNewShopThemed, 0, 0, 0, 0, 437500, 4.99, "Saled_Coin_Pack_8"},
        {"VIP at level 1", kNewShopVip, 0, 0, 0, 1, 90000000 * f1, 99.99, "Saled_Coin_Pack_1"},
        {"starter pack", kNewShopStarter, 0, 0, 0, 3, 350000, 2.99, "Saled_Coin_Pack_10"},
        {"starter with another argument is the starter pack", kNewShopStarter, 2, 0, 1, 0, 350000, 2.99, "Saled_Coin_Pack_10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // VIP levels are clamped at both ends: level 99 takes the top factor 3.0, so 3 * 125,000 *
        // 3 = 1,125,000, and level -3 takes factor 1, so 3 * 350,000 = 1,050,000.
        const ShopPack p = shopPackFor(c.kind, c.argument, c.position, c.payer, c.vip);
        ASSERT_TRUE(p.valid);
        EXPECT_DOUBLE_EQ(p.credits, c.credits);
        EXPECT_DOUBLE_EQ(p.price, c.price);
        EXPECT_EQ(p.productId, c.id);
        EXPECT_EQ(p.productNumber, 0) << "a pack of this popup, granted as its record says";
    }

    // The monthly card is the store's own product 1.
    const ShopPack card = shopPackFor(kNewShopStarter, 1, 0, 0, 0);
    // Only argument 1 selects the card; the table above shows argument 2 giving the starter pack.
    // Its product number is 1, where the packs of this popup carry 0.
    ASSERT_TRUE(card.valid);
    EXPECT_EQ(card.productNumber, 1);
    EXPECT_EQ(card.productId, "quenara_monthly_card_1");

    // No such row; the scratch packs are not coin packs.
    for (const auto& [kind, position] : {std::pair{kNewShopSale, 6}, {kNewShopSale, -1}, {kNewShopThemed, 3},
                                         {kNewShopStarter, 1}, {kNewShopScratch, 0}})
        EXPECT_FALSE(shopPackFor(kind, 0, position, 0, 0).valid) << kind << " " << position;
}

TEST(ShopRulesTest, SaleHighlightsReadTheSaleRowsForBothSales) {
    // Non-payers: the first three rows; payers: the first four. The standard list has none.
    for (NewShopType kind : {kNewShopSale, kNewShopTripleSale})
        for (int p = 0; p < 6; ++p) {
            EXPECT_EQ(shopRowHighlighted(kind, 0, p), p < 3) << kind << " " << p;
            EXPECT_EQ(shopRowHighlighted(kind, 1, p), p < 4) << kind << " " << p;
            // A payer's first four rows give 2 and the others 1, never 0. Position 6, just past
            // the last row, also gives 1.
            EXPECT_EQ(shopExtraBonusFor(kind, 1, p), p < 4 ? 2 : 1);
        }
    for (int p = 0; p < 6; ++p) EXPECT_FALSE(shopRowHighlighted(kNewShopStandard, 1, p));
    EXPECT_EQ(shopExtraBonusFor(kNewShopSale, 0, 6), 1);
}

TEST(ShopRulesTest, KindsAndTheCancelOfferDays) {
    EXPECT_EQ(shopKindFor(6), kNewShopTripleSale);
    EXPECT_EQ(shopKindFor(2), kNewShopThemed);
    // Numbers without a kind of their own, negative ones included, fall back to the starter kind,
    // so a popup can still be built.
    for (int other : {-1, 3, 7, 100}) EXPECT_EQ(shopKindFor(other), kNewShopStarter) << other;

    // Saturday slot 6, Sunday slot 0.
    for (int day = 0; day < 7; ++day) {
        // The two slots are weekday numbers passed in, so any day can play either part. Here days
        // 1 to 5 are regular, and 6 and 0 are not.
        const bool regular = day != 6 && day != 0;
        EXPECT_EQ(shopClosingOpensCancelOffer(kNewShopScratch, day, 6, 0), regular) << day;
        EXPECT_EQ(shopClosingOpensCancelOffer(kNewShopVip, day, 6, 0), regular) << day;
        EXPECT_FALSE(shopClosingOpensCancelOffer(kNewShopStandard, day, 6, 0));
        EXPECT_FALSE(shopClosingOpensCancelOffer(kNewShopStarter, day, 6, 0));
    }

    EXPECT_STREQ(shopThemedTitle(3), "Emerald City - Oz SALE!");
    EXPECT_STREQ(shopThemedTitle(11), "Pirates Booty SALE!");
    // An index below zero still gives a title, the same one as index 11.
    EXPECT_STREQ(shopThemedTitle(-1), "Pirates Booty SALE!");
}

}  // namespace
