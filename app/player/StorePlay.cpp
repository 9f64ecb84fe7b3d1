#include "app/player/StorePlay.h"

#include <cstdio>

#include "app/player/PlayerSession.h"
#include "app/player/PlayerTaps.h"
#include "bridge/JavaBridge.h"
#include "bridge/LocalAds.h"
#include "bridge/StorePlugin.h"
#include "catalogue/Helpers.h"
#include "catalogue/Tables.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/TestHarness.h"
#include "slot/features/ResultsShow.h"
#include "state/GameData.h"
#include "store/AdsManager.h"
#include "store/JavaActivity.h"
#include "store/LStoreManager.h"
#include "store/MixPanel.h"
#include "store/PurchaseRules.h"
#include "store/SpecialOfferLayer.h"
#include "store/TrioOfferLayer.h"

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

// The open offer popup (also while it closes), or null.
const engine::Node* openOffer() {
    if (TrioOfferLayer* trio = TrioOfferLayer::getInstance()) return trio;
    return SpecialOfferLayer::getInstance();
}

std::string offerName(const engine::Node* popup) {
    if (dynamic_cast<const TrioOfferLayer*>(popup)) return "the trio offer";
    const auto* offer = dynamic_cast<const SpecialOfferLayer*>(popup);
    switch (offer ? offer->kind : kOfferDouble) {
        case kOfferHappy: return "the happy-hour offer";
        case kOfferStarter: return "the starter offer";
        case kOfferFacebookLogin: return "the social-login offer";
        case kOfferPurchaseCancel: return "the purchase-cancel offer";
        case kOfferFreeBank: return "the free-coins offer";
        default: return "an offer";
    }
}

std::string dollars(double price) {
    char text[32];
    std::snprintf(text, sizeof text, "$%.2f", price);
    return text;
}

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
    watchOffers();
    // The first trio offer's video button, before its purchase.
    if (TrioOfferLayer* trio = TrioOfferLayer::getInstance();
        trio && !trio->closing && trio->purchaseNumber == 0 && _trioVideo == TrioVideo::NotTapped &&
        offerShownInFull(trio->popup)) {
        _trioVideo = TrioVideo::Waiting;
        _scratchBeforeVideo = _cData ? _cData->scratchCount : 0;
        return tapMenuItem(trio->videoButton, &_videoMiss);
    }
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

std::vector<std::string> StorePlay::takeLines() {
    watchOffers();
    std::vector<std::string> lines;
    lines.swap(_lines);
    return lines;
}

void StorePlay::watchOffers() {
    if (_trioVideo == TrioVideo::Waiting && _cData && _cData->scratchCount > _scratchBeforeVideo) {
        _trioVideo = TrioVideo::Done;
        ++_videosRewarded;
        ++_scratchCardsGained;
        _lines.push_back("video: +1 scratch card");
    }
    const engine::Node* open = openOffer();
    if (_watched.popup && open != _watched.popup) endOffer();
    if (open && !_watched.popup) {
        ++_offersShown;
        const auto* special = dynamic_cast<const SpecialOfferLayer*>(open);
        _watched = WatchedOffer{open, offerName(open), special && special->kind == kOfferFreeBank,
                                _cData && _cData->euCollect, LStoreManager::sharedInstance()->lastStarted(),
                                bridge::LocalStorePlugin::getInstance()->purchases().size()};
    }
}

void StorePlay::endOffer() {
    const WatchedOffer w = _watched;
    _watched = WatchedOffer{};
    if (w.freeCoins) {
        if (!w.collectedBefore && _cData && _cData->euCollect) {
            _freeCoinsCollected = true;
            _lines.push_back("free coins: +" + numberWithCommas(offerPacks[kOfferFreeBank][0].credits) + " credits");
        } else {
            _lines.push_back(w.name + ": nothing collected");
        }
        return;
    }
    LStoreManager* manager = LStoreManager::sharedInstance();
    const long long number = manager->lastStarted();
    if (number == w.startedBefore) {
        ++_offersClosed;
        _lines.push_back(w.name + " closed");
        return;
    }
    const std::vector<std::string>& asked = bridge::LocalStorePlugin::getInstance()->purchases();
    const std::string id = asked.size() > w.storeAsksBefore ? asked.back() : "?";
    const PendingPurchase* r = manager->book().find(number);
    if (r && r->state == PendingPurchase::State::Granted) {
        ++_offersBought;
        _vipPointsGained += r->vipPoints;
        _scratchCardsGained += r->scratchCards;
        std::string line = "purchase " + id + ": +" + numberWithCommas(r->credits) + " credits";
        if (r->vipPoints > 0) line += ", +" + numberWithCommas(r->vipPoints) + " VIP points";
        if (r->scratchCards > 0) line += ", +" + std::to_string(r->scratchCards) + " scratch cards";
        _lines.push_back(line + ", " + dollars(r->price) + " (" + r->transactionId + ")");
        return;
    }
    ++_offersClosed;
    const char* how = r ? "no answer from the store" : _outcome == bridge::PluginOutcome::Fail ? "failed" : "cancelled";
    _lines.push_back("purchase " + id + ": " + how + ", nothing granted; " + w.name + " closed");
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
    s.offersShown = _offersShown;
    s.offersBought = _offersBought;
    s.offersClosed = _offersClosed;
    s.freeCoinsCollected = _freeCoinsCollected;
    s.vipPointsGained = _vipPointsGained;
    s.scratchCardsGained = _scratchCardsGained;
    return s;
}
