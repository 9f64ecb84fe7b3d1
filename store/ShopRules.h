#pragma once
// The store popup's kinds, its own display tables and the pure rules behind its packs: what a
// pack of a kind shows and grants, for the payer flag and the VIP level of the moment.
#include <string>

#include "catalogue/Tables.h"

// The store popup's kinds (ShopLayer::create); init takes every other value as kNewShopStarter.
enum NewShopType : int {
    kNewShopStandard = 0,
    kNewShopSale = 1,         // "2X CREDITS SALE!"
    kNewShopThemed = 2,       // a machine's sale (the argument is the machine)
    kNewShopStarter = 3,      // the starter offer; argument 1: the monthly card
    kNewShopVip = 4,
    kNewShopScratch = 5,      // the three scratch-card packs
    kNewShopTripleSale = 6,   // "3X CREDITS SALE!"
};

// The kind a value stands for.
NewShopType shopKindFor(int value);

// ---- the popup's tables ------------------------------------------------------------------------
// Rows of six are by list position; two rows of six by payer flag * 6 + position.

// The row's entry of shopBaseCredits; the row's product id is "Saled_Coin_Pack_%d" with entry + 1.
inline constexpr int shopCreditsIndex[12] = {0, 2, 5, 6, 7, 8, 0, 2, 4, 5, 7, 8};
// The base credits in the first column of the standard and sale lists.
inline constexpr double shopBaseCredits[10] = {6250000, 4750000, 3150000, 2500000, 1850000,
                                               1250000, 625000,  315000,  118750,  750000};
// The bonus percent beside each row of the standard and sale lists.
inline constexpr int shopExtra[12] = {1340, 860, 100, 30, 10, 5, 1340, 860, 140, 100, 10, 5};
// Kind * 12 + payer flag * 6 + position for kinds 0 and 1: the standard list's multiplier (all 1),
// and in the sale's rows a value above 1 marks a highlighted row. The 3X sale reads the 2X rows.
inline constexpr int shopExtraBonus[24] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                           2, 2, 2, 1, 1, 1, 2, 2, 2, 2, 1, 1};
// The bonus percent of the three themed packs.
inline constexpr int shopThemedPercent[3] = {25, 50, 150};
// The VIP list's base credits and bonus percent.
inline constexpr double shopVipBaseCredits[6] = {6250000, 3150000, 1250000, 625000, 315000, 118750};
inline constexpr int shopVipExtra[6] = {1340, 860, 100, 30, 10, 5};

// Rows per list: six coin rows, three themed packs, one starter pack, three scratch packs.
int shopPackCount(NewShopType kind);

// The shopExtraBonus entry of a row of the standard and sale lists (1 for the other kinds and
// for a position outside 0..5).
int shopExtraBonusFor(NewShopType kind, int payerFlag, int position);
// Whether a row of the 2X or 3X sale is highlighted (its shopExtraBonus entry is above 1).
bool shopRowHighlighted(NewShopType kind, int payerFlag, int position);

// ---- what a pack sells ----------------------------------------------------------------------------

struct ShopPack {
    bool valid = false;     // false: no such row of the kind (the scratch packs are not coin packs)
    double credits = 0;     // granted and shown as the total
    double price = 0;       // dollars
    std::string productId;  // bought, and the purchase event's label
    // The store's own product whose grant the purchase handling fixes (the monthly card): bought
    // by its number, not as a pack of this popup.
    int productNumber = 0;
};

// The pack at a position of a coin kind, for the payer flag (0, 1) and the player's VIP level:
//   standard     shopExtraBonus * shopCoinPacks[payer * 6 + p].credits
//   2X, 3X       2 or 3 * shopCoinPacks[payer * 6 + p].credits * vipStoreFactor(level)
//   themed       shopThemedPacks[payer * 3 + p]
//   VIP          shopVipPacks[p].credits * vipStoreFactor(level)
//   starter      argument 1: the monthly card (the store's product 1, whose grant the purchase
//                handling gives; shown as monthlyCardPack); any other: shopStarterPack
// Each with its row's price and product id. The VIP level is clamped (vipStoreFactor).
ShopPack shopPackFor(NewShopType kind, int argument, int position, int payerFlag, int vipLevel);

// A scratch-card pack of the scratch store: its button tag (also the store's product number
// bought), the card picture and the three texts on the card.
struct ShopScratchPack {
    int tag;
    const char* card;
    const char* count;
    const char* freeCards;
    const char* price;
};
inline constexpr ShopScratchPack shopScratchPacks[3] = {
    {21, "scratch/bronze_back.png", "6", "1 FREE CARD", "$ 4.99"},    // "few_scratch_cards": 7 cards
    {22, "scratch/silver_back.png", "25", "5 FREE CARDS", "$ 19.99"},  // "pack_of_scratch_cards": 30
    {23, "scratch/gold_back.png", "65", "15 FREE CARDS", "$ 49.99"},   // "tons_of_scratch_cards": 80
};

// The title of a machine's themed sale.
const char* shopThemedTitle(int argument);

// Whether closing a store of the kind opens the purchase-cancel offer on a weekday (0..6): the VIP
// and the scratch store do, except on the trio-offer and the lightening weekday.
bool shopClosingOpensCancelOffer(NewShopType kind, int weekday, int saturdaySlot, int sundaySlot);
