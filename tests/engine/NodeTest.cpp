/*
 * Checks the node tree: child order and lookup, lifecycle calls, coordinate conversion, cascading
 * colour and opacity, and reference counting. The fixture runs a scene, and most tests attach
 * nodes to it, since a node enters only under a running parent. Probe nodes write their lifecycle
 * calls to a list owned by the test, which makes the order of calls visible. Checks on drawn
 * output or on the autorelease pool first step a frame, because that is when drawing happens and
 * the pool is emptied.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"

using namespace engine;

namespace {

// Counts its lifecycle calls into a shared log.
class Probe : public Node {
public:
    static Probe* create(const std::string& name, std::vector<std::string>* log) {
        auto* p = createObject<Probe>();
        p->setName(name);
        p->_log = log;
        return p;
    }
    // The base call comes first and lets the children enter, so a child's entry lands in the log
    // before its parent's. The other overrides follow the same pattern.
    void onEnter() override {
        Node::onEnter();
        _log->push_back(getName() + ".enter");
    }
    void onEnterTransitionDidFinish() override {
        Node::onEnterTransitionDidFinish();
        _log->push_back(getName() + ".entered");
    }
    void onExitTransitionDidStart() override {
        Node::onExitTransitionDidStart();
        _log->push_back(getName() + ".exiting");
    }
    void onExit() override {
        Node::onExit();
        _log->push_back(getName() + ".exit");
    }
    void cleanup() override {
        Node::cleanup();
        _log->push_back(getName() + ".cleanup");
    }

private:
    // Borrowed from the test. A probe has to leave the scene before the list is destroyed, as its
    // exit calls still write to it.
    std::vector<std::string>* _log = nullptr;
};

class NodeTest : public ::testing::Test {
protected:
    void SetUp() override { h.runScene(scene); }
    TestHarness h;
    Scene* scene = Scene::create();
};

TEST_F(NodeTest, ChildrenAreOrderedByZThenArrivalAndFoundByTagAndName) {
    auto* parent = Node::create();
    scene->addChild(parent);
    auto add = [&](int z, int tag, const std::string& name) {
        auto* n = Node::create();
        parent->addChild(n, z, tag);
        n->setName(name);
        return n;
    };
    add(1, 10, "a");
    Node* b = add(-1, 11, "b");
    add(0, 12, "c");
    add(1, 13, "d");
    add(0, 14, "e");
    // Sorted explicitly before the children are read, so the list reflects z order.
    parent->sortAllChildren();
    std::string order;
    for (Node* n : parent->getChildren()) order += n->getName();
    // b has z -1, c and e have z 0, a and d have z 1; equal z keeps the order of adding.
    EXPECT_EQ(order, "bcead");
    parent->reorderChild(b, 0);  // moves after the others of z 0
    parent->sortAllChildren();
    order.clear();
    for (Node* n : parent->getChildren()) order += n->getName();
    EXPECT_EQ(order, "cebad");
    EXPECT_EQ(parent->getChildByTag(13)->getName(), "d");
    EXPECT_EQ(parent->getChildByName("e")->getTag(), 14);
    EXPECT_EQ(parent->getChildByTag(99), nullptr);
    EXPECT_EQ(parent->getChildByName("zz"), nullptr);
    parent->removeChildByTag(10);
    parent->removeChildByName("c");
    // Five children less a (tag 10) and c.
    EXPECT_EQ(parent->getChildrenCount(), 3u);

    // A node with a parent is not added twice; a null child is ignored.
    auto* other = Node::create();
    scene->addChild(other);
    // b still belongs to parent, so this call changes nothing.
    other->addChild(b);
    EXPECT_EQ(b->getParent(), parent);
    other->addChild(nullptr);
    EXPECT_EQ(other->getChildrenCount(), 0u);
}

TEST_F(NodeTest, LifecycleFollowsTheRunningParent) {
    std::vector<std::string> log;
    auto* p = Probe::create("p", &log);
    auto* c = Probe::create("c", &log);
    // p is not running yet, so its new child does not enter either.
    p->addChild(c);
    EXPECT_TRUE(log.empty());
    scene->addChild(p);
    // The whole subtree finishes one phase before the next begins, with children ahead of their
    // parent in each.
    EXPECT_EQ(log, (std::vector<std::string>{"c.enter", "p.enter", "c.entered", "p.entered"}));
    EXPECT_TRUE(p->isRunning() && c->isRunning());
    log.clear();
    // Passing false leaves out the cleanup calls. No frame has been stepped, so the pool still
    // holds p and it can be added again below.
    p->removeFromParentAndCleanup(false);
    EXPECT_EQ(log, (std::vector<std::string>{"c.exiting", "p.exiting", "c.exit", "p.exit"}));
    log.clear();
    scene->addChild(p);
    p->removeFromParent();
    EXPECT_EQ(log, (std::vector<std::string>{"c.enter", "p.enter", "c.entered", "p.entered", "c.exiting", "p.exiting",
                                             "c.exit", "p.exit", "c.cleanup", "p.cleanup"}));
}

TEST_F(NodeTest, ChildrenRemovedDuringLifecycleCallbacksAreSkippedSafely) {
    // A child whose onEnter removes its next sibling.
    class Remover : public Node {
    public:
        ENGINE_CREATE_FUNC(Remover)
        Node* victim = nullptr;
        // Runs while holder is still bringing its children into the scene, so the list of children
        // shrinks in the middle of that walk.
        void onEnter() override {
            Node::onEnter();
            if (victim) victim->removeFromParent();
        }
    };
    std::vector<std::string> log;
    auto* holder = Node::create();
    auto* remover = Remover::create();
    auto* victim = Probe::create("v", &log);
    remover->victim = victim;
    // Both children have the same z, so the one added first enters first and can remove the other.
    holder->addChild(remover);
    holder->addChild(victim);
    scene->addChild(holder);
    EXPECT_EQ(holder->getChildrenCount(), 1u);
    // The victim was not running, so it gets cleanup but no exit calls.
    EXPECT_EQ(log, std::vector<std::string>{"v.cleanup"});  // removed before its turn: never entered
    holder->removeAllChildren();
    EXPECT_EQ(holder->getChildrenCount(), 0u);
}

TEST_F(NodeTest, TransformsMapPointsBetweenSpaces) {
    auto* parent = Node::create();
    parent->setContentSize(Size(100, 50));
    // Scaled by 2 the node measures 200 by 100 around (200, 100), so its lower left corner is at
    // (100, 50).
    parent->setAnchorPoint(Vec2(0.5f, 0.5f));
    parent->setPosition(200, 100);
    parent->setScale(2);
    scene->addChild(parent);
    // Node (0,0) is the anchor's offset below-left of the position, scaled.
    EXPECT_TRUE(parent->convertToWorldSpace(Vec2(0, 0)).fuzzyEquals(Vec2(100, 50), 1e-4));
    EXPECT_TRUE(parent->convertToWorldSpace(Vec2(50, 25)).fuzzyEquals(Vec2(200, 100), 1e-4));
    EXPECT_TRUE(parent->convertToNodeSpace(Vec2(300, 150)).fuzzyEquals(Vec2(100, 50), 1e-4));
    // The AR variants measure from the anchor point instead of the lower left corner, so (0, 0) is
    // the node's position.
    EXPECT_TRUE(parent->convertToWorldSpaceAR(Vec2(0, 0)).fuzzyEquals(Vec2(200, 100), 1e-4));
    EXPECT_TRUE(parent->convertToNodeSpaceAR(Vec2(200, 100)).fuzzyEquals(Vec2(0, 0), 1e-4));

    auto* child = Node::create();
    child->setPosition(10, 0);
    child->setRotation(90);  // clockwise
    parent->addChild(child);
    // The child's x axis points down in its parent.
    Vec2 w = child->convertToWorldSpace(Vec2(5, 0));
    // Five along the child's x axis is (10, -5) in the parent. Doubled and added to the corner
    // (100, 50), that is (120, 40) in the world.
    EXPECT_TRUE(w.fuzzyEquals(parent->convertToWorldSpace(Vec2(10, -5)), 1e-3)) << w.x << "," << w.y;
    Vec2 back = child->convertToNodeSpace(w);
    EXPECT_TRUE(back.fuzzyEquals(Vec2(5, 0), 1e-3));

    // Negative scale mirrors; the bounding box stays a proper rectangle.
    auto* m = Node::create();
    m->setContentSize(Size(10, 20));
    m->setScale(-1, 1);
    m->setPosition(50, 50);
    scene->addChild(m);
    // The anchor is at the corner, so x runs left from the position: 50 - 10 = 40.
    EXPECT_TRUE(m->convertToWorldSpace(Vec2(10, 0)).fuzzyEquals(Vec2(40, 50), 1e-4));
    Rect bb = m->getBoundingBox();
    // The origin is the smaller x, 40, and the width stays positive despite the negative scale.
    EXPECT_FLOAT_EQ(bb.origin.x, 40);
    EXPECT_FLOAT_EQ(bb.size.width, 10);

    // A rotated node's bounding box is the box around its corners.
    auto* r = Node::create();
    r->setContentSize(Size(10, 10));
    r->setAnchorPoint(Vec2(0.5f, 0.5f));
    r->setRotation(45);
    bb = r->getBoundingBox();
    // The diagonal of a 10 by 10 square, about 14.14.
    EXPECT_NEAR(bb.size.width, 10 * std::sqrt(2.0f), 1e-3);
    EXPECT_NEAR(bb.getMidX(), 0, 1e-4);

    // Layers ignore the anchor for their position: (0,0) is their lower left corner.
    auto* layer = Layer::create();
    layer->setPosition(5, 6);
    scene->addChild(layer);
    EXPECT_TRUE(layer->convertToWorldSpace(Vec2()).fuzzyEquals(Vec2(5, 6), 1e-4));
    EXPECT_EQ(layer->getContentSize(), Size(960, 640));
}

TEST_F(NodeTest, OpacityAndColourCascadeOnlyWhenEnabled) {
    auto* parent = Sprite::create("p.png");
    auto* child = Sprite::create("c.png");
    parent->addChild(child);
    scene->addChild(parent);
    parent->setOpacity(128);
    parent->setColor(Color3B(255, 0, 0));
    // Cascading is still off for the parent, so the child ignores its opacity and colour.
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    child->setOpacity(128);
    // 128 * 128 / 255 is about 64.25, which is stored as 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 0));
    h.step(1);
    const DrawCommand* c = h.record().findNode(child);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->opacity, 64);
    EXPECT_EQ(c->color, Color3B(255, 0, 0));
    EXPECT_EQ(h.record().findNode(parent)->opacity, 128);
    // Menus and their items cascade by default, so fading a menu fades its buttons.
    auto* item = MenuItemImage::create("n.png", "s.png");
    auto* menu = Menu::create(item, nullptr);
    scene->addChild(menu);
    menu->setOpacity(0);
    h.step(1);
    // A fully transparent item is still recorded as a draw command, which is why at(0) finds one.
    EXPECT_EQ(h.record().withTexture("n.png").at(0)->opacity, 0);
}

TEST_F(NodeTest, ReferenceCountsAndTheAutoreleasePool) {
    long before = Ref::liveCount();
    auto* n = Node::create();
    // The single reference is the pool's; adding the node to a parent brings a second.
    EXPECT_EQ(n->getReferenceCount(), 1u);
    EXPECT_TRUE(AutoreleasePool::getInstance().contains(n));
    scene->addChild(n);
    EXPECT_EQ(n->getReferenceCount(), 2u);
    h.step(1);  // the pool lets go of its reference
    EXPECT_EQ(n->getReferenceCount(), 1u);
    auto* object = Node::create();
    // The user object is retained, while the user data is a plain pointer that the caller must
    // keep valid.
    n->setUserObject(object);
    n->setUserData(&before);
    EXPECT_EQ(n->getUserData(), &before);
    EXPECT_EQ(object->getReferenceCount(), 2u);
    h.step(1);
    EXPECT_EQ(object->getReferenceCount(), 1u);
    // Neither the endless action nor the repeating timer ends by itself, so the checks below show
    // that removing the node releases both.
    n->runAction(RepeatForever::create(RotateBy::create(1, 360)));
    n->schedule([](float) {}, 1.0f, "k");
    n->removeFromParent();  // last reference: the node, its user object and its action go
    h.step(1);              // (the action's own autorelease reference)
    EXPECT_EQ(Ref::liveCount(), before);
    EXPECT_EQ(Director::getInstance()->getScheduler()->timerCount(), 0u);

    // A failed init frees the object.
    class Failing : public Node {
    public:
        bool init() override { return false; }
    };
    // When init returns false, createObject gives null, and the unchanged count shows that the
    // object is gone.
    EXPECT_EQ(createObject<Failing>(), nullptr);
    EXPECT_EQ(Ref::liveCount(), before);
}

}  // namespace
