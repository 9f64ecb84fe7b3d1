#pragma once
// Drives the engine in tests (and headless runs) frame by frame.
//
//   engine::TestHarness h;                     // fresh director, 960x640 window, clock frozen at
//                                              // Options::startTime, dt 1/60, quiet log
//   h.runScene(MyScene::create());             // runs it and steps one frame (onEnter has run)
//   h.step(30);                                // 30 frames; the clock advances dt with each
//   h.tap(button);                             // touch down and up at the node's centre
//   h.hold(spinButton, 1.5);                   // touch down, 1.5 s of frames, touch up
//   const DrawRecord& r = h.record();          // what the last frame drew
//
// The destructor takes everything down again (Director::reset) and restores the clock mode.
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/Geometry.h"
#include "engine/Renderer.h"

namespace engine {

class Node;
class Scene;

class TestHarness {
public:
    struct Options {
        Size window{960, 640};
        float dt = 1.0f / 60;
        double startTime = 1700000000.0;  // 2023-11-14 22:13:20 UTC
        bool quietLog = true;
        bool purgeCaches = true;
    };

    TestHarness();
    explicit TestHarness(const Options& options);
    ~TestHarness();
    TestHarness(const TestHarness&) = delete;
    TestHarness& operator=(const TestHarness&) = delete;

    Director* director() const { return Director::getInstance(); }
    Scene* runningScene() const { return Director::getInstance()->getRunningScene(); }

    // Runs (or replaces the running scene with) the scene and steps `frames` frames.
    Scene* runScene(Scene* scene, int frames = 1);

    // Frames of dt; each advances the clock by dt first.
    void step(int frames = 1);
    // As many frames as cover the seconds (rounded up to whole frames).
    void stepSeconds(double seconds);
    void setDt(float dt) { _dt = dt; }
    // Called before each frame that step() runs (a headless run delivers the answers it awaits
    // there, so that they land in the same frame every time).
    void setBeforeFrame(std::function<void()> beforeFrame) { _beforeFrame = std::move(beforeFrame); }
    float dt() const { return _dt; }

    // Touches at world points (id tells fingers apart).
    void touchDown(const Vec2& point, int id = 0);
    void touchMove(const Vec2& point, int id = 0);
    void touchUp(const Vec2& point, int id = 0);
    void touchCancel(int id = 0);
    // Down and up at a point, with no frame between.
    void tap(const Vec2& point);
    // Taps the centre of the node's content; false (and no touch) when the node is not running or
    // it or an ancestor is hidden.
    bool tap(const Node* node);
    // Down, frames covering the seconds, up.
    void hold(const Vec2& point, double seconds);
    bool hold(const Node* node, double seconds);
    // The world point of the centre of a node's content.
    static Vec2 centerOf(const Node* node);
    static bool isShown(const Node* node);

    void pressBackKey();
    void dispatchCustomEvent(const std::string& name, void* userData = nullptr);

    // The draw record of the last frame.
    const DrawRecord& record() const { return Director::getInstance()->getRenderer()->getRecord(); }
    // Whether the last frame drew the node.
    bool isDrawn(const Node* node) const { return record().findNode(node) != nullptr; }

private:
    Options _options;
    float _dt;
    std::function<void()> _beforeFrame;
    std::unique_ptr<ScopedClock> _clock;
    Vec2 _lastPoint[16];
};

}  // namespace engine
