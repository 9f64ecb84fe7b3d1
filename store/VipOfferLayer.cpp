/*
 * Runs the coin shop: a list of pack rows with one selected, and a single buy button that acts on
 * the selection. init notes the VIP level, builds the rows from the pack tables and registers for
 * the outcome of store purchases. onClickSelect only moves the selection, while onClickBuy turns
 * it into a purchase record. All ways out go through close, whose argument decides whether the
 * purchase-cancel offer follows.
 */
#include "store/VipOfferLayer.h"

#include <cstdio>
#include <string>

#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/Rules.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "state/GameData.h"
#include "store/AdsManager.h"
#include "store/LStoreManager.h"
#include "store/OfferPopup.h"
#include "store/SpecialOfferLayer.h"

using namespace engine;
using namespace offerpopup;

namespace {

constexpr Color4B kLilac{225, 180, 255, 255};
constexpr Color4B kGold{255, 230, 85, 255};
constexpr Color4B kPointsGreen{187, 220, 139, 255};
constexpr Color4B kPriceGreen{155, 200, 75, 255};

// Level 0 stands in when there is no player data, so the shop can still be built; onClickBuy then
// refuses to start anything.
int vipLevelNow() { return _cData ? clampVipLevel(_cData->vipLevel) : 0; }

}  // namespace

VipOfferLayer* VipOfferLayer::instance = nullptr;

VipOfferLayer* VipOfferLayer::create() { return createObject<VipOfferLayer>(); }

VipOfferLayer* VipOfferLayer::getInstance() { return instance; }

bool VipOfferLayer::init() {
    if (!Layer::init()) return false;
    owner = nullptr;
    instance = this;
    // Must come before build, which uses it for the title and for the total of each row.
    openedVipLevel = vipLevelNow();
    build();
    LStoreManager::setScreen(PurchaseScreen::VipStore, this,
                             {[this](const PendingPurchase& p) { purchasedItems(p); },
                              [this](const PendingPurchase&) { onClickClose(nullptr); }});
    CommonUtiles::animatePopup(popup);
    return true;
}

// Repeats the clean-up of onExit for a layer destroyed without having left a scene. The comparison
// with this spares the pointer of a store opened later.
VipOfferLayer::~VipOfferLayer() {
    if (instance == this) instance = nullptr;
    LStoreManager::clearScreen(PurchaseScreen::VipStore, this);
}

void VipOfferLayer::onExit() {
    if (instance == this) instance = nullptr;
    LStoreManager::clearScreen(PurchaseScreen::VipStore, this);
    Layer::onExit();
}

void VipOfferLayer::build() {
    addBackdrop(this);
    popup = addBackground(this, "vip_offer/bg.png", 1.2f, 1);
    popup->setAnchorPoint(Vec2(0.5f, 0.5625f));

    char text[64];
    // Levels count from 0 inside and from 1 on screen: level 0 reads "LEVEL 1".
    std::snprintf(text, sizeof text, "STORE REWARDS LEVEL %d", openedVipLevel + 1);
    addText(popup, text, 26, Vec2(568, 587), kLilac)->setScaleX(0.85f);

    packMenu = Menu::create();
    packMenu->setPosition(Vec2::ZERO);
    popup->addChild(packMenu);
    for (int i = 0; i < kPackCount; ++i) {
        MenuItemSprite* row = MenuItemSprite::create(Sprite::create(boardPath[i]), nullptr,
                                                     [this](Ref* sender) { onClickSelect(sender); });
        row->setPosition(boardPos[i]);
        // Tags 1 to 6 link a row to its pack; onClickSelect turns them back into a table row.
        row->setTag(i + 1);
        packMenu->addChild(row);
        const float h = row->getContentSize().height;
        const std::string coins = "vip_offer/coins" + std::to_string(i + 1) + ".png";
        addPicture(row, "vip_offer/checkbox.png", Vec2(37, h / 2));
        Sprite* check = addPicture(row, "vip_offer/check_ok.png", Vec2(37, h / 2), 1);
        check->setTag(kCheckTag);
        // Only the default pack starts checked: with kDefaultPack at 2 that is the third row from
        // the top.
        check->setVisible(i == selectedPack);
        addPicture(row, coins, Vec2(110, h / 2));
        addText(row, numberWithCommas(baseCredit[i]), 24, Vec2(215, h / 2), kGold);
        addText(row, "+", 25, Vec2(290, h / 2), kGold);
        addText(row, "=", 25, Vec2(400, h / 2), kGold);
        addPicture(row, coins, Vec2(450, h / 2));
        // Computed with the level at opening, so the totals stand still while the store is open.
        addText(row, numberWithCommas(vipStoreCredits(vipOfferPacks[i].credits, openedVipLevel)), 22,
                Vec2(555, (i < 3 ? 0.70f : 0.75f) * h), kGold)
            ->setName("total");
        // The first three rows have board pictures of their own and the last three share one,
        // hence the placements that depend on i. The crown sits at 0.26 of the height in row 0,
        // 0.29 in row 1 and 0.25 in the others.
        const float crownY = i == 0 ? 0.26f : i == 1 ? 0.29f : 0.25f;
        addPicture(row, "vip_offer/crown.png", Vec2(510, crownY * h))->setScale(0.6f);
        addText(row, numberWithCommas(vipStorePoints[i]) + " VIP", 18, Vec2(570, (i < 3 ? 0.30f : 0.25f) * h),
                kPointsGreen)
            ->setScaleX(0.9f);
        Sprite* board = addPicture(row, "vip_offer/price_board.png", Vec2(687, h / 2));
        std::snprintf(text, sizeof text, "$ %0.02f", vipOfferPacks[i].price);
        const Size boardSize = board->getContentSize();
        addText(board, text, 25, Vec2(boardSize.width / 2, boardSize.height / 2), kPriceGreen);
    }

    addPicture(popup, "vip_offer/gold_frame_bonus.png", Vec2(536, 355));
    // These texts hang on the popup, not on their rows, because the gold frame spans the whole
    // column. Their heights come from boardPos, so moving a row moves its bonus too: row 0 at 492,
    // row 5 at 200.
    for (int i = 0; i < kPackCount; ++i) addText(popup, bonusStr[i], 25, Vec2(536, boardPos[i].y));

    addText(popup, "BASE CREDITS", 20, Vec2(372, 545), kLilac);
    addText(popup, "BONUS", 20, Vec2(536, 545), kYellow);
    addText(popup, "TOTAL CREDITS", 20, Vec2(700, 545), kLilac);
    addText(popup, "PRICE", 20, Vec2(880, 545), kLilac);

    buyButton = imageButton("vip_offer/buy_now_norm.png", "vip_offer/buy_now_pressed.png",
                            [this](Ref* sender) { onClickBuy(sender); });
    buyButton->setPosition(Vec2(560, 145));
    // The buy button shares the menu with the rows. It has no row tag, so the loop in
    // onClickSelect does not reach it.
    packMenu->addChild(buyButton);
    const Size buySize = buyButton->getContentSize();
    addText(buyButton, "BUY NOW!", 25, Vec2(buySize.width / 2, buySize.height / 2));

    addPicture(popup, "vip_offer/secure_payment.png", Vec2(410, 145), 1);
    addPicture(popup, "vip_offer/scratch.png", Vec2(698, 145));
    addText(popup, "Free scratch", 15, Vec2(750, 160), kLilac, kMiddleLeft);
    addText(popup, "card with", 15, Vec2(750, 145), kLilac, kMiddleLeft);
    addText(popup, "every purchase", 15, Vec2(750, 130), kLilac, kMiddleLeft);

    addPicture(popup, "vip_offer/best_value.png", Vec2(992, 490));
    addPicture(popup, "vip_offer/popular_value.png", Vec2(985, 344));

    closeButton = imageButton("vip_offer/x_norm.png", "vip_offer/x_pressed.png",
                              [this](Ref* sender) { onClickClose(sender); });
    closeButton->setPosition(Vec2(950, 560));
    Menu* closeMenu = Menu::create(closeButton);
    closeMenu->setPosition(Vec2::ZERO);
    popup->addChild(closeMenu);
}

// A sender that is null, not a node or tagged outside 1 to 6 leaves the selection as it was.
void VipOfferLayer::onClickSelect(Ref* sender) {
    auto* row = dynamic_cast<Node*>(sender);
    if (!row || row->getTag() < 1 || row->getTag() > kPackCount) return;
    selectedPack = row->getTag() - 1;
    // Sets every check mark anew instead of clearing the old one, so exactly the selected row ends
    // up checked, also when the same row is tapped twice.
    for (int k = 0; k < kPackCount; ++k)
        if (Node* item = packMenu->getChildByTag(k + 1))
            if (Node* check = item->getChildByTag(kCheckTag)) check->setVisible(k == selectedPack);
}

void VipOfferLayer::onClickBuy(Ref*) {
    if (closing || !_cData) return;
    const int i = selectedPack;
    const iapPack& pack = vipOfferPacks[i];
    // What the pack grants is fixed now, by the VIP level of this moment.
    PendingPurchase purchase = PendingPurchase::forPack(PurchaseScreen::VipStore, i, pack.productId,
                                                        vipStoreCredits(pack.credits, _cData->vipLevel), pack.price,
                                                        pack.productId);
    // Points come from the same row as the pack: row 2 adds 2,500. The vipStorePoints table and
    // vipOfferPacks must therefore keep the same order.
    purchase.vipPoints = vipStorePoints[i];
    purchase.freeScratchCards = 1;
    // Refused while another purchase waits for the store.
    if (!AdsManager::buySaledItem(purchase)) return;
    // Copied from the record only after the purchase was accepted, so a refused tap leaves the
    // values of the previous one in place.
    chosenCredits = purchase.credits;
    chosenPrice = purchase.price;
    chosenVipPoints = purchase.vipPoints;
}

// Closes without the purchase-cancel offer, since the player has just bought something.
void VipOfferLayer::purchasedItems(const PendingPurchase&) {
    showCredits(true);
    close(false);
}

void VipOfferLayer::purchasedVIP() { close(false); }

void VipOfferLayer::onClickClose(Ref*) { close(true); }

// The first call wins and the argument of a later one is dropped: a tap on the close button while
// the store closes after a purchase does not bring up the purchase-cancel offer.
void VipOfferLayer::close(bool cancelOffer) {
    if (closing) return;
    closing = true;
    // The owner is told first and the parent is looked up only then, so if the owner has detached
    // the store in its handler, no offer is opened.
    closeThenRemove(this, popup, [this, cancelOffer] {
        if (owner) owner->onAction(this, kActionClose, nullptr);
        if (!cancelOffer || !getParent()) return;
        if (SpecialOfferLayer* offer = SpecialOfferLayer::create(kOfferPurchaseCancel, 0)) getParent()->addChild(offer, 100);
    });
}
