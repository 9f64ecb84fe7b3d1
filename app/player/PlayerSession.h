#pragma once
// The headless player's session: the engine driven frame by frame (engine::TestHarness), the game
// server's answers waited for, and the launch as the app's activity makes it: the application
// object created and launched, the loading scene's start-up session with the game server (a new
// guest registered, or the install's player asked for), the intro layer and the lobby, with a
// report of every stage on the way.
//
// Each area of the game is played by a class of its own file that works through a PlayerSession:
// SlotSession.h enters a machine, plays its spins by tapping the spin button and leaves it. What
// waits for a tap on an area's screens is tapped by that area's tapper (PlayerTaps.h).
//
// The game record is the one the loading scene creates; the previous _cData comes back when the
// session ends. The session uses the writable directory it is given for the preference store and
// the downloads: a directory an earlier session used is an install that has run before.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
    bool skipTutorial = false;  // "Tutor" 4 stored before the launch: the first-run tutorial done
};

// A stage of the start-up as the player saw it.
struct StartUpStage {
    std::string name;               // "guest registration", "promotion times", "intro layer", "lobby", ...
    std::string playerId;
    double credits = 0;
    int level = 0;                  // 0-based
    std::vector<std::string> calls; // the start-up's calls to the game server so far
    double gameSeconds = 0;
};

class PlayerSession {
public:
    explicit PlayerSession(PlayerOptions options);
    ~PlayerSession();
    PlayerSession(const PlayerSession&) = delete;
    PlayerSession& operator=(const PlayerSession&) = delete;

    // The launch through the application object, then frames until the lobby is on the stage;
    // false (with error()) when the start-up ends elsewhere (the network warning, the new-version
    // window) or does not come to an end in time.
    bool startUp();
    // The app to the background and back: the answers of the background's upload waited for, and
    // the uploads finished after the return. `uploads` is the profiles the trip took for upload.
    bool backgroundTrip(unsigned long& uploads);

    // GETs the URL and waits for its answer into `body`; empty when it came with a 2xx status,
    // else why not (no answer in time, the server could not be reached, an HTTP error), naming
    // what was asked for. A request not answered in time is cut loose: a late answer reaches nobody.
    std::string fetch(const std::string& url, const std::string& what, std::string& body);
    // Runs the main-thread queue (the HTTP answers) without advancing the game, until done or the
    // time is up.
    bool waitForAnswers(const std::function<bool()>& done);
    // The answers the game awaits, delivered without advancing the game once every one of them is
    // in: with `chained`, the answers to the requests they send too, until none is owed (this runs
    // before every frame, so that an answer lands in the same frame however fast the server is);
    // else only those owed now. False (with error()) when one does not come within the time;
    // after that the frames go on without waiting.
    bool deliverAwaitedAnswers(bool chained);
    bool answersLate() const { return _answersLate; }
    // Keeps the first failure as error(); always false.
    bool fail(const std::string& why);
    // Steps the frames while a profile upload is under way (a failed one is repeated after a pause
    // of game time), until the newest profile is on the server or its repeats are used up; false
    // when that does not come within the time.
    bool finishProfileUploads();

    // Called with the text of every notice the game shows the player about saving progress (the
    // network warning, progress that cannot be saved).
    std::function<void(const std::string&)> onNotice;
    // Called as the start-up enters each stage.
    std::function<void(const StartUpStage&)> onStartUpStage;

    const PlayerOptions& options() const { return _options; }
    engine::TestHarness& harness() { return *_harness; }
    GameData& record();
    const GameData& record() const;
    const std::string& playerId() const { return _playerId; }
    // The start-up's calls to the game server, in order ("getWinnerList", "createUser", ...).
    const std::vector<std::string>& startUpCalls() const { return _startUpCalls; }
    // Not empty: the server's copy of the player could not be restored (why), so the session
    // uploads nothing over it and its progress is not saved.
    const std::string& restoreProblem() const { return _restoreProblem; }
    const std::string& error() const { return _error; }
    // Wall seconds since startUp began.
    double wallSeconds() const;

private:
    class Requests;
    // Frames until the lobby is shown, reporting the stages.
    bool stepUntilLobby();
    void reportStage(const std::string& name);

    PlayerOptions _options;
    std::unique_ptr<engine::TestHarness> _harness;
    GameData* _previousRecord = nullptr;
    bool _launched = false;
    std::unique_ptr<Requests> _requests;
    std::string _playerId;
    std::vector<std::string> _startUpCalls;
    std::string _restoreProblem;
    std::string _error;
    bool _answersLate = false;
    std::chrono::steady_clock::time_point _wallStart;
};
