#pragma once
// The headless player's side of the store and the Java activity, as `make run` plays them:
//
// - The activity as the player has it (installActivity): the analytics events and the country
//   code ("US") answered, rewarded videos watched to the end (bridge::LocalAds, whose answer
//   comes back through the activity's native video callback), and the local store set to end
//   every purchase by the chosen outcome. Every other method of the activity is missing, so its
//   calls are counted as missed.
// - The first video button the player meets on a waiting popup (the results popup's double
//   button) is tapped once (onWaitingPopup, for SlotSession::onWaitingPopup); its reward counts.
// - The lizard bank is bought (buyLizardBank) and its answer waited for.
#include <map>
#include <string>

#include "bridge/PluginKit.h"

class PlayerSession;
class ResultsShow;
struct GameData;

struct StorePlaySummary {
    int purchases = 0;          // GameData::purchaseTimes gained
    double dollarsBooked = 0;   // GameData::totalMoneySpent gained
    int videosRewarded = 0;
    std::map<std::string, int> javaCalls;  // answered calls by method name
    size_t missedCalls = 0;     // calls of methods the activity does not have
    size_t unfinishedTransactions = 0;
};

class StorePlay {
public:
    explicit StorePlay(bridge::PluginOutcome outcome) : _outcome(outcome) {}
    ~StorePlay();
    StorePlay(const StorePlay&) = delete;
    StorePlay& operator=(const StorePlay&) = delete;

    // Before the player's start-up.
    void installActivity();
    // Taps the first video button met, once; true when it tapped.
    bool onWaitingPopup();
    // Not empty: the video button did not take the tap (what took it instead).
    const std::string& videoMiss() const { return _videoMiss; }
    // Buys the lizard bank where the player is and waits for the answer, its grant and its save;
    // `line` says what came of it. False (with `line` saying why) when no answer came in time.
    bool buyLizardBank(PlayerSession& player, std::string& line);
    // What the session came to: the record's purchases and money spent against their values at the
    // start, the videos, the activity's calls and the store's unfinished transactions.
    StorePlaySummary summary(const GameData& record, int purchasesAtStart, double spentAtStart) const;

    static const char* outcomeName(bridge::PluginOutcome outcome);

private:
    bridge::PluginOutcome _outcome;
    std::map<std::string, int> _calls;
    bool _installed = false;
    bool _videoTapped = false;
    bool _videoCounted = false;
    const ResultsShow* _videoPopup = nullptr;
    int _videosRewarded = 0;
    std::string _videoMiss;
};
