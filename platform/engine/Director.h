#pragma once
// The director: the window, the scene stack and the frame loop.
//
// mainLoop(dt) runs exactly one frame, in this order:
//   1. the main-thread queue (work posted from other threads),
//   2. the scheduler with dt (the action manager first, then updates and callbacks), unless paused,
//   3. a pending scene change (run / replace / push / pop take effect here),
//   4. visit and draw of the running scene into the renderer's record,
//   5. the autorelease pool.
// After stopAnimation() frames do nothing until startAnimation(); after end() the next frame
// takes the scenes down and hasEnded() becomes true.
//
// Scene changes: the outgoing scene gets onExitTransitionDidStart, onExit and (unless it was
// pushed under the new one) cleanup; the incoming one gets onEnter and onEnterTransitionDidFinish.
// With a transition (see Transition.h) the outgoing scene's onExit and the incoming scene's
// onEnterTransitionDidFinish come when the transition ends, and input is off while it runs.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/GLView.h"
#include "engine/Geometry.h"

namespace engine {

class ActionManager;
class DrawRecord;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

class Director {
public:
    static Director* getInstance();

    // ---- window ----
    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return _view; }
    // The window in points: the design size when one is set, else the frame size
    // (GLView::kDefaultWidth x kDefaultHeight while there is no view).
    Size getWinSize() const;
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // Sets the design resolution of the view (creating a headless view when there is none).
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    float getContentScaleFactor() const { return 1.0f; }
    void setDisplayStats(bool show) { _displayStats = show; }
    bool isDisplayStats() const { return _displayStats; }

    // ---- frames ----
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return _animationInterval; }
    // One frame of the animation interval.
    void mainLoop();
    void mainLoop(float dt);
    void stopAnimation() { _animating = false; }
    void startAnimation() { _animating = true; }
    bool isAnimating() const { return _animating; }
    // Stops the scheduler and actions (drawing goes on).
    void pause() { _paused = true; }
    void resume() { _paused = false; }
    bool isPaused() const { return _paused; }
    void end() { _purgeNextLoop = true; }
    bool hasEnded() const { return _ended; }
    uint64_t getTotalFrames() const { return _totalFrames; }
    float getDeltaTime() const { return _deltaTime; }
    // Game time run through mainLoop since the start or the last reset.
    double getTotalTime() const { return _totalTime; }

    // ---- scenes ----
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    // Pops the running scene; popping the last one ends the director.
    void popScene();
    void popToRootScene();
    Scene* getRunningScene() const { return _runningScene; }
    Scene* getNextScene() const { return _nextScene; }
    size_t getSceneStackSize() const { return _stack.size(); }
    bool isSendCleanupToScene() const { return _sendCleanupToScene; }

    // ---- subsystems ----
    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    Renderer* getRenderer() const { return _renderer; }
    TextureCache* getTextureCache() const;

    // ---- frame observers ----
    // Called at the end of every frame's drawing (step 4 above) with that frame's draw record:
    // screenshots and captures. Returns an id for removeFrameObserver. An observer may add or
    // remove observers (itself too) while it is called; one added then is first called on the
    // next frame. Observers stay through reset().
    using FrameObserver = std::function<void(const DrawRecord& record)>;
    int addFrameObserver(FrameObserver observer);
    void removeFrameObserver(int id);
    // How many times the running scene has changed (a new running scene, a transition scene too).
    uint64_t getSceneChangeCount() const { return _sceneChanges; }

    // Runs the work waiting in the main-thread queue, then takes every scene down (exit and
    // cleanup), drops all scheduled work, actions, listeners and
    // touches, drains the autorelease pool and returns to the start state (animating, not paused,
    // interval 1/60); with purgeCaches the texture, sprite-frame and animation caches are emptied
    // too. Tests call it between cases; the view is kept.
    void reset(bool purgeCaches = true);

private:
    Director();
    void setNextScene();
    void takeDownScenes();
    void setNext(Scene* scene);

    GLView* _view = nullptr;  // retained
    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    Renderer* _renderer = nullptr;

    std::vector<Scene*> _stack;   // retained
    Scene* _runningScene = nullptr;  // retained
    Scene* _nextScene = nullptr;     // retained
    bool _sendCleanupToScene = false;

    double _animationInterval = 1.0 / 60;
    float _deltaTime = 0;
    double _totalTime = 0;
    uint64_t _totalFrames = 0;
    bool _animating = true;
    bool _paused = false;
    bool _purgeNextLoop = false;
    bool _ended = false;
    bool _displayStats = false;
    std::vector<std::pair<int, FrameObserver>> _frameObservers;
    int _nextFrameObserverId = 1;
    uint64_t _sceneChanges = 0;
};

}  // namespace engine
