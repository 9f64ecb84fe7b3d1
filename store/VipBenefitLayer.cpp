/*
 * Builds a table of the VIP tiers as columns in a horizontal scroller and marks the column of the
 * player's own tier. All of it is laid out once in init from the player data of that moment, and
 * nothing refreshes it afterwards. The two buttons share the closing flag, so whichever is tapped
 * first decides whether the popup simply goes or makes way for the VIP overview.
 */
#include "store/VipBenefitLayer.h"

#include <string>

#include "catalogue/CommonUtiles.h"
#include "catalogue/Helpers.h"
#include "catalogue/Rules.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "state/GameData.h"
#include "store/VipOverviewLayer.h"
#include "store/OfferPopup.h"

using namespace engine;
using namespace offerpopup;

namespace {

constexpr Color4B kPointsColour{255, 242, 0, 255};
constexpr Color4B kButtonTextColour{247, 214, 73, 255};
// Columns past this one have long names, drawn narrower.
constexpr int kLastWideName = 5;
// Character count up to which a points text keeps its full width. Longer ones shrink in
// proportion: "1,000,000" has 9 characters and is scaled to 7/9, about 0.78.
constexpr int kPointsTextFits = 7;

std::string percentText(int value) { return std::to_string(value) + "%"; }

}  // namespace

VipBenefitLayer* VipBenefitLayer::create() { return createObject<VipBenefitLayer>(); }

bool VipBenefitLayer::init() {
    // Creation fails without player data, since the header line needs the points and the level.
    if (!Layer::init() || !_cData) return false;
    // Clamped so that the level is a valid table row and matches one of the columns in the loop
    // below; otherwise no column would be framed and playerFrame would stay null.
    const int level = clampVipLevel(_cData->vipLevel);

    addBackdrop(this);
    popup = addBackground(this, "vip_benefits/back.png", 1.0f, 100);
    CommonUtiles::animatePopup(popup);

    addText(popup, vipTierFor(level).name, 24, Vec2(275, 507))->setScaleX(0.85f);
    addText(popup, numberWithCommas(_cData->vipPoint) + " POINTS", 20, Vec2(400, 507), kPointsColour)->setScaleX(0.85f);

    scroller = ScrollView::create(Size(kViewWidth, kViewHeight));
    scroller->setDirection(ScrollView::Direction::HORIZONTAL);
    scroller->setTouchEnabled(true);
    scroller->setBounceable(true);
    // Two views wide, which at five columns a view is room for ten. A column is 93.4 wide, so the
    // first centre lies at 46.7 and the tenth at 887.3. More tiers would need a wider content.
    scroller->setContentSize(Size(kViewWidth * 2, kViewHeight));
    scroller->setAnchorPoint(Vec2(0.5f, 0.5f));
    scroller->setPosition(Vec2(735, 309));
    popup->addChild(scroller);

    const float h = kViewHeight;
    for (int k = 0; k < kVipLevelCount; ++k) {
        const float x = columnX(k);
        // Picture files are numbered from 1, the table rows from 0.
        const std::string number = std::to_string(k + 1) + ".png";
        if (k == level) {
            addPicture(scroller, "vip_benefits/gems_light/" + number, Vec2(x, h - 28))->setScale(1.05f);
            playerFrame = addPicture(scroller, "vip_benefits/golden_frame.png", Vec2(x, h - 249));
        } else {
            addPicture(scroller, "vip_benefits/gems/" + number, Vec2(x, h - 36));
        }
        const VipTier& tier = vipTiers[k];
        Label* name = addText(scroller, tier.name, 14, Vec2(x, h - 59));
        if (k > kLastWideName) name->setScaleX(0.65f);
        // A tier that needs no points shows a word instead of the number 0.
        const std::string points = tier.points == 0 ? "Default" : numberWithCommas(tier.points);
        Label* pointsLabel = addText(scroller, points, 20, Vec2(x, h - 96), kPointsColour);
        if (points.size() > static_cast<size_t>(kPointsTextFits))
            pointsLabel->setScaleX(static_cast<float>(kPointsTextFits) / static_cast<float>(points.size()));
        const VipBenefit& benefit = vipBenefits[k];
        addText(scroller, percentText(benefit.dailyBonusPercent), 20, Vec2(x, h - 145));
        addText(scroller, percentText(benefit.giftBonusPercent), 20, Vec2(x, h - 196));
        addText(scroller, std::to_string(benefit.listedValue), 20, Vec2(x, h - 250));
        addText(scroller, percentText(benefit.listedPercent), 20, Vec2(x, h - 300));
        addText(scroller, benefit.vipRoom, 20, Vec2(x, h - 352));
        addText(scroller, percentText(benefit.storeBonusPercent), 20, Vec2(x, h - 405));
    }

    MenuItemSprite* back = imageButton("vip_benefits/back_button.png", "vip_benefits/back_button_pr.png",
                                       [this](Ref* sender) { onBenefit(sender); });
    back->setPosition(Vec2(567, 73));
    const Size size = back->getContentSize();
    addText(back, "BACK", 24, Vec2(size.width * 0.5f, size.height * 0.55f), kButtonTextColour);
    backButton = back;
    Menu* backMenu = Menu::create(back);
    backMenu->setPosition(Vec2::ZERO);
    popup->addChild(backMenu);
    closeButton = imageButton("vip_overview/x_normal.png", "vip_overview/x_pressed.png",
                              [this](Ref* sender) { onClose(sender); });
    closeButton->setPosition(Vec2(975, 541));
    Menu* closeMenu = Menu::create(closeButton);
    closeMenu->setPosition(Vec2::ZERO);
    popup->addChild(closeMenu);
    return true;
}

void VipBenefitLayer::onBenefit(Ref*) {
    if (closing) return;
    closing = true;
    closeThenRemove(this, popup, [this] {
        // The overview goes on this layer's parent, so if the layer has already been detached when
        // the animation ends, there is nowhere to put it and none opens.
        if (!getParent()) return;
        if (VipOverviewLayer* overview = VipOverviewLayer::create()) getParent()->addChild(overview, 100);
    });
}

void VipBenefitLayer::onClose(Ref*) {
    if (closing) return;
    closing = true;
    closeThenRemove(this, popup);
}
