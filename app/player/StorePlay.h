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
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bridge/PluginKit.h"

class PlayerSession;
class ResultsShow;
class SlotSession;
struct GameData;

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
    // Lines about the offers met since the last call.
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
};
