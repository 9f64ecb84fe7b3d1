// The mystery gift as `make run` plays it on Gold Rush, against a local game server in this
// process: the gift won by a spin's side-feature draw, PLAY NOW, a box whose scratch card the
// player scratches pad by pad, the winner face collected; the gift booked once and the card spent.
// A popup that takes taps over the gift (the multiplier wheel of the same win) is waited for.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "LocalSessionOptions.h"
#include "app/player/PlayerTaps.h"
#include "app/player/SlotSession.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "daily/GiftUILayer.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "slot/GameControllerView.h"
#include "slot/features/SlotFeatureRules.h"
#include "state/GameData.h"
#include "support/DevServerFixture.h"

namespace {

class GiftSessionEndToEndTest : public testsupport::DevServerSuite {};

// A popup's dimming backdrop alone: a menu item without an action over the whole window.
engine::Layer* backdropLayer() {
    engine::Layer* layer = engine::Layer::create();
    engine::Sprite* shade = engine::Sprite::create("temno.png", engine::Rect(0, 0, winSize.width, winSize.height));
    engine::MenuItemSprite* item = engine::MenuItemSprite::create(shade, nullptr);
    item->setPosition(engine::Vec2(winSize.width / 2, winSize.height / 2));
    engine::Menu* menu = engine::Menu::create(item);
    menu->setPosition(engine::Vec2::ZERO);
    layer->addChild(menu);
    return layer;
}

TEST_F(GiftSessionEndToEndTest, AScratchCardGiftIsPlayedByTapsAndBookedOnce) {
    slottest::LocalSessionOptions o(server().baseUrl(), 2, 1, 5);
    SlotSession session(o.options);
    std::vector<std::pair<double, kCreditAddFromType>> bookings;
    session.onCredit = [&](double amount, kCreditAddFromType from) { bookings.push_back({amount, from}); };
    ASSERT_TRUE(session.startUp()) << session.error();
    ASSERT_TRUE(session.enterMachine()) << session.error();
    ASSERT_TRUE(session.playSpin(nullptr)) << session.error();

    // The gift is won at the feature's bet, as the side-feature draw of a spin wins it.
    GameData& d = session.record();
    GameControllerView* screen = session.screen();
    d.selectedBet = static_cast<int>(featureMinimumBet(locationIndex));
    const double bet = d.selectedBet;
    const int cards = d.scratchCount;
    sideFeatureDrawHook = [] { return true; };
    screen->showWheelWin(0);
    sideFeatureDrawHook = nullptr;
    ASSERT_NE(screen->giftPopup, nullptr);
    ASSERT_EQ(screen->giftPopup->type, kGiftUICongrats);
    ASSERT_TRUE(session.stepFor(1.0));

    // Under a popup that takes the taps, the gift waits: nothing tapped, nothing missed.
    engine::Layer* cover = backdropLayer();
    screen->addChild(cover, 100);
    ASSERT_TRUE(session.stepFor(0.1));
    std::string miss;
    EXPECT_FALSE(tapWaitingPopup(&miss));
    EXPECT_EQ(miss, "");
    EXPECT_EQ(screen->giftPopup->type, kGiftUICongrats);
    cover->removeFromParentAndCleanup(true);

    // Every box of the pick holds the 25x scratch card.
    bool boxesSet = false;
    session.onWaitingPopup = [&] {
        GiftUILayer* gift = screen->giftPopup;
        if (gift && gift->type == kGiftUIPick && !boxesSet) {
            for (engine::MenuItem* box : gift->boxes) box->setTag(6);
            boxesSet = true;
        }
        return false;
    };
    bookings.clear();
    ASSERT_TRUE(session.playSpin(nullptr)) << session.error();
    EXPECT_TRUE(boxesSet);
    EXPECT_EQ(screen->giftPopup, nullptr);

    std::vector<double> gift, card;
    for (const auto& [amount, from] : bookings) {
        if (from == kCreditAddFromGiftGame) gift.push_back(amount);
        if (from == kCreditAddFromScratchCard) card.push_back(amount);
    }
    EXPECT_EQ(gift, std::vector<double>{25 * bet});
    EXPECT_EQ(card, std::vector<double>{0});  // the card is settled; the gift pays its value
    EXPECT_EQ(d.scratchCount, cards);         // the card the gift added is spent
    EXPECT_EQ(lastGiftPick().prize, 6);
    const std::string line = SlotSession::describeGift(lastGiftPick(), 25 * bet);
    EXPECT_EQ(line, "gift: box " + std::to_string(lastGiftPick().slot) + ", 25x scratch card, credit +" +
                        numberWithCommas(25 * bet) + " gift game");
    ASSERT_TRUE(session.leave()) << session.error();
}

}  // namespace
