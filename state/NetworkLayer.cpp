#include "state/NetworkLayer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>

#include "catalogue/AssetAccess.h"
#include "catalogue/ServerConfig.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/MainQueue.h"
#include "engine/UserDefault.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"

namespace {

int userInfoRepeats = NetworkLayer::kDefaultUserInfoRepeats;
double userInfoPause = NetworkLayer::kDefaultUserInfoPause;

// Runs the work on the main thread once the engine clock has reached the due time; until then it
// waits in the main-thread queue, looked at once per drain (once per frame).
void runOnMainThreadAt(double due, std::function<void()> work) {
    engine::MainQueue::getInstance().post([due, work = std::move(work)]() mutable {
        if (engine::Clock::now() >= due) {
            work();
            return;
        }
        runOnMainThreadAt(due, std::move(work));
    });
}

// ---- Typed members of a server answer --------------------------------------------------------

const rapidjson::Value* member(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject()) return nullptr;
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// An integer member: an integer number, clamped into 64 bits; any other kind counts as absent.
std::optional<int64_t> integerMember(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* v = member(object, name);
    if (v == nullptr) return std::nullopt;
    if (v->IsInt64()) return v->GetInt64();
    if (v->IsUint64()) return std::numeric_limits<int64_t>::max();
    return std::nullopt;
}

std::optional<double> numberMember(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* v = member(object, name);
    if (v == nullptr || !v->IsNumber()) return std::nullopt;
    return v->GetDouble();
}

int32_t toInt32(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

constexpr int kMaxLevelIndex = 299;

}  // namespace

NetworkLayer::NetworkLayer() : _repeatToken(std::make_shared<int>(0)) {}

NetworkLayer::~NetworkLayer() {
    cleanNetworkRequests();
    networkRequests.shrink_to_fit();
}

// ---- The in-flight list ----------------------------------------------------------------------

void NetworkLayer::addNetworkRequest(engine::HttpRequest* request) {
    if (request == nullptr) return;
    request->retain();
    networkRequests.push_back(request);
}

void NetworkLayer::sendNetworkRequest(engine::HttpRequest* request) {
    if (request == nullptr) return;
    addNetworkRequest(request);
    engine::HttpClient::getInstance()->send(request);
}

void NetworkLayer::removeNetworkRequest(engine::HttpRequest* request) {
    if (request == nullptr) return;
    const auto first = std::remove(networkRequests.begin(), networkRequests.end(), request);
    const auto erased = std::distance(first, networkRequests.end());
    networkRequests.erase(first, networkRequests.end());
    for (auto i = 0; i < erased; ++i) request->release();
}

void NetworkLayer::cleanNetworkRequests() {
    for (engine::HttpRequest* request : networkRequests) request->setResponseCallback(nullptr);
    for (engine::HttpRequest* request : networkRequests) request->release();
    networkRequests.clear();
    // A repeat of the user-info request still waiting for its pause is dropped.
    _repeatToken = std::make_shared<int>(0);
    _userInfoFailures = 0;
}

void NetworkLayer::sendGetRequest(const std::string& url, Handler handler, const std::string& tag) {
    auto* request = new engine::HttpRequest();
    request->setRequestType(engine::HttpRequest::Type::GET);
    request->setUrl(url);
    if (!tag.empty()) request->setTag(tag);
    request->setResponseCallback(networkCallback(handler));
    sendNetworkRequest(request);
    request->release();
}

// ---- The profile request and its answer -------------------------------------------------------

void NetworkLayer::getUserInfoRequest() {
    sendGetRequest(ServerConfig::apiUrl("getUserInfo?Version=1&id=" + engine::HttpClient::urlEncode(facebookId)),
                   &NetworkLayer::getUserInfo);
}

void NetworkLayer::getUserInfo(engine::HttpClient* client, engine::HttpResponse* response) {
    if (response == nullptr) return;
    removeNetworkRequest(response->getHttpRequest());

    // The body as text; parsing stops at a zero byte.
    const std::vector<char>& body = response->responseData();
    const std::string text(body.begin(), body.end());
    rapidjson::Document document;
    document.Parse(text.c_str());
    if (document.HasParseError() || !document.IsObject()) {
        userInfoFailed(false);
        return;
    }
    const std::optional<int64_t> flag = integerMember(document, "flag");
    if (!flag) {
        userInfoFailed(false);
        return;
    }
    if (*flag == 0) {
        userInfoFailed(true);
        return;
    }
    if (!updateFromDocument(document)) {
        userInfoFailed(false);
        return;
    }
    _userInfoFailures = 0;
    needLoad = false;
    getPromoTime();
}

void NetworkLayer::userInfoFailed(bool serverSaidNo) {
    ++_userInfoFailures;
    if (_userInfoFailures > userInfoRepeats) {
        engine::log("getUserInfo: %d failed answers in a row; giving up", _userInfoFailures);
        _userInfoFailures = 0;
        if (serverSaidNo) getPromoTime();
        return;
    }
    if (userInfoPause <= 0.0) {
        getUserInfoRequest();
        return;
    }
    std::weak_ptr<int> token = _repeatToken;
    runOnMainThreadAt(engine::Clock::now() + userInfoPause, [this, token]() {
        // Dropped when the screen has left (or been destroyed) meanwhile.
        if (token.expired()) return;
        getUserInfoRequest();
    });
}

void NetworkLayer::setUserInfoRetryPolicy(int maxRepeats, double pauseSeconds) {
    userInfoRepeats = std::max(0, maxRepeats);
    userInfoPause = pauseSeconds;
}

// ---- The world download ----------------------------------------------------------------------

void NetworkLayer::downloadWorldCharacter(int world) {
    char path[48];
    std::snprintf(path, sizeof path, "/Resources/World%d.zip", world);
    sendGetRequest(ServerConfig::hostUrl(path), &NetworkLayer::on_downloadWorldCharacter_response,
                   getWorldAssetsZipFile(world));
}

void NetworkLayer::on_downloadWorldCharacter_response(engine::HttpClient* client, engine::HttpResponse* response) {
    if (response == nullptr) return;
    engine::HttpRequest* request = response->getHttpRequest();
    const std::string path = request != nullptr ? request->getTag() : std::string();
    removeNetworkRequest(request);
    if (!response->isSucceed() || path.empty()) return;
    const std::vector<char>& body = response->responseData();
    writeDownloadedZip(body.data(), body.size(), path);
}

// ---- The user document -----------------------------------------------------------------------

UserDocumentResult NetworkLayer::restoreFromDocument(const rapidjson::Value& document) {
    if (!document.IsObject()) return UserDocumentResult::NoProfile;
    GameData* g = _cData;

    if (g != nullptr) {
        if (auto v = numberMember(document, "tournamentCredit")) g->tournamentCredit = *v;
        if (auto v = integerMember(document, "tournamentWinCount")) g->tournamentWinCount = toInt32(*v);
        if (auto v = integerMember(document, "level")) {
            // A level below 1 from outside is level 1.
            g->level = static_cast<int32_t>(std::clamp<int64_t>(*v - 1, 0, kMaxLevelIndex));
            applyLocationUnlocks();
        }
        g->scratch = std::max(g->scratch, scratchTierForLevel());
        if (auto v = numberMember(document, "credit")) g->credits = *v;
    }

    const double now = static_cast<double>(engine::Clock::time());
    const std::pair<const char*, const char*> timers[] = {
        {"scratch_time", "LAST_FREE_SCRATCH_TIME"},
        {"spin_time", "LAST_FREE_SPIN_TIME"},
        {"ticket_time", "LAST_FREE_TICKET_TIME"},
    };
    for (const auto& [name, key] : timers) {
        if (auto v = integerMember(document, name)) {
            engine::UserDefault::getInstance()->setDoubleForKey(key, now + static_cast<double>(*v));
        }
    }

    const rapidjson::Value* profile = member(document, "profile");
    if (profile == nullptr || !(profile->IsString() || profile->IsNull())) return UserDocumentResult::NoProfile;
    if (profile->IsNull()) {
        resetAllJackpotsToMinimum();
        profileRestored = true;
        return UserDocumentResult::NoStoredProfile;
    }
    const std::string_view hex(profile->GetString(), profile->GetStringLength());
    if (applyProfileHex(hex) != ProfileDecodeResult::Applied) {
        engine::log("user document: the profile (%zu characters) is not a hex-encoded JSON object", hex.size());
        return UserDocumentResult::ProfileNotDecodable;
    }
    profileRestored = true;
    return UserDocumentResult::ProfileApplied;
}

bool NetworkLayer::updateFromDocument(const rapidjson::Value& document) {
    const UserDocumentResult result = restoreFromDocument(document);
    return result == UserDocumentResult::NoStoredProfile || result == UserDocumentResult::ProfileApplied;
}
