/*
 * Builds the VIP overview popup in one pass and afterwards only reacts to its two buttons. init()
 * reads the player's level and points once and looks up the next tier; whether that pointer is
 * null decides between a partly filled bar with a second tier beside it and a full bar with one
 * tier. Apart from the backdrop, the elements are placed in the background sprite's coordinates,
 * so popup has to exist before them. Both buttons share the closing flag, so the first press wins
 * and later ones do nothing.
 */
#include "store/VipOverviewLayer.h"

#include <string>

#include "catalogue/CommonUtiles.h"
#include "catalogue/Helpers.h"
#include "catalogue/Rules.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "state/GameData.h"
#include "store/VipBenefitLayer.h"
#include "store/OfferPopup.h"

using namespace engine;
using namespace offerpopup;

namespace {

constexpr float kScale = 1.3f;
constexpr Vec2 kBarAt{570, 463};
constexpr float kNameY = 393;
constexpr Color4B kPercentColour{255, 216, 0, 255};
constexpr Color4B kNextLevelColour{255, 255, 252, 255};
constexpr Color4B kButtonTextColour{247, 214, 73, 255};

std::string gemPicture(int number) { return "vip_overview/gems_" + std::to_string(number) + ".png"; }

// A tier's picture beside the bar: its centre a tenth of its width outside the bar's edge.
Sprite* addTierPicture(Node* popup, int number, float barEdge, float side) {
    Sprite* gem = Sprite::create(gemPicture(number));
    gem->setScale(kScale);
    // getContentSize() leaves the node's own scale out, so the width is multiplied by kScale. With
    // side -1, a picture 100 wide has its centre 0.1 * 100 * 1.3 = 13 to the left of barEdge; side
    // 1 mirrors that to the right.
    gem->setPosition(Vec2(barEdge + side * 0.1f * gem->getContentSize().width * kScale, kBarAt.y));
    popup->addChild(gem);
    return gem;
}

Label* addTierName(Node* popup, int level, float x) {
    return addText(popup, vipTierFor(level).name, 24, Vec2(x, kNameY), Color4B(vipTierColorFor(level)));
}

}  // namespace

VipOverviewLayer* VipOverviewLayer::create() { return createObject<VipOverviewLayer>(); }

bool VipOverviewLayer::init() {
    // Without _cData there is no level or score to show, so init fails before anything is built.
    if (!Layer::init() || !_cData) return false;
    const int level = clampVipLevel(_cData->vipLevel);
    const int points = _cData->vipPoint;
    const VipTier* next = nextVipTier(level);

    addBackdrop(this);
    popup = addBackground(this, "vip_overview/back.png", 1.0f, 100);
    addPicture(popup, "vip_overview/title.png", Vec2(568, 567))->setScale(kScale);

    Sprite* frame = addPicture(popup, "vip_overview/gold_frame_bar.png", kBarAt);
    frame->setScale(kScale);
    progressBar = ProgressTimer::create(Sprite::create("vip_overview/progress_bar.png"));
    progressBar->setType(ProgressTimer::Type::BAR);
    // Midpoint x 0 pins the left edge and change rate (1, 0) lets only the width follow the
    // percentage, so the bar fills from left to right.
    progressBar->setMidpoint(Vec2(0, 0));
    progressBar->setBarChangeRate(Vec2(1, 0));
    progressBar->setScale(kScale);
    progressBar->setPosition(kBarAt);
    popup->addChild(progressBar);
    std::string percent = "MAX";
    if (next) {
        progressBar->setPercentage(static_cast<float>(points) * 100.0f / static_cast<float>(next->points));
        // The points times 100 pass the int range from 21,474,837 points on.
        const long long hundredfold = static_cast<long long>(points) * 100;
        // Integer division drops the fraction, so the text reaches 100% only with the full points:
        // 1999 of 2000 gives 199900 / 2000 = 99, while the bar stands at 99.95.
        percent = std::to_string(hundredfold / next->points) + "%";
    } else {
        progressBar->setPercentage(100);
    }
    percentLabel = addText(popup, percent, 40, kBarAt, kPercentColour);

    const float halfBar = frame->getContentSize().width * kScale / 2;
    // Levels count from 0 but the pictures from 1: level 3 shows gems_4 here and gems_5 as the
    // next tier.
    tierPicture = addTierPicture(popup, level + 1, kBarAt.x - halfBar, -1);
    tierName = addTierName(popup, level, tierPicture->getPositionX());
    if (next) {
        nextTierPicture = addTierPicture(popup, level + 2, kBarAt.x + halfBar, 1);
        nextTierName = addTierName(popup, level + 1, nextTierPicture->getPositionX());
        nextLevelLabel = addText(popup, "NEXT VIP LEVEL: " + numberWithCommas(next->points) + " POINTS", 32,
                                 Vec2(568, 338), kNextLevelColour);
    }

    addText(popup, "How to earn vip points:", 26, Vec2(340, 248));
    addPicture(popup, "vip_overview/icon_coin.png", Vec2(241, 190))->setScale(kScale);
    addText(popup, "-Purchse credits", 22, Vec2(302, 190), kWhite, kMiddleLeft);
    addPicture(popup, "vip_overview/icon_gem.png", Vec2(241, 120))->setScale(kScale);
    addText(popup, "-Collect xp", 24, Vec2(302, 130), kWhite, kMiddleLeft);
    addText(popup, "and level up", 22, Vec2(315, 100), kWhite, kMiddleLeft);

    addText(popup, "Vip benefits", 26, Vec2(780, 248));
    addText(popup, "-Exclusive Machines", 24, Vec2(645, 190), kWhite, kMiddleLeft);
    addText(popup, "-Better Daily Bonus", 24, Vec2(645, 160), kWhite, kMiddleLeft);
    addText(popup, "-Extra Coins from gifts", 24, Vec2(645, 130), kWhite, kMiddleLeft);
    addText(popup, "-Special events", 24, Vec2(645, 100), kWhite, kMiddleLeft);

    MenuItemSprite* benefits = imageButton("vip_overview/button_benefit.png", "vip_overview/button_benefit_pressed.png",
                                           [this](Ref* sender) { onBenefit(sender); });
    benefits->setScale(kScale);
    benefits->setPosition(Vec2(567, 40));
    const Size size = benefits->getContentSize();
    addText(benefits, "BENEFITS", 24, Vec2(size.width * 0.5f, size.height * 0.55f), kButtonTextColour);
    MenuItemSprite* close = imageButton("vip_overview/x_normal.png", "vip_overview/x_pressed.png",
                                        [this](Ref* sender) { onClose(sender); });
    close->setScale(kScale);
    close->setPosition(Vec2(980, 530));
    benefitsButton = benefits;
    closeButton = close;
    Menu* menu = Menu::create(benefits, close);
    // At position zero the menu's coordinates match the popup's, so the buttons are placed like
    // the other elements.
    menu->setPosition(Vec2::ZERO);
    popup->addChild(menu);

    CommonUtiles::animatePopup(popup);
    return true;
}

void VipOverviewLayer::onBenefit(Ref*) {
    if (closing) return;
    closing = true;
    // The table is added through this layer's parent, so the callback needs the layer to be still
    // attached when it runs. If the layer has been taken off its parent by then, getParent() is
    // null and no table opens.
    closeThenRemove(this, popup, [this] {
        if (!getParent()) return;
        if (VipBenefitLayer* table = VipBenefitLayer::create()) getParent()->addChild(table, 100);
    });
}

void VipOverviewLayer::onClose(Ref*) {
    if (closing) return;
    closing = true;
    closeThenRemove(this, popup);
}
