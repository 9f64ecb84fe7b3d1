/*
 * Does the engine's 2D arithmetic with small copyable values that own no resources and share no
 * mutable state. A Rect joins a Vec2 origin with a Size; an AffineTransform maps points through
 * apply(), and applyToRect() maps four corners that way and boxes the result. Two rotation
 * conventions meet here: rotateByAngle() takes radians and turns from the x axis towards the y
 * axis, while rotationClockwise() takes degrees and turns the other way. Named constants are
 * declared inside their type and defined after it, because a class is still incomplete within its
 * own body.
 */
#pragma once
// Points, sizes, rectangles, affine transforms, colours and blend functions.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

constexpr float kPi = 3.14159265358979323846f;
inline float degreesToRadians(float d) { return d * kPi / 180.0f; }
inline float radiansToDegrees(float r) { return r * 180.0f / kPi; }
// The upper bound is applied last, so it wins if lo is greater than hi. A NaN fails both
// comparisons and comes back unchanged.
inline float clampf(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    Vec2 operator-() const { return {-x, -y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    // Exact comparison of floats; use fuzzyEquals() for values that went through arithmetic.
    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2& o) const { return !(*this == o); }

    float length() const { return std::sqrt(x * x + y * y); }
    // Saves the square root, which is enough for comparing lengths: compare with the square of the
    // limit.
    float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    float dot(const Vec2& o) const { return x * o.x + y * o.y; }
    // Positive when o lies on the side of this vector towards which x turns into y: (1, 0) cross
    // (0, 1) is 1, and swapping the operands gives -1.
    float cross(const Vec2& o) const { return x * o.y - y * o.x; }
    // Radians from -pi to pi, measured from the x axis towards the y axis.
    float getAngle() const { return std::atan2(y, x); }
    // A zero vector has no direction and gives (0, 0) instead of a division by zero, so the result
    // is not always of length 1.
    Vec2 getNormalized() const { float l = length(); return l > 0 ? Vec2(x / l, y / l) : Vec2(); }
    // t is not clamped: from (0, 0) to (10, 0), 0.25 gives (2.5, 0) and 1.5 goes past the end to
    // (15, 0).
    Vec2 lerp(const Vec2& to, float t) const { return *this + (to - *this) * t; }
    // Moves the pivot to the origin, rotates, and moves back. (1, 0) turned by pi / 2 about (0, 0)
    // becomes about (0, 1), counter-clockwise with y pointing up.
    Vec2 rotateByAngle(const Vec2& pivot, float radians) const {
        Vec2 d = *this - pivot;
        float c = std::cos(radians), s = std::sin(radians);
        return pivot + Vec2(d.x * c - d.y * s, d.x * s + d.y * c);
    }
    // Compares each axis on its own, so the tolerance is a square, not a circle: with eps 1, (0,
    // 0) equals (1, 1) although they are about 1.41 apart.
    bool fuzzyEquals(const Vec2& o, float eps) const { return std::fabs(x - o.x) <= eps && std::fabs(y - o.y) <= eps; }

    static const Vec2 ZERO;
    // Anchors are fractions of a box with y growing upwards, (0, 0) at the bottom left and (1, 1)
    // at the top right. In a box of 200 by 100, ANCHOR_MIDDLE_TOP is the point (100, 100).
    static const Vec2 ANCHOR_MIDDLE;
    static const Vec2 ANCHOR_BOTTOM_LEFT;
    static const Vec2 ANCHOR_TOP_LEFT;
    static const Vec2 ANCHOR_BOTTOM_RIGHT;
    static const Vec2 ANCHOR_TOP_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_LEFT;
    static const Vec2 ANCHOR_MIDDLE_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_TOP;
    static const Vec2 ANCHOR_MIDDLE_BOTTOM;
};
inline Vec2 operator*(float s, const Vec2& v) { return v * s; }
// inline lets many source files include these definitions without clashing at link time, and
// constexpr sets the values before any dynamic initialisation runs.
inline constexpr Vec2 Vec2::ZERO{0, 0};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
inline constexpr Vec2 Vec2::ANCHOR_BOTTOM_LEFT{0, 0};
inline constexpr Vec2 Vec2::ANCHOR_TOP_LEFT{0, 1};
inline constexpr Vec2 Vec2::ANCHOR_BOTTOM_RIGHT{1, 0};
inline constexpr Vec2 Vec2::ANCHOR_TOP_RIGHT{1, 1};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE_LEFT{0, 0.5f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE_RIGHT{1, 0.5f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE_TOP{0.5f, 1};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE_BOTTOM{0.5f, 0};
using Point = Vec2;

struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    Size operator*(float s) const { return {width * s, height * s}; }
    Size operator/(float s) const { return {width / s, height / s}; }
    Size operator+(const Size& o) const { return {width + o.width, height + o.height}; }
    Size operator-(const Size& o) const { return {width - o.width, height - o.height}; }
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
    static const Size ZERO;
};
inline constexpr Size Size::ZERO{0, 0};

// The origin is the corner with the smallest coordinates, which holds only while width and height
// are not negative; the getters and tests below rely on it.
struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}
    float getMinX() const { return origin.x; }
    float getMidX() const { return origin.x + size.width / 2; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMidY() const { return origin.y + size.height / 2; }
    float getMaxY() const { return origin.y + size.height; }
    bool containsPoint(const Vec2& p) const {
        // All four edges count as inside, so a point on the border shared by two neighbouring
        // rectangles is in both.
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    bool intersectsRect(const Rect& r) const {
        // Tests for a gap on either axis and negates it. Touching counts as intersecting: x ranges
        // 0 to 10 and 10 to 15 have no gap.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() || r.getMaxY() < getMinY());
    }
    // An empty rectangle still contributes its origin: ZERO joined with (5, 5, 2, 2) gives (0, 0,
    // 7, 7). Start an accumulation from the first real rectangle, not from ZERO.
    Rect unionWithRect(const Rect& r) const {
        float x0 = std::min(getMinX(), r.getMinX()), y0 = std::min(getMinY(), r.getMinY());
        float x1 = std::max(getMaxX(), r.getMaxX()), y1 = std::max(getMaxY(), r.getMaxY());
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    bool equals(const Rect& r) const { return origin == r.origin && size == r.size; }
    bool operator==(const Rect& r) const { return equals(r); }
    static const Rect ZERO;
};
inline constexpr Rect Rect::ZERO{0, 0, 0, 0};

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    // The defaults form the identity. The brace initialisers below depend on this member order.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    static constexpr AffineTransform identity() { return AffineTransform{}; }
    Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Leaves out tx and ty, for directions and offsets, which a translation must not change.
    Vec2 applyToVector(const Vec2& v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    // Returns this transform followed by t (t applied after this).
    AffineTransform concat(const AffineTransform& t) const {
        // Order matters: scale(2, 2).concat(translation(10, 0)) takes (1, 0) to (12, 0), while the
        // reverse order takes it to (22, 0).
        return {a * t.a + b * t.c, a * t.b + b * t.d, c * t.a + d * t.c, c * t.b + d * t.d,
                tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
    }
    AffineTransform invert() const {
        float det = a * d - b * c;
        // A transform that flattens the plane, such as scale(0, 1), has no inverse. The caller
        // gets the identity and no other sign of it.
        if (det == 0) return identity();
        float id = 1.0f / det;
        // The translation is undone through the inverted matrix: a scale of 2 with tx 10 has det 4
        // and inverts to a scale of 0.5 with tx -5, which takes 12 back to 1.
        return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
    }
    // Gives the axis-aligned box around the mapped corners, so a rotated rectangle usually gets a
    // larger box. Taking minima and maxima also keeps the size positive under mirroring: scale(-1,
    // 1) takes (0, 0, 10, 5) to (-10, 0, 10, 5).
    Rect applyToRect(const Rect& r) const {
        Vec2 p[4] = {apply({r.getMinX(), r.getMinY()}), apply({r.getMaxX(), r.getMinY()}),
                     apply({r.getMinX(), r.getMaxY()}), apply({r.getMaxX(), r.getMaxY()})};
        float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (auto& q : p) { x0 = std::min(x0, q.x); x1 = std::max(x1, q.x); y0 = std::min(y0, q.y); y1 = std::max(y1, q.y); }
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    static AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Clockwise rotation in degrees (the engine's convention: positive angles turn clockwise).
    static AffineTransform rotationClockwise(float degrees) {
        float r = degreesToRadians(degrees);
        float cs = std::cos(r), sn = std::sin(r);
        // At 90 degrees cs is about 0 and sn is 1, so (1, 0) goes to about (0, -1), clockwise with
        // y pointing up.
        return {cs, -sn, sn, cs, 0, 0};
    }
};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Color3B& o) const { return !(*this == o); }
    static const Color3B WHITE, BLACK, RED, GREEN, BLUE, YELLOW, ORANGE, MAGENTA, GRAY;
};
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color3B Color3B::RED{255, 0, 0};
inline constexpr Color3B Color3B::GREEN{0, 255, 0};
inline constexpr Color3B Color3B::BLUE{0, 0, 255};
inline constexpr Color3B Color3B::YELLOW{255, 255, 0};
inline constexpr Color3B Color3B::ORANGE{255, 127, 0};
inline constexpr Color3B Color3B::MAGENTA{255, 0, 255};
inline constexpr Color3B Color3B::GRAY{166, 166, 166};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Not explicit on purpose of use: a Color3B can be passed where a Color4B is expected and
    // becomes opaque.
    constexpr Color4B(const Color3B& c, uint8_t a_ = 255) : r(c.r), g(c.g), b(c.b), a(a_) {}
    bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color4B& o) const { return !(*this == o); }
    static const Color4B WHITE, BLACK;
};
inline constexpr Color4B Color4B::WHITE{255, 255, 255, 255};
inline constexpr Color4B Color4B::BLACK{0, 0, 0, 255};

struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color4F() = default;
    constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Maps 0..255 to 0..1, so 127 becomes about 0.498. The conversion must be written out, unlike
    // the one from Color3B to Color4B.
    explicit Color4F(const Color4B& c) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}
    explicit Color4F(const Color3B& c, float a_ = 1) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(a_) {}
    bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    static const Color4F WHITE, BLACK, RED, GREEN, BLUE, YELLOW;
};
inline constexpr Color4F Color4F::WHITE{1, 1, 1, 1};
inline constexpr Color4F Color4F::BLACK{0, 0, 0, 1};
inline constexpr Color4F Color4F::RED{1, 0, 0, 1};
inline constexpr Color4F Color4F::GREEN{0, 1, 0, 1};
inline constexpr Color4F Color4F::BLUE{0, 0, 1, 1};
inline constexpr Color4F Color4F::YELLOW{1, 1, 0, 1};

// GL blend factors, with their GL values, so blend functions read as the Parts write them.
enum : uint32_t {
    // GL headers define these same names as macros, so such a header must not come before this one
    // in a source file: the preprocessor would replace the enumerators by numbers.
    GL_ZERO = 0,
    GL_ONE = 1,
    GL_SRC_COLOR = 0x0300,
    GL_ONE_MINUS_SRC_COLOR = 0x0301,
    GL_SRC_ALPHA = 0x0302,
    GL_ONE_MINUS_SRC_ALPHA = 0x0303,
    GL_DST_ALPHA = 0x0304,
    GL_ONE_MINUS_DST_ALPHA = 0x0305,
    GL_DST_COLOR = 0x0306,
    GL_ONE_MINUS_DST_COLOR = 0x0307,
};

// Blending computes source * src + destination * dst. The defaults equal ALPHA_PREMULTIPLIED and
// expect colours already multiplied by their alpha.
struct BlendFunc {
    uint32_t src = GL_ONE;
    uint32_t dst = GL_ONE_MINUS_SRC_ALPHA;
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }
    static const BlendFunc DISABLE, ALPHA_PREMULTIPLIED, ALPHA_NON_PREMULTIPLIED, ADDITIVE;
};
inline constexpr BlendFunc BlendFunc::DISABLE{GL_ONE, GL_ZERO};
inline constexpr BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
// For colours not multiplied by alpha: red (1, 0, 0) at alpha 0.5 over white gives (1, 0.5, 0.5).
// The premultiplied function gives the same from (0.5, 0, 0).
inline constexpr BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
// Keeps the whole destination and adds the source weighted by its alpha, so drawing can brighten
// but not darken.
inline constexpr BlendFunc BlendFunc::ADDITIVE{GL_SRC_ALPHA, GL_ONE};

}  // namespace engine
