// The loading scene's start-up session with the game server: the requests, their answers, and the
// two windows the session can end in.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/ServerConfig.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "lobby/FacebookInterface.h"
#include "lobby/IntroLayer.h"
#include "lobby/LoadingScene.h"
#include "lobby/StartUpRules.h"
#include "slot/panels/PanelRules.h"
#include "state/GameData.h"
#include "state/JsonText.h"
#include "state/ProfileSync.h"
#include "store/AdsManager.h"

using namespace engine;

namespace {

// The function-local static is built on first use, so a setter that runs before main still finds a
// constructed object. The returned reference lets setExitFunction assign to the same object that
// updateCallback reads.
std::function<void()>& exitFunction() {
    static std::function<void()> f;
    return f;
}

// setPhoto passes these names without their extension to panels::savePhoto, so a change here has
// to be made there too.
constexpr const char* kPhotoFile = "mainPhoto.jpg";
constexpr const char* kOtherPhotoFile = "mainPhoto1.jpg";
// Both the number of rows asked for and the loop bound when the answer is read, so
// jackpotWinnerNames needs at least 19 entries (indexes 0 to 18).
constexpr int kJackpotWinnerRows = 19;

// The view carries the body's length because a vector of chars has no terminating zero. An empty
// or cut-off body is no JSON object and returns false, just as a failed HTTP request does.
bool parsedAnswer(HttpResponse* response, rapidjson::Document& answer) {
    if (!response->isSucceed()) return false;
    const std::vector<char>& body = response->responseData();
    return parseJsonObject(std::string_view(body.data(), body.size()), answer);
}

// The integer "flag" of an answer; false when it has none.
bool flagOf(const rapidjson::Value& answer, bool& set) {
    // Booleans, strings and fractional numbers do not count as a flag.
    auto it = answer.FindMember("flag");
    if (it == answer.MemberEnd()) return false;
    if (it->value.IsInt64()) {
        set = it->value.GetInt64() != 0;
        return true;
    }
    // Only values above the signed 64-bit range get here, and those cannot be 0, so the flag is
    // set without looking at the number.
    if (it->value.IsUint64()) {
        set = true;
        return true;
    }
    return false;
}

// IsInt accepts only whole numbers that fit 32 bits, so "32" as a string or 32.5 gives the
// fallback just as an absent member does.
int intOr(const rapidjson::Value& answer, const char* name, int fallback) {
    auto it = answer.FindMember(name);
    return it != answer.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : fallback;
}

// On false, out keeps what it held, so callers can pass a field that already has a value. The
// explicit length keeps text with embedded zero characters whole.
bool hasText(const rapidjson::Value& answer, const char* name, std::string* out = nullptr) {
    auto it = answer.FindMember(name);
    if (it == answer.MemberEnd() || !it->value.IsString()) return false;
    if (out) out->assign(it->value.GetString(), it->value.GetStringLength());
    return true;
}

}  // namespace

void LoadingScene::setExitFunction(std::function<void()> f) { exitFunction() = std::move(f); }

// Every request of the session goes through here. The call name becomes the request's tag, by
// which getUserInfo later tells a registration from a lookup. The final release gives up the
// reference that new created, so this function no longer owns the request.
void LoadingScene::send(const std::string& url, Handler handler, const std::string& call) {
    auto* request = new HttpRequest();
    request->setRequestType(HttpRequest::Type::GET);
    request->setUrl(url);
    request->setTag(call);
    request->setResponseCallback(callbackFor(this, handler));
    _callsSent.push_back(call);
    sendNetworkRequest(request);
    request->release();
}

// ---- jackpot winners ------------------------------------------------------------------------------

void LoadingScene::getJackpotWinnerList() {
    send(ServerConfig::apiUrl("getWinnerList?location_num=" + std::to_string(kJackpotWinnerRows)),
         &LoadingScene::getJackpotWinnerListResponse, "getWinnerList");
}

void LoadingScene::getJackpotWinnerListResponse(HttpClient*, HttpResponse* response) {
    if (!response) return;
    removeNetworkRequest(response->getHttpRequest());
    rapidjson::Document answer;
    // An unreadable answer leaves the names as they were, and nothing else in the session waits
    // for this list.
    if (!parsedAnswer(response, answer) || !_cData) return;
    for (int i = 1; i <= kJackpotWinnerRows; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "winner%d", i);
        // The server counts from 1 and the array from 0: "winner1" goes to index 0, "winner19" to
        // index 18. A missing or non-string member leaves its old name in place.
        hasText(answer, name, &_cData->jackpotWinnerNames[i - 1]);
    }
}

// ---- the player -----------------------------------------------------------------------------------

void LoadingScene::getUserInfoRequest() {
    // The id is URL-encoded because it becomes part of the query string; on a new install it can
    // still be empty.
    _stage = Stage::WaitingForUser;
    send(ServerConfig::apiUrl("getUserInfo?Version=1&id=" + HttpClient::urlEncode(facebookId)), &LoadingScene::getUserInfo,
         "getUserInfo");
}

void LoadingScene::createUserRequest() {
    _stage = Stage::WaitingForUser;
    // The answer goes to the same handler as getUserInfo, with only the tag "createUser" to tell
    // the two apart.
    send(ServerConfig::apiUrl(createUserCallFor(facebookId, facebookName)), &LoadingScene::getUserInfo, "createUser");
}

std::string LoadingScene::createUserCallFor(const std::string& id, const std::string& name) {
    // Without a game record the call is built from a default GameData. The record's level counts
    // from 0 and the server's from 1, so level 0 is sent as 1.
    const GameData fresh{};
    const GameData& d = _cData ? *_cData : fresh;
    const std::string country = UserDefault::getInstance()->getStringForKey("country_code");
    return createUserCall(name, id, d.level + 1, d.credits, xpPercentOf(d), fb_log_status, country);
}

void LoadingScene::getUserInfo(HttpClient*, HttpResponse* response) {
    if (!response) return;
    // The counted pointer keeps the request alive past removeNetworkRequest, because its tag is
    // read afterwards.
    RefPtr<HttpRequest> request(response->getHttpRequest());
    removeNetworkRequest(request.get());
    const bool registration = request && std::string_view(request->getTag()) == "createUser";

    rapidjson::Document answer;
    bool flag = false;
    if (!parsedAnswer(response, answer) || !flagOf(answer, flag)) {
        userAnswerFailed();
        return;
    }
    if (!flag) {
        // The server does not know the stored id (its player was lost, or the registration never
        // reached it): register the same id and name again. A refused registration is final.
        userInfoAnswered();
        // The registration test keeps the two calls from answering each other forever: flag 0 on
        // getUserInfo leads to one createUser, and flag 0 on that ends in the warning. An empty id
        // is not registered here and shows the warning too.
        if (!registration && !facebookId.empty()) {
            createUserRequest();
        } else {
            log("createUser: the game server refused the player \"%s\"", facebookId.c_str());
            showNetworkWarning();
        }
        return;
    }

    // One member of the wrong kind or out of range: nothing of the answer is applied, and
    // nothing is uploaded over the server's copy.
    const std::string problem = startUpMemberProblem(answer);
    // The check comes before applyStartUpMembers, which writes into the record. Its result is the
    // name of the offending member, empty when there is none.
    if (!problem.empty()) {
        log("getUserInfo: member \"%s\" is of the wrong kind or out of range; nothing restored", problem.c_str());
    } else if (_cData && applyStartUpMembers(answer, *_cData)) {
        AdsManager::registerTournamentChannel();
    }
    // With a problem found, restoreFromDocument is not called at all. A missing profile counts as
    // a failed answer and is asked for again. A rejected or undecodable one is not: the player is
    // told and the session goes on to the promotion times, passing over the session start, the
    // name and the picture.
    switch (problem.empty() ? restoreFromDocument(answer) : UserDocumentResult::MemberRejected) {
        case UserDocumentResult::NoProfile:
            userAnswerFailed();
            return;
        case UserDocumentResult::MemberRejected:
        case UserDocumentResult::ProfileNotDecodable:
            userInfoAnswered();
            tellPlayer(SaveNotice::ProgressCannotBeSaved);
            getPromoTime();
            return;
        case UserDocumentResult::NoStoredProfile:
        case UserDocumentResult::ProfileApplied:
            break;
    }
    userInfoAnswered();
    CommonUtiles::sessionStart();
    // Reached only when the profile was applied or the server has none stored; the rejected cases
    // return earlier and leave needLoad as it was.
    needLoad = false;
    std::string name;
    // Stored at once so the next run starts with the server's name; an answer without one keeps
    // the current name.
    if (hasText(answer, "name", &name)) {
        facebookName = name;
        UserDefault::getInstance()->setStringForKey("facebookName", name);
    }
    continueAfterUser(answer);
}

void LoadingScene::userAnswerFailed() {
    // userInfoFailed returns false once no repeat is left. While one is due, the stage stays
    // WaitingForUser.
    if (!userInfoFailed()) showNetworkWarning();
}

void LoadingScene::continueAfterUser(const rapidjson::Value& answer) {
    std::string url;
    if (!hasText(answer, "photo", &url)) {
        getPromoTime();
        return;
    }
    FileUtils* files = FileUtils::getInstance();
    const std::string dir = files->getWritablePath();
    // Either file counts as a stored picture, since setPhoto may have left it under either name. A
    // different address from the server therefore does not replace a picture already there.
    if (files->isFileExist(dir + kPhotoFile) || files->isFileExist(dir + kOtherPhotoFile)) {
        getPromoTime();
        return;
    }
    getPhoto(url);
}

// ---- the player's picture -------------------------------------------------------------------------

void LoadingScene::getPhoto(const std::string& url) {
    _stage = Stage::DownloadingPhoto;
    // The address is used as the server sent it, without ServerConfig::apiUrl.
    send(url, &LoadingScene::setPhoto, "photo");
}

void LoadingScene::setPhoto(HttpClient*, HttpResponse* response) {
    if (!response) return;
    removeNetworkRequest(response->getHttpRequest());
    // The body is tested before any file is touched. A failed download or a body that is no
    // picture is not repeated; the session simply goes on.
    if (response->isSucceed() && panels::isPictureBody(response->responseData())) {
        FileUtils* files = FileUtils::getInstance();
        const std::string dir = files->getWritablePath();
        // The two names take turns. The new picture is written before the old one goes, so a
        // picture that cannot be written leaves the player the one there was.
        const bool firstFree = !files->isFileExist(dir + kPhotoFile);
        // With only mainPhoto.jpg present, the new picture is saved as mainPhoto1 and
        // mainPhoto.jpg is then deleted. With neither present, mainPhoto is used and there is
        // nothing to delete.
        const char* target = firstFree ? "mainPhoto" : "mainPhoto1";
        const char* other = firstFree ? kOtherPhotoFile : kPhotoFile;
        if (panels::savePhoto(response->responseData(), target)) {
            if (files->isFileExist(dir + other)) files->removeFile(dir + other);
        }
    }
    getPromoTime();
}

// ---- promotion times and the notification schedule -----------------------------------------------

void LoadingScene::getPromoTime() {
    _stage = Stage::WaitingForPromoTimes;
    send(ServerConfig::apiUrl("getPromoTime"), &LoadingScene::getPromoTimeResponse, "getPromoTime");
}

void LoadingScene::getPromoTimeResponse(HttpClient*, HttpResponse* response) {
    if (!response) return;
    removeNetworkRequest(response->getHttpRequest());
    rapidjson::Document answer;
    // Promotion times are not needed to start, so an unreadable answer is not repeated and the
    // record keeps its values.
    if (!parsedAnswer(response, answer)) {
        requestNotificationArray();
        return;
    }
    if (_cData) {
        const rapidjson::Value& read = answer;  // const iterators compare without ambiguity
        auto it = read.FindMember("multi_value");
        if (it != read.MemberEnd() && it->value.IsInt()) _cData->promoMultiValue = it->value.GetInt();
        it = read.FindMember("rich_status");
        if (it != read.MemberEnd() && it->value.IsInt()) _cData->richStatus = it->value.GetInt() != 0;
    }
    // The fallbacks decide for incomplete answers. Version 33 with test 0 opens the window, but
    // version 33 without "test" reads as test 1 and goes on. A missing version with test 0 reads
    // as 0, which is not the build's, and opens the window.
    const int version = intOr(answer, "version", 0);
    const int test = intOr(answer, "test", 1);
    if (version == kBuildVersion || test == 1) {
        requestNotificationArray();
    } else {
        showUpdateAlert();
    }
}

void LoadingScene::requestNotificationArray() {
    _stage = Stage::WaitingForNotifications;
    send(ServerConfig::hostUrl("/IAP/api/common/notification/Slot"), &LoadingScene::setNotificationArray, "notification");
}

void LoadingScene::setNotificationArray(HttpClient*, HttpResponse* response) {
    if (!response) return;
    removeNetworkRequest(response->getHttpRequest());
    // The answer's content and success are not looked at here: whatever arrives starts the pause
    // before the intro layer.
    _stage = Stage::Pausing;
    runAction(Sequence::create(DelayTime::create(kHandOverDelay), CallFunc::create([this] { rotateLoading(); })));
}

void LoadingScene::rotateLoading() {
    _stage = Stage::HandedOver;
    Director::getInstance()->replaceScene(IntroLayer::scene());
}

// ---- the windows ----------------------------------------------------------------------------------

Layer* LoadingScene::addAlertWindow(const std::string& text, const std::function<void(Ref*)>& onOk) {
    // Removing the earlier window first keeps at most one under the tag, so the callback's removal
    // by tag finds the right one.
    removeChildByTag(kAlertTag);
    Layer* layer = Layer::create();
    addChild(layer, kAlertTag, kAlertTag);
    const Vec2 centre(winSize.width / 2, winSize.height / 2);

    Sprite* dark = Sprite::create("temno.png", Rect(0, 0, winSize.width, winSize.height));
    dark->setPosition(centre);
    dark->setOpacity(0);
    dark->runAction(FadeTo::create(0.5f, 255));
    layer->addChild(dark);

    Sprite* glow = Sprite::create("warning/PopUp_01_glow_01.png");
    glow->setPosition(centre);
    glow->setScale(fScaleN);
    glow->setOpacity(0);
    // Only the first round rises from 0; later rounds start at 150, so the glow pulses between 150
    // and 255.
    glow->runAction(RepeatForever::create(Sequence::create(FadeTo::create(0.8f, 255), FadeTo::create(0.6f, 150))));
    layer->addChild(glow);

    Sprite* window = Sprite::create("warning/PopUp_01_window_01.png");
    window->setPosition(centre);
    window->setScale(fScaleN);
    window->setOpacity(0);
    window->runAction(FadeTo::create(0.8f, 255));
    layer->addChild(window, 1);
    // The children are placed in the window's own unscaled size; fScaleN reaches them through
    // their parent.
    const Size w = window->getContentSize();

    Label* message = Label::createWithBMFont("fonts/Gold_1.fnt", text, TextHAlignment::CENTER);
    message->setPosition(Vec2(w.width * 0.5f, w.height * 0.6f));
    message->setScale(0.5f);
    message->setOpacity(0);
    // The wait equals the window's 0.8 s fade, so the text appears once its background is fully
    // visible.
    message->runAction(Sequence::create(DelayTime::create(0.8f), FadeTo::create(0.5f, 255)));
    window->addChild(message);

    MenuItemImage* ok =
        MenuItemImage::create("warning/PopUp_01_button_01.png", "warning/PopUp_01_button_02.png", onOk);
    ok->setPosition(Vec2(w.width * 0.5f, w.height * 0.25f));
    ok->setOpacity(0);
    // The caption has no fade of its own; cascading makes it follow the button's opacity.
    ok->setCascadeOpacityEnabled(true);
    ok->runAction(FadeTo::create(0.8f, 255));
    Label* caption = Label::createWithBMFont("fonts/Gold_1.fnt", "OK", TextHAlignment::CENTER);
    const Size b = ok->getContentSize();
    caption->setPosition(Vec2(b.width / 2, b.height / 2));
    caption->setScale(0.5f);
    ok->addChild(caption);
    Menu* menu = Menu::create(ok, nullptr);
    // At the origin, the button's position counts from the window's corner.
    menu->setPosition(Vec2::ZERO);
    window->addChild(menu);
    return layer;
}

void LoadingScene::showUpdateAlert() {
    _stage = Stage::NewVersionWindow;
    addAlertWindow(kNewVersionText, [this](Ref* sender) { updateCallback(sender); });
}

void LoadingScene::updateCallback(Ref*) {
    // The store page is opened first, while the engine is still running.
    AdsManager::rateUS();
    Director::getInstance()->end();
    if (const std::function<void()>& f = exitFunction()) {
        // Unlike std::exit, a function set from outside may return, and then this method returns
        // normally.
        f();
    } else {
        std::exit(0);
    }
}

void LoadingScene::showNetworkWarning() {
    _stage = Stage::NetworkWarning;
    addAlertWindow(kNetworkWarningText, [this](Ref* sender) { networkWarningCallback(sender); });
}

void LoadingScene::networkWarningCallback(Ref*) {
    // This runs from the OK button inside the window being removed, so nothing of the window is
    // used afterwards. The session restarts with getUserInfo even when a refused createUser led
    // here.
    removeChildByTag(kAlertTag);
    getUserInfoRequest();
}
