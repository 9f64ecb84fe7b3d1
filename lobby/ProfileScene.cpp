/*
 * Builds the profile panel and runs its two conversations with the server, the rename and the
 * account connect. Typed text goes into a hidden field whose delegate calls rewrite the string and
 * mirror it in the visible label; the return key stores and sends it. Connecting is a chain of
 * requests in which each answer handler starts the next step or calls endConnect, which unlocks
 * the buttons. The name, the player id and the login flag are globals copied to the preferences,
 * so they outlive the screen. The static instance lets code without a pointer to the screen find
 * it.
 */
#include "lobby/ProfileScene.h"

#include <rapidjson/document.h>

#include "catalogue/Globals.h"
#include "catalogue/ServerConfig.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/Transition.h"
#include "engine/UserDefault.h"
#include "lobby/FacebookInterface.h"
#include "lobby/LobbyWidgets.h"
#include "lobby/SocialRules.h"
#include "lobby/WorldLayer.h"
#include "state/GameData.h"
#include "state/JsonText.h"
#include "state/SocialLoginBonus.h"
#include "store/AdsManager.h"

using namespace engine;

ProfileScene* ProfileScene::instance = nullptr;

namespace {

// Side and position are in the panel's own coordinates, because the photo is the panel's child and
// scales with it.
constexpr float kPhotoSide = 474;
const Vec2 kPhotoPoint(425, 534);

std::string enc(const std::string& text) { return HttpClient::urlEncode(text); }

// False for a null or failed response as well as for a body that doesn't parse. The body is passed
// with its length because a vector of characters has no terminator.
bool parseAnswer(HttpResponse* response, rapidjson::Document& doc) {
    if (!response || !response->isSucceed()) return false;
    const std::vector<char>& body = *response->getResponseData();
    return parseJsonObject(std::string_view(body.data(), body.size()), doc);
}

// Leaves out untouched when the member is absent or isn't a string, so callers start with an empty
// string and can test for that.
bool stringMember(const rapidjson::Value& doc, const char* name, std::string& out) {
    auto it = doc.FindMember(name);
    if (it == doc.MemberEnd() || !it->value.IsString()) return false;
    out.assign(it->value.GetString(), it->value.GetStringLength());
    return true;
}

// Scales the sprite to the size.
void fitTo(Sprite* sprite, float side) {
    const Size size = sprite->getContentSize();
    // An empty size would divide by zero, so the scale then stays as it is. The axes scale
    // separately: a picture 237 wide and 474 high gets 2 and 1.
    if (size.width > 0 && size.height > 0) {
        sprite->setScaleX(side / size.width);
        sprite->setScaleY(side / size.height);
    }
}

// The rename's answer: a refused rename gives the player the name back, when it is still the one
// sent (the screen may have gone meanwhile).
void renameAnswered(const std::string& oldName, const std::string& sentName, HttpResponse* response) {
    rapidjson::Document doc;
    if (!parseAnswer(response, doc)) return;
    const rapidjson::Document& answer = doc;
    auto flag = answer.FindMember("flag");
    // Only an integer flag of 0 undoes the rename. A failed request, an unreadable answer or a
    // missing flag keeps the new name.
    if (flag == answer.MemberEnd() || !flag->value.IsInt() || flag->value.GetInt() != 0) return;
    // A later rename or a connect may have changed the name since this request left, and its old
    // answer must not overwrite the newer one.
    if (facebookName != sentName) return;
    facebookName = oldName;
    UserDefault::getInstance()->setStringForKey("facebookName", oldName);
    // The screen is looked up when the answer arrives, since the one that sent the request may be
    // gone or replaced by another.
    if (ProfileScene* screen = ProfileScene::getInstance()) {
        if (screen->nameLabel) {
            screen->nameLabel->setString(oldName);
            screen->nameLabel->setScale(nameLabelScale(oldName));
        }
    }
}

}  // namespace

Scene* ProfileScene::scene() {
    Scene* scene = Scene::create();
    if (ProfileScene* layer = create()) scene->addChild(layer);
    return scene;
}

ProfileScene* ProfileScene::create() { return createObject<ProfileScene>(); }

ProfileScene* ProfileScene::getInstance() { return instance; }

ProfileScene::~ProfileScene() {
    // A newer screen may have registered itself already, so the pointer is cleared only while it
    // still refers to this one.
    if (instance == this) instance = nullptr;
}

void ProfileScene::onExit() {
    if (instance == this) instance = nullptr;
    // The keyboard is let go here so that it doesn't stay attached to a field whose screen has
    // left the stage.
    if (textField) textField->detachWithIME();
    Layer::onExit();
    cleanNetworkRequests();
}

bool ProfileScene::init() {
    if (!Layer::init()) return false;
    instance = this;
    const float W = winSize.width;
    const float H = winSize.height;
    const int world = _cData ? _cData->worldMode : 0;

    Sprite* background = Sprite::create(lobbyText("lobby_backgrounds/background%d.jpg", world));
    const Size b = background->getContentSize();
    // Width and height get separate ratios so that the picture fills the window exactly: a window
    // 1920 wide over a picture 960 wide gives 2. A picture without size falls back to 1.
    widthRatio = b.width > 0 ? W / b.width : 1.0f;
    heightRatio = b.height > 0 ? H / b.height : 1.0f;
    background->setScaleX(widthRatio);
    background->setScaleY(heightRatio);
    background->setPosition(Vec2(W / 2, H / 2));
    addChild(background);

    panel = Sprite::create("profile/profile_back.png");
    panel->setPosition(Vec2(W / 2, H / 2));
    // One factor for both axes keeps the panel's proportions, unlike the stretched background.
    // Everything placed in the panel below inherits it.
    panel->setScale(0.5f * heightRatio);
    addChild(panel, 1);

    Sprite* frame = Sprite::create("profile/photo_frame.png");
    frame->setPosition(kPhotoPoint);
    // Order 1 draws the frame over the photo, although the photo is added later.
    panel->addChild(frame, 1);
    photo = Sprite::create("profile/photo_back.png");
    photo->setPosition(kPhotoPoint);
    panel->addChild(photo);
    if (const std::string file = currentPlayerPhoto(); !file.empty()) showPhotoFile(file);

    // Builds a button that calls the given member function on this screen. Positions are in panel
    // coordinates, because the menu that holds the buttons sits at the panel's origin.
    auto item = [this](const char* normal, const char* pressed, const Vec2& at, void (ProfileScene::*action)(Ref*)) {
        MenuItemSprite* button = MenuItemSprite::create(Sprite::create(normal), Sprite::create(pressed),
                                                        [this, action](Ref* s) { (this->*action)(s); });
        button->setPosition(at);
        return button;
    };
    backItem = item("profile/x_2.png", "profile/x_1.png", Vec2(1357, 1086), &ProfileScene::onClickBack);
    uploadItem = item("profile/upload_normal.png", "profile/upload_pressed.png", Vec2(1039, 726),
                      &ProfileScene::onClickPhoto);
    nicknameItem = item("profile/nickname_back.png", "profile/nickname_back.png", Vec2(1039, 516),
                        &ProfileScene::onClickNickname);
    signInItem = item("profile/sign_in_normal.png", "profile/sign_in_pressed.png", Vec2(1039, 306),
                      &ProfileScene::onClickFB);
    Menu* menu = Menu::create(backItem, uploadItem, nicknameItem, signInItem);
    menu->setPosition(Vec2::ZERO);
    panel->addChild(menu);

    nameLabel = Label::createWithBMFont("fonts/Yellow.fnt", facebookName);
    const Size n = nicknameItem->getContentSize();
    nameLabel->setPosition(Vec2(n.width / 2, n.height / 2));
    // As a child of the button, the label moves with the panel when the keyboard raises it.
    nicknameItem->addChild(nameLabel);
    showName(facebookName);

    textField = TextFieldTTF::textFieldWithPlaceHolder("Tap Here To Type Message", Size(360, 50),
                                                       TextHAlignment::CENTER, "arial", 25);
    // The field only receives the keyboard's input; what the player sees while typing is
    // nameLabel, kept in step by the delegate methods.
    textField->setVisible(false);
    textField->setDelegate(this);
    addChild(textField);
    return true;
}

void ProfileScene::showName(const std::string& name) {
    if (!nameLabel) return;
    nameLabel->setString(name);
    nameLabel->setScale(nameLabelScale(name));
}

void ProfileScene::showPhotoFile(const std::string& path) {
    if (!photo) return;
    Texture2D* picture = TextureCache::getInstance()->addImage(path);
    // A picture that couldn't be loaded leaves the present photo in place.
    if (!picture || picture->isPlaceholder()) return;
    photo->setTexture(picture);
    fitTo(photo, kPhotoSide);
}

void ProfileScene::setItemsEnabled(bool enabled) {
    for (MenuItemSprite* button : {backItem, uploadItem, nicknameItem, signInItem})
        if (button) button->setEnabled(enabled);
}

// ---- buttons ------------------------------------------------------------------------------------------

void ProfileScene::onClickBack(Ref*) {
    Director::getInstance()->replaceScene(TransitionFade::create(1.0f, WorldLayer::scene(false)));
}

void ProfileScene::onClickPhoto(Ref*) { AdsManager::updateProfile(); }

void ProfileScene::onClickNickname(Ref*) {
    // When the keyboard doesn't attach, neither the panel nor the label changes.
    if (!textField || !textField->attachWithIME()) return;
    // The flag keeps a second tap during typing from raising the panel twice. With a window 640
    // high the panel goes up 192 points, and the return key takes the same 192 off again.
    if (!editing) {
        editing = true;
        panel->setPositionY(panel->getPositionY() + 0.3f * winSize.height);
    }
    nameLabel->setString("");
    nameLabel->setScale(1.0f);
}

void ProfileScene::onClickFB(Ref*) {
    // The buttons stay on during the login itself; they go off in getFacebookUserID, once there is
    // a user query to send.
    FacebookInterface::sharedInstance()->login(1, "login");
    fbIndex = 1;
}

// ---- the nickname -------------------------------------------------------------------------------------

bool ProfileScene::onTextFieldInsertText(TextFieldTTF* sender, const char* text, size_t length) {
    // A null text becomes an empty string, and the given length bounds the copy.
    const std::string inserted(text ? text : "", text ? length : 0);
    // Only a newline arriving alone counts as the return key; a longer text that contains one is
    // handled as typed input.
    if (inserted == "\n") {
        sender->detachWithIME();
        updateNickName(sender->getString());
        if (editing) {
            editing = false;
            panel->setPositionY(panel->getPositionY() - 0.3f * winSize.height);
        }
        return true;
    }
    const std::string name = nicknameAfterInsert(sender->getString(), inserted);
    sender->setString(name);
    showName(name);
    // The field's string has been set above, so true tells the field not to insert the text a
    // second time.
    return true;
}

bool ProfileScene::onTextFieldDeleteBackward(TextFieldTTF* sender, const char*, size_t) {
    const std::string name = nicknameAfterDelete(sender->getString());
    sender->setString(name);
    showName(name);
    return true;
}

void ProfileScene::updateNickName(const std::string& name) {
    if (name.empty()) return;
    // The old name is kept for the callback, because the new one is stored at once, before the
    // server has agreed.
    const std::string oldName = facebookName;
    facebookName = name;
    UserDefault::getInstance()->setStringForKey("facebookName", name);
    auto* request = new HttpRequest();
    request->setRequestType(HttpRequest::Type::GET);
    // Spaces turn into underscores only in the request: "Big Win" is stored as typed and sent as
    // "Big_Win". Encoding comes last so that other special characters can't break the query.
    request->setUrl(ServerConfig::apiUrl("updateNickName?userId=" + enc(facebookId) + "&userName=" +
                                         enc(underscoredName(name))));
    // Not tied to the screen: the answer may come after it has gone.
    request->setResponseCallback([oldName, name](HttpClient*, HttpResponse* response) {
        renameAnswered(oldName, name, response);
    });
    HttpClient::getInstance()->send(request);
    // Drops the reference taken by new; the client holds its own while the request is under way.
    request->release();
}

// ---- connecting ----------------------------------------------------------------------------------------

void ProfileScene::getFacebookUserID(const std::string& url) {
    if (fb_log_status) return;
    // The tag check keeps a repeated call from stacking a second spinner.
    if (!getChildByTag(kSpinnerTag)) {
        Sprite* spinner = Sprite::create("loading.png");
        spinner->setPosition(Vec2(winSize.width / 2, winSize.height / 2));
        spinner->setScale(fScaleN);
        // A turn of no duration followed by a pause makes the spinner jump 30 degrees every 0.1 s,
        // a full round in about 1.2 s.
        spinner->runAction(RepeatForever::create(Sequence::create(RotateBy::create(0, 30), DelayTime::create(0.1f))));
        addChild(spinner, 100, kSpinnerTag);
    }
    setItemsEnabled(false);
    // The method is virtual, so the pointer to the base class's member still reaches this screen's
    // override.
    sendGetRequest(url, &NetworkLayer::on_fb_id_response);
}

void ProfileScene::on_fb_id_response(HttpClient*, HttpResponse* response) {
    // The request is taken off the list first, so that every way out below leaves none behind.
    removeNetworkRequest(response->getHttpRequest());
    rapidjson::Document doc;
    if (!parseAnswer(response, doc)) return endConnect();
    std::string name;
    // The name is optional and the current one stays without it; a missing or empty id ends the
    // sequence.
    if (stringMember(doc, "name", name)) {
        facebookName = name;
        UserDefault::getInstance()->setStringForKey("facebookName", name);
        showName(name);
    }
    std::string id;
    if (!stringMember(doc, "id", id) || id.empty()) return endConnect();
    // The player keeps the guest id until the server has moved the account.
    pendingSocialId = id;
    updatePlayerWithFacebook(facebookId, id, underscoredName(facebookName));
}

void ProfileScene::updatePlayerWithFacebook(const std::string& userId, const std::string& newId,
                                            const std::string& userName) {
    auto* request = new HttpRequest();
    request->setRequestType(HttpRequest::Type::GET);
    request->setUrl(ServerConfig::apiUrl("updatePlayerWithFacebook?Version=1&userId=" + enc(userId) + "&newId=" +
                                         enc(newId) + "&userName=" + enc(userName)));
    request->setResponseCallback(callbackFor(this, &ProfileScene::updatePlayerWithFacebookResponse));
    sendNetworkRequest(request);
    request->release();
}

void ProfileScene::updatePlayerWithFacebookResponse(HttpClient*, HttpResponse* response) {
    removeNetworkRequest(response->getHttpRequest());
    rapidjson::Document doc;
    // An empty pending id would replace the player's id with nothing, so even a readable answer is
    // dropped then.
    if (!parseAnswer(response, doc) || pendingSocialId.empty()) return endConnect();
    const rapidjson::Document& answer = doc;
    auto flag = answer.FindMember("flag");
    // Any integer other than 0 counts as acceptance. Otherwise the player keeps the present id and
    // stays logged out.
    if (flag == answer.MemberEnd() || !flag->value.IsInt() || flag->value.GetInt() == 0) return endConnect();
    // The server has moved the account: the player is the social id from now on.
    UserDefault* prefs = UserDefault::getInstance();
    facebookId = pendingSocialId;
    prefs->setStringForKey("facebookId", facebookId);
    // From here on getFacebookUserID returns at once, so the account isn't moved a second time.
    fb_log_status = true;
    prefs->setBoolForKey("facebook_login", true);
    updateFromDocument(doc);
    paySocialLoginBonusOnce();
    std::string photoUrl;
    // The connect already stands at this point; an answer without a picture merely skips the
    // download.
    if (!stringMember(doc, "photo", photoUrl) || photoUrl.empty()) return endConnect();
    getPhoto(photoUrl);
}

void ProfileScene::getPhoto(const std::string& url) { sendGetRequest(url, &NetworkLayer::save_photo); }

void ProfileScene::save_photo(HttpClient*, HttpResponse* response) {
    removeNetworkRequest(response->getHttpRequest());
    if (response->isSucceed()) {
        // An empty path means that nothing was saved, and the present photo stays. The sequence
        // ends either way.
        if (const std::string saved = savePlayerPhoto(*response->getResponseData()); !saved.empty()) showPhotoFile(saved);
    }
    endConnect();
}

// Shared end of the connect sequence, for success and failure alike. It may run without a spinner,
// as the tag lookup is checked.
void ProfileScene::endConnect() {
    setItemsEnabled(true);
    if (Node* spinner = getChildByTag(kSpinnerTag)) spinner->removeFromParentAndCleanup(true);
}
