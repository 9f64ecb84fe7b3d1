/*
 * Drives the director frame by frame and checks what happens in each frame and in which order.
 * Probe scenes, a drawing node and callbacks append to one shared log, which the tests read and
 * empty between steps, while the draw record shows what was put on screen. Scene changes are only
 * requested by the calls and happen during a later step, so each request is followed by a step
 * before its log is checked. The tests cover the scene stack, the phases of a frame, pausing and
 * ending, transitions, and the resolution policies.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"

using namespace engine;

namespace {

// Shared by everything that reports an event, so the relative order of entries from different
// sources can be compared. SetUp empties it for each test.
std::vector<std::string> g_log;

// Each hook calls the base class first and logs afterwards, so an entry means the base work of
// that step is done. The sprite's texture carries the scene's name, which lets a test tell from
// the draw record which scene was drawn.
class ProbeScene : public Scene {
public:
    static ProbeScene* create(const std::string& name) {
        auto* s = createObject<ProbeScene>();
        s->setName(name);
        s->addChild(Sprite::create(name + ".png"));
        return s;
    }
    void onEnter() override {
        Scene::onEnter();
        g_log.push_back(getName() + ".enter");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        g_log.push_back(getName() + ".entered");
    }
    void onExitTransitionDidStart() override {
        Scene::onExitTransitionDidStart();
        g_log.push_back(getName() + ".exiting");
    }
    void onExit() override {
        Scene::onExit();
        g_log.push_back(getName() + ".exit");
    }
    void cleanup() override {
        Scene::cleanup();
        g_log.push_back(getName() + ".cleanup");
    }
};

class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    // Empties the log as it returns it, so each expectation sees only the events since the
    // previous call.
    std::vector<std::string> takeLog() {
        auto out = g_log;
        g_log.clear();
        return out;
    }
    TestHarness h;
    Director* d = Director::getInstance();
};

using Log = std::vector<std::string>;

TEST_F(DirectorTest, SceneStackLifecycles) {
    auto* a = ProbeScene::create("A");
    d->runWithScene(a);
    EXPECT_TRUE(g_log.empty());  // scene changes take effect in the next frame
    EXPECT_EQ(d->getRunningScene(), nullptr);
    h.step(1);
    EXPECT_EQ(takeLog(), (Log{"A.enter", "A.entered"}));
    EXPECT_EQ(d->getRunningScene(), a);

    auto* b = ProbeScene::create("B");
    d->pushScene(b);
    h.step(1);
    EXPECT_EQ(takeLog(), (Log{"A.exiting", "A.exit", "B.enter", "B.entered"}));  // A is kept, not cleaned
    EXPECT_EQ(d->getSceneStackSize(), 2u);

    d->popScene();
    h.step(1);
    EXPECT_EQ(takeLog(), (Log{"B.exiting", "B.exit", "B.cleanup", "A.enter", "A.entered"}));
    EXPECT_EQ(d->getRunningScene(), a);

    auto* c = ProbeScene::create("C");
    d->replaceScene(c);
    h.step(1);
    EXPECT_EQ(takeLog(), (Log{"A.exiting", "A.exit", "A.cleanup", "C.enter", "C.entered"}));
    EXPECT_EQ(d->getSceneStackSize(), 1u);

    // Pushing two and popping to the root cleans the covered one too.
    d->pushScene(ProbeScene::create("D"));
    h.step(1);
    d->pushScene(ProbeScene::create("E"));
    h.step(1);
    // Drops the entries from pushing D and E, leaving only those of the pop to be compared.
    takeLog();
    d->popToRootScene();
    h.step(1);
    // D was covered and had already exited, so it gets cleanup alone, and before E. E was running
    // and goes through the full exit sequence, then the root C enters again.
    EXPECT_EQ(takeLog(), (Log{"D.cleanup", "E.exiting", "E.exit", "E.cleanup", "C.enter", "C.entered"}));

    // Popping the last scene ends the director at the next frame.
    d->popScene();
    h.step(1);
    EXPECT_TRUE(d->hasEnded());
    EXPECT_EQ(takeLog(), (Log{"C.exiting", "C.exit", "C.cleanup"}));
    EXPECT_EQ(d->getRunningScene(), nullptr);
}

class DrawSpy : public Node {
public:
    ENGINE_CREATE_FUNC(DrawSpy)
    void draw(Renderer*, const AffineTransform&, uint32_t) override { g_log.push_back("draw"); }
};

TEST_F(DirectorTest, AFrameRunsQueueSchedulerSceneChangeDrawAndPoolInOrder) {
    auto* first = Scene::create();
    h.runScene(first);
    auto* next = ProbeScene::create("N");
    next->addChild(DrawSpy::create());
    // Requested before the callbacks are even registered, yet the log shows the switch after them:
    // the scheduler still serves the outgoing scene in that frame.
    d->replaceScene(next);
    first->scheduleOnce([](float) { g_log.push_back("scheduler"); }, 0, "k");
    MainQueue::getInstance().post([] { g_log.push_back("queue"); });
    Node* loose = nullptr;
    // Taken while both scenes are alive. The loose node is created and released within the step,
    // adding nothing, so the difference of one is the old scene.
    long before = Ref::liveCount();
    first->scheduleOnce([&](float) { loose = Node::create(); }, 0, "autorelease");
    h.step(1);
    EXPECT_EQ(takeLog(), (Log{"queue", "scheduler", "N.enter", "N.entered", "draw"}));
    EXPECT_NE(loose, nullptr);
    EXPECT_EQ(Ref::liveCount(), before - 1);  // the loose node went with the pool, the old scene with the switch
    EXPECT_EQ(d->getTotalFrames(), 2u);
    EXPECT_EQ(h.record().frame(), 2u);
}

TEST_F(DirectorTest, PauseStopAnimationAndEnd) {
    auto* s = Scene::create();
    auto* sprite = Sprite::create("x.png");
    s->addChild(sprite);
    h.runScene(s);
    // One second for 60 points is one point per frame at 60 frames a second, so the ten frames
    // after startAnimation give 10.
    sprite->runAction(MoveBy::create(1, Vec2(60, 0)));
    d->pause();
    h.step(10);
    EXPECT_EQ(sprite->getPositionX(), 0);
    EXPECT_TRUE(h.isDrawn(sprite));  // drawing goes on while paused
    uint64_t frames = d->getTotalFrames();
    d->resume();
    d->stopAnimation();
    h.step(10);
    EXPECT_EQ(d->getTotalFrames(), frames);  // no frames while stopped
    EXPECT_EQ(sprite->getPositionX(), 0);
    d->startAnimation();
    h.step(10);
    EXPECT_NEAR(sprite->getPositionX(), 10, 1e-3);

    d->setAnimationInterval(1.0 / 30);
    EXPECT_DOUBLE_EQ(d->getAnimationInterval(), 1.0 / 30);
    // A frame advances time by the animation interval: 1/30 second at 60 points a second adds 2 to
    // the 10 already covered.
    d->mainLoop();
    EXPECT_NEAR(sprite->getPositionX(), 12, 1e-3);

    // Ending is deferred like a scene change: the director has not ended until the next frame has
    // run.
    d->end();
    EXPECT_FALSE(d->hasEnded());
    h.step(1);
    EXPECT_TRUE(d->hasEnded());
    EXPECT_EQ(d->getRunningScene(), nullptr);
}

TEST_F(DirectorTest, FadeTransitionShowsOldThenNewAndHandsOverAtTheEnd) {
    auto* a = ProbeScene::create("A");
    h.runScene(a);
    takeLog();
    // Loaded before the objects are counted, so that the cached texture does not show up as a
    // difference in the final count.
    TextureCache::getInstance()->addImage("B.png");  // cached textures stay
    long before = Ref::liveCount();
    auto* b = ProbeScene::create("B");
    d->replaceScene(TransitionFade::create(1.0f, b));
    // This frame starts the transition at time zero, so the following steps of 15, 30 and 15
    // frames make up the full second.
    h.step(1);
    EXPECT_EQ(takeLog(), (Log{"A.exiting", "B.enter"}));
    EXPECT_FALSE(d->getEventDispatcher()->isEnabled());
    EXPECT_TRUE(h.record().hasTexture("A.png"));
    h.step(15);  // a quarter through: A under a half-dark veil
    EXPECT_TRUE(h.record().hasTexture("A.png"));
    EXPECT_FALSE(h.record().hasTexture("B.png"));
    auto veil = h.record().ofKind("LayerColor");
    ASSERT_EQ(veil.size(), 1u);
    // The veil darkens over the first half second, so 15 of 30 frames give 255 / 2, about 128. One
    // frame is worth 8.5, so a tolerance of 3 would catch a frame too many or too few.
    EXPECT_NEAR(veil[0]->opacity, 128, 3);
    h.step(30);  // three quarters: B under a fading veil
    EXPECT_TRUE(h.record().hasTexture("B.png"));
    EXPECT_FALSE(h.record().hasTexture("A.png"));
    EXPECT_TRUE(takeLog().empty());
    h.step(15);
    // A was told at the start that it was leaving, but it exits only now, as it was still being
    // shown. Its cleanup comes after B has fully entered.
    EXPECT_EQ(takeLog(), (Log{"A.exit", "B.entered", "A.cleanup"}));
    EXPECT_EQ(d->getRunningScene(), b);
    EXPECT_TRUE(d->getEventDispatcher()->isEnabled());
    h.step(1);
    EXPECT_TRUE(h.record().ofKind("LayerColor").empty());
    EXPECT_EQ(Ref::liveCount(), before);  // A and its sprite went, B and its sprite came, the transition is gone
}

TEST_F(DirectorTest, CrossFadeBlendsBothScenesAndPushedTransitionsKeepTheCoveredScene) {
    auto* a = ProbeScene::create("A");
    h.runScene(a);
    takeLog();
    d->pushScene(TransitionCrossFade::create(0.5f, ProbeScene::create("B")));
    // One frame starts the transition and 15 of its 30 frames follow, so both scenes are near half
    // opacity.
    h.step(16);  // half way
    const DrawCommand* ca = h.record().withTexture("A.png").at(0);
    const DrawCommand* cb = h.record().withTexture("B.png").at(0);
    EXPECT_NEAR(ca->opacity, 128, 5);
    EXPECT_NEAR(cb->opacity, 128, 5);
    EXPECT_LT(ca->index, cb->index);  // the new scene is drawn over the old
    h.step(15);
    EXPECT_EQ(takeLog(), (Log{"A.exiting", "B.enter", "A.exit", "B.entered"}));  // no cleanup of A
    EXPECT_EQ(d->getSceneStackSize(), 2u);
    d->popScene();
    h.step(1);
    EXPECT_EQ(takeLog(), (Log{"B.exiting", "B.exit", "B.cleanup", "A.enter", "A.entered"}));
    // The fade lowered A's opacity, so it has to be back at full when A is uncovered.
    EXPECT_EQ(h.record().withTexture("A.png").at(0)->opacity, 255);
}

TEST_F(DirectorTest, WindowAndDesignResolution) {
    GLView* view = d->getOpenGLView();
    view->setFrameSize(1024, 768);
    EXPECT_EQ(d->getWinSize(), Size(1024, 768));
    EXPECT_EQ(d->getVisibleSize(), Size(1024, 768));
    struct Case {
        ResolutionPolicy policy;
        Size win, visible;
        Vec2 origin;
    };
    // The frame is 1024 x 768 and the design 960 x 640, giving ratios of 1.0667 across and 1.2
    // down. NO_BORDER takes the larger, so 1024 / 1.2 = 853.33 points are visible, starting at
    // (960 - 853.33) / 2 = 53.33. FIXED_HEIGHT also uses 1.2, with the width rounded up to 854.
    // FIXED_WIDTH uses 1.0667, and 768 / 1.0667 = 720.
    const Case cases[] = {
        {ResolutionPolicy::SHOW_ALL, {960, 640}, {960, 640}, {0, 0}},
        {ResolutionPolicy::EXACT_FIT, {960, 640}, {960, 640}, {0, 0}},
        {ResolutionPolicy::NO_BORDER, {960, 640}, {1024 / 1.2f, 640}, {(960 - 1024 / 1.2f) / 2, 0}},
        {ResolutionPolicy::FIXED_HEIGHT, {854, 640}, {854, 640}, {0, 0}},
        {ResolutionPolicy::FIXED_WIDTH, {960, 720}, {960, 720}, {0, 0}},
    };
    // The order of the cases matters at the end: the last one leaves the 960 x 720 window that the
    // scene size check after the loop expects.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.policy));
        d->setDesignResolutionSize(960, 640, c.policy);
        EXPECT_EQ(d->getWinSize(), c.win);
        EXPECT_NEAR(d->getVisibleSize().width, c.visible.width, 1e-3);
        EXPECT_NEAR(d->getVisibleSize().height, c.visible.height, 1e-3);
        EXPECT_TRUE(d->getVisibleOrigin().fuzzyEquals(c.origin, 1e-3));
    }
    // Scenes and layers made now cover the window in points.
    EXPECT_EQ(Scene::create()->getContentSize(), Size(960, 720));
    // A frame point (pixels from the top left) in world points, with the design centred.
    d->setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);
    float scale = 1024.0f / 960;
    // Across, 512 / 1.0667 = 480. Down, the design fills 682.67 of 768 pixels, leaving 42.67 at
    // each end, and (384 - 42.67) / 1.0667 = 320.
    Vec2 p = view->convertFramePointToWorld(Vec2(512, 384));
    EXPECT_TRUE(p.fuzzyEquals(Vec2(480, 320), 1e-3)) << p.x << "," << p.y << " scale " << scale;
}

}  // namespace
