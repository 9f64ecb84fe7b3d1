/*
 * Runs the game frame by frame and switches scenes between the update and the drawing of a frame.
 * Requests to run, push, replace or pop a scene change only the stack and the pending scene;
 * mainLoop() later makes that scene the running one, so the caller's scene stays alive until then.
 * The stack, the pending slot and the running slot each hold their own reference to a scene.
 * Ending works the same way: a flag is set, and the next frame takes the scenes down.
 */
#include "engine/Director.h"

#include "engine/ActionManager.h"
#include "engine/AnimationCache.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/MainQueue.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/Transition.h"

namespace engine {

Director* Director::getInstance() {
    // Lives for the whole process (nodes reach its subsystems until the very end).
    static Director* director = new Director();
    return director;
}

Director::Director() {
    _scheduler = new Scheduler();
    _actionManager = new ActionManager();
    _eventDispatcher = new EventDispatcher();
    _renderer = new Renderer();
    ActionManager* actions = _actionManager;
    // Actions tick as an entry of the scheduler, so pausing the director, which skips the
    // scheduler's update, stops them too.
    _scheduler->scheduleUpdate([actions](float dt) { actions->update(dt); }, actions, Scheduler::PRIORITY_SYSTEM,
                               false);
}

// ---- window ----

void Director::setOpenGLView(GLView* view) {
    if (view == _view) return;
    // The new view is retained before the old one is released, and the early return above leaves
    // the count alone when the view is unchanged.
    if (view) view->retain();
    if (_view) _view->release();
    _view = view;
}

Size Director::getWinSize() const {
    return _view ? _view->getDesignResolutionSize() : Size(GLView::kDefaultWidth, GLView::kDefaultHeight);
}

Size Director::getWinSizeInPixels() const {
    return _view ? _view->getFrameSize() : Size(GLView::kDefaultWidth, GLView::kDefaultHeight);
}

Size Director::getVisibleSize() const {
    return _view ? _view->getVisibleSize() : Size(GLView::kDefaultWidth, GLView::kDefaultHeight);
}

Vec2 Director::getVisibleOrigin() const { return _view ? _view->getVisibleOrigin() : Vec2::ZERO; }

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (!_view) setOpenGLView(GLView::create("engine"));
    _view->setDesignResolutionSize(width, height, policy);
}

TextureCache* Director::getTextureCache() const { return TextureCache::getInstance(); }

// ---- frames ----

void Director::setAnimationInterval(double seconds) {
    // Zero and negative intervals are ignored and the previous one stays.
    if (seconds > 0) _animationInterval = seconds;
}

void Director::mainLoop() { mainLoop(static_cast<float>(_animationInterval)); }

void Director::mainLoop(float dt) {
    // Checked before the animating flag, so end() takes effect even while animation is stopped.
    // This frame neither updates nor draws, and it is not counted.
    if (_purgeNextLoop) {
        _purgeNextLoop = false;
        takeDownScenes();
        AutoreleasePool::getInstance().clear();
        _ended = true;
        return;
    }
    if (!_animating) return;
    _deltaTime = dt;
    _totalTime += dt;
    ++_totalFrames;

    // Queued work runs even while the director is paused; only the scheduler is held back.
    MainQueue::getInstance().drain();
    if (!_paused) _scheduler->update(dt);
    // Switching after the scheduler's update means that a scene asking for its own replacement
    // from a callback is not torn down in the middle of that callback. The new scene is already
    // drawn in this same frame.
    if (_nextScene) setNextScene();

    _renderer->beginFrame(_totalFrames, getWinSize());
    if (_runningScene) _runningScene->visit(_renderer, AffineTransform::identity(), 0);
    _renderer->endFrame();
    if (!_frameObservers.empty()) {
        // A copy: observers may add or remove observers while they are called.
        std::vector<std::pair<int, FrameObserver>> observers = _frameObservers;
        for (auto& [id, observer] : observers) {
            // The copy may still hold an observer that an earlier one removed during this frame,
            // so each id is looked up in the live list before its call.
            bool registered = false;
            for (const auto& o : _frameObservers) registered = registered || o.first == id;
            if (registered) observer(_renderer->getRecord());
        }
    }

    // Emptied last, so that objects autoreleased during the frame live through drawing and the
    // observers.
    AutoreleasePool::getInstance().clear();
}

// ---- frame observers ----

int Director::addFrameObserver(FrameObserver observer) {
    // Ids count up from 1, so 0 tells the caller that an empty function was not registered.
    if (!observer) return 0;
    int id = _nextFrameObserverId++;
    _frameObservers.emplace_back(id, std::move(observer));
    return id;
}

void Director::removeFrameObserver(int id) {
    for (auto it = _frameObservers.begin(); it != _frameObservers.end(); ++it) {
        if (it->first == id) {
            _frameObservers.erase(it);
            return;
        }
    }
}

// ---- scenes ----

void Director::setNext(Scene* scene) {
    // Retaining first keeps the scene alive when it is already the pending one. A null scene just
    // drops the pending change.
    if (scene) scene->retain();
    if (_nextScene) _nextScene->release();
    _nextScene = scene;
}

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        log("Director::runWithScene: null scene");
        return;
    }
    // With a scene already on the stack this becomes a replacement, so the stack does not grow.
    if (!_stack.empty()) {
        log("Director::runWithScene: a scene is running already; replacing it");
        replaceScene(scene);
        return;
    }
    _ended = false;
    pushScene(scene);
}

void Director::pushScene(Scene* scene) {
    if (!scene) {
        log("Director::pushScene: null scene");
        return;
    }
    _ended = false;
    // The covered scene stays on the stack and may be shown again, so the switch must exit it
    // without cleanup.
    _sendCleanupToScene = false;
    scene->retain();
    _stack.push_back(scene);
    setNext(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        log("Director::replaceScene: null scene");
        return;
    }
    if (_stack.empty()) {
        runWithScene(scene);
        return;
    }
    _sendCleanupToScene = true;
    scene->retain();
    // Drops only the stack's reference. If the old top is running, the running slot still holds it
    // until the switch.
    _stack.back()->release();
    _stack.back() = scene;
    setNext(scene);
}

void Director::popScene() {
    if (_stack.empty()) return;
    _stack.back()->release();
    _stack.pop_back();
    // With the last scene popped there is nothing to switch to; the scene stays in the running
    // slot until the next frame takes it down.
    if (_stack.empty()) {
        end();
        return;
    }
    _sendCleanupToScene = true;
    setNext(_stack.back());
}

void Director::popToRootScene() {
    if (_stack.size() <= 1) return;
    // For a stack of A, B, C with C running, C is only released here and gets its exit and cleanup
    // at the switch, B is cleaned up at once, and A becomes pending.
    while (_stack.size() > 1) {
        Scene* s = _stack.back();
        _stack.pop_back();
        // Covered scenes have exited already; the running one is taken down at the switch.
        if (s != _runningScene) s->cleanup();
        s->release();
    }
    _sendCleanupToScene = true;
    setNext(_stack.back());
}

void Director::setNextScene() {
    bool runningIsTransition = dynamic_cast<TransitionScene*>(_runningScene) != nullptr;
    bool newIsTransition = dynamic_cast<TransitionScene*>(_nextScene) != nullptr;

    Scene* previous = _runningScene;
    // When the new scene is a transition, the outgoing one gets no exit calls here, because it is
    // still to be shown while the transition runs.
    if (!newIsTransition && previous) {
        previous->onExitTransitionDidStart();
        previous->onExit();
        if (_sendCleanupToScene) previous->cleanup();
    }
    _runningScene = _nextScene;  // the reference of _nextScene moves over
    ++_sceneChanges;
    _nextScene = nullptr;
    // Released only after the running slot points at the new scene, so code run by the old scene's
    // destruction already sees the new one.
    if (previous) previous->release();

    // A scene that follows a transition gets no enter calls here; they are left to the transition.
    if (!runningIsTransition && _runningScene) {
        _runningScene->onEnter();
        _runningScene->onEnterTransitionDidFinish();
    }
}

void Director::takeDownScenes() {
    _eventDispatcher->cancelAllTouches();
    if (_runningScene) {
        Scene* s = _runningScene;
        s->onExitTransitionDidStart();
        s->onExit();
        s->cleanup();
        // The slot is emptied before the release, so nothing reached from the scene's destruction
        // finds it as the running scene.
        _runningScene = nullptr;
        ++_sceneChanges;
        s->release();
    }
    setNext(nullptr);
    std::vector<Scene*> stack;
    // Swapping the stack into a local keeps the loop valid if a scene's cleanup calls back into
    // the director and changes the stack.
    stack.swap(_stack);
    for (Scene* s : stack) {
        s->cleanup();
        s->release();
    }
    _eventDispatcher->setEnabled(true);
}

void Director::reset(bool purgeCaches) {
    // Work handed over for the current state runs while that state still exists.
    MainQueue::getInstance().drain();
    // Scenes go first, while the scheduler, actions and listeners they may use on exit still hold
    // their entries.
    takeDownScenes();
    _scheduler->unscheduleAll();
    _scheduler->setTimeScale(1.0f);
    _actionManager->removeAllActions();
    _eventDispatcher->removeAllEventListeners();
    _eventDispatcher->setEnabled(true);
    // Releasing pooled objects can put further objects into the pool, so it is cleared repeatedly;
    // the limit of 16 rounds keeps objects that keep refilling it from looping forever.
    for (int i = 0; i < 16 && AutoreleasePool::getInstance().size() > 0; ++i) AutoreleasePool::getInstance().clear();
    if (purgeCaches) {
        AnimationCache::getInstance()->removeAllAnimations();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
    }
    // Emptying the caches may have autoreleased more objects, so the pool is drained again.
    for (int i = 0; i < 16 && AutoreleasePool::getInstance().size() > 0; ++i) AutoreleasePool::getInstance().clear();
    _animationInterval = 1.0 / 60;
    _deltaTime = 0;
    _totalTime = 0;
    _totalFrames = 0;
    _animating = true;
    _paused = false;
    _purgeNextLoop = false;
    _ended = false;
    _sendCleanupToScene = false;
    _renderer->beginFrame(0, getWinSize());
    _renderer->endFrame();
}

}  // namespace engine
