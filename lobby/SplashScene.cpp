/*
 * Drives the screen between two scenes as a chain of steps. init() builds the picture and starts
 * the work of the mode; each answer then starts the next request, raises the bar's target or shows
 * the warning. update() is the gate in the middle: it fills the bar, and only when the bar has
 * reached a target of 100 does it open the next scene or, for a machine, ask for the bonus-game
 * list and then the reel rules. Without the loading display there is no bar and no per-frame step,
 * and a short timer calls doNext() instead. The request list comes from NetworkLayer, and
 * pendingDownload marks the one request whose percentage is shown.
 */
#include "lobby/SplashScene.h"

#include <rapidjson/document.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>

#include "bonus/BonusGames.h"
#include "catalogue/AssetAccess.h"
#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/Rules.h"
#include "catalogue/ServerConfig.h"
#include "catalogue/Tables.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ProgressTimer.h"
#include "engine/PropertyList.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatchNode.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Transition.h"
#include "engine/UserDefault.h"
#include "lobby/FacebookInterface.h"
#include "lobby/LoadingScene.h"
#include "lobby/WorldLayer.h"
#include "slot/GameControllerView.h"
#include "slot/SlotScreenGlobals.h"
#include "slot/math/ReelRuleFile.h"
#include "state/GameData.h"
#include "state/JsonText.h"
#include "state/ProfileSync.h"

using namespace engine;

const char* const SplashScene::kTips[kTipCount] = {
    "Searching for a comfortable seat...", "Preparing the ombrelux slot machine...",
    "Finding the right party for you...",  "Polishing the ombrelux slot lever...",
    "Spreading out the red carpet...",     "Oiling the symbols and reels...",
    "Entering the ombrelux slot room...",  "Getting the money bags ready...",
    "Checking your luck level...",         "Hunting the island's best view...",
    "Enabling multiple paylines...",       "Tweaking the user interface...",
    "Pumping up some adrenaline...",
};

namespace {

// The largest z-order keeps the corners above the warning layer too, which is added at
// kWarningZOrder.
constexpr int kCornersZOrder = std::numeric_limits<int>::max();
constexpr float kMachineFade = 1.0f;
constexpr float kLobbyFade = 1.0f;
constexpr float kWorldFade = 0.8f;
constexpr float kLobbyDelay = 0.1f;

// Tags on the warning layer and its window.
constexpr int kWarningDarkTag = 1;
constexpr int kWarningGlowTag = 2;
constexpr int kWarningWindowTag = 3;
// These two repeat the values 1 and 2 used above without a clash, since they tag children of the
// window and are looked up there, not on the layer.
constexpr int kWarningTextTag = 1;
constexpr int kWarningMenuTag = 2;

// The object test comes first because rapidjson's FindMember may be called only on an object. A
// number with a fraction, a number written as text and a missing member all give no value.
std::optional<int64_t> intMember(const rapidjson::Value& doc, const char* name) {
    if (!doc.IsObject()) return std::nullopt;
    auto it = doc.FindMember(name);
    if (it == doc.MemberEnd() || !it->value.IsInt64()) return std::nullopt;
    return it->value.GetInt64();
}

// The result points into doc, so it may be used only while that document lives and is unchanged.
const rapidjson::Value* textMember(const rapidjson::Value& doc, const std::string& name) {
    if (!doc.IsObject()) return nullptr;
    auto it = doc.FindMember(name.c_str());
    return it != doc.MemberEnd() && it->value.IsString() ? &it->value : nullptr;
}

// A successful answer whose body is a JSON object with the integer "flag" 1.
bool acceptedAnswer(HttpResponse* response, rapidjson::Document& doc) {
    if (response == nullptr || !response->isSucceed()) return false;
    const std::vector<char>& body = response->responseData();
    if (!parseJsonObject(std::string_view(body.data(), body.size()), doc)) return false;
    const auto flag = intMember(doc, "flag");
    return flag && *flag == 1;
}

// The text parses as a property list whose root is a dictionary (as every reel-rule file is).
bool isPropertyListDictionary(const std::string& text) {
    Value root;
    std::string error;
    // Parsing alone is not enough: a list whose root is an array or a plain string is refused as
    // well.
    return plist::parse(text.data(), text.size(), root, error) && root.isMap();
}

// Accepts null, so the closing of the warning can pass on what getChildByTag found without testing
// each part.
void fadeTo(Node* node, float duration, uint8_t opacity) {
    if (node != nullptr) node->runAction(FadeTo::create(duration, opacity));
}

}  // namespace

// ---- creation --------------------------------------------------------------------------------

Scene* SplashScene::scene(int mode, bool showLoading) {
    Scene* scene = Scene::create();
    // If the layer cannot be created the scene is still returned, just empty.
    if (SplashScene* layer = create(mode, showLoading)) scene->addChild(layer);
    return scene;
}

SplashScene* SplashScene::create(int mode, bool showLoading) { return createObject<SplashScene>(mode, showLoading); }

SplashScene* SplashScene::layerOf(Scene* scene) {
    // While a transition runs, the scene handed in is the transition itself, so the search goes on
    // in the scene it brings in.
    if (auto* transition = dynamic_cast<TransitionScene*>(scene)) scene = transition->getInScene();
    if (scene == nullptr) return nullptr;
    for (Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<SplashScene*>(child)) return layer;
    return nullptr;
}

// Builds the screen from back to front and then starts the work. The work comes last because it
// may finish at once: with the zip already present, login() runs inside this call and uses
// turningObject and the bar's target.
bool SplashScene::init(int m, bool display) {
    if (!Layer::init()) return false;
    // 1. Mode and display; no warning, no download.
    mode = m;
    showLoading = display;
    warningLayer = nullptr;
    pendingDownload = nullptr;
    const Size w = winSize;
    GameData* d = _cData;
    const int worldMode = d != nullptr ? d->worldMode : 0;

    // 2. The background of the world, stretched to the window.
    std::string picture;
    if (worldMode == 4) {
        picture = "lobby_backgrounds/background_hr.jpg";
    } else if (worldMode == 3) {
        picture = "lobby_backgrounds/background_vip.jpg";
    } else {
        picture = "lobby_backgrounds/background" + std::to_string(worldMode) + ".jpg";
    }
    background = Sprite::create(picture);
    if (background != nullptr) {
        const Size s = background->getContentSize();
        // Each axis has its own scale, so the picture fills the window exactly but may be
        // distorted. The size test avoids a division by zero, and a picture that did not load just
        // leaves the background out.
        if (s.width > 0 && s.height > 0) background->setScale(w.width / s.width, w.height / s.height);
        background->setPosition(Vec2(w.width / 2, w.height / 2));
        addChild(background);
    }

    // 3. The loading frame.
    if (showLoading) {
        loadingFrame = Sprite::create("splash/Loading_die.png");
        loadingFrame->setPosition(Vec2(w.width / 2, w.height / 2));
        // Everything below is a child of the frame, so its positions are in the frame's unscaled
        // coordinates and this one scale sizes the whole display.
        loadingFrame->setScale(0.6f * fScaleN);
        addChild(loadingFrame);
        const Size frame = loadingFrame->getContentSize();

        turningObject = Sprite::create("splash/Loading_object_rotate.png");
        turningObject->setPosition(Vec2(60, 815));
        // 180 degrees a second, so one full turn takes two seconds.
        turningObject->runAction(RepeatForever::create(RotateBy::create(1.0f, 180)));
        loadingFrame->addChild(turningObject);

        tipLabel = Label::createWithBMFont("fonts/Gold_1.fnt", kTips[Random::effectRand48() % kTipCount]);
        tipLabel->setPosition(Vec2(frame.width / 2, 815));
        tipLabel->setVisible(mode != kSplashToWorld);
        loadingFrame->addChild(tipLabel);

        const Vec2 barPoint(frame.width / 2, 650);
        barGlow = Sprite::create("splash/Loading_object_05.png");
        barGlow->setPosition(barPoint);
        barGlow->runAction(RepeatForever::create(Sequence::create(FadeTo::create(0.8f, 150), FadeTo::create(0.6f, 255))));
        loadingFrame->addChild(barGlow);
        barBack = Sprite::create("splash/Loading_object_02.png");
        barBack->setPosition(barPoint);
        loadingFrame->addChild(barBack);
        barFront = Sprite::create("splash/Loading_object_04.png");
        barFront->setPosition(barPoint);
        loadingFrame->addChild(barFront);

        loadingLabel = Label::createWithBMFont("fonts/Gold_1.fnt", "LOADING");
        loadingLabel->setPosition(
            Vec2(barFront->getPositionX(), barFront->getPositionY() + barFront->getContentSize().height / 4));
        loadingLabel->setScale(0.7f);
        // Order 10 keeps the text in front of the progress bar, which is added to the same frame
        // later with the default order.
        loadingFrame->addChild(loadingLabel, 10);

        downloadLabel = Label::createWithBMFont("fonts/RewardsBig.fnt", "Downloading 0%");
        downloadLabel->setPosition(Vec2(frame.width / 2, 620));
        downloadLabel->setScale(1);
        downloadLabel->setVisible(false);
        loadingFrame->addChild(downloadLabel, 10);

        targetPercentage = 0;
        // Must follow the creation of barGlow and loadingFrame, since it takes the bar's position
        // from the one and adds the bar to the other.
        doProgressOfNeed();
    }

    // 4. The corners, above everything.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("corners.plist", "corners.png");
    if (SpriteBatchNode* corners = SpriteBatchNode::create("corners.png")) {
        corners->setContentSize(w);
        struct Corner {
            const char* frame;
            Vec2 anchor, position;
        };
        // Anchor and position name the same corner, so each piece sits flush in its corner of the
        // window whatever its own size.
        const Corner placed[] = {
            {"corner_BL", Vec2(0, 0), Vec2(0, 0)},
            {"corner_TL", Vec2(0, 1), Vec2(0, w.height)},
            {"corner_TR", Vec2(1, 1), Vec2(w.width, w.height)},
            {"corner_BR", Vec2(1, 0), Vec2(w.width, 0)},
        };
        for (const Corner& c : placed) {
            if (Sprite* corner = Sprite::createWithSpriteFrameName(c.frame)) {
                corner->setAnchorPoint(c.anchor);
                corner->setPosition(c.position);
                corners->addChild(corner);
            }
        }
        addChild(corners, kCornersZOrder);
    }

    // 5. The work of the mode.
    if (mode == kSplashToWorld) {
        // Worlds are numbered from 1 here and from 0 in worldMode: a worldMode of 2 asks for the
        // zip of world 3. The number is kept for the repeats of a failed download.
        _world = worldMode + 1;
        if (FileUtils::getInstance()->isFileExist(getWorldAssetsZipFile(_world))) {
            // The bar still runs its full way when the zip is already present; only the download
            // is skipped.
            setTarget(100);
        } else {
            downloadWorldCharacter(_world);
        }
    } else if (mode == kSplashToMachine || mode == kSplashToBonusGame) {
        downloadLevelAssets();
    }
    return true;
}

void SplashScene::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    // The timer starts after the entry transition has ended, so the scene is not replaced while it
    // is still being faded in.
    if (!showLoading) scheduleOnce([this](float) { doNext(); }, kLobbyDelay, "doNext");
}

void SplashScene::onExit() {
    Layer::onExit();
    // Drops this object's own reference to the request, so the download is not kept alive by a
    // scene that has left the screen.
    pendingDownload = nullptr;
    cleanNetworkRequests();
}

// Creates the bar and starts the per-frame step. A midpoint at the left edge and a change rate of
// (1, 0) make the bar grow from left to right at full height.
void SplashScene::doProgressOfNeed() {
    progressBar = ProgressTimer::create(Sprite::create("splash/Loading_object_03.png"));
    progressBar->setType(ProgressTimer::Type::BAR);
    progressBar->setMidpoint(Vec2(0, 0));
    progressBar->setBarChangeRate(Vec2(1, 0));
    progressBar->setPosition(barGlow->getPosition());
    progressBar->setPercentage(0);
    loadingFrame->addChild(progressBar);
    _stepRunning = true;
    scheduleUpdate();
}

// Only sets the goal; update() moves the bar there and does what follows. A late answer cannot
// take the stage away from a warning that is already showing.
void SplashScene::setTarget(float percent) {
    targetPercentage = percent;
    if (stage != Stage::Warning) stage = Stage::Bar;
}

// Clears the flag as well as the schedule, so an update() that still arrives returns at its first
// line.
void SplashScene::stopStep() {
    _stepRunning = false;
    unscheduleUpdate();
}

void SplashScene::update(float dt) {
    if (!_stepRunning) return;
    // 1. The tournament's clock runs on while the scene shows.
    if (GameData* d = _cData; d != nullptr && d->tournamentTime > 0) {
        // Held at zero: with 0.01 s left and a frame of 0.016 s the clock stops at 0 instead of
        // going negative.
        d->tournamentTime = std::max(0.0f, d->tournamentTime - dt);
    }
    // 2. The download label.
    if (downloadLabel != nullptr) {
        // No pending download counts as 100 percent, which hides the label between and after
        // downloads.
        const float progress = pendingDownload ? pendingDownload->getDownloadProgress() : 100.0f;
        if (progress < 100) {
            char text[32];
            std::snprintf(text, sizeof text, "Downloading %d%%", static_cast<int>(progress));
            downloadLabel->setString(text);
            downloadLabel->setVisible(true);
        } else {
            downloadLabel->setVisible(false);
        }
    }
    // 3.-4. The bar moves towards the target.
    if (targetPercentage > 100) targetPercentage = 100;
    const float bar = progressBar->getPercentage();
    if (targetPercentage > bar) {
        // The rate follows the target, not the bar's position. With a target of 100 the bar gains
        // 30 a second, so from empty it needs about 3.3 seconds even if all the work is already
        // done.
        progressBar->setPercentage(bar + dt * (targetPercentage < 40 ? kSlowFillRate : kFillRate));
        return;
    }
    // 5.-6. The target reached.
    if (targetPercentage != 100) return;
    // Stopped before anything is opened, so the switch below runs once and not again on every
    // frame until this scene is gone.
    stopStep();
    Director* director = Director::getInstance();
    if (mode == kSplashToBonusGame || mode == kSplashToWorld) stage = Stage::Done;
    switch (mode) {
        case kSplashToBonusGame:
            // Stopped first: the bonus game is opened once.
            openBonusGame(true, kBonusGameFromWheel);
            break;
        case kSplashToWorld:
            director->replaceScene(TransitionFade::create(kWorldFade, WorldLayer::scene(false)));
            break;
        default:
            // A machine still needs two answers from the server; the bar stays full while they are
            // awaited.
            loadBonusGameNames();
            break;
    }
}

// ---- requests ----------------------------------------------------------------------------------

HttpRequest* SplashScene::sendRequest(const std::string& url, const Callback& callback, const std::string& tag) {
    auto* request = new HttpRequest();
    request->setRequestType(HttpRequest::Type::GET);
    request->setUrl(url);
    if (!tag.empty()) request->setTag(tag);
    request->setResponseCallback(callback);
    sendNetworkRequest(request);
    request->release();  // the list holds it while it is in flight
    return request;
}

void SplashScene::downloadLevelAssets() {
    const LocationRecord* location = locationAt(locationIndex);
    // A row without a machine has nothing to download, so it goes straight to the warning, even
    // from within init().
    if (location == nullptr || location->id == kMachineNone) {
        log("SplashScene: row %d is not a machine", locationIndex);
        showWarningMessage();
        return;
    }
    if (LocationAssetBuiltIn() || isLocationAssetDownloaded(locationIndex)) {
        login();
        return;
    }
    // The target path travels as the request's tag. The callback writes to that path and does not
    // work it out again, so a change of locationIndex during the download cannot send the zip to
    // another machine's file.
    pendingDownload = sendRequest(ServerConfig::hostUrl(location->zipUrl),
                                  networkCallback(&NetworkLayer::on_assets_download_cb),
                                  getLocationAssetsZipFile(locationIndex));
}

void SplashScene::on_assets_download_cb(HttpClient*, HttpResponse* response) {
    if (response == nullptr) return;
    HttpRequest* request = response->getHttpRequest();
    if (pendingDownload.get() == request) pendingDownload = nullptr;
    // The path is copied out before the request leaves the list, because the list may hold the
    // last reference to it.
    const std::string path = request != nullptr ? request->getTag() : std::string();
    removeNetworkRequest(request);
    const std::vector<char>& body = response->responseData();
    // Only a whole zip counts: a cut or broken body is never written, so it never counts as present.
    if (!response->isSucceed() || path.empty() || !writeDownloadedZip(body.data(), body.size(), path)) {
        log("SplashScene: the location zip could not be downloaded (HTTP %ld)", response->getResponseCode());
        showWarningMessage();
        return;
    }
    saveUserInfo();
    if (mode == kSplashToBonusGame) {
        setTarget(100);
    } else {
        login();
    }
}

void SplashScene::downloadWorldCharacter(int world) {
    // The base sends the request but returns nothing, so the last entry of the list is taken as
    // the one just sent. This relies on new requests being added at the end.
    NetworkLayer::downloadWorldCharacter(world);
    const auto& requests = getNetworkRequests();
    if (!requests.empty()) pendingDownload = requests.back();
}

void SplashScene::on_downloadWorldCharacter_response(HttpClient* client, HttpResponse* response) {
    if (response == nullptr) return;
    // Compared before the base handles the response, while the request is still the one being
    // watched.
    if (pendingDownload.get() == response->getHttpRequest()) pendingDownload = nullptr;
    // The base writes a successful download through its checked, atomic writer.
    NetworkLayer::on_downloadWorldCharacter_response(client, response);
    // At most two repeats follow the first try, three requests in all, each a second after the
    // failure. They run beside the bar, which is already on its way to 100, and do not hold up the
    // lobby.
    if (!response->isSucceed() && worldZipRepeats < kMaxWorldZipRepeats) {
        ++worldZipRepeats;
        scheduleOnce(&SplashScene::repeatWorldZip, kWorldZipRepeatPause);
    }
    // The lobby comes when the bar is full, whether or not the zip arrived.
    setTarget(100);
}

// Goes through downloadWorldCharacter() again so that the new request becomes pendingDownload and
// the label shows its percentage.
void SplashScene::repeatWorldZip(float) { downloadWorldCharacter(_world); }

void SplashScene::login() {
    // Null when the scene has no loading display. The pointer is cleared along with the removal
    // because the parent may have held the last reference.
    if (turningObject != nullptr) {
        turningObject->removeFromParent();
        turningObject = nullptr;
    }
    // Either a Facebook login or any stored id is enough; only a player with neither is
    // registered.
    if (fb_log_status || !facebookId.empty()) {
        setTarget(100);
        return;
    }
    // A new guest, registered with the server so that its progress can be saved there.
    stage = Stage::Player;
    // Kept in a member because the answer arrives later and must register the same id and name
    // that were sent. Until then facebookId is not touched.
    _guestId = LoadingScene::newGuestId();
    sendRequest(ServerConfig::apiUrl(LoadingScene::createUserCallFor(_guestId, "guest" + _guestId)),
                networkCallback(&NetworkLayer::on_createuser_response));
}

void SplashScene::on_createuser_response(HttpClient*, HttpResponse* response) {
    if (response == nullptr) return;
    removeNetworkRequest(response->getHttpRequest());
    rapidjson::Document doc;
    // The order matters: the player's data is updated only from an answer whose flag was 1.
    if (!acceptedAnswer(response, doc) || !NetworkLayer::updateFromDocument(doc)) {
        log("SplashScene: the game server did not register the guest");
        showWarningMessage();
        return;
    }
    CommonUtiles::registerUser(_guestId, "guest" + _guestId);
    needLoad = false;
    setTarget(100);
}

void SplashScene::loadBonusGameNames() {
    stage = Stage::BonusGameList;
    // callbackFor is used because this handler is the scene's own method and not one that it
    // overrides from NetworkLayer.
    sendRequest(ServerConfig::apiUrl("getBonusGameName?index=6"),
                callbackFor(this, &SplashScene::loadBonusGameNamesResponse));
}

void SplashScene::loadBonusGameNamesResponse(HttpClient*, HttpResponse* response) {
    if (response == nullptr) return;
    removeNetworkRequest(response->getHttpRequest());
    rapidjson::Document doc;
    // Stays null both for a refused answer and for one without the text, so the single test below
    // covers the two cases.
    const rapidjson::Value* data = nullptr;
    if (acceptedAnswer(response, doc)) data = textMember(doc, "data");
    if (data == nullptr ||
        !saveBonusGameNames(std::string(data->GetString(), data->GetStringLength()), "bonus_games.plist")) {
        log("SplashScene: the bonus-game list could not be read");
        showWarningMessage();
        return;
    }
    fetch_config_from_parse(locationIndex);
}

void SplashScene::fetch_config_from_parse(int row) {
    stopStep();
    stage = Stage::ReelRules;
    // The id is tested against the table's size before it is used as an index; an id outside it
    // sends an empty theme name.
    const int id = locationIdAt(row);
    const std::string theme = id >= 0 && id < kBonusGameNameSlots ? locationKeys[id] : std::string();
    const int paidUser = _cData != nullptr && _cData->totalMoneySpent > 0 ? 1 : 0;
    // The name is encoded because a space or an ampersand in it would break the query apart.
    sendRequest(ServerConfig::apiUrl("getNewReelRule?themeName=" + HttpClient::urlEncode(theme) +
                                     "&paidUser=" + std::to_string(paidUser)),
                networkCallback(&NetworkLayer::on_http_response));
}

// Works in three passes so that a failure leaves the stored preferences alone: check all the
// texts, write all the files, then store the paths. Each pass starts only when the one before it
// has succeeded for all the files.
void SplashScene::on_http_response(HttpClient*, HttpResponse* response) {
    if (response == nullptr) return;
    removeNetworkRequest(response->getHttpRequest());
    rapidjson::Document doc;
    const bool accepted = acceptedAnswer(response, doc);
    const auto location = accepted ? intMember(doc, "location") : std::nullopt;
    const auto type = accepted ? intMember(doc, "location_type") : std::nullopt;
    // All three files, each a property list, or nothing changes.
    std::string texts[kReelRuleFileCount];
    bool usable = location && type;
    // usable is part of the loop's condition, so the first missing or malformed text ends the
    // check.
    for (int j = 0; usable && j < kReelRuleFileCount; ++j) {
        const rapidjson::Value* data = textMember(doc, "data" + std::to_string(j));
        usable = data != nullptr;
        if (usable) texts[j].assign(data->GetString(), data->GetStringLength());
        usable = usable && isPropertyListDictionary(texts[j]);
    }
    if (!usable) {
        log("SplashScene: the reel rules could not be read");
        showWarningMessage();
        return;
    }
    std::string paths[kReelRuleFileCount];
    for (int j = 0; j < kReelRuleFileCount; ++j) {
        char name[96];
        // Location 7 of type 2 gives ravo_distribution_7_2_0.plist up to
        // ravo_distribution_7_2_2.plist. Two 64-bit numbers of 20 characters each make a name of
        // 67 characters, so the buffer of 96 is long enough. The casts match %lld on platforms
        // where int64_t is another type.
        std::snprintf(name, sizeof name, "ravo_distribution_%lld_%lld_%d.plist", static_cast<long long>(*location),
                      static_cast<long long>(*type), j);
        if (!saveFile(texts[j], name, j)) {
            showWarningMessage();
            return;
        }
        paths[j] = FileUtils::getInstance()->getWritablePath() + name;
    }
    UserDefault* prefs = UserDefault::getInstance();
    // The preferences are what select the rule files, so they are changed last; a write that
    // failed above has returned by now.
    for (int j = 0; j < kReelRuleFileCount; ++j) prefs->setStringForKey(reelRuleFileKey(j), paths[j]);
    prefs->flush();
    doNext();
}

// j serves the log message only; the caller has already put it into the name.
bool SplashScene::saveFile(const std::string& text, const std::string& name, int j) {
    const std::string path = FileUtils::getInstance()->getWritablePath() + name;
    // The file utilities write a temporary file beside the path and rename it into place.
    if (!FileUtils::getInstance()->writeStringToFile(text, path)) {
        log("SplashScene: reel-rule file %d could not be written to %s", j, path.c_str());
        return false;
    }
    return true;
}

void SplashScene::doNext() {
    stage = Stage::Done;
    Director* director = Director::getInstance();
    switch (mode) {
        case kSplashToMachine:
            // The results of the machine played before are cleared ahead of
            // GameControllerView::scene(), so the new slot screen is built from the reset values.
            if (GameData* d = _cData) {
                d->freeSpinsWin = 0;
                d->bonusGameWin = 0;
                d->lastLinesResult = 0;
                d->betIndex = -1;
            }
            director->replaceScene(TransitionFade::create(kMachineFade, GameControllerView::scene()));
            break;
        case kSplashToLobby:
            director->replaceScene(TransitionFade::create(kLobbyFade, WorldLayer::scene(true)));
            break;
        case kSplashToBonusGame:
            // Returns to the scene that pushed this one; replacing it here would leave that scene
            // buried on the stack.
            director->popScene();
            break;
        // kSplashToWorld has no case because update() replaces the scene itself once the bar is
        // full.
        default:
            break;
    }
}

// ---- the warning -------------------------------------------------------------------------------

void SplashScene::showWarningMessage() {
    // Several steps can fail one after the other; the first warning stays and later ones are
    // dropped.
    if (warningLayer != nullptr) return;
    stage = Stage::Warning;
    const Size w = winSize;
    const Vec2 centre(w.width / 2, w.height / 2);
    warningLayer = Layer::create();
    addChild(warningLayer, kWarningZOrder);

    Sprite* dark = Sprite::create("temno.png", Rect(0, 0, w.width, w.height));
    dark->setPosition(centre);
    dark->setOpacity(0);
    dark->runAction(FadeTo::create(0.5f, 255));
    warningLayer->addChild(dark, 0, kWarningDarkTag);

    Sprite* glow = Sprite::create("warning/PopUp_01_glow_01.png");
    glow->setPosition(centre);
    glow->setScale(fScaleN);
    glow->setOpacity(0);
    // The glow pulses without end, so closing the warning has to stop it explicitly. Its order of
    // 0 puts it behind the window, which has order 1.
    glow->runAction(RepeatForever::create(Sequence::create(FadeTo::create(0.8f, 255), FadeTo::create(0.6f, 150))));
    warningLayer->addChild(glow, 0, kWarningGlowTag);

    Sprite* window = Sprite::create("warning/PopUp_01_window_01.png");
    window->setPosition(centre);
    window->setScale(fScaleN);
    window->setOpacity(0);
    window->runAction(FadeTo::create(0.8f, 255));
    warningLayer->addChild(window, 1, kWarningWindowTag);
    const Size box = window->getContentSize();

    Label* text = Label::createWithBMFont("fonts/Gold_1.fnt", kNetworkWarningText, TextHAlignment::CENTER);
    text->setPosition(Vec2(box.width * 0.5f, box.height * 0.6f));
    text->setScale(0.5f);
    text->setOpacity(0);
    // Waits 0.8 s, the time the window needs to fade in, before the text appears.
    text->runAction(Sequence::create(DelayTime::create(0.8f), FadeTo::create(0.5f, 255)));
    window->addChild(text, 0, kWarningTextTag);

    auto callback = [this](Ref* sender) { warningCallback(sender); };
    MenuItemImage* ok =
        MenuItemImage::create("warning/PopUp_01_button_01.png", "warning/PopUp_01_button_02.png", callback);
    ok->setPosition(Vec2(box.width * 0.5f, box.height * 0.25f));
    ok->setOpacity(0);
    ok->runAction(FadeTo::create(0.8f, 255));
    Label* caption = Label::createWithBMFont("fonts/Gold_1.fnt", "OK");
    caption->setScale(0.5f);
    caption->setPosition(Vec2(ok->getContentSize().width / 2, ok->getContentSize().height / 2));
    ok->addChild(caption);
    MenuItemImage* corner =
        MenuItemImage::create("warning/PopUp_01_button_01.png", "warning/PopUp_01_button_02.png", callback);
    corner->setPosition(Vec2(box.width * 0.9f, box.height * 0.9f));
    // Nothing fades this button in, so it stays invisible, but it belongs to the menu and a touch
    // near the window's upper right corner closes the warning as well.
    corner->setOpacity(0);
    Menu* menu = Menu::create(ok, corner);
    // With the menu at the origin, the buttons' positions count from the window's lower left
    // corner.
    menu->setPosition(Vec2::ZERO);
    window->addChild(menu, 0, kWarningMenuTag);
}

void SplashScene::warningCallback(Ref*) {
    // Either button, once.
    if (warningLayer == nullptr || _warningClosing) return;
    _warningClosing = true;
    // The layer's fade of 0.8 s serves as the timer for the removal. The parts fade in 0.5 s, so
    // they are gone 0.3 s before removeWarning() runs.
    warningLayer->runAction(Sequence::create(FadeTo::create(0.8f, 0), CallFunc::create([this] { removeWarning(); })));
    Node* glow = warningLayer->getChildByTag(kWarningGlowTag);
    // The endless pulse would go on changing the opacity against the fade-out started below.
    if (glow != nullptr) glow->stopAllActions();
    Node* window = warningLayer->getChildByTag(kWarningWindowTag);
    for (Node* part : {warningLayer->getChildByTag(kWarningDarkTag), glow, window}) fadeTo(part, 0.5f, 0);
    if (window != nullptr) {
        fadeTo(window->getChildByTag(kWarningTextTag), 0.5f, 0);
        fadeTo(window->getChildByTag(kWarningMenuTag), 0.5f, 0);
        // Turned off at once so that the buttons take no further touches while they fade.
        if (auto* menu = dynamic_cast<Menu*>(window->getChildByTag(kWarningMenuTag))) menu->setEnabled(false);
    }
}

void SplashScene::removeWarning() {
    if (warningLayer != nullptr) {
        warningLayer->removeFromParent();
        warningLayer = nullptr;
    }
    Director* director = Director::getInstance();
    // The bonus-game mode was pushed, so it is popped to uncover the scene below; the other modes
    // replaced their predecessor and have nothing to go back to, so they open the lobby.
    if (mode == kSplashToBonusGame) {
        director->popScene();
    } else {
        director->replaceScene(TransitionFade::create(kWorldFade, WorldLayer::scene(false)));
    }
}

