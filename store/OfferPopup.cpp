/*
 * Builds the parts of a store popup and follows its purchase from the buy tap to the closing. A
 * popup keeps the number that startPurchase returns in a variable of its own. ownPurchaseCalls
 * reads that variable through a pointer to tell the popup's record from others, and closeThen or
 * closeThenRemove then ends the popup.
 */
#include "store/OfferPopup.h"

#include <utility>

#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "lobby/WorldLayer.h"
#include "slot/GameControllerView.h"
#include "state/GameData.h"
#include "store/AdsManager.h"
#include "store/LStoreManager.h"

using namespace engine;

namespace offerpopup {

void addBackdrop(Node* layer) {
    Sprite* dim = Sprite::create("temno.png", Rect(0, 0, winSize.width, winSize.height));
    MenuItemSprite* blocker = MenuItemSprite::create(dim, nullptr);
    blocker->setPosition(Vec2(winSize.width / 2, winSize.height / 2));
    Menu* menu = Menu::create(blocker, nullptr);
    // The item is placed in window coordinates, so the menu's own origin has to be at zero.
    menu->setPosition(Vec2::ZERO);
    layer->addChild(menu);
}

Sprite* addBackground(Node* layer, const char* file, float widthShare, int z) {
    Sprite* background = Sprite::create(file);
    const float width = background->getContentSize().width;
    // One factor for both axes keeps the proportions: a picture 1500 wide in a window 1000 wide at
    // share 0.9 is scaled by 0.6. A width of 0 leaves the scale alone and avoids the division by
    // zero.
    if (width > 0) background->setScale(widthShare * winSize.width / width);
    background->setPosition(Vec2(winSize.width / 2, winSize.height / 2));
    layer->addChild(background, z);
    return background;
}

Sprite* addPicture(Node* parent, const std::string& file, const Vec2& at, int z) {
    Sprite* picture = Sprite::create(file);
    picture->setPosition(at);
    parent->addChild(picture, z);
    return picture;
}

Label* addText(Node* parent, const std::string& text, float size, const Vec2& at, const Color4B& colour,
               const Vec2& anchor) {
    // The lines of the text follow the anchor: x 0 aligns left, 0.5 centres, 1 aligns right;
    // exactly 0.25 or 0.75 still centres.
    const TextHAlignment align = anchor.x < 0.25f   ? TextHAlignment::LEFT
                                 : anchor.x > 0.75f ? TextHAlignment::RIGHT
                                                    : TextHAlignment::CENTER;
    Label* label = Label::createWithTTF(text, kFont, size, Size::ZERO, align);
    label->setTextColor(colour);
    label->setAnchorPoint(anchor);
    label->setPosition(at);
    parent->addChild(label);
    return label;
}

MenuItemSprite* imageButton(const char* normal, const char* pressed, const MenuCallback& callback) {
    return MenuItemSprite::create(Sprite::create(normal), Sprite::create(pressed), callback);
}

void showCredits(bool lobbyVipToo) {
    if (!_cData) return;
    if (GameControllerView* slot = GameControllerView::getInstance()) {
        if (slot->creditsLabel) slot->creditsLabel->setString(numberWithCommas(_cData->credits));
        // A slot screen without a credits label ends here too, so the lobby is not touched.
        return;
    }
    if (WorldLayer* lobby = WorldLayer::getInstance()) {
        if (lobbyVipToo && _cData->worldMode == 3) lobby->updateVipLevelAndPoints();
        lobby->updateCredits();
    }
}

long long startPurchase(const PendingPurchase& purchase) {
    if (!AdsManager::buySaledItem(purchase)) return 0;
    return LStoreManager::sharedInstance()->lastStarted();
}

// The number is read when a call arrives, not here, so the calls can be made before the purchase
// starts; the variable must outlive them. With *number at 5, record 6 is ignored.
PurchaseScreenCalls ownPurchaseCalls(const long long* number, std::function<void()> purchased,
                                     std::function<void()> failed) {
    return {[number, purchased = std::move(purchased)](const PendingPurchase& p) {
                if (*number != 0 && p.number == *number) purchased();
            },
            [number, failed = std::move(failed)](const PendingPurchase& p) {
                if (*number != 0 && p.number == *number) failed();
            }};
}

// Without a background or off the stage, `end` has already run when this returns, so after
// closeThenRemove the caller must not rely on the layer still existing.
void closeThen(Node* layer, Node* background, std::function<void()> end) {
    if (background && layer->isRunning()) {
        background->stopActionByTag(CommonUtiles::kPopupActionTag);
        CommonUtiles::animatePopupClose(background, 0, CallFunc::create(std::move(end)));
    } else {
        end();
    }
}

void closeThenRemove(Node* layer, Node* background, std::function<void()> then) {
    closeThen(layer, background, [layer, then = std::move(then)] {
        // `then` may release other references to the layer; this one keeps it valid for the
        // removal below.
        RefPtr<Node> keep(layer);
        if (then) then();
        layer->removeFromParentAndCleanup(true);
    });
}

}  // namespace offerpopup
