#pragma once
// Layers: full-window nodes that can take touches and keys, and the colour layer.
#include <vector>

#include "engine/Event.h"
#include "engine/Node.h"

namespace engine {

class Layer : public Node {
public:
    enum class TouchMode { ALL_AT_ONCE, ONE_BY_ONE };

    static Layer* create();
    bool init() override;
    ~Layer() override;

    // Touch handling through the virtual handlers below, ordered by the layer's place in the
    // scene graph. Multi-touch (all at once) is the default mode.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    virtual void setTouchMode(TouchMode mode);
    TouchMode getTouchMode() const { return _touchMode; }
    // One-by-one mode: whether a claimed touch is kept from the listeners below.
    virtual void setSwallowsTouches(bool swallows);
    bool isSwallowsTouches() const { return _swallowsTouches; }

    // Keys (the back key) through onKeyPressed / onKeyReleased.
    virtual void setKeyboardEnabled(bool enabled);
    void setKeypadEnabled(bool enabled) { setKeyboardEnabled(enabled); }
    bool isKeyboardEnabled() const { return _keyboardEnabled; }

    // One-by-one handlers; onTouchBegan returns whether the layer claims the touch (default: no).
    virtual bool onTouchBegan(Touch* touch, Event* event) { return false; }
    virtual void onTouchMoved(Touch* touch, Event* event) {}
    virtual void onTouchEnded(Touch* touch, Event* event) {}
    virtual void onTouchCancelled(Touch* touch, Event* event) {}
    // All-at-once handlers.
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event) {}
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event) {}
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event) {}
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event) {}
    virtual void onKeyPressed(KeyCode key, Event* event) {}
    virtual void onKeyReleased(KeyCode key, Event* event) {}

protected:
    void installTouchListener();
    void removeTouchListener();

    bool _touchEnabled = false;
    bool _keyboardEnabled = false;
    bool _swallowsTouches = true;
    TouchMode _touchMode = TouchMode::ALL_AT_ONCE;
    EventListener* _touchListener = nullptr;        // retained
    EventListenerKeyboard* _keyboardListener = nullptr;  // retained
};

// A rectangle of one colour (opacity from the colour's alpha); window-sized unless told otherwise.
class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    bool initWithColor(const Color4B& color);
    bool initWithColor(const Color4B& color, float width, float height);

    void changeWidth(float w) { setContentSize(Size(w, _contentSize.height)); }
    void changeHeight(float h) { setContentSize(Size(_contentSize.width, h)); }
    void changeWidthAndHeight(float w, float h) { setContentSize(Size(w, h)); }
    void setBlendFunc(const BlendFunc& blend) { _blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
};

}  // namespace engine
