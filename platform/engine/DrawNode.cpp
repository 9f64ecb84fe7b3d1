/*
 * Stores shapes in node space and turns them into draw commands each time the node is drawn. The
 * draw methods only append to the list, so shapes come out in the order they were added.
 * Transform, node colour and opacity are applied in draw(), which leaves the stored shapes
 * untouched; moving or fading the node therefore needs no redrawing of shapes.
 */
#include "engine/DrawNode.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Renderer.h"

namespace engine {

namespace {
// Clamps, then rounds to nearest by adding a half before the cast cuts off the fraction: 0.5 gives
// 127.5 + 0.5 = 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(clampf(v, 0, 1) * 255.0f + 0.5f); }

// How much the transform scales lengths (the square root of its area factor).
float lengthScale(const AffineTransform& t) { return std::sqrt(std::fabs(t.a * t.d - t.b * t.c)); }
}  // namespace

DrawNode* DrawNode::create() { return createObject<DrawNode>(); }

bool DrawNode::init() {
    if (!Node::init()) return false;
    return true;
}

void DrawNode::drawDot(const Vec2& position, float radius, const Color4F& color) {
    Shape s;
    s.kind = Shape::Kind::DOT;
    s.points = {position};
    s.radius = radius;
    s.color = color;
    _shapes.push_back(std::move(s));
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    Shape s;
    s.kind = Shape::Kind::SEGMENT;
    s.points = {from, to};
    s.radius = radius;
    s.color = color;
    _shapes.push_back(std::move(s));
}

void DrawNode::drawPolygon(const Vec2* vertices, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    if (!vertices || count < 3) {
        log("DrawNode: a polygon needs at least 3 points; ignored");
        return;
    }
    Shape s;
    s.kind = Shape::Kind::POLYGON;
    s.points.assign(vertices, vertices + count);
    // A negative width counts as no border, and without a border its colour is stored as fully
    // transparent.
    s.radius = std::max(borderWidth, 0.0f);
    s.color = fillColor;
    s.borderColor = s.radius > 0 ? borderColor : Color4F(0, 0, 0, 0);
    _shapes.push_back(std::move(s));
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    // The corners go round the outline; listing them in another order would make the edges cross.
    Vec2 pts[4] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    drawPolygon(pts, 4, Color4F(0, 0, 0, 0), 1, color);
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    Vec2 pts[4] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    drawPolygon(pts, 4, color, 0, Color4F(0, 0, 0, 0));
}

void DrawNode::clear() { _shapes.clear(); }

void DrawNode::draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) {
    if (_shapes.empty()) return;
    const Color3B nodeColor = displayedColorForDraw();
    const float nodeOpacity = displayedOpacityForDraw() / 255.0f;
    const float scale = lengthScale(transform);
    // Multiplies the shape's 0..1 channels by the node's 0..255 colour and by its opacity. An
    // alpha of 0.5 on a node with opacity 128 gives about 0.251, stored as 64.
    auto tint = [&](const Color4F& c) {
        return Color4B(toByte(c.r * nodeColor.r / 255.0f), toByte(c.g * nodeColor.g / 255.0f),
                       toByte(c.b * nodeColor.b / 255.0f), toByte(c.a * nodeOpacity));
    };
    for (const Shape& s : _shapes) {
        DrawCommand& c = renderer->addCommand(DrawCommand::Type::Custom, this, "DrawNode");
        switch (s.kind) {
            case Shape::Kind::DOT: c.shape = "dot"; break;
            case Shape::Kind::SEGMENT: c.shape = "segment"; break;
            case Shape::Kind::POLYGON: c.shape = "polygon"; break;
        }
        c.vertices.reserve(s.points.size());
        for (const Vec2& p : s.points) c.vertices.push_back(transform.apply(p));
        c.lineWidth = s.radius * scale;
        Color4B fill = tint(s.color);
        c.color = Color3B(fill.r, fill.g, fill.b);
        c.opacity = fill.a;
        c.borderColor = tint(s.borderColor);
        c.blend = _blendFunc;
        // Bounds: the points, grown by the radius (a polygon's border lies half outside).
        float pad = s.kind == Shape::Kind::POLYGON ? c.lineWidth / 2 : c.lineWidth;
        // Reading the first vertex is valid because a dot stores one point, a segment two and a
        // polygon at least three.
        float x0 = c.vertices[0].x, x1 = x0, y0 = c.vertices[0].y, y1 = y0;
        for (const Vec2& p : c.vertices) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        // A dot at (10, 20) with radius 3, under a plain scale of 2, has its centre at (20, 40)
        // and a pad of 6, so its bounds start at (14, 34) and measure 12 by 12.
        c.bounds = Rect(x0 - pad, y0 - pad, x1 - x0 + 2 * pad, y1 - y0 + 2 * pad);
        // The corners are those of the upright bounding box, even when the node is rotated; the
        // exact outline is in the vertices.
        c.corners[0] = Vec2(c.bounds.getMinX(), c.bounds.getMinY());
        c.corners[1] = Vec2(c.bounds.getMaxX(), c.bounds.getMinY());
        c.corners[2] = Vec2(c.bounds.getMaxX(), c.bounds.getMaxY());
        c.corners[3] = Vec2(c.bounds.getMinX(), c.bounds.getMaxY());
    }
}

}  // namespace engine
