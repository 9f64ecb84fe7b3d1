/*
 * Runs the engine frame by frame under a test's control. Construction sets the test clock, resets
 * the shared Director and gives it a window; the destructor takes these down again. Frames run in
 * step(), which runScene, stepSeconds and hold all go through, while touches and keys go straight
 * to the Director's event dispatcher between frames. The Director is a singleton, so a second
 * harness made while one is alive resets the first one's scenes.
 */
#include "engine/TestHarness.h"

#include <cmath>

#include "engine/EventDispatcher.h"
#include "engine/GLView.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace engine {

TestHarness::TestHarness() : TestHarness(Options()) {}

TestHarness::TestHarness(const Options& options) : _options(options), _dt(options.dt) {
    if (options.quietLog) setLogQuiet(true);
    // Set before the reset, so that whatever the reset does already reads the test's start time.
    _clock = std::make_unique<ScopedClock>(options.startTime);
    Director* d = Director::getInstance();
    d->reset(options.purgeCaches);
    d->setOpenGLView(GLView::createWithRect("test", Rect(0, 0, options.window.width, options.window.height)));
}

TestHarness::~TestHarness() {
    Director* d = Director::getInstance();
    d->reset(_options.purgeCaches);
    d->setOpenGLView(nullptr);
    // Released by hand so that the Director's teardown above still runs on the test clock; left to
    // member destruction, it would go only after the log setting is restored.
    _clock.reset();
    if (_options.quietLog) setLogQuiet(false);
}

Scene* TestHarness::runScene(Scene* scene, int frames) {
    Director* d = Director::getInstance();
    if (d->getSceneStackSize() == 0)
        d->runWithScene(scene);
    else
        d->replaceScene(scene);
    step(frames);
    return scene;
}

void TestHarness::step(int frames) {
    Director* d = Director::getInstance();
    for (int i = 0; i < frames; ++i) {
        // The hook runs before the clock moves, so it still sees the previous frame's time.
        if (_beforeFrame) _beforeFrame();
        Clock::advance(_dt);
        d->mainLoop(_dt);
    }
}

void TestHarness::stepSeconds(double seconds) {
    if (seconds <= 0 || _dt <= 0) return;
    // The 1e-6 keeps a quotient a hair above a whole number from costing an extra frame. At dt
    // 1/60, 1.5 s steps 90 frames, and 0.02 s (1.2 frames) steps 2.
    step(static_cast<int>(std::ceil(seconds / _dt - 1e-6)));
}

namespace {
EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }
}

void TestHarness::touchDown(const Vec2& point, int id) {
    // Kept for touchCancel, which is given no point. Ids outside 0 to 15 are dispatched too but
    // not remembered, so they cancel at a default Vec2.
    if (id >= 0 && id < 16) _lastPoint[id] = point;
    dispatcher()->touchesBegan({{id, point}});
}

void TestHarness::touchMove(const Vec2& point, int id) {
    if (id >= 0 && id < 16) _lastPoint[id] = point;
    dispatcher()->touchesMoved({{id, point}});
}

void TestHarness::touchUp(const Vec2& point, int id) {
    if (id >= 0 && id < 16) _lastPoint[id] = point;
    dispatcher()->touchesEnded({{id, point}});
}

void TestHarness::touchCancel(int id) {
    Vec2 p = (id >= 0 && id < 16) ? _lastPoint[id] : Vec2();
    dispatcher()->touchesCancelled({{id, p}});
}

void TestHarness::tap(const Vec2& point) {
    touchDown(point);
    touchUp(point);
}

Vec2 TestHarness::centerOf(const Node* node) {
    const Size& s = node->getContentSize();
    return node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
}

bool TestHarness::isShown(const Node* node) {
    if (!node || !node->isRunning()) return false;
    for (const Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool TestHarness::tap(const Node* node) {
    if (!isShown(node)) return false;
    tap(centerOf(node));
    return true;
}

void TestHarness::hold(const Vec2& point, double seconds) {
    touchDown(point);
    stepSeconds(seconds);
    touchUp(point);
}

bool TestHarness::hold(const Node* node, double seconds) {
    if (!isShown(node)) return false;
    // The centre is worked out once, before the frames run: a node that moves meanwhile gets its
    // touch up at the old place.
    hold(centerOf(node), seconds);
    return true;
}

void TestHarness::pressBackKey() {
    dispatcher()->dispatchKeyboardEvent(KeyCode::KEY_BACK, true);
    dispatcher()->dispatchKeyboardEvent(KeyCode::KEY_BACK, false);
}

void TestHarness::dispatchCustomEvent(const std::string& name, void* userData) {
    dispatcher()->dispatchCustomEvent(name, userData);
}

}  // namespace engine
