/*
 * Two list rows talk to the game server over HTTP, one claiming a received gift and one sending a
 * new one, and both share the helpers for parsing answers, showing messages and handling photos.
 * Each init builds the row's sprites first and then takes the friend's photo from disk, or
 * requests it and lets save_photo put it in later. An action builds a GET, and its callback reads
 * an integer "flag", where nonzero means success. A claimed row leaves the list only after both
 * its answer and the zone's pause are over, in either order.
 */
#include "lobby/GiftCells.h"

#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/PlayerSnapshot.h"
#include "catalogue/ServerConfig.h"
#include "catalogue/ZVMultiWindow.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/PlaceholderManifest.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "lobby/FacebookInterface.h"
#include "lobby/FriendLayer.h"
#include "lobby/SocialRules.h"
#include "lobby/UrlSprite.h"
#include "lobby/WorldLayer.h"
#include "slot/GameControllerView.h"
#include "state/CreditLedger.h"
#include "state/GameData.h"
#include "state/JsonText.h"
#include "state/ProfileSync.h"
#include "store/MixPanel.h"

using namespace engine;

namespace {

// Ids go into query strings, so a character such as '&' has to be escaped or it would end the
// parameter early.
std::string enc(const std::string& text) { return HttpClient::urlEncode(text); }

bool parseInto(rapidjson::Document& document, HttpResponse* response) {
    if (!response || !response->isSucceed()) return false;
    const std::vector<char>& body = *response->getResponseData();
    // The body is not NUL-terminated, so its length has to travel with the pointer.
    return parseJsonObject(std::string_view(body.data(), body.size()), document);
}

// Needs a document that parseInto has accepted, because FindMember works only on an object; the
// callers test the two in that order. A missing flag, or one that is not an integer such as "1" in
// quotes, returns false and leaves the output untouched.
bool intFlag(const rapidjson::Document& document, int& flag) {
    auto it = document.FindMember("flag");
    if (it == document.MemberEnd() || !it->value.IsInt()) return false;
    flag = it->value.GetInt();
    return true;
}

// The message of a claim or a send, over the slot screen for a zone opened there, else over the
// lobby (when that screen exists).
void showMessage(int origin, const char* title, const char* message) {
    Node* screen = nullptr;
    if (origin > 10) screen = GameControllerView::getInstance();
    else screen = WorldLayer::getInstance();
    if (!screen) return;
    ZVMultiWindow* dialog =
        ZVMultiWindow::initWithTitle(kMultiWindowLobbyNotice, title, message, nullptr, "OK", "green", nullptr, nullptr, nullptr);
    dialog->setPosition(Vec2(winSize.width / 2, winSize.height / 2));
    dialog->addWithAnimationTo(screen);
    dialog->setScale(fScaleN);
}

// Adds the player's current state to the event, so a caller that changes credits or XP should do
// so first. The friend count is 0 while there is no game record.
void logGiftEvent(bool received, bool sent, bool third, int amount, int kind) {
    const PlayerSnapshot p = takePlayerSnapshot();
    const int friends = _cData ? _cData->friendCount : 0;
    MixPanel::logFriendsGiftEvent(p.credits, p.level, p.xp, p.purchaseTimes, p.totalMoneySpent, p.killStreakCount,
                                  p.lastKillStreak, p.biggestWinX, p.playTime, received, sent, third, friends, amount,
                                  kind);
}

// A picture of the name: the file when there is one (or the art's placeholder of that file), else
// the sprite frame of that name, else the file's placeholder.
Sprite* pictureNamed(const char* name) {
    const bool file = FileUtils::getInstance()->isFileExist(name) || PlaceholderManifest::getInstance()->findImage(name);
    if (!file && SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) return Sprite::createWithSpriteFrameName(name);
    return Sprite::create(name);
}

// The photo file of a friend's id in the writable path, or "" when the id cannot name one.
std::string photoPath(const std::string& id) {
    // The id becomes part of a file path, so it is checked before being joined to the directory.
    if (!UrlSprite::isCacheableName(id)) return std::string();
    return FileUtils::getInstance()->getWritablePath() + id + ".jpg";
}

// Puts the picture in the frame, centred and scaled to 0.77 of the frame on each axis; returns the
// sprite (nullptr when none can be made of the file).
Sprite* framePhoto(Sprite* frame, Sprite* old, const std::string& file) {
    if (!frame || file.empty()) return old;
    Sprite* photo = Sprite::create(file);
    if (!photo) return old;
    // The old picture goes only once the new one exists, so a file that cannot be loaded leaves
    // the earlier photo in place.
    if (old) old->removeFromParentAndCleanup(true);
    const Size f = frame->getContentSize();
    const Size p = photo->getContentSize();
    photo->setPosition(Vec2(f.width / 2, f.height / 2));
    // Each axis has its own factor, so a photo that is not of the frame's shape is stretched to
    // fit. With a frame of 100 x 100 and a photo of 50 x 200 the scales are 1.54 and 0.385, which
    // gives 77 x 77. An empty picture skips this, as its size is the divisor.
    if (p.width > 0 && p.height > 0) photo->setScale(0.77f * f.width / p.width, 0.77f * f.height / p.height);
    frame->addChild(photo);
    return photo;
}

// The friend's stored photo in the frame; false when there is none to show.
bool storedPhoto(Sprite* frame, Sprite*& photo, const std::string& id) {
    // Also false when the file exists but no sprite can be made of it while the frame is still
    // empty; init then downloads the photo again, and savePhoto writes over the bad copy.
    const std::string path = photoPath(id);
    if (path.empty() || !FileUtils::getInstance()->isFileExist(path)) return false;
    photo = framePhoto(frame, photo, path);
    return photo != nullptr;
}

// Saves a downloaded photo under the request's file name; the path written, or "".
std::string savePhoto(HttpResponse* response) {
    if (!response || !response->isSucceed() || !response->getHttpRequest()) return std::string();
    const std::vector<char>& body = *response->getResponseData();
    // A successful answer may still carry something other than an image, so the bytes are checked
    // before they are decoded and stored.
    if (!looksLikePicture(body)) return std::string();
    const std::string name = response->getHttpRequest()->getTag();
    // The tag is the id plus the four characters of ".jpg", so a usable one has at least five.
    // "12345.jpg" has nine, and the first five, "12345", are checked as the id.
    if (name.size() < 5 || !UrlSprite::isCacheableName(name.substr(0, name.size() - 4))) return std::string();
    const std::string path = FileUtils::getInstance()->getWritablePath() + name;
    auto* made = new Image();
    // The RefPtr takes its own reference and the one from new is released at once, so the image is
    // freed on every return below.
    RefPtr<Image> image(made);
    made->release();
    if (!image->initWithImageData(reinterpret_cast<const unsigned char*>(body.data()), body.size()) ||
        !image->saveToFile(path, true))
        return std::string();
    // Textures are cached by path. Without this, a sprite made from the path could still show the
    // picture that was there before.
    TextureCache::getInstance()->removeTextureForKey(path);
    return path;
}

// GET the social network's picture of the id, the file name as the request's tag.
void requestPhoto(NetworkLayer* network, const std::string& id) {
    if (!UrlSprite::isCacheableName(id)) return;
    auto* request = new HttpRequest();
    request->setRequestType(HttpRequest::Type::GET);
    request->setUrl(ServerConfig::socialHost() + "/" + enc(id) + "/picture");
    // The tag carries the raw id, not the encoded one, because savePhoto turns it straight into
    // the file name that photoPath looks for.
    request->setTag(id + ".jpg");
    request->setResponseCallback(network->networkCallback(&NetworkLayer::save_photo));
    network->sendNetworkRequest(request);
    request->release();
}

Label* bmLabel(const char* font, const std::string& text, float scale) {
    Label* label = Label::createWithBMFont(font, text);
    label->setScale(scale);
    return label;
}

}  // namespace

// ---- GiftReceiveCell -----------------------------------------------------------------------------

GiftReceiveCell* GiftReceiveCell::createCell(const std::string& senderId, const std::string& senderName, int kind,
                                             int giftId, int amount) {
    // init uses kind - 1 as an index into giftName, so a kind out of range has to be stopped here.
    if (!isFriendGiftKind(kind)) return nullptr;
    return createObject<GiftReceiveCell>(senderId, senderName, kind, giftId, amount);
}

namespace {

// Both cells' separator along the top edge and the friend's photo frame at the right.
void addCellFrame(Sprite* cell, Sprite*& separator, Sprite*& photoFrame) {
    const Size s = cell->getContentSize();
    separator = Sprite::create("menu/GetFreeCoins_object_line.png");
    separator->setPosition(Vec2(0.5f * s.width, s.height));
    cell->addChild(separator);
    photoFrame = Sprite::create("gift/FrendZone_photo_02.png");
    photoFrame->setPosition(Vec2(0.9f * s.width, 0.5f * s.height));
    cell->addChild(photoFrame);
}

}  // namespace

bool GiftReceiveCell::init(const std::string& sender, const std::string& name, int kind_, int id, int amount) {
    if (!initWithFile("gift/FrendZone_button_blue.png")) return false;
    senderId = sender;
    senderName = name;
    kind = kind_;
    giftId = id;
    // Worked out once with the VIP level of this moment; a level gained while the row is on screen
    // does not change what the claim pays.
    reward = friendGiftReward(amount, _cData ? _cData->vipLevel : 0);
    // Copied now because the global may have changed by the time the answer arrives and
    // showMessage picks a screen.
    origin = fbIndex;
    const Size s = getContentSize();
    const float w = s.width, h = s.height;

    addCellFrame(this, separator, photoFrame);
    claimButton = Sprite::create("gift/button_claim_normal.png");
    claimButton->setPosition(Vec2(0.75f * w, 0.33f * h));
    addChild(claimButton);
    captionLabel = bmLabel("fonts/PinkLight.fnt", "New Gift From", 0.3f);
    captionLabel->setPosition(Vec2(0.19f * w, 0.79f * h));
    addChild(captionLabel);
    nameLabel = bmLabel("fonts/Yellow.fnt", senderName, giftSenderNameScale(senderName));
    nameLabel->setPosition(Vec2(0.65f * w, 0.79f * h));
    addChild(nameLabel);
    giftPicture = pictureNamed(giftName[kind - 1]);
    if (kind != kFriendGiftCoins) giftPicture->setScale(0.5f);
    giftPicture->setPosition(Vec2(0.1f * w, 0.23f * h));
    addChild(giftPicture);

    // Comes after addCellFrame, since the photo is added as a child of photoFrame.
    if (!storedPhoto(photoFrame, photo, senderId)) getPhoto();
    return true;
}

void GiftReceiveCell::onClickClaim() {
    // The flag is set before the request goes out and is never cleared, so repeated taps send one
    // claim, and a failed claim cannot be repeated from this cell.
    if (claiming) return;
    claiming = true;
    if (claimButton) claimButton->setTexture("gift/button_claim_press.png");
    receiveGift();
}

void GiftReceiveCell::receiveGift() {
    auto* request = new HttpRequest();
    request->setRequestType(HttpRequest::Type::GET);
    request->setUrl(ServerConfig::apiUrl("getGift?id=" + std::to_string(giftId) + "&userId=" + enc(facebookId)));
    // The request keeps the cell until its answer has been handled: the gift is the server's to
    // give once, so its answer must find the cell that pays it.
    RefPtr<GiftReceiveCell> self(this);
    request->setResponseCallback(
        [self](HttpClient* client, HttpResponse* response) { self->on_receive_gift_response(client, response); });
    sendNetworkRequest(request);
    request->release();
}

void GiftReceiveCell::on_receive_gift_response(HttpClient*, HttpResponse* response) {
    // Once an answer has been handled, a second one stops here and cannot pay the gift again.
    if (!response || handled) return;
    removeNetworkRequest(response->getHttpRequest());
    int flag = 0;
    // An answer that cannot be read pays nothing and shows no message, yet it still has to end the
    // claim, or the zone would keep the row for good.
    if (!parseInto(document, response) || !intFlag(document, flag)) {
        claimDone();
        return;
    }
    if (flag != 0) {
        GameData* d = _cData;
        if (d) {
            switch (kind) {
                case kFriendGiftXp: d->XP += reward; break;
                case kFriendGiftBank: d->lizardBank += reward; break;
                // Every kind other than XP and bank is paid as credits, through addCredit so that
                // the ledger records the source.
                default: addCredit(reward, kCreditAddFromFriendGift, 0); break;
            }
        }
        if (FriendLayer* zone = FriendLayer::sharedFriendLayer()) zone->decreaseCellCount();
        logGiftEvent(true, false, true, reward, kind);
        // Saved after the payout, so that the profile already contains the gift.
        saveUserInfo();
        showMessage(origin, "CONGRATULATIONS", "You received a gift successfully!");
    } else {
        showMessage(origin, "WARNING", "Unfortunately,\nyou failed to receive a gift.");
    }
    claimDone();
}

// Whichever of the answer and the pause ends last tells the zone. If the answer comes first, this
// only sets handled and claimPauseOver makes the call; if the pause ends first, pauseOver is
// already set and the call is made here. With the zone closed there is no list to update.
void GiftReceiveCell::claimDone() {
    handled = true;
    if (!pauseOver) return;
    if (FriendLayer* zone = FriendLayer::sharedFriendLayer()) zone->claimGiftAction(this);
}

void GiftReceiveCell::claimPauseOver() {
    pauseOver = true;
    if (!handled) return;
    if (FriendLayer* zone = FriendLayer::sharedFriendLayer()) zone->claimGiftAction(this);
}

void GiftReceiveCell::getPhoto() { requestPhoto(this, senderId); }

void GiftReceiveCell::save_photo(HttpClient*, HttpResponse* response) {
    if (!response) return;
    removeNetworkRequest(response->getHttpRequest());
    if (!response->isSucceed()) return;
    const std::string path = savePhoto(response);
    if (path.empty()) return;
    // framePhoto returns the earlier picture when the new file fails, so nullptr means the frame
    // is still empty, and only then is the guest picture used.
    Sprite* shown = framePhoto(photoFrame, photo, path);
    photo = shown ? shown : framePhoto(photoFrame, photo, "guest1.png");
}

// ---- GiftSendCell --------------------------------------------------------------------------------

GiftSendCell* GiftSendCell::createCell(const std::string& friendId, const std::string& friendName) {
    return createObject<GiftSendCell>(friendId, friendName);
}

bool GiftSendCell::init(const std::string& id, const std::string& name) {
    if (!initWithFile("gift/FrendZone_button_pink.png")) return false;
    // Must come before pictureNamed below, which searches the loaded sprite frames when there is
    // no file of that name.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Interface.plist");
    friendId = id;
    friendName = name;
    origin = fbIndex;
    const Size s = getContentSize();
    const float w = s.width, h = s.height;

    addCellFrame(this, separator, photoFrame);
    sendButton = Sprite::create("gift/button_send_01.png");
    sendButton->setScale(0.5f);
    sendButton->setPosition(Vec2(0.11f * w, 0.625f * h));
    addChild(sendButton);
    captionLabel = bmLabel("fonts/PinkLight.fnt", "a Gift to", 0.3f);
    // The button's scale and position must be set first, as its scaled box is used here. Half the
    // caption's width is added because the caption is placed by its centre, so its left edge falls
    // 0.6 of the button's width from the button's centre, just past its right edge.
    captionLabel->setPosition(Vec2(sendButton->getPositionX() + captionLabel->getBoundingBox().size.width / 2 +
                                       0.6f * sendButton->getBoundingBox().size.width,
                                   0.62f * h));
    addChild(captionLabel);
    nameLabel = bmLabel("fonts/Yellow.fnt", friendName, 0.4f);
    nameLabel->setAnchorPoint(Vec2(0, 0.5f));
    nameLabel->setPosition(Vec2(0.05f * w, 0.2f * h));
    addChild(nameLabel);
    xpButton = pictureNamed("HigherBet_orb_01.png");
    coinButton = Sprite::create("gift/FrendZone_coin_normal.png");
    bankButton = Sprite::create("gift/FrendZone_iap_normal.png");
    const float xs[3] = {0.45f, 0.55f, 0.65f};
    Sprite* buttons[3] = {xpButton, coinButton, bankButton};
    for (int i = 0; i < 3; ++i) {
        buttons[i]->setScale(0.6f);
        buttons[i]->setPosition(Vec2(xs[i] * w, 0.5f * h));
        addChild(buttons[i]);
    }
    selectedKind = 0;

    if (!storedPhoto(photoFrame, photo, friendId)) getPhoto();
    return true;
}

void GiftSendCell::onExit() {
    Sprite::onExit();
    // Open requests are dropped with the row. GiftReceiveCell has no such step, because the answer
    // to a claim must still be paid after the row has left the stage.
    cleanNetworkRequests();
}

// The orb is dimmed, where the other two buttons swap textures. Choosing a gift does not reset a
// button pressed earlier; that takes a call to its release method.
void GiftSendCell::onClickGift1() {
    if (xpButton) xpButton->setOpacity(150);
    selectedKind = kFriendGiftXp;
}
void GiftSendCell::onClickGift2() {
    if (coinButton) coinButton->setTexture("gift/FrendZone_coin_press.png");
    selectedKind = kFriendGiftCoins;
}
void GiftSendCell::onClickGift3() {
    if (bankButton) bankButton->setTexture("gift/FrendZone_iap_press.png");
    selectedKind = kFriendGiftBank;
}
// The release methods restore only the look; selectedKind stays, so the gift is still chosen when
// send is tapped.
void GiftSendCell::onReleaseGift1() {
    if (xpButton) xpButton->setOpacity(255);
}
void GiftSendCell::onReleaseGift2() {
    if (coinButton) coinButton->setTexture("gift/FrendZone_coin_normal.png");
}
void GiftSendCell::onReleaseGift3() {
    if (bankButton) bankButton->setTexture("gift/FrendZone_iap_normal.png");
}
void GiftSendCell::onReleaseGift4() {}

void GiftSendCell::onClickSend() {
    if (selectedKind == 0) return;
    if (sendButton) sendButton->setTexture("gift/button_send_02.png");
    sendGift();
}

void GiftSendCell::onReleaseSend() {
    if (sendButton) sendButton->setTexture("gift/button_send_01.png");
}

void GiftSendCell::sendGift() {
    const GameData* d = _cData;
    // The amount follows the sender's level and VIP level at the time of the tap, with 0 for both
    // when there is no game record.
    const int amount = friendGiftSendAmount(d ? d->level : 0, d ? d->vipLevel : 0);
    sendGetRequest(ServerConfig::apiUrl("sendGift?sender=" + enc(facebookId) + "&receiver=" + enc(friendId) +
                                        "&type=" + std::to_string(selectedKind) + "&amount=" + std::to_string(amount)),
                   &NetworkLayer::on_send_gift_response);
}

void GiftSendCell::on_send_gift_response(HttpClient*, HttpResponse* response) {
    if (!response) return;
    removeNetworkRequest(response->getHttpRequest());
    // Done before the answer is read, so the button comes back up even when the request failed or
    // the answer makes no sense.
    onReleaseSend();
    int flag = 0;
    if (!parseInto(document, response) || !intFlag(document, flag)) return;
    if (flag != 0) {
        logGiftEvent(false, true, true, 0, selectedKind);
        showMessage(origin, "CONGRATULATIONS", "You sent a gift successfully!");
    } else {
        showMessage(origin, "WARNING", "You sent a gift already!");
    }
}

void GiftSendCell::getPhoto() { requestPhoto(this, friendId); }

void GiftSendCell::save_photo(HttpClient*, HttpResponse* response) {
    if (!response) return;
    removeNetworkRequest(response->getHttpRequest());
    if (!response->isSucceed()) return;
    const std::string path = savePhoto(response);
    if (path.empty()) return;
    Sprite* shown = framePhoto(photoFrame, photo, path);
    photo = shown ? shown : framePhoto(photoFrame, photo, "guest1.png");
}
