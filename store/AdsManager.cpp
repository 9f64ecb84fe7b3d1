/*
 * Forwards advert, rating, mail and web requests to static methods of the Java activity and
 * purchases to LStoreManager, and delivers the rewards of videos. A screen registers a target for
 * a video kind, showRewardVideo notes that target's owner as the asker, and the later callback
 * delivers only if the same owner is still registered. The two maps behind this have no lock, so
 * the Java callback is passed to the main thread before it touches them.
 */
#include "store/AdsManager.h"

#include <map>
#include <utility>

#include "bridge/JavaBridge.h"
#include "bridge/NativeCallbacks.h"
#include "catalogue/Rules.h"
#include "engine/Log.h"
#include "store/JavaActivity.h"
#include "store/LStoreManager.h"

namespace {

constexpr const char* kVideoMethod = "showRewardVideoStatic";
constexpr const char* kVideoSignature = "(I)V";

struct Target {
    // An identity only: it is compared and never dereferenced.
    const void* owner = nullptr;
    std::function<void()> deliver;
};

std::map<int, Target>& targets() {
    static std::map<int, Target> t;
    return t;
}

// Kind -> the owner that asked for the video still to come.
std::map<int, const void*>& pending() {
    static std::map<int, const void*> p;
    return p;
}

bool knownKind(int kind) { return kind >= 0 && kind < kRewardVideoKindCount; }

bool hasMethod(const char* method, const char* signature) {
    return bridge::JavaBridge::getStaticMethodInfo(kAppActivityClass, method, signature);
}

// A method the activity does not have is not called (the bridge counts the attempt as missed).
template <typename... Args>
void callVoid(const char* method, const char* signature, const Args&... args) {
    bridge::JavaBridge::callStaticVoidMethod(kAppActivityClass, method, signature, args...);
}

}  // namespace

std::string AdsManager::getCountrycode() {
    // "" when the activity has no such method.
    return bridge::JavaBridge::callStaticStringMethod(kAppActivityClass, "getCountryCode", "()Ljava/lang/String;");
}

void AdsManager::showChartboost() { callVoid("showChartBoostStatic", "()V"); }

void AdsManager::showAdmobInterstitial() { callVoid("showAdmobInterstitialStatic", "()V"); }

void AdsManager::rateUS() { callVoid("rateUSStatic", "()V"); }

void AdsManager::sendEmail() { callVoid("sendEmail", "()V"); }

void AdsManager::showURL(const char* url) {
    if (url == nullptr) return;
    callVoid("showURL", "(Ljava/lang/String;)V", url);
}

// True means that the activity has the method to show a video; it does not tell whether one is
// loaded.
bool AdsManager::isVideoAvailable() { return hasMethod(kVideoMethod, kVideoSignature); }

bool AdsManager::showRewardVideo(int kind) {
    if (!knownKind(kind)) {
        engine::log("AdsManager: no rewarded video of kind %d", kind);
        return false;
    }
    if (!isVideoAvailable()) return false;
    auto it = targets().find(kind);
    // Noted before the Java call, so the callback finds it however soon it comes. There is one
    // entry per kind: a second request before the first callback replaces the asker. Without a
    // target the owner is null, and the callback then delivers nothing.
    pending()[kind] = it != targets().end() ? it->second.owner : nullptr;
    bridge::JavaBridge::callStaticVoidMethod(kAppActivityClass, kVideoMethod, kVideoSignature, kind);
    return true;
}

void AdsManager::RewardVideoCallback(int kind) {
    if (!knownKind(kind)) {
        engine::log("AdsManager: a rewarded video of unknown kind %d is ignored", kind);
        return;
    }
    auto p = pending().find(kind);
    if (p == pending().end()) return;
    const void* asker = p->second;
    // Erased before delivery, so a repeated callback for the same request finds no entry and pays
    // nothing.
    pending().erase(p);
    auto t = targets().find(kind);
    if (asker == nullptr || t == targets().end() || t->second.owner != asker || !t->second.deliver) return;
    // Called through a copy, because the function may set or clear its own target and so destroy
    // the stored one while it runs.
    std::function<void()> deliver = t->second.deliver;
    deliver();
}

void AdsManager::setRewardVideoTarget(int kind, const void* owner, std::function<void()> deliver) {
    targets()[kind] = Target{owner, std::move(deliver)};
}

void AdsManager::clearRewardVideoTarget(int kind, const void* owner) {
    auto t = targets().find(kind);
    // The owner test keeps a screen that closes late from removing the target its successor has
    // already registered for the same kind.
    if (t != targets().end() && t->second.owner == owner) targets().erase(t);
    auto p = pending().find(kind);
    // Dropped as well, or a new owner created at the same address could be given the old one's
    // reward.
    if (p != pending().end() && p->second == owner) pending().erase(p);
}

void AdsManager::resetRewardVideos() {
    targets().clear();
    pending().clear();
}

// ---- purchases ----------------------------------------------------------------------------------

bool AdsManager::buyIAP(int number, PurchaseScreen screen) {
    const char* id = iapProductIdForNumber(number);
    if (id == nullptr) {
        engine::log("AdsManager: no store product number %d (1..%d)", number, kIapProductCount);
        return false;
    }
    PendingPurchase purchase;
    purchase.productId = id;
    purchase.screen = screen;
    return LStoreManager::sharedInstance()->buyProduct(purchase);
}

bool AdsManager::buySaledItem(const PendingPurchase& purchase) { return LStoreManager::sharedInstance()->buyProduct(purchase); }

bool AdsManager::buySaledItem(const std::string& productId) {
    std::string id = productId;
    return LStoreManager::sharedInstance()->buyProduct(id);
}

void AdsManager::restoreIAP() { LStoreManager::sharedInstance()->restore(); }

// The exported name spells the Java package, class and method, so a rename on either side breaks
// the link.
extern "C" JNIEXPORT void JNICALL Java_com_quenara_slots_AppActivity_nativeRewardedVideoCallback(JNIEnv*, jobject,
                                                                                                  jint kind) {
    // Captured by value, since the task may run after this call has returned.
    const int k = kind;
    bridge::runOnMainThread([k] { AdsManager::RewardVideoCallback(k); });
}
