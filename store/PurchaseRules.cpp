/*
 * Sorts a product id into a route and a table row, and holds the tables of what the rows grant.
 * dispatchPurchase runs its tests in a fixed order and the first match wins, so moving a test can
 * change where an id goes. A row of 0 or more counts the entries of iapProductIds and of
 * productGrants alike, so both tables must keep the same order. A row of -1 means that the route
 * is known but no fixed entry belongs to it.
 */
#include "store/PurchaseRules.h"

namespace {

// The comparison is case-sensitive, which is why the callers test both spellings of some parts.
bool contains(std::string_view id, const char* part) { return id.find(part) != std::string_view::npos; }

// The entry of iapProductIds equal to the id, or -1.
int productIndex(std::string_view id) {
    for (int i = 0; i < kIapProductCount; ++i)
        if (id == iapProductIds[i]) return i;
    return -1;
}

// The exact ids of the first rule, in the order they are tested (entries of iapProductIds).
constexpr int kExactIds[] = {28, 23, 24, 25, 26, 27, 29, 30, 31, 32, 33, 34, 35, 36, 37, 1, 2, 3, 4, 5, 6, 0, 7};

// A family member's entry: the id is one of the three entries from `first`, else -1.
int member(std::string_view id, int first) {
    // With `first` at 11, entries 11, 12 and 13 are compared.
    for (int i = first; i < first + 3; ++i)
        if (id == iapProductIds[i]) return i;
    return -1;
}

}  // namespace

PurchaseDispatch dispatchPurchase(std::string_view id) {
    // Whole ids come before the searches for parts, so a listed id that happens to contain a part
    // such as "_tickets" still takes the Product route. Entries 8 to 22 and 38 are not in this
    // list; they have their own tests below.
    for (int i : kExactIds)
        if (id == iapProductIds[i]) return {PurchaseRoute::Product, i};
    if (id == "rusty_spin" || id == "silver_spin" || id == "gold_spin") return {PurchaseRoute::WheelSpins, productIndex(id)};
    // The part alone picks the route. An id that contains it but equals none of the three entries
    // keeps the route with row -1, so the row must be checked before it is used as an index.
    if (contains(id, "_tier_boost")) return {PurchaseRoute::TierBoost, member(id, 11)};
    if (contains(id, "_tickets")) return {PurchaseRoute::Tickets, member(id, 14)};
    if (contains(id, "_scratcher")) return {PurchaseRoute::ScratchBoost, member(id, 17)};
    if (contains(id, "_scratch_cards")) return {PurchaseRoute::ScratchCards, member(id, 20)};
    // The double wheel packs have to be tested here, before the plain ones:
    // "Multi_Wheel_Pack_Double" also contains "Multi_Wheel_Pack" and would otherwise become a
    // WheelPack.
    for (const char* part : {"Saled_", "saled_", "new_offer_pack", "Offer_", "offer_", "Multi_Wheel_Pack_Double",
                             "multi_wheel_pack_double"})
        if (contains(id, part)) return {PurchaseRoute::OfferPack, -1};
    if (contains(id, "Multi_Wheel_Pack") || contains(id, "multi_wheel_pack")) return {PurchaseRoute::WheelPack, -1};
    if (id == "wheel_new_respin") return {PurchaseRoute::WheelRespin, 38};
    // An id that matched nothing gets the default PurchaseDispatch.
    return {};
}

// Row by row: the group, the credits, the count of other goods, the price, the label and the
// result code. Row 9, for example, gives 15 wheel spins for 9.99 with code 9. Up to row 22 the
// code is the row itself, except for the lizard bank; rows 23 to 37 use the credits, or the count
// where there are no credits. The lizard bank's credits are 0 here, so its amount does not come
// from this table.
const ProductGrant productGrants[kIapProductCount] = {
    {GrantGroup::MonthlyCard, kMonthlyCardCredits, 0, kMonthlyCardPrice, "Monthly Card", 0},
    {GrantGroup::CoinPack, 30000000, 0, 99.99, "Coin Pack 6", 1},
    {GrantGroup::CoinPack, 10000000, 0, 49.99, "Coin Pack 5", 2},
    {GrantGroup::CoinPack, 2500000, 0, 19.99, "Coin Pack 4", 3},
    {GrantGroup::CoinPack, 800000, 0, 9.99, "Coin Pack 3", 4},
    {GrantGroup::CoinPack, 350000, 0, 4.99, "Coin Pack 2", 5},
    {GrantGroup::CoinPack, 125000, 0, 1.99, "Coin Pack 1", 6},
    {GrantGroup::LizardBank, 0, 0, kLizardBankPrice, "Lizard Bank", kNoResultCode},
    {GrantGroup::WheelSpins, 0, 3, 1.99, nullptr, 8},
    {GrantGroup::WheelSpins, 0, 15, 9.99, nullptr, 9},
    {GrantGroup::WheelSpins, 0, 35, 19.99, nullptr, 10},
    {GrantGroup::TierBoost, 0, 1, 4.99, nullptr, 11},
    {GrantGroup::TierBoost, 0, 7, 19.99, nullptr, 12},
    {GrantGroup::TierBoost, 0, 15, 49.99, nullptr, 13},
    {GrantGroup::Tickets, 0, 35, 9.99, nullptr, 14},
    {GrantGroup::Tickets, 0, 200, 49.99, nullptr, 15},
    {GrantGroup::Tickets, 0, 500, 99.99, nullptr, 16},
    {GrantGroup::ScratchBoost, 0, 1, 9.99, "Casual Scratcher", 17},
    {GrantGroup::ScratchBoost, 0, 7, 49.99, "Expert Scratcher", 18},
    {GrantGroup::ScratchBoost, 0, 15, 99.99, "The Scratcher", 19},
    {GrantGroup::ScratchCards, 0, 7, 4.99, "Few Scratch Cards", 20},
    {GrantGroup::ScratchCards, 0, 30, 19.99, "Pack of Scratch Cards", 21},
    {GrantGroup::ScratchCards, 0, 80, 49.99, "Tons of Scratch Cards", 22},
    {GrantGroup::PromoCoins, 500000000, 30, 49.99, "3500K Coins + 30 Free Scratchers", 500000000},
    {GrantGroup::PromoCoins, 200000000, 12, 19.99, "500K Coins + 12 Free Scratchers", 200000000},
    {GrantGroup::PromoCoins, 68000000, 4, 9.99, "220K Coins + 4 Free Scratchers", 68000000},
    {GrantGroup::PromoCoins, 29400000, 2, 4.99, "100K Coins + 2 Free Scratchers", 29400000},
    {GrantGroup::PromoCoins, 4510000, 1, 2.99, "15K Coins + 1 Free Scratcher", 4510000},
    {GrantGroup::DealWeek, 29400000, 0, 2.99, "Get Deal Week", 29400000},
    {GrantGroup::PromoScratch, 0, 7, 2.99, "Get Promo Scratch 1", 7},
    {GrantGroup::PromoScratch, 0, 30, 9.99, "Get Promo Scratch 2", 30},
    {GrantGroup::PromoScratch, 0, 80, 19.99, "Get Promo Scratch 3", 80},
    {GrantGroup::PromoSpins, 0, 3, 0.99, "Get Promo Spin 1", 3},
    {GrantGroup::PromoSpins, 0, 15, 4.99, "Get Promo Spin 2", 15},
    {GrantGroup::PromoSpins, 0, 35, 9.99, "Get Promo Spin 3", 35},
    {GrantGroup::PromoTickets, 0, 35, 4.99, "Get Promo Ticket 1", 35},
    {GrantGroup::PromoTickets, 0, 200, 19.99, "Get Promo Ticket 2", 200},
    {GrantGroup::PromoTickets, 0, 500, 49.99, "Get Promo Ticket 3", 500},
    {GrantGroup::WheelRespin, 0, 0, 1.99, nullptr, kWheelRespinCode},
};

// Rows 1 to 6 repeat the credits, prices and labels of the same rows in productGrants, so a change
// to a coin pack has to be made in both tables.
const JavaCreditPack javaCreditPacks[kJavaCreditPackCount] = {
    {5000000, 4.99, "Monthly Card"}, {30000000, 99.99, "Coin Pack 6"}, {10000000, 49.99, "Coin Pack 5"},
    {2500000, 19.99, "Coin Pack 4"}, {800000, 9.99, "Coin Pack 3"},    {350000, 4.99, "Coin Pack 2"},
    {125000, 1.99, "Coin Pack 1"},
};

// Returns null for an index outside 0 to kJavaCreditPackCount - 1, so the caller must test the
// result; otherwise the pointer leads into the constant table and stays valid.
const JavaCreditPack* javaCreditPackAt(int index) {
    if (index < 0 || index >= kJavaCreditPackCount) return nullptr;
    return &javaCreditPacks[index];
}
