/*
 * Plays the player's purchases, rewarded videos and slot-screen menu against a local store and a
 * local Java activity, and keeps the lines and totals that tell what came of them. The activity's
 * answers have to be installed before play starts, because the calls are counted by handlers that
 * point back at the StorePlay object. Offers are followed by polling: each look at the screen
 * compares the open popup with the one noted earlier, and an offer's result is worked out from
 * what changed in the purchase book and the record between the two. Menu steps and purchases
 * advance the game frame by frame until a condition holds or a limit runs out, and the first step
 * that fails ends the run. Numbers for the summary gather in the object and are joined at the end
 * with totals read from the store, the ads and the bridge.
 */
#include "app/player/StorePlay.h"

#include <cstdio>

#include "app/player/PlayerSession.h"
#include "app/player/PlayerTaps.h"
#include "app/player/SlotSession.h"
#include "bridge/JavaBridge.h"
#include "bridge/LocalAds.h"
#include "bridge/StorePlugin.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/Tables.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/TestHarness.h"
#include "engine/UserDefault.h"
#include "slot/GameControllerView.h"
#include "slot/features/ResultsShow.h"
#include "state/GameData.h"
#include "state/QDUserDefaults.h"
#include "store/AdsManager.h"
#include "store/AskReviewScene.h"
#include "store/JavaActivity.h"
#include "store/LStoreManager.h"
#include "store/MixPanel.h"
#include "store/PurchaseRules.h"
#include "store/SettingLayer.h"
#include "store/SpecialOfferLayer.h"
#include "store/TrioOfferLayer.h"

using namespace engine;
using bridge::LocalStorePlugin;

namespace {

// The analytics events and the other calls the activity answers (each is counted).
const struct {
    // Name and signature together are the key of a handler: registering and unregistering both
    // walk this table, so an entry added here is also taken away at the end.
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
    {"rateUSStatic", "()V"},
    {"sendEmail", "()V"},
    {"showURL", "(Ljava/lang/String;)V"},
};

// Kept apart from the table because its handler must return a string, while the table's handlers
// all return an empty value.
constexpr const char* kCountryMethod = "getCountryCode";
constexpr const char* kCountrySignature = "()Ljava/lang/String;";
// Product numbers count from 1 and the product arrays from 0, so number 8 is read at index 7.
constexpr int kLizardBankNumber = 8;  // buyIAP's number of "quenara_break_lizard"

// The open offer popup (also while it closes), or null.
const engine::Node* openOffer() {
    // The trio offer is asked for first, so if both kinds exist at once it is the one that gets
    // followed.
    if (TrioOfferLayer* trio = TrioOfferLayer::getInstance()) return trio;
    return SpecialOfferLayer::getInstance();
}

// A popup that is neither kind, or null, is treated as kOfferDouble, which has no case here and so
// ends as "an offer".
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

// Two decimals are always written: 5 gives "$5.00" and 29.99 gives "$29.99".
std::string dollars(double price) {
    char text[32];
    std::snprintf(text, sizeof text, "$%.2f", price);
    return text;
}
// The slot screen's drop-down menu entries the player taps.
constexpr int kMenuSettings = 4;
// Both entries are zero-based positions in the screen's menuItems, so their order there must match
// these numbers.
constexpr int kMenuRateUs = 5;
// The settings popup's lines by their tags.
constexpr int kLineInfo = 1, kLineNotifications = 2, kLineSharing = 3, kLineSounds = 4, kLineMusic = 5, kLineRestore = 6;

// Finds the first direct child of the wanted type, in child order. Grandchildren are not searched,
// and a null screen gives null.
template <typename T>
T* over(Node* screen) {
    if (!screen) return nullptr;
    for (Node* child : screen->getChildren())
        if (auto* t = dynamic_cast<T*>(child)) return t;
    return nullptr;
}

// The player's turn at the slot screen's menu, step by step.
class MenuPlay {
public:
    // The session is held by reference and must outlive this object; the report function is
    // copied.
    MenuPlay(SlotSession& session, const std::function<void(const std::string&)>& say) : _session(session), _say(say) {}

    // The order matters: the settings must be closed and the slot screen idle again before the
    // menu can be opened a second time for the review prompt. Every step returns false at once
    // when it fails, with the reason already passed to the session's player.
    bool run() {
        GameControllerView* screen = _session.screen();
        if (!screen) return fail("no slot screen");
        // The settings popup.
        if (!openEntry(kMenuSettings, "SETTINGS")) return false;
        SettingLayer* settings = nullptr;
        // The condition also stores the popup it finds, so the pointer is set once the wait has
        // succeeded.
        if (!waitFor([&] { return (settings = over<SettingLayer>(_session.screen())) != nullptr; }, 1, "the settings popup"))
            return false;
        seconds(1);  // it opens
        say("settings: opened from the slot screen's menu");
        AudioEngine* audio = AudioEngine::getInstance();
        // Each report reads the switch itself after the tap, so the line shows the state the tap
        // really led to rather than an expected one.
        if (!line(settings, kLineSounds, "SOUNDS")) return false;
        say(std::string("settings: sounds ") + (sfxOff ? "off" : "on") + " (" + storedSwitches() + ")");
        if (!line(settings, kLineSounds, "SOUNDS")) return false;
        say(std::string("settings: sounds ") + (sfxOff ? "off" : "on"));
        if (!line(settings, kLineMusic, "MUSIC")) return false;
        say(std::string("settings: music ") + (musicOff ? "off" : "on") + ", music playing: " +
            (audio->isBackgroundMusicPlaying() ? "yes" : "no"));
        if (!line(settings, kLineMusic, "MUSIC")) return false;
        // Kept in a variable because the wait below ends with the fade unscheduled, and the code
        // after it still has to know that there was one.
        const bool fading = screen->isScheduled(&GameControllerView::xFadeMusicAction);
        say(std::string("settings: music ") + (musicOff ? "off" : "on") +
            (fading ? ", the music restarts through the slot screen's fade" : ", no music restart"));
        if (fading && !waitFor([&] { return !screen->isScheduled(&GameControllerView::xFadeMusicAction); }, 5,
                               "the end of the music fade"))
            return false;
        if (fading) {
            char volume[96];
            std::snprintf(volume, sizeof volume, "settings: the fade has run, music volume %.1f, music playing: %s",
                          _session.record().musicVolume, audio->isBackgroundMusicPlaying() ? "yes" : "no");
            say(volume);
        }
        // Tapped only when the stored switch is off, since another tap on a switch that is on
        // could turn it off. A key that was never stored counts as off.
        if (!UserDefault::getInstance()->getBoolForKey("notification", false)) {
            if (!line(settings, kLineNotifications, "NOTIFICATIONS")) return false;
            say("settings: notifications on");
        }
        if (!line(settings, kLineSharing, "SHARING")) return false;
        say("settings: sharing (the support e-mail)");
        // The store's count is a running total, so only the difference belongs to this tap: 2
        // before and 3 after reports 1 request.
        const int restores = LocalStorePlugin::getInstance()->restoreCount();
        if (!line(settings, kLineRestore, "RESTORE PURCHASE")) return false;
        say("settings: restore purchases (" + std::to_string(LocalStorePlugin::getInstance()->restoreCount() - restores) +
            " request to the store)");
        if (!line(settings, kLineInfo, "INFO")) return false;
        // The link button is tested first, so the labels are looked at only once the page has been
        // built. Full opacity (255) of the last label means that the page has finished fading in.
        if (!waitFor([&] { return settings->linkButtons[0] && settings->infoLabels.back()->getOpacity() == 255; }, 5,
                     "the information page"))
            return false;
        say("settings: the information page");
        if (!tap(settings->linkButtons[0], "the information page's first address")) return false;
        say(std::string("settings: the first address opened: ") + SettingLayer::kLinks[0]);
        if (!tap(settings->closeButton, "the settings' close button")) return false;
        // Waiting for the popup to go is not enough: the slot screen must also be idle, or the
        // next tap on its menu button could come too early.
        if (!waitFor([&] { return !over<SettingLayer>(_session.screen()) && slotScreenIdle(); }, 3,
                     "the slot screen taking spins again after the settings"))
            return false;
        say("settings: closed, the slot screen's buttons are back; stored switches: " + storedSwitches());

        // The review prompt, from the menu, rated.
        if (!openEntry(kMenuRateUs, "RATE US")) return false;
        AskReviewScene* prompt = nullptr;
        // The pointer is set before waiting() is asked, and the && keeps a null prompt from being
        // used. A prompt that exists but does not yet wait for an answer keeps the loop going.
        if (!waitFor([&] { return (prompt = reviewPromptOver(_session.screen())) && prompt->waiting(); }, 2,
                     "the review prompt"))
            return false;
        if (!tap(prompt->rateButton, "the review prompt's rate button")) return false;
        if (!waitFor([&] { return !reviewPromptOver(_session.screen()) && slotScreenIdle(); }, 3,
                     "the slot screen taking spins again after the review prompt"))
            return false;
        say("review prompt: opened from the slot screen's menu, rated (the store page)");
        return true;
    }

private:
    // Records the failure with the session's player and hands back its result, so that a step can
    // end with "return fail(...)".
    bool fail(const std::string& why) { return _session.player().fail("the slot screen's menu: " + why); }
    void say(const std::string& line) { _say(line); }
    void seconds(double s) { _session.harness().stepSeconds(s); }

    // Steps frames until the condition holds. It is tested before the first frame, so one that
    // already holds costs no time, and again after each step before the clock is looked at, so a
    // popup that arrives on the last allowed frame still counts.
    bool waitFor(const std::function<bool()>& done, double seconds, const std::string& what) {
        // The limit is measured on the director's clock, so it is game time and not the time the
        // machine takes to run the frames.
        const double start = Director::getInstance()->getTotalTime();
        while (!done()) {
            if (Director::getInstance()->getTotalTime() - start > seconds) return fail(what + " did not come");
            _session.harness().step();
        }
        return true;
    }
    // A missing button and a button that does not take the tap both fail the run, but with
    // different reasons; for the second, tapMenuItem fills in what went wrong.
    bool tap(MenuItem* item, const std::string& what) {
        std::string miss;
        if (!item) return fail(what + " is not there");
        return tapMenuItem(item, &miss) || fail(what + ": " + miss);
    }
    // Tags start at 1 and the button list at 0: the restore line, tag 6, is lineButtons[5].
    bool line(SettingLayer* settings, int tag, const char* name) {
        return tap(settings->lineButtons[tag - 1], std::string("the settings' ") + name + " line");
    }
    // Opens the drop-down menu and taps an entry once the menu takes taps.
    bool openEntry(int entry, const char* name) {
        GameControllerView* screen = _session.screen();
        if (!tap(screen->menuButton, "the menu button")) return false;
        // The entry can be read only when the list is longer than its index: RATE US, index 5,
        // needs at least six items.
        if (!waitFor([&] { return screen->menuItems.size() > static_cast<size_t>(entry); }, 1, "the drop-down menu"))
            return false;
        seconds(0.6);  // it fades in, then takes taps
        return tap(screen->menuItems.at(entry), std::string("the menu's ") + name + " entry");
    }

    SlotSession& _session;
    std::function<void(const std::string&)> _say;
};

}  // namespace

// Reads the preferences and not the live sfxOff and musicOff, so it shows what was really saved.
// The notification switch is kept in UserDefault, the other two in QDUserDefaults.
std::string storedSwitches() {
    QDUserDefaults* defaults = QDUserDefaults::standardUserDefaults();
    char text[96];
    std::snprintf(text, sizeof text, "SfxOff %d, MusicOff %d, notification %d", defaults->boolForKey("SfxOff") ? 1 : 0,
                  defaults->boolForKey("MusicOff") ? 1 : 0,
                  UserDefault::getInstance()->getBoolForKey("notification", false) ? 1 : 0);
    return text;
}

// The "?" is reached only by a value outside the three outcomes.
const char* StorePlay::outcomeName(bridge::PluginOutcome outcome) {
    switch (outcome) {
        case bridge::PluginOutcome::Succeed: return "succeed";
        case bridge::PluginOutcome::Fail: return "fail";
        case bridge::PluginOutcome::Cancel: return "cancel";
    }
    return "?";
}

// The registered handlers hold a pointer to this object, so they must be removed before it goes.
// An object that never installed them leaves the bridge and the ads alone.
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
        // The handler captures its own copy of the name, which is the key its calls are counted
        // under.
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
    // The video's answer enters the game through the activity's native callback, so the game's own
    // reward code runs. This handler captures nothing from the object.
    ads->install(kAppActivityClass, [](int kind) {
        Java_com_quenara_slots_AppActivity_nativeRewardedVideoCallback(bridge::JavaBridge::getEnv(), nullptr, kind);
    });
    ads->setOutcome(bridge::VideoOutcome::Watched);
    bridge::LocalStorePlugin::getInstance()->setPurchaseOutcome(_outcome);
    _installed = true;
}

// Gives up after 600 frames. It also waits for reports still on their way, but the result depends
// on the purchase alone: reports left over at the limit do not make it false.
bool StorePlay::awaitStoreAnswer(PlayerSession& player) {
    LStoreManager* manager = LStoreManager::sharedInstance();
    for (int frame = 0; frame < 600 && (manager->purchaseWaiting() || manager->reportsWaiting() > 0); ++frame)
        player.harness().step();
    return !manager->purchaseWaiting();
}

bool StorePlay::onWaitingPopup() {
    // Must come before any tap: the offer's starting values have to be noted before a purchase
    // changes them, or the purchase would look like an older one.
    watchOffers();
    // The first trio offer's video button, before its purchase.
    if (TrioOfferLayer* trio = TrioOfferLayer::getInstance();
        trio && !trio->closing && trio->purchaseNumber == 0 && _trioVideo == TrioVideo::NotTapped &&
        offerShownInFull(trio->popup)) {
        // Set before the tap, so the button gets one try even if the tap misses.
        _trioVideo = TrioVideo::Waiting;
        // The count to beat: with 2 cards now, a later 3 shows that the video's card has arrived.
        _scratchBeforeVideo = _cData ? _cData->scratchCount : 0;
        return tapMenuItem(trio->videoButton, &_videoMiss);
    }
    if (buyInSlotStore()) return true;
    const ResultsShow* results = ResultsShow::mInstance;
    if (_videoTapped) {
        // The reward counts once, and only on the popup whose button was tapped. The separate null
        // test matters after a missed tap: _videoPopup is then null and would equal an absent
        // results popup.
        if (!_videoCounted && results == _videoPopup && results && results->isVideoRewarded()) {
            _videoCounted = true;
            ++_videosRewarded;
        }
        return false;
    }
    // Without a popup, or with one that is closing or whose button is missing or disabled, the try
    // is not used up and a later popup can still get it.
    if (!results || results->isClosing() || !results->doubleButton || !results->doubleButton->isEnabled()) return false;
    // One try: a tap the button does not take (something drawn over it) is kept as a miss.
    _videoTapped = true;
    if (!tapMenuItem(results->doubleButton, &_videoMiss)) return false;
    _videoPopup = results;
    return true;
}

std::vector<std::string> StorePlay::takeLines() {
    // Looks once more first, so an offer that has gone since the last look is included in the
    // lines handed out.
    watchOffers();
    std::vector<std::string> lines;
    lines.swap(_lines);
    return lines;
}

// Compares the screen with what was noted at the last call, so it has to be called often enough
// for a short-lived offer to be seen at all.
void StorePlay::watchOffers() {
    if (_trioVideo == TrioVideo::Waiting && _cData && _cData->scratchCount > _scratchBeforeVideo) {
        _trioVideo = TrioVideo::Done;
        ++_videosRewarded;
        ++_scratchCardsGained;
        _lines.push_back("video: +1 scratch card");
    }
    const engine::Node* open = openOffer();
    // The old offer is ended before a new one is noted, so when one popup has replaced another
    // between two calls, both are accounted for.
    if (_watched.popup && open != _watched.popup) endOffer();
    if (open && !_watched.popup) {
        ++_offersShown;
        const auto* special = dynamic_cast<const SpecialOfferLayer*>(open);
        // These values are the baseline endOffer compares with: whether the free coins were
        // already collected, the last purchase number and how many purchases the store had been
        // asked for.
        _watched = WatchedOffer{open, offerName(open), special && special->kind == kOfferFreeBank,
                                _cData && _cData->euCollect, LStoreManager::sharedInstance()->lastStarted(),
                                bridge::LocalStorePlugin::getInstance()->purchases().size()};
    }
}

void StorePlay::endOffer() {
    // The watch is copied and cleared first, so every return below leaves it ready for the next
    // offer.
    const WatchedOffer w = _watched;
    _watched = WatchedOffer{};
    if (w.freeCoins) {
        // Only a change from not collected to collected counts. If the flag was already set when
        // the offer was seen, nothing is credited to this offer.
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
    // An unchanged number means that no purchase was started while the offer was open: 3 before
    // and 3 now is a plain close, 3 before and 4 now is a purchase whose record is looked up
    // below.
    if (number == w.startedBefore) {
        ++_offersClosed;
        _lines.push_back(w.name + " closed");
        return;
    }
    const std::vector<std::string>& asked = bridge::LocalStorePlugin::getInstance()->purchases();
    // The last id is used only if the store was asked since the offer was seen: 2 requests before
    // and 3 now gives the third, still 2 gives "?".
    const std::string id = asked.size() > w.storeAsksBefore ? asked.back() : "?";
    const PendingPurchase* r = manager->book().find(number);
    if (r && r->state == PendingPurchase::State::Granted) {
        ++_offersBought;
        _vipPointsGained += r->vipPoints;
        _scratchCardsGained += r->scratchCards + r->freeScratchCards;
        _lines.push_back(grantLine(id, *r));
        return;
    }
    // A purchase that was not granted counts as a close. Free-coins offers return earlier and
    // count as neither bought nor closed, so those two counts need not add up to the offers shown.
    ++_offersClosed;
    // A record that is still there without a grant means that the store has not answered. With the
    // record gone, the chosen outcome tells a failure from a cancel.
    const char* how = r ? "no answer from the store" : _outcome == bridge::PluginOutcome::Fail ? "failed" : "cancelled";
    _lines.push_back("purchase " + id + ": " + how + ", nothing granted; " + w.name + " closed");
}

// Parts that are zero are left out, and bought and free cards are added together: 2 bought and 1
// free read "+3 scratch cards".
std::string StorePlay::grantLine(const std::string& productId, const PendingPurchase& r) {
    std::string line = "purchase " + productId + ": +" + numberWithCommas(r.credits) + " credits";
    if (r.vipPoints > 0) line += ", +" + numberWithCommas(r.vipPoints) + " VIP points";
    if (const int cards = r.scratchCards + r.freeScratchCards; cards > 0)
        line += ", +" + std::to_string(cards) + (cards == 1 ? " scratch card" : " scratch cards");
    return line + ", " + dollars(r.price) + " (" + r.transactionId + ")";
}

// True means that the purchase ran to an answer, so a failed or cancelled one also returns true,
// with nothing granted in its line.
bool StorePlay::buyLizardBank(PlayerSession& player, std::string& line) {
    const std::string id = iapProductIds[kLizardBankNumber - 1];
    GameData& d = player.record();
    // The gain is measured on the record itself: 1,000 credits before and 51,000 after are
    // reported as +50,000.
    const double before = d.credits;
    LStoreManager* manager = LStoreManager::sharedInstance();
    if (!AdsManager::buyIAP(kLizardBankNumber, PurchaseScreen::Lobby)) {
        line = "purchase " + id + ": not started";
        return false;
    }
    // Taken before frames are stepped, so it stays this purchase's number even if another one
    // starts during the wait.
    const long long number = manager->lastStarted();
    if (!awaitStoreAnswer(player)) {
        line = "purchase " + id + ": the store did not answer";
        return false;
    }
    // The record this purchase made (gone when it failed or was cancelled).
    const PendingPurchase* granted = manager->book().find(number);
    // A record that exists but was not granted is handled like a missing one.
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

bool StorePlay::playSlotMenu(SlotSession& session, const std::function<void(const std::string&)>& say) {
    if (_menuPlayed) return true;
    // Set before the run, so the menu is played at most once even if a step fails; a later call
    // then just returns true.
    _menuPlayed = true;
    return MenuPlay(session, say).run();
}

// Purchases and dollars are differences from the starting values: 5 purchases now and 3 at the
// start give 2. The other numbers are this object's counters or totals read as they stand, so it
// can be called without changing anything.
StorePlaySummary StorePlay::summary(const GameData& record, int purchasesAtStart, double spentAtStart) const {
    StorePlaySummary s;
    s.purchases = record.purchaseTimes - purchasesAtStart;
    s.dollarsBooked = record.totalMoneySpent - spentAtStart;
    s.videosRewarded = _videosRewarded;
    s.javaCalls = _calls;
    const size_t videos = bridge::LocalAds::getInstance()->requests().size();
    // Video requests are counted by LocalAds and not by the handlers above, so they are added
    // here. With no requests there is no entry, like any other method that was never called.
    if (videos > 0) s.javaCalls[bridge::LocalAds::kVideoMethod] = static_cast<int>(videos);
    s.missedCalls = bridge::JavaBridge::getInstance().missedCallCount();
    s.unfinishedTransactions = bridge::LocalStorePlugin::getInstance()->unfinishedTransactions().size();
    s.offersShown = _offersShown;
    s.offersBought = _offersBought;
    s.offersClosed = _offersClosed;
    s.freeCoinsCollected = _freeCoinsCollected;
    s.vipPointsGained = _vipPointsGained;
    s.scratchCardsGained = _scratchCardsGained;
    s.restoreRequests = bridge::LocalStorePlugin::getInstance()->restoreCount();
    // The reminder time doubles as the flag: a value above zero means that a "later" answer has
    // been stored.
    s.reviewPutOff = QDUserDefaults::standardUserDefaults()->doubleForKey(AskReviewScene::kReminderKey) > 0;
    return s;
}
