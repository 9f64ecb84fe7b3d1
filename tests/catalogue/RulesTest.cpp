// The rules over the tables: location lookups and unlocks, spending selectors, the VIP ladder
// and the VIP store factor.
#include <gtest/gtest.h>

#include <string>

#include "catalogue/Rules.h"

TEST(LocationLookup, FindsTheRowOfEachKindAndRow0ForKindsNoRowHolds) {
    for (int row = 0; row < kLocationCount; ++row) {
        int kind = locationTable[row].id;
        if (kind != kMachineNone) {
            EXPECT_EQ(locationIndexForId(kind), row) << kind;
        }
    }
    for (int kind : {-1, 19, 24, -100, 1 << 30}) EXPECT_EQ(locationIndexForId(kind), 0) << kind;
    EXPECT_EQ(locationIndexForId(kMachineOlympus), 0);
}

TEST(LocationLookup, RowsOutsideTheTableReadAsEmpty) {
    EXPECT_EQ(locationAt(-1), nullptr);
    EXPECT_EQ(locationAt(kLocationCount), nullptr);
    EXPECT_EQ(locationAt(24), &locationTable[24]);
    EXPECT_EQ(locationIdAt(-1), kMachineNone);
    EXPECT_EQ(locationIdAt(25), kMachineNone);
    EXPECT_EQ(locationIdAt(3), kMachineEmeraldCity);
}

TEST(LocationLookup, CharacterCountPerWorldRefusesWorldsOutsideTheMap) {
    const int expected[] = {5, 5, 5, 2, 2};
    for (int world = 0; world < kWorldCount; ++world) EXPECT_EQ(getCharacterCount(world), expected[world]) << world;
    for (int world : {-1, 5, 100, -1000000}) EXPECT_EQ(getCharacterCount(world), 0) << world;
}

TEST(LocationLookup, ZipUrlIsTheServerAddressAndTheRowsPath) {
    EXPECT_EQ(locationZipUrl(3, "http://game.example:8080"), "http://game.example:8080/Resources/Location_12.zip");
    EXPECT_EQ(locationZipUrl(0, "http://game.example"), "");   // built in
    EXPECT_EQ(locationZipUrl(17, "http://game.example"), "");  // empty slot
    EXPECT_EQ(locationZipUrl(25, "http://game.example"), "");
    EXPECT_EQ(locationZipUrl(-1, "http://game.example"), "");
}

TEST(LocationUnlock, EachRowFollowsItsOwnRule) {
    struct Case {
        int row, playerLevel, vipLevel;
        bool achievementsDone, unlocked;
    } cases[] = {
        {0, 1, 0, false, true},      // Mt.Olympus always
        {0, -5, -5, false, true},
        {1, 2, 0, false, false},     // Rainforest at level 3
        {1, 3, 0, false, true},
        {14, 109, 9, true, false},   // Rapunzel at 110
        {14, 110, 0, false, true},
        {15, 300, 2, true, false},   // BeautyAndBeast at VIP level 3 (PLATINUM), level does not matter
        {15, 1, 3, false, true},
        {16, 1, 3, false, false},    // Alice at VIP level 4
        {16, 1, 12, false, true},    // a level above 9 from the server still compares
        {20, 1, 0, false, true},     // Las Vegas from the start
        {21, 300, 9, false, false},  // Neverland only by Las Vegas's achievements
        {21, 1, 0, true, true},
        {17, 300, 9, true, false},   // empty slots never, despite their carried unlock levels
        {22, 300, 9, true, false},
        {-1, 300, 9, true, false},   // outside the table
        {25, 300, 9, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(locationUnlockRuleMet(c.row, c.playerLevel, c.vipLevel, c.achievementsDone), c.unlocked)
            << "row " << c.row << " level " << c.playerLevel << " vip " << c.vipLevel;
    }
}

TEST(SceneDispatch, LuckySendsKind9AndEverythingOutsideTheKindsToTheBlueLagoon) {
    for (int kind = 0; kind < kMachineKindCount; ++kind) EXPECT_EQ(luckySceneKind(kind), kind);
    for (int kind : {-1, 19, 1000}) EXPECT_EQ(luckySceneKind(kind), kMachineSandDollar) << kind;
    EXPECT_STREQ(machineScenes[luckySceneKind(-1)].luckyScene, "LuckyBlueLagoonScene");
    ASSERT_NE(machineScenesFor(kMachineGepetto), nullptr);
    EXPECT_STREQ(machineScenesFor(kMachineGepetto)->bonusScene, "BonusPinnochioScene");
    EXPECT_EQ(machineScenesFor(kMachineNone), nullptr);
    EXPECT_EQ(machineScenesFor(kMachineKindCount), nullptr);
}

TEST(SpendingSelectors, PayerFlagTrioTierAndOfferRowSplitWhereTheStoreSplits) {
    struct Case {
        double spent;
        int payer, trio, offerRow;
    } cases[] = {
        {0.0, 0, 0, 0},   {0.99, 1, 0, 1},  {9.99, 1, 0, 1},   {10.0, 1, 1, 1},
        {29.99, 1, 1, 1}, {30.0, 1, 1, 2},  {1234.5, 1, 1, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shopPayerFlag(c.spent), c.payer) << c.spent;
        EXPECT_EQ(trioOfferTier(c.spent), c.trio) << c.spent;
        EXPECT_EQ(offerPackRow(c.spent), c.offerRow) << c.spent;
    }
    // What the happy-hour offer sells at those totals.
    EXPECT_STREQ(offerPacks[0][offerPackRow(0.0)].productId, "Saled_Coin_Pack_6");
    EXPECT_STREQ(offerPacks[0][offerPackRow(29.99)].productId, "Saled_Coin_Pack_3");
    EXPECT_STREQ(offerPacks[3][offerPackRow(30.0)].productId, "Saled_Coin_Pack_1");
    // A payer sees the second half of the coin and themed lists.
    EXPECT_EQ(shopCoinPacks[shopPayerFlag(4.99) * 6].price, 99.99);
    EXPECT_STREQ(shopThemedPacks[shopPayerFlag(4.99) * 3].productId, "Saled_Coin_Pack_7");
    EXPECT_STREQ(trioOfferPacks[trioOfferTier(10.0) * 3].productId, "Saled_Coin_Pack_11");
}

TEST(VipLadder, RisesThroughEveryTierTheCounterReaches) {
    struct Case {
        int level, points, newLevel, newPoints;
    } cases[] = {
        {0, 0, 0, 0},
        {0, 1999, 0, 1999},
        {0, 2000, 1, 0},           // reaching the threshold exactly is enough
        {0, 12500, 2, 500},        // EMERALD and GOLD in one gain
        {0, 38561999, 7, 24999999},
        {0, 78561999, 8, 39999999},
        {0, 78562000, 9, 0},       // every threshold summed: the top with an empty counter
        {8, 40000000, 9, 0},
        {8, 39999999, 8, 39999999},
        {9, 123456789, 9, 123456789},  // at the top the counter only grows
        {3, -20, 3, -20},
        {14, 5000, 9, 5000},       // a level above 9 from the server is the top
        {-3, 2500, 1, 500},        // a negative level starts from SAPPHIRE
    };
    for (const Case& c : cases) {
        VipStanding s = vipLadderStep(c.level, c.points);
        EXPECT_EQ(s.level, c.newLevel) << c.level << "/" << c.points;
        EXPECT_EQ(s.points, c.newPoints) << c.level << "/" << c.points;
    }
}

TEST(VipLookups, LevelsOutsideTheTableAreClamped) {
    EXPECT_EQ(&vipTierFor(-1), &vipTiers[0]);
    EXPECT_EQ(&vipTierFor(12), &vipTiers[9]);
    EXPECT_EQ(&vipBenefitFor(1 << 30), &vipBenefits[9]);
    EXPECT_EQ(&vipTierColorFor(10), &vipTierColors[9]);
    EXPECT_EQ(&vipTierColorFor(4), &vipTierColors[4]);
    EXPECT_EQ(nextVipTier(0), &vipTiers[1]);
    EXPECT_EQ(nextVipTier(8), &vipTiers[9]);
    EXPECT_EQ(nextVipTier(9), nullptr);
    EXPECT_EQ(nextVipTier(25), nullptr);
    EXPECT_EQ(nextVipTier(-4), &vipTiers[1]);
}

TEST(VipStoreFactor, IsFormedInSinglePrecision) {
    EXPECT_EQ(vipStoreFactor(0), 1.0f);
    EXPECT_EQ(vipStoreCredits(vipOfferPacks[5].credits, 0), 129800.0);  // no bonus: the table's credits
    EXPECT_EQ(vipStoreFactor(9), 3.0f);
    EXPECT_EQ(vipStoreCredits(shopVipPacks[0].credits, 9), 270000000.0);

    // At 15 % the float factor falls short of 1.15: row 0 of the VIP store comes out about half
    // a credit below 115 % of its credits.
    EXPECT_EQ(vipStoreFactor(1), 1.15f);
    double raised = vipStoreCredits(vipOfferPacks[0].credits, 1);
    double exact = vipOfferPacks[0].credits * 1.15;
    EXPECT_LT(raised, exact);
    EXPECT_NEAR(exact - raised, 0.5, 0.1);

    EXPECT_EQ(vipStoreFactor(-7), vipStoreFactor(0));
    EXPECT_EQ(vipStoreFactor(99), vipStoreFactor(9));
}

TEST(IapProductNumbers, CountFromOne) {
    EXPECT_STREQ(iapProductIdForNumber(1), "quenara_monthly_card_1");
    EXPECT_STREQ(iapProductIdForNumber(8), "quenara_break_lizard");
    EXPECT_STREQ(iapProductIdForNumber(31), "quenara_scratch_pack2");
    EXPECT_STREQ(iapProductIdForNumber(39), "wheel_new_respin");
    EXPECT_EQ(iapProductIdForNumber(0), nullptr);
    EXPECT_EQ(iapProductIdForNumber(40), nullptr);
    EXPECT_EQ(iapProductIdForNumber(-1), nullptr);
}
