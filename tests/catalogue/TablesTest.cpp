// Invariants of the compiled-in tables: what the lobby, the store and the purchase path rely on.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "catalogue/Tables.h"

namespace {

// The search is case-sensitive and finds the marker at any position in the id, which is why one
// list below names both "Saled_" and "saled_".
bool contains(const std::string& text, const char* marker) { return text.find(marker) != std::string::npos; }

struct NamedPack {
    std::string table;
    int row;
    // Points into the compiled-in table rather than at a copy, so a test can recognise one
    // particular pack by its address, as is done for &monthlyCardPack.
    const iapPack* pack;
};

// Every pack of every pack table, with where it stands.
std::vector<NamedPack> allPacks() {
    std::vector<NamedPack> packs;
    // A pointer to the rows no longer knows the array's length, so each count below is given by
    // hand and has to change with its table: one too large reads past the end, one too small
    // leaves rows untested.
    auto add = [&](const char* table, const iapPack* rows, int count) {
        for (int i = 0; i < count; ++i) packs.push_back({table, i, &rows[i]});
    };
    add("shopCoinPacks", shopCoinPacks, 12);
    add("shopThemedPacks", shopThemedPacks, 6);
    add("shopStarterPack", &shopStarterPack, 1);
    add("monthlyCardPack", &monthlyCardPack, 1);
    add("shopVipPacks", shopVipPacks, 6);
    add("trioOfferPacks", trioOfferPacks, 6);
    add("vipOfferPacks", vipOfferPacks, 6);
    // The two-dimensional table is walked as one flat list, so its reported row is 6 * kind + row:
    // row 0 of kind 3 shows up as row 18.
    add("offerPacks", &offerPacks[0][0], kOfferKindCount * kOfferRowsPerKind);
    add("multiWheelPacks", multiWheelPacks, 4);
    add("multiWheelDoublePacks", multiWheelDoublePacks, 4);
    return packs;
}

// All three fields must be blank. A row that holds only a price still counts as filled.
bool isEmptyPack(const iapPack& p) { return p.credits == 0.0 && p.price == 0.0 && std::string(p.productId).empty(); }

}  // namespace

TEST(LocationTable, EveryMachineKindStandsOnExactlyOneRowAndEmptyRowsAreWhereTheLobbyExpectsThem) {
    std::map<int, int> rowsOfKind;
    std::vector<int> emptyRows;
    for (int row = 0; row < kLocationCount; ++row) {
        const LocationRecord& r = locationTable[row];
        if (r.id == kMachineNone) {
            emptyRows.push_back(row);
            EXPECT_STREQ(r.name, "") << row;
            EXPECT_STREQ(r.zipUrl, "") << row;
        } else {
            // These two are ASSERTs because the count of kinds further down only proves something
            // when every collected id lies between 0 and kMachineKindCount - 1.
            ASSERT_GE(r.id, 0) << row;
            ASSERT_LT(r.id, kMachineKindCount) << row;
            ++rowsOfKind[r.id];
            EXPECT_STRNE(r.name, "") << row;
            EXPECT_TRUE(r.reelRows == 3 || r.reelRows == 4) << row;
        }
    }
    // With every id in range, as many distinct kinds as kMachineKindCount means that none is
    // missing, and the loop after it rules out duplicates. The 25 rows are thus 19 machines and 6
    // empty slots.
    EXPECT_EQ(rowsOfKind.size(), static_cast<size_t>(kMachineKindCount));
    for (auto [kind, count] : rowsOfKind) EXPECT_EQ(count, 1) << "kind " << kind;
    // Rows are visited in ascending order, so the list compares directly: 17 to 19 end the VIP
    // room and 22 to 24 end the HR room, after two machines in each.
    EXPECT_EQ(emptyRows, (std::vector<int>{17, 18, 19, 22, 23, 24}));
    // Row order is not id order.
    EXPECT_EQ(locationTable[0].id, kMachineOlympus);
    EXPECT_EQ(locationTable[1].id, kMachineRainforest);
    EXPECT_EQ(locationTable[3].id, kMachineEmeraldCity);
    EXPECT_EQ(locationTable[20].id, kMachineLasVegas);
    EXPECT_EQ(locationTable[21].id, kMachineNeverland);
}

TEST(LocationTable, RoomsCarryTheirOwnFlagAndUnlockRule) {
    for (int row = 0; row < kLocationCount; ++row) {
        const LocationRecord& r = locationTable[row];
        // Integer division groups the rows by five: row 14 is in world 2, row 15 opens world 3
        // (the VIP room) and row 20 opens world 4 (the HR room).
        int world = row / kSlotsPerWorld;
        // Checked before empty rows are skipped, so an empty slot such as row 22 must carry the
        // room's flag too.
        EXPECT_EQ(r.isHrRow, world == kHrRoomWorld) << row;
        if (r.id == kMachineNone) continue;
        // Row 20 is also expected to be of the achievements type, although the unlock rule opens
        // it at level 1 with no achievement done.
        LocationUnlockType expected = world == kVipRoomWorld ? kUnlockByVipLevel
                                      : world == kHrRoomWorld ? kUnlockByAchievements
                                                              : kUnlockByLevel;
        EXPECT_EQ(r.unlockType, expected) << row;
    }
    // The normal worlds open one machine after the other as the level grows.
    for (int row = 1; row < 3 * kSlotsPerWorld; ++row) {
        // Strictly greater, so no two machines of rows 0 to 14 open at the same level. No row
        // needs skipping here because these worlds have no empty slots.
        EXPECT_GT(locationTable[row].unlockLevel, locationTable[row - 1].unlockLevel) << row;
    }
    // The VIP room's machines need a VIP tier whose benefits include the VIP room.
    for (int row = kVipRoomWorld * kSlotsPerWorld; row < kHrRoomFirstRow; ++row) {
        const LocationRecord& r = locationTable[row];
        if (r.id == kMachineNone) continue;
        // In this room unlockLevel is a VIP level and serves as an index into vipBenefits below,
        // so the range is asserted first. A bad value ends the test instead of reading outside the
        // table.
        ASSERT_GE(r.unlockLevel, 0);
        ASSERT_LT(r.unlockLevel, kVipLevelCount);
        EXPECT_STREQ(vipBenefits[r.unlockLevel].vipRoom, "Yes") << row;
    }
    // The HR room's empty rows carry nothing.
    for (int row = 22; row < kLocationCount; ++row) {
        const LocationRecord& r = locationTable[row];
        EXPECT_EQ(r.unlockLevel, -1);
        EXPECT_FALSE(r.hasJackpot);
        // OR-ing the fields gives 0 only when each of them is 0; in a sum, a negative and a
        // positive value could cancel out.
        EXPECT_EQ(r.paramA | r.paramB | r.paramC | r.reelRows, 0) << row;
    }
}

TEST(LocationTable, ZipPathsFollowTheMachineKindAndOnlyOlympusIsBuiltIn) {
    for (int row = 0; row < kLocationCount; ++row) {
        const LocationRecord& r = locationTable[row];
        if (r.id == kMachineNone || r.id == kMachineOlympus) {
            EXPECT_STREQ(r.zipUrl, "") << row;
            continue;
        }
        // The number in the path is the machine id plus one and does not depend on the row: row 3
        // holds the machine with id 11, hence Location_12. Moving a machine to another row must
        // leave its path alone.
        EXPECT_EQ(std::string(r.zipUrl), "/Resources/Location_" + std::to_string(r.id + 1) + ".zip") << row;
    }
    EXPECT_STREQ(locationTable[3].zipUrl, "/Resources/Location_12.zip");
}

TEST(LocationTable, MinimumBetStepsRiseThroughTheNormalWorldsAndAreZeroInTheHrRoom) {
    for (int row = 1; row < 3 * kSlotsPerWorld; ++row) {
        // Neighbouring rows may share a step; only a drop is an error. The unlock levels above are
        // stricter and have to rise at every row.
        EXPECT_GE(locationMinBetStep[row], locationMinBetStep[row - 1]) << row;
    }
    for (int row = kHrRoomFirstRow; row < kLocationCount; ++row) EXPECT_EQ(locationMinBetStep[row], 0) << row;
}

TEST(MachineScenes, EveryKindHasItsOwnBonusAndLuckyScene) {
    // Sets drop repeats, so a size equal to the number of kinds shows that no two kinds share a
    // scene name.
    std::set<std::string> bonus, lucky;
    for (const MachineScenes& s : machineScenes) {
        // Searching backwards from position 0 can only match at the very start, which makes this a
        // prefix test.
        EXPECT_TRUE(std::string(s.bonusScene).rfind("Bonus", 0) == 0) << s.bonusScene;
        EXPECT_TRUE(std::string(s.luckyScene).rfind("Lucky", 0) == 0) << s.luckyScene;
        bonus.insert(s.bonusScene);
        lucky.insert(s.luckyScene);
    }
    EXPECT_EQ(bonus.size(), static_cast<size_t>(kMachineKindCount));
    EXPECT_EQ(lucky.size(), static_cast<size_t>(kMachineKindCount));
    EXPECT_STREQ(machineScenes[kMachineGepetto].bonusScene, "BonusPinnochioScene");
    EXPECT_STREQ(machineScenes[kMachineSandDollar].luckyScene, "LuckyBlueLagoonScene");
}

TEST(IapProductIds, AreDistinctAndCarryTheFamilyMarkersOnlyInTheirFamilies) {
    std::set<std::string> seen;
    for (const char* id : iapProductIds) {
        EXPECT_STRNE(id, "");
        // insert reports false when the id is already in the set, so the failure names the
        // repeated id.
        EXPECT_TRUE(seen.insert(id).second) << id;
    }
    EXPECT_STREQ(iapProductIds[0], "quenara_monthly_card_1");
    EXPECT_STREQ(iapProductIds[38], "wheel_new_respin");

    // A family is three neighbouring ids starting at a zero-based index: "_tier_boost" covers 11
    // to 13, "_tickets" 14 to 16, and so on up to 22. Product numbers count from one, so index 11
    // is product number 12.
    struct Family {
        const char* marker;
        int first;
    } families[] = {{"_tier_boost", 11}, {"_tickets", 14}, {"_scratcher", 17}, {"_scratch_cards", 20}};
    for (const Family& f : families) {
        for (int i = 0; i < kIapProductCount; ++i) {
            bool inFamily = i >= f.first && i < f.first + 3;
            // Tested in both directions: each member must carry the marker and every other id must
            // lack it. "quenara_scratch_pack2" at index 30 passes because it contains neither
            // "_scratcher" nor "_scratch_cards".
            EXPECT_EQ(contains(iapProductIds[i], f.marker), inFamily) << f.marker << " at " << i;
        }
    }
    const char* packMarkers[] = {"Saled_", "saled_", "new_offer_pack", "Offer_", "offer_", "Multi_Wheel_Pack",
                                 "multi_wheel_pack"};
    for (const char* id : iapProductIds) {
        for (const char* marker : packMarkers) EXPECT_FALSE(contains(id, marker)) << id << " has " << marker;
    }
}

TEST(PackTables, EachProductIdHasOnePriceInEveryTable) {
    std::map<std::string, double> priceOf;
    for (const NamedPack& p : allPacks()) {
        std::string id = p.pack->productId;
        // Packs without an id would otherwise share the key "" and be compared with each other.
        if (id.empty()) continue;
        // emplace keeps an entry that already exists, so the first pack with an id sets the price
        // and later ones are held to it. The comparison is exact, which works when the tables
        // spell the price alike.
        auto [it, inserted] = priceOf.emplace(id, p.pack->price);
        EXPECT_EQ(it->second, p.pack->price) << id << " in " << p.table << " row " << p.row;
    }
    EXPECT_EQ(priceOf["Saled_Coin_Pack_1"], 99.99);
    EXPECT_EQ(priceOf["new_offer_pack"], 14.99);
    EXPECT_EQ(priceOf["quenara_monthly_card_1"], 34.99);
}

TEST(PackTables, CreditsAreWholeAndPricesHaveTwoDecimals) {
    for (const NamedPack& p : allPacks()) {
        EXPECT_GE(p.pack->credits, 0.0) << p.table << " " << p.row;
        EXPECT_EQ(p.pack->credits, std::floor(p.pack->credits)) << p.table << " " << p.row;
        // Most two-decimal prices have no exact binary form, so the product can miss a whole
        // number slightly (0.29 * 100 gives just under 29). Hence the tolerance here, while
        // credits are compared exactly.
        double cents = p.pack->price * 100.0;
        EXPECT_NEAR(cents, std::round(cents), 1e-6) << p.table << " " << p.row;
    }
}

TEST(PackTables, BuyableIdsReachThePackHandlerNotACatalogueHandler) {
    // Every pack that a running screen buys carries a pack marker and none of the catalogue's
    // family markers, and is not a catalogue id (except the monthly card, which is both).
    std::set<std::string> catalogue(std::begin(iapProductIds), std::end(iapProductIds));
    const char* packMarkers[] = {"Saled_", "new_offer_pack", "Offer_", "Multi_Wheel_Pack"};
    const char* familyMarkers[] = {"_tier_boost", "_tickets", "_scratcher", "_scratch_cards"};
    for (const NamedPack& p : allPacks()) {
        std::string id = p.pack->productId;
        if (id.empty() || p.table == "multiWheelDoublePacks") continue;  // never bought
        // The monthly card is recognised by its address and leaves the loop early, since the check
        // below would reject it for being a catalogue id.
        if (p.pack == &monthlyCardPack) {
            EXPECT_EQ(id, iapProductIds[0]);
            continue;
        }
        EXPECT_EQ(catalogue.count(id), 0u) << id;
        bool marked = false;
        for (const char* m : packMarkers) marked = marked || contains(id, m);
        EXPECT_TRUE(marked) << id << " in " << p.table;
        for (const char* m : familyMarkers) EXPECT_FALSE(contains(id, m)) << id;
    }
}

TEST(ShopCoinPacks, TheStoreBuysTheRowsOwnIdThroughItsCreditsIndex) {
    // The store popup buys "Saled_Coin_Pack_%d" with its creditsIndex entry of the row plus one.
    const int creditsIndex[12] = {0, 2, 5, 6, 7, 8, 0, 2, 4, 5, 7, 8};
    for (int row = 0; row < 12; ++row) {
        EXPECT_EQ("Saled_Coin_Pack_" + std::to_string(creditsIndex[row] + 1), shopCoinPacks[row].productId) << row;
    }
}

TEST(ShopCoinPacks, PayerHalvesListTheMostExpensivePackFirst) {
    for (int half = 0; half < 2; ++half) {
        // Starts at 1 so that each half is compared only within itself: row 6, the first of the
        // payer half, is never measured against row 5.
        for (int pos = 1; pos < 6; ++pos) {
            EXPECT_LT(shopCoinPacks[half * 6 + pos].price, shopCoinPacks[half * 6 + pos - 1].price) << half << pos;
        }
    }
}

TEST(OfferPacks, EmptyPacksStandExactlyWhereNoOfferIsSold) {
    // Pairs of kind and row. Fifteen of the 42 places are filled and kind 5 has none. The loop
    // checks both ways, so a pack added to or removed from the table has to be entered here as
    // well.
    std::set<std::pair<int, int>> filled = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2},
                                            {4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}, {6, 0}};
    for (int kind = 0; kind < kOfferKindCount; ++kind) {
        for (int row = 0; row < kOfferRowsPerKind; ++row) {
            EXPECT_EQ(isEmptyPack(offerPacks[kind][row]), filled.count({kind, row}) == 0) << kind << "/" << row;
        }
    }
    // Row r of kind k is flat row 6k + r; the last is flat row 41.
    const char* base = reinterpret_cast<const char*>(&offerPacks[0][0]);
    for (int kind = 0; kind < kOfferKindCount; ++kind) {
        for (int row = 0; row < kOfferRowsPerKind; ++row) {
            EXPECT_EQ(reinterpret_cast<const char*>(&offerPacks[kind][row]) - base,
                      static_cast<std::ptrdiff_t>((6 * kind + row) * sizeof(iapPack)));
        }
    }
    EXPECT_EQ(sizeof(offerPacks) / sizeof(iapPack), 42u);
    // Happy hour and purchase cancel sell the same packs.
    for (int row = 0; row < kOfferRowsPerKind; ++row) {
        EXPECT_EQ(offerPacks[0][row].credits, offerPacks[3][row].credits);
        EXPECT_EQ(offerPacks[0][row].price, offerPacks[3][row].price);
        EXPECT_STREQ(offerPacks[0][row].productId, offerPacks[3][row].productId);
    }
    // The social-login row's price column is the bonus the button shows.
    EXPECT_EQ(offerPacks[2][0].price, 300000.0);
}

TEST(VipTables, TierNumbersPointsAndBenefitsRiseWithTheLevel) {
    EXPECT_EQ(vipTiers[0].points, 0);
    for (int level = 0; level < kVipLevelCount; ++level) {
        // The level field counts from one while the code indexes tiers from zero: row 0 carries 1
        // and row 9 carries 10.
        EXPECT_EQ(vipTiers[level].level, level + 1);
        EXPECT_EQ(vipBenefits[level].dailyBonusPercent, vipBenefits[level].giftBonusPercent) << level;
        if (level > 0) {
            // The thresholds are costs of single steps, not running totals: the ladder takes 2000
            // points for row 1 and another 10000 for row 2, so 12500 points leave 500.
            EXPECT_GT(vipTiers[level].points, vipTiers[level - 1].points) << level;
            EXPECT_GT(vipBenefits[level].storeBonusPercent, vipBenefits[level - 1].storeBonusPercent) << level;
        }
        // PLATINUM (row 3) is the first tier with the VIP room.
        EXPECT_STREQ(vipBenefits[level].vipRoom, level >= 3 ? "Yes" : "No") << level;
    }
    // Store bonus: 0, 15, 35, 50, then up by 25 to 200 (tripled credits at the top).
    EXPECT_EQ(vipBenefits[0].storeBonusPercent, 0);
    EXPECT_EQ(vipBenefits[1].storeBonusPercent, 15);
    EXPECT_EQ(vipBenefits[2].storeBonusPercent, 35);
    // Row 3 gives 50 and row 9 gives 50 + 25 * 6 = 200, which the store factor turns into 3.0.
    for (int level = 3; level < kVipLevelCount; ++level) EXPECT_EQ(vipBenefits[level].storeBonusPercent, 50 + 25 * (level - 3));
    EXPECT_EQ(vipBenefits[0].listedValue, 1);
    EXPECT_STREQ(vipTiers[0].name, "SAPPHIRE");
    EXPECT_STREQ(vipTiers[9].name, "PINK DIAMOND");
}

TEST(VipTables, TierColours) {
    EXPECT_EQ(vipTierColors[0], engine::Color3B(122, 183, 220));
    EXPECT_EQ(vipTierColors[2], engine::Color3B(0, 0, 0));  // GOLD is drawn in black
    EXPECT_EQ(vipTierColors[9], engine::Color3B(101, 121, 124));
}

TEST(RigPositions, SceneSpotsOfTheSlingshotGame) {
    EXPECT_EQ(rigScenePoint(rigPositions[0]), engine::Point(117, 277));
    EXPECT_EQ(rigScenePoint(rigItemPositions[2]), engine::Point(418, 469));
    EXPECT_EQ(rigScenePoint(rigPositions[7]), engine::Point(1060, 220));
    EXPECT_EQ(rigScenePoint(rigItemPositions[7]), engine::Point(1060, 198));
    for (int i = 0; i < kRigCount; ++i) {
        // The bounds apply to the raw table values, before rigScenePoint is applied, and both
        // edges are allowed.
        for (const engine::Point& p : {rigPositions[i], rigItemPositions[i]}) {
            EXPECT_GE(p.x, 0);
            EXPECT_LE(p.x, 1136);
            EXPECT_GE(p.y, 0);
            EXPECT_LE(p.y, 640);
        }
        // Items stand at (or within a few points of) their rig.
        EXPECT_LE(rigPositions[i].distance(rigItemPositions[i]), 25.0f) << i;
    }
}

// The tables are constant data: usable where only constants are allowed.
static_assert(locationTable[13].id == kMachineGepetto);
// Checked while compiling, so a wrong value, or a table that stops being a constant, breaks the
// build before any test runs. The VIP ladder cases count on this threshold.
static_assert(vipTiers[1].points == 2000);
static_assert(offerPacks[6][0].credits == 50000);
