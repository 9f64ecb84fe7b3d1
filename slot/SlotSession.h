#pragma once
// A whole headless play session on one machine, as `make run` plays it and the end-to-end test
// checks it: the engine driven frame by frame (engine::TestHarness), a new guest registered with
// the game server through the start-up requests (createUser with a fresh guest id, the user answer
// applied to a fresh GameData, the promotion times), the machine entered as the transition scene
// enters it (the location's asset zip when it is not built in, the bonus-game list, the three
// reel-rule files written and recorded under "config_file_%d"), the slot screen opened, spins
// played by tapping its spin button through the engine's touch dispatch, and the machine left
// through its home button (the profile upload), with every answer delivered before it returns.
//
//   SlotSession session(options);          // options.serverUrl: the game server's host
//   session.onSpin = [](const SlotSpinReport& r) { ... };
//   if (!session.run()) fprintf(stderr, "%s\n", session.error().c_str());
//   const SlotSessionSummary& s = session.summary();
//
// The session owns the game record while it lives (the previous _cData comes back afterwards)
// and uses the writable directory it is given for the preference store and the downloads.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "slot/math/SlotSymbols.h"

namespace engine {
class MenuItem;
class TestHarness;
}

class GameControllerView;
struct GameData;

// A tap on a menu item, handed to the item's menu as the touch dispatcher hands over a touch that
// starts on it (the menu selects the item and activates it when the touch ends, if it is enabled).
// The headless screen has no art: missing pictures stand in at 64 x 64 points and the panels that
// scale their picture to the window width then cover the whole window, so a touch dispatched by
// its window point would land on whatever placeholder lies on top. False when the item is not
// shown or its menu does not take the touch.
bool pressMenuItem(engine::MenuItem* item);

// Taps what a player taps on a popup of the slot screen that waits for the player: the results
// popup's button, the free-spins banner, the jackpot win show's collect button, a tutorial
// window. False when no
// such popup waits (or it does not take the tap yet).
bool tapWaitingPopup();

struct SlotSessionOptions {
    std::string serverUrl;    // "http://127.0.0.1:PORT"
    int machine = 0;          // location row (world x 5 + position)
    int spins = 100;
    bool seeded = false;      // a repeatable run: both main generators, the reels' field generator
    uint32_t seed = 0;        // and the game clock start from fixed values
    std::string writableDir;  // an existing directory of the session's own
    double maxGameSecondsPerStep = 900;  // a run that does not come back to idle within this fails
    double httpTimeoutSeconds = 30;      // wall seconds for an answer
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
    bool levelUp = false;       // the level rose during the run
    double creditsBefore = 0;   // before the stake
    double creditsAfter = 0;    // once the screen is idle again
    double won = 0;             // creditsAfter - creditsBefore + bet
};

struct SlotSessionSummary {
    int spins = 0;
    double totalBet = 0;
    double totalWon = 0;
    double creditsAtStart = 0;    // when the machine was entered
    double creditsAtEnd = 0;
    double ledgerBooked = 0;      // what the credits ledger booked while the machine was played
    unsigned long profileUploads = 0;
    double gameSeconds = 0;       // simulated
    double wallSeconds = 0;
    int levelAtStart = 0;
    int levelAtEnd = 0;
    std::string playerId;
    bool stoppedForCredits = false;  // the credits no longer covered the bet
    bool sneakPreview = false;       // the machine is locked for the player: played in sneak preview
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
    bool enterMachine();
    // Plays one spin; false when it could not (error(), or summary().stoppedForCredits).
    bool playSpin(SlotSpinReport* report);
    bool leave();

    // Called after every spin played (a line of output) and before the next one.
    std::function<void(const SlotSpinReport&)> onSpin;
    // Called with the text of every notice the game shows the player about saving progress (the
    // network warning, progress that cannot be saved).
    std::function<void(const std::string&)> onNotice;

    engine::TestHarness& harness() { return *_harness; }
    GameData& record() { return *_record; }
    GameControllerView* screen() const;
    const SlotSessionSummary& summary() const { return _summary; }
    const std::string& error() const { return _error; }

    // The symbol name of an id ("L1" .. "JL", "OB" for the orb, "??" outside).
    static const char* symbolName(int id);
    // The spin as one line of text: bet, the field row by row, line wins, features, credits.
    static std::string describe(const SlotSpinReport& report);

private:
    class Requests;
    bool fail(const std::string& why);
    // Runs the main-thread queue (the HTTP answers) without advancing the game, until done or the
    // time is up.
    bool waitForAnswers(const std::function<bool()>& done);
    // GETs the URL and waits for its answer into `body`; empty when it came with a 2xx status,
    // else why not (no answer in time, the server could not be reached, an HTTP error), naming
    // what was asked for.
    std::string fetch(const std::string& url, const std::string& what, std::string& body);
    // Frames until the slot screen takes a spin again (or the time is up).
    bool stepUntilIdle();
    bool screenIdle() const;
    bool applyUserAnswer(const std::string& body);
    bool writeReelRules(const std::string& body);

    SlotSessionOptions _options;
    std::unique_ptr<engine::TestHarness> _harness;
    std::unique_ptr<GameData> _record;
    GameData* _previousRecord = nullptr;
    std::unique_ptr<Requests> _requests;
    SlotSessionSummary _summary;
    std::string _error;
    unsigned long _uploadsAtStart = 0;
    double _ledgerAtStart = 0;
    std::chrono::steady_clock::time_point _wallStart;
    bool _entered = false;
};
