#pragma once
// Shapes drawn in the node's own space: dots, segments with a radius, polygons (filled, with an
// optional border), rectangles. What is drawn stays until clear(). Each shape becomes one Custom
// command (kind "DrawNode") in the draw record, with its shape ("dot", "segment", "polygon"), its
// points in world coordinates, its radius or border width in world points, and its colours (the
// shape's colour times the node's displayed colour and opacity): `color` and `opacity` are a dot's
// or segment's colour and a polygon's fill (opacity 0 for an outline), `borderColor` a polygon's
// border.
#include <vector>

#include "engine/Node.h"

namespace engine {

class DrawNode : public Node {
public:
    struct Shape {
        enum class Kind { DOT, SEGMENT, POLYGON };
        Kind kind = Kind::DOT;
        std::vector<Vec2> points;  // node space: the centre, the two ends, or the outline
        float radius = 0;          // dot and segment radius; polygon border width
        Color4F color;             // fill (the dot's or segment's colour)
        Color4F borderColor{0, 0, 0, 0};
    };

    static DrawNode* create();
    bool init() override;

    void drawDot(const Vec2& position, float radius, const Color4F& color);
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    // A polygon of count points (fewer than 3 are ignored); borderWidth 0 draws no border.
    void drawPolygon(const Vec2* vertices, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawPolygon(const std::vector<Vec2>& vertices, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor) {
        drawPolygon(vertices.data(), static_cast<int>(vertices.size()), fillColor, borderWidth, borderColor);
    }
    // The outline of the rectangle between two corners (a 1-point border, no fill).
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void clear();

    const std::vector<Shape>& getShapes() const { return _shapes; }
    size_t getShapeCount() const { return _shapes.size(); }

    void setBlendFunc(const BlendFunc& blend) { _blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

private:
    std::vector<Shape> _shapes;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
};

}  // namespace engine
