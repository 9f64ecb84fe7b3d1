/*
 * Drives the game's start-up in tests and records what it asks of the server. SetUp points the
 * game at a proxy whose responder takes the next scripted answer for a call or forwards the
 * request, so script() has to run before the request it is meant for. runUntil then alternates
 * between stepping frames and waiting for HTTP, noting stage changes on the way. Afterwards
 * chain() and requestsTo() read the proxy's record, while seenAt() reads the noted stages.
 * TearDown undoes the process-wide settings, which is what lets restart() run the pair again
 * inside one test.
 */
#include "lobby/StartUpFixture.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <unistd.h>

#include "bridge/JavaBridge.h"
#include "catalogue/ServerConfig.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/MainQueue.h"
#include "engine/Random.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "lobby/WorldLayer.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"
#include "store/JavaActivity.h"

namespace lobbytest {

namespace {

constexpr const char* kApi = "/quenara/api/quenara/";

// Decodes one query value: "a%20b+c" becomes "a b c". A '%' without two hex digits after it is
// copied as it stands.
std::string decoded(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The bound lets an escape end the text: for "%41", i + 2 is 2 and the size 3. The casts
        // matter because isxdigit is undefined for negative char values.
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

// The layer of a type among the running scene's children.
template <typename T>
T* layerOfRunningScene() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<T*>(child)) return layer;
    return nullptr;
}

}  // namespace

// Gives the short names that script(), chain() and requestsTo() all match on: kApi followed by
// "getUserInfo" yields "getUserInfo", and every path under /photo/ yields the same "photo".
std::string callOf(const CapturingServer::Request& r) {
    if (r.path.rfind(kApi, 0) == 0) return r.path.substr(std::string(kApi).size());
    if (r.path == "/IAP/api/common/notification/Slot") return "notification";
    if (r.path.rfind("/photo/", 0) == 0) return "photo";
    return r.path;
}

std::string queryValue(const CapturingServer::Request& r, const std::string& name) {
    const std::string key = name + "=";
    size_t at = 0;
    // Compares only at the start of a parameter, so "name" does not match inside "username=". For
    // "id=7&name=Al" the first end is 4, the next start 5, and the value is the 2 characters from
    // 10. The last parameter ends at the query's size, which puts the next start past it and stops
    // the loop.
    while (at <= r.query.size()) {
        const size_t end = std::min(r.query.find('&', at), r.query.size());
        if (r.query.compare(at, key.size(), key) == 0) return decoded(r.query.substr(at + key.size(), end - at - key.size()));
        at = end + 1;
    }
    return std::string();
}

Answer status(int code) {
    return {[code](const CapturingServer::Reply&) { return CapturingServer::Reply{code, "", "text/plain"}; }};
}

Answer body(const std::string& text) {
    return {[text](const CapturingServer::Reply&) { return CapturingServer::Reply{200, text, "application/json"}; }};
}

// jsonValue goes in as JSON text, so a string needs its own quotes. passOn is true here because
// the change needs the server's real reply; status and content type are kept.
Answer withMember(const std::string& name, const std::string& jsonValue) {
    return {[name, jsonValue](const CapturingServer::Reply& real) {
                return CapturingServer::Reply{real.status, testsupport::withJsonMember(real.body, name.c_str(), jsonValue),
                                              real.contentType};
            },
            true};
}

std::string StartUpTest::uniqueId() {
    static int next = 0;
    // The process id is scaled by 1000 to leave room for the counter: process 12345 gives
    // 1012345001 first, then 1012345002.
    return std::to_string(1000000000LL + static_cast<long long>(getpid() % 100000) * 1000 + ++next);
}

void StartUpTest::SetUp() {
    DevServerSuite::SetUp();
    engine::setLogQuiet(true);
    writable = std::make_unique<testsupport::ScopedWritablePath>();
    proxy = std::make_unique<CapturingServer>();
    ASSERT_TRUE(proxy->running());
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _script.clear();
    }
    // Cleared by hand because restart() reuses this same object.
    stages.clear();
    exits = 0;
    const std::string target = server().baseUrl();
    proxy->respond([this, target](const CapturingServer::Request& r) {
        std::optional<Answer> mine;
        {
            // The script is shared with the test's own calls to script(). The lock covers only the
            // lookup and is released before forwarding, so a slow server does not hold up the
            // script.
            std::lock_guard<std::mutex> lock(_mutex);
            auto it = _script.find(callOf(r));
            if (it != _script.end() && !it->second.empty()) {
                mine = it->second.front();
                it->second.pop_front();
            }
        }
        // An answer that does not pass on gets an empty reply as its argument, and the server is
        // never contacted.
        if (mine && !mine->passOn) return mine->make(CapturingServer::Reply{});
        const CapturingServer::Reply real = CapturingServer::forwardTo(target, r);
        return mine ? mine->make(real) : real;
    });
    ServerConfig::setHost(proxy->baseUrl());
    engine::FileUtils::getInstance()->addSearchPath(SLOTGAME_RESOURCES_DIR);
    auto& java = bridge::JavaBridge::getInstance();
    java.reset();
    java.setStaticMethodAnswer(kAppActivityClass, "getCountryCode", "()Ljava/lang/String;",
                               bridge::JavaValue(std::string("US")));
    java.registerStaticMethod(kAppActivityClass, "rateUSStatic", "()V");
    NetworkLayer::setUserInfoRetryPolicy(2, 1.0);
    engine::Random::seed(2024);  // as the launch seeds them, for the scenes run without it
    LoadingScene::setExitFunction([this] { ++exits; });
    facebookId.clear();
    facebookName.clear();
    makeHarness(engine::Size(960, 640));
}

// The game's pending requests are drained while the proxy still exists to answer them. The proxy
// in turn goes before the fixture does, since its responder holds this.
void StartUpTest::TearDown() {
    if (proxy) proxy->release();
    harness.reset();
    testsupport::pumpUntilNoRequestPending();
    proxy.reset();
    writable.reset();
    // From here on the state lives outside the fixture object and would otherwise carry over into
    // the next test.
    LoadingScene::destroyGameRecord();
    LoadingScene::setExitFunction(nullptr);
    LoadingScene::setGuestIdDraw(nullptr);
    NetworkLayer::setUserInfoRetryPolicy(NetworkLayer::kDefaultUserInfoRepeats, NetworkLayer::kDefaultUserInfoPause);
    resetProfileUploads();
    profileRestored = false;
    needLoad = false;
    facebookId.clear();
    facebookName.clear();
    bridge::JavaBridge::getInstance().reset();
}

void StartUpTest::makeHarness(engine::Size window) {
    // The old engine is destroyed first; assignment alone would build the new one while the old
    // still lived.
    harness.reset();
    engine::TestHarness::Options options;
    options.window = window;
    harness = std::make_unique<engine::TestHarness>(options);
}

// Appends to what is queued, so two calls for the same name add up. Once the queue is empty the
// responder forwards again.
void StartUpTest::script(const std::string& call, std::vector<Answer> answers) {
    std::lock_guard<std::mutex> lock(_mutex);
    auto& queue = _script[call];
    for (Answer& a : answers) queue.push_back(std::move(a));
}

// Talks to the server directly, so the request uses up no scripted answer and does not show in
// chain(). The id and name enter the URL unescaped and must be URL-safe. Returns an empty string
// when no response came.
std::string StartUpTest::registerOnServer(const std::string& id, const std::string& name) {
    httplib::Client client(server().baseUrl());
    const auto res = client.Get(std::string(kApi) + "createUser?Version=1&username=" + id + "&name=" + name +
                                "&level=4&credit=777&xp=0&fb_status=0&score=0&country=NO");
    return res ? res->body : std::string();
}

void StartUpTest::storePlayer(const std::string& id, const std::string& name) {
    engine::UserDefault::getInstance()->setStringForKey("facebookId", id);
    engine::UserDefault::getInstance()->setStringForKey("facebookName", name);
}

void StartUpTest::runLoadingScene() { harness->runScene(LoadingScene::scene()); }

double StartUpTest::gameTime() const { return engine::Director::getInstance()->getTotalTime(); }

LoadingScene* StartUpTest::loading() const { return layerOfRunningScene<LoadingScene>(); }

bool StartUpTest::lobbyShown() const {
    engine::Director* d = engine::Director::getInstance();
    return !d->getNextScene() && layerOfRunningScene<WorldLayer>() != nullptr;
}

// done() is checked before the time limit, so a condition met by the last step still counts.
bool StartUpTest::runUntil(const std::function<bool()>& done, double maxGameSeconds) {
    const double end = gameTime() + maxGameSeconds;
    auto note = [this] {
        // Only a change from the last noted stage is added, so a stage entered again later gets a
        // second entry. One that begins and ends within a single step is not seen.
        if (LoadingScene* l = loading(); l && (stages.empty() || stages.back().stage != l->stage()))
            stages.push_back({l->stage(), gameTime()});
    };
    note();
    while (!done()) {
        if (gameTime() > end) return false;
        // No frame is stepped while a request is pending, so game time stands still and server
        // delay does not use up maxGameSeconds. A wait that runs out ends the run with false.
        if (engine::HttpClient::getInstance()->getPendingRequestCount() > 0) {
            if (!testsupport::pumpMainQueueUntil(
                    [] { return engine::HttpClient::getInstance()->getPendingRequestCount() == 0; }, 10))
                return false;
        } else {
            harness->step();
        }
        note();
    }
    return true;
}

// Returns the first entry when a stage was passed more than once.
double StartUpTest::seenAt(Stage stage) const {
    for (const StageSeen& s : stages)
        if (s.stage == stage) return s.at;
    return -1;
}

std::vector<std::string> StartUpTest::chain() const {
    std::vector<std::string> calls;
    for (const auto& r : proxy->requests())
        if (callOf(r) != "getWinnerList" && callOf(r) != "setUserInfo") calls.push_back(callOf(r));
    return calls;
}

std::vector<CapturingServer::Request> StartUpTest::requestsTo(const std::string& call) const {
    std::vector<CapturingServer::Request> out;
    for (const auto& r : proxy->requests())
        if (callOf(r) == call) out.push_back(r);
    return out;
}

namespace {

// Depth first, with the node itself tested before its children. Null is accepted so that a failed
// getChildByTag can be passed straight in.
engine::MenuItem* firstItem(engine::Node* node) {
    if (!node) return nullptr;
    if (auto* item = dynamic_cast<engine::MenuItem*>(node)) return item;
    for (engine::Node* child : node->getChildren())
        if (engine::MenuItem* found = firstItem(child)) return found;
    return nullptr;
}

engine::Label* firstLabel(engine::Node* node) {
    if (!node) return nullptr;
    if (auto* label = dynamic_cast<engine::Label*>(node)) return label;
    for (engine::Node* child : node->getChildren())
        if (engine::Label* found = firstLabel(child)) return found;
    return nullptr;
}

}  // namespace

// False when there is no loading scene, no window or no item in it. The second stepped here
// bypasses runUntil, so a stage change during it is noted only when runUntil next runs.
bool StartUpTest::tapAlertOk() {
    LoadingScene* l = loading();
    engine::MenuItem* ok = l ? firstItem(l->getChildByTag(LoadingScene::kAlertTag)) : nullptr;
    if (!ok) return false;
    harness->stepSeconds(1);  // the window has faded in
    return harness->tap(ok);
}

// The first label in child order, or an empty string when no window is up.
std::string StartUpTest::alertText() const {
    LoadingScene* l = loading();
    engine::Label* label = l ? firstLabel(l->getChildByTag(LoadingScene::kAlertTag)) : nullptr;
    return label ? label->getString() : std::string();
}

}  // namespace lobbytest
