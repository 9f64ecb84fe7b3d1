/*
 * Computes what the coin store offers: how many packs a kind of popup lists, what each pack grants
 * and costs, which rows stand out, and when closing leads to a further offer. The functions hold
 * no state, so the same arguments give the same answer. shopPackFor first bounds the position with
 * shopPackCount, then picks a table row by payer flag and scales its credits by the rule of the
 * kind. The bonus table feeds both the standard amounts and the highlighting of sale rows.
 */
#include "store/ShopRules.h"

#include "catalogue/Rules.h"

namespace {

constexpr int kMonthlyCardNumber = 1;  // the store's product 1, "quenara_monthly_card_1"

// The price and product id come from the row unchanged, while the caller passes credits already
// multiplied. productNumber stays 0, which marks a pack bought by its product id.
ShopPack packOf(const iapPack& row, double credits) {
    ShopPack p;
    p.valid = true;
    p.credits = credits;
    p.price = row.price;
    p.productId = row.productId;
    return p;
}

// Folds the flag to 0 or 1, so a larger or negative flag can't index past the two payer rows of a
// table.
int payerRow(int payerFlag) { return payerFlag > 0 ? 1 : 0; }

}  // namespace

NewShopType shopKindFor(int value) {
    switch (value) {
        case kNewShopStandard:
        case kNewShopSale:
        case kNewShopThemed:
        case kNewShopVip:
        case kNewShopScratch:
        case kNewShopTripleSale: return static_cast<NewShopType>(value);
        default: return kNewShopStarter;
    }
}

int shopPackCount(NewShopType kind) {
    switch (kind) {
        case kNewShopStandard:
        case kNewShopSale:
        case kNewShopTripleSale:
        case kNewShopVip: return 6;
        case kNewShopThemed:
        case kNewShopScratch: return 3;
        case kNewShopStarter: return 1;
    }
    // Reached for a value outside the enum; a count of 0 makes shopPackFor reject all its
    // positions.
    return 0;
}

int shopExtraBonusFor(NewShopType kind, int payerFlag, int position) {
    if (position < 0 || position >= 6) return 1;
    // The standard list reads its own rows; both sales read the 2X rows.
    int list = 0;
    if (kind == kNewShopSale || kind == kNewShopTripleSale) list = 1;
    else if (kind != kNewShopStandard) return 1;
    // For a sale, a payer and position 3 the index is 12 + 6 + 3 = 21, whose entry is 2; a
    // non-payer reads index 15, whose entry is 1.
    return shopExtraBonus[list * 12 + payerRow(payerFlag) * 6 + position];
}

bool shopRowHighlighted(NewShopType kind, int payerFlag, int position) {
    return (kind == kNewShopSale || kind == kNewShopTripleSale) && shopExtraBonusFor(kind, payerFlag, position) > 1;
}

ShopPack shopPackFor(NewShopType kind, int argument, int position, int payerFlag, int vipLevel) {
    if (position < 0 || position >= shopPackCount(kind)) return {};
    const int payer = payerRow(payerFlag);
    const double factor = static_cast<double>(vipStoreFactor(vipLevel));
    switch (kind) {
        case kNewShopStandard: {
            const iapPack& row = shopCoinPacks[payer * 6 + position];
            return packOf(row, shopExtraBonusFor(kind, payer, position) * row.credits);
        }
        case kNewShopSale: {
            // The sale amount doesn't use the bonus table, so changing an entry there moves the
            // highlight but not the credits granted.
            const iapPack& row = shopCoinPacks[payer * 6 + position];
            return packOf(row, 2 * row.credits * factor);
        }
        case kNewShopTripleSale: {
            const iapPack& row = shopCoinPacks[payer * 6 + position];
            return packOf(row, 3 * row.credits * factor);
        }
        case kNewShopThemed: {
            const iapPack& row = shopThemedPacks[payer * 3 + position];
            return packOf(row, row.credits);
        }
        case kNewShopVip: return packOf(shopVipPacks[position], vipStoreCredits(shopVipPacks[position].credits, vipLevel));
        case kNewShopStarter: {
            if (argument != 1) return packOf(shopStarterPack, shopStarterPack.credits);
            ShopPack card = packOf(monthlyCardPack, monthlyCardPack.credits);
            card.productNumber = kMonthlyCardNumber;
            return card;
        }
        // Scratch passes the position check above with its three rows, but ends here with an
        // invalid pack.
        case kNewShopScratch: break;
    }
    return {};
}

const char* shopThemedTitle(int argument) {
    static const char* const kTitles[] = {
        "Ruruzar Arivad SALE!",      "Mt. Olympus SALE!",        "Gold Rush SALE!",
        "Emerald City - Oz SALE!",   "Temple of Wealth SALE!",   "Pharaohs Treasures SALE!",
        "Wishing Falls SALE!",       "Treasure Mountain SALE!",  "Great Pearl Reef SALE!",
        "Village of Rubies SALE!",   "Sand Dollar Beach SALE!",
    };
    // Machines 0 to 10 have their own title; a negative or larger number gets the fallback.
    if (argument >= 0 && argument < static_cast<int>(sizeof kTitles / sizeof kTitles[0])) return kTitles[argument];
    return "Pirates Booty SALE!";
}

bool shopClosingOpensCancelOffer(NewShopType kind, int weekday, int saturdaySlot, int sundaySlot) {
    if (kind != kNewShopVip && kind != kNewShopScratch) return false;
    return weekday != saturdaySlot && weekday != sundaySlot;
}
