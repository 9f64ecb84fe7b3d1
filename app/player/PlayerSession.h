#pragma once
// The headless player's session: the engine driven frame by frame (engine::TestHarness), the game
// server's answers waited for, and the launch with a new guest registered through the start-up
// requests (createUser with a fresh guest id, the user answer applied to a fresh GameData, the
// promotion times).
//
// Each area of the game is played by a class of its own file that works through a PlayerSession:
// SlotSession.h enters a machine, plays its spins by tapping the spin button and leaves it. What
// waits for a tap on an area's screens is tapped by that area's tapper (PlayerTaps.h).
//
// The session owns the game record while it lives (the previous _cData comes back afterwards)
// and uses the writable directory it is given for the preference store and the downloads.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {
class TestHarness;
}  // namespace engine

struct GameData;

struct PlayerOptions {
    std::string serverUrl;    // "http://127.0.0.1:PORT"
    bool seeded = false;      // a repeatable run: both main generators, the reels' field generator
    uint32_t seed = 0;        // and the game clock start from fixed values
    std::string writableDir;  // an existing directory of the session's own
    double maxGameSecondsPerStep = 900;  // a step that does not come back to idle within this fails
    double httpTimeoutSeconds = 30;      // wall seconds for an answer
};

class PlayerSession {
public:
    explicit PlayerSession(PlayerOptions options);
    ~PlayerSession();
    PlayerSession(const PlayerSession&) = delete;
    PlayerSession& operator=(const PlayerSession&) = delete;

    // The launch (the window's scale globals, the random generators, the loading scene's record and
    // start values) and a new guest registered with the game server; false (with error()) on
    // failure.
    bool startUp();

    // GETs the URL and waits for its answer into `body`; empty when it came with a 2xx status,
    // else why not (no answer in time, the server could not be reached, an HTTP error), naming
    // what was asked for. A request not answered in time is cut loose: a late answer reaches nobody.
    std::string fetch(const std::string& url, const std::string& what, std::string& body);
    // Runs the main-thread queue (the HTTP answers) without advancing the game, until done or the
    // time is up.
    bool waitForAnswers(const std::function<bool()>& done);
    // Keeps the first failure as error(); always false.
    bool fail(const std::string& why);
    // Steps the frames while a profile upload is under way (a failed one is repeated after a pause
    // of game time), until the newest profile is on the server or its repeats are used up; false
    // when that does not come within the time.
    bool finishProfileUploads();

    // Called with the text of every notice the game shows the player about saving progress (the
    // network warning, progress that cannot be saved).
    std::function<void(const std::string&)> onNotice;

    const PlayerOptions& options() const { return _options; }
    engine::TestHarness& harness() { return *_harness; }
    GameData& record() { return *_record; }
    const GameData& record() const { return *_record; }
    const std::string& playerId() const { return _playerId; }
    // Not empty: the server's copy of the player could not be restored (why), so the session
    // uploads nothing over it and its progress is not saved.
    const std::string& restoreProblem() const { return _restoreProblem; }
    const std::string& error() const { return _error; }
    // Wall seconds since startUp began.
    double wallSeconds() const;

private:
    class Requests;
    bool applyUserAnswer(const std::string& body);

    PlayerOptions _options;
    std::unique_ptr<engine::TestHarness> _harness;
    std::unique_ptr<GameData> _record;
    GameData* _previousRecord = nullptr;
    std::unique_ptr<Requests> _requests;
    std::string _playerId;
    std::string _restoreProblem;
    std::string _error;
    std::chrono::steady_clock::time_point _wallStart;
};
