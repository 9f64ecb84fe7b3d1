/*
 * Fills in a screen's part of a purchase record; VIP points and card counts stay 0 until the
 * caller sets them.
 */
#include "store/PendingPurchase.h"

#include <utility>

PendingPurchase PendingPurchase::forPack(PurchaseScreen screen, int pack, std::string productId, double credits,
                                         double price, std::string label) {
    PendingPurchase p;
    p.productId = std::move(productId);
    p.screen = screen;
    p.pack = pack;
    p.credits = credits;
    p.price = price;
    p.label = std::move(label);
    return p;
}
