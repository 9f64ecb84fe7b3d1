/*
 * Sends simulated touches, key presses and custom events through the engine and checks who
 * receives them, and in what order. The helper layers and listeners append a text entry for each
 * callback to one shared log. A test acts through the harness, then compares the log with an
 * expected list. Reading the log also empties it, so a check covers what happened since the last
 * reading. The menu tests also look at item state, tap counters and the recorded draw commands,
 * which need a frame step before they show a change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"

using namespace engine;

namespace {

// Lives outside the fixture so that layers and captureless lambdas can write to it. It outlasts a
// single test, so SetUp has to clear it.
std::vector<std::string> g_log;

// Logs every single-touch callback under the layer's own name. The value of claims is what
// onTouchBegan returns: with false, the layer gets no moved, ended or cancelled for that touch.
class TouchLayer : public Layer {
public:
    // The mode and the swallowing are set before touch is switched on, so the layer never listens
    // in the default all-at-once mode.
    static TouchLayer* create(const std::string& name, bool claims, bool swallows) {
        auto* l = createObject<TouchLayer>();
        l->setName(name);
        l->claims = claims;
        l->setTouchMode(TouchMode::ONE_BY_ONE);
        l->setSwallowsTouches(swallows);
        l->setTouchEnabled(true);
        return l;
    }
    bool claims = true;
    bool removeSelfOnBegan = false;
    bool onTouchBegan(Touch*, Event*) override {
        g_log.push_back(getName() + ".began");
        // The entry is logged before the removal, and claims is read after it, so the layer must
        // outlive its removal until this callback returns.
        if (removeSelfOnBegan) removeFromParent();
        return claims;
    }
    void onTouchMoved(Touch*, Event*) override { g_log.push_back(getName() + ".moved"); }
    void onTouchEnded(Touch*, Event*) override { g_log.push_back(getName() + ".ended"); }
    void onTouchCancelled(Touch*, Event*) override { g_log.push_back(getName() + ".cancelled"); }
};

// Receives touches in batches and logs the batch size with the event, so a single finger gives
// "all.began1" and "all.ended1". It also logs the back key, but only once a test has enabled the
// keyboard.
class MultiLayer : public Layer {
public:
    ENGINE_CREATE_FUNC(MultiLayer)
    bool init() override {
        Layer::init();
        setTouchEnabled(true);  // all at once by default
        return true;
    }
    void onTouchesBegan(const std::vector<Touch*>& t, Event*) override {
        g_log.push_back("all.began" + std::to_string(t.size()));
    }
    void onTouchesEnded(const std::vector<Touch*>& t, Event*) override {
        g_log.push_back("all.ended" + std::to_string(t.size()));
    }
    void onKeyReleased(KeyCode key, Event*) override {
        if (key == KeyCode::KEY_BACK) g_log.push_back("back");
    }
};

using Log = std::vector<std::string>;

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        h.runScene(scene);
    }
    // Copies the log and then clears it, so a second call straight after returns an empty list.
    Log takeLog() {
        Log out = g_log;
        g_log.clear();
        return out;
    }
    // Members are built in the order of declaration: the harness has to come first because the
    // next line already creates a scene.
    TestHarness h;
    Scene* scene = Scene::create();
};

// Taps a stack of four layers once per table row. Claiming decides who gets the end of a touch;
// swallowing decides whether layers further down hear of it at all.
TEST_F(InputTest, OneByOneTouchesGoTopFirstUntilOneSwallows) {
    struct Case {
        const char* name;
        bool topClaims, topSwallows, middleSwallows;
        Log expected;
    };
    // In "top declines", top returns false, so its swallow flag has no effect and it gets no
    // ended. The touch moves on to middle, which claims and swallows it, so bottom and all stay
    // silent.
    const Case cases[] = {
        {"top swallows", true, true, true, {"top.began", "top.ended"}},
        {"top claims without swallowing", true, false, true,
         {"top.began", "middle.began", "top.ended", "middle.ended"}},
        {"top declines", false, true, true, {"top.began", "middle.began", "middle.ended"}},
        {"nobody swallows", true, false, false,
         {"top.began", "middle.began", "bottom.began", "all.began1", "top.ended", "middle.ended", "bottom.ended",
          "all.ended1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* bottom = TouchLayer::create("bottom", true, false);
        auto* middle = TouchLayer::create("middle", true, c.middleSwallows);
        auto* top = TouchLayer::create("top", c.topClaims, c.topSwallows);
        auto* all = MultiLayer::create();
        // The layers are added in an order that differs from their z order, so the expected log
        // can come only from z: top 2, middle 1, bottom 0, all -5.
        scene->addChild(all, -5);
        scene->addChild(top, 2);
        scene->addChild(bottom, 0);
        scene->addChild(middle, 1);
        h.tap(Vec2(10, 10));
        EXPECT_EQ(takeLog(), c.expected);
        // Without this, the layers of one row would also answer the tap of the next.
        scene->removeAllChildren();
    }
}

// Every listener here declines the touch, so one tap passes through the whole list and logs the
// full order, with no ended entries.
TEST_F(InputTest, PriorityFollowsTheSceneGraphAndFixedPriorities) {
    auto* parent = TouchLayer::create("parent", false, false);
    auto* above = TouchLayer::create("above", false, false);
    auto* below = TouchLayer::create("below", false, false);
    // A child with positive z lies over its parent and one with negative z behind it, which gives
    // above, parent, below.
    parent->addChild(above, 1);
    parent->addChild(below, -1);
    scene->addChild(parent);
    auto* early = EventListenerTouchOneByOne::create();
    early->onTouchBegan = [](Touch*, Event*) { g_log.push_back("fixed-1"); return false; };
    auto* late = EventListenerTouchOneByOne::create();
    late->onTouchBegan = [](Touch*, Event*) { g_log.push_back("fixed+1"); return false; };
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    // Registered in the opposite order to their priorities: the number decides. Negative
    // priorities run before the scene graph listeners, positive ones after them.
    dispatcher->addEventListenerWithFixedPriority(late, 1);
    dispatcher->addEventListenerWithFixedPriority(early, -1);
    h.tap(Vec2(1, 1));
    EXPECT_EQ(takeLog(), (Log{"fixed-1", "above.began", "parent.began", "below.began", "fixed+1"}));
    // These listeners belong to no node, so they are removed by hand; otherwise they would appear
    // in the second log too.
    dispatcher->removeEventListener(early);
    dispatcher->removeEventListener(late);

    // A later z order changes the order at once.
    parent->reorderChild(below, 5);
    h.tap(Vec2(1, 1));
    EXPECT_EQ(takeLog(), (Log{"below.began", "above.began", "parent.began"}));
}

TEST_F(InputTest, ListenersOfNodesNotRunningGetNothing) {
    auto* layer = TouchLayer::create("layer", true, true);
    // Nothing is checked here, but a stray entry from this tap would show up in the next takeLog.
    h.tap(Vec2(1, 1));  // not in a scene yet
    scene->addChild(layer);
    h.tap(Vec2(1, 1));
    EXPECT_EQ(takeLog(), (Log{"layer.began", "layer.ended"}));
    auto* cover = Scene::create();
    cover->addChild(TouchLayer::create("cover", true, true));
    Director::getInstance()->pushScene(cover);
    // The step lets the scene change take effect before the tap. The covered scene keeps its
    // layer, which answers again after popScene.
    h.step(1);
    h.tap(Vec2(1, 1));
    EXPECT_EQ(takeLog(), (Log{"cover.began", "cover.ended"}));
    Director::getInstance()->popScene();
    h.step(1);
    h.tap(Vec2(1, 1));
    EXPECT_EQ(takeLog(), (Log{"layer.began", "layer.ended"}));
    // The layer is still in the running scene, so only its own switch keeps the touch away.
    layer->setTouchEnabled(false);
    h.tap(Vec2(1, 1));
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(InputTest, AHandlerMayRemoveItsOwnNodeOrAnotherListener) {
    // Taken before the test creates anything, so the last check shows whether the layers and the
    // listener were all freed.
    long before = Ref::liveCount();
    auto* top = TouchLayer::create("top", true, false);
    top->removeSelfOnBegan = true;
    auto* victim = TouchLayer::create("victim", true, false);
    auto* killer = EventListenerTouchOneByOne::create();
    // Runs first because of priority -1 and removes victim while the same touch is still being
    // dispatched. It returns false, so the touch goes on to top, but victim must no longer hear of
    // it.
    killer->onTouchBegan = [victim](Touch*, Event*) {
        g_log.push_back("killer");
        victim->removeFromParent();
        return false;
    };
    scene->addChild(victim, 0);
    scene->addChild(top, 2);
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(killer, -1);
    // Empties the autorelease pool, so that the removals inside the handlers drop the parent's
    // reference with no pool reference behind it.
    h.step(1);
    h.touchDown(Vec2(1, 1));
    h.touchMove(Vec2(2, 2));
    h.touchUp(Vec2(2, 2));
    // Although top claimed the touch, it removed itself while doing so; the move and the release
    // therefore log nothing.
    EXPECT_EQ(takeLog(), (Log{"killer", "top.began"}));
    Director::getInstance()->getEventDispatcher()->removeEventListener(killer);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    h.step(1);
    EXPECT_EQ(Ref::liveCount(), before);
}

class MenuTest : public InputTest {
protected:
    // Item whose normal and selected images are name.png and name_on.png, the names the draw
    // checks look for. The counter is held by pointer, so it must still exist whenever the item is
    // tapped.
    MenuItemImage* button(const std::string& name, int* taps) {
        auto* item = MenuItemImage::create(name + ".png", name + "_on.png", [this, taps, name](Ref* sender) {
            ++*taps;
            lastSender = sender;
            g_log.push_back(name + ".tap");
        });
        return item;
    }
    Ref* lastSender = nullptr;
};

TEST_F(MenuTest, TapsActivateTheTopmostEnabledVisibleItemAndSwallow) {
    int aTaps = 0, bTaps = 0;
    auto* a = button("a", &aTaps);
    auto* b = button("b", &bTaps);
    a->setPosition(100, 100);
    b->setPosition(110, 100);  // overlaps a; added later, so on top
    auto* menu = Menu::create(a, b, nullptr);
    // With the menu at the origin, the items' positions are also the scene coordinates used for
    // the taps.
    menu->setPosition(Vec2::ZERO);
    // Claims and swallows whatever reaches it, so its entries show that the menu let a touch
    // through.
    auto* below = TouchLayer::create("below", true, true);
    scene->addChild(below, -1);
    scene->addChild(menu);
    h.step(1);

    h.tap(Vec2(108, 100));
    EXPECT_EQ(takeLog(), Log{"b.tap"});
    EXPECT_EQ(lastSender, b);
    // The true result does not mean that a was activated: the log shows that b took the tap.
    EXPECT_TRUE(h.tap(a));  // the part of a that b does not cover... a's centre is under b
    EXPECT_EQ(takeLog(), Log{"b.tap"});
    // This point is 30 left of a's centre and 40 left of b's, which is inside a and outside b.
    h.tap(Vec2(70, 100));  // only a there
    EXPECT_EQ(takeLog(), Log{"a.tap"});

    // A disabled item no longer covers the one beneath it, so the same point now activates a.
    b->setEnabled(false);
    h.tap(Vec2(108, 100));
    EXPECT_EQ(takeLog(), Log{"a.tap"});
    a->setEnabled(false);
    h.tap(Vec2(108, 100));  // no enabled item: the touch goes through to the layer below
    EXPECT_EQ(takeLog(), (Log{"below.began", "below.ended"}));
    a->setEnabled(true);

    menu->setVisible(false);
    h.tap(Vec2(70, 100));
    EXPECT_EQ(takeLog(), (Log{"below.began", "below.ended"}));
    menu->setVisible(true);
    auto* holder = Node::create();
    scene->addChild(holder, 1);
    // The pool has already let go of the menu, so this reference keeps it alive between the two
    // parents. It is given back once holder owns the menu.
    menu->retain();
    menu->removeFromParentAndCleanup(false);
    holder->addChild(menu);
    menu->release();
    holder->setVisible(false);  // a hidden ancestor
    h.tap(Vec2(70, 100));
    EXPECT_EQ(takeLog(), (Log{"below.began", "below.ended"}));
    holder->setVisible(true);
    menu->setEnabled(false);
    h.tap(Vec2(70, 100));
    EXPECT_EQ(takeLog(), (Log{"below.began", "below.ended"}));
    menu->setEnabled(true);

    // An item without a callback still takes the touch (a blocker).
    auto* blocker = MenuItem::create();
    // Centred on (480, 320), this size covers everything from (0, 0) to (960, 640), so neither a
    // nor the layer below gets the tap.
    blocker->setContentSize(Size(960, 640));
    blocker->setPosition(480, 320);
    auto* blockMenu = Menu::create(blocker, nullptr);
    blockMenu->setPosition(Vec2::ZERO);
    scene->addChild(blockMenu, 10);
    h.tap(Vec2(70, 100));
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(MenuTest, PressShowsSelectedAndSlidingOffCancelsTheTap) {
    int taps = 0;
    auto* a = button("a", &taps);
    a->setPosition(100, 100);
    auto* menu = Menu::create(a, nullptr);
    menu->setPosition(Vec2::ZERO);
    scene->addChild(menu);
    h.step(1);
    h.touchDown(Vec2(100, 100));
    // A frame has to be drawn before the record can show the selected image in place of the normal
    // one.
    h.step(1);
    EXPECT_TRUE(a->isSelected());
    EXPECT_TRUE(h.record().hasTexture("a_on.png"));
    EXPECT_FALSE(h.record().hasTexture("a.png"));
    // Leaving the item deselects it at once, and releasing elsewhere does not count as a tap.
    h.touchMove(Vec2(400, 400));
    EXPECT_FALSE(a->isSelected());
    h.touchUp(Vec2(400, 400));
    EXPECT_EQ(taps, 0);
    h.touchDown(Vec2(400, 400));  // starts off the item: the menu does not take it
    // Sliding onto the item later does not help, because the menu did not take this touch at its
    // start.
    h.touchMove(Vec2(100, 100));
    h.touchUp(Vec2(100, 100));
    EXPECT_EQ(taps, 0);
    h.touchDown(Vec2(100, 100));
    h.touchCancel();
    EXPECT_EQ(taps, 0);
    EXPECT_FALSE(a->isSelected());
}

TEST_F(MenuTest, HeldPressFiresOnceAfterMoreThanOneSecondAndReplacesTheTap) {
    int taps = 0, held = 0;
    auto* a = button("a", &taps);
    a->setHeldPressCallback([&](Ref* sender) {
        ++held;
        EXPECT_EQ(sender, a);
    });
    a->setPosition(100, 100);
    auto* menu = Menu::create(a, nullptr);
    menu->setPosition(Vec2::ZERO);
    scene->addChild(menu);
    h.step(1);

    // The limit itself still counts as a tap: held stays 0 and taps becomes 1.
    h.hold(a, 1.0);  // exactly one second: not more
    EXPECT_EQ(held, 0);
    EXPECT_EQ(taps, 1);

    h.touchDown(TestHarness::centerOf(a));
    // At 60 frames a second, 61 frames are about 1.02 seconds, just past the limit.
    h.step(61);
    EXPECT_EQ(held, 1);
    EXPECT_TRUE(a->isSelected());
    h.step(120);
    EXPECT_EQ(held, 1);  // once per touch
    h.touchUp(TestHarness::centerOf(a));
    EXPECT_EQ(taps, 1);  // the held press replaced the tap
    EXPECT_FALSE(a->isSelected());

    // Leaving the item stops the clock; coming back starts it again.
    h.touchDown(Vec2(100, 100));
    // Each 40 frames are about 0.67 seconds. The two stretches on the item add up to 80 frames,
    // over a second, yet nothing fires because the second starts from zero.
    h.step(40);
    h.touchMove(Vec2(500, 500));
    h.step(40);
    h.touchMove(Vec2(100, 100));
    h.step(40);
    EXPECT_EQ(held, 1);
    // 40 + 25 = 65 frames since coming back, about 1.08 seconds, so the held press fires now.
    h.step(25);
    EXPECT_EQ(held, 2);
    h.touchUp(Vec2(100, 100));
    EXPECT_EQ(taps, 1);

    // A disabled item gets neither.
    a->setEnabled(false);
    h.hold(Vec2(100, 100), 2.0);
    EXPECT_EQ(held, 2);
    EXPECT_EQ(taps, 1);
}

TEST_F(MenuTest, ToggleAndLabelItems) {
    int toggles = 0;
    auto* on = MenuItemImage::create("on.png", "on.png");
    auto* off = MenuItemImage::create("off.png", "off.png");
    auto* toggle = MenuItemToggle::createWithCallback([&](Ref*) { ++toggles; }, on, off, nullptr);
    toggle->setPosition(200, 200);
    auto* label = MenuItemLabel::create(Label::createWithTTF("PLAY", "fonts/none.ttf", 20), [](Ref*) {
        g_log.push_back("label.tap");
    });
    label->setPosition(400, 200);
    auto* menu = Menu::create(toggle, label, nullptr);
    menu->setPosition(Vec2::ZERO);
    scene->addChild(menu);
    h.step(1);
    EXPECT_TRUE(h.record().hasTexture("on.png"));
    EXPECT_TRUE(h.tap(toggle));
    h.step(1);
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    EXPECT_TRUE(h.record().hasTexture("off.png"));
    EXPECT_FALSE(h.record().hasTexture("on.png"));
    // From the last item the index wraps round to the first, 1 to 0.
    h.tap(toggle);
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);

    // Without a width the label would have no area to tap.
    EXPECT_GT(label->getContentSize().width, 0);
    EXPECT_TRUE(h.tap(label));
    EXPECT_EQ(takeLog(), Log{"label.tap"});
    label->setEnabled(false);
    h.step(1);
    // A disabled label is drawn in grey; the step before this makes the record show it.
    EXPECT_EQ(h.record().withText("PLAY").at(0)->color, Color3B(126, 126, 126));
}

TEST_F(InputTest, BackKeyAndCustomEvents) {
    auto* layer = MultiLayer::create();
    scene->addChild(layer);
    // MultiLayer switches on touch but not the keyboard, so the key is not delivered yet.
    h.pressBackKey();
    EXPECT_TRUE(takeLog().empty());
    layer->setKeyboardEnabled(true);
    h.pressBackKey();
    EXPECT_EQ(takeLog(), Log{"back"});

    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    int value = 41;
    EventListenerCustom* second = nullptr;
    // The user data arrives as an untyped pointer, so sender and listener must agree on the type,
    // here int, and the value must live through the dispatch.
    auto* first = dispatcher->addCustomEventListener("score", [&](EventCustom* e) {
        g_log.push_back("first:" + std::to_string(*static_cast<int*>(e->getUserData())));
        // Added during the dispatch: not called by it.
        if (!second) second = dispatcher->addCustomEventListener("score", [](EventCustom*) { g_log.push_back("second"); });
    });
    dispatcher->addCustomEventListener("other", [](EventCustom*) { g_log.push_back("other"); });
    h.dispatchCustomEvent("score", &value);
    EXPECT_EQ(takeLog(), Log{"first:41"});
    dispatcher->removeEventListener(first);
    // Only the listener added during the first dispatch is left for this name.
    h.dispatchCustomEvent("score", &value);
    EXPECT_EQ(takeLog(), Log{"second"});
    // Removes by name, so the listener for "other" keeps working.
    dispatcher->removeCustomEventListeners("score");
    h.dispatchCustomEvent("score", &value);
    h.dispatchCustomEvent("other");
    EXPECT_EQ(takeLog(), Log{"other"});
}

TEST_F(InputTest, TouchesAreOffDuringTransitionsAndHeldTouchesAreCancelled) {
    auto* layer = TouchLayer::create("old", true, true);
    scene->addChild(layer);
    h.touchDown(Vec2(5, 5));
    auto* next = Scene::create();
    next->addChild(TouchLayer::create("new", true, true));
    Director::getInstance()->replaceScene(TransitionFade::create(0.5f, next));
    // The transition is under way after these frames. The held touch was cancelled, so neither its
    // release nor a new tap reaches a layer.
    h.step(2);
    h.touchUp(Vec2(5, 5));
    h.tap(Vec2(5, 5));
    EXPECT_EQ(takeLog(), (Log{"old.began", "old.cancelled"}));
    // The fade lasts 0.5 seconds, or 30 frames; with the two before, 32 have passed and touches
    // work again.
    h.step(30);
    h.tap(Vec2(5, 5));
    EXPECT_EQ(takeLog(), (Log{"new.began", "new.ended"}));
}

}  // namespace
