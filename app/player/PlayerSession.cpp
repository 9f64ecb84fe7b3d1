#include "app/player/PlayerSession.h"

#include <rapidjson/document.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <thread>

#include "app/player/AnswerFields.h"
#include "bridge/StorePlugin.h"
#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/ServerConfig.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/MainQueue.h"
#include "engine/PlaceholderManifest.h"
#include "engine/Random.h"
#include "engine/TestHarness.h"
#include "engine/UserDefault.h"
#include "lobby/FacebookInterface.h"
#include "slot/GameControllerView.h"
#include "slot/SlotScreenGlobals.h"
#include "slot/math/SlotMath.h"
#include "slot/reels/ReelGlobals.h"
#include "state/GameConfig.h"
#include "state/GameData.h"
#include "state/JsonText.h"
#include "state/NetworkLayer.h"
#include "state/ProfileSync.h"
#include "store/LStoreManager.h"

using namespace engine;
using player::intOf;
using player::numberOf;
using player::textOf;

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
        auto* request = new HttpRequest();
        request->setRequestType(HttpRequest::Type::GET);
        request->setUrl(url);
        request->setResponseCallback([this, done](HttpClient*, HttpResponse* response) {
            if (response) removeNetworkRequest(response->getHttpRequest());
            done(response);
        });
        sendNetworkRequest(request);
        request->release();
    }
    ~Requests() { cleanNetworkRequests(); }
};

PlayerSession::PlayerSession(PlayerOptions options) : _options(std::move(options)) {
    TestHarness::Options h;
    h.startTime = _options.seeded ? kSeededStartTime : Clock::now();
    h.quietLog = true;
    _harness = std::make_unique<TestHarness>(h);
    _requests = std::make_unique<Requests>();
}

PlayerSession::~PlayerSession() {
    setSaveNoticeFunction(nullptr);
    _requests.reset();
    HttpClient::getInstance();  // answers still owed are dropped by their cleared callbacks
    _harness.reset();
    if (_record) _cData = _previousRecord;
}

bool PlayerSession::fail(const std::string& why) {
    if (_error.empty()) _error = why;
    return false;
}

double PlayerSession::wallSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - _wallStart).count();
}

bool PlayerSession::waitForAnswers(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(_options.httpTimeoutSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return done();
        if (MainQueue::getInstance().drain() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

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
    if (status == 0)
        return "the game server could not be reached at " + _options.serverUrl + " (" + what + ": " +
               (error.empty() ? "no answer" : error) + ")";
    return "the game server answered " + what + " with HTTP " + std::to_string(status);
}

bool PlayerSession::finishProfileUploads() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(_options.httpTimeoutSeconds);
    while (profileUploadStatus().busy) {
        if (std::chrono::steady_clock::now() > deadline) return fail("the profile upload did not come to an end");
        if (HttpClient::getInstance()->getPendingRequestCount() == 0) _harness->step();
        else if (MainQueue::getInstance().drain() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// ---- start-up ------------------------------------------------------------------------------------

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
    UserDefault::destroyInstance();
    files->setWritablePath(dir);
    files->addSearchPath(SLOTGAME_RESOURCES_DIR);
    // The missing art stands in at the sizes of the game's placeholder manifest.
    PlaceholderManifest::getInstance()->load(PlaceholderManifest::kFileName);

    // The launch starts the store plug-in (it reads its unfinished purchases from the writable
    // directory) and registers the purchase handling right after, so no success goes unheard.
    bridge::StorePlugin::getInstance()->init(nullptr);
    LStoreManager::registerAtLaunch();

    // The launch: the window's scale globals and the random generators.
    winSize = Director::getInstance()->getWinSize();
    fScaleX = winSize.width / 960.0f;
    fScaleY = winSize.height / 640.0f;
    fScaleN = std::min(fScaleX, fScaleY);
    realX = winSize.width / 1152.0;
    realY = winSize.height / 784.0;
    realN = std::min(realX, realY);
    if (_options.seeded) {
        Random::seed(_options.seed);
        GameControllerView::setFieldGeneratorSeed(_options.seed == 0 ? 1 : _options.seed);
    } else {
        Random::seedFromEntropy();
        GameControllerView::setFieldGeneratorSeed(0);
    }
    firstBigWinIndex = static_cast<int>(lrand48() % 10);

    // The loading scene: the record, its first-run defaults and start values, the geometry.
    _record = std::make_unique<GameData>();
    _previousRecord = _cData;
    _cData = _record.get();
    GameData& d = *_record;
    configLoaded = false;
    d.initialized = false;
    needLoad = true;
    profileRestored = false;
    resetProfileUploads();
    setSaveNoticeFunction([this](SaveNotice notice) {
        if (onNotice) onNotice(saveNoticeText(notice));
    });
    loadGameConfig();
    const double now = static_cast<double>(Clock::time());
    d.anifarmingCount = 500;
    d.stageNextCount = 8;
    d.whTier = 1;
    d.reelRuleId = -1;
    d.levelStartTime = now;
    d.noLossToSwitchCurrent = static_cast<int32_t>(d.noLossToSwitch + d.numNoLosses2SwitchEndMin +
                                                   Random::uniform() * d.numNoLosses2SwitchEndRange);
    for (auto& machine : d.gameField)
        for (auto& row : machine)
            for (int32_t& cell : row) cell = static_cast<int32_t>(Random::uniform() * 13 + 0.5);
    loadReelGeometry();
    locationIndex = 0;
    gameCount = 0;
    tempGameState = 0;
    needShowLuckDelta = false;
    lastRateCount = 0;
    resetPayoutRateModel();
    _newHabar = NewHabarRecord{};
    fbIndex = 0;
    fb_log_status = false;

    // A new guest: an id of 10 to 14 digits 1..9 and the name "guest" + id.
    const int digits = static_cast<int>(lrand48() % 5 + 11) - 1;
    std::string id;
    for (int i = 0; i < digits; ++i) id += static_cast<char>('0' + lrand48() % 9 + 1);
    CommonUtiles::registerUser(id, "guest" + id);
    _playerId = id;

    char query[256];
    const double needed = xpNeededForLevel(d.level);
    std::snprintf(query, sizeof query, "&level=%d&credit=%f&xp=%d&fb_status=%d&score=0&country=", d.level + 1,
                  d.credits, needed > 0 ? static_cast<int>(d.XP * 100 / needed) : 0, fb_log_status ? 1 : 0);
    std::string userAnswer;
    std::string why = fetch(ServerConfig::apiUrl("createUser?Version=1&name=" + HttpClient::urlEncode(facebookName) +
                                                "&username=" + HttpClient::urlEncode(facebookId) + query +
                                                HttpClient::urlEncode(UserDefault::getInstance()->getStringForKey("country_code"))),
                            "the registration", userAnswer);
    if (!why.empty()) return fail(why);
    if (!applyUserAnswer(userAnswer)) return false;

    // The promotion times are not needed to play: an answer that does not come or does not read
    // leaves their defaults.
    std::string promo;
    fetch(ServerConfig::apiUrl("getPromoTime"), "the promotion times", promo);
    rapidjson::Document doc;
    if (parseJsonObject(promo, doc)) {
        const rapidjson::Value& answer = doc;
        auto it = answer.FindMember("multi_value");
        if (it != answer.MemberEnd() && it->value.IsInt()) d.promoMultiValue = it->value.GetInt();
        it = answer.FindMember("rich_status");
        if (it != answer.MemberEnd() && it->value.IsInt()) d.richStatus = it->value.GetInt() != 0;
    }
    return true;
}

namespace {

// The members of the user answer that the loading scene reads besides the restore's own.
constexpr double kInt32Max = std::numeric_limits<int32_t>::max();
constexpr JsonMemberRule kStartUpMembers[] = {
    {"vipLevel", JsonKind::Integer, 0, 9},
    {"vipPoint", JsonKind::Integer, 0, kInt32Max},
    {"bucketId", JsonKind::Integer, -kInt32Max, kInt32Max},
    {"myOrder", JsonKind::Integer, 0, kInt32Max},
    {"tournamentTime", JsonKind::Number, 0, std::numeric_limits<float>::max()},
    {"tournamentPayout", JsonKind::Number, 0, NetworkLayer::kMaxCredits},
    {"sunday", JsonKind::Integer, -kInt32Max, kInt32Max},
    {"monday", JsonKind::Integer, -kInt32Max, kInt32Max},
    {"tuesday", JsonKind::Integer, -kInt32Max, kInt32Max},
    {"wednesday", JsonKind::Integer, -kInt32Max, kInt32Max},
    {"friday", JsonKind::Integer, -kInt32Max, kInt32Max},
    {"saturday", JsonKind::Integer, -kInt32Max, kInt32Max},
    {"name", JsonKind::Text},
};

// The name of the first start-up member of the user answer of the wrong kind or out of range
// (the restore's members included), or empty.
std::string startUpMemberProblem(const rapidjson::Value& doc) {
    if (const char* name = firstMisfittingMember(doc, kStartUpMembers)) return name;
    for (int n = 1; n <= GameData::kLocationRows; ++n) {
        std::vector<std::string> names = {"increment_rate_" + std::to_string(n), "min_trigger_" + std::to_string(n),
                                          "trigger_value_" + std::to_string(n)};
        for (int k = 1; k <= GameData::kJackpotBetLevels; ++k)
            names.push_back("bet_value_" + std::to_string(k) + "_" + std::to_string(n));
        for (const std::string& name : names)
            if (!jsonMemberFits(doc, name.c_str(), JsonKind::Number, 0, NetworkLayer::kMaxCredits)) return name;
    }
    if (const char* name = NetworkLayer::userDocumentProblem(doc)) return name;
    return std::string();
}

}  // namespace

// The user answer as the loading scene applies it: the start-up members, then the profile. An
// answer whose members do not all fit, or whose stored profile cannot be decoded, is not
// restored: the session plays on, uploads nothing over the server's copy and tells the player.
bool PlayerSession::applyUserAnswer(const std::string& body) {
    rapidjson::Document doc;
    if (!parseJsonObject(body, doc))
        return fail("the registration answer is not a JSON object the game can read: " + body.substr(0, 200));
    if (intOf(doc, "flag") == 0) return fail("the game server refused the registration: " + body.substr(0, 200));
    const std::string problem = startUpMemberProblem(doc);
    if (!problem.empty()) {
        _restoreProblem = "the registration answer's \"" + problem + "\" is of the wrong kind or out of range";
        tellPlayer(SaveNotice::ProgressCannotBeSaved);
        CommonUtiles::sessionStart();
        needLoad = false;
        return true;
    }
    GameData& d = *_record;
    d.vipLevel = intOf(doc, "vipLevel", d.vipLevel);
    d.vipPoint = intOf(doc, "vipPoint", d.vipPoint);
    d.bucketId = intOf(doc, "bucketId", d.bucketId);
    d.myOrder = intOf(doc, "myOrder", d.myOrder);
    double v = 0;
    if (numberOf(doc, "tournamentTime", v)) d.tournamentTime = static_cast<float>(v);
    if (numberOf(doc, "tournamentPayout", v)) d.tournamentPayout = v;
    const struct {
        const char* key;
        int32_t GameData::*slot;
    } weekdays[] = {{"sunday", &GameData::sundaySlot},       {"monday", &GameData::mondaySlot},
                    {"tuesday", &GameData::tuesdaySlot},     {"wednesday", &GameData::wednesdaySlot},
                    {"friday", &GameData::fridaySlot},       {"saturday", &GameData::saturdaySlot}};
    for (const auto& w : weekdays) d.*(w.slot) = intOf(doc, w.key, d.*(w.slot));
    for (int n = 1; n <= GameData::kLocationRows; ++n) {
        const int m = n - 1;
        if (numberOf(doc, "increment_rate_" + std::to_string(n), v)) d.jackpotIncrementRate[m] = v;
        if (numberOf(doc, "min_trigger_" + std::to_string(n), v)) {
            d.jackpotMinimum[0][m] = v / 3;
            d.jackpotMinimum[1][m] = v;
            d.jackpotMinimum[2][m] = v * 3;
        }
        if (numberOf(doc, "trigger_value_" + std::to_string(n), v)) {
            d.jackpotTrigger[0][m] = v / 3;
            d.jackpotTrigger[1][m] = v;
            d.jackpotTrigger[2][m] = v * 3;
        }
        for (int k = 1; k <= GameData::kJackpotBetLevels; ++k)
            if (numberOf(doc, "bet_value_" + std::to_string(k) + "_" + std::to_string(n), v))
                d.jackpotBetValues[m][k - 1] = v;
    }
    switch (NetworkLayer::restoreFromDocument(doc)) {
        case UserDocumentResult::NoProfile:
            return fail("the registration answer carries no profile");
        case UserDocumentResult::MemberRejected:  // (checked above)
        case UserDocumentResult::ProfileNotDecodable:
            _restoreProblem = "the registration answer's stored profile cannot be decoded";
            tellPlayer(SaveNotice::ProgressCannotBeSaved);
            break;
        case UserDocumentResult::NoStoredProfile:
        case UserDocumentResult::ProfileApplied:
            break;
    }
    CommonUtiles::sessionStart();
    needLoad = false;
    const std::string name = textOf(doc, "name");
    if (!name.empty()) {
        facebookName = name;
        UserDefault::getInstance()->setStringForKey("facebookName", name);
    }
    return true;
}
