/*
 * Drives the engine against a game server, keeping two times apart: game time moves only when the
 * harness steps a frame, while waits for answers use up wall time alone. Start-up prepares the
 * process-wide state, launches the application object and then loops, looking at the running scene
 * and either delivering answers or stepping a frame until the lobby stands. Answers are handed
 * over only when no request is still unanswered, so the frame they land in does not depend on the
 * server's speed. The first failure is kept as the error, and a missed answer switches off the
 * waiting before later frames.
 */
#include "app/player/PlayerSession.h"

#include <optional>
#include <thread>

#include "app/player/AnswerFields.h"
#include "bridge/StorePlugin.h"
#include "catalogue/CommonUtiles.h"
#include "bridge/JavaBridge.h"
#include "catalogue/Globals.h"
#include "catalogue/ServerConfig.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/MainQueue.h"
#include "engine/PlaceholderManifest.h"
#include "engine/Scene.h"
#include "engine/TestHarness.h"
#include "engine/UserDefault.h"
#include "lobby/FacebookInterface.h"
#include "lobby/GameApplication.h"
#include "lobby/IntroLayer.h"
#include "lobby/LoadingScene.h"
#include "lobby/WorldLayer.h"
#include "slot/GameControllerView.h"
#include "slot/SlotScreenGlobals.h"
#include "slot/math/SlotMath.h"
#include "slot/reels/ReelGlobals.h"
#include "state/GameData.h"
#include "state/NetworkLayer.h"
#include "state/ProfileSync.h"
#include "store/LStoreManager.h"
#include "store/JavaActivity.h"

using namespace engine;

namespace {

// The moment a repeatable run's game clock starts at (a Tuesday).
constexpr double kSeededStartTime = 1700000000.0;

}  // namespace

// The requests of the session: a NetworkLayer of its own, whose answers go to the session's
// waits.
class PlayerSession::Requests final : public NetworkLayer {
public:
    using Done = std::function<void(HttpResponse*)>;
    // GET of the URL; `done` receives the answer on the main thread.
    void get(const std::string& url, Done done) {
        // The new request starts with a reference held here, which release() gives up after the
        // request has been handed on.
        auto* request = new HttpRequest();
        request->setRequestType(HttpRequest::Type::GET);
        request->setUrl(url);
        // The response can be null; done is called even then, so whoever waits must test it, as
        // fetch does.
        request->setResponseCallback([this, done](HttpClient*, HttpResponse* response) {
            if (response) removeNetworkRequest(response->getHttpRequest());
            done(response);
        });
        sendNetworkRequest(request);
        request->release();
    }
    // The callbacks capture this object, so requests still under way are cut off before it goes.
    ~Requests() { cleanNetworkRequests(); }
};

// The harness comes first, with the hook that runs before each frame. The hook drops the result of
// deliverAwaitedAnswers: a late answer shows in error() and answersLate(), and the frame still
// runs.
PlayerSession::PlayerSession(PlayerOptions options) : _options(std::move(options)) {
    TestHarness::Options h;
    h.startTime = _options.seeded ? kSeededStartTime : Clock::now();
    h.quietLog = true;
    _harness = std::make_unique<TestHarness>(h);
    _harness->setBeforeFrame([this] { deliverAwaitedAnswers(true); });
    _requests = std::make_unique<Requests>();
}

// The order matters. The notice function captures this session, so it goes first, and the requests
// go while the harness still stands. The previous record is put back only after a launch: without
// one _previousRecord is still null and would wipe out a _cData this session had not touched.
PlayerSession::~PlayerSession() {
    setSaveNoticeFunction(nullptr);
    _requests.reset();
    HttpClient::getInstance();  // answers still owed are dropped by their cleared callbacks
    _harness.reset();
    if (_launched) {
        GameApplication::destroyInstance();
        LoadingScene::destroyGameRecord();
        _cData = _previousRecord;
    }
}

// Later failures often follow from the first, so only the first text is kept. The constant false
// lets callers write return fail(...).
bool PlayerSession::fail(const std::string& why) {
    if (_error.empty()) _error = why;
    return false;
}

double PlayerSession::wallSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - _wallStart).count();
}

// The time limit covers the whole wait, not each answer, and the condition is tested once more
// when it runs out. No frame is stepped here, so nothing that depends on game time can make the
// condition true.
bool PlayerSession::waitForAnswers(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(_options.httpTimeoutSeconds);
    HttpClient* http = HttpClient::getInstance();
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return done();
        // The answers that are in go together, in the order of their requests, once none is owed.
        const bool allIn = http->getUnansweredRequestCount() == 0;
        const size_t delivered = allIn ? http->deliverAnswers() : 0;
        // Sleeps only when a pass did nothing, so requests sent from a callback are taken up
        // without delay.
        if (MainQueue::getInstance().drain() + delivered == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Pending counts answers that are in but not yet delivered, unanswered only those still owed. With
// three requests of which two are answered, this sleeps until the third is in and then delivers
// all three together. The deadline is set once, so a chain of follow-up requests shares it.
bool PlayerSession::deliverAwaitedAnswers(bool chained) {
    if (_answersLate) return false;
    HttpClient* http = HttpClient::getInstance();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(_options.httpTimeoutSeconds);
    while (http->getPendingRequestCount() > 0) {
        if (http->getUnansweredRequestCount() > 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                // Remembered for the rest of the session; otherwise each later frame would wait
                // the full time again before it ran.
                _answersLate = true;
                return fail("the game server did not answer in time");
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            continue;
        }
        http->deliverAnswers();
        // Stopping after one batch lets the caller look at the state between an answer and those
        // it leads to.
        if (!chained) break;
    }
    return true;
}

// The callback writes to locals of this call by reference, so it must have run or been cut off
// before the return. An HTTP error still fills body with what the server sent.
std::string PlayerSession::fetch(const std::string& url, const std::string& what, std::string& body) {
    bool answered = false;
    bool succeeded = false;
    long status = 0;
    std::string error;
    _requests->get(url, [&](HttpResponse* r) {
        if (r) {
            body = r->getResponseDataString();
            succeeded = r->isSucceed();
            status = r->getResponseCode();
            error = r->getErrorBuffer();
        }
        answered = true;
    });
    if (!waitForAnswers([&] { return answered; })) {
        _requests->cleanNetworkRequests();  // the wait is over: its callback must not outlive it
        return "the game server did not answer " + what;
    }
    if (succeeded) return std::string();
    // Status 0 means no HTTP answer came at all, so the transport's error text is given; a 404,
    // say, is reported by the line below instead.
    if (status == 0)
        return "the game server could not be reached at " + _options.serverUrl + " (" + what + ": " +
               (error.empty() ? "no answer" : error) + ")";
    return "the game server answered " + what + " with HTTP " + std::to_string(status);
}

bool PlayerSession::finishProfileUploads() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(_options.httpTimeoutSeconds);
    while (profileUploadStatus().busy) {
        if (std::chrono::steady_clock::now() > deadline) return fail("the profile upload did not come to an end");
        // Busy with no request pending is the pause before a repeat, which only frames can bring
        // to an end. With a request pending, its answer is waited for without moving the game on.
        if (HttpClient::getInstance()->getPendingRequestCount() == 0) _harness->step();
        else if (!deliverAwaitedAnswers(false)) return false;
    }
    return true;
}

// ---- start-up ------------------------------------------------------------------------------------

GameData& PlayerSession::record() { return *_cData; }
// Both forms dereference the global record without a test, so they need one to exist. reportStage
// can run earlier and tests for null.
const GameData& PlayerSession::record() const { return *_cData; }

bool PlayerSession::startUp() {
    _wallStart = std::chrono::steady_clock::now();
    if (_options.serverUrl.empty()) return fail("no game server address");
    if (_options.writableDir.empty()) return fail("no writable directory");
    ServerConfig::setHost(_options.serverUrl);
    ServerConfig::setSocialHost(_options.serverUrl);

    FileUtils* files = FileUtils::getInstance();
    std::string dir = _options.writableDir;
    if (dir.back() != '/') dir += '/';
    files->createDirectory(dir);
    // The preference store is dropped before the path changes, so the next getInstance() makes one
    // for this session's directory. The tutorial value below relies on that order.
    UserDefault::destroyInstance();
    files->setWritablePath(dir);
    files->addSearchPath(SLOTGAME_RESOURCES_DIR);
    if (_options.skipTutorial) UserDefault::getInstance()->setIntegerForKey("Tutor", 4);
    // The missing art stands in at the sizes of the game's placeholder manifest.
    PlaceholderManifest::getInstance()->load(PlaceholderManifest::kFileName);

    // What a new process starts with: nothing of an earlier session in this one.
    gameCount = 0;
    tempGameState = 0;
    needShowLuckDelta = false;
    resetPayoutRateModel();
    fbIndex = 0;
    // The activity's answer to the country code.
    bridge::JavaBridge::getInstance().setStaticMethodAnswer(kAppActivityClass, "getCountryCode",
                                                            "()Ljava/lang/String;", bridge::JavaValue(std::string("US")));
    // Set before the launch so that notices raised during start-up are caught too. Only the first
    // restore problem is recorded, but each notice is passed on.
    setSaveNoticeFunction([this](SaveNotice notice) {
        if (notice == SaveNotice::ProgressCannotBeSaved && _restoreProblem.empty())
            _restoreProblem = "the game server's copy of the player could not be restored";
        if (onNotice) onNotice(saveNoticeText(notice));
    });

    // The activity starts the library; the engine launches the application object.
    _previousRecord = _cData;
    // Set before the launch itself, so that the destructor also clears up after a start-up that
    // fails halfway.
    _launched = true;
    // Without a seeded run an empty value is set, which also clears a seed left by an earlier
    // session in this process.
    GameApplication::setLaunchSeed(_options.seeded ? std::optional<uint32_t>(_options.seed) : std::nullopt);
    gameAppInit();
    GameApplication* app = GameApplication::getInstance();
    app->initGLContextAttrs();
    app->applicationDidFinishLaunching();
    return stepUntilLobby();
}

namespace {

// The layer of a type among the children of the running scene (or of the first scene, before the
// first frame has put it on the stage).
template <typename T>
T* runningLayer() {
    Director* director = Director::getInstance();
    Scene* scene = director->getRunningScene() ? director->getRunningScene() : director->getNextScene();
    if (!scene) return nullptr;
    for (Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<T*>(child)) return layer;
    return nullptr;
}

const char* stageName(LoadingScene::Stage stage, const std::vector<std::string>& calls) {
    using Stage = LoadingScene::Stage;
    switch (stage) {
        case Stage::Starting: return "loading scene";
        case Stage::WaitingForUser:
            // Registering a guest and asking for a known player share one stage; the last call
            // sent tells them apart.
            return !calls.empty() && calls.back() == "createUser" ? "guest registration" : "user request";
        case Stage::DownloadingPhoto: return "player's picture";
        case Stage::WaitingForPromoTimes: return "promotion times";
        case Stage::WaitingForNotifications: return "notification schedule";
        case Stage::Pausing: return "pause before the intro";
        case Stage::HandedOver: return "handed over";
        case Stage::NewVersionWindow: return "new-version window";
        case Stage::NetworkWarning: return "network warning";
    }
    return "loading scene";
}

}  // namespace

void PlayerSession::reportStage(const std::string& name) {
    if (!onStartUpStage) return;
    StartUpStage s;
    s.name = name;
    s.playerId = facebookId;
    // Early stages can come before there is a record; credits and level then stay 0.
    if (_cData) {
        s.credits = _cData->credits;
        s.level = _cData->level;
    }
    s.calls = _startUpCalls;
    s.gameSeconds = Director::getInstance()->getTotalTime();
    onStartUpStage(s);
}

// Each pass names the stage, then does one thing: delivers a single batch of answers or steps one
// frame. Delivering unchained keeps a stage that lasts only from one answer to the next from being
// passed over unreported.
bool PlayerSession::stepUntilLobby() {
    const double start = Director::getInstance()->getTotalTime();
    std::string last;
    while (true) {
        std::string now;
        if (LoadingScene* loading = runningLayer<LoadingScene>()) {
            _startUpCalls = loading->callsSent();
            now = stageName(loading->stage(), _startUpCalls);
            if (loading->stage() == LoadingScene::Stage::NetworkWarning) {
                reportStage(now);
                return fail("the start-up stopped at the network warning: no usable user answer from the game server at " +
                            _options.serverUrl);
            }
            if (loading->stage() == LoadingScene::Stage::NewVersionWindow) {
                reportStage(now);
                return fail("the start-up stopped at the new-version window: the game server's version is not " +
                            std::to_string(LoadingScene::kBuildVersion));
            }
        } else if (runningLayer<IntroLayer>()) {
            // The lobby counts only when no next scene is waiting, so a scene change under way
            // does not end the start-up early.
            now = "intro layer";
        } else if (runningLayer<WorldLayer>() && !Director::getInstance()->getNextScene()) {
            reportStage("lobby");
            break;
        }
        // Between scenes the name is empty; last then keeps the stage before it, which the failure
        // messages quote.
        if (!now.empty() && now != last) {
            reportStage(now);
            last = now;
        }
        // This limit is in game time, which stands still during waits for answers; those are
        // bounded by the HTTP time limit.
        if (Director::getInstance()->getTotalTime() - start > _options.maxGameSecondsPerStep)
            return fail("the start-up did not reach the lobby (last stage: " + (last.empty() ? "none" : last) + ")");
        // The answers owed (each may move the session on) while any is, else a frame.
        if (HttpClient::getInstance()->getPendingRequestCount() > 0) {
            // fail() keeps the first text, so the general message just set is cleared to make room
            // for one naming the stage. An error from before this call is left in place.
            const bool failedBefore = !_error.empty();
            if (!deliverAwaitedAnswers(false)) {
                if (!failedBefore) _error.clear();
                return fail("the game server did not answer the start-up's requests (last stage: " + last + ")");
            }
        } else {
            _harness->step();
        }
    }
    _playerId = facebookId;
    return true;
}

// On failure uploads is left as it was.
bool PlayerSession::backgroundTrip(unsigned long& uploads) {
    GameApplication* app = GameApplication::getInstance();
    if (!app) return fail("the app has not been launched");
    // The counter runs on across the process, so the trip's share is a difference: 12 before and
    // 13 after gives 1.
    const unsigned long before = profileUploadsSent;
    app->enterBackground();
    // The upload goes on while the app is away; its answer comes once it is back.
    if (!waitForAnswers([] { return HttpClient::getInstance()->getPendingRequestCount() == 0; }))
        return fail("the game server did not answer the background's upload");
    app->enterForeground();
    _harness->step();
    if (!finishProfileUploads()) return false;
    uploads = profileUploadsSent - before;
    return true;
}
