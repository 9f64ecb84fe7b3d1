// The lobby's own popups over the world map: the gift popup, the no-friends popup, the friend zone
// and the lizard bank, and the count badge on the gift button.
#include <string>

#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "engine/Actions.h"
#include "engine/AnimationCache.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "lobby/FriendLayer.h"
#include "lobby/LobbyWidgets.h"
#include "lobby/WorldLayer.h"
#include "state/GameData.h"
#include "store/AdsManager.h"
#include "store/LStoreManager.h"

using namespace engine;

namespace {

// The gift, no-friends and bank popups and the friend zone go on the layer under this one tag, so
// looking it up finds whichever is open. openPopupFrame also gives each popup a name, by which
// closeLizardAction tells the popups it may close from other holders of the tag.
constexpr int kPopupZOrder = 101;
constexpr int kPopupTag = 101;
// The no-friends window uses this depth too: it is added after the glow at the same depth, so it
// is drawn over it.
constexpr int kGlowZOrder = 256;
constexpr int kGlowTag = 256;
// It has the same number as kPopupTag without a clash, because a tag is looked up among one
// parent's children: the popup on the layer, the badge on the gift button, the number on the
// badge.
constexpr int kBadgeTag = 101;
constexpr int kLizardBankProduct = 8;  // "quenara_break_lizard"

// The glow's pulse: to full opacity in 0.8 s, to 150 in 1.2 s, forever.
void pulse(Node* glow) {
    glow->runAction(RepeatForever::create(Sequence::create(FadeTo::create(0.8f, 255), FadeTo::create(1.2f, 150))));
}

// The full-window catcher: a menu item of "temno.png" cut to the window, without an action, in a
// menu at the layer's origin; it swallows every tap outside the popup's own buttons.
void addCatcher(Node* layer) {
    Sprite* shade = Sprite::create("temno.png", Rect(0, 0, winSize.width, winSize.height));
    MenuItemSprite* catcher = MenuItemSprite::create(shade, nullptr);
    catcher->setPosition(Vec2(winSize.width / 2, winSize.height / 2));
    Menu* menu = Menu::create(catcher);
    menu->setPosition(Vec2::ZERO);
    // The catcher goes in first and at the default depth 0, below the glow at 256, so the popup's
    // own buttons lie above it and get their taps first.
    layer->addChild(menu);
}

Sprite* frameSprite(const char* frame) { return Sprite::createWithSpriteFrameName(frame); }

// An invisible close button of a sprite frame.
MenuItemSprite* closeButton(const char* frame, const MenuCallback& callback) {
    // Two sprites of the same frame are needed, since a node can have only one parent and the menu
    // item takes one for each state. At opacity 0 they still give the item its size, and it is the
    // size that decides where a tap counts.
    Sprite* normal = frameSprite(frame);
    Sprite* pressed = frameSprite(frame);
    normal->setOpacity(0);
    pressed->setOpacity(0);
    MenuItemSprite* button = MenuItemSprite::create(normal, pressed, callback);
    button->setName("close");
    return button;
}

Label* ttf(const std::string& text, float size) { return Label::createWithTTF(text, kArialBlackFont, size); }

void runCachedAnimation(Node* node, const char* name) {
    // A name that is not in the cache is no error: the node just keeps its still picture.
    if (Animation* animation = AnimationCache::getInstance()->getAnimation(name))
        node->runAction(RepeatForever::create(Animate::create(animation)));
}

}  // namespace

// The caller makes and scales the glow; this puts it in a new named layer over the catcher and
// returns the same glow, not the layer. A caller that needs the layer asks the glow for its
// parent, as showNoGiftZone does.
Sprite* WorldLayer::openPopupFrame(const char* name, Sprite* glow) {
    Layer* layer = Layer::create();
    layer->setName(name);
    addChild(layer, kPopupZOrder, kPopupTag);
    addCatcher(layer);
    glow->setPosition(Vec2(winSize.width / 2, winSize.height / 2));
    layer->addChild(glow, kGlowZOrder, kGlowTag);
    pulse(glow);
    return glow;
}

// ---- the gift popup ----------------------------------------------------------------------------------

void WorldLayer::showGiftInterface(int count) {
    // The frames must be loaded before closeButton below asks for one by name.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Interface.plist");
    Sprite* glow = Sprite::create("menu/PopUp_glow.png");
    // The window is hung in the glow, so this one scale sizes the whole popup, and animating the
    // glow carries everything with it.
    glow->setScale(fScaleN);
    openPopupFrame(kGiftPopupName, glow);
    Sprite* window = Sprite::create("menu/PopUp_window.png");
    // A child is placed in its parent's own unscaled units, so the middle of the glow is half its
    // content size, not half the screen.
    const Size g = glow->getContentSize();
    window->setPosition(Vec2(g.width / 2, g.height / 2));
    glow->addChild(window);
    const float W = window->getContentSize().width;

    MenuItemSprite* close = closeButton("menu_close.png", [this](Ref* s) { closeLizardAction(s); });
    close->setPosition(Vec2(686, 467));
    Menu* closeMenu = Menu::create(close);
    closeMenu->setPosition(Vec2::ZERO);
    window->addChild(closeMenu);

    // The five lines stand 96 apart and frame the four rows set below. The first row, at 390, is
    // midway between the lines at 438 and 342; the last, at 102, is midway between 150 and 54.
    for (float y : {438.0f, 342.0f, 246.0f, 150.0f, 54.0f}) {
        Sprite* line = Sprite::create("menu/PopUp_object_line.png");
        line->setPosition(Vec2(W / 2, y));
        window->addChild(line);
    }
    // One row with a button: its caption picture, the button's two pictures, the button's x within
    // the row, and the member function that a tap calls.
    struct Row {
        const char* text;
        const char* normal;
        const char* pressed;
        float buttonX;
        void (WorldLayer::*action)(Ref*);
    };
    const Row rows[3] = {
        {"menu/receive_text.png", "menu/PopUp_gift_01.png", "menu/PopUp_gift_02.png", 91, &WorldLayer::onClickGiftReceive},
        {"menu/send_text.png", "menu/PopUp_gift_03.png", "menu/PopUp_gift_04.png", 91, &WorldLayer::onClickGiftSend},
        {"menu/login.png", "menu/PopUp_FB_normal.png", "menu/PopUp_FB_press.png", 74, &WorldLayer::onClickFBLogin},
    };
    // Rows 0 to 2 come from the table. Row 3 is the pink heading, which has no button, and leaves
    // the loop body early so that the table is not read past its end.
    for (int i = 0; i < 4; ++i) {
        Sprite* row = Sprite::create(i < 3 ? "menu/PopUp_button_blue.png" : "menu/PopUp_button_pink.png");
        // Rows go downwards: i = 0 gives 390, i = 1 gives 294, i = 2 gives 198 and i = 3 gives
        // 102.
        row->setPosition(Vec2(W / 2, 390.0f - 96.0f * i));
        window->addChild(row);
        const Size r = row->getContentSize();
        if (i == 3) {
            Label* heading = ttf(count != 0 ? "YOU HAVE RECEVIED A GIFT!" : "NO GIFTS TO RECEVIED YET!", 26);
            heading->setPosition(Vec2(0.6f * r.width, 0.5f * r.height));
            row->addChild(heading);
            Sprite* tape = Sprite::create("menu/PopUp_tape.png");
            tape->setPosition(Vec2(82, 0.5f * r.height));
            row->addChild(tape);
            continue;
        }
        Sprite* text = Sprite::create(rows[i].text);
        text->setPosition(Vec2(0.6f * r.width, 0.5f * r.height));
        row->addChild(text);
        // The member pointer is copied out because the tap comes long after this method has
        // returned, when the table and the loop counter no longer exist.
        auto action = rows[i].action;
        MenuItemSprite* button = MenuItemSprite::create(Sprite::create(rows[i].normal), Sprite::create(rows[i].pressed),
                                                        [this, action](Ref* s) { (this->*action)(s); });
        button->setName(i == 0 ? "receive" : i == 1 ? "send" : "login");
        button->setPosition(Vec2(rows[i].buttonX, 0.45f * r.height));
        Menu* menu = Menu::create(button);
        menu->setPosition(Vec2::ZERO);
        row->addChild(menu);
        // Only the receive button carries the number of gifts, and with none waiting it has no
        // badge at all. This badge belongs to the popup and is built anew with it; the one on the
        // lobby's gift button is kept up by showGiftNotification.
        if (i == 0 && count != 0) {
            Sprite* badge = Sprite::create("menu/GetFreeCoins_object_red_circle.png");
            const Size b = button->getContentSize();
            badge->setPosition(Vec2(0.63f * b.width, 0.8f * b.height));
            button->addChild(badge);
            Label* number = Label::createWithBMFont("fonts/White.fnt", std::to_string(count));
            number->setScale(0.3f);
            number->setPosition(Vec2(badge->getContentSize().width / 2, badge->getContentSize().height / 2));
            badge->addChild(number);
        }
    }
    CommonUtiles::animatePopup(glow, 0);
}

// ---- the no-friends popup --------------------------------------------------------------------------

void WorldLayer::showNoGiftZone() {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Interface.plist");
    Sprite* glow = Sprite::create("menu/GetFreeCoins_glow.png");
    glow->setScale(fScaleN);
    openPopupFrame(kNoFriendsPopupName, glow);
    // The window goes beside the glow rather than inside it, so the layer is needed here.
    Node* layer = glow->getParent();
    Sprite* window = Sprite::create("menu/Friend_Zone_Window.png");
    // Not being a child of the glow, the window does not inherit its scale and has to be given the
    // same one.
    window->setScale(fScaleN);
    window->setPosition(Vec2(winSize.width / 2, winSize.height / 2));
    layer->addChild(window, kGlowZOrder);
    const float W = window->getContentSize().width;

    MenuItemSprite* close = closeButton("menu_close.png", [this](Ref* s) { closeLizardAction(s); });
    close->setPosition(Vec2(687, 540));
    Sprite* rays = Sprite::create("gift/FrendZone_rays.png");
    rays->setPosition(Vec2(W / 2, 360));
    window->addChild(rays);
    Sprite* text = Sprite::create("menu/no_friends_text.png");
    text->setPosition(Vec2(W / 2, 360));
    window->addChild(text);
    MenuItemSprite* invite = MenuItemSprite::create(Sprite::create("gift/button_InviteFriends_normal.png"),
                                                    Sprite::create("gift/button_InviteFriends_press.png"),
                                                    [this](Ref* s) { inviteFB(s); });
    invite->setName("invite");
    invite->setPosition(Vec2(W / 2, 198));
    Menu* menu = Menu::create(close, invite);
    menu->setPosition(Vec2::ZERO);
    // Depth 1 keeps both buttons above the rays and the text, which are at 0.
    window->addChild(menu, 1);
}

// ---- the friend zone -------------------------------------------------------------------------------

void WorldLayer::showGiftZone() {
    disableButtons();
    // An open popup goes at once, without its closing animation, because the zone takes over its
    // tag and a lookup should find the zone.
    if (Node* popup = getChildByTag(kPopupTag)) popup->removeFromParentAndCleanup(true);
    // The zone switches the lobby's buttons back on when it closes.
    if (FriendLayer* zone = FriendLayer::createLayer()) addChild(zone, kPopupZOrder, kPopupTag);
}

// ---- the lizard bank --------------------------------------------------------------------------------

void WorldLayer::showLizardBank() {
    // onLizardClick switched these two off while the bank was being checked. They come back here,
    // whichever way the check led to this popup.
    if (topMenu) topMenu->setEnabled(true);
    if (lizardButton) lizardButton->setEnabled(true);
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("lizard_bank.plist");
    Sprite* glow = frameSprite("glowIAP_01.png");
    // The window is a child of the glow, so everything placed in it is halved too: the close
    // button's x of 1524 ends up 762 units from the window's left edge, before fScaleN.
    glow->setScale(0.5f * fScaleN);
    openPopupFrame(kBankPopupName, glow);
    Sprite* window = frameSprite("windowIAP_01.png");
    const Size g = glow->getContentSize();
    window->setPosition(Vec2(g.width / 2, g.height / 2));
    glow->addChild(window);
    const float W = window->getContentSize().width;

    // Places a node in the window's own units and hands it back, so a new sprite can go straight
    // on to runCachedAnimation.
    auto place = [window](Node* node, float x, float y, float scale = 1.0f, int z = 0) {
        node->setPosition(Vec2(x, y));
        node->setScale(scale);
        window->addChild(node, z);
        return node;
    };
    place(Sprite::create("vip_offer/secure_payment.png"), 270, 120, 3, 1);
    Label* title = ttf("TOGETHER WITH FRIENDS\nYOU HAVE SAVED UP.", 60);
    title->setTextColor(Color4B(120, 49, 2, 255));
    title->setAlignment(TextHAlignment::CENTER);
    place(title, W / 2, 980);
    // The amount is read once, on opening. on_checkbank_response therefore adds the server's
    // result before it calls this method.
    Label* amount = Label::createWithBMFont("fonts/Gold_1.fnt", numberWithCommas(data().lizardBank));
    amount->setAlignment(TextHAlignment::CENTER);
    amount->setTag(kBadgeTag);
    place(amount, W / 2, 830, 2);
    // Each animated glow is placed before its still picture at the same depth, so the coins and
    // the lizard are drawn over their glows.
    runCachedAnimation(place(frameSprite("coinsGlowIAP_01.png"), 270, 864, 2), "LizardCoinAnim");
    place(frameSprite("coinsIAP_01.png"), 270, 792);
    runCachedAnimation(place(frameSprite("lizardGlowIAP_01.png"), 796, 324, 4), "LizardBodyAnim");
    place(frameSprite("lizardIAP_01.png"), 796, 312);

    MenuItemSprite* close = closeButton("buttonIAP_X_01.png", [this](Ref* s) { closeLizardAction(s); });
    close->setPosition(Vec2(1524, 1082));
    MenuItemSprite* buy = MenuItemSprite::create(frameSprite("buttonIAP_01.png"), frameSprite("buttonIAP_02.png"),
                                                 [this](Ref* s) { onClickspecialIAP(s); });
    buy->setPosition(Vec2(796, 648));
    // Kept so that onClickspecialIAP can switch the button off and on; closeLizardAction clears
    // it.
    lizardBuyItem = buy;
    Menu* menu = Menu::create(close, buy);
    menu->setPosition(Vec2::ZERO);
    window->addChild(menu);
    // The handlers are set as the popup opens, before the buy button can be tapped.
    hearBankPurchase(true);
    CommonUtiles::animatePopup(glow, 0);
}

void WorldLayer::onClickspecialIAP(Ref*) {
    if (!lizardBuyItem) return;
    // Switched off before the store is asked, so a second tap cannot ask for the same product
    // while the first purchase is under way.
    lizardBuyItem->setEnabled(false);
    // Not started (the store cannot take it now): the button comes back for another try.
    if (!AdsManager::buyIAP(kLizardBankProduct, PurchaseScreen::Lobby)) lizardBuyItem->setEnabled(true);
}

// Sets or withdraws the lobby's purchase handlers, which act on this layer. The first shows the
// new credits and closes the bank popup; the second only switches the lobby's buttons back on.
// Closing withdraws both.
void WorldLayer::hearBankPurchase(bool on) {
    if (!on) {
        LStoreManager::clearScreen(PurchaseScreen::Lobby, this);
        return;
    }
    LStoreManager::setScreen(PurchaseScreen::Lobby, this,
                             {[this](const PendingPurchase&) {
                                  updateCredits();
                                  closeLizardAction(nullptr);
                              },
                              [this](const PendingPurchase&) { enableButtons(); }});
}

// Serves the close buttons of the three popups and the bank's purchase handler. The sender is not
// used, so nullptr will do.
void WorldLayer::closeLizardAction(Ref*) {
    // This and the next two steps come before the popup is looked up, so they also happen when no
    // popup is open or when the open one is not closed here.
    enableButtons();
    lizardBuyItem = nullptr;
    hearBankPurchase(false);
    Node* popup = getChildByTag(kPopupTag);
    if (!popup) return;
    const std::string& name = popup->getName();
    // Only the lobby's own popups close here; the settings, the VIP overview and the friend zone
    // share the tag and close themselves.
    if (name != kGiftPopupName && name != kNoFriendsPopupName && name != kBankPopupName) return;
    // Closing: no longer the open popup, so a second close finds nothing.
    popup->setTag(-1);
    // The closing animation runs on the glow; a popup without one is removed at once.
    Node* glow = popup->getChildByTag(kGlowTag);
    if (!glow) {
        popup->removeFromParentAndCleanup(true);
        return;
    }
    // The callback holds its own reference, so the popup stays alive until the animation has ended
    // even if it is taken off the layer earlier. In that case it has no parent any more and there
    // is nothing left to remove.
    RefPtr<Node> keep(popup);
    CommonUtiles::animatePopupClose(glow, 0, CallFunc::create([keep] {
        if (keep->getParent()) keep->removeFromParentAndCleanup(true);
    }));
}

// ---- the gift badge -----------------------------------------------------------------------------------

void WorldLayer::showGiftNotification(int count) {
    // Counts of 3, 5 and 0 in turn create the badge with "3", change its text to "5" and then
    // remove it.
    if (!giftButton) return;
    Node* badge = giftButton->getChildByTag(kBadgeTag);
    if (count == 0) {
        if (badge) badge->removeFromParentAndCleanup(true);
        return;
    }
    const std::string text = std::to_string(count);
    if (badge) {
        // The number hangs in the circle under the same tag value as the circle has on the button,
        // so both lookups use kBadgeTag. A child that is not a label is left as it is.
        if (auto* number = dynamic_cast<Label*>(badge->getChildByTag(kBadgeTag))) number->setString(text);
        return;
    }
    Sprite* circle = Sprite::create("menu/GetFreeCoins_object_red_circle.png");
    const Size b = giftButton->getContentSize();
    circle->setPosition(Vec2(0.8f * b.width, 0.8f * b.height));
    giftButton->addChild(circle, kBadgeTag, kBadgeTag);
    Label* number = Label::createWithBMFont("fonts/White.fnt", text);
    number->setScale(0.3f);
    number->setPosition(Vec2(circle->getContentSize().width / 2, circle->getContentSize().height / 2));
    circle->addChild(number, kBadgeTag, kBadgeTag);
}
