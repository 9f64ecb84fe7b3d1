/*
 * Plays the slot game without a person at it: it registers a new guest with the game server, loads
 * one machine, taps the screen's own buttons and records what each run paid. The stages go
 * startUp, enterMachine, playSpin for each spin and leave, and each relies on the globals, files
 * and record that the one before it set up. From startUp until destruction _cData points at the
 * session's own GameData, so the game code and the session read the same state. Frames advance
 * through the test harness, while server answers arrive through the main queue as the session
 * waits.
 */
#include "slot/SlotSession.h"

#include <rapidjson/document.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <thread>
#include <typeinfo>

#include "catalogue/AssetAccess.h"
#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/Rules.h"
#include "catalogue/ServerConfig.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/MainQueue.h"
#include "engine/Event.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/TestHarness.h"
#include "engine/UserDefault.h"
#include "lobby/FacebookInterface.h"
#include "slot/GameControllerView.h"
#include "slot/SlotScreenGlobals.h"
#include "slot/features/FreeSpinsWait.h"
#include "slot/features/ResultsShow.h"
#include "slot/math/SlotMath.h"
#include "slot/reels/GameFieldView.h"
#include "slot/reels/ReelGlobals.h"
#include "state/GameConfig.h"
#include "state/GameData.h"
#include "state/JsonText.h"
#include "state/NetworkLayer.h"
#include "state/ProfileSync.h"

using namespace engine;

namespace {

// The moment a repeatable run's game clock starts at (a Tuesday).
constexpr double kSeededStartTime = 1700000000.0;

// Gives the fallback both for a missing member and for one of another kind: the text "3" or the
// number 3.0 is not an int to rapidjson, so neither is converted.
int intOf(const rapidjson::Value& doc, const char* name, int fallback = 0) {
    auto it = doc.FindMember(name);
    return it != doc.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : fallback;
}

// Takes integers and fractions alike. On false, out keeps its old value, so a caller that reuses
// one variable for several members must test the result before reading it.
bool numberOf(const rapidjson::Value& doc, const std::string& name, double& out) {
    auto it = doc.FindMember(name.c_str());
    if (it == doc.MemberEnd() || !it->value.IsNumber()) return false;
    out = it->value.GetDouble();
    return true;
}

// Built with the explicit length, so text holding a zero character is not cut short. A missing
// member and an empty text look the same to the caller.
std::string textOf(const rapidjson::Value& doc, const char* name) {
    auto it = doc.FindMember(name);
    return it != doc.MemberEnd() && it->value.IsString() ? std::string(it->value.GetString(), it->value.GetStringLength())
                                                         : std::string();
}

}  // namespace

// The requests of the session: a NetworkLayer of its own, whose answers land in the session's
// waiting flags.
class SlotSession::Requests : public NetworkLayer {
public:
    using Done = std::function<void(HttpResponse*)>;
    // GET of the URL; `done` receives the answer on the main thread.
    void get(const std::string& url, Done done) {
        auto* request = new HttpRequest();
        request->setRequestType(HttpRequest::Type::GET);
        request->setUrl(url);
        // The request leaves the layer's list before done runs. The response can be null, and done
        // is called even then, so each callback has to test it.
        request->setResponseCallback([this, done](HttpClient*, HttpResponse* response) {
            if (response) removeNetworkRequest(response->getHttpRequest());
            done(response);
        });
        sendNetworkRequest(request);
        // Gives up the reference that came with new; the request must not be used by this function
        // after this.
        request->release();
    }
    ~Requests() { cleanNetworkRequests(); }
};

// A seeded session starts its game clock at a fixed moment, so that whatever depends on the time
// of day repeats along with the random draws. The harness has to exist before startUp asks the
// Director for the window size.
SlotSession::SlotSession(SlotSessionOptions options) : _options(std::move(options)) {
    TestHarness::Options h;
    h.startTime = _options.seeded ? kSeededStartTime : Clock::now();
    h.quietLog = true;
    _harness = std::make_unique<TestHarness>(h);
    _requests = std::make_unique<Requests>();
}

// The order matters. The notice function captures this session, so it goes first. The harness is
// torn down while _cData still points at this session's record, so scene code running then finds
// its data. _cData gets its former value last, before the member _record is freed. Without a
// record startUp never replaced _cData, and it is left alone.
SlotSession::~SlotSession() {
    setSaveNoticeFunction(nullptr);
    _requests.reset();
    HttpClient::getInstance();  // answers still owed are dropped by their cleared callbacks
    _harness.reset();
    if (_record) _cData = _previousRecord;
}

GameControllerView* SlotSession::screen() const { return GameControllerView::getInstance(); }

// Keeps the first reason only, since later failures tend to follow from it. It returns false so
// that callers can write return fail(...).
bool SlotSession::fail(const std::string& why) {
    if (_error.empty()) _error = why;
    return false;
}

// Waits in real time, not game time, and draws no frames: game animations stand still meanwhile.
// Draining the main queue here is what lets the answer callbacks run on this thread, so a plain
// sleep would never see done become true. The short sleep on an empty queue keeps the loop from
// using a whole core.
bool SlotSession::waitForAnswers(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(_options.httpTimeoutSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return done();
        if (MainQueue::getInstance().drain() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Returns an empty string on success and otherwise a sentence for the player. The body is filled
// from whatever response arrives, an HTTP error included, so callers have to look at the returned
// text before they use it.
std::string SlotSession::fetch(const std::string& url, const std::string& what, std::string& body) {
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
    if (!waitForAnswers([&] { return answered; })) return "the game server did not answer " + what;
    if (succeeded) return std::string();
    // Status 0 means that no HTTP status came back at all, which also covers a null response. A
    // server that did answer, with 500 for example, is reported by its status below.
    if (status == 0)
        return "the game server could not be reached at " + _options.serverUrl + " (" + what + ": " +
               (error.empty() ? "no answer" : error) + ")";
    return "the game server answered " + what + " with HTTP " + std::to_string(status);
}

// ---- start-up ------------------------------------------------------------------------------------

bool SlotSession::startUp() {
    _wallStart = std::chrono::steady_clock::now();
    // Both checks come before any global is touched, so a session refused here leaves _cData as it
    // was.
    if (_options.serverUrl.empty()) return fail("no game server address");
    if (_options.writableDir.empty()) return fail("no writable directory");
    ServerConfig::setHost(_options.serverUrl);
    ServerConfig::setSocialHost(_options.serverUrl);

    FileUtils* files = FileUtils::getInstance();
    std::string dir = _options.writableDir;
    // File names are appended to the writable path directly, as in writeReelRules, so the path has
    // to end in a slash.
    if (dir.back() != '/') dir += '/';
    files->createDirectory(dir);
    // The preferences object is dropped before the writable path changes, so that one made under
    // the former directory is not used for this session.
    UserDefault::destroyInstance();
    files->setWritablePath(dir);
    files->addSearchPath(SLOTGAME_RESOURCES_DIR);

    // The launch: the window's scale globals and the random generators.
    winSize = Director::getInstance()->getWinSize();
    // Two design sizes are in use, 960 x 640 for the fScale values and 1152 x 784 for the real
    // values. The N variants take the smaller factor, so art scaled by them fits both ways. A 1920
    // x 1280 window gives fScaleN 2, realX about 1.667, and realY and realN about 1.633.
    fScaleX = winSize.width / 960.0f;
    fScaleY = winSize.height / 640.0f;
    fScaleN = std::min(fScaleX, fScaleY);
    realX = winSize.width / 1152.0;
    realY = winSize.height / 784.0;
    realN = std::min(realX, realY);
    if (_options.seeded) {
        Random::seed(_options.seed);
        // The field generator is given 0 in the unseeded branch, so a seed of 0 is passed as 1 to
        // keep a seeded session apart from an unseeded one.
        GameControllerView::setFieldGeneratorSeed(_options.seed == 0 ? 1 : _options.seed);
    } else {
        Random::seedFromEntropy();
        GameControllerView::setFieldGeneratorSeed(0);
    }
    firstBigWinIndex = static_cast<int>(lrand48() % 10);

    // The loading scene: the record, its first-run defaults and start values, the geometry.
    _record = std::make_unique<GameData>();
    // The former record is remembered before it is replaced; the destructor puts it back.
    _previousRecord = _cData;
    _cData = _record.get();
    GameData& d = *_record;
    configLoaded = false;
    d.initialized = false;
    // Stays true until applyUserAnswer has dealt with the profile, whether it was restored or set
    // aside.
    needLoad = true;
    profileRestored = false;
    resetProfileUploads();
    // The function captures this session and is held outside it, which is why the destructor has
    // to clear it.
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
    // The cast drops the fraction, so the count is the whole number at or below the sum.
    d.noLossToSwitchCurrent = static_cast<int32_t>(d.noLossToSwitch + d.numNoLosses2SwitchEndMin +
                                                   Random::uniform() * d.numNoLosses2SwitchEndRange);
    // Fills the fields with symbol ids 0 to 13 before any run. With a draw from 0 to 1, adding 0.5
    // and cutting the fraction makes 0 and 13 half as likely as the ids between them: a draw of
    // 0.03 gives 0.89 and so 0, while 0.5 gives 7.
    for (auto& machine : d.gameField)
        for (auto& row : machine)
            for (int32_t& cell : row) cell = static_cast<int32_t>(Random::uniform() * 13 + 0.5);
    loadReelGeometry();
    // These are program-wide values that outlive a session object, so they are reset here;
    // otherwise a second session in the same process would start with the first one's location,
    // counts and pending award.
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
    _summary.playerId = id;

    char query[256];
    const double needed = xpNeededForLevel(d.level);
    // Begins with an ampersand because it is appended after the name and username. The level index
    // is sent one higher, so index 0 goes out as level 1, and xp goes out as a whole percentage:
    // 50 of 200 needed is sent as 25. When the table gives 0 for the level, the percentage is 0
    // and the division is skipped.
    std::snprintf(query, sizeof query, "&level=%d&credit=%f&xp=%d&fb_status=%d&score=0&country=", d.level + 1,
                  d.credits, needed > 0 ? static_cast<int>(d.XP * 100 / needed) : 0, fb_log_status ? 1 : 0);
    std::string userAnswer;
    std::string why = fetch(ServerConfig::apiUrl("createUser?Version=1&name=" + HttpClient::urlEncode(facebookName) +
                                                "&username=" + HttpClient::urlEncode(facebookId) + query +
                                                HttpClient::urlEncode(UserDefault::getInstance()->getStringForKey("country_code"))),
                            "the registration", userAnswer);
    if (!why.empty()) return fail(why);
    // A false result needs no fail here, because applyUserAnswer has already recorded its reason.
    if (!applyUserAnswer(userAnswer)) return false;

    // The promotion times are not needed to play: an answer that does not come or does not read
    // leaves their defaults.
    std::string promo;
    // The returned error is dropped on purpose. After a failure the body does not parse as a JSON
    // object with these members, or they are simply absent, and the record's values stay.
    fetch(ServerConfig::apiUrl("getPromoTime"), "the promotion times", promo);
    rapidjson::Document doc;
    if (parseJsonObject(promo, doc)) {
        auto it = doc.FindMember("multi_value");
        if (it != doc.MemberEnd() && it->value.IsInt()) d.promoMultiValue = it->value.GetInt();
        it = doc.FindMember("rich_status");
        if (it != doc.MemberEnd() && it->value.IsInt()) d.richStatus = it->value.GetInt() != 0;
    }
    return true;
}

namespace {

// The members of the user answer that the loading scene reads besides the restore's own.
constexpr double kInt32Max = std::numeric_limits<int32_t>::max();
// The bounds match the fields the values are stored in: tournamentTime ends at the largest float
// because applyUserAnswer narrows it to one, and the integers end at the int32 limits. A member
// added to applyUserAnswer needs its rule here too.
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
    // The fixed members are checked first, then the numbered ones, then those the profile restore
    // reads. The numbered names count from 1, and a bet value names its level before its row:
    // bet_value_2_5 is the second level of the fifth row.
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
bool SlotSession::applyUserAnswer(const std::string& body) {
    rapidjson::Document doc;
    if (!parseJsonObject(body, doc))
        return fail("the registration answer is not a JSON object the game can read: " + body.substr(0, 200));
    // A missing flag, or one that is not an int, reads as 0 and counts as a refusal.
    if (intOf(doc, "flag") == 0) return fail("the game server refused the registration: " + body.substr(0, 200));
    // The whole answer is checked before the first field is written, so a misfit in a late member
    // cannot leave the record half updated.
    const std::string problem = startUpMemberProblem(doc);
    if (!problem.empty()) {
        _summary.restoreProblem = "the registration answer's \"" + problem + "\" is of the wrong kind or out of range";
        tellPlayer(SaveNotice::ProgressCannotBeSaved);
        // This path returns early, so it has to start the session and clear needLoad itself, as
        // the normal path does further down. It returns true because play goes on with the
        // first-run values.
        CommonUtiles::sessionStart();
        needLoad = false;
        return true;
    }
    GameData& d = *_record;
    // The current value is the fallback, so a member the server leaves out changes nothing.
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
    // The server numbers rows from 1 and the arrays from 0, hence m. Each value is written only
    // when its member is present.
    for (int n = 1; n <= GameData::kLocationRows; ++n) {
        const int m = n - 1;
        if (numberOf(doc, "increment_rate_" + std::to_string(n), v)) d.jackpotIncrementRate[m] = v;
        // One number from the server sets three tiers, a third, the value itself and three times
        // it: 900 gives 300, 900 and 2700. The trigger values below are spread the same way.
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
    // Only a missing profile ends the session. A profile that cannot be decoded is reported to the
    // player and play continues, and an account with no stored profile, as a new guest may have,
    // is a normal outcome.
    switch (NetworkLayer::restoreFromDocument(doc)) {
        case UserDocumentResult::NoProfile:
            return fail("the registration answer carries no profile");
        case UserDocumentResult::MemberRejected:  // (checked above)
        case UserDocumentResult::ProfileNotDecodable:
            _summary.restoreProblem = "the registration answer's stored profile cannot be decoded";
            tellPlayer(SaveNotice::ProgressCannotBeSaved);
            break;
        case UserDocumentResult::NoStoredProfile:
        case UserDocumentResult::ProfileApplied:
            break;
    }
    CommonUtiles::sessionStart();
    needLoad = false;
    // Comes last, so the server's name replaces the guest name made up in startUp, both in memory
    // and in the preferences. An empty or missing name leaves the guest name.
    const std::string name = textOf(doc, "name");
    if (!name.empty()) {
        facebookName = name;
        UserDefault::getInstance()->setStringForKey("facebookName", name);
    }
    return true;
}

// ---- entering the machine ----------------------------------------------------------------------------

bool SlotSession::enterMachine() {
    const int row = _options.machine;
    // Table rows without a machine carry kMachineNone, so a row that exists can still be refused.
    const LocationRecord* location = locationAt(row);
    if (!location || location->id == kMachineNone)
        return fail("machine " + std::to_string(row) + " is not a machine of the location table (rows 0..24 with a machine)");
    // playSpin later uses this global to find the machine's field, so it has to be set before the
    // slot screen is built.
    locationIndex = row;
    GameData& d = *_record;

    // The location's art, when it does not come with the app.
    if (!LocationAssetBuiltIn() && !isLocationAssetDownloaded(row)) {
        std::string zip;
        const std::string why = fetch(ServerConfig::hostUrl(location->zipUrl), "the location's asset zip", zip);
        if (!why.empty()) return fail(why);
        if (!writeDownloadedZip(zip.data(), zip.size(), getLocationAssetsZipFile(row)))
            return fail("the location's asset zip could not be downloaded");
    }

    // The bonus-game list (the theme keys of the machines).
    std::string list;
    // The list has to be saved before the theme key is looked up below, and the key in turn is
    // needed to ask for the reel rules. These requests therefore run one after another.
    std::string why = fetch(ServerConfig::apiUrl("getBonusGameName?index=6"), "the bonus-game list", list);
    if (!why.empty()) return fail(why);
    rapidjson::Document doc;
    if (!parseJsonObject(list, doc) || intOf(doc, "flag") != 1 || textOf(doc, "data").empty() ||
        !saveBonusGameNames(textOf(doc, "data"), "bonus_games.plist"))
        return fail("the bonus-game list could not be read");
    // The id is checked against the key table before it is used as an index; an id outside it ends
    // up as an empty theme, the same as a machine the list does not name.
    const std::string theme = location->id >= 0 && location->id < kBonusGameNameSlots ? locationKeys[location->id] : "";
    if (theme.empty()) return fail("the bonus-game list names no theme for machine " + std::to_string(row));

    // The three reel-rule files.
    std::string rules;
    // The server is told whether the player has ever paid, as 1 or 0, so the rules it sends can
    // depend on it.
    why = fetch(ServerConfig::apiUrl("getNewReelRule?themeName=" + HttpClient::urlEncode(theme) +
                                     "&paidUser=" + std::to_string(d.totalMoneySpent > 0 ? 1 : 0)),
                "the reel rules", rules);
    if (!why.empty()) return fail(why);
    if (!writeReelRules(rules)) return false;

    // A machine the player has not unlocked is played as the lobby's sneak preview plays it.
    _summary.sneakPreview = !d.locationUnlocked[row];
    d.sneakPreviewMode = _summary.sneakPreview ? 1 : 0;

    // The transition scene hands over with the bet step unset and no result of an earlier run.
    d.betIndex = -1;
    d.bonusSpinResult = 0;
    d.freeSpinsWin = 0;
    d.lastLinesResult = 0;
    // Starting marks, taken after the restore and before the first frame of the screen. leave
    // subtracts the upload and ledger marks, so its totals cover this visit only.
    _summary.creditsAtStart = d.credits;
    _summary.levelAtStart = d.level;
    _uploadsAtStart = profileUploadsSent;
    _ledgerAtStart = d.sessionCreditsTotal;

    _harness->runScene(GameControllerView::scene());
    if (!screen()) return fail("the slot screen could not be built");
    _harness->step(2);
    // Set before the wait, because playSpin and leave refuse to work without it. The wait then
    // lets opening animations and popups finish, so the first spin finds an enabled button.
    _entered = true;
    return stepUntilIdle();
}

bool SlotSession::writeReelRules(const std::string& body) {
    rapidjson::Document doc;
    if (!parseJsonObject(body, doc) || intOf(doc, "flag") != 1)
        return fail("the game server gave no reel rules: " + body.substr(0, 200));
    FileUtils* files = FileUtils::getInstance();
    UserDefault* prefs = UserDefault::getInstance();
    const int location = intOf(doc, "location");
    const int type = intOf(doc, "location_type");
    // Each text is written under a temporary name and then renamed, so a write that breaks off
    // does not leave a partial file under the name the game reads. The preference key is set only
    // after the rename and so points at a finished file.
    for (int j = 0; j < kReelRuleFileCount; ++j) {
        const std::string text = textOf(doc, ("data" + std::to_string(j)).c_str());
        if (text.empty()) return fail("the reel rules lack file " + std::to_string(j));
        char name[96];
        std::snprintf(name, sizeof name, "ravo_distribution_%d_%d_%d.plist", location, type, j);
        const std::string path = files->getWritablePath() + name;
        const std::string temporary = path + ".part";
        if (!files->writeStringToFile(text, temporary) || !files->renameFile(temporary, path))
            return fail(std::string("could not write ") + name);
        prefs->setStringForKey(reelRuleFileKey(j), path);
    }
    prefs->flush();
    return true;
}

// ---- playing ---------------------------------------------------------------------------------------

bool SlotSession::screenIdle() const {
    // Idle means that a tap on the spin button would start a run now. The screen must be the
    // running scene with no other scene queued, the state idle or low on credits, no run in
    // progress, the button enabled, and the field neither showing lines nor animating. Leaving one
    // out would let playSpin tap too early or read credits before they settle.
    GameControllerView* s = screen();
    if (!s || !GameControllerView::slotScreenActive || !s->isRunning()) return false;
    Director* director = Director::getInstance();
    if (director->getRunningScene() != s->getScene() || director->getNextScene()) return false;
    const GameData& d = *_record;
    if (d.gameState != kGameStateIdle && d.gameState != kGameStateLowCredits) return false;
    if (s->spinInProgress || !s->spinButton || !s->spinButton->isEnabled()) return false;
    if (s->gameFieldView && (s->gameFieldView->presentingLines || s->gameFieldView->isAnimating() > 0)) return false;
    return true;
}

namespace {

// The first enabled menu item with an action in the subtree.
MenuItem* actionItemIn(Node* node) {
    // Depth first, parent before children. A hidden node ends the search of its whole subtree, so
    // buttons in a closed window are not found. Null is accepted, which lets callers pass windows
    // that may not exist.
    if (!node || !node->isVisible()) return nullptr;
    if (auto* item = dynamic_cast<MenuItem*>(node); item && item->isEnabled() && item->hasCallback()) return item;
    for (Node* child : node->getChildren())
        if (MenuItem* found = actionItemIn(child)) return found;
    return nullptr;
}

}  // namespace

// Goes through the menu's own touch handlers instead of calling the item's action, so a button
// that is hidden or refused by the menu cannot be pressed, just as for a player. The item has to
// be a direct child of its menu. True means the touch was delivered, not that the action had an
// effect.
bool pressMenuItem(MenuItem* item) {
    if (!TestHarness::isShown(item)) return false;
    auto* menu = dynamic_cast<Menu*>(item->getParent());
    if (!menu) return false;
    RefPtr<Touch> touch(Touch::create(0, TestHarness::centerOf(item)));
    if (!menu->onTouchBegan(touch.get(), nullptr)) return false;
    menu->onTouchEnded(touch.get(), nullptr);
    return true;
}

bool tapWaitingPopup() {
    // The results window has precedence: while it is open and not closing, nothing behind it is
    // tapped, even when its button is not enabled yet. The collect button is preferred and the
    // window-wide button is used when there is none.
    if (ResultsShow* results = ResultsShow::mInstance; results && !results->isClosing()) {
        MenuItem* button = results->collectButton ? results->collectButton : results->screenButton;
        return button && button->isEnabled() && pressMenuItem(button);
    }
    GameControllerView* screen = GameControllerView::getInstance();
    if (!screen) return false;
    for (Node* child : screen->getChildren()) {
        auto* banner = dynamic_cast<FreeSpinsWait*>(child);
        if (banner && !banner->isTapped() && banner->isTouchEnabled() && banner->isRunning()) {
            RefPtr<Touch> touch(Touch::create(0, Vec2(winSize.width / 2, winSize.height / 2)));
            // The function returns straight after the tap, which also ends the walk over the
            // children before the handler's changes to them could matter.
            banner->onTouchesBegan({touch.get()}, nullptr);
            return true;
        }
    }
    if (MenuItem* collect = actionItemIn(screen->jackpotHelpLayer)) return pressMenuItem(collect);
    // A tutorial window closes on a tap anywhere (its window-size button).
    if (MenuItem* tap = actionItemIn(screen->tutorialWindow)) return pressMenuItem(tap);
    return false;
}

bool SlotSession::stepUntilIdle() {
    // The limit counts game time as the Director adds it up, so a slow computer does not cause a
    // failure, whereas a screen that is stuck does.
    const double start = Director::getInstance()->getTotalTime();
    int frames = 0;
    while (!screenIdle()) {
        if (Director::getInstance()->getTotalTime() - start > _options.maxGameSecondsPerStep) {
            GameControllerView* s = screen();
            std::string why = "the slot screen did not come back to idle (game state " +
                              std::to_string(_record->gameState);
            if (s) {
                why += std::string(", run in progress ") + (s->spinInProgress ? "yes" : "no") + ", spin button " +
                       (s->spinButton && s->spinButton->isEnabled() ? "enabled" : "disabled");
                // Lists the nodes with z-order 31 to 999 so the error names whatever window is
                // covering the screen.
                for (Node* child : s->getChildren())
                    if (child->getLocalZOrder() >= 31 && child->getLocalZOrder() < 1000)
                        why += std::string(", over it: ") + typeid(*child).name();
            } else {
                why += ", no slot screen";
            }
            return fail(why + ")");
        }
        // A player taps a popup that waits for a tap, a moment after it shows.
        if (++frames % 30 == 0) tapWaitingPopup();
        _harness->step();
    }
    return true;
}

bool SlotSession::playSpin(SlotSpinReport* report) {
    if (!_entered) return fail("the machine has not been entered");
    if (!stepUntilIdle()) return false;
    GameData& d = *_record;
    GameControllerView* s = screen();
    // Running out of credits is an expected end, not an error: it returns false without calling
    // fail, and run tells the two apart by stoppedForCredits.
    if (d.gameState == kGameStateLowCredits || d.credits < d.selectedBet) {
        _summary.stoppedForCredits = true;
        return false;
    }
    SlotSpinReport r;
    r.index = _summary.spins + 1;
    // Has to be read before the tap, which starts the run and takes the bet.
    r.creditsBefore = d.credits;
    const int levelBefore = d.level;
    if (!pressMenuItem(s->spinButton)) return fail("the spin button could not be tapped");
    if (d.gameState != kGameStateSpinning) return fail("the tap did not start a run (game state " + std::to_string(d.gameState) + ")");
    // The result is already in the record when the tap returns, before a single frame is drawn. It
    // is copied now because later steps of the run may change these fields.
    r.bet = d.currentBet;
    r.rows = SlotRules::playedRows();
    // A row without a machine index gives a negative number; the report's field then keeps its
    // initial values.
    const int m = machineIndexForRow(locationIndex);
    if (m >= 0)
        for (int row = 0; row < kFieldRowCount; ++row)
            for (int reel = 0; reel < kReelCount; ++reel) r.field[row][reel] = d.gameField[m][row][reel];
    r.lineWin = d.state.win;
    r.wonLines = static_cast<int>(s->wonLines.size());
    r.freeSpinsAwarded = d.state.freeSpinsAwarded;
    r.featureWin = d.bonusGameWin;
    r.bonusGame = d.state.bonusSymbolCount > 2;
    // Counted once the run has started, so a spin that never comes back to idle is in the spins
    // and the bets but not in totalWon.
    _summary.spins += 1;
    _summary.totalBet += r.bet;

    if (!stepUntilIdle()) return false;
    r.creditsAfter = d.credits;
    // Worked out from the credits, so it takes in everything paid during the run, not just the
    // lines: 1000 before, a bet of 50 and 1030 after give 80.
    r.won = r.creditsAfter - r.creditsBefore + r.bet;
    r.levelUp = d.level != levelBefore;
    _summary.totalWon += r.won;
    if (report) *report = r;
    if (onSpin) onSpin(r);
    return true;
}

bool SlotSession::leave() {
    if (!_entered) return fail("the machine has not been entered");
    if (!stepUntilIdle()) return false;
    GameControllerView* s = screen();
    if (!s->homeButton || !pressMenuItem(s->homeButton)) return fail("the home button could not be tapped");
    // The cross-fade to the transition scene; the slot screen leaves the stage at its end.
    const double start = Director::getInstance()->getTotalTime();
    // Waits for both conditions, because the slot screen can still be active during the fade and
    // the next scene can still be pending after it. The limit is 10 seconds of game time.
    while (GameControllerView::slotScreenActive || Director::getInstance()->getNextScene()) {
        if (Director::getInstance()->getTotalTime() - start > 10) return fail("the slot screen did not leave");
        _harness->step();
    }
    _harness->step(2);
    _entered = false;
    if (!waitForAnswers([] { return HttpClient::getInstance()->getPendingRequestCount() == 0; }))
        return fail("the game server did not answer every request");
    // A failed profile upload is repeated after a pause of game time: the frames go on until the
    // newest profile is on the server or its repeats are used up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(_options.httpTimeoutSeconds);
    while (profileUploadStatus().busy) {
        if (std::chrono::steady_clock::now() > deadline) return fail("the profile upload did not come to an end");
        // With no request under way the upload is waiting for its pause to pass, and only frames
        // move game time on. With one under way the answer is what counts, so the main queue is
        // drained instead. The deadline is in real time and covers all the repeats together.
        if (HttpClient::getInstance()->getPendingRequestCount() == 0) _harness->step();
        else if (MainQueue::getInstance().drain() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const ProfileUploadStatus uploads = profileUploadStatus();
    _summary.profileUnsent = uploads.unsent;
    _summary.serverCreditsKnown = uploads.serverCreditsKnown;
    _summary.serverCredits = uploads.serverCredits;
    GameData& d = *_record;
    // Read after the uploads have ended, so the server's credits and the local ones describe the
    // same finished visit.
    _summary.creditsAtEnd = d.credits;
    _summary.levelAtEnd = d.level;
    _summary.ledgerBooked = d.sessionCreditsTotal - _ledgerAtStart;
    _summary.profileUploads = profileUploadsSent - _uploadsAtStart;
    _summary.gameSeconds = Director::getInstance()->getTotalTime();
    _summary.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - _wallStart).count();
    return true;
}

bool SlotSession::run() {
    if (!startUp() || !enterMachine()) return false;
    // Running out of credits leaves the loop but still goes on to leave, so the profile is
    // uploaded and the summary completed. Other failures return at once, with the reason already
    // stored.
    for (int i = 0; i < _options.spins; ++i) {
        if (!playSpin(nullptr)) {
            if (_summary.stoppedForCredits) break;
            return false;
        }
    }
    return leave();
}

// ---- text ------------------------------------------------------------------------------------------

const char* SlotSession::symbolName(int id) {
    // Ids from 0 up to the named count use the table and the orb has its own id outside it.
    // Anything else, negative ids included, prints as two question marks, so the columns stay
    // aligned.
    if (id >= 0 && id < kNamedSymbolCount) return symbol_indices[id].data();
    if (id == kSymbolOrb) return "OB";
    return "??";
}

std::string SlotSession::describe(const SlotSpinReport& r) {
    std::string field;
    // Only the rows in play are printed, separated by a bar, with the reels of a row separated by
    // spaces.
    for (int row = 0; row < r.rows; ++row) {
        if (row) field += " | ";
        for (int reel = 0; reel < kReelCount; ++reel) {
            if (reel) field += ' ';
            field += symbolName(r.field[row][reel]);
        }
    }
    char head[96];
    std::snprintf(head, sizeof head, "spin %4d  bet %s  ", r.index, numberWithCommas(r.bet).c_str());
    std::string line = head + std::string("[") + field + "]  ";
    char lines[64];
    std::snprintf(lines, sizeof lines, "lines %d win %s", r.wonLines, numberWithCommas(r.lineWin).c_str());
    line += lines;
    if (r.freeSpinsAwarded > 0) line += "  free spins " + std::to_string(r.freeSpinsAwarded);
    if (r.bonusGame) line += "  bonus game " + numberWithCommas(r.featureWin);
    // Shown only when the credits moved by something other than the line win, such as a bonus
    // game: a line win of 30 with 80 won adds the credited 80, while 30 and 30 adds nothing.
    if (r.won != r.lineWin) line += "  credited " + numberWithCommas(r.won);
    if (r.levelUp) line += "  level up";
    line += "  credits " + numberWithCommas(r.creditsAfter);
    return line;
}
