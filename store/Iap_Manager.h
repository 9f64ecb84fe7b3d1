#pragma once
// The completions of the purchase handling: what each product grants, in its own order of
// steps (PurchaseRules.h), through the credits ledger, the item and VIP-point services and the
// preference store, then the purchase event, the profile upload (saveUserInfo right after every
// grant) and, last, the result code under "purchase" (CommonUtiles::checkNotification) that
// open screens poll. LStoreManager calls them for the record it grants; they tell no screen
// themselves (LStoreManager tells the record's own screen afterwards), except that the monthly
// card, which no screen starts, closes an open VIP store.
//
// The Java activity reports purchases it completed itself through the native methods at the end
// of this file. They may come on the Java thread: each hands its copied arguments to the main
// thread (bridge::runOnMainThread), where LStoreManager takes the report the next frame.
#include "bridge/Jni.h"
#include "store/PendingPurchase.h"

// The daily wheel's respin waiting for its doubled spin (preference, int): 0 none, 1 bought and
// not yet started, 2 started or watched. Only the wheel clears it, once the doubled spin is paid.
inline constexpr const char* kWheelRespinPendingKey = "WHEEL_NEW_RESPIN_PENDING";

class Iap_Manager {
public:
    // ---- the store's fixed products ----
    static void purchase6250k();  // "quenara_coin_pack6": 30,000,000 credits, 99.99, code 1
    static void purchase2500k();  // "quenara_coin_pack5"
    static void purchase750k();   // "quenara_coin_pack4"
    static void purchase300k();   // "quenara_coin_pack3"
    static void purchase140k();   // "quenara_coin_pack2"
    static void purchase50k();    // "quenara_coin_pack1": 125,000 credits, 1.99, code 6
    // "quenara_break_lizard": the lizard bank's credits (kCreditAddFromLizardBank, 2.99), the
    // bank emptied; no result code.
    static void purchaseLizard();
    static void purchasePromoCoinPack5();
    static void purchasePromoCoinPack4();
    static void purchasePromoCoinPack3();
    static void purchasePromoCoinPack2();
    static void purchasePromoCoinPack1();
    static void purchaseDealWeek();
    static void purchasePromoScratch1();
    static void purchasePromoScratch2();
    static void purchasePromoScratch3();
    static void purchasePromoSpin1();
    static void purchasePromoSpin2();
    static void purchasePromoSpin3();
    static void purchasePromoTicket1();
    static void purchasePromoTicket2();
    static void purchasePromoTicket3();
    // "quenara_monthly_card_1": 5,000,000 credits at 4.99, one scratch card, the daily wheel's
    // timer ("LAST_WHEEL_NEW_TIME") now, the card's purchase flag and credits, its first and last
    // day today; result code 0. An open VIP store then closes (VipOfferLayer::purchasedVIP).
    static void purchaseMonthlyCard();
    // "wheel_new_respin": books 1.99, marks the daily wheel's respin pending
    // (kWheelRespinPendingKey), saves; result code 38. No event.
    static void purchaseWheelRespin();

    // ---- families: the id is one of three members; false (nothing granted) for another id ----
    static bool purchaseSpins(const char* productId);
    // tier: the "TIER" the boost leaves (the same when a grant is made again); 0: the stored
    // "TIER" (default 1) plus the boost.
    static bool purchaseBoosts(const char* productId, int tier = 0);
    static bool purchaseTickets(const char* productId);
    static bool purchaseScratchBoosts(const char* productId);
    static bool purchaseScratchers(const char* productId);

    // ---- screens' packs: the record's own grant (PendingPurchase.h) ----
    static void purchaseOfferSaledItems(const PendingPurchase& purchase);
    static void purchaseWheelItems(const PendingPurchase& purchase);

    // A failed or cancelled purchase: nothing is granted; the record's own screen closes.
    static void purchaseFailed(const PendingPurchase& purchase);

    // The daily wheel's free respin for a watched video: result code 38 and nothing else (a
    // video is not a purchase).
    static void wheelRespinFromVideo();

    // ---- the Java activity's reports, on the main thread ----
    // Row 0..6 of javaCreditPacks: its credits at its price (kCreditAddFromPurchase), the event.
    static void grantJavaCredits(int row);
    // 5,000,000 credits at 4.99, the event, the card's first and last day today.
    static void grantJavaMonthlyCard();
    // The lizard bank's credits (kCreditAddFromPurchase, 2.99), the bank emptied; result code 7.
    static void grantJavaLizard();

    // The "TIER" a boost of the given size leaves now: the stored value (default 1) plus it.
    static int tierAfterBoost(int boost);
};

// The Java activity's purchase reports (class AppActivity). A row outside 0..6 is refused
// (logged).
extern "C" {
JNIEXPORT void JNICALL Java_com_quenara_slots_AppActivity_IAPResponseCREDITS(JNIEnv* env, jobject thiz, jint index);
JNIEXPORT void JNICALL Java_com_quenara_slots_AppActivity_IAPResponseMonthlyCard(JNIEnv* env, jobject thiz);
JNIEXPORT void JNICALL Java_com_quenara_slots_AppActivity_IAPResponseLizard(JNIEnv* env, jobject thiz);
JNIEXPORT void JNICALL Java_com_quenara_slots_AppActivity_IAPResponseFailed(JNIEnv* env, jobject thiz);
}
