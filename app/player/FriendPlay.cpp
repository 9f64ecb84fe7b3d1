/*
 * Plays an exchange of gifts between the player and a second user on the game server. makeFriend
 * sets that user up by direct server calls, playReceive and playSend tap through the friend zone,
 * which openZone and closeZone enter and leave from the lobby, and checkServer asks the server for
 * the outcome. They build on one another in that order: the claim needs the gift makeFriend sent,
 * and checkServer expects that gift gone and one sent back. Waits run by stepping the session's
 * frames until a condition holds or the given seconds run out.
 */
#include "app/player/FriendPlay.h"

#include <rapidjson/document.h>

#include "app/player/LobbyPlay.h"
#include "app/player/PlayerTaps.h"
#include "app/player/SlotSession.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/Rules.h"
#include "catalogue/ServerConfig.h"
#include "catalogue/ZVMultiWindow.h"
#include "engine/HttpClient.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "lobby/FacebookInterface.h"
#include "lobby/FriendLayer.h"
#include "lobby/GiftCells.h"
#include "lobby/ProfileScene.h"
#include "lobby/WorldLayer.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"

using namespace engine;

namespace {

// Searches depth first, the node itself before its children, and returns the first match. A node
// that has the name but is no MenuItem is not returned, though its children are still searched. A
// null node gives null, which tap() turns into a failure.
MenuItem* itemNamed(Node* node, const std::string& name) {
    if (!node) return nullptr;
    if (auto* item = dynamic_cast<MenuItem*>(node); item && node->getName() == name) return item;
    for (Node* child : node->getChildren())
        if (MenuItem* found = itemNamed(child, name)) return found;
    return nullptr;
}

std::string enc(const std::string& text) { return HttpClient::urlEncode(text); }

// A missing member and one that is not an int (the string "1", say) both give the fallback. The
// document must be an object before FindMember may be called, so callers test IsObject() first.
int intMember(const rapidjson::Document& doc, const char* name, int otherwise = -1) {
    auto it = doc.FindMember(name);
    return it != doc.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : otherwise;
}

// The window point of a button of a cell in the friend zone's list.
Vec2 cellPoint(FriendLayer* zone, Node* cell, Node* button) {
    const Rect box = cell->getBoundingBox();
    // The button's offset is scaled up to match the cell's box, then the sum is scaled back for
    // the window's own space. With fScaleN 2, a cell at (100, 200) and a button at (30, 10) give
    // (160, 220) here and (80, 110) for the conversion.
    const Vec2 inList = box.origin + button->getPosition() * fScaleN;
    return zone->window->convertToWorldSpace(Vec2(inList.x / fScaleN, inList.y / fScaleN));
}

const char* kindName(int kind) {
    switch (kind) {
        case kFriendGiftXp: return "experience";
        case kFriendGiftCoins: return "coins";
        case kFriendGiftBank: return "bank";
        default: return "idol";
    }
}

}  // namespace

// The first reason is kept because a failure often brings on another: when call() times out, its
// caller fails too on the empty answer, and why() should still name the timeout.
bool FriendPlay::fail(const std::string& why) {
    if (_why.empty()) _why = why;
    return _session.player().fail(why);
}

// The cast back from void* neither checks nor adjusts the address, so the item must have been a
// MenuItem pointer when it was passed in. Null is reported as a failed tap.
bool FriendPlay::tap(void* item, const std::string& what) {
    std::string miss;
    if (!item || !tapMenuItem(static_cast<MenuItem*>(item), &miss))
        return fail("the player could not tap " + what + (miss.empty() ? "" : ": " + miss));
    return true;
}

// Turns the asynchronous request into a plain call: the callback fills the locals while frames are
// stepped here, for up to 30 seconds. Without an answer the body comes back empty.
std::string FriendPlay::call(const std::string& query) {
    std::string body;
    bool done = false;
    auto* request = new HttpRequest();
    request->setRequestType(HttpRequest::Type::GET);
    request->setUrl(ServerConfig::apiUrl(query));
    request->setResponseCallback([&](HttpClient*, HttpResponse* r) {
        body = r->getResponseDataString();
        done = true;
    });
    HttpClient::getInstance()->send(request);
    request->release();
    if (!_session.stepUntil([&done] { return done; }, 30)) fail("the game server did not answer " + query);
    return body;
}

// On null the failure has already been recorded with the lobby's own reason, so callers just
// return false. The pointer is good only until the lobby is left.
WorldLayer* FriendPlay::readyLobby() {
    LobbyPlay lobby([this] { return _session.stepFrame(); }, _report);
    if (!lobby.waitUntilReady()) {
        fail(lobby.why());
        return nullptr;
    }
    return LobbyPlay::lobbyShown();
}

bool FriendPlay::makeFriend() {
    const std::string me = facebookId;
    rapidjson::Document doc;
    // Names and the player's id are encoded, but kFriendId goes into the queries as it stands, so
    // it must hold only characters that are valid in a URL.
    doc.Parse(call("createUser?Version=1&name=" + enc(_friendName) + "&username=" + kFriendId +
                   "&level=1&credit=0&xp=0&fb_status=1&score=0&country=US")
                  .c_str());
    // An empty or malformed answer leaves the document null rather than keeping the previous one,
    // so reusing it for the next calls cannot pass off an old flag as a new one.
    if (!doc.IsObject() || intMember(doc, "flag") != 1) return fail("the friend could not be registered");
    doc.Parse(call("inviteFriend?userId=" + std::string(kFriendId) + "&friendId=" + enc(me)).c_str());
    if (!doc.IsObject() || intMember(doc, "flag") != 1) return fail("the friendship was refused");
    doc.Parse(call("sendGift?sender=" + std::string(kFriendId) + "&receiver=" + enc(me) + "&type=2&amount=5000").c_str());
    if (!doc.IsObject() || intMember(doc, "flag") != 1) return fail("the friend's gift was refused");
    _report(std::string("a friend on the server: ") + kFriendId + " \"" + _friendName +
            "\" registered (createUser), friends with " + me + " (inviteFriend), a coins gift sent to the player (sendGift)");

    // The lobby entered again, through the profile screen and back, asks for the gifts.
    WorldLayer* lobby = readyLobby();
    if (!lobby) return false;
    if (!tap(lobby->photoItem, "the lobby's photo")) return false;
    // Waits for the lobby to be gone as well as for the profile screen to be there. From here on
    // the old lobby pointer must not be used; it is fetched anew after the return.
    if (!_session.stepUntil([] { return ProfileScene::getInstance() && !WorldLayer::getInstance(); }, 5))
        return fail("the profile screen did not come");
    if (!tap(ProfileScene::getInstance()->backItem, "the profile screen's back button")) return false;
    if (!_session.stepUntil([] { return LobbyPlay::lobbyShown() && !ProfileScene::getInstance(); }, 5))
        return fail("the lobby did not come back");
    lobby = readyLobby();
    if (!lobby) return false;
    // The badge is read after the pending requests are answered; read earlier, a gift still on its
    // way would look like a missing badge.
    if (!_session.stepUntil([lobby] { return lobby->getNetworkRequests().empty(); }, 10))
        return fail("the lobby's requests were not answered");
    Node* badge = lobby->giftButton ? lobby->giftButton->getChildByTag(101) : nullptr;
    auto* number = badge ? dynamic_cast<Label*>(badge->getChildByTag(101)) : nullptr;
    if (!number) return fail("the lobby's gift button shows no badge");
    _report("back in the lobby: the gift badge shows " + number->getString());
    // Exactly one gift is accepted, so the player must start with none waiting: an older unclaimed
    // gift would make the badge differ from "1" and fail the step.
    return number->getString() == "1" || fail("the gift badge shows " + number->getString() + ", not 1");
}

// The argument is the name of the popup's button, "receive" or "send". On success the zone is open
// and takes touches, so the caller may read its cells at once.
bool FriendPlay::openZone(const char* button) {
    WorldLayer* lobby = readyLobby();
    if (!lobby) return false;
    if (!tap(lobby->giftButton, "the gift button")) return false;
    if (!_session.stepUntil(
            [lobby] {
                Node* popup = lobby->getChildByTag(101);
                return popup && popup->getName() == WorldLayer::kGiftPopupName;
            },
            5))
        return fail("the gift popup did not open");
    // Once it has grown to its size.
    _session.stepFor(0.75);
    // The popup is looked up again after the wait; had it closed meanwhile, the lookup would give
    // null and the tap would fail cleanly.
    if (!tap(itemNamed(lobby->getChildByTag(101), button), std::string("the gift popup's ") + button + " button"))
        return false;
    if (!_session.stepUntil(
            [] {
                FriendLayer* zone = FriendLayer::sharedFriendLayer();
                return zone && zone->isTouchEnabled();
            },
            10))
        return fail("the friend zone did not list anything");
    return true;
}

// Either pointer may be null when the caller does not need that text. The dialog is sought among
// the lobby's children, not the friend zone's.
bool FriendPlay::answerMessage(std::string* title, std::string* text) {
    WorldLayer* lobby = WorldLayer::getInstance();
    ZVMultiWindow* dialog = nullptr;
    if (!_session.stepUntil(
            [&] {
                dialog = lobby ? childOf<ZVMultiWindow>(lobby) : nullptr;
                return dialog && dialog->getCancelItem() && dialog->getCancelItem()->isEnabled();
            },
            10))
        return fail("no message came");
    // Both texts are copied before OK is tapped, because the dialog goes away with the tap.
    if (title) *title = dialog->getTitleLabel()->getString();
    if (text) *text = dialog->getMessageLabel()->getString();
    if (!tap(dialog->getCancelItem(), "the message's OK")) return false;
    if (!_session.stepUntil([lobby] { return !childOf<ZVMultiWindow>(lobby); }, 5)) return fail("the message stayed");
    return true;
}

// Waits until the shared layer is gone, since openZone takes any shared layer that accepts touches
// for the newly opened one.
bool FriendPlay::closeZone() {
    FriendLayer* zone = FriendLayer::sharedFriendLayer();
    if (!zone || !tap(itemNamed(zone, "close"), "the friend zone's close button")) return false;
    if (!_session.stepUntil([] { return !FriendLayer::sharedFriendLayer(); }, 5)) return fail("the friend zone stayed");
    _report("the friend zone closed");
    return true;
}

bool FriendPlay::playReceive() {
    if (!openZone("receive")) return false;
    FriendLayer* zone = FriendLayer::sharedFriendLayer();
    if (zone->cells.size() != 1) return fail("the friend zone lists " + std::to_string(zone->cells.size()) + " gifts");
    // One listed cell need not be a gift, so its type is checked as well as the count.
    auto* cell = dynamic_cast<GiftReceiveCell*>(zone->cells.front());
    if (!cell) return fail("the friend zone lists no gift");
    _report("receive: the friend zone lists 1 gift: " + std::string(kindName(cell->kind)) + " from \"" +
            cell->senderName + "\", badge " + std::to_string(zone->giftCount()));
    // Taken while the cell still exists: the claim empties the list, and the cell is not touched
    // after that.
    _nameScale = cell->nameLabel ? cell->nameLabel->getScale() : 0;
    // Credits and the running upload counter are noted before the tap, so that the differences
    // afterwards show what the claim alone did.
    const double before = _session.record().credits;
    const unsigned long uploads = profileUploadsSent;
    tapAt(cellPoint(zone, cell, cell->claimButton));
    if (!_session.stepUntil([zone] { return zone->cells.empty(); }, 10)) return fail("the claimed gift stayed listed");
    std::string title, text;
    if (!answerMessage(&title, &text)) return false;
    _claimed = _session.record().credits - before;
    WorldLayer* lobby = WorldLayer::getInstance();
    const bool badgesGone = !zone->badge && lobby && lobby->giftButton && !lobby->giftButton->getChildByTag(101);
    const GameData& d = _session.record();
    // Reported ahead of the checks, so a failed claim still leaves its figures in the report. The
    // factor is cut to four characters: 1.5 prints as "1.500000" and is shown as "1.50".
    _report("claimed: credits +" + numberWithCommas(_claimed) + " (" +
            numberWithCommas(friendGiftAmount(kFriendGiftCoins, d.level)) + " at VIP factor " +
            std::to_string(vipStoreFactor(d.vipLevel)).substr(0, 4) + "), " + title + ": \"" + text + "\", " +
            (badgesGone ? "both badges cleared" : "a badge left") + ", " + std::to_string(profileUploadsSent - uploads) +
            " upload");
    if (!badgesGone) return fail("a gift badge stayed after the last gift");
    // The expected sum follows from the player's level and VIP level, not from the amount named in
    // sendGift. It is compared without tolerance, so friendGiftReward has to round just as the
    // claim does.
    const double reward = friendGiftReward(friendGiftAmount(kFriendGiftCoins, d.level), d.vipLevel);
    if (_claimed != reward) return fail("the claim paid " + numberWithCommas(_claimed) + ", not " + numberWithCommas(reward));
    if (profileUploadsSent - uploads != 1) return fail("the claim did not upload the profile once");
    return closeZone() && _session.player().finishProfileUploads();
}

bool FriendPlay::playSend() {
    if (!openZone("send")) return false;
    FriendLayer* zone = FriendLayer::sharedFriendLayer();
    GiftSendCell* cell = nullptr;
    for (Node* node : zone->cells)
        if (auto* c = dynamic_cast<GiftSendCell*>(node); c && c->friendId == kFriendId) cell = c;
    if (!cell) return fail("the friend zone does not list the friend");
    _report("send: the friend zone lists " + std::to_string(zone->cells.size()) + " friend: \"" + cell->friendName + "\"");
    tapAt(cellPoint(zone, cell, cell->coinButton));
    // Checked with no frame stepped in between, so the tap has to select the coins at once.
    if (cell->selectedKind != kFriendGiftCoins) return fail("the coins were not chosen");
    // The same gift is sent twice on purpose: the first send must succeed and the second be turned
    // down. The messages are compared whole, so rewording them in the game means changing them
    // here.
    for (int round = 0; round < 2; ++round) {
        tapAt(cellPoint(zone, cell, cell->sendButton));
        std::string title, text;
        if (!answerMessage(&title, &text)) return false;
        _report(std::string(round == 0 ? "sent" : "sent again") + " the coins: " + title + ": \"" + text + "\"");
        const char* expected = round == 0 ? "You sent a gift successfully!" : "You sent a gift already!";
        if (text != expected) return fail("the send said \"" + text + "\"");
    }
    return closeZone();
}

bool FriendPlay::checkServer() {
    rapidjson::Document doc;
    doc.Parse(call("checkGift?userId=" + std::string(kFriendId)).c_str());
    // An unreadable answer counts as -1, which matches neither the 1 expected for the friend nor
    // the 0 expected for the player, so it cannot pass for a good count.
    const int waiting = doc.IsObject() ? intMember(doc, "flag") : -1;
    std::string sender;
    if (doc.IsObject() && doc.HasMember("sender1") && doc["sender1"].IsString()) sender = doc["sender1"].GetString();
    doc.Parse(call("getGiftCount?userId=" + enc(facebookId)).c_str());
    const int mine = doc.IsObject() ? intMember(doc, "flag") : -1;
    _report("on the server: the friend holds " + std::to_string(waiting) + " waiting gift" + (waiting == 1 ? "" : "s") +
            (sender.empty() ? "" : " from " + sender) + ", the player " + std::to_string(mine) +
            "; the claim was booked once (+" + numberWithCommas(_claimed) + ")");
    // One waiting gift also confirms that the repeated send in playSend added nothing. A gift left
    // with the friend from before would fail this check.
    if (waiting != 1 || sender != facebookId) return fail("the friend does not hold the player's one gift");
    if (mine != 0) return fail("the player's gift is still waiting on the server");
    return true;
}
