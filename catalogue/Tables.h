#pragma once
// The game's compiled-in catalogue: the location table, the store product ids, the coin-pack,
// offer and wheel-pack tables, the VIP tiers, benefits and name colours, and the few position
// tables that scenes read. Every object here is constexpr data: it is complete before any code
// of the game runs, there is one instance for the whole program, and nothing can write it.
//
// Texts are NUL-terminated literals (const char*); an empty text is "", never null.
// Compare texts with std::string / std::string_view / strcmp, not pointer ==.
#include <cstdint>

#include "engine/Geometry.h"

// ---------------------------------------------------------------------------------------------
// Locations

// The theme of a location's machine. Picks its bonus and lucky scenes, names its asset folder
// "Location_%d" with kind + 1, and indexes the server's per-theme lists.
enum MachineKind : int32_t {
    kMachineNone = -1,
    kMachineRainforest = 0,
    kMachineOlympus = 1,
    kMachineGoldRush = 2,
    kMachineTemple = 3,
    kMachinePharaohs = 4,
    kMachineWishingHalls = 5,
    kMachineTreasureMountain = 6,
    kMachinePearlReef = 7,
    kMachineRubies = 8,
    kMachineSandDollar = 9,
    kMachinePirates = 10,
    kMachineEmeraldCity = 11,
    kMachineLasVegas = 12,
    kMachineNeverland = 13,
    kMachineArabianNight = 14,
    kMachineGepetto = 15,
    kMachineRapunzel = 16,
    kMachineBeauty = 17,
    kMachineAlice = 18,
};

// How a location unlocks.
enum LocationUnlockType : int32_t {
    kUnlockByLevel = 0,         // player level (from 1) at least unlockLevel; -1 never; row 0 always
    kUnlockByAchievements = 1,  // first HR row from the start; later rows by the previous row's achievements
    kUnlockByVipLevel = 2,      // GameData::vipLevel at least unlockLevel
};

constexpr int kMachineKindCount = 19;  // kinds 0..18
constexpr int kWorldCount = 5;
constexpr int kSlotsPerWorld = 5;
constexpr int kLocationCount = kWorldCount * kSlotsPerWorld;  // a location index is world * 5 + slot
constexpr int kVipRoomWorld = 3;
constexpr int kHrRoomWorld = 4;
constexpr int kHrRoomFirstRow = kHrRoomWorld * kSlotsPerWorld;  // 20

struct LocationRecord {
    int32_t id;                      // MachineKind; kMachineNone on an empty slot
    const char* name;                // display name; "" on an empty slot
    bool isHrRow;                    // all five rows of world 4
    const char* zipUrl;              // path of the asset zip behind the server's address; "" when built in
    int32_t unlockLevel;             // level or VIP level of the unlock rule; -1 for none
    bool hasJackpot;                 // three-tier jackpot (mini, jackpot, mega); clear: the single jackpot
    int32_t paramA, paramB, paramC;  // carried numbers that nothing reads
    int32_t reelRows;                // visible reel rows, 3 or 4 (0 on the HR room's empty rows)
    LocationUnlockType unlockType;
};

inline constexpr LocationRecord locationTable[kLocationCount] = {
    // world 0
    {kMachineOlympus, "Mt.Olympus", false, "", 0, false, 28, 26, 12, 4, kUnlockByLevel},
    {kMachineRainforest, "Rainforest Riches", false, "/Resources/Location_1.zip", 3, false, 27, 25, 12, 4, kUnlockByLevel},
    {kMachineGoldRush, "Gold Rush", false, "/Resources/Location_3.zip", 5, false, 27, 25, 12, 3, kUnlockByLevel},
    {kMachineEmeraldCity, "Emerald City - OZ", false, "/Resources/Location_12.zip", 7, true, 25, 25, 25, 3, kUnlockByLevel},
    {kMachineTemple, "Temple of Wealth", false, "/Resources/Location_4.zip", 10, false, 27, 25, 12, 4, kUnlockByLevel},
    // world 1
    {kMachinePharaohs, "Pharaohs Treasures", false, "/Resources/Location_5.zip", 20, true, 29, 25, 12, 4, kUnlockByLevel},
    {kMachineWishingHalls, "Wishing Halls", false, "/Resources/Location_6.zip", 30, false, 27, 25, 12, 4, kUnlockByLevel},
    {kMachineTreasureMountain, "Treasure Mountain", false, "/Resources/Location_7.zip", 40, false, 27, 25, 12, 4, kUnlockByLevel},
    {kMachinePearlReef, "Great Pearl Reef", false, "/Resources/Location_8.zip", 50, false, 27, 25, 12, 4, kUnlockByLevel},
    {kMachineRubies, "Village of Rubies", false, "/Resources/Location_9.zip", 60, false, 27, 25, 12, 4, kUnlockByLevel},
    // world 2
    {kMachineSandDollar, "Sand Dollar Beach", false, "/Resources/Location_10.zip", 70, false, 27, 25, 12, 4, kUnlockByLevel},
    {kMachinePirates, "Pirates Booty", false, "/Resources/Location_11.zip", 80, false, 27, 25, 12, 4, kUnlockByLevel},
    {kMachineArabianNight, "Arabian Night", false, "/Resources/Location_15.zip", 90, true, 25, 25, 25, 4, kUnlockByLevel},
    {kMachineGepetto, "Duvuroda Zizirazad", false, "/Resources/Location_16.zip", 100, false, 25, 25, 25, 3, kUnlockByLevel},
    {kMachineRapunzel, "Rapunzel", false, "/Resources/Location_17.zip", 110, true, 0, 0, 0, 4, kUnlockByLevel},
    // world 3, the VIP room
    {kMachineBeauty, "BeautyAndBeast", false, "/Resources/Location_18.zip", 3, true, 0, 0, 0, 3, kUnlockByVipLevel},
    {kMachineAlice, "Alice", false, "/Resources/Location_19.zip", 4, true, 0, 0, 0, 4, kUnlockByVipLevel},
    {kMachineNone, "", false, "", 5, true, 0, 0, 0, 3, kUnlockByLevel},
    {kMachineNone, "", false, "", 6, true, 0, 0, 0, 3, kUnlockByLevel},
    {kMachineNone, "", false, "", 7, true, 0, 0, 0, 3, kUnlockByLevel},
    // world 4, the HR room
    {kMachineLasVegas, "Las Vegas", true, "/Resources/Location_13.zip", -1, false, 25, 25, 25, 3, kUnlockByAchievements},
    {kMachineNeverland, "Neverland", true, "/Resources/Location_14.zip", -1, true, 25, 25, 25, 4, kUnlockByAchievements},
    {kMachineNone, "", true, "", -1, false, 0, 0, 0, 0, kUnlockByLevel},
    {kMachineNone, "", true, "", -1, false, 0, 0, 0, 0, kUnlockByLevel},
    {kMachineNone, "", true, "", -1, false, 0, 0, 0, 0, kUnlockByLevel},
};

// The lowest bet step of each location row; the bet-minus button works only above it.
inline constexpr int32_t locationMinBetStep[kLocationCount] = {
    0, 1, 2, 3, 3, 3, 4, 4, 5, 6, 7, 8, 8, 9, 9, 7, 8, 9, 9, 9, 0, 0, 0, 0, 0,
};

// The bonus scene and the lucky-challenge scene of each machine kind (class names), indexed by
// MachineKind 0..18. An empty slot has neither. The lucky dispatch sends kind 9 and every kind
// outside 0..18 to kind 9's scene (luckySceneKind in catalogue/Rules.h).
struct MachineScenes {
    const char* bonusScene;
    const char* luckyScene;
};

inline constexpr MachineScenes machineScenes[kMachineKindCount] = {
    {"BonusHunterScene", "LuckyHunterScene"},                      // 0 kMachineRainforest
    {"BonusGreeceScene", "LuckyGreeceScene"},                      // 1 kMachineOlympus
    {"BonusSmashGeneral", "LuckyHorseScene"},                      // 2 kMachineGoldRush
    {"BonusMysticTempleScene", "LuckyMysticTempleScene"},          // 3 kMachineTemple
    {"BonusEgyptScene", "LuckyEgyptScene"},                        // 4 kMachinePharaohs
    {"BonusEnchantedLakeScene", "LuckyEnchantedLakeScene"},        // 5 kMachineWishingHalls
    {"BonusAncientVolcanoScene", "LuckyAncientVolcanoScene"},      // 6 kMachineTreasureMountain
    {"BonusOceanReefScene", "LuckyOceanReefScene"},                // 7 kMachinePearlReef
    {"BonusJungleVillageScene", "LuckyJungleVillageScene"},        // 8 kMachineRubies
    {"BonusBlueLagoonScene", "LuckyBlueLagoonScene"},              // 9 kMachineSandDollar
    {"BonusHiddenCaveScene", "LuckyHiddenCaveScene"},              // 10 kMachinePirates
    {"BonusDuvudivScene", "LuckyDuvudivScene"},                    // 11 kMachineEmeraldCity
    {"BonusVelvaroScene", "LuckyVelvaroScene"},                    // 12 kMachineLasVegas
    {"BonusPeterScene", "LuckyPeterScene"},                        // 13 kMachineNeverland
    {"BonusAladdinCaveScene", "LuckyAladdinScene"},                // 14 kMachineArabianNight
    {"BonusPinnochioScene", "LuckyPinnochioScene"},                // 15 kMachineGepetto
    {"BonusChameleonScene", "LuckyRapunzelScene"},                 // 16 kMachineRapunzel
    {"BonusBeautyScene", "LuckyBeautyScene"},                      // 17 kMachineBeauty
    {"BonusAliceScene", "LuckyAliceScene"},                        // 18 kMachineAlice
};

// ---------------------------------------------------------------------------------------------
// Store products whose goods the id fixes by itself. AdsManager::buyIAP(number) buys entry
// number - 1 (numbers 1..39); the Java activity's coin report index 0..6 follows entries 0..6.

constexpr int kIapProductCount = 39;

inline constexpr const char* iapProductIds[kIapProductCount] = {
    "quenara_monthly_card_1",    // 0: the monthly card (same id as monthlyCardPack)
    "quenara_coin_pack6",        // 1: 30,000,000 credits
    "quenara_coin_pack5",        // 2: 10,000,000
    "quenara_coin_pack4",        // 3: 2,500,000
    "quenara_coin_pack3",        // 4: 800,000
    "quenara_coin_pack2",        // 5: 350,000
    "quenara_coin_pack1",        // 6: 125,000
    "quenara_break_lizard",      // 7: the lizard bank
    "rusty_spin",                // 8: 3 wheel spins
    "silver_spin",               // 9: 15 wheel spins
    "gold_spin",                 // 10: 35 wheel spins
    "walk_tier_boost",           // 11: "TIER" + 1
    "jump_tier_boost",           // 12: "TIER" + 7
    "fly_tier_boost",            // 13: "TIER" + 15
    "few_tickets",               // 14: 35 tickets
    "bunch_tickets",             // 15: 200 tickets
    "pile_tickets",              // 16: 500 tickets
    "casual_scratcher",          // 17: scratch + 1 (at most 40)
    "expert_scratcher",          // 18: scratch + 7
    "the_scratcher",             // 19: scratch + 15
    "few_scratch_cards",         // 20: 7 scratch cards
    "pack_of_scratch_cards",     // 21: 30 scratch cards
    "tons_of_scratch_cards",     // 22: 80 scratch cards
    "quenara_promo_coin_pack5",  // 23
    "quenara_promo_coin_pack4",  // 24
    "quenara_promo_coin_pack3",  // 25
    "quenara_promo_coin_pack2",  // 26
    "quenara_promo_coin_pack1",  // 27
    "quenara_deal_week",         // 28: the weekly deal
    "quenara_scratch_pack1",     // 29: 7 scratch cards
    "quenara_scratch_pack2",     // 30: 30 scratch cards (25 + 5 free)
    "quenara_scratch_pack3",     // 31: 80 scratch cards (65 + 15 free)
    "quenara_spin_pack1",        // 32: 3 wheel spins
    "quenara_spin_pack2",        // 33: 15 wheel spins
    "quenara_spin_pack3",        // 34: 35 wheel spins
    "quenara_ticket_pack1",      // 35: 35 tickets
    "quenara_ticket_pack2",      // 36: 200 tickets
    "quenara_ticket_pack3",      // 37: 500 tickets
    "wheel_new_respin",          // 38: one more spin of the daily wheel
};

// ---------------------------------------------------------------------------------------------
// Coin packs. credits: whole credits before any sale factor or VIP store bonus; price: US dollars.

struct iapPack {
    double credits;
    double price;
    const char* productId;  // "" for a pack that is never bought
};

// Store popup, standard / 2X / 3X lists: row = payer flag * 6 + list position.
inline constexpr iapPack shopCoinPacks[12] = {
    {30000000, 99.99, "Saled_Coin_Pack_1"},
    {10000000, 49.99, "Saled_Coin_Pack_3"},
    {2500000, 19.99, "Saled_Coin_Pack_6"},
    {800000, 9.99, "Saled_Coin_Pack_7"},
    {350000, 4.99, "Saled_Coin_Pack_8"},
    {125000, 1.99, "Saled_Coin_Pack_9"},
    {30000000, 99.99, "Saled_Coin_Pack_1"},
    {10000000, 49.99, "Saled_Coin_Pack_3"},
    {4500000, 29.99, "Saled_Coin_Pack_5"},
    {2500000, 19.99, "Saled_Coin_Pack_6"},
    {350000, 4.99, "Saled_Coin_Pack_8"},
    {125000, 1.99, "Saled_Coin_Pack_9"},
};

// Store popup, themed list: row = payer flag * 3 + list position.
inline constexpr iapPack shopThemedPacks[6] = {
    {437500, 4.99, "Saled_Coin_Pack_8"},
    {3750000, 19.99, "Saled_Coin_Pack_6"},
    {25000000, 49.99, "Saled_Coin_Pack_3"},
    {1600000, 9.99, "Saled_Coin_Pack_7"},
    {10500000, 39.99, "Saled_Coin_Pack_4"},
    {75000000, 99.99, "Saled_Coin_Pack_1"},
};

// Store popup, starter list with argument 0.
inline constexpr iapPack shopStarterPack = {350000, 2.99, "Saled_Coin_Pack_10"};

// Store popup, starter list with argument 1 (credits per day for 30 days); the VIP store's card.
inline constexpr iapPack monthlyCardPack = {121000, 34.99, "quenara_monthly_card_1"};

// Store popup, VIP list: row = list position.
inline constexpr iapPack shopVipPacks[6] = {
    {90000000, 99.99, "Saled_Coin_Pack_1"},
    {30000000, 49.99, "Saled_Coin_Pack_3"},
    {2500000, 19.99, "Saled_Coin_Pack_6"},
    {800000, 9.99, "Saled_Coin_Pack_7"},
    {350000, 4.99, "Saled_Coin_Pack_8"},
    {125000, 1.99, "Saled_Coin_Pack_9"},
};

// Trio offer: row = trio tier * 3 + button tag - 1 (tags 1..3).
inline constexpr iapPack trioOfferPacks[6] = {
    {840000, 14.99, "new_offer_pack"},
    {1500000, 19.99, "Saled_Coin_Pack_6"},
    {2875000, 29.99, "Saled_Coin_Pack_5"},
    {3640000, 34.99, "Saled_Coin_Pack_11"},
    {9750000, 49.99, "Saled_Coin_Pack_3"},
    {21500000, 99.99, "Saled_Coin_Pack_1"},
};

// VIP store: row = button tag - 1 (tags 1..6).
inline constexpr iapPack vipOfferPacks[6] = {
    {21250000, 99.99, "Saled_Coin_Pack_1"},
    {9450000, 49.99, "Saled_Coin_Pack_3"},
    {2875000, 29.99, "Saled_Coin_Pack_5"},
    {840000, 14.99, "new_offer_pack"},
    {390000, 9.99, "Saled_Coin_Pack_7"},
    {129800, 4.99, "Saled_Coin_Pack_8"},
};

// ---------------------------------------------------------------------------------------------
// Special-offer packs, one group of six rows per offer kind (0 happy hour, 1 starter, 2 social
// login, 3 purchase cancel, 4 double, 5 wheel double, 6 free bank); row r of kind k is flat row
// 6k + r. Group 2's price column holds the login bonus shown on the button.

constexpr int kOfferKindCount = 7;
constexpr int kOfferRowsPerKind = 6;

inline constexpr iapPack offerPacks[kOfferKindCount][kOfferRowsPerKind] = {
    {   // 0 happy hour
        {1500000, 19.99, "Saled_Coin_Pack_6"},
        {9750000, 49.99, "Saled_Coin_Pack_3"},
        {21500000, 99.99, "Saled_Coin_Pack_1"},
        {0, 0, ""}, {0, 0, ""}, {0, 0, ""},
    },
    {   // 1 starter
        {125000, 0.99, "Offer_Starter_Pack"},
        {0, 0, ""}, {0, 0, ""}, {0, 0, ""}, {0, 0, ""}, {0, 0, ""},
    },
    {   // 2 social login
        {300000, 300000, ""},
        {0, 0, ""}, {0, 0, ""}, {0, 0, ""}, {0, 0, ""}, {0, 0, ""},
    },
    {   // 3 purchase cancel
        {1500000, 19.99, "Saled_Coin_Pack_6"},
        {9750000, 49.99, "Saled_Coin_Pack_3"},
        {21500000, 99.99, "Saled_Coin_Pack_1"},
        {0, 0, ""}, {0, 0, ""}, {0, 0, ""},
    },
    {   // 4 double
        {0, 49.99, "Offer_Double_Pack_6"},
        {0, 29.99, "Saled_Coin_Pack_5"},
        {0, 9.99, "Offer_Double_Pack_3"},
        {0, 1.99, "Offer_Double_Pack_2"},
        {0, 9.99, "Offer_Double_Pack_4"},
        {0, 19.99, "Offer_Double_Pack_5"},
    },
    {   // 5 wheel double
        {0, 0, ""}, {0, 0, ""}, {0, 0, ""}, {0, 0, ""}, {0, 0, ""}, {0, 0, ""},
    },
    {   // 6 free bank
        {50000, 0.0, ""},
        {0, 0, ""}, {0, 0, ""}, {0, 0, ""}, {0, 0, ""}, {0, 0, ""},
    },
};

// Multiplier-wheel packs (the wheel popup offers rows 2 and 3).
inline constexpr iapPack multiWheelPacks[4] = {
    {125000, 0.99, "Multi_Wheel_Pack_1"},
    {700000, 4.99, "Multi_Wheel_Pack_2"},
    {409500, 9.99, "Multi_Wheel_Pack_3"},
    {2050000, 19.99, "Multi_Wheel_Pack_4"},
};

// Packs of the wheel-double offer kind, which no screen opens.
inline constexpr iapPack multiWheelDoublePacks[4] = {
    {125000, 0.99, ""},
    {700000, 2.99, "Multi_Wheel_Double_Pack_1"},
    {1600000, 4.99, "Multi_Wheel_Double_Pack_2"},
    {5600000, 9.99, "Multi_Wheel_Double_Pack_3"},
};

// ---------------------------------------------------------------------------------------------
// VIP programme. A VIP level (GameData::vipLevel, 0..9) is the row of all three tables; the
// tier number shown is level + 1. Outside values go through the checked lookups of Rules.h.

constexpr int kVipLevelCount = 10;
constexpr int kVipTopLevel = kVipLevelCount - 1;

struct VipTier {
    const char* name;
    int32_t level;   // row + 1, as shown
    int32_t points;  // points needed to rise into this tier from the one before (0 in row 0)
};

inline constexpr VipTier vipTiers[kVipLevelCount] = {
    {"SAPPHIRE", 1, 0},
    {"EMERALD", 2, 2000},
    {"GOLD", 3, 10000},
    {"PLATINUM", 4, 50000},
    {"RUBY", 5, 250000},
    {"DIAMOND", 6, 750000},
    {"BLACK DIAMOND", 7, 2500000},
    {"YELLOW DIAMOND", 8, 10000000},
    {"BLUE DIAMOND", 9, 25000000},
    {"PINK DIAMOND", 10, 40000000},
};

struct VipBenefit {
    int32_t dailyBonusPercent;  // of the daily return bonus's level-scaled base
    int32_t giftBonusPercent;   // on friend gifts sent and coin gifts received
    int32_t listedValue;        // shown on the VIP benefits popup only
    int32_t listedPercent;      // shown on the VIP benefits popup only
    const char* vipRoom;        // "Yes" or "No"
    int32_t storeBonusPercent;  // extra credits on store coin packs
};

inline constexpr VipBenefit vipBenefits[kVipLevelCount] = {
    {0, 0, 1, 0, "No", 0},
    {10, 10, 5, 10, "No", 15},
    {20, 20, 10, 20, "No", 35},
    {30, 30, 15, 35, "Yes", 50},
    {40, 40, 20, 50, "Yes", 75},
    {50, 50, 25, 65, "Yes", 100},
    {60, 60, 30, 75, "Yes", 125},
    {75, 75, 40, 100, "Yes", 150},
    {100, 100, 50, 150, "Yes", 175},
    {150, 150, 60, 200, "Yes", 200},
};

// The colour of each tier's name.
inline constexpr engine::Color3B vipTierColors[kVipLevelCount] = {
    {122, 183, 220},  // SAPPHIRE
    {128, 237, 120},  // EMERALD
    {0, 0, 0},        // GOLD
    {84, 102, 133},   // PLATINUM
    {9, 15, 25},      // RUBY
    {192, 108, 0},    // DIAMOND
    {0, 133, 176},    // BLACK DIAMOND
    {55, 0, 0},       // YELLOW DIAMOND
    {254, 184, 2},    // BLUE DIAMOND
    {101, 121, 124},  // PINK DIAMOND
};

// ---------------------------------------------------------------------------------------------
// Slingshot bonus scene: where the eight rigs (and the question marks and prizes over them) and
// their item pictures stand on the 1136 x 640 background. y is stored measured downward from the
// background's top edge; the scene places an entry at rigScenePoint(entry) = (x, 640 - y).

constexpr int kRigCount = 8;
constexpr float kRigBackgroundHeight = 640.0f;

inline constexpr engine::Point rigPositions[kRigCount] = {
    {117, 363}, {317, 311}, {418, 166}, {568, 262}, {835, 219}, {877, 470}, {1053, 220}, {1060, 420},
};

inline constexpr engine::Point rigItemPositions[kRigCount] = {
    {117, 363}, {317, 311}, {418, 171}, {570, 265}, {837, 216}, {877, 470}, {1052, 216}, {1060, 442},
};

constexpr engine::Point rigScenePoint(const engine::Point& stored) {
    return engine::Point(stored.x, kRigBackgroundHeight - stored.y);
}

// Entries of the bonus-symbol place buffer `pos` (catalogue/Globals.h): the cells of the
// largest outcome field, 4 rows x 5 reels.
constexpr int kBonusSymbolPlaceCount = 20;
