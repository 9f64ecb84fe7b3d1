/*
 * Builds the VIP promotion popup and handles its two ways out. Closing goes through the close
 * animation, while playing puts the store on the parent and drops this popup at once, without an
 * animation. Both paths set closing first, so a second press on either button has no effect.
 */
#include "store/VipPopLayer.h"

#include <string>

#include "catalogue/CommonUtiles.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"
#include "store/MixPanel.h"
#include "store/VipOfferLayer.h"
#include "store/OfferPopup.h"

using namespace engine;
using namespace offerpopup;

VipPopLayer* VipPopLayer::create() { return createObject<VipPopLayer>(); }

bool VipPopLayer::init() {
    if (!Layer::init()) return false;
    addBackdrop(this);
    popup = addBackground(this, "vip_popup/vip_board.png", 1.0f, 1);

    const int level = _cData ? _cData->level : 0;
    // Integer division groups the levels by ten: 0 to 9 show 1, 10 shows 2 and 37 shows 4. Without
    // _cData the level counts as 0, so 1 is shown.
    levelLabel = Label::createWithBMFont("vip_popup/numbers.fnt", std::to_string(level / 10 + 1));
    levelLabel->setScale(0.5f);
    levelLabel->setAnchorPoint(Vec2(0, 0.5f));
    levelLabel->setPosition(Vec2(630, 282));
    popup->addChild(levelLabel);

    MenuItemSprite* play = imageButton("vip_popup/vip_check_normal.png", "vip_popup/vip_check_press.png",
                                       [this](Ref* sender) { onClickPlay(sender); });
    play->setPosition(Vec2(568, 142));
    MenuItemSprite* close = imageButton("vip_popup/vip_close_normal.png", "vip_popup/vip_close_press.png",
                                        [this](Ref* sender) { onClickClose(sender); });
    close->setPosition(Vec2(797, 541));
    playButton = play;
    closeButton = close;
    Menu* menu = Menu::create(play, close);
    menu->setPosition(Vec2::ZERO);
    popup->addChild(menu);

    CommonUtiles::animatePopup(popup);
    return true;
}

void VipPopLayer::onClickPlay(Ref*) {
    if (closing) return;
    closing = true;
    // Removal can drop the last reference to this popup while its method is still running; keep
    // holds it until the method returns. The parent has to be read before the removal, which
    // clears it.
    RefPtr<VipPopLayer> keep(this);
    if (Node* parent = getParent())
        if (VipOfferLayer* store = VipOfferLayer::create()) parent->addChild(store, 100);
    removeFromParentAndCleanup(true);
    if (_cData) _cData->iapOpenTimes += 1;
    MixPanel::sendIAPWindowOpen("VIPPoP ShopTypeVIP");
    saveUserInfo();
}

void VipPopLayer::onClickClose(Ref*) {
    if (closing) return;
    closing = true;
    closeThenRemove(this, popup);
}
