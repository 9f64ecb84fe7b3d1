/*
 * Shows three coin packs of one spending tier side by side and turns a tap on one into a purchase
 * record. init picks the tier, registers for the outcome of the purchase and builds the picture;
 * every per-pack table is then read with that tier and the column. A started purchase is answered
 * later through purchasedItems or closeAction, and both end in closeTelling, which runs the close
 * animation before the owner is told and the popup is removed. The closing flag makes the first
 * close the one that counts.
 */
#include "store/TrioOfferLayer.h"

#include <cstdio>

#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/Rules.h"
#include "catalogue/Tables.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/MessageBox.h"
#include "engine/Sprite.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"
#include "store/AdsManager.h"
#include "store/LStoreManager.h"
#include "store/OfferPopup.h"
#include "store/PendingPurchase.h"

using namespace engine;
using namespace offerpopup;

// Indexed by column alone, so both tiers give the same VIP points, unlike the three tables below,
// which are indexed by tier * 3 + column.
const int trioVipPoints[3] = {1500, 2000, 2500};
// The first three entries belong to tier 0, the last three to tier 1. Every entry must stay above
// zero, because buyAction uses the copied count as its sign that a purchase has started.
const int scratch_count[6] = {2, 4, 6, 4, 8, 12};
const int oldValues[6] = {525000, 750000, 1150000, 1300000, 3000000, 5000000};
const int percent[6] = {60, 100, 150, 180, 225, 325};

TrioOfferLayer* TrioOfferLayer::instance = nullptr;

namespace {

// The video reward's registration: the reward uses nothing of a popup, so a video asked for by a
// popup that has closed since is still granted.
const char kVideoTarget = 0;

constexpr Color4B kOldValueColour{226, 172, 255, 255};

}  // namespace

TrioOfferLayer* TrioOfferLayer::create(int closeCode) { return createObject<TrioOfferLayer>(closeCode); }

bool TrioOfferLayer::init(int code) {
    if (!Layer::init()) return false;
    closeCode = code;
    // Without player data the amount spent counts as 0. The tier is fixed here, before build, so
    // the packs shown and the pack bought come from the same rows even if the spending changes
    // while the popup is open.
    tier = trioOfferTier(_cData ? _cData->totalMoneySpent : 0);
    instance = this;
    // The address of purchaseNumber is handed over, not its value, because it is still 0 here and
    // buyAction fills it in later.
    LStoreManager::setScreen(PurchaseScreen::TrioOffer, this,
                             ownPurchaseCalls(&purchaseNumber, [this] { purchasedItems(); },
                                              [this] { closeAction(nullptr); }));
    // This registration is not undone in forgetScreens, which is why its target is a file constant
    // and its callback a static function.
    AdsManager::setRewardVideoTarget(kRewardVideoTrioOffer, &kVideoTarget, &TrioOfferLayer::AfterWatchRewardVideo);
    build();
    return true;
}

TrioOfferLayer::~TrioOfferLayer() { forgetScreens(); }

void TrioOfferLayer::onExit() {
    forgetScreens();
    Layer::onExit();
}

// Runs from both onExit and the destructor, so it has to be harmless when repeated. The comparison
// with this keeps an old popup that goes late from wiping the pointer to a newer one.
void TrioOfferLayer::forgetScreens() {
    if (instance == this) instance = nullptr;
    LStoreManager::clearScreen(PurchaseScreen::TrioOffer, this);
}

TrioOfferLayer* TrioOfferLayer::getInstance() { return instance; }

// ---- building -------------------------------------------------------------------------------------

void TrioOfferLayer::build() {
    addBackdrop(this);
    popup = addBackground(this, "special_offer/special_back_new.png");
    addPicture(popup, "vip_offer/secure_payment.png", Vec2(240, 520), 1)->setScale(1.5f);
    addText(popup, "More Coins, Free Scratchers", 25, Vec2(568, 595), kTitleColour);

    Sprite* board = addPicture(popup, "special_offer/offer_board.png", Vec2(568, 204));
    Menu* buyMenu = Menu::create();
    buyMenu->setPosition(Vec2::ZERO);
    board->addChild(buyMenu, 2);
    for (int c = 0; c < 3; ++c) {
        // Row of the pack tables: tier 1, column 2 gives 5, hence 5,000,000 as the old value, 325
        // percent and 12 scratch cards.
        const int i = tier * 3 + c;
        const iapPack& pack = trioOfferPacks[i];

        char name[64];
        std::snprintf(name, sizeof name, "special_offer/coins_%02d_new.png", c + 1);
        // The coin pictures stand at x 311, 568 and 825 on the popup; the file numbers start at 1.
        Sprite* coins = addPicture(popup, name, Vec2(static_cast<float>((c + 1) * 257 + 54), 443));
        Sprite* badge = addPicture(coins, "special_offer/green_circle_new.png", Vec2(43, 56));
        const Size b = badge->getContentSize();
        char more[64];
        std::snprintf(more, sizeof more, "%s%s\nMore", numberWithCommas(percent[i]).c_str(), "%");
        addText(badge, more, 20, Vec2(b.width / 2, b.height / 2));
        Sprite* points = addPicture(coins, "special_offer/vip_points.png", Vec2(110, 120));
        points->setScale(0.6f);
        const Size p = points->getContentSize();
        addText(points, numberWithCommas(trioVipPoints[c]), 32, Vec2(0.62f * p.width, 0.68f * p.height), kYellow);
        addText(points, "VIP POINTS", 16, Vec2(0.62f * p.width, 0.38f * p.height), kYellow);

        // Measured on the board, not on the popup: 133, 395 and 657 for the three columns.
        const float bx = static_cast<float>(c * 262 + 133);
        Sprite* violet = addPicture(board, "special_offer/violet_back.png", Vec2(bx, 222));
        addText(violet, numberWithCommas(oldValues[i]), 20, Vec2(78, 70), kOldValueColour);
        addPicture(violet, "special_offer/red_strip.png", Vec2(78, 70), 1);
        addText(violet, numberWithCommas(pack.credits), 30, Vec2(78, 43))->setScaleX(0.8f);
        addText(violet, "COINS", 20, Vec2(78, 15));

        MenuItemSprite* buy = imageButton("special_offer/button_price_norm_new.png",
                                          "special_offer/button_price_pressed_new.png", [this](Ref* s) { buyAction(s); });
        // The tag is the only thing that tells buyAction which column was tapped, so it must stay
        // column + 1.
        buy->setTag(c + 1);
        buy->setPosition(Vec2(bx, 44));
        char price[48];
        std::snprintf(price, sizeof price, "$ %0.02f BUY", pack.price);
        const Size s = buy->getContentSize();
        addText(buy, price, 25, Vec2(s.width / 2, s.height / 2))->setScaleX(0.8f);
        buyMenu->addChild(buy);
        buyButtons[c] = buy;

        addPicture(board, "special_offer/scratches.png", Vec2(bx + 32, 141));
        addText(board, "+" + std::to_string(scratch_count[i]), 25, Vec2(bx - 33, 141));
        addText(board, "SCRATCHES", 25, Vec2(bx, 100))->setScaleX(0.8f);
    }

    Menu* menu = Menu::create();
    menu->setPosition(Vec2::ZERO);
    popup->addChild(menu, 2);
    closeButton = imageButton("special_offer/close_normal.png", "special_offer/close_pressed.png",
                              [this](Ref* s) { closeAction(s); });
    closeButton->setPosition(Vec2(1010, 560));
    menu->addChild(closeButton);
    const Size back = popup->getContentSize();
    videoButton = imageButton("special_offer/vd_button_collect_bonus_normal.png",
                              "special_offer/vd_button_collect_bonus_pressed.png",
                              [this](Ref* s) { onClickRewardVideoCard(s); });
    videoButton->setPosition(Vec2(0.5f * back.width, -0.22f * back.height));
    menu->addChild(videoButton);

    CommonUtiles::animatePopup(popup);
}

// ---- buttons --------------------------------------------------------------------------------------

void TrioOfferLayer::buyAction(Ref* sender) {
    // One purchase per opening.
    if (closing || pendingScratchCards != 0) return;
    // A null sender or one that is not a node becomes column -1 and is turned away by the range
    // check, before any table is read.
    auto* node = dynamic_cast<Node*>(sender);
    const int c = node ? node->getTag() - 1 : -1;
    if (c < 0 || c > 2) return;
    const int i = tier * 3 + c;
    const iapPack& pack = trioOfferPacks[i];
    PendingPurchase purchase =
        PendingPurchase::forPack(PurchaseScreen::TrioOffer, i, pack.productId, pack.credits, pack.price, pack.productId);
    purchase.vipPoints = trioVipPoints[c];
    // The record carries all that the pack gives, so the grant does not depend on this popup still
    // being there.
    purchase.scratchCards = scratch_count[i];
    purchaseNumber = startPurchase(purchase);
    if (purchaseNumber == 0) return;  // nothing started: the buttons may be tapped again
    // Set only once the purchase has started. The non-zero pendingScratchCards then blocks further
    // buy taps for the rest of this opening.
    chosenCredits = pack.credits;
    chosenPrice = pack.price;
    chosenVipPoints = trioVipPoints[c];
    pendingScratchCards = scratch_count[i];
    chosenProductId = pack.productId;
}

void TrioOfferLayer::purchasedItems() {
    if (closing) return;
    showCredits(true);
    closeTelling(kActionClose);
}

void TrioOfferLayer::closeAction(Ref*) { closeTelling(closeCode); }

void TrioOfferLayer::onClickRewardVideoCard(Ref*) {
    if (closing) return;
    AdsManager::showRewardVideo(kRewardVideoTrioOffer);
}

// Without player data nothing is shown or granted. The count is raised before the save so that the
// saved data includes the new card.
void TrioOfferLayer::AfterWatchRewardVideo() {
    if (!_cData) return;
    engine::MessageBox("You got 1 scratcher successfully.", "Reward");
    _cData->scratchCount += 1;
    saveUserInfo();
}

// A second call returns at once, so the owner hears one code only: a tap on the close button
// during the animation after a purchase does not replace kActionClose.
void TrioOfferLayer::closeTelling(int code) {
    if (closing) return;
    closing = true;
    // The purchase handling no longer tells a popup on its way out; a late success is granted
    // through its record all the same.
    LStoreManager::clearScreen(PurchaseScreen::TrioOffer, this);
    // The extra reference keeps the layer alive while the owner reacts and while the parent lets
    // go of it, as either could drop the last one. Nothing may touch the layer after release.
    auto end = [this, code] {
        retain();
        if (owner) owner->onAction(this, code, nullptr);
        removeFromParentAndCleanup(true);
        release();
    };
    closeThen(this, popup, end);
}
