// The lobby's social side: the social login, the friend and gift requests, the lizard bank's check,
// the invented winner banner and the rewarded video's reward.
#include <rapidjson/document.h>

#include <cstdlib>
#include <string>

#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/ServerConfig.h"
#include "daily/ReturnBonusLayer.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/MessageBox.h"
#include "engine/Sprite.h"
#include "engine/Transition.h"
#include "engine/UserDefault.h"
#include "lobby/FacebookInterface.h"
#include "lobby/LobbyWidgets.h"
#include "lobby/ProfileScene.h"
#include "lobby/SocialRules.h"
#include "lobby/VideoLayer.h"
#include "lobby/WorldLayer.h"
#include "state/CreditLedger.h"
#include "state/GameData.h"
#include "state/JsonText.h"
#include "state/SocialLoginBonus.h"
#include "store/SpecialOfferLayer.h"

using namespace engine;

namespace {

constexpr const char* kClickSound = "sound/menubuttonclick.mp3";
// The same value as the popup tag in the lobby's popups, so on_find_friend_response can remove the
// gift popup it was asked from.
constexpr int kSidePopupTag = 101;

// Ids and names are escaped before they go into a URL; otherwise a name such as "a&b" would end
// the parameter at the "a". It is sent as "a%26b".
std::string enc(const std::string& text) { return HttpClient::urlEncode(text); }

// The answer's body parsed as a JSON object; false for a failed request or another body.
bool parseAnswer(HttpResponse* response, rapidjson::Document& doc) {
    if (!response || !response->isSucceed()) return false;
    // The body is a plain run of bytes with no closing zero, so it is passed on with its length.
    const std::vector<char>& body = *response->getResponseData();
    return parseJsonObject(std::string_view(body.data(), body.size()), doc);
}

// An integer member that fits an int.
bool intMember(const rapidjson::Value& doc, const char* name, int& out) {
    // The value must be an object, which parseAnswer has made sure of. A missing member, a text,
    // 1.5 or 3000000000 gives false and leaves out unchanged.
    auto it = doc.FindMember(name);
    if (it == doc.MemberEnd() || !it->value.IsInt()) return false;
    out = it->value.GetInt();
    return true;
}

bool stringMember(const rapidjson::Value& doc, const char* name, std::string& out) {
    auto it = doc.FindMember(name);
    if (it == doc.MemberEnd() || !it->value.IsString()) return false;
    out.assign(it->value.GetString(), it->value.GetStringLength());
    return true;
}

}  // namespace

void WorldLayer::onClickPhoto(Ref*) {
    Director::getInstance()->replaceScene(TransitionFade::create(1.0f, ProfileScene::scene()));
}

// ---- the social login ------------------------------------------------------------------------------

void WorldLayer::getFacebookUserID(const std::string& url) {
    // First step of the login: the answer gives name and id, updatePlayerWithFacebook asks the
    // server to move the account, and its answer switches the player over and fetches the photo. A
    // step that fails ends the chain there.
    sendGetRequest(url, &NetworkLayer::on_fb_id_response);
}

void WorldLayer::on_fb_id_response(HttpClient*, HttpResponse* response) {
    removeNetworkRequest(response->getHttpRequest());
    rapidjson::Document doc;
    if (!parseAnswer(response, doc)) return;
    std::string name;
    // The name is kept even if the id turns out to be missing. Without a name in the answer, the
    // one already held is sent on.
    if (stringMember(doc, "name", name)) {
        facebookName = name;
        UserDefault::getInstance()->setStringForKey("facebookName", name);
    }
    std::string id;
    if (!stringMember(doc, "id", id) || id.empty()) return;
    // The player keeps the guest id until the server has moved the account to the social id.
    pendingSocialId = id;
    // The first argument is the id the player has now, the second the one to move to.
    updatePlayerWithFacebook(facebookId, id, underscoredName(facebookName));
}

void WorldLayer::updatePlayerWithFacebook(const std::string& userId, const std::string& newId,
                                          const std::string& userName) {
    auto* request = new HttpRequest();
    request->setRequestType(HttpRequest::Type::GET);
    request->setUrl(ServerConfig::apiUrl("updatePlayerWithFacebook?Version=1&userId=" + enc(userId) + "&newId=" +
                                         enc(newId) + "&userName=" + enc(userName)));
    request->setResponseCallback(callbackFor(this, &WorldLayer::updatePlayerWithFacebookResponse));
    sendNetworkRequest(request);
    // Gives back the reference that new created here.
    request->release();
}

void WorldLayer::updatePlayerWithFacebookResponse(HttpClient*, HttpResponse* response) {
    removeNetworkRequest(response->getHttpRequest());
    rapidjson::Document doc;
    int flag = 0;
    // Until the server confirms with a flag other than 0, and an id is waiting, the player keeps
    // the old id and nothing is saved.
    if (!parseAnswer(response, doc) || !intMember(doc, "flag", flag) || flag == 0 || pendingSocialId.empty()) return;
    // The server has moved the account: the player is the social id from now on.
    UserDefault* prefs = UserDefault::getInstance();
    facebookId = pendingSocialId;
    prefs->setStringForKey("facebookId", facebookId);
    fb_log_status = true;
    prefs->setBoolForKey("facebook_login", true);
    // The new id and the login mark are already saved by now, so an answer without usable player
    // data undoes neither, and the photo is still fetched.
    if (updateFromDocument(doc)) {
        updateAllLabels();
        refreshIconStates();
        // The bonus is paid before updateCredits, so the credits shown include it.
        paySocialLoginBonusOnce();
        updateCredits();
        if (SpecialOfferLayer* offer = SpecialOfferLayer::getInstance()) offer->closeAction(nullptr);
    }
    getFB_photo(ServerConfig::socialHost() + "/" + enc(facebookId) + "/picture");
}

void WorldLayer::getFB_photo(const std::string& url) { sendGetRequest(url, &NetworkLayer::save_photo); }

void WorldLayer::save_photo(HttpClient*, HttpResponse* response) {
    removeNetworkRequest(response->getHttpRequest());
    if (!response->isSucceed()) return;
    // An empty result means there is no new picture file, so the photo on screen stays.
    if (!savePlayerPhoto(*response->getResponseData()).empty()) refreshPlayerPhoto();
}

// ---- friends and gifts ---------------------------------------------------------------------------

void WorldLayer::find_friend(const std::string& id, int mode) {
    // One request with two uses: mode 1 leads to the friend zone or the no-friends popup, any
    // other mode only stores the count and opens the return bonus.
    sendGetRequest(ServerConfig::apiUrl("findFriend?userId=" + enc(id)),
                   mode == 1 ? &NetworkLayer::on_find_friend_response : &NetworkLayer::set_friend_count);
}

void WorldLayer::getGiftCount(int mode) {
    // Mode 2 opens the gift popup with the count; any other mode only updates the badge.
    sendGetRequest(ServerConfig::apiUrl("getGiftCount?userId=" + enc(facebookId)),
                   mode == 2 ? &NetworkLayer::on_get_gift_count_response : &NetworkLayer::notificate_gift_count);
}

void WorldLayer::onClickGiftReceive(Ref*) {
    // fbIndex records which button was tapped: 3 for receive, 2 for send, 4 for login. The same
    // number goes to checkFBStatus if the player still has to log in.
    fbIndex = 3;
    if (fb_log_status) find_friend(facebookId, 1);
    else checkFBStatus(3);
}

void WorldLayer::onClickGiftSend(Ref*) {
    fbIndex = 2;
    if (fb_log_status) find_friend(facebookId, 1);
    else checkFBStatus(2);
}

void WorldLayer::onClickFBLogin(Ref*) {
    fbIndex = 4;
    // For a player already logged in, this button does the same as inviteFB.
    if (!fb_log_status) checkFBStatus(4);
    else FacebookInterface::sharedInstance()->sendRequests(0);
}

void WorldLayer::inviteFB(Ref*) { FacebookInterface::sharedInstance()->sendRequests(0); }

void WorldLayer::onIdolClick(Ref*) {
    playEffect(kClickSound);
    if (!facebookId.empty()) {
        // set_friend_count switches the buttons back on when the answer arrives. Without an id no
        // request is sent, so the bonus opens at once and the buttons are not touched.
        disableButtons();
        find_friend(facebookId, 2);
    } else {
        openReturnBonus(false);
    }
}

void WorldLayer::on_find_friend_response(HttpClient*, HttpResponse* response) {
    removeNetworkRequest(response->getHttpRequest());
    rapidjson::Document doc;
    int flag = 0;
    // On a failed answer the popup that is open stays open. The flag is the number of friends
    // here, the number of gifts in the two gift answers, and a mere yes or no in the account move.
    if (!parseAnswer(response, doc) || !intMember(doc, "flag", flag)) return;
    if (Node* popup = getChildByTag(kSidePopupTag)) popup->removeFromParentAndCleanup(true);
    data().friendCount = flag;
    if (flag != 0) showGiftZone();
    else showNoGiftZone();
}

void WorldLayer::set_friend_count(HttpClient*, HttpResponse* response) {
    removeNetworkRequest(response->getHttpRequest());
    // The idol button switched the buttons off: they come back on whatever the answer.
    enableButtons();
    rapidjson::Document doc;
    int flag = 0;
    if (!parseAnswer(response, doc) || !intMember(doc, "flag", flag)) return;
    data().friendCount = flag;
    openReturnBonus(false);
}

void WorldLayer::notificate_gift_count(HttpClient*, HttpResponse* response) {
    removeNetworkRequest(response->getHttpRequest());
    rapidjson::Document doc;
    int flag = 0;
    if (!parseAnswer(response, doc) || !intMember(doc, "flag", flag)) return;
    // A count of 0 is passed on as well, since that is what removes an old badge.
    showGiftNotification(flag);
}

void WorldLayer::on_get_gift_count_response(HttpClient*, HttpResponse* response) {
    removeNetworkRequest(response->getHttpRequest());
    rapidjson::Document doc;
    int flag = 0;
    if (!parseAnswer(response, doc) || !intMember(doc, "flag", flag)) return;
    // The popup opens for 0 too, with its other heading and no badge.
    showGiftInterface(flag);
}

// ---- the lizard bank --------------------------------------------------------------------------------

void WorldLayer::onLizardClick(Ref*) {
    // Both stay off while the bank is checked, so a second tap cannot start another check; each
    // way out of the check switches them on again.
    if (topMenu) topMenu->setEnabled(false);
    if (lizardButton) lizardButton->setEnabled(false);
    playEffect(kClickSound);
    checkBank();
}

void WorldLayer::checkBank() {
    // Without an id there is nothing to ask the server, so the popup shows the amount held
    // locally.
    if (facebookId.empty()) {
        showLizardBank();
        return;
    }
    sendGetRequest(ServerConfig::apiUrl("checkBank?userId=" + enc(facebookId)), &NetworkLayer::on_checkbank_response);
}

void WorldLayer::on_checkbank_response(HttpClient*, HttpResponse* response) {
    removeNetworkRequest(response->getHttpRequest());
    rapidjson::Document doc;
    // A failed check still opens the bank, with the amount already known.
    if (!parseAnswer(response, doc)) {
        showLizardBank();
        return;
    }
    int result = 0;
    if (intMember(doc, "result", result)) {
        // The result is added to the amount held, not put in its place: 500 held and a result of
        // 200 show 700.
        data().lizardBank += result;
        showLizardBank();
        return;
    }
    // No bank to show: what the bank's check switched off comes back on.
    if (topMenu) topMenu->setEnabled(true);
    if (lizardButton) lizardButton->setEnabled(true);
}

// ---- the winner banner -------------------------------------------------------------------------------

void WorldLayer::JackpotWinTimer(float) {
    // The draw gets its random numbers from the function passed in, and a draw without a name
    // shows no banner this time.
    if (std::optional<std::string> name = jackpotWinnerDraw([] { return lrand48(); })) addJackpotWinnerPanel(*name);
}

void WorldLayer::addJackpotWinnerPanel(const std::string& name) {
    if (!coinBoard) return;
    playEffect("sound/jackpot_ding.mp3");
    Sprite* pad = Sprite::create("world/jackpot_win_pad.png");
    // With the anchor at the top middle, the heights below refer to the pad's upper edge.
    pad->setAnchorPoint(Vec2(0.5f, 1.0f));
    pad->setPosition(Vec2(coinBoard->getContentSize().width / 2, 165));
    // Depth -1 draws the pad behind the board, so it slides out from under it.
    coinBoard->addChild(pad, -1);
    const float half = pad->getContentSize().width / 2;
    Label* title = Label::createWithTTF("JACKPOT WON!", kArialBlackFont, 30);
    title->setPosition(Vec2(half, 83));
    pad->addChild(title);
    Label* winner = Label::createWithTTF(name, kArialBlackFont, 30);
    winner->setPosition(Vec2(half, 40));
    pad->addChild(winner);
    const float x = pad->getPositionX();
    // The pad drops 137 units, from 165 to 28, waits 3 s, goes back up and removes itself: 4 s in
    // all.
    pad->runAction(Sequence::create(MoveTo::create(0.5f, Vec2(x, 28)), DelayTime::create(3.0f),
                                    MoveTo::create(0.5f, Vec2(x, 165)), RemoveSelf::create()));
}

// ---- the rewarded video -------------------------------------------------------------------------------

void WorldLayer::videoShown(int) {
    // The reward is the one the video button shows for the player's level.
    const double reward = VideoLayer::getVideoReward(data().level);
    const std::string message = "You got " + numberWithCommas(reward) + " coins successfully.";
    MessageBox(message.c_str(), "Reward");
    // Message and payment use the one value read above, so the player gets just the sum named.
    // updateCredits follows so that the display takes it in.
    addCredit(reward, kCreditAddFromVideo, 0);
    updateCredits();
}
