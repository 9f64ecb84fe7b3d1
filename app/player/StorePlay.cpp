#include "app/player/StorePlay.h"

#include <cstdio>

#include "app/player/PlayerSession.h"
#include "app/player/PlayerTaps.h"
#include "bridge/JavaBridge.h"
#include "bridge/LocalAds.h"
#include "bridge/StorePlugin.h"
#include "catalogue/Helpers.h"
#include "engine/MenuItem.h"
#include "engine/TestHarness.h"
#include "slot/features/ResultsShow.h"
#include "state/GameData.h"
#include "store/AdsManager.h"
#include "store/JavaActivity.h"
#include "store/LStoreManager.h"
#include "store/MixPanel.h"
#include "store/PurchaseRules.h"

namespace {

// The analytics events the activity answers (each is counted).
const struct {
    const char* method;
    const char* signature;
} kAnalytics[] = {
    {"logBuyIapEvent", MixPanel::kBuyIapSignature},
    {"logRegistrationEvent", MixPanel::kRegistrationSignature},
    {"logLevelUpEvent", MixPanel::kLevelUpSignature},
    {"logSessionEndEvent", MixPanel::kSessionEndSignature},
    {"logFriendsShareEvent", MixPanel::kFriendsShareSignature},
    {"logFriendsInviteEvent", MixPanel::kFriendsInviteSignature},
    {"logFriendsGiftEvent", MixPanel::kFriendsGiftSignature},
};

constexpr const char* kCountryMethod = "getCountryCode";
constexpr const char* kCountrySignature = "()Ljava/lang/String;";
constexpr int kLizardBankNumber = 8;  // buyIAP's number of "quenara_break_lizard"

}  // namespace

const char* StorePlay::outcomeName(bridge::PluginOutcome outcome) {
    switch (outcome) {
        case bridge::PluginOutcome::Succeed: return "succeed";
        case bridge::PluginOutcome::Fail: return "fail";
        case bridge::PluginOutcome::Cancel: return "cancel";
    }
    return "?";
}

StorePlay::~StorePlay() {
    if (!_installed) return;
    bridge::JavaBridge& java = bridge::JavaBridge::getInstance();
    for (const auto& a : kAnalytics) java.unregisterStaticMethod(kAppActivityClass, a.method, a.signature);
    java.unregisterStaticMethod(kAppActivityClass, kCountryMethod, kCountrySignature);
    bridge::LocalAds::getInstance()->reset();
}

void StorePlay::installActivity() {
    bridge::JavaBridge& java = bridge::JavaBridge::getInstance();
    for (const auto& a : kAnalytics) {
        const std::string name = a.method;
        java.registerStaticMethod(kAppActivityClass, a.method, a.signature, [this, name](const bridge::JavaCall&) {
            ++_calls[name];
            return bridge::JavaValue();
        });
    }
    java.registerStaticMethod(kAppActivityClass, kCountryMethod, kCountrySignature, [this](const bridge::JavaCall&) {
        ++_calls[kCountryMethod];
        return bridge::JavaValue(std::string("US"));
    });
    bridge::LocalAds* ads = bridge::LocalAds::getInstance();
    ads->reset();
    ads->install(kAppActivityClass, [](int kind) {
        Java_com_quenara_slots_AppActivity_nativeRewardedVideoCallback(bridge::JavaBridge::getEnv(), nullptr, kind);
    });
    ads->setOutcome(bridge::VideoOutcome::Watched);
    bridge::LocalStorePlugin::getInstance()->setPurchaseOutcome(_outcome);
    _installed = true;
}

bool StorePlay::onWaitingPopup() {
    const ResultsShow* results = ResultsShow::mInstance;
    if (_videoTapped) {
        if (!_videoCounted && results == _videoPopup && results && results->isVideoRewarded()) {
            _videoCounted = true;
            ++_videosRewarded;
        }
        return false;
    }
    if (!results || results->isClosing() || !results->doubleButton || !results->doubleButton->isEnabled()) return false;
    // One try: a tap the button does not take (something drawn over it) is kept as a miss.
    _videoTapped = true;
    if (!tapMenuItem(results->doubleButton, &_videoMiss)) return false;
    _videoPopup = results;
    return true;
}

bool StorePlay::buyLizardBank(PlayerSession& player, std::string& line) {
    const std::string id = iapProductIds[kLizardBankNumber - 1];
    GameData& d = player.record();
    const double before = d.credits;
    LStoreManager* manager = LStoreManager::sharedInstance();
    if (!AdsManager::buyIAP(kLizardBankNumber, PurchaseScreen::Lobby)) {
        line = "purchase " + id + ": not started";
        return false;
    }
    const long long number = manager->lastStarted();
    for (int frame = 0; frame < 600 && (manager->purchaseWaiting() || manager->reportsWaiting() > 0); ++frame)
        player.harness().step();
    if (manager->purchaseWaiting()) {
        line = "purchase " + id + ": the store did not answer";
        return false;
    }
    // The record this purchase made (gone when it failed or was cancelled).
    const PendingPurchase* granted = manager->book().find(number);
    if (granted && granted->state != PendingPurchase::State::Granted) granted = nullptr;
    if (granted == nullptr) {
        line = "purchase " + id + ": " + (_outcome == bridge::PluginOutcome::Fail ? "failed" : "cancelled") +
               ", nothing granted";
        return true;
    }
    const std::string transaction = granted->transactionId;
    char price[32];
    std::snprintf(price, sizeof price, "$%.2f", productGrants[kLizardBankNumber - 1].price);
    line = "purchase " + id + ": +" + numberWithCommas(d.credits - before) + " credits, " + price + " (" + transaction + ")";
    // The save reaches the server, then the store is told the purchase is finished.
    if (!player.finishProfileUploads()) return false;
    player.harness().step(3);
    return true;
}

StorePlaySummary StorePlay::summary(const GameData& record, int purchasesAtStart, double spentAtStart) const {
    StorePlaySummary s;
    s.purchases = record.purchaseTimes - purchasesAtStart;
    s.dollarsBooked = record.totalMoneySpent - spentAtStart;
    s.videosRewarded = _videosRewarded;
    s.javaCalls = _calls;
    const size_t videos = bridge::LocalAds::getInstance()->requests().size();
    if (videos > 0) s.javaCalls[bridge::LocalAds::kVideoMethod] = static_cast<int>(videos);
    s.missedCalls = bridge::JavaBridge::getInstance().missedCallCount();
    s.unfinishedTransactions = bridge::LocalStorePlugin::getInstance()->unfinishedTransactions().size();
    return s;
}
