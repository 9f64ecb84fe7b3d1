/*
 * Turns a completed purchase into credits, items, flags and stored preferences. Fixed products
 * pass a product number to grantFixed, which takes the product's row in productGrants and runs the
 * steps of its group; screens' packs bring their own amounts to grantPack. Reports from Java first
 * hop to the main thread and LStoreManager, and the grantJava methods do their granting. These
 * paths change the shared _cData and grant nothing while it is null. A product number indexes both
 * iapProductIds and productGrants, so the two tables must keep the same order.
 */
#include "store/Iap_Manager.h"

#include <algorithm>
#include <string>

#include "bridge/NativeCallbacks.h"
#include "catalogue/CommonUtiles.h"
#include "catalogue/PlayerSnapshot.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "state/CreditLedger.h"
#include "state/GameData.h"
#include "state/Numbers.h"
#include "state/ProfileSync.h"
#include "state/QDUserDefaults.h"
#include "store/LStoreManager.h"
#include "store/MixPanel.h"
#include "store/PurchaseRules.h"
#include "store/VipOfferLayer.h"

namespace {

// Both keys name values kept between runs; with another text the stored value would no longer be
// found.
constexpr const char* kTierKey = "TIER";
constexpr const char* kWheelTimeKey = "LAST_WHEEL_NEW_TIME";

// The purchase event with the player snapshot of this moment.
void purchaseEvent(double price, double amount, const char* label) {
    // The snapshot is taken at the call, so the caller's order matters: credits added before it
    // are in the event, changes made after it are not.
    const PlayerSnapshot s = takePlayerSnapshot();
    MixPanel::logBuyIapEvent(s.credits, s.level, s.xp, s.purchaseTimes, s.totalMoneySpent, s.killStreakCount,
                             s.lastKillStreak, s.biggestWinX, s.playTime, price, clampToInt32(amount), label);
}

void resultCode(int code) {
    // Products without a result code post nothing, so no polling screen reacts to them.
    if (code != kNoResultCode) CommonUtiles::checkNotification(code, nullptr);
}

const char* labelOf(int product) {
    // A row without its own label is reported under its product id.
    const ProductGrant& g = productGrants[product];
    return g.label ? g.label : iapProductIds[product];
}

// Whole days of the clock's seconds: 172,799 gives day 1 and 172,800 gives day 2.
int today() { return static_cast<int>(engine::Clock::time() / 86400); }

// The item an item pack grants.
kSpecialItemType itemOf(GrantGroup group) {
    switch (group) {
        case GrantGroup::WheelSpins:
        case GrantGroup::PromoSpins: return kSpecialItemWheelSpin;
        case GrantGroup::Tickets:
        case GrantGroup::PromoTickets: return kSpecialItemTicket;
        // Covers ScratchCards and PromoScratch. Any other group would land here too, so only item
        // groups may be passed.
        default: return kSpecialItemScratcher;
    }
}

// The entry of iapProductIds of a family member (three entries from `first`), or -1.
int familyMember(const char* id, int first) {
    // Checked first because a std::string must not be built from null. The string then compares
    // the ids by their characters, not by address.
    if (id == nullptr) return -1;
    const std::string text = id;
    // A family must stay three adjacent entries: first = 8 looks at 8, 9 and 10. Moving an id in
    // the table changes what its purchase grants.
    for (int i = first; i < first + 3; ++i)
        if (text == iapProductIds[i]) return i;
    return -1;
}

// The fixed products by their steps (productGrants holds what each grants).
void grantFixed(int product, int tier = 0) {
    // Leaves before any step, so without game data no event, save or result code follows either.
    // The product number is not checked here; callers must pass a valid entry.
    if (_cData == nullptr) return;
    GameData& d = *_cData;
    const ProductGrant& g = productGrants[product];
    switch (g.group) {
        case GrantGroup::CoinPack:
        case GrantGroup::DealWeek:
            addCredit(g.credits, kCreditAddFromPurchase, g.price);
            purchaseEvent(g.price, g.credits, labelOf(product));
            saveUserInfo();
            break;
        case GrantGroup::PromoCoins:
            addCredit(g.credits, kCreditAddFromPurchase, g.price);
            // The price went along with the credits above, so the cards carry 0 and the sum is not
            // passed on twice.
            addSpecialItem(kSpecialItemScratcher, g.count, kItemAddFromPurchase, 0);
            purchaseEvent(g.price, g.credits, labelOf(product));
            saveUserInfo();
            break;
        case GrantGroup::PromoScratch:
        case GrantGroup::PromoSpins:
        case GrantGroup::PromoTickets:
            // Product 29, the first of the group, leaves the flag as it is.
            if (product == 30 || product == 31) d.scratchPurchased = true;  // promotional scratch packs 2 and 3
            addSpecialItem(itemOf(g.group), g.count, kItemAddFromPurchase, g.price);
            purchaseEvent(g.price, 0, labelOf(product));
            saveUserInfo();
            break;
        case GrantGroup::WheelSpins:
        case GrantGroup::Tickets:
        case GrantGroup::ScratchCards: {
            // Must come before the counts are read below, or the event would report the number
            // owned before the grant.
            addSpecialItem(itemOf(g.group), g.count, kItemAddFromPurchase, g.price);
            saveUserInfo();
            // Spins and tickets report the count owned after the grant; scratch cards 0.
            const double owned = g.group == GrantGroup::WheelSpins ? d.whSpins : g.group == GrantGroup::Tickets ? d.bofTickets : 0;
            purchaseEvent(g.price, owned, labelOf(product));
            break;
        }
        case GrantGroup::TierBoost: {
            addPurchase(g.price);
            // A given tier makes repeating the grant harmless: with 2 stored and a boost of 3,
            // passing 5 twice leaves 5, while passing 0 twice would leave 5 and then 8.
            const int next = tier > 0 ? tier : Iap_Manager::tierAfterBoost(g.count);
            engine::UserDefault::getInstance()->setIntegerForKey(kTierKey, next);
            saveUserInfo();
            purchaseEvent(g.price, next, labelOf(product));
            break;
        }
        case GrantGroup::ScratchBoost:
            // The sum stops at kScratchTierLimit, so close to it a boost raises the tier by less
            // than g.count.
            d.scratch = std::min(d.scratch + g.count, kScratchTierLimit);
            addPurchase(g.price);
            saveUserInfo();
            purchaseEvent(g.price, 0, labelOf(product));
            break;
        case GrantGroup::LizardBank: {
            // Copied because the credits and the event both need the amount. The bank is emptied
            // before the save, so the uploaded profile holds the paid credits and the empty bank
            // together.
            const double bank = d.lizardBank;
            addCredit(bank, kCreditAddFromLizardBank, g.price);
            purchaseEvent(g.price, bank, labelOf(product));
            d.lizardBank = 0;
            saveUserInfo();
            break;
        }
        case GrantGroup::MonthlyCard:
            addCredit(g.credits, kCreditAddFromPurchase, g.price);
            d.scratchCount += 1;
            QDUserDefaults::standardUserDefaults()->setDouble(static_cast<double>(engine::Clock::time()), kWheelTimeKey);
            d.mixCardPurchased = 1;
            // Adds up over several cards, while the flag above just stays 1.
            d.mixCreditsCard += kMonthlyCardCredits;
            purchaseEvent(g.price, g.credits, labelOf(product));
            // One reading of the clock serves both fields, so they agree even when the day changes
            // at that moment.
            d.monthlyCardStartDay = d.monthlyCardLastDay = today();
            saveUserInfo();
            break;
        case GrantGroup::WheelRespin:
            // Only books the price; the respin itself rests on the preference set in
            // purchaseWheelRespin and on the result code below.
            addPurchase(g.price);
            saveUserInfo();
            break;
    }
    // Comes after the group's save, so a screen that polls the code finds the grant complete.
    resultCode(g.code);
}

// A screen's pack: its credits at its price, the cards it gives, VIP points, the cards bought,
// the event, the save.
void grantPack(const PendingPurchase& p) {
    if (_cData == nullptr) return;
    addCredit(p.credits, kCreditAddFromPurchase, p.price);
    // Cards given with the pack go straight to the counter; bought cards go through
    // addSpecialItem, with price 0 because addCredit already received the pack's price.
    if (p.freeScratchCards > 0) _cData->scratchCount += p.freeScratchCards;
    if (p.vipPoints > 0) addVipPoints(p.vipPoints);
    if (p.scratchCards > 0) addSpecialItem(kSpecialItemScratcher, p.scratchCards, kItemAddFromPurchase, 0);
    purchaseEvent(p.price, p.credits, (p.label.empty() ? p.productId : p.label).c_str());
    saveUserInfo();
}

}  // namespace

// Only computes; grantFixed does the storing. With nothing stored, a boost of 2 gives 3.
int Iap_Manager::tierAfterBoost(int boost) { return engine::UserDefault::getInstance()->getIntegerForKey(kTierKey, 1) + boost; }

// The argument is the entry in the product tables, neither the pack's number nor the amount in the
// method's name: entry 1 is coin pack 6 and entry 6 is coin pack 1.
void Iap_Manager::purchase6250k() { grantFixed(1); }
void Iap_Manager::purchase2500k() { grantFixed(2); }
void Iap_Manager::purchase750k() { grantFixed(3); }
void Iap_Manager::purchase300k() { grantFixed(4); }
void Iap_Manager::purchase140k() { grantFixed(5); }
void Iap_Manager::purchase50k() { grantFixed(6); }
void Iap_Manager::purchaseLizard() { grantFixed(7); }
// The promotional coin packs run backwards, from pack 5 at entry 23 to pack 1 at 27; the scratch,
// spin and ticket packs at 29 to 37 run forwards.
void Iap_Manager::purchasePromoCoinPack5() { grantFixed(23); }
void Iap_Manager::purchasePromoCoinPack4() { grantFixed(24); }
void Iap_Manager::purchasePromoCoinPack3() { grantFixed(25); }
void Iap_Manager::purchasePromoCoinPack2() { grantFixed(26); }
void Iap_Manager::purchasePromoCoinPack1() { grantFixed(27); }
void Iap_Manager::purchaseDealWeek() { grantFixed(28); }
void Iap_Manager::purchasePromoScratch1() { grantFixed(29); }
void Iap_Manager::purchasePromoScratch2() { grantFixed(30); }
void Iap_Manager::purchasePromoScratch3() { grantFixed(31); }
void Iap_Manager::purchasePromoSpin1() { grantFixed(32); }
void Iap_Manager::purchasePromoSpin2() { grantFixed(33); }
void Iap_Manager::purchasePromoSpin3() { grantFixed(34); }
void Iap_Manager::purchasePromoTicket1() { grantFixed(35); }
void Iap_Manager::purchasePromoTicket2() { grantFixed(36); }
void Iap_Manager::purchasePromoTicket3() { grantFixed(37); }
void Iap_Manager::purchaseMonthlyCard() {
    // Entry 0 is the product that AdsManager::buyIAP knows as number 1.
    grantFixed(0);
    // The card is granted whatever screen is open; an open VIP store then closes.
    if (VipOfferLayer* store = VipOfferLayer::getInstance()) store->purchasedVIP();
}
void Iap_Manager::purchaseWheelRespin() {
    engine::UserDefault* prefs = engine::UserDefault::getInstance();
    // Written before grantFixed posts the result code, so a wheel reacting to the code finds the
    // mark. Only 0 becomes 1: a respin already at 2 must not fall back to "not yet started".
    if (prefs->getIntegerForKey(kWheelRespinPendingKey, 0) == 0) prefs->setIntegerForKey(kWheelRespinPendingKey, 1);
    grantFixed(38);
}

bool Iap_Manager::purchaseSpins(const char* productId) {
    // Entries 8 to 10. As in the other families, the result only tells whether the id belongs
    // here.
    const int product = familyMember(productId, 8);
    if (product >= 0) grantFixed(product);
    return product >= 0;
}

bool Iap_Manager::purchaseBoosts(const char* productId, int tier) {
    // Entries 11 to 13.
    const int product = familyMember(productId, 11);
    if (product >= 0) grantFixed(product, tier);
    return product >= 0;
}

bool Iap_Manager::purchaseTickets(const char* productId) {
    // Entries 14 to 16.
    const int product = familyMember(productId, 14);
    if (product >= 0) grantFixed(product);
    return product >= 0;
}

bool Iap_Manager::purchaseScratchBoosts(const char* productId) {
    // Entries 17 to 19.
    const int product = familyMember(productId, 17);
    if (product >= 0) grantFixed(product);
    return product >= 0;
}

bool Iap_Manager::purchaseScratchers(const char* productId) {
    // Entries 20 to 22.
    const int product = familyMember(productId, 20);
    if (product >= 0) grantFixed(product);
    return product >= 0;
}

void Iap_Manager::purchaseOfferSaledItems(const PendingPurchase& purchase) { grantPack(purchase); }

// Takes the same steps as an offer's pack, so a change in grantPack reaches both.
void Iap_Manager::purchaseWheelItems(const PendingPurchase& purchase) { grantPack(purchase); }

void Iap_Manager::purchaseFailed(const PendingPurchase& purchase) { LStoreManager::tellFailed(purchase); }

// Posts the code directly instead of going through grantFixed, so no price is booked and the
// pending mark is not written here.
void Iap_Manager::wheelRespinFromVideo() { CommonUtiles::checkNotification(kWheelRespinCode, nullptr); }

void Iap_Manager::grantJavaCredits(int row) {
    const JavaCreditPack* pack = javaCreditPackAt(row);
    // Null for a row outside the table; the method then ends without booking anything.
    if (pack == nullptr || _cData == nullptr) return;
    addCredit(pack->credits, kCreditAddFromPurchase, pack->price);
    purchaseEvent(pack->price, pack->credits, pack->label);
    saveUserInfo();
}

void Iap_Manager::grantJavaMonthlyCard() {
    if (_cData == nullptr) return;
    // Unlike the store's card in grantFixed, this one adds no scratch card and leaves the wheel
    // timer, mixCardPurchased and mixCreditsCard alone.
    addCredit(kMonthlyCardCredits, kCreditAddFromPurchase, kMonthlyCardPrice);
    purchaseEvent(kMonthlyCardPrice, kMonthlyCardCredits, "Monthly Card");
    _cData->monthlyCardStartDay = _cData->monthlyCardLastDay = today();
    saveUserInfo();
}

void Iap_Manager::grantJavaLizard() {
    if (_cData == nullptr) return;
    GameData& d = *_cData;
    // Read before the bank is emptied, as in grantFixed, but the credits are entered as a purchase
    // and not as lizard bank credits.
    const double bank = d.lizardBank;
    addCredit(bank, kCreditAddFromPurchase, kLizardBankPrice);
    purchaseEvent(kLizardBankPrice, bank, "Lizard Bank");
    d.lizardBank = 0;
    saveUserInfo();
    resultCode(kJavaLizardCode);
}

// ---- native methods ---------------------------------------------------------------------------

extern "C" JNIEXPORT void JNICALL Java_com_quenara_slots_AppActivity_IAPResponseCREDITS(JNIEnv*, jobject, jint index) {
    // A plain int is captured because a JNIEnv belongs to its own thread and must not be carried
    // to the main one.
    const int row = index;
    bridge::runOnMainThread([row] {
        // Refuses a bad row before LStoreManager hears of it, so it cannot be taken for a
        // completed purchase.
        if (javaCreditPackAt(row) == nullptr) {
            engine::log("IAPResponseCREDITS: no coin pack %d (0..%d); nothing granted", row, kJavaCreditPackCount - 1);
            return;
        }
        LStoreManager::sharedInstance()->onJavaPurchase(LStoreManager::JavaReport::Credits, row);
    });
}

extern "C" JNIEXPORT void JNICALL Java_com_quenara_slots_AppActivity_IAPResponseMonthlyCard(JNIEnv*, jobject) {
    // This report has no row; the 0 only fills the parameter.
    bridge::runOnMainThread([] { LStoreManager::sharedInstance()->onJavaPurchase(LStoreManager::JavaReport::MonthlyCard, 0); });
}

extern "C" JNIEXPORT void JNICALL Java_com_quenara_slots_AppActivity_IAPResponseLizard(JNIEnv*, jobject) {
    bridge::runOnMainThread([] { LStoreManager::sharedInstance()->onJavaPurchase(LStoreManager::JavaReport::LizardBank, 0); });
}

extern "C" JNIEXPORT void JNICALL Java_com_quenara_slots_AppActivity_IAPResponseFailed(JNIEnv*, jobject) {
    // The activity names no product here, so LStoreManager has to know itself which purchase
    // failed.
    bridge::runOnMainThread([] { LStoreManager::sharedInstance()->onJavaFailure(); });
}
