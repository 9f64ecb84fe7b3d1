#pragma once
// The window, headless: its name, its frame size in pixels and the design resolution the scenes
// are laid out against. Without a design resolution the window size in points is the frame size.
#include <string>

#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace engine {

enum class ResolutionPolicy {
    EXACT_FIT,     // the design size stretched to the frame (both ratios)
    NO_BORDER,     // the larger ratio; parts of the design size fall outside the frame
    SHOW_ALL,      // the smaller ratio; the whole design size is visible
    FIXED_HEIGHT,  // the design height kept; the width follows the frame's aspect
    FIXED_WIDTH,   // the design width kept; the height follows the frame's aspect
};

class GLView : public Ref {
public:
    static constexpr float kDefaultWidth = 960;
    static constexpr float kDefaultHeight = 640;

    static GLView* create(const std::string& name);
    static GLView* createWithRect(const std::string& name, const Rect& rect);

    const std::string& getViewName() const { return _name; }
    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return _frameSize; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The design size in force (the frame size while none is set).
    Size getDesignResolutionSize() const;
    ResolutionPolicy getResolutionPolicy() const { return _policy; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    // A point of the frame (pixels, origin at the top left) in world points.
    Vec2 convertFramePointToWorld(const Vec2& framePoint) const;

private:
    GLView() = default;
    void updateScale();
    std::string _name;
    Size _frameSize{kDefaultWidth, kDefaultHeight};
    Size _designSize;
    bool _hasDesign = false;
    ResolutionPolicy _policy = ResolutionPolicy::SHOW_ALL;
    float _scaleX = 1, _scaleY = 1;
};

}  // namespace engine
