#pragma once
// A purchase from the moment a screen starts it until its goods are granted: the pending record.
//
// Every purchase is a record, made when it starts and kept in the preference store, so that it
// is completed by the purchase handling (LStoreManager) by its product id and the store's
// transaction id whatever screen is open when the store answers, after a restart too. The grant
// comes from the record, never from the screen of the moment: a success whose screen has closed
// is still granted, and a success nobody started grants nothing (except the store's fixed
// products, whose goods the id alone fixes).
//
// Starting a purchase from a screen:
//
//   // the store's fixed products (coin packs, spins, boosts, ...): their grant is the table's
//   AdsManager::buyIAP(8, PurchaseScreen::Lobby);                 // the lizard bank
//
//   // a pack a screen shows ("Saled_Coin_Pack_%d", "new_offer_pack", "Offer_...", the
//   // multiplier wheel's packs): the screen says what the pack grants
//   PendingPurchase p = PendingPurchase::forPack(PurchaseScreen::VipStore, row, vipStorePacks[row].productId,
//                                                credits, vipStorePacks[row].price);
//   p.vipPoints = vipStorePoints[row];
//   p.freeScratchCards = 1;
//   AdsManager::buySaledItem(p);                                  // false: nothing was started
//
// A pack's grant, in this order: addCredit(credits, kCreditAddFromPurchase, price) (which books
// the price once); freeScratchCards added to GameData::scratchCount when above 0;
// addVipPoints(vipPoints) when above 0; addSpecialItem(kSpecialItemScratcher, scratchCards,
// kItemAddFromPurchase, 0) when above 0; the purchase event (label, or the product id when the
// label is empty; price; credits); saveUserInfo(). A screen's pack writes no result code under
// "purchase".
//
// Hearing how it ends: while it is open, a screen registers with LStoreManager::setScreen for its
// PurchaseScreen kind. After a grant (and its save) the purchase handling calls the `purchased`
// of the record's own screen, when that screen is open, to update its labels and close; after a
// failure or a cancellation it calls that screen's `failed`, to close it. A screen never credits
// a purchase itself.
#include <functional>
#include <string>

// The screen that started a purchase.
enum class PurchaseScreen : int {
    None = 0,
    Lobby = 1,         // the lizard bank
    SpecialOffer = 2,
    Shop = 3,          // the store popup
    TrioOffer = 4,
    VipStore = 5,
    WheelPopup = 6,    // the multiplier wheel's packs
    ScratchOffer = 7,  // the scratch-card offer
    DailyWheel = 8,    // the daily wheel's bought respin
};
constexpr int kPurchaseScreenCount = 9;

struct PendingPurchase {
    // ---- set by the screen that starts the purchase ----
    std::string productId;  // the id asked of the store
    PurchaseScreen screen = PurchaseScreen::None;
    int pack = -1;          // the row of the screen's table that was shown
    // The grant of a screen's pack; the store's fixed products take theirs from the id.
    double credits = 0;
    double price = 0;       // dollars; a pack with no price above 0 is not started
    double vipPoints = 0;
    int scratchCards = 0;      // scratch cards bought with the pack (addSpecialItem)
    int freeScratchCards = 0;  // cards given with it: into GameData::scratchCount alone, not booked as bought
    std::string label;      // the purchase event's label; empty: the product id

    // A screen's pack with its credits and price.
    static PendingPurchase forPack(PurchaseScreen screen, int pack, std::string productId, double credits,
                                   double price, std::string label = "");

    // ---- kept by the purchase handling ----
    enum class State : int { Open = 0, Granted = 1 };
    enum class Path : int { None = 0, Store = 1, Java = 2 };  // which report granted it
    long long number = 0;        // order of starting (1, 2, ...)
    State state = State::Open;
    Path path = Path::None;
    std::string transactionId;   // the store's, once its success is granted or matched
    // The report of the other path for this grant is no longer taken as its echo (it came, or a
    // newer purchase of the product started).
    bool echoClosed = false;
    bool saved = false;          // the profile that holds the grant has reached the server
    int purchaseTimesAfter = 0;  // GameData::purchaseTimes once granted (tells whether the server has it)
    int tierAfter = 0;           // a tier boost's "TIER" once granted (0: not granted yet)
};

// What a screen hears about its purchases (either may be empty).
struct PurchaseScreenCalls {
    std::function<void(const PendingPurchase&)> purchased;  // granted and saved
    std::function<void(const PendingPurchase&)> failed;     // failed or cancelled: nothing granted
};
