/*
 * Runs an outgoing and an incoming scene side by side under a wrapper scene, then passes the
 * incoming one to the Director. Time summed in update() becomes a 0..1 progress, which the two
 * fading subclasses turn into opacities in visit(). finish() asks for the replacement, while the
 * scenes' own enter and exit calls are spread over onEnter() and onExit(). Both scenes stay
 * retained from init until the destructor.
 */
#include "engine/Transition.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/Renderer.h"

namespace engine {

TransitionScene* TransitionScene::create(float duration, Scene* scene) {
    auto* t = new TransitionScene();
    // A failed init deletes the object directly, as it was not yet autoreleased; the destructor
    // gives back whatever init had retained by then.
    if (t->initWithDuration(duration, scene)) {
        t->autorelease();
        return t;
    }
    delete t;
    return nullptr;
}

bool TransitionScene::initWithDuration(float duration, Scene* scene) {
    if (!scene) {
        log("Transition: null incoming scene");
        return false;
    }
    if (!Scene::init()) return false;
    // A negative duration becomes 0, which getProgress() reports as 1 and which ends the
    // transition at its first update.
    _duration = std::max(0.0f, duration);
    scene->retain();
    _inScene = scene;
    _outScene = Director::getInstance()->getRunningScene();
    if (!_outScene) {
        // Nothing to leave: an empty scene stands in.
        _outScene = Scene::create();
    }
    // Retained before the same-scene check, so that a failure there still matches the destructor's
    // two releases.
    _outScene->retain();
    if (_outScene == _inScene) {
        log("Transition: the incoming scene is the running one");
        return false;
    }
    return true;
}

TransitionScene::~TransitionScene() {
    if (_inScene) _inScene->release();
    if (_outScene) _outScene->release();
}

float TransitionScene::getProgress() const {
    if (_duration <= 0) return 1;
    return static_cast<float>(std::clamp(_elapsed / _duration, 0.0, 1.0));
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    // Paired with setEnabled(true) in onExit(); without that exit the dispatcher would stay
    // disabled.
    _eventDispatcher->setEnabled(false);
    _outScene->onExitTransitionDidStart();
    _inScene->onEnter();
    scheduleUpdate();
}

void TransitionScene::onExit() {
    Scene::onExit();
    _eventDispatcher->setEnabled(true);
    _outScene->onExit();
    _inScene->onEnterTransitionDidFinish();
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    if (_isSendCleanupToScene) _outScene->cleanup();
}

void TransitionScene::update(float dt) {
    if (_finished) return;
    _elapsed += dt;
    // The tolerance lets a sum of frame times that lands a hair short of the duration finish now
    // instead of a frame later.
    if (_elapsed + kTimeEpsilon >= _duration) finish();
}

void TransitionScene::finish() {
    if (_finished) return;
    _finished = true;
    _elapsed = _duration;
    unscheduleUpdate();
    Director* d = Director::getInstance();
    // Copied before the replacement is requested, because cleanup() consults this flag to decide
    // whether the outgoing scene is cleaned up too.
    _isSendCleanupToScene = d->isSendCleanupToScene();
    d->replaceScene(_inScene);
}

void TransitionScene::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    Scene::visit(renderer, parentTransform, parentFlags);
    _outScene->visit(renderer, parentTransform, parentFlags);
    _inScene->visit(renderer, parentTransform, parentFlags);
}

// ---- fade ----

TransitionFade* TransitionFade::create(float duration, Scene* scene) { return create(duration, scene, Color3B::BLACK); }

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    auto* t = new TransitionFade();
    if (t->initWithDuration(duration, scene, color)) {
        t->autorelease();
        return t;
    }
    delete t;
    return nullptr;
}

bool TransitionFade::initWithDuration(float duration, Scene* scene, const Color3B& color) {
    if (!TransitionScene::initWithDuration(duration, scene)) return false;
    _colorLayer = LayerColor::create(Color4B(color, 0));
    // The layer is not added as a child; it is retained here and drawn by hand in visit().
    _colorLayer->retain();
    return true;
}

TransitionFade::~TransitionFade() {
    if (_colorLayer) _colorLayer->release();
}

void TransitionFade::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    float p = getProgress();
    if (p < 0.5f) {
        _outScene->visit(renderer, parentTransform, parentFlags);
        // Opacity climbs to 255 at the midpoint, where the scenes swap unseen, then falls again:
        // progress 0.25 and 0.75 both give 127.5, rounded to 128. Clamped progress keeps the
        // result within a byte.
        _colorLayer->setOpacity(static_cast<uint8_t>(std::lround(255 * p * 2)));
    } else {
        _inScene->visit(renderer, parentTransform, parentFlags);
        _colorLayer->setOpacity(static_cast<uint8_t>(std::lround(255 * (1 - p) * 2)));
    }
    _colorLayer->visit(renderer, parentTransform, parentFlags);
}

// ---- cross-fade ----

TransitionCrossFade* TransitionCrossFade::create(float duration, Scene* scene) {
    auto* t = new TransitionCrossFade();
    if (t->initWithDuration(duration, scene)) {
        t->autorelease();
        return t;
    }
    delete t;
    return nullptr;
}

void TransitionCrossFade::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    float p = getProgress();
    // Each push needs its pop, or the alpha would carry over into what is drawn next. At progress
    // 0.25 the outgoing scene gets 0.75 and the incoming one 0.25.
    renderer->pushAlpha(1 - p);
    _outScene->visit(renderer, parentTransform, parentFlags);
    renderer->popAlpha();
    renderer->pushAlpha(p);
    _inScene->visit(renderer, parentTransform, parentFlags);
    renderer->popAlpha();
}

}  // namespace engine
