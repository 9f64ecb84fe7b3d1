// The headless player's taps: a touch at the button's centre through the engine's dispatch, which
// fails, naming both, when something else takes it.
#include <gtest/gtest.h>

#include <string>

#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/TestHarness.h"
#include "app/player/PlayerTaps.h"

using namespace engine;

namespace {

// A layer that takes every touch (a popup's backdrop without a menu).
class Blocker : public Layer {
public:
    static Blocker* create() {
        auto* b = new Blocker();
        b->init();
        b->setTouchMode(Layer::TouchMode::ONE_BY_ONE);
        b->setTouchEnabled(true);
        b->setSwallowsTouches(true);
        b->autorelease();
        return b;
    }
    bool onTouchBegan(Touch*, Event*) override { return true; }
};

MenuItemSprite* button(const char* picture, int* taps) {
    return MenuItemSprite::create(Sprite::create(picture), Sprite::create(picture), [taps](Ref*) { ++*taps; });
}

TEST(HeadlessTap, ATapLandsOnTheButtonMeantOrFailsNamingBoth) {
    TestHarness harness;
    Scene* scene = Scene::create();
    int spins = 0, others = 0;
    MenuItemSprite* spin = button("art/spin.png", &spins);
    spin->setPosition(200, 100);
    Menu* menu = Menu::create(spin, nullptr);
    menu->setPosition(Vec2::ZERO);
    scene->addChild(menu, 1);
    harness.runScene(scene);

    std::string miss;
    ASSERT_TRUE(tapMenuItem(spin, &miss)) << miss;
    EXPECT_EQ(spins, 1);

    // Another button over it takes the touch; neither is tapped.
    MenuItemSprite* over = button("art/over.png", &others);
    over->setPosition(210, 110);
    Menu* upper = Menu::create(over, nullptr);
    upper->setPosition(Vec2::ZERO);
    scene->addChild(upper, 2);
    harness.step();
    EXPECT_FALSE(tapMenuItem(spin, &miss));
    EXPECT_NE(miss.find("meant for the button \"art/spin.png\""), std::string::npos) << miss;
    EXPECT_NE(miss.find("landed on the button \"art/over.png\""), std::string::npos) << miss;
    EXPECT_EQ(spins + others, 1);

    // A backdrop that takes every touch: the message names the picture drawn on top there.
    upper->removeFromParent();
    Blocker* blocker = Blocker::create();
    blocker->addChild(Sprite::create("art/backdrop.png"));
    blocker->getChildren().front()->setPosition(200, 100);
    scene->addChild(blocker, 3);
    harness.step();
    EXPECT_FALSE(tapMenuItem(spin, &miss));
    EXPECT_NE(miss.find("landed on \"art/backdrop.png\""), std::string::npos) << miss;
    EXPECT_EQ(spins, 1);

    // Once it is gone the button takes taps again; a hidden button is not tapped at all.
    blocker->removeFromParent();
    harness.step();
    EXPECT_TRUE(tapMenuItem(spin, &miss)) << miss;
    EXPECT_EQ(spins, 2);
    menu->setVisible(false);
    EXPECT_FALSE(tapMenuItem(spin, &miss));
    EXPECT_NE(miss.find("is not on the screen"), std::string::npos) << miss;
    EXPECT_EQ(spins, 2);
}

}  // namespace
