/*
 * Builds and runs the popup that sells a pack of scratch cards. The pack is picked once in init,
 * and the texts, the prices and the number handed to the purchase call all follow from packTag.
 * Tapping the buy button turns on a per-frame look at a stored preference, which ends in the same
 * onClose as the close button. A watched video comes in through the callback registered in init
 * and adds a card without closing. The closing flag gates both buttons and the poll, so the
 * closing runs once.
 */
#include "daily/ScratchOfferLayer.h"

#include <cstdio>

#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/MessageBox.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"
#include "store/AdsManager.h"
#include "store/OfferPopup.h"

using namespace engine;

ScratchOfferLayer* ScratchOfferLayer::mInstance = nullptr;

namespace {

// Holds 0 while no result is in: onClickGet resets it, and update takes a value above 0 as the end
// of the purchase.
constexpr const char* kPurchaseKey = "purchase";

// These prices are only drawn on the popup. The purchase call gets a number made from packTag, not
// an amount.
struct OfferPack {
    const char* label;
    double oldPrice;
    double price;
};
// By packTag - 1.
constexpr OfferPack kOfferPacks[2] = {{"25+5 FREE", 19.99, 9.99}, {"65+15 FREE", 49.99, 19.99}};

// The fraction is of the parent's own content size, so (0.5, 0.5) is its middle whatever scale the
// parent is drawn at.
Sprite* pictureAt(Node* parent, const char* file, const Vec2& fraction) {
    Sprite* s = Sprite::create(file);
    const Size p = parent->getContentSize();
    s->setPosition(Vec2(fraction.x * p.width, fraction.y * p.height));
    parent->addChild(s);
    return s;
}

Label* fontLabelAt(Node* parent, const char* font, const std::string& text, float scale, const Vec2& fraction) {
    Label* l = Label::createWithBMFont(font, text);
    l->setScale(scale);
    const Size p = parent->getContentSize();
    l->setPosition(Vec2(fraction.x * p.width, fraction.y * p.height));
    parent->addChild(l);
    return l;
}

std::string dollars(double amount) {
    char text[32];
    std::snprintf(text, sizeof text, "$%.2f", amount);
    return text;
}

}  // namespace

ScratchOfferLayer* ScratchOfferLayer::createScratch(double value) { return createObject<ScratchOfferLayer>(value); }

ScratchOfferLayer::~ScratchOfferLayer() { forgetInstance(); }

// The value is ignored. packTag has to be set before build, which uses it to choose the texts;
// without a profile it falls back to 1.
bool ScratchOfferLayer::init(double) {
    if (!Layer::init()) return false;
    owner = nullptr;
    mInstance = this;
    packTag = _cData && _cData->scratchPurchased ? 2 : 1;
    build();
    // The callback holds a bare pointer to this popup, so forgetInstance has to clear the target
    // before the popup goes.
    AdsManager::setRewardVideoTarget(kRewardVideoScratchOffer, this, [this] { AfterWatchRewardVideo(); });
    return true;
}

void ScratchOfferLayer::build() {
    const Size win = winSize;
    offerpopup::addBackdrop(this);

    panel = Sprite::create("scratch_offer/so_back.png");
    panel->setScale(fScaleN);
    panel->setPosition(Vec2(win.width / 2, win.height / 2));
    addChild(panel);
    const Size p = panel->getContentSize();

    Sprite* badge = Sprite::create("vip_offer/secure_payment.png");
    badge->setScale(1.5f);
    badge->setPosition(Vec2(170, 60));
    badge->setVisible(false);
    panel->addChild(badge, 1);
    pictureAt(panel, "scratch_offer/so_lizard_main.png", Vec2(0.3f, 0.5f));

    closeButton = MenuItemImage::create("scratch_offer/so_x_normal.png", "scratch_offer/so_x_pressed.png",
                                        [this](Ref* s) { onClose(s); });
    closeButton->setAnchorPoint(Vec2(1, 1));
    closeButton->setPosition(Vec2(0.98f * p.width, 0.98f * p.height));
    buyButton = MenuItemImage::create("scratch_offer/so_button_normal.png", "scratch_offer/so_button_pressed.png",
                                      [this](Ref* s) { onClickGet(s); });
    buyButton->setPosition(Vec2(0.72f * p.width, 0.16f * p.height));
    videoButton = MenuItemImage::create("scratch_offer/vd_button_collect_bonus_normal.png",
                                        "scratch_offer/vd_button_collect_bonus_pressed.png",
                                        [this](Ref* s) { onClickRewardVideoCard(s); });
    videoButton->setPosition(Vec2(0.28f * p.width, 0.16f * p.height));
    Menu* menu = Menu::create(closeButton, buyButton, videoButton);
    menu->setPosition(Vec2::ZERO);
    panel->addChild(menu);

    // packTag counts from 1 and the table from 0, so tag 2 reads the "65+15 FREE" entry.
    const OfferPack& pack = kOfferPacks[packTag - 1];
    Sprite* card = pictureAt(panel, "scratch_offer/so_shadow.png", Vec2(0.3f, 0.35f));
    pictureAt(card, "scratch_offer/so_scratches_text.png", Vec2(0.5f, 0.65f));
    packLabel = fontLabelAt(card, "fonts/Gold_1.fnt", pack.label, 0.55f, Vec2(0.5f, 0.2f));
    pictureAt(panel, "scratch_offer/so_text_new_price.png", Vec2(0.732f, 0.451f));
    oldPriceLabel = fontLabelAt(panel, "fonts/Blue.fnt", dollars(pack.oldPrice), 0.6f, Vec2(0.732f, 0.546f));
    // Added after the old price at the same spot, so the cross lies over the figure.
    pictureAt(panel, "scratch_offer/so_red_cross.png", Vec2(0.732f, 0.546f));
    priceLabel = fontLabelAt(panel, "fonts/GreenGradient.fnt", dollars(pack.price), 0.8f, Vec2(0.732f, 0.365f));

    CommonUtiles::animatePopup(panel, 0);
}

void ScratchOfferLayer::onExit() {
    forgetInstance();
    Layer::onExit();
}

// Runs from onExit and again from the destructor, so it must bear being repeated. The pointer is
// cleared only while it still names this popup, because a newer one may have taken it over.
void ScratchOfferLayer::forgetInstance() {
    if (mInstance == this) mInstance = nullptr;
    AdsManager::clearRewardVideoTarget(kRewardVideoScratchOffer, this);
}

void ScratchOfferLayer::onClickGet(Ref*) {
    if (closing) return;
    // The reset comes before buyIAP, otherwise a result written during that call would be wiped
    // out.
    UserDefault::getInstance()->setIntegerForKey(kPurchaseKey, 0);
    // A second tap starts the purchase again but does not schedule the updates twice.
    if (!poll) {
        poll = true;
        scheduleUpdate();
    }
    AdsManager::buyIAP(packTag + 30, PurchaseScreen::ScratchOffer);
}

// The preference stays positive after a purchase; closing, set by onClose, is what keeps later
// frames from acting on it again.
void ScratchOfferLayer::update(float) {
    if (poll && !closing && UserDefault::getInstance()->getIntegerForKey(kPurchaseKey, 0) > 0) onClose(nullptr);
}

void ScratchOfferLayer::onClickRewardVideoCard(Ref*) {
    if (closing) return;
    AdsManager::showRewardVideo(kRewardVideoScratchOffer);
}

// Without a profile there is neither a message nor a card. The count rises before the save so that
// the saved profile includes the new card.
void ScratchOfferLayer::AfterWatchRewardVideo() {
    if (!_cData) return;
    engine::MessageBox("You got 1 scratcher successfully.", "Reward");
    _cData->scratchCount += 1;
    saveUserInfo();
}

void ScratchOfferLayer::onClose(Ref*) {
    if (closing) return;
    closing = true;
    // The owner is told from the callback, not here, and owner is read at that moment, so a change
    // made in between still counts.
    offerpopup::closeThenRemove(this, panel, [this] {
        if (owner) owner->onAction(this, kActionClose, nullptr);
    });
}
