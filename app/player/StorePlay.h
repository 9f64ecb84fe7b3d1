#pragma once
// The headless player's side of the store and the Java activity, as `make run` plays them:
//
// - The activity as the player has it (installActivity): the analytics events and the country
//   code ("US") answered, the store page, the support e-mail and the URLs taken (and counted),
//   rewarded videos watched to the end (bridge::LocalAds, whose answer comes back through the
//   activity's native video callback), and the local store set to end every purchase by the
//   chosen outcome. Every other method of the activity is missing, so its calls are counted as
//   missed.
// - The first video button the player meets on a waiting popup (the results popup's double
//   button) is tapped once (onWaitingPopup, for SlotSession::onWaitingPopup); its reward counts.
// - The first trio offer's video button is tapped once, before the player buys (the offers'
//   own taps are OfferTaps.cpp's); every offer met is followed to its end, and takeLines tells
//   what came of each (a video's scratch card, a purchase, the free coins, a close).
// - The lizard bank is bought (buyLizardBank) and its answer waited for.
// - From the slot screen's menu (playSlotMenu): the settings popup, each line tapped where it is
//   (sounds off and on, music off and on, notifications on, sharing, restore, the information
//   page and its first address, the close), then the review prompt opened from the menu and rated.
//   A review prompt that a win brings up is put off by the player's taps (tapStoreWaitingPopup).
// - The VIP screens (StoreVipPlay.cpp): before the machine the lobby's VIP information is looked at
//   (the overview, its BENEFITS, the benefits table, BACK, the overview's close) and the VIP store
//   the lobby's shop button opens buys its default row; after the machine the shop is opened and
//   closed, and the purchase-cancel offer that follows is closed; a payer out of credits on the
//   slot screen buys the default row of the VIP store the spin button opens. Their lines go to
//   takeLines too.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bridge/PluginKit.h"
#include "engine/Ref.h"

namespace engine {
class Node;
}

class PlayerSession;
class ResultsShow;
class SlotSession;
class VipOfferLayer;
struct GameData;
struct PendingPurchase;

struct StorePlaySummary {
    int purchases = 0;          // GameData::purchaseTimes gained
    double dollarsBooked = 0;   // GameData::totalMoneySpent gained
    int videosRewarded = 0;
    int restoreRequests = 0;    // asked of the store
    bool reviewPutOff = false;  // a review prompt was answered "later" (its time is stored)
    std::map<std::string, int> javaCalls;  // answered calls by method name
    size_t missedCalls = 0;     // calls of methods the activity does not have
    size_t unfinishedTransactions = 0;
    int offersShown = 0;
    int offersBought = 0;
    int offersClosed = 0;         // without a purchase (or after a failed one)
    bool freeCoinsCollected = false;
    double vipPointsGained = 0;   // by the offers bought
    int scratchCardsGained = 0;   // by the offers bought and the videos
};

// The switches as the preference store holds them, "SfxOff 0, MusicOff 0, notification 1".
std::string storedSwitches();

class StorePlay {
public:
    explicit StorePlay(bridge::PluginOutcome outcome) : _outcome(outcome) {}
    ~StorePlay();
    StorePlay(const StorePlay&) = delete;
    StorePlay& operator=(const StorePlay&) = delete;

    // Before the player's start-up.
    void installActivity();
    // Taps the first video button met, once (the results popup's, and the first trio offer's);
    // true when it tapped.
    bool onWaitingPopup();
    // Lines about the offers and the VIP screens met since the last call.
    std::vector<std::string> takeLines();

    // Not empty: the video button did not take the tap (what took it instead).
    const std::string& videoMiss() const { return _videoMiss; }
    // Buys the lizard bank where the player is and waits for the answer, its grant and its save;
    // `line` says what came of it. False (with `line` saying why) when no answer came in time.
    bool buyLizardBank(PlayerSession& player, std::string& line);
    // The settings and the review prompt from the idle slot screen's menu, a line per step through
    // `say`, at the first call (the first machine); later calls do nothing. False (the session
    // failed, naming the step) when a tap does not land or a popup does not come or go.
    bool playSlotMenu(SlotSession& session, const std::function<void(const std::string&)>& say);
    // What the session came to: the record's purchases and money spent against their values at the
    // start, the videos, the activity's calls and the store's unfinished transactions.
    StorePlaySummary summary(const GameData& record, int purchasesAtStart, double spentAtStart) const;

    static const char* outcomeName(bridge::PluginOutcome outcome);

    // ---- the VIP screens ----
    // In the lobby, before the machine: the VIP information, then the store's default row bought
    // (unless `buy` is false: the player's progress cannot be saved). False (the session's error)
    // when a step could not be done.
    bool playLobbyBeforeMachine(SlotSession& session, bool buy);
    // Back in the lobby: the shop opened and closed, then the purchase-cancel offer closed.
    bool playLobbyAfterMachine(SlotSession& session);
    // "SAPPHIRE, 0 points": the record's VIP tier and points.
    static std::string vipStanding(const GameData& record);
    // "purchase Saled_Coin_Pack_5: +2,875,000 credits, +2,500 VIP points, +1 scratch card, $29.99
    // (local-1)": what a granted pack gave (the cards given and bought), under the id asked of the
    // store.
    static std::string grantLine(const std::string& productId, const PendingPurchase& granted);

private:
    // An offer followed from when it was seen until it is gone.
    struct WatchedOffer {
        const void* popup = nullptr;
        std::string name;
        bool freeCoins = false;
        bool collectedBefore = false;  // GameData::euCollect when it was seen
        long long startedBefore = 0;  // the purchase handling's last record when it was seen
        size_t storeAsksBefore = 0;
    };
    void watchOffers();
    void endOffer();
    // The VIP store on the slot screen: its default row's BUY tapped once; while its purchase waits,
    // nothing else is tapped; its line once it is answered. True when it tapped or waits.
    bool buyInSlotStore();
    // The store's default row bought and its answer, grant and save waited for, or its failure and
    // the purchase-cancel offer that follows; its line is kept.
    bool buyInStore(SlotSession& session, VipOfferLayer* store);
    // The line of a VIP store purchase started at record `number` once it has been answered, with
    // the VIP standing after a grant.
    std::string answerLine(long long number, const std::string& productId) const;
    // Frames until the closing VIP store has gone and the purchase-cancel offer its close opens on
    // the parent has come and gone (tapped away when it waits for the player).
    bool closeCancelOffer(SlotSession& session, engine::Node* parent);
    // A line of the VIP screens, after those of the offers that ended before it.
    void keepLine(const std::string& line) {
        watchOffers();
        _lines.push_back(line);
    }
    // Frames while the store's answer to a purchase is awaited (at most 600); false when none came.
    static bool awaitStoreAnswer(PlayerSession& player);

    bridge::PluginOutcome _outcome;
    std::map<std::string, int> _calls;
    bool _installed = false;
    bool _menuPlayed = false;
    bool _videoTapped = false;
    bool _videoCounted = false;
    const ResultsShow* _videoPopup = nullptr;
    int _videosRewarded = 0;
    std::string _videoMiss;
    enum class TrioVideo { NotTapped, Waiting, Done } _trioVideo = TrioVideo::NotTapped;
    int _scratchBeforeVideo = 0;
    WatchedOffer _watched;
    std::vector<std::string> _lines;
    int _offersShown = 0, _offersBought = 0, _offersClosed = 0;
    bool _freeCoinsCollected = false;
    double _vipPointsGained = 0;
    int _scratchCardsGained = 0;
    engine::RefPtr<engine::Ref> _slotStoreBoughtIn;
    long long _slotPurchase = 0;
    std::string _slotPurchaseId;
};
