#pragma once
// A whole headless play session on one machine, as `make run` plays it and the end-to-end test
// checks it: the game launched (PlayerSession: the application object, the loading scene's
// start-up session with the game server, the intro layer and the lobby), the machine entered from
// the lobby as a player enters it (LobbyPlay.h: its world, its icon dragged into the middle, its
// play item tapped, or a locked machine's dialog and then its sneak preview), through the
// transition scene (the scene downloads the location's asset zip when it is not built in, the
// bonus-game list and the three reel-rule files, then fades in the slot screen), spins played by
// tapping its spin button where it is on the screen (through the engine's touch dispatch), and the
// machine left through its home button (the transition scene back to the lobby, the profile
// upload, the lobby's credits label showing the record's), with every answer delivered before it
// returns. The missing art stands in at the sizes of the game's placeholder manifest, loaded at
// start-up.
//
//   SlotSession session(options);          // options.serverUrl: the game server's host
//   session.onSpin = [](const SlotSpinReport& r) { ... };
//   if (!session.run()) fprintf(stderr, "%s\n", session.error().c_str());
//   const SlotSessionSummary& s = session.summary();
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/player/BonusPlay.h"
#include "app/player/Bookings.h"
#include "app/player/LuckyWatch.h"
#include "app/player/WheelWatch.h"
#include "app/player/PlayerSession.h"
#include "slot/math/SlotSymbols.h"

struct GiftPickRecord;

class GameControllerView;
class LobbyPlay;
namespace engine {
class Scene;
}  // namespace engine

struct SlotSessionOptions : PlayerOptions {
    int machine = 0;  // location row (world x 5 + position)
    int spins = 100;
    // The spin (1-based; 0: none) whose side-feature draw is made to hit once, the bet raised to
    // the feature's minimum first through the bet-plus button; the rest is the machine's own road.
    int featureSpin = 0;
    // Rows played one after the other (each entered, played for `spins` and left) in place of
    // `machine` when not empty.
    std::vector<int> machines;
    // Every bonusEvery-th spin (1-based; 0: none) gets three B1 on its field after the draw, and so
    // does each machine's first spin with forceFirstSpin; the other spins are left as drawn.
    int bonusEvery = 0;
    bool forceFirstSpin = false;
    // The one spin (1-based; 0: none) that gets three B1 on its field after the draw.
    int bonusSpin = 0;
    // From this spin on (1-based; 0: never) the first win goes through the multiplier wheel: the
    // record's win-to-bet ratio (the game server's multi_value) is lowered to 0 for each spin until
    // a run's win has opened the wheel, and put back after each.
    int wheelFromSpin = 0;
    // The featureSpin is skipped, not failed, when the bet cannot be raised to the feature's
    // minimum on that spin (a machine whose bets are not open yet).
    bool featureSpinIfOpen = false;
    // At a level-up that unlocks the next machine the player takes CHECK IT NOW (and plays on in
    // that machine, which the transition scene brings in) instead of COLLECT.
    bool checkItNow = false;
    // The multiplier wheel's offer is bought and its spin taken (else the wheel is closed, the
    // run's first one after its video).
    bool buyWheel = false;
    // After the spins, on the slot screen, the ticket game is opened, a bronze run played to its
    // end, its results collected and the popup closed (playTicketGame).
    bool ticketGame = false;
    // The lobby's daily round (DailyPlay.h): before the machine the day's quests reported and the
    // timed wheel played from the fountain (the return bonus is collected whenever the lobby opens
    // it); after the last machine the quest list and that machine's goals, what is done collected.
    bool dailyRound = false;
    // The first run from this spin on (1-based; 0: never) whose win offers the double-up, once the
    // wheelFromSpin win has gone through the multiplier wheel, is answered by a draw of the player's
    // own generator: declined, or the colour (2X) or a suit (4X) played once and a win taken. Every
    // other offer is declined by the next spin.
    int doubleUpFromSpin = 0;
    // On the last machine, after its spins, the player raises the bet to the highest stake the
    // credits cover and plays at it until they no longer cover it; the spin button then brings the
    // lower-bet hint and the shop; once the shop has sold, the bet goes back down and one spin more
    // is played (playUntilCreditsRunOut).
    bool spendOnLastMachine = false;
};

// A reward the player collected by a tap: a level-up view's COLLECT or CHECK IT NOW, or a river
// step's COLLECT.
struct SlotRewardReport {
    enum class Kind { LevelUp, River };
    Kind kind = Kind::LevelUp;
    double credit = 0;       // what the ledger booked at the tap
    // Level-up:
    int level = 0;           // the level reached (1-based)
    double vipPoints = 0;
    std::string maxBet;      // the new highest stake the view showed, or empty
    bool checkItNow = false; // CHECK IT NOW: the player goes on in the unlocked machine
    int machine = -1;        // the machine played on (the location row)
    // River:
    int step = 0;            // the steps collected with this one (1..10)
};

// One tap of the spin button that started a run, and what the run came to.
struct SlotSpinReport {
    int index = 0;              // 1-based
    int bet = 0;                // the stake taken
    int rows = 4;               // played rows of the machine
    int32_t field[kFieldRowCount][kReelCount]{};  // the outcome field of the run
    double lineWin = 0;         // the run's line win in credits
    int wonLines = 0;           // paying lines
    int freeSpinsAwarded = 0;   // free spins the run won (its series is played within the run)
    double featureWin = 0;      // the bonus game's win fixed by the run
    bool bonusGame = false;
    bool featureForced = false; // the run's side-feature draw was made to hit
    bool forced = false;        // three B1 were put on the field after the draw
    bool wheelForced = false;   // the run's win went through the multiplier wheel at a lowered ratio
    bool levelUp = false;       // the level rose during the run
    double creditsBefore = 0;   // before the stake
    double creditsAfter = 0;    // once the screen is idle again
    double bought = 0;          // credits bought meanwhile (an offer after the run)
    double won = 0;             // creditsAfter - creditsBefore + bet - bought
};

struct SlotSessionSummary {
    int spins = 0;
    double totalBet = 0;
    double totalWon = 0;
    // Of them, the spins nothing was forced on (the observed return counts these alone).
    int unforcedSpins = 0;
    double unforcedBet = 0;
    double unforcedWon = 0;
    double creditsAtStart = 0;    // when the machine was entered
    double creditsAtEnd = 0;
    double ledgerBooked = 0;      // what the credits ledger booked while the machine was played
    double creditsBought = 0;     // of it, the credits of purchases
    std::map<int, double> bookedByReason;  // the same by kCreditAddFromType, as each booking was told
    double bookings = 0;                   // their sum
    // creditsAtStart - totalBet + bookings: what the credits must come to when nothing but the
    // stakes and the ledger changed them.
    double creditsExpected = 0;
    int luckyPicks = 0;           // picks of the lucky challenge played
    int bonusGames = 0;           // bonus games played through
    int prizeWheels = 0;          // prize wheels played over the slot screen
    int multiplierWheels = 0;     // multiplier wheels closed
    unsigned long profileUploads = 0;
    double gameSeconds = 0;       // simulated
    double wallSeconds = 0;
    int levelAtStart = 0;
    int levelAtEnd = 0;
    int machineAtEnd = 0;         // the machine left at the end (CHECK IT NOW may change it)
    int achievementsAtEnd = 0;    // its achievements done, of 11
    std::string playerId;
    // The credits no longer covered the bet, and the shop (after the lower-bet hint) sold none that
    // did.
    bool stoppedForCredits = false;
    bool featureBetUncovered = false; // ... the side feature's minimum bet on the forced spin, that is
    // The spending spins on the last machine (options.spendOnLastMachine): the last bet raised to,
    // the spins at the most the credits covered until they ran out, and the credits the shop's
    // sale then brought.
    double spendBet = 0;
    int spendSpins = 0;
    double boughtWhenOut = 0;
    bool sneakPreview = false;       // the machine is locked for the player: played in sneak preview
    int sneakPreviews = 0;           // machines of the session played in sneak preview
    bool freeCoinsOffered = false;   // ... after the free-coins offer of a new machine
    // Not empty: the server's copy of the player could not be restored (why), so the session
    // uploaded nothing over it and its progress is not saved.
    std::string restoreProblem;
    bool profileUnsent = false;      // the newest profile did not reach the server: its uploads failed
    bool serverCreditsKnown = false;
    double serverCredits = 0;        // the credits the server holds as far as the game knows
};

class SlotSession {
public:
    explicit SlotSession(SlotSessionOptions options);
    ~SlotSession();
    SlotSession(const SlotSession&) = delete;
    SlotSession& operator=(const SlotSession&) = delete;

    // Every step, in order; false (with error()) on failure.
    bool run();

    bool startUp();
    // Enters the machine of options.machine, or of the row, from the lobby (after the first-run
    // tutorial when the lobby shows it: its location 0 is kept for row 0, else left).
    bool enterMachine();
    bool enterMachine(int row);
    // The first-run tutorial, when the lobby shows it: played to its end, which enters location 0
    // (the slot screen in, as enterMachine leaves it).
    bool playTutorial();
    // The lobby showed the first-run tutorial and it was played.
    bool tutorialPlayed() const { return _tutorialPlayed; }
    // Plays one spin; false when it could not (error(), or summary().stoppedForCredits).
    bool playSpin(SlotSpinReport* report);
    // Spins at the highest stake the credits cover (the bet raised by the bet-plus button before
    // each) until the credits no longer cover the bet; then the spin button tapped into the
    // lower-bet hint and the shop, the bet lowered back once the shop has sold, and one spin more
    // played. When the shop sells nothing, summary().stoppedForCredits. False on a failure, or when
    // the credits still cover the bet after kSpendSpins spins.
    bool playUntilCreditsRunOut();
    static constexpr int kSpendSpins = 100;
    bool leave();
    // The daily round's two halves (options.dailyRound), on the lobby shown.
    bool playDailyBeforeMachine();
    bool playDailyAfterMachine();
    // The ticket game on the slot screen, as options.ticketGame asks; `line` says what came of it
    // ("ticket game: tickets 0 → 1 → 0, theme ..., credit +200,000 bet of faith").
    bool playTicketGame(std::string& line);

    // Called after every spin played (a line of output) and before the next one.
    std::function<void(const SlotSpinReport&)> onSpin;
    // Asked, before the player taps a popup that waits for a tap, whether it taps something of its
    // own there instead (a video button, say); true when it did.
    std::function<bool()> onWaitingPopup;
    // Called in the lobby once the game is up, before the machine is entered; false stops the run
    // (with the player's error).
    std::function<bool()> beforeMachine;
    // Called for every pick of the lucky challenge once it is settled, and for every booking of the
    // credits ledger while the machine is played, as it is made.
    std::function<void(const LuckyPickReport&)> onLuckyPick;
    std::function<void(double amount, kCreditAddFromType from)> onCredit;
    // Called for every bonus game played, once its win is booked (before the spin's onSpin).
    std::function<void(const BonusReport&)> onBonus;
    // Called once the spins are played, with the slot screen idle, before each machine is left
    // (the player's turn at the screen's menu, say); false fails the run (with error() set).
    std::function<bool()> beforeLeave;
    // Called for every prize wheel and multiplier wheel once it is over (WheelWatch.h).
    std::function<void(const std::string&)> onWheel;
    // Called with the text of every notice the game shows the player about saving progress (the
    // network warning, progress that cannot be saved).
    std::function<void(const std::string&)> onNotice;
    // Called with every reward the player collected by a tap.
    std::function<void(const SlotRewardReport&)> onReward;
    // Called with the double-up's line once the player has answered its offer ("double-up:
    // declined", "double-up: colour, won 2X, taken +2,000", "double-up: suit, lost").
    std::function<void(const std::string&)> onDoubleUp;
    // Called with the ticket game's line once it has been played.
    std::function<void(const std::string&)> onTicketGame;
    // Called at every stage of entering and leaving a machine (the zip, the download label as it
    // changes, the bar, the bonus-game list, the reel-rule files, the scenes that come in), with
    // the game seconds since the program started.
    std::function<void(double gameSeconds, const std::string& stage)> onStage;

    PlayerSession& player() { return _player; }
    engine::TestHarness& harness() { return _player.harness(); }
    GameData& record() { return _player.record(); }
    GameControllerView* screen() const;
    const SlotSessionSummary& summary() const { return _summary; }
    const std::string& error() const { return _player.error(); }

    // A line of onStage, at the game time of now.
    void report(const std::string& stage);
    // One step of entering or leaving, or of play in the lobby: a frame, or, while a request is in
    // flight, the next answer (so the game clock stands still while the server works); while a zip
    // download runs, frames without game time. False when the server does not answer in time.
    bool stepFrame();
    // Steps (stepFrame) until the condition holds, within the game seconds; false when the time is
    // up or a step fails.
    bool stepUntil(const std::function<bool()>& done, double seconds);
    // Steps for the game seconds.
    bool stepFor(double seconds);

    // The symbol name of an id ("L1" .. "JL", "OB" for the orb, "??" outside).
    static const char* symbolName(int id);
    // The spin as one line of text: bet, the field row by row, line wins, features, credits.
    static std::string describe(const SlotSpinReport& report);
    // The reward as one line of text ("level 3: credit +6,000 level-up, +5 VIP points, max bet
    // 12,500"; "river step 1 of 10: credit +200,000 river").
    static std::string describe(const SlotRewardReport& report);
    // The winner face's booking of the gift's pick as one line ("gift: box 4, 25x scratch card,
    // credit +2,500,000 gift game"; the box counted from 0).
    static std::string describeGift(const GiftPickRecord& pick, double amount);

private:
    bool fail(const std::string& why) { return _player.fail(why); }
    // Frames until the slot screen takes a spin again (or the time is up).
    bool stepUntilIdle();
    bool screenIdle() const;
    // Frames until the lobby is the running scene.
    bool stepUntilLobby(double seconds);
    // Taps the bet-plus button until the bet reaches the side feature's minimum; with `soft`, false
    // without a failure when the bet ladder stops short of it.
    bool raiseBetToFeatureMinimum(bool soft = false);
    // While the credits fall short of the bet, the spin button tapped (at most twice: the lower-bet
    // hint, then the shop) and the screen stepped until idle after each tap.
    bool tapSpinWhileShort();
    // One frame while no slot screen is idle: every 30 frames the player taps what waits for it
    // (onWaitingPopup first). False when a tap missed (error() says where).
    bool stepTapping(int& frames);
    // The free-coins offer the lobby's sneak-preview button opens for a player who has not had
    // them: the coins collected, and the transition scene the offer goes on to awaited (`next`).
    bool collectFreeCoins(engine::Scene*& next);
    // A tap on what waits for the player, with a report of the reward it collected.
    bool tapWaiting(std::string* miss);
    // After CHECK IT NOW: one step while the slot screen leaves and the transition scene brings in
    // the unlocked machine; false when the scene stops at its network warning.
    bool followToUnlockedMachine();
    LobbyPlay& lobbyPlay();
    // The double-up offered after the run, answered as options.doubleUpFromSpin says; `line` says
    // how.
    bool playDoubleUp(std::string& line);
    // The machine's summary started (the first time) and its bookings.
    void startMachine();
    // The transition scene's stages into the machine of the row, until the slot screen is in.
    bool followTransition(int row, engine::Scene* next, bool sneakPreview);

    SlotSessionOptions _options;
    PlayerSession _player;
    SlotSessionSummary _summary;
    LuckyWatch _lucky;
    WheelWatch _wheels;
    BookingRecord _bookings;
    BonusWatch _bonus;
    int _machineSpins = 0;  // spins played on the machine entered last
    bool _wheelForcedDone = false;  // the wheelFromSpin win has gone through the multiplier wheel
    bool _doubleUpDone = false;     // the doubleUpFromSpin offer has been answered
    std::mt19937 _doubleUpDraws{1}; // the player's answer to it
    bool _summaryStarted = false;
    bool _tutorialPlayed = false;
    std::unique_ptr<LobbyPlay> _lobby;
    unsigned long _uploadsAtStart = 0;
    double _ledgerAtStart = 0;
    double _boughtAtStart = 0;
    bool _entered = false;
    int _machineToFollow = -1;                        // CHECK IT NOW was taken for this row
    bool _screenLeft = false;                         // ... and the slot screen it was taken on has left
};
