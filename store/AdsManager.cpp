#include "store/AdsManager.h"

#include <map>
#include <utility>

#include "bridge/JavaBridge.h"
#include "store/JavaActivity.h"

namespace {

struct Target {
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

void callVoid(const char* method, const char* signature) {
    if (!bridge::JavaBridge::getStaticMethodInfo(kAppActivityClass, method, signature)) return;
    bridge::JavaBridge::callStaticVoidMethod(kAppActivityClass, method, signature);
}

}  // namespace

void AdsManager::showChartboost() { callVoid("showChartBoostStatic", "()V"); }

void AdsManager::sendEmail() { callVoid("sendEmail", "()V"); }

bool AdsManager::showRewardVideo(int kind) {
    auto it = targets().find(kind);
    pending()[kind] = it != targets().end() ? it->second.owner : nullptr;
    if (bridge::JavaBridge::getStaticMethodInfo(kAppActivityClass, "showRewardVideoStatic", "(I)V"))
        bridge::JavaBridge::callStaticVoidMethod(kAppActivityClass, "showRewardVideoStatic", "(I)V", kind);
    return true;
}

void AdsManager::RewardVideoCallback(int kind) {
    auto p = pending().find(kind);
    if (p == pending().end()) return;
    const void* asker = p->second;
    pending().erase(p);
    auto t = targets().find(kind);
    if (asker == nullptr || t == targets().end() || t->second.owner != asker || !t->second.deliver) return;
    std::function<void()> deliver = t->second.deliver;
    deliver();
}

void AdsManager::setRewardVideoTarget(int kind, const void* owner, std::function<void()> deliver) {
    targets()[kind] = Target{owner, std::move(deliver)};
}

void AdsManager::clearRewardVideoTarget(int kind, const void* owner) {
    auto t = targets().find(kind);
    if (t != targets().end() && t->second.owner == owner) targets().erase(t);
    auto p = pending().find(kind);
    if (p != pending().end() && p->second == owner) pending().erase(p);
}

void AdsManager::resetRewardVideos() {
    targets().clear();
    pending().clear();
}
