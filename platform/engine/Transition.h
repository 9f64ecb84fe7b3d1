#pragma once
// Scene transitions: a scene that shows the outgoing scene and the incoming one over a duration,
// then hands over to the incoming scene. Use it in place of the new scene:
//   director->replaceScene(TransitionFade::create(1.0f, next));
// While it runs, input is off; the outgoing scene gets onExitTransitionDidStart at its start and
// onExit at its end, the incoming one onEnter at its start and onEnterTransitionDidFinish at its end.
#include "engine/Layer.h"
#include "engine/Scene.h"

namespace engine {

class TransitionScene : public Scene {
public:
    static TransitionScene* create(float duration, Scene* scene);
    bool initWithDuration(float duration, Scene* scene);
    ~TransitionScene() override;

    Scene* getInScene() const { return _inScene; }
    Scene* getOutScene() const { return _outScene; }
    float getDuration() const { return _duration; }
    // Progress 0..1 of the time run so far.
    float getProgress() const;

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void update(float dt) override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) override;

    // Ends the transition: the incoming scene replaces it.
    void finish();

protected:
    Scene* _inScene = nullptr;   // retained
    Scene* _outScene = nullptr;  // retained
    float _duration = 0;
    double _elapsed = 0;
    bool _finished = false;
    bool _isSendCleanupToScene = false;
};

// The outgoing scene fades to a colour (black by default), then the incoming one fades in from it.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene);
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color);
    bool initWithDuration(float duration, Scene* scene, const Color3B& color);
    ~TransitionFade() override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) override;

private:
    LayerColor* _colorLayer = nullptr;  // retained
};

// The outgoing scene fades out while the incoming one fades in over it.
class TransitionCrossFade : public TransitionScene {
public:
    static TransitionCrossFade* create(float duration, Scene* scene);
    void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) override;
};

}  // namespace engine
