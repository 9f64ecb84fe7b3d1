#pragma once
// The purchase handling's tables and pure rules: where a reported product id goes, what each of
// the store's fixed products grants, and the Java activity's own table of coin reports.
#include <string_view>

#include "catalogue/Tables.h"

// What a reported product id is completed as (the first rule that matches, in this order):
//   Product        one of the exact ids (coin packs, promotional packs, the monthly card, the
//                  lizard bank)
//   WheelSpins     exactly "rusty_spin", "silver_spin" or "gold_spin"
//   TierBoost      contains "_tier_boost"
//   Tickets        else contains "_tickets"
//   ScratchBoost   else contains "_scratcher"
//   ScratchCards   else contains "_scratch_cards"
//   OfferPack      contains "Saled_", "saled_", "new_offer_pack", "Offer_", "offer_",
//                  "Multi_Wheel_Pack_Double" or "multi_wheel_pack_double" (a screen's pack)
//   WheelPack      else contains "Multi_Wheel_Pack" or "multi_wheel_pack" (the multiplier wheel's)
//   WheelRespin    exactly "wheel_new_respin"
//   NoRule         anything else
// Substring tests are case-sensitive and match anywhere in the id.
enum class PurchaseRoute { Product, WheelSpins, TierBoost, Tickets, ScratchBoost, ScratchCards, OfferPack, WheelPack, WheelRespin, NoRule };

struct PurchaseDispatch {
    PurchaseRoute route = PurchaseRoute::NoRule;
    // The id's entry of iapProductIds for the fixed products and the family members; -1 for a
    // screen's pack, for an id of a family that is none of its members, and for NoRule.
    int product = -1;
};
PurchaseDispatch dispatchPurchase(std::string_view productId);

// How a fixed product's grant is carried out (the order of its steps differs by group).
enum class GrantGroup {
    MonthlyCard,   // the monthly card
    CoinPack,      // credits
    LizardBank,    // the lizard bank's credits
    WheelSpins,    // items (3 wheel spins ...)
    TierBoost,     // the preference "TIER" raised
    Tickets,       // items
    ScratchBoost,  // GameData::scratch raised, at most kScratchTierLimit
    ScratchCards,  // items
    PromoCoins,    // credits and scratch cards
    DealWeek,      // credits
    PromoScratch,  // items; packs 2 and 3 also set GameData::scratchPurchased
    PromoSpins,    // items
    PromoTickets,  // items
    WheelRespin,   // one more spin of the daily wheel, taken by the wheel from the result code
};

struct ProductGrant {
    GrantGroup group;
    double credits;     // credits granted
    int count;          // items granted, or the boost
    double price;       // dollars
    const char* label;  // the purchase event's label; null: the product id
    int code;           // the result code written last under "purchase"; -1: none
};

// The grant of each entry of iapProductIds.
extern const ProductGrant productGrants[kIapProductCount];

inline constexpr int kScratchTierLimit = 40;
inline constexpr int kNoResultCode = -1;
inline constexpr double kMonthlyCardCredits = 5000000;
inline constexpr double kMonthlyCardPrice = 4.99;
inline constexpr double kLizardBankPrice = 2.99;
inline constexpr int kJavaLizardCode = 7;
inline constexpr int kWheelRespinCode = 38;

// The Java activity's own coin reports (IAPResponseCREDITS), rows 0..6 in the order of
// iapProductIds entries 0..6.
struct JavaCreditPack {
    int credits;
    double price;
    const char* label;
};
constexpr int kJavaCreditPackCount = 7;
extern const JavaCreditPack javaCreditPacks[kJavaCreditPackCount];

// The row of javaCreditPacks for an index from the Java side, or null outside 0..6.
const JavaCreditPack* javaCreditPackAt(int index);
