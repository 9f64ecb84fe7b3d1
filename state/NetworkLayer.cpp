/*
 * Sends GET requests for the player's document and for world archives, and restores the game state
 * from the document. Each request sits in networkRequests, which holds a reference to it, from
 * sending until its callback removes it or cleanNetworkRequests drops it. A profile answer goes
 * from getUserInfo to restoreFromDocument, whose result decides between a repeat, a notice to the
 * player and clearing needLoad. Repeats are counted in _userInfoFailures and tied to _repeatToken,
 * so cleaning the list also cancels a repeat that is still waiting.
 */
#include "state/NetworkLayer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>

#include "catalogue/AssetAccess.h"
#include "catalogue/ServerConfig.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "state/GameData.h"
#include "state/JsonText.h"
#include "state/MainThreadTimer.h"
#include "state/ProfileSync.h"

namespace {

// Shared by all layers: setUserInfoRetryPolicy changes the policy for every one of them.
int userInfoRepeats = NetworkLayer::kDefaultUserInfoRepeats;
double userInfoPause = NetworkLayer::kDefaultUserInfoPause;

// ---- Typed members of a server answer --------------------------------------------------------

const rapidjson::Value* member(const rapidjson::Value& object, const char* name) {
    // RapidJSON allows FindMember on objects only, so other values are turned away first.
    if (!object.IsObject()) return nullptr;
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// An integer member: an integer number, clamped into 64 bits; any other kind counts as absent.
std::optional<int64_t> integerMember(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* v = member(object, name);
    if (v == nullptr) return std::nullopt;
    if (v->IsInt64()) return v->GetInt64();
    // Reached only by integers too large for int64_t, because the test above takes the smaller
    // ones.
    if (v->IsUint64()) return std::numeric_limits<int64_t>::max();
    return std::nullopt;
}

std::optional<double> numberMember(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* v = member(object, name);
    if (v == nullptr || !v->IsNumber()) return std::nullopt;
    return v->GetDouble();
}

// Limits instead of wrapping: 3000000000 becomes 2147483647, not a negative number.
int32_t toInt32(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Levels are held from 0, so this is level 300 of the document.
constexpr int kMaxLevelIndex = 299;
constexpr double kInt32Max = std::numeric_limits<int32_t>::max();

// The members restoreFromDocument reads, with their kinds and ranges. A level above the top one
// reads as the top one.
constexpr JsonMemberRule kUserMembers[] = {
    {"tournamentCredit", JsonKind::Number, 0, NetworkLayer::kMaxCredits},
    {"tournamentWinCount", JsonKind::Integer, 0, kInt32Max},
    {"level", JsonKind::Integer, 1},
    {"credit", JsonKind::Number, 0, NetworkLayer::kMaxCredits},
    {"scratch_time", JsonKind::Integer, -kInt32Max, kInt32Max},
    {"spin_time", JsonKind::Integer, -kInt32Max, kInt32Max},
    {"ticket_time", JsonKind::Integer, -kInt32Max, kInt32Max},
    {"profile", JsonKind::TextOrNull},
};

}  // namespace

// The number in the token is never read; only its lifetime matters, as userInfoFailed keeps a weak
// pointer to it.
NetworkLayer::NetworkLayer() : _repeatToken(std::make_shared<int>(0)) {}

NetworkLayer::~NetworkLayer() {
    cleanNetworkRequests();
    networkRequests.shrink_to_fit();
}

// ---- The in-flight list ----------------------------------------------------------------------

void NetworkLayer::addNetworkRequest(engine::HttpRequest* request) {
    if (request == nullptr) return;
    // The list owns one reference per place in it, so a request added twice is also released twice
    // on removal.
    request->retain();
    networkRequests.push_back(request);
}

void NetworkLayer::sendNetworkRequest(engine::HttpRequest* request) {
    if (request == nullptr) return;
    // Listed before sending, so that the callback finds the request in the list however soon it
    // comes.
    addNetworkRequest(request);
    engine::HttpClient::getInstance()->send(request);
}

void NetworkLayer::removeNetworkRequest(engine::HttpRequest* request) {
    if (request == nullptr) return;
    const auto first = std::remove(networkRequests.begin(), networkRequests.end(), request);
    const auto erased = std::distance(first, networkRequests.end());
    networkRequests.erase(first, networkRequests.end());
    // One release for each place removed. A request that is no longer listed gives 0 here, and no
    // reference is given up that the list does not hold.
    for (auto i = 0; i < erased; ++i) request->release();
}

void NetworkLayer::cleanNetworkRequests() {
    // All callbacks are detached before the first release, because a request may outlive its place
    // in the list and must not call into a layer that is gone.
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
    // Gives up the reference from creation; the one taken by the list keeps the request alive.
    request->release();
}

// ---- The profile request and its answer -------------------------------------------------------

void NetworkLayer::getUserInfoRequest() {
    sendGetRequest(ServerConfig::apiUrl("getUserInfo?Version=1&id=" + engine::HttpClient::urlEncode(facebookId)),
                   &NetworkLayer::getUserInfo);
}

void NetworkLayer::getUserInfo(engine::HttpClient* client, engine::HttpResponse* response) {
    if (response == nullptr) return;
    // Removed before the answer is judged, since a failure may send the next request at once from
    // within this call.
    removeNetworkRequest(response->getHttpRequest());

    // No answer, an HTTP error or a body that is no JSON object: a passing failure, asked again.
    const std::vector<char>& body = response->responseData();
    rapidjson::Document document;
    if (!response->isSucceed() || !parseJsonObject(std::string_view(body.data(), body.size()), document)) {
        userInfoFailed();
        return;
    }
    // A well-formed answer is acted on as it stands.
    const std::optional<int64_t> flag = integerMember(document, "flag");
    if (!flag) {
        engine::log("getUserInfo: the answer has no integer \"flag\"; dropped");
        // An answer without the flag ends the run of failures, but it neither repeats the request
        // nor goes on to getPromoTime.
        _userInfoFailures = 0;
        return;
    }
    // With flag 0 nothing is restored and needLoad keeps its value.
    if (*flag == 0) {
        _userInfoFailures = 0;
        getPromoTime();
        return;
    }
    switch (restoreFromDocument(document)) {
        // A document without a profile member counts as a failure like a missing answer and uses
        // up the same repeats.
        case UserDocumentResult::NoProfile:
            userInfoFailed();
            return;
        case UserDocumentResult::MemberRejected:
        case UserDocumentResult::ProfileNotDecodable:
            // The same document would fail again, so there is no repeat. needLoad stays as it was,
            // because no profile has been taken over.
            _userInfoFailures = 0;
            tellPlayer(SaveNotice::ProgressCannotBeSaved);
            getPromoTime();
            return;
        case UserDocumentResult::NoStoredProfile:
        case UserDocumentResult::ProfileApplied:
            break;
    }
    _userInfoFailures = 0;
    needLoad = false;
    getPromoTime();
}

bool NetworkLayer::userInfoFailed() {
    ++_userInfoFailures;
    // With 2 repeats allowed, the first and second failures ask again and the third gives up. The
    // count then restarts at 0, so a later request has its full number of repeats.
    if (_userInfoFailures > userInfoRepeats) {
        engine::log("getUserInfo: %d failed answers in a row; giving up", _userInfoFailures);
        _userInfoFailures = 0;
        return false;
    }
    if (userInfoPause <= 0.0) {
        getUserInfoRequest();
        return true;
    }
    // The work holds the token weakly; a shared pointer in it would keep the token alive and the
    // check could never stop the repeat. The check also has to come before any use of this, which
    // may have been destroyed by then.
    std::weak_ptr<int> token = _repeatToken;
    runOnMainThreadAt(engine::Clock::now() + userInfoPause, [this, token]() {
        // Dropped when the screen has left (or been destroyed) meanwhile.
        if (token.expired()) return;
        getUserInfoRequest();
    });
    return true;
}

void NetworkLayer::setUserInfoRetryPolicy(int maxRepeats, double pauseSeconds) {
    // A negative number counts as 0, which means giving up at the first failure.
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
    // Copied before the removal, since releasing the list's reference may destroy the request
    // along with its tag.
    const std::string path = request != nullptr ? request->getTag() : std::string();
    removeNetworkRequest(request);
    if (!response->isSucceed() || path.empty()) return;
    const std::vector<char>& body = response->responseData();
    writeDownloadedZip(body.data(), body.size(), path);
}

// ---- The user document -----------------------------------------------------------------------

const char* NetworkLayer::userDocumentProblem(const rapidjson::Value& document) {
    // The empty text means a problem without a member to name; null means that everything fits.
    if (!document.IsObject()) return "";
    return firstMisfittingMember(document, kUserMembers);
}

UserDocumentResult NetworkLayer::restoreFromDocument(const rapidjson::Value& document) {
    if (!document.IsObject()) return UserDocumentResult::NoProfile;
    // All members are checked before the first one is applied, so a misfit in any of them leaves
    // the game state untouched.
    if (const char* problem = userDocumentProblem(document)) {
        engine::log("user document: member \"%s\" is of the wrong kind or out of range; nothing restored", problem);
        return UserDocumentResult::MemberRejected;
    }
    GameData* g = _cData;

    // Without game data these members are skipped, but the timers and the profile below are still
    // handled.
    if (g != nullptr) {
        if (auto v = numberMember(document, "tournamentCredit")) g->tournamentCredit = *v;
        if (auto v = integerMember(document, "tournamentWinCount")) g->tournamentWinCount = toInt32(*v);
        // Level 1 becomes index 0 and level 450 becomes 299. The rule for this member has already
        // refused values below 1, so the subtraction cannot overflow.
        if (auto v = integerMember(document, "level")) {
            // A level below 1 from outside is level 1.
            g->level = static_cast<int32_t>(std::clamp<int64_t>(*v - 1, 0, kMaxLevelIndex));
            applyLocationUnlocks();
        }
        // The maximum keeps a higher scratch tier that the player already has. This also runs when
        // the document has no level.
        g->scratch = std::max(g->scratch, scratchTierForLevel());
        if (auto v = numberMember(document, "credit")) g->credits = *v;
    }

    // The document gives times as offsets in seconds from now: with a clock of 1000000, the value
    // -3600 is stored as 996400. An absent timer leaves the stored time alone.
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
    // The members above have been applied by now, even when the profile turns out to be absent or
    // not decodable.
    if (profile == nullptr) return UserDocumentResult::NoProfile;
    if (profile->IsNull()) {
        resetAllJackpotsToMinimum();
        markProfileRestored();
        return UserDocumentResult::NoStoredProfile;
    }
    // The rules let only a string or null through and null has returned above, so GetString is
    // allowed here.
    const std::string_view hex(profile->GetString(), profile->GetStringLength());
    if (applyProfileHex(hex) != ProfileDecodeResult::Applied) {
        engine::log("user document: the profile (%zu characters) is not a hex-encoded JSON object", hex.size());
        return UserDocumentResult::ProfileNotDecodable;
    }
    markProfileRestored();
    return UserDocumentResult::ProfileApplied;
}

bool NetworkLayer::updateFromDocument(const rapidjson::Value& document) {
    const UserDocumentResult result = restoreFromDocument(document);
    // These are the two results after which markProfileRestored has been called.
    return result == UserDocumentResult::NoStoredProfile || result == UserDocumentResult::ProfileApplied;
}
