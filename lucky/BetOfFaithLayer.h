#pragma once
// The ticket game ("BET OF FAITH"): a popup in which the player stakes bet tickets (bronze 1,
// silver 2, gold 3) on a run of the lucky challenge in its ticket-game mode (kLuckyBetOfFaith). The
// run climbs a ladder of four steps whose rewards and odds depend on the stake; a bar shows the
// progress, and the prize is credited once (kCreditAddFromBetOfFaith) when the run ends. One free
// ticket is granted every 6 hours, when the popup opens and it is due ("LAST_FREE_TICKET_TIME");
// the game server is told with "updateTicketTime".
//
// No screen opens it; its entry is createBOF, and the caller adds it to a scene:
//   screen->addChild(BetOfFaithLayer::createBOF(), 300);
//
// The run plays a random theme: the location row is switched for the run and put back when the
// run settles or the popup closes. The stake is charged when the run starts, and the popup does
// not close while a run is open, so leaving mid-run does not escape the charge.
//
// The static hooks are what the lucky challenge calls in its ticket-game mode; while no ticket game
// is open they return 0 or do nothing.
#include <string>
#include <vector>

#include "engine/Layer.h"

class LuckyChallenge;

namespace engine {
class Label;
class MenuItem;
class MenuItemToggle;
class Node;
class ProgressTimer;
class Sprite;
}  // namespace engine

// ---- the ladder's rules, as plain functions ------------------------------------------------------

struct BetOfFaithReward {
    float reward;  // credits
    float chance;  // percent
};
constexpr int kBetOfFaithRewardRows = 12;
constexpr int kBetOfFaithProgressSteps = 17;
// Seconds from one free ticket to the next.
constexpr double kBetOfFaithFreeTicketSeconds = 21600;
// The row of a stake and a step; -1 outside the table (no stake, a step outside 0..3).
int betOfFaithRewardRow(int stakeLevel, int step);
// The credit after the win of round a + 1 (a in 0..15): the reward of step a / 4 times
// ((a mod 4) + 1) / 4, truncated; 0 outside 0..15 or without a stake.
double betOfFaithCredit(int stakeLevel, int a);
// The lose probability of step a / 4 (a in 0..15): 1 - its chance / 100; 0 outside or without a stake.
float betOfFaithLoseProbability(int stakeLevel, int a);
// A reward label: "%dk" of the rounded thousands below 1,000,000, else "%dm" of the rounded
// millions (200,000 "200k", 2,500,000 "3m").
std::string betOfFaithRewardText(double reward);
// The free-ticket countdown for t seconds: "Now" when t <= 0, else "%02dh %02dm %02ds".
std::string betOfFaithCountdownText(double seconds);

class BetOfFaithLayer : public engine::Layer {
public:
    // Creates the layer (it becomes the open ticket game), runs its init and autoreleases it.
    static BetOfFaithLayer* createBOF();
    ~BetOfFaithLayer() override;

    // The ladder: four steps per stake, row = stake x 4 + step - 4 (stake 1..3, step 0..3).
    static const BetOfFaithReward rewards[kBetOfFaithRewardRows];
    // The bar's percentage after n wins (n = 0..16).
    static const float progressBarPercents[kBetOfFaithProgressSteps];

    // ---- hooks of the lucky challenge's ticket-game mode (inert while none is open) ----
    static int getBetCredit(int a);
    static float getBetProbabily(int a);
    // A pick of round a + 1 was revealed: the bar moves to the wins so far, or back to the start
    // of the current step after a loss.
    static void onProgressUpdate(LuckyChallenge* challenge, int a, bool won);
    // The run has ended with the prize.
    static void betGameResultHandler(double sum);

    using engine::Layer::init;
    bool init() override;
    void onEnter() override;
    void onExit() override;

    // ---- menu callbacks ----
    void onGold(engine::Ref* sender);
    void onSilver(engine::Ref* sender);
    void onBronze(engine::Ref* sender);
    void onPlay(engine::Ref* sender);
    void onClose(engine::Ref* sender);
    void onGetMore(engine::Ref* sender);
    void onBackTouch(engine::Ref* sender);

    // Opens the run over the popup (a random theme); false when the challenge could not open.
    bool openMiniGame();
    // The end of a run (and, with 0, the popup's entry): the music fades out, then, when a run is
    // open, the prize is booked and the popup is idle again.
    void openHandler(double win);
    // The ticket count and the reward labels.
    void updateCurrentTicket();
    // The countdown to the next free ticket (every second).
    void updateFreeTicketTime(float dt);
    // The bar: at once, or moving towards the percentage frame by frame.
    void setLadderPercent(float percent);
    void moveLadderTo(float percent);

    // ---- the record ----
    int stakeLevel = 0;  // 1 bronze, 2 silver, 3 gold; 0 when none is affordable
    int playing = 0;     // 1 while a run is open
    double runWin = 0;   // the prize of the run being settled
    engine::MenuItemToggle* goldToggle = nullptr;
    engine::MenuItemToggle* silverToggle = nullptr;
    engine::MenuItemToggle* bronzeToggle = nullptr;
    engine::Sprite* panel = nullptr;
    engine::Sprite* ticketBox = nullptr;
    engine::Label* ticketCountLabel = nullptr;
    engine::MenuItem* freeTicketItem = nullptr;
    engine::Label* freeTicketLabel = nullptr;
    engine::Node* ladderNode = nullptr;
    engine::ProgressTimer* ladderBar = nullptr;
    std::vector<engine::Label*> rewardLabels;
    float ladderTarget = 0;
    LuckyChallenge* challenge = nullptr;  // the run opened last; null once it has settled

    // The location row the popup was opened over while a run plays another theme; -1 when none.
    int savedLocationIndex = -1;

private:
    BetOfFaithLayer() = default;
    // The toggles show the stake (the chosen one lit, the others grey).
    void showStake();
    void chooseStake(int level);
    // The free ticket, when it is due.
    void grantFreeTicketIfDue();
    void restoreLocation();
    void fadeMusic(float dt);
    void stepLadder(float dt);
};
