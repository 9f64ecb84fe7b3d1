/*
 * Maps between frame pixels and design points. Setting the design size or the frame size goes
 * through updateScale, and the size, origin and point queries read the scales it leaves behind;
 * until a design size is set they work from the frame alone.
 */
#include "engine/GLView.h"

#include <cmath>

namespace engine {

GLView* GLView::create(const std::string& name) {
    return createWithRect(name, Rect(0, 0, kDefaultWidth, kDefaultHeight));
}

GLView* GLView::createWithRect(const std::string& name, const Rect& rect) {
    auto* v = new GLView();
    v->_name = name;
    v->_frameSize = rect.size;
    v->autorelease();
    return v;
}

void GLView::setFrameSize(float width, float height) {
    _frameSize = Size(width, height);
    if (_hasDesign) updateScale();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0 || height <= 0) return;
    _designSize = Size(width, height);
    _policy = policy;
    _hasDesign = true;
    updateScale();
}

void GLView::updateScale() {
    float sx = _frameSize.width / _designSize.width;
    float sy = _frameSize.height / _designSize.height;
    switch (_policy) {
        case ResolutionPolicy::EXACT_FIT: _scaleX = sx; _scaleY = sy; break;
        case ResolutionPolicy::NO_BORDER: _scaleX = _scaleY = std::max(sx, sy); break;
        case ResolutionPolicy::SHOW_ALL: _scaleX = _scaleY = std::min(sx, sy); break;
        case ResolutionPolicy::FIXED_HEIGHT:
            _scaleX = _scaleY = sy;
            // The design width is replaced, not just read: a 1000x640 frame with design height 320
            // gives scale 2 and width 500. Taking off 0.001 before rounding up keeps float noise
            // such as 500.0001 from becoming 501.
            _designSize.width = std::ceil(_frameSize.width / sy - 1e-3f);
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            _scaleX = _scaleY = sx;
            _designSize.height = std::ceil(_frameSize.height / sx - 1e-3f);
            break;
    }
}

Size GLView::getDesignResolutionSize() const { return _hasDesign ? _designSize : _frameSize; }

Size GLView::getVisibleSize() const {
    if (!_hasDesign) return _frameSize;
    if (_policy == ResolutionPolicy::NO_BORDER)
        return Size(_frameSize.width / _scaleX, _frameSize.height / _scaleY);
    return _designSize;
}

// Under NO_BORDER, a 960x640 frame with a 480x480 design gives scale 2, a visible size of 480x320
// and the origin (0, 80).
Vec2 GLView::getVisibleOrigin() const {
    if (!_hasDesign || _policy != ResolutionPolicy::NO_BORDER) return Vec2::ZERO;
    Size v = getVisibleSize();
    return Vec2((_designSize.width - v.width) / 2, (_designSize.height - v.height) / 2);
}

Vec2 GLView::convertFramePointToWorld(const Vec2& p) const {
    if (!_hasDesign) return Vec2(p.x, _frameSize.height - p.y);
    Size design = _designSize;
    // The design rectangle is centred in the frame.
    float offsetX = (_frameSize.width - design.width * _scaleX) / 2;
    // Negative where the design overflows the frame: 640 high with a 480 design at scale 2 gives
    // -160, so the frame's top edge lands at world y 400.
    float offsetY = (_frameSize.height - design.height * _scaleY) / 2;
    float x = (p.x - offsetX) / _scaleX;
    float yFromTop = (p.y - offsetY) / _scaleY;
    return Vec2(x, design.height - yFromTop);
}

}  // namespace engine
