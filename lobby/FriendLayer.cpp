/*
 * Builds the popup, asks the server for the list that its mode calls for, and turns the answer
 * into cells that respond to touches. init sends the request, the matching response handler
 * creates the cells and switches touches on, and touchCell then passes taps to the cell that was
 * hit. The cells vector is the shared state: its order gives each cell its slot, and the layer
 * holds one reference to each entry, which claimGiftAction or the destructor gives back. The badge
 * count is kept apart from the number of cells.
 */
#include "lobby/FriendLayer.h"

#include <algorithm>
#include <string>

#include "catalogue/Globals.h"
#include "catalogue/ServerConfig.h"
#include "catalogue/ZVMaskedSprite.h"
#include "engine/Actions.h"
#include "engine/HttpClient.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "lobby/FacebookInterface.h"
#include "lobby/GiftCells.h"
#include "lobby/SocialRules.h"
#include "lobby/WorldLayer.h"
#include "slot/GameControllerView.h"
#include "state/GameData.h"
#include "state/JsonText.h"
#include "store/SpecialOfferLayer.h"

using namespace engine;

FriendLayer* FriendLayer::shared = nullptr;

namespace {

constexpr int kInviteOfferOrigin = 12;

// The answer's body parsed into the document; false for a failed request or a body that is not a
// JSON object.
bool parseInto(rapidjson::Document& document, HttpResponse* response) {
    // The response is tested before its data is touched, and the body is passed with its length
    // because the byte vector has no terminating zero.
    if (!response || !response->isSucceed()) return false;
    const std::vector<char>& body = *response->getResponseData();
    return parseJsonObject(std::string_view(body.data(), body.size()), document);
}

// Needs a document that parseInto accepted, since FindMember works on objects only. False means
// that flag is missing or not an integer, which the callers keep apart from a flag of 0.
bool intFlag(const rapidjson::Document& document, int& flag) {
    auto it = document.FindMember("flag");
    if (it == document.MemberEnd() || !it->value.IsInt()) return false;
    flag = it->value.GetInt();
    return true;
}

// A button face with the invite text on it.
Sprite* inviteFace(const char* picture) {
    Sprite* face = Sprite::create(picture);
    Label* text = Label::createWithBMFont("fonts/GreenGradient.fnt", "INVITE FRIENDS!");
    text->setScale(0.4f);
    const Size s = face->getContentSize();
    text->setPosition(Vec2(0.5f * s.width, 0.45f * s.height));
    face->addChild(text);
    return face;
}

bool contains(const Rect& box, const Vec2& point) { return box.containsPoint(point); }

}  // namespace

FriendLayer* FriendLayer::createLayer() { return createObject<FriendLayer>(); }

FriendLayer* FriendLayer::sharedFriendLayer() { return shared; }

FriendLayer::~FriendLayer() {
    // A newer friend zone may have taken the pointer already, so it is cleared only when it still
    // names this object. onExit makes the same test.
    if (shared == this) shared = nullptr;
    for (Node* cell : cells) cell->release();
    cells.clear();
}

bool FriendLayer::init() {
    if (!Layer::init()) return false;
    mode = fbIndex;
    shared = this;
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Interface.plist");
    const Vec2 centre(winSize.width / 2, winSize.height / 2);

    Sprite* shade = Sprite::create("temno.png", Rect(0, 0, winSize.width, winSize.height));
    shade->setAnchorPoint(Vec2::ZERO);
    shade->setPosition(Vec2::ZERO);
    addChild(shade);

    Sprite* glow = Sprite::create("menu/GetFreeCoins_glow.png");
    glow->setScale(fScaleN);
    glow->setPosition(centre);
    addChild(glow);
    glow->runAction(RepeatForever::create(Sequence::create(FadeTo::create(0.8f, 255), FadeTo::create(0.5f, 100))));

    window = Sprite::create("menu/Friend_Zone_Window.png");
    window->setScale(fScaleN);
    window->setPosition(glow->getPosition());
    addChild(window);
    const float W = window->getContentSize().width;

    Sprite* title = Sprite::create("gift/GetFreeCoins_Friend_Zone_text.png");
    title->setPosition(Vec2(W / 2, 510));
    window->addChild(title);

    Sprite* frame = Sprite::create("gift/FrendZone_photo_01.png");
    frame->setPosition(Vec2(190, 510));
    window->addChild(frame, 1);
    const std::string stored = currentPlayerPhoto();
    // A player without a stored photo gets the guest picture.
    Sprite* picture = Sprite::create(stored.empty() ? std::string("guest1.png") : stored);
    const Size f = frame->getContentSize();
    const Size p = picture->getContentSize();
    picture->setPosition(Vec2(f.width / 2, f.height / 2));
    // Each axis is scaled on its own to 77% of the frame, so a picture that is not square is
    // stretched to fit. In a frame 100 wide, a picture 200 wide gets 0.385. The test avoids a
    // division by zero.
    if (p.width > 0 && p.height > 0) picture->setScale(0.77f * f.width / p.width, 0.77f * f.height / p.height);
    frame->addChild(picture);

    giftIcon = Sprite::create("world/gift_normal.png");
    giftIcon->setPosition(Vec2(530, 510));
    giftIcon->setScale(0.35f);
    window->addChild(giftIcon);

    MenuItemSprite* invite = MenuItemSprite::create(inviteFace("gift/FrendZone_button_pink.png"),
                                                    inviteFace("gift/FrendZone_button_pink1.png"),
                                                    [this](Ref* s) { inviteFriend(s); });
    invite->setName("invite");
    invite->setPosition(Vec2(W / 2, 115.5f));
    // The two lines lie 46 above and 46 below the invite button's centre at 115.5.
    for (float y : {161.5f, 69.5f}) {
        Sprite* line = Sprite::create("menu/GetFreeCoins_object_line.png");
        line->setPosition(Vec2(W / 2, y));
        window->addChild(line);
    }
    Sprite* closeNormal = Sprite::createWithSpriteFrameName("menu_close.png");
    Sprite* closePressed = Sprite::createWithSpriteFrameName("menu_close.png");
    // Both faces are fully transparent, so the item draws nothing of its own and serves as the tap
    // area.
    closeNormal->setOpacity(0);
    closePressed->setOpacity(0);
    MenuItemSprite* close = MenuItemSprite::create(closeNormal, closePressed, [this](Ref* s) { closeAction(s); });
    close->setName("close");
    close->setPosition(Vec2(689, 541));
    Menu* menu = Menu::create(invite, close);
    menu->setPosition(Vec2::ZERO);
    window->addChild(menu);

    Sprite* mask = Sprite::create("friend_mask.png");
    mask->setScale(fScaleN);
    listNode = ZVMaskedSprite::initWithMaskSprite(mask);
    if (listNode) {
        // The mask's bounding box already includes fScaleN, so the list measures in scaled units.
        // The layout therefore takes cell heights from their bounding boxes too, not from their
        // content sizes.
        listNode->setContentSize(mask->getBoundingBox().size);
        addChild(listNode, 1, kListTag);
        listNode->setPosition(window->getPosition());
    }

    // Without a lobby no request goes out, so no cells are made and touches stay off.
    if (WorldLayer::getInstance()) {
        if (mode == kModeSend) getFriendInfo();
        else if (mode == kModeReceive || mode == kModeReceiveInMachine) checkGift();
    }
    return true;
}

// The requests are cut loose here, while the object still exists, so that a late answer does not
// call into a popup that has gone.
void FriendLayer::onExit() {
    Layer::onExit();
    if (shared == this) shared = nullptr;
    if (GameControllerView* screen = GameControllerView::getInstance()) screen->enableAllButtons();
    cleanNetworkRequests();
}

// ---- requests ----------------------------------------------------------------------------------

void FriendLayer::checkGift() {
    sendGetRequest(ServerConfig::apiUrl("checkGift?userId=" + HttpClient::urlEncode(facebookId)),
                   &NetworkLayer::on_checkGift_response);
}

void FriendLayer::getFriendInfo() {
    sendGetRequest(ServerConfig::apiUrl("getFriendInfo?userId=" + HttpClient::urlEncode(facebookId)),
                   &NetworkLayer::on_getfriend_response);
}

void FriendLayer::on_getfriend_response(HttpClient*, HttpResponse* response) {
    if (!response) return;
    // The finished request is dropped before the body is looked at, so a failed or unreadable
    // answer does not leave it in the list of pending ones.
    removeNetworkRequest(response->getHttpRequest());
    if (!parseInto(document, response)) return;
    int flag = 0;
    if (intFlag(document, flag)) {
        // A flag of 0 closes the popup. closeAction may release the last reference to this layer,
        // so the handler returns at once and touches no member afterwards.
        if (flag == 0) {
            closeAction(nullptr);
            return;
        }
        // Entries that readFriendEntries skipped, or for which no cell could be made, leave no
        // gap, as appendCell numbers slots by the cells added so far.
        for (const FriendEntry& entry : readFriendEntries(document)) {
            GiftSendCell* cell = GiftSendCell::createCell(entry.id, entry.name);
            if (!cell) continue;
            cell->origin = mode;
            appendCell(cell);
        }
    }
    // Also reached when the flag is missing, so the popup can then be touched with an empty list.
    // An answer that fails to parse returns earlier and leaves touches off.
    setTouchEnabled(true);
}

void FriendLayer::on_checkGift_response(HttpClient*, HttpResponse* response) {
    if (!response) return;
    removeNetworkRequest(response->getHttpRequest());
    if (!parseInto(document, response)) return;
    int flag = 0;
    if (intFlag(document, flag) && flag > 0) {
        // Here flag is the number of waiting gifts. With 60 waiting, the badge shows 50 and at
        // most 50 entries are read. The badge takes this number even when some entries are skipped
        // as malformed.
        const int waiting = std::min(flag, kFriendListCap);
        showBadge(waiting);
        const GameData* d = _cData;
        // Without game data the amounts are those of level index 0, such as 300 experience or 800
        // credits. The cell gets the amount before the VIP factor.
        const int level = d ? d->level : 0;
        for (const GiftEntry& entry : readGiftEntries(document, waiting)) {
            GiftReceiveCell* cell = GiftReceiveCell::createCell(entry.sender, entry.name, entry.kind, entry.id,
                                                                friendGiftAmount(entry.kind, level));
            if (!cell) continue;
            cell->origin = mode;
            appendCell(cell);
        }
    }
    setTouchEnabled(true);
}

// ---- the list ----------------------------------------------------------------------------------

float FriendLayer::listHeight() const { return listNode ? listNode->getContentSize().height : 0; }

// Scales the cell before measuring it, so the height includes fScaleN. The cell is pushed before
// its position is set, which makes size - 1 its own index: the third cell goes to slot 2. Without
// a list node the cell is neither shown nor stored.
void FriendLayer::appendCell(Node* cell) {
    if (!listNode) return;
    cell->setScale(fScaleN);
    listNode->addChild(cell);
    // This reference belongs to the cells vector and comes on top of the one the parent holds.
    cell->retain();
    cells.push_back(cell);
    const float h = cell->getBoundingBox().size.height;
    cell->setPosition(Vec2(listNode->getContentSize().width / 2,
                           friendCellY(static_cast<int>(cells.size()) - 1, listHeight(), h)));
}

// Puts every cell on the slot of its present index, which closes a gap but also undoes any drag:
// the list is back at its top afterwards. The height is passed in because the removed cell may
// have been the last one to measure.
void FriendLayer::placeCells(float cellHeight) {
    if (!listNode) return;
    for (size_t i = 0; i < cells.size(); ++i) {
        cells[i]->stopAllActions();
        cells[i]->setPosition(Vec2(listNode->getContentSize().width / 2,
                                   friendCellY(static_cast<int>(i), listHeight(), cellHeight)));
    }
}

// Rebuilds the badge from nothing on each call. A count of 0 or less only removes the old one. The
// label is a child of the badge and goes with it, so both pointers are cleared together; a badge
// that exists therefore has a label, which decreaseCellCount relies on.
void FriendLayer::showBadge(int count) {
    badgeCount = count;
    if (badge) badge->removeFromParentAndCleanup(true);
    badge = nullptr;
    badgeLabel = nullptr;
    if (count <= 0 || !giftIcon) return;
    badge = Sprite::create("menu/GetFreeCoins_object_red_circle.png");
    const Size icon = giftIcon->getContentSize();
    badge->setPosition(Vec2(0.9f * icon.width, 0.9f * icon.height));
    // The icon is itself scaled by 0.35, so the badge appears at 0.35 x 1.6 = 0.56 of its size in
    // the window's units.
    badge->setScale(1.6f);
    giftIcon->addChild(badge, 1, kBadgeTag);
    badgeLabel = Label::createWithBMFont("fonts/White.fnt", std::to_string(count));
    badgeLabel->setScale(0.4f);
    const Size b = badge->getContentSize();
    badgeLabel->setPosition(Vec2(b.width / 2, b.height / 2));
    badge->addChild(badgeLabel, 0, kBadgeTag);
}

// From 3 the label changes to "2" in place; from 1 the badge is removed and the lobby is told 0.
// With no badge nothing happens, and the lobby is not told either.
void FriendLayer::decreaseCellCount() {
    if (!badge) return;
    const int count = badgeCount - 1;
    if (count <= 0) {
        showBadge(0);
    } else {
        badgeCount = count;
        badgeLabel->setString(std::to_string(count));
    }
    if (WorldLayer* lobby = WorldLayer::getInstance()) lobby->showGiftNotification(std::max(count, 0));
}

// A cell that is not in the list is ignored, so a second call for the same cell does not release
// it twice.
void FriendLayer::claimGiftAction(Node* cell) {
    auto it = std::find(cells.begin(), cells.end(), cell);
    if (it == cells.end()) return;
    // Measured before the removal, because the release below may destroy the cell.
    const float h = cell->getBoundingBox().size.height;
    cells.erase(it);
    cell->removeFromParentAndCleanup(true);
    cell->release();
    placeCells(h);
    // Only a friend zone opened in the lobby's receive mode refreshes the lobby's labels.
    if (mode == kModeReceive) {
        if (WorldLayer* lobby = WorldLayer::getInstance()) lobby->updateAllLabels();
    }
}

// ---- touches -----------------------------------------------------------------------------------

void FriendLayer::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
    if (touches.empty() || !window) return;
    const Vec2 world = touches.front()->getLocation();
    lastTouch = convertToNodeSpace(world);
    // Three cells fill the slots, so dragging starts with the fourth. The flag is set before
    // touchCell runs, because a tap on a button clears it again and must not move the list.
    dragging = contains(window->getBoundingBox(), lastTouch) && cells.size() >= 4;
    touchCell(world);
}

// Takes a point in world coordinates and converts it twice: into the scaled units of the cells'
// boxes to find the cell, then into that cell's own units to find the button. Buttons act when the
// touch begins, not when it ends.
void FriendLayer::touchCell(const Vec2& world) {
    const Vec2 inWindow = window->convertToNodeSpace(world);
    // convertToNodeSpace gives the window's unscaled units, while the cells' boxes include
    // fScaleN, so the point is scaled up to match. At a scale of 0.5, 200 becomes 100.
    const Vec2 point(inWindow.x * fScaleN, inWindow.y * fScaleN);
    Node* hit = nullptr;
    for (Node* cell : cells) {
        if (contains(cell->getBoundingBox(), point)) {
            hit = cell;
            break;
        }
    }
    if (!hit) return;
    const Rect box = hit->getBoundingBox();
    // Undoes the scale that appendCell gave the cell, as the buttons' boxes are in the cell's
    // unscaled units.
    const Vec2 local((point.x - box.origin.x) / fScaleN, (point.y - box.origin.y) / fScaleN);
    if (mode == kModeSend) {
        auto* cell = dynamic_cast<GiftSendCell*>(hit);
        if (!cell) return;
        // The send button is tested first. The three gift buttons work as a radio group: each
        // presses its own gift and releases the other three, so one choice is left standing.
        if (cell->sendButton && contains(cell->sendButton->getBoundingBox(), local)) {
            cell->onClickSend();
            dragging = false;
        } else if (cell->xpButton && contains(cell->xpButton->getBoundingBox(), local)) {
            cell->onClickGift1();
            cell->onReleaseGift2();
            cell->onReleaseGift3();
            cell->onReleaseGift4();
            dragging = false;
        } else if (cell->coinButton && contains(cell->coinButton->getBoundingBox(), local)) {
            cell->onClickGift2();
            cell->onReleaseGift1();
            cell->onReleaseGift3();
            cell->onReleaseGift4();
            dragging = false;
        } else if (cell->bankButton && contains(cell->bankButton->getBoundingBox(), local)) {
            cell->onClickGift3();
            cell->onReleaseGift1();
            cell->onReleaseGift2();
            cell->onReleaseGift4();
            dragging = false;
        }
    } else if (mode == kModeReceive || mode == kModeReceiveInMachine) {
        auto* cell = dynamic_cast<GiftReceiveCell*>(hit);
        if (!cell || !cell->claimButton || !contains(cell->claimButton->getBoundingBox(), local)) return;
        dragging = false;
        // A second tap during a claim stops here, so it neither claims again nor starts another
        // delay.
        if (cell->isClaiming()) return;
        cell->onClickClaim();
        // The cell leaves the list 0.8 s after the tap, and not before its claim's answer is handled.
        cell->runAction(Sequence::create(DelayTime::create(0.8f), CallFunc::create([cell] { cell->claimPauseOver(); })));
    }
}

// Shifts all cells by the step since the last event, not since the start of the drag, which is why
// lastTouch moves along. The list may leave its limits here; onTouchesEnded brings it back.
void FriendLayer::onTouchesMoved(const std::vector<Touch*>& touches, Event*) {
    if (!dragging || touches.empty()) return;
    const Vec2 now = convertToNodeSpace(touches.front()->getLocation());
    const float dy = now.y - lastTouch.y;
    for (Node* cell : cells) cell->setPositionY(cell->getPositionY() + dy);
    lastTouch = now;
}

void FriendLayer::onTouchesEnded(const std::vector<Touch*>&, Event*) {
    if (!dragging) return;
    dragging = false;
    if (cells.empty()) return;
    const float h = cells.front()->getBoundingBox().size.height;
    const float offset =
        friendListSnapOffset(cells.front()->getPositionY(), cells.back()->getPositionY(), listHeight(), h);
    if (offset == 0) return;
    // All cells move by the same offset in the same time, so their spacing holds during the slide.
    for (Node* cell : cells) cell->runAction(MoveBy::create(0.5f, Vec2(0, offset)));
}

// ---- menu --------------------------------------------------------------------------------------

void FriendLayer::inviteFriend(Ref*) {
    if (fb_log_status) {
        FacebookInterface::sharedInstance()->sendRequests(0);
    } else if (WorldLayer* lobby = WorldLayer::getInstance()) {
        lobby->checkFBStatus(5);
    } else if (GameControllerView* screen = GameControllerView::getInstance()) {
        if (SpecialOfferLayer* offer = SpecialOfferLayer::create(kOfferFacebookLogin, 0)) {
            offer->packIndex = kInviteOfferOrigin;
            offer->setOwner(screen);
            screen->addChild(offer, 100);
        }
    }
}

// Modes up to 10 give the lobby its buttons back, so the slot screen's mode 14 does not; onExit
// handles that screen's buttons. The removal comes last because it may destroy this object.
void FriendLayer::closeAction(Ref*) {
    if (mode <= 10) {
        if (WorldLayer* lobby = WorldLayer::getInstance()) lobby->enableButtons();
    }
    if (getParent()) removeFromParentAndCleanup(true);
}
