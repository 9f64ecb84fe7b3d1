#pragma once
// The bridge to the app's Java activity for ads, rewarded videos, the store page, the support
// e-mail, URLs and the country code (static operations calling static methods of
// kAppActivityClass through bridge::JavaBridge; a method the activity does not have is skipped),
// and the entry of every purchase (buyIAP, buySaledItem, restoreIAP, handed to LStoreManager).
//
// Rewarded videos: a screen that pays a watched video registers itself as the target of its
// video kind while it is open. showRewardVideo remembers the target registered when the video was
// asked for; the activity's result (nativeRewardedVideoCallback, handed to the main thread) is
// delivered only to that same target, once, and only while it is still open; a result that
// nobody asked for, one of another kind, one whose screen has closed in the meantime, or a kind
// outside 0..8 is ignored.
#include <functional>
#include <string>

#include "bridge/Jni.h"
#include "store/PendingPurchase.h"

// The kinds of rewarded videos (echoed back by the activity).
enum RewardVideoKind : int {
    kRewardVideoLobby = 0,
    kRewardVideoScratch = 1,
    kRewardVideoScratchOffer = 2,
    kRewardVideoTrioOffer = 3,
    kRewardVideoFreeWheel = 4,
    kRewardVideoDoubleWheelWin = 5,
    kRewardVideoDoubleGame = 6,
    kRewardVideoWheelPopup = 7,
    kRewardVideoResults = 8,
};
constexpr int kRewardVideoKindCount = 9;

class AdsManager {
public:
    // ---- calls into the activity ----
    // "getCountryCode" "()Ljava/lang/String;": the device's country code; "" when the activity
    // lacks the method.
    static std::string getCountrycode();
    // "showChartBoostStatic" "()V": an interstitial ad of the Chartboost network.
    static void showChartboost();
    // "showAdmobInterstitialStatic" "()V": an AdMob interstitial ad.
    static void showAdmobInterstitial();
    // "rateUSStatic" "()V": the app's store page.
    static void rateUS();
    // "sendEmail" "()V": the support e-mail.
    static void sendEmail();
    // "showURL" "(Ljava/lang/String;)V": the URL in the system's browser (null: nothing).
    static void showURL(const char* url);
    // "showRewardVideoStatic" "(I)V": a rewarded video of the kind. False, asking nothing, when
    // the activity has no video method or the kind is outside 0..8.
    static bool showRewardVideo(int kind);
    // Whether a rewarded video can be shown: the activity has its video method.
    static bool isVideoAvailable();

    // The activity's result: a video of the kind was watched (main thread).
    static void RewardVideoCallback(int kind);

    // ---- kept for their callers; they do nothing ----
    static void sendJackpotPush(double amount) {}
    static void updateProfile() {}
    static void registerTournamentChannel() {}
    static void registerChannel() {}
    static void registerScratchBonusNotification() {}
    static void shareGameWithId(const char* id, const char* text) {}

    // ---- purchases ----
    // Buys the store's fixed product number 1..39 (entry number - 1 of iapProductIds) for the
    // screen. False, starting nothing, for a number outside 1..39 (logged) or while another
    // purchase waits for the store.
    static bool buyIAP(int number, PurchaseScreen screen = PurchaseScreen::None);
    // Buys a screen's pack (PendingPurchase.h). False when nothing was started.
    static bool buySaledItem(const PendingPurchase& purchase);
    // Buys a fixed product by its id; an id that is not one of the store's fixed products needs
    // its pack's grant (the form above) and is refused here.
    static bool buySaledItem(const std::string& productId);
    // Asks the store to restore earlier purchases (nothing is granted for them).
    static void restoreIAP();

    // ---- reward video targets ----
    // The target of a kind's video result: an owner token (the screen) and what to do for it.
    static void setRewardVideoTarget(int kind, const void* owner, std::function<void()> deliver);
    // Removes the owner's registration (its screen closes); a pending video for it is dropped.
    static void clearRewardVideoTarget(int kind, const void* owner);
    // Forgets every registration and pending video (tests).
    static void resetRewardVideos();
};

// The activity's native rewarded-video result. It may come on the Java thread: the kind is
// handed to the main thread, where AdsManager::RewardVideoCallback takes it the next frame.
extern "C" JNIEXPORT void JNICALL Java_com_quenara_slots_AppActivity_nativeRewardedVideoCallback(JNIEnv* env, jobject thiz,
                                                                                                  jint kind);
