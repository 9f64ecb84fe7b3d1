/*
 * Draws a list of draw commands into a Canvas of packed premultiplied RGBA pixels, on the CPU.
 * renderCommands walks the commands of one target, keeps the clip stack and passes quads and
 * shapes to draw, which builds a Path (where) and a Paint (which colour); fillPath scans the path
 * into pixel runs, and paintSpan samples and blends them. Text is first laid out into a cached
 * bitmap and then drawn like a texture. Impl holds the caches and the state of the frame in
 * progress, so a render texture met in a frame is drawn by a nested renderCommands that puts the
 * outer state back.
 */
#include "engine/SoftwareRenderer.h"
#include "engine/FntParser.h"
#include "engine/Utf8.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Numbers.h"
#include "engine/PlaceholderManifest.h"
#include "engine/RenderTexture.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace engine {

// ============================================================================================
// Pixel arithmetic on packed premultiplied RGBA (R in the low byte).
// ============================================================================================

namespace {

// The per-pixel helpers must inline into the span loops.
#define SR_INLINE inline __attribute__((always_inline))

// The arguments must already be in 0..255: nothing is masked, so a larger value would spill into
// the next channel.
SR_INLINE uint32_t pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | (g << 8) | (b << 16) | (a << 24); }
SR_INLINE uint32_t chR(uint32_t c) { return c & 0xFF; }
SR_INLINE uint32_t chG(uint32_t c) { return (c >> 8) & 0xFF; }
SR_INLINE uint32_t chB(uint32_t c) { return (c >> 16) & 0xFF; }
SR_INLINE uint32_t chA(uint32_t c) { return c >> 24; }

// x / 255, rounded, for x in 0..255*255.
SR_INLINE uint32_t div255(uint32_t x) {
    // Adding half the divisor first rounds to nearest, and x + (x >> 8) stands in for a division.
    // For 255 * 128 = 32640: 32768 + 128 = 32896, and 32896 >> 8 = 128.
    x += 128;
    return (x + (x >> 8)) >> 8;
}
// The same on two 16-bit lanes (0x00XX00XX layout after the multiply).
SR_INLINE uint32_t div255x2(uint32_t x) {
    // A lane holds at most 255 * 255 + 128 = 65153, and the next sum adds at most 254, so no carry
    // reaches the neighbouring lane.
    x += 0x00800080u;
    return ((x + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}
// Every channel times f / 255.
SR_INLINE uint32_t scale(uint32_t c, uint32_t f) {
    // Two channels share one multiply: red and blue here, green and alpha after a shift down. f
    // must not exceed 255, or the lanes overflow into each other.
    uint32_t rb = div255x2((c & 0x00FF00FFu) * f);
    uint32_t ag = div255x2(((c >> 8) & 0x00FF00FFu) * f);
    return rb | (ag << 8);
}
// Channel by channel product / 255.
SR_INLINE uint32_t mul(uint32_t c, uint32_t m) {
    return pack(div255(chR(c) * chR(m)), div255(chG(c) * chG(m)), div255(chB(c) * chB(m)), div255(chA(c) * chA(m)));
}
// Channel by channel sum, saturated.
SR_INLINE uint32_t addSat(uint32_t d, uint32_t s) {
    // With two channels 16 bits apart, a sum of up to 510 sets bit 8 of its own lane and leaves
    // the other lane alone.
    uint32_t rb = (d & 0x00FF00FFu) + (s & 0x00FF00FFu);
    uint32_t ag = ((d >> 8) & 0x00FF00FFu) + ((s >> 8) & 0x00FF00FFu);
    // The overflow bits become full channels: 200 + 100 = 300 is 0x12C, its bit 0x100 less 0x001
    // gives 0xFF, and OR with the sum, masked, yields 255.
    uint32_t orb = rb & 0x01000100u, oag = ag & 0x01000100u;
    rb = (rb | (orb - (orb >> 8))) & 0x00FF00FFu;
    ag = (ag | (oag - (oag >> 8))) & 0x00FF00FFu;
    return rb | (ag << 8);
}
// Linear mix of two colours, f in 0..256 (weight of b).
SR_INLINE uint32_t lerp(uint32_t a, uint32_t b, uint32_t f) {
    // The weights sum to 256, so a lane reaches at most 255 * 256 = 65280 and the shift by 8
    // divides exactly. f = 0 returns a unchanged, f = 256 returns b.
    uint32_t g = 256 - f;
    uint32_t rb = ((((a & 0x00FF00FFu) * g) + ((b & 0x00FF00FFu) * f)) >> 8) & 0x00FF00FFu;
    uint32_t ag = (((((a >> 8) & 0x00FF00FFu) * g) + (((b >> 8) & 0x00FF00FFu) * f)) >> 8) & 0x00FF00FFu;
    return rb | (ag << 8);
}
// Colour channels are scaled by alpha and alpha is kept, so no channel exceeds the alpha: 255 at
// alpha 128 is stored as 128. OverBlend depends on that.
inline uint32_t premultiplied(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return pack(div255(uint32_t(r) * a), div255(uint32_t(g) * a), div255(uint32_t(b) * a), a);
}
inline uint32_t premultiplied(const Color4B& c) { return premultiplied(c.r, c.g, c.b, c.a); }
// Undoes the premultiplication. At alpha 0 the colour is gone, so transparent black comes back; at
// low alpha the result is coarse because few levels were stored.
inline Color4B straight(uint32_t c) {
    uint32_t a = chA(c);
    if (a == 0) return Color4B(0, 0, 0, 0);
    if (a == 255) return Color4B(uint8_t(chR(c)), uint8_t(chG(c)), uint8_t(chB(c)), 255);
    // Half of a is added to round to nearest: v = 64 at a = 128 gives (16320 + 64) / 128 = 128.
    // The limit at 255 matters after additive or generic blending, which may leave a channel above
    // its alpha.
    auto un = [a](uint32_t v) { return uint8_t(std::min<uint32_t>(255, (v * 255 + a / 2) / a)); };
    return Color4B(un(chR(c)), un(chG(c)), un(chB(c)), uint8_t(a));
}


// n line feeds give n + 1 lines: an empty text is one empty line, and a trailing line feed adds an
// empty last line, which counts for the block's height.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Keeps the trailing slash, so a file name can be appended directly; a path without a slash gives
// an empty directory.
std::string dirName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The keys are remembered for the whole process, so a message met in each frame is logged a single
// time. The format must take exactly one string.
void logOnce(const std::string& key, const char* format, const std::string& arg) {
    static std::set<std::string> reported;
    if (reported.insert(key).second) log(format, arg.c_str());
}

// ---- textures ----

// Premultiplied RGBA texels, rows from the top.
struct Tex {
    // Row y starts at index y * w, without padding between the rows, so px holds w * h entries.
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    size_t bytes() const { return px.size() * 4; }
};

// Reads w * h * 4 bytes from rgba, so the caller checks the size beforehand. Straight colours are
// multiplied by their alpha; premultiplied ones are only packed.
std::shared_ptr<Tex> texFromStraight(const uint8_t* rgba, int w, int h, bool alreadyPremultiplied) {
    auto t = std::make_shared<Tex>();
    t->w = w;
    t->h = h;
    t->px.resize(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < t->px.size(); ++i) {
        const uint8_t* p = rgba + i * 4;
        t->px[i] = alreadyPremultiplied ? pack(p[0], p[1], p[2], p[3]) : premultiplied(p[0], p[1], p[2], p[3]);
    }
    return t;
}

// ---- integer rectangles (half-open) ----

struct IRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Disjoint rectangles intersect to one whose ends are swapped, hence the test with >= instead
    // of equality.
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    IRect intersect(const IRect& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
};


// Limits the value before the cast, since converting a double outside the range of int is
// undefined behaviour.
inline int clampToInt(double v, int lo, int hi) {
    if (!(v > lo)) return lo;  // also NaN
    if (v > hi) return hi;
    return static_cast<int>(v);
}

// ---- polygon scan conversion (pixel space, y down, non-zero winding, sampled at pixel centres) ----

struct Edge {
    // One non-horizontal side of a contour, stored from its upper to its lower end. dir keeps the
    // way the contour ran along it, +1 down the picture and -1 up, which the winding count needs.
    float yTop, yBottom, xAtTop, dxdy;
    int dir;
};

struct Crossing {
    float x;
    int dir;
};

// Collects the edges of one or more contours, then scans them together, so overlapping contours in
// one path paint a pixel once per scan.
class Path {
public:
    void clear() { _edges.clear(); }
    bool empty() const { return _edges.empty(); }
    // A closed contour. With `positive` the contour is first turned to one orientation, so that
    // contours added that way unite instead of cutting holes.
    void addContour(const Vec2* pts, size_t n, bool positive = false) {
        if (n < 3) return;
        bool reverse = false;
        if (positive) {
            // The shoelace sum, twice the signed area; its sign tells which way the contour turns.
            double area = 0;
            for (size_t i = 0; i < n; ++i) {
                const Vec2& a = pts[i];
                const Vec2& b = pts[(i + 1) % n];
                area += double(a.x) * b.y - double(b.x) * a.y;
            }
            reverse = area < 0;
        }
        for (size_t i = 0; i < n; ++i) {
            Vec2 a = pts[i], b = pts[(i + 1) % n];
            if (reverse) std::swap(a, b);
            // An edge with an infinite or NaN end is left out, so it cannot spoil the row range or
            // the sorting of crossings.
            if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) continue;
            // A horizontal edge is met by no row centre under the half-open test in scan, and its
            // slope below would divide by zero.
            if (a.y == b.y) continue;
            Edge e;
            e.dir = b.y > a.y ? 1 : -1;
            const Vec2& top = a.y < b.y ? a : b;
            const Vec2& bot = a.y < b.y ? b : a;
            e.yTop = top.y;
            e.yBottom = bot.y;
            e.xAtTop = top.x;
            // The change of x per pixel row; scan multiplies it by the distance from the top end
            // instead of adding it up, so errors do not grow down a long edge.
            e.dxdy = (bot.x - top.x) / (bot.y - top.y);
            _edges.push_back(e);
        }
    }
    void addContour(const std::vector<Vec2>& pts, bool positive = false) { addContour(pts.data(), pts.size(), positive); }

    // fn(y, x0, x1) for every run [x0, x1) of covered pixels of row y inside clip.
    template <typename Fn>
    void scan(const IRect& clip, Fn&& fn) const {
        if (_edges.empty() || clip.empty()) return;
        float ymin = _edges[0].yTop, ymax = _edges[0].yBottom;
        for (const Edge& e : _edges) {
            ymin = std::min(ymin, e.yTop);
            ymax = std::max(ymax, e.yBottom);
        }
        // The first row whose centre is not above the shape: for ymin = 2.3, ceil(1.8) = 2 with
        // centre 2.5, and for ymin = 2.7 it is row 3. The end row uses the same rounding and is
        // excluded.
        int yStart = clampToInt(std::ceil(double(ymin) - 0.5), clip.y0, clip.y1);
        int yEnd = clampToInt(std::ceil(double(ymax) - 0.5), clip.y0, clip.y1);
        // A buffer reused between rows and scans to avoid allocations. It is walked while fn runs,
        // so fn must not scan the same path.
        std::vector<Crossing>& xs = _crossings;
        for (int y = yStart; y < yEnd; ++y) {
            float yc = static_cast<float>(y) + 0.5f;
            xs.clear();
            // The top end counts and the bottom end does not, so a corner shared by two edges that
            // continue downwards gives one crossing, not two.
            for (const Edge& e : _edges)
                if (e.yTop <= yc && yc < e.yBottom) xs.push_back({e.xAtTop + (yc - e.yTop) * e.dxdy, e.dir});
            if (xs.size() < 2) continue;
            // A convex shape crosses a row twice, so for a handful of crossings an insertion sort
            // does without the general sort.
            if (xs.size() <= 8) {
                for (size_t i = 1; i < xs.size(); ++i)
                    for (size_t j = i; j > 0 && xs[j].x < xs[j - 1].x; --j) std::swap(xs[j], xs[j - 1]);
            } else {
                std::sort(xs.begin(), xs.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
            }
            // A run starts where the count leaves zero and ends where it returns to zero. Contours
            // turning the same way therefore unite, while one turning the other way inside cuts a
            // hole.
            int winding = 0;
            float start = 0;
            for (const Crossing& c : xs) {
                int before = winding;
                winding += c.dir;
                if (before == 0 && winding != 0) {
                    start = c.x;
                } else if (before != 0 && winding == 0) {
                    // A pixel belongs to the run when its centre lies in [start, end): 1.2 to 4.6
                    // covers pixels 1 to 4. Two shapes that meet at the same x neither overlap nor
                    // leave a gap.
                    int xa = clampToInt(std::ceil(double(start) - 0.5), clip.x0, clip.x1);
                    int xb = clampToInt(std::ceil(double(c.x) - 0.5), clip.x0, clip.x1);
                    if (xa < xb) fn(y, xa, xb);
                }
            }
        }
    }

private:
    std::vector<Edge> _edges;
    // Mutable because scan is const and uses this as scratch space; it carries nothing from one
    // call to the next.
    mutable std::vector<Crossing> _crossings;
};

// ---- paints ----

enum class BlendMode { Over, Add, Replace, Generic };

// Sorts a blend function into one of the modes with a fast integer blender; other combinations go
// through the per-channel float arithmetic of GenericBlend.
BlendMode classify(const BlendFunc& f) {
    // Sources are premultiplied: a GL_SRC_ALPHA source factor is already applied.
    bool one = f.src == GL_ONE || f.src == GL_SRC_ALPHA;
    if (one && f.dst == GL_ONE_MINUS_SRC_ALPHA) return BlendMode::Over;
    if (one && f.dst == GL_ONE) return BlendMode::Add;
    if (one && f.dst == GL_ZERO) return BlendMode::Replace;
    return BlendMode::Generic;
}

// What to put on the covered pixels. The default colour, opaque white, leaves texels as they are.
struct Paint {
    enum class Kind { Solid, Nearest, Bilinear };
    Kind kind = Kind::Solid;
    // Solid: the premultiplied colour. Textured: the premultiplied modulation of the texels.
    uint32_t color = 0xFFFFFFFFu;
    // Borrowed, not owned: the texels must stay alive until fillPath returns.
    const Tex* tex = nullptr;
    // The texel (u, v) at the pixel centre (x + 0.5, y + 0.5): u = ua x + ub y + uc, v likewise.
    double ua = 0, ub = 0, uc = 0, va = 0, vb = 0, vc = 0;
    // The texels that may be sampled (inclusive).
    int rx0 = 0, ry0 = 0, rx1 = 0, ry1 = 0;
    // The spans branch on mode, and GenericBlend reads blend, so the two must agree; setBlend
    // changes them together.
    BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED;
    BlendMode mode = BlendMode::Over;

    void setBlend(const BlendFunc& f) {
        blend = f;
        mode = classify(f);
    }
};

// Points the paint's texture mapping through three pixel points and their texels; false when
// the points do not span an area.
bool mapTexture(Paint& paint, const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& t0, const Vec2& t1,
                const Vec2& t2) {
    // The two sides leaving p0 form a basis. Each pixel is expressed in shares of these sides, and
    // the same shares of the texel sides give its texel.
    double e1x = double(p1.x) - p0.x, e1y = double(p1.y) - p0.y;
    double e2x = double(p2.x) - p0.x, e2y = double(p2.y) - p0.y;
    double det = e1x * e2y - e2x * e1y;
    // The determinant is the signed area of the parallelogram. Near zero there is no inverse, and
    // the divisions below would give huge or infinite steps.
    if (!std::isfinite(det) || std::fabs(det) < 1e-9) return false;
    // The share along p0 to p1 is sa * x + sb * y + sc: 0 at p0, 1 at p1 and 0 at p2. The ta, tb,
    // tc terms do the same for the side to p2.
    double sa = e2y / det, sb = -e2x / det, sc = -(p0.x * sa + p0.y * sb);
    double ta = -e1y / det, tb = e1x / det, tc = -(p0.x * ta + p0.y * tb);
    double d1u = double(t1.x) - t0.x, d2u = double(t2.x) - t0.x;
    double d1v = double(t1.y) - t0.y, d2v = double(t2.y) - t0.y;
    // A quad 10 pixels wide that shows 20 texels gets ua = 20 * 0.1 = 2, two texels per pixel.
    paint.ua = d1u * sa + d2u * ta;
    paint.ub = d1u * sb + d2u * tb;
    paint.uc = t0.x + d1u * sc + d2u * tc;
    paint.va = d1v * sa + d2v * ta;
    paint.vb = d1v * sb + d2v * tb;
    paint.vc = t0.y + d1v * sc + d2v * tc;
    // Pixel-aligned one to one (straight or turned by a right angle): exact texels, else bilinear.
    auto near = [](double v, double to) { return std::fabs(v - to) < 1e-4; };
    // The sign is ignored so that mirrored pictures, which step by -1, count as one to one as
    // well.
    auto unit = [&](double v) { return near(std::fabs(v), 1); };
    bool aligned = (unit(paint.ua) && near(paint.ub, 0) && near(paint.va, 0) && unit(paint.vb)) ||
                   (near(paint.ua, 0) && unit(paint.ub) && unit(paint.va) && near(paint.vb, 0));
    // The steps are tested but not the offset: an unscaled picture at a fractional position also
    // gets whole texels and stays sharp.
    paint.kind = aligned ? Paint::Kind::Nearest : Paint::Kind::Bilinear;
    return true;
}

// ---- samplers: next() gives the premultiplied source colour of the next pixel of a span ----

inline int64_t toFixed(double v) {
    // The limit keeps the product within 64 bits: 1e12 * 65536 is about 6.6e16.
    v = std::clamp(v, -1e12, 1e12);
    return static_cast<int64_t>(std::llround(v * 65536.0));
}

// Has the same start and next as the textured samplers, so runSpan can take it as one of them.
struct SolidSampler {
    uint32_t c;
    void start(int, int) {}
    SR_INLINE uint32_t next() const { return c; }
};

// Pixel-aligned one to one: whole texel steps.
struct NearestSampler {
    const Paint& p;
    const uint32_t* px;
    int stride;
    // dix and diy are the steps for one pixel to the right. In the mappings mapTexture calls
    // aligned, one is 1 or -1 and the other 0.
    int ix = 0, iy = 0, dix, diy;
    // Copies: the pixel stores of a span could otherwise alias them.
    int rx0, ry0, rx1, ry1;
    explicit NearestSampler(const Paint& paint)
        : p(paint), px(paint.tex->px.data()), stride(paint.tex->w),
          dix(static_cast<int>(std::lround(paint.ua))), diy(static_cast<int>(std::lround(paint.va))),
          rx0(paint.rx0), ry0(paint.ry0), rx1(paint.rx1), ry1(paint.ry1) {}
    // Recomputed from the mapping for each span, so no stepping error is carried from row to row.
    void start(int x, int y) {
        double fx = x + 0.5, fy = y + 0.5;
        // A hair off exact texel borders, so that pixel-aligned copies pick the same texel always.
        ix = clampToInt(std::floor(p.ua * fx + p.ub * fy + p.uc + 1e-3), INT32_MIN / 2, INT32_MAX / 2);
        iy = clampToInt(std::floor(p.va * fx + p.vb * fy + p.vc + 1e-3), INT32_MIN / 2, INT32_MAX / 2);
    }
    SR_INLINE uint32_t next() {
        // Outside the permitted rectangle the border texel repeats, so neighbours in a shared
        // atlas do not show at the edges of a picture.
        int cx = std::clamp(ix, rx0, rx1), cy = std::clamp(iy, ry0, ry1);
        ix += dix;
        iy += diy;
        return px[static_cast<size_t>(cy) * stride + cx];
    }
};

// Mixes the four texels around a position kept in 16.16 fixed point, with 8-bit weights. This
// scalar form also handles regions one texel wide or high.
struct BilinearSampler {
    const Paint& p;
    const uint32_t* px;
    int stride;
    int64_t u = 0, v = 0, du, dv;
    explicit BilinearSampler(const Paint& paint)
        : p(paint), px(paint.tex->px.data()), stride(paint.tex->w), du(toFixed(paint.ua)), dv(toFixed(paint.va)) {}
    void start(int x, int y) {
        double fx = x + 0.5, fy = y + 0.5;
        // Texel centres lie at half positions, so the shift by 0.5 makes the whole part name the
        // left neighbour: u = 3.5 becomes 3.0, texel 3 with no share of texel 4.
        u = toFixed(p.ua * fx + p.ub * fy + p.uc - 0.5);
        v = toFixed(p.va * fx + p.vb * fy + p.vc - 0.5);
    }
    SR_INLINE uint32_t next() {
        // The shift rounds down for negative positions too, so -0.25 falls in cell -1 and not in
        // cell 0.
        int64_t iu = std::clamp<int64_t>(u >> 16, INT32_MIN / 2, INT32_MAX / 2);
        int64_t iv = std::clamp<int64_t>(v >> 16, INT32_MIN / 2, INT32_MAX / 2);
        // The top 8 of the 16 fraction bits, 0..255, as the weight of the right and the lower
        // neighbour.
        uint32_t fx = static_cast<uint32_t>((u >> 8) & 0xFF), fy = static_cast<uint32_t>((v >> 8) & 0xFF);
        u += du;
        v += dv;
        // Both neighbours are limited separately. At the last texel they become the same one, and
        // the mix returns it unchanged.
        int x0 = std::clamp(static_cast<int>(iu), p.rx0, p.rx1), x1 = std::clamp(static_cast<int>(iu) + 1, p.rx0, p.rx1);
        int y0 = std::clamp(static_cast<int>(iv), p.ry0, p.ry1), y1 = std::clamp(static_cast<int>(iv) + 1, p.ry0, p.ry1);
        const uint32_t* r0 = px + static_cast<size_t>(y0) * stride;
        const uint32_t* r1 = px + static_cast<size_t>(y1) * stride;
        return lerp(lerp(r0[x0], r0[x1], fx), lerp(r1[x0], r1[x1], fx), fy);
    }
};

// Fades a sampler by one factor; it serves white at partial opacity, where the four channels of
// the modulation are equal.
template <class S>
struct AlphaMod {
    S s;
    uint32_t a;
    void start(int x, int y) { s.start(x, y); }
    SR_INLINE uint32_t next() { return scale(s.next(), a); }
};

// Multiplies by a premultiplied colour channel by channel, for tinted textures.
template <class S>
struct ColorMod {
    S s;
    uint32_t m;
    void start(int x, int y) { s.start(x, y); }
    SR_INLINE uint32_t next() { return mul(s.next(), m); }
};

// ---- blenders ----

struct OverBlend {
    SR_INLINE void operator()(uint32_t& d, uint32_t s) const {
        // The source plus what its alpha leaves of the destination. The packed add has no carry
        // because a premultiplied channel is at most a, and the scaled destination channel at most
        // 255 - a.
        uint32_t a = s >> 24;
        if (a == 255) d = s;
        else if (s) d = s + scale(d, 255 - a);
    }
};
// Clear sources are skipped as they add nothing; alpha is summed and saturated like the colours.
struct AddBlend {
    SR_INLINE void operator()(uint32_t& d, uint32_t s) const {
        if (s) d = addSat(d, s);
    }
};
// Writes clear sources too, so it can erase what was there.
struct ReplaceBlend {
    SR_INLINE void operator()(uint32_t& d, uint32_t s) const { d = s; }
};
struct GenericBlend {
    BlendFunc f;
    // Gives the factor for channel ch as a fraction. isSource matters because the source colour
    // already contains its alpha.
    static float factor(uint32_t g, int ch, const float* s, const float* d, bool isSource) {
        switch (g) {
            case GL_ZERO: return 0;
            case GL_ONE: return 1;
            case GL_SRC_COLOR: return s[ch];
            case GL_ONE_MINUS_SRC_COLOR: return 1 - s[ch];
            // As a source factor the alpha is already in the premultiplied colour; applying it
            // again would darken translucent pixels twice.
            case GL_SRC_ALPHA: return isSource ? 1 : s[3];
            case GL_ONE_MINUS_SRC_ALPHA: return 1 - s[3];
            case GL_DST_ALPHA: return d[3];
            case GL_ONE_MINUS_DST_ALPHA: return 1 - d[3];
            case GL_DST_COLOR: return d[ch];
            case GL_ONE_MINUS_DST_COLOR: return 1 - d[ch];
            // A factor not listed is treated as in normal premultiplied blending: 1 for the
            // source, 1 - alpha for the destination.
            default: return isSource ? 1 : 1 - s[3];
        }
    }
    void operator()(uint32_t& dst, uint32_t src) const {
        // Both colours are read before dst is written, since the destination factors may need
        // channels of the old pixel.
        float s[4] = {chR(src) / 255.0f, chG(src) / 255.0f, chB(src) / 255.0f, chA(src) / 255.0f};
        float d[4] = {chR(dst) / 255.0f, chG(dst) / 255.0f, chB(dst) / 255.0f, chA(dst) / 255.0f};
        uint32_t out[4];
        for (int ch = 0; ch < 4; ++ch) {
            float v = s[ch] * factor(f.src, ch, s, d, true) + d[ch] * factor(f.dst, ch, s, d, false);
            // Limited first, since sums may leave 0..1; adding 0.5 rounds to the nearest level.
            out[ch] = static_cast<uint32_t>(clampf(v, 0, 1) * 255.0f + 0.5f);
        }
        dst = pack(out[0], out[1], out[2], out[3]);
    }
};

// ---- where a paint lands ----

struct Surface {
    // Borrowed pointers to the canvas and the clip masks. The masks have one byte per pixel and
    // the row width of the canvas, so the same index serves them all.
    uint32_t* px = nullptr;
    int w = 0, h = 0;
    const uint8_t* mask = nullptr;  // 0 where a clip hides the pixel (nullptr: nothing hidden)
    IRect clip;                     // pixels that may be touched
    uint8_t* stencil = nullptr;     // when set, drawing marks this mask instead of colouring
    int threshold = -1;             // a stencil mark needs alpha above this (-1: any coverage)
};

template <class S, class B>
SR_INLINE void blendSpan(uint32_t* row, const uint8_t* mrow, int xa, int xb, S& smp, const B& blend) {
    if (mrow) {
        for (int x = xa; x < xb; ++x) {
            // The sampler is advanced on hidden pixels too; otherwise the texture would shift
            // after each gap in the mask.
            uint32_t s = smp.next();
            if (mrow[x]) blend(row[x], s);
        }
    } else {
        for (int x = xa; x < xb; ++x) blend(row[x], smp.next());
    }
}

template <class S>
void runSpan(const Paint& p, const Surface& surf, int y, int xa, int xb, S smp) {
    // The sampler comes by value, so starting it here at the left end of the run touches no other
    // span.
    smp.start(xa, y);
    const uint8_t* mrow = surf.mask ? surf.mask + static_cast<size_t>(y) * surf.w : nullptr;
    if (surf.stencil) {
        uint8_t* srow = surf.stencil + static_cast<size_t>(y) * surf.w;
        for (int x = xa; x < xb; ++x) {
            // Sampled before the mask test for the same reason as in blendSpan: the position must
            // follow x.
            uint32_t s = smp.next();
            if (mrow && !mrow[x]) continue;
            // With threshold 127 a pixel needs alpha 128 or more to mark the mask. With -1 the
            // whole run marks it, clear texels included.
            if (surf.threshold < 0 || static_cast<int>(s >> 24) > surf.threshold) srow[x] = 255;
        }
        return;
    }
    uint32_t* row = surf.px + static_cast<size_t>(y) * surf.w;
    // The mode is resolved once per span, which lets the compiler inline a fixed blender into each
    // pixel loop.
    switch (p.mode) {
        case BlendMode::Over: blendSpan(row, mrow, xa, xb, smp, OverBlend{}); break;
        case BlendMode::Add: blendSpan(row, mrow, xa, xb, smp, AddBlend{}); break;
        case BlendMode::Replace: blendSpan(row, mrow, xa, xb, smp, ReplaceBlend{}); break;
        case BlendMode::Generic: blendSpan(row, mrow, xa, xb, smp, GenericBlend{p.blend}); break;
    }
}

// Picks the least work for the paint's colour: none for opaque white, one factor when the four
// channels are equal, a full product otherwise.
template <class S>
void modulatedSpan(const Paint& p, const Surface& surf, int y, int xa, int xb, S smp) {
    uint32_t m = p.color;
    uint32_t a = chA(m);
    if (m == 0xFFFFFFFFu) runSpan(p, surf, y, xa, xb, smp);
    else if (m == pack(a, a, a, a)) runSpan(p, surf, y, xa, xb, AlphaMod<S>{smp, a});
    else runSpan(p, surf, y, xa, xb, ColorMod<S>{smp, m});
}

#if defined(__SSE2__)
// Widens the four bytes of a pixel to 16-bit lanes, so that products up to 255 * 255 fit; shrink
// packs them back and limits them to 255.
SR_INLINE __m128i expand(uint32_t c) { return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(c)), _mm_setzero_si128()); }
SR_INLINE uint32_t shrink(__m128i v) { return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, v))); }
// x / 255 rounded, on 16-bit lanes holding at most 255 * 255.
SR_INLINE __m128i div255v(__m128i x) {
    // Multiplying by 257 and keeping the high half equals (y + y / 256) / 256, so the result
    // matches the scalar div255: 32640 + 128 = 32768 gives 128.
    return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// Texels as 16-bit lanes (one pixel in the low four lanes).
struct NearestFetch {
    // next() and texel() both move on by one pixel, so a loop calls one or the other for a pixel,
    // not both.
    NearestSampler s;
    void start(int x, int y) { s.start(x, y); }
    SR_INLINE __m128i next() { return expand(s.next()); }
    SR_INLINE uint32_t texel() { return s.next(); }
    // Tells simdSpan that packed texels are available, which opens its path for copying opaque
    // pairs.
    static constexpr bool kTexels = true;
};

// Bilinear weights at 1/16 texel: for fractions (fx, fy) in 0..16, the weights of the top pair
// [(16-fx)(16-fy) x4, fx(16-fy) x4] and of the bottom pair [(16-fx)fy x4, fx fy x4], summing to 256.
struct BilinearWeights {
    // The index 16 is there for positions limited to the last texel. Each entry of eight 16-bit
    // weights is 16 bytes, so with this alignment the aligned loads in BilinearFetch are valid.
    alignas(16) int16_t top[17][17][8];
    alignas(16) int16_t bottom[17][17][8];
    BilinearWeights() {
        for (int fy = 0; fy <= 16; ++fy)
            for (int fx = 0; fx <= 16; ++fx)
                for (int k = 0; k < 4; ++k) {
                    // For fx = 4 and fy = 8 the weights are 96 and 32 above, 96 and 32 below: 256
                    // in total. A uniform area therefore keeps its colour.
                    top[fy][fx][k] = static_cast<int16_t>((16 - fx) * (16 - fy));
                    top[fy][fx][k + 4] = static_cast<int16_t>(fx * (16 - fy));
                    bottom[fy][fx][k] = static_cast<int16_t>((16 - fx) * fy);
                    bottom[fy][fx][k + 4] = static_cast<int16_t>(fx * fy);
                }
    }
    // Built on first use and then shared by the fetchers, which hold a reference to it.
    static const BilinearWeights& get() {
        static const BilinearWeights weights;
        return weights;
    }
};

// The vector form of BilinearSampler: it reads two neighbouring texels per load and takes the
// weights from a table, at 1/16 texel instead of 1/256.
struct BilinearFetch {
    const Paint& p;
    const uint32_t* px;
    size_t stride;
    int64_t u = 0, v = 0, du, dv;
    const BilinearWeights& w = BilinearWeights::get();
    __m128i zero = _mm_setzero_si128();
    int rx0, ry0, rx1, ry1;  // copies, as for NearestSampler
    explicit BilinearFetch(const Paint& paint)
        : p(paint), px(paint.tex->px.data()), stride(static_cast<size_t>(paint.tex->w)), du(toFixed(paint.ua)),
          dv(toFixed(paint.va)), rx0(paint.rx0), ry0(paint.ry0), rx1(paint.rx1), ry1(paint.ry1) {}
    void start(int x, int y) {
        double fx = x + 0.5, fy = y + 0.5;
        u = toFixed(p.ua * fx + p.ub * fy + p.uc - 0.5);
        v = toFixed(p.va * fx + p.vb * fy + p.vc - 0.5);
    }
    // A mixed colour has no packed texel to copy, so simdSpan leaves out its whole-texel path for
    // this fetcher.
    static constexpr bool kTexels = false;
    SR_INLINE uint32_t texel() { return 0; }
    // Needs a texel rectangle at least two texels each way: edge texels are read in pairs.
    SR_INLINE __m128i next() {
        int64_t iu = u >> 16, iv = v >> 16;
        // The top 4 of the 16 fraction bits: the position between two texels in sixteenths.
        int wx = static_cast<int>((u >> 12) & 15), wy = static_cast<int>((v >> 12) & 15);
        u += du;
        v += dv;
        int ix, iy;
        // Left of the region the first pair is read with no weight on its right texel; from the
        // last texel on, the last pair with its whole weight there. Both loads stay inside the
        // rectangle and show the border texel.
        if (iu < rx0) { ix = rx0; wx = 0; }
        else if (iu >= rx1) { ix = rx1 - 1; wx = 16; }
        else ix = static_cast<int>(iu);
        if (iv < ry0) { iy = ry0; wy = 0; }
        else if (iv >= ry1) { iy = ry1 - 1; wy = 16; }
        else iy = static_cast<int>(iv);
        const uint32_t* r0 = px + static_cast<size_t>(iy) * stride + ix;
        // Loads two texels at once, the left one in the low four lanes and the right one in the
        // high four, in the layout of the weight table.
        __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0)), zero);
        __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + stride)), zero);
        // The sums stay within 255 * 256 = 65280, which fits an unsigned 16-bit lane; hence the
        // logical shift below.
        __m128i sum = _mm_add_epi16(_mm_mullo_epi16(a, _mm_load_si128(reinterpret_cast<const __m128i*>(w.top[wy][wx]))),
                                    _mm_mullo_epi16(b, _mm_load_si128(reinterpret_cast<const __m128i*>(w.bottom[wy][wx]))));
        // Adds the right texel's share onto the left one's, and divides by the weight total of
        // 256.
        return _mm_srli_epi16(_mm_add_epi16(sum, _mm_srli_si128(sum, 8)), 8);
    }
};

// Blends premultiplied sources (16-bit lanes, one or two pixels) into 32-bit pixels.
SR_INLINE __m128i blendLanes(__m128i s, __m128i d, BlendMode mode) {
    // Handles Over and Add, and treats the rest as Replace. paintSpan keeps Generic away from this
    // path.
    switch (mode) {
        case BlendMode::Over: {
            // Spreads the alpha of each pixel over its four lanes, so one multiply scales the
            // whole destination pixel.
            __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
            __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
            return _mm_add_epi16(s, div255v(_mm_mullo_epi16(d, ia)));
        }
        // Sums reach at most 510, so the signed minimum works as the limit.
        case BlendMode::Add: return _mm_min_epi16(_mm_add_epi16(s, d), _mm_set1_epi16(255));
        default: return s;
    }
}

// Fills a run two pixels at a time and finishes singly. It knows neither stencils nor Generic
// blending, so the caller must choose runSpan for those.
template <class F>
void simdSpan(const Paint& p, const Surface& surf, int y, int xa, int xb, F fetch) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i mod = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(p.color)), zero);  // both halves
    const bool modulate = p.color != 0xFFFFFFFFu;
    const BlendMode mode = p.mode;
    fetch.start(xa, y);
    uint32_t* row = surf.px + static_cast<size_t>(y) * surf.w;
    const uint8_t* mrow = surf.mask ? surf.mask + static_cast<size_t>(y) * surf.w : nullptr;
    int x = xa;
    if constexpr (F::kTexels) {
        // Whole texels unmodulated and laid over: opaque pairs are copied, clear pairs skipped.
        if (!mrow && !modulate && mode == BlendMode::Over) {
            for (; x + 1 < xb; x += 2) {
                uint32_t t0 = fetch.texel(), t1 = fetch.texel();
                // The AND of two alphas is 255 only when both are 255, so one test covers the
                // pair.
                if ((t0 & t1) >> 24 == 255) {
                    row[x] = t0;
                    row[x + 1] = t1;
                } else if (t0 | t1) {
                    // At least one of the two texels shows and they are not both opaque, so the
                    // pair is blended. When both are zero nothing is written, as the pixels would
                    // not change.
                    __m128i s = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, static_cast<int>(t1), static_cast<int>(t0)), zero);
                    __m128i d = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + x)), zero);
                    _mm_storel_epi64(reinterpret_cast<__m128i*>(row + x), _mm_packus_epi16(blendLanes(s, d, mode), zero));
                }
            }
        }
    }
    // Runs for pairs the whole-texel loop did not take. After that loop at most one pixel is left,
    // and this one does nothing.
    if (!mrow) {
        for (; x + 1 < xb; x += 2) {
            // Fetched in a statement of its own, so the left pixel is sampled before the right
            // one.
            __m128i first = fetch.next();
            __m128i s = _mm_unpacklo_epi64(first, fetch.next());
            if (modulate) s = div255v(_mm_mullo_epi16(s, mod));
            // Reads and later writes 8 bytes at x; the condition x + 1 < xb keeps both pixels
            // inside the run.
            __m128i d = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + x)), zero);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(row + x), _mm_packus_epi16(blendLanes(s, d, mode), zero));
        }
    }
    // Takes the odd last pixel, and whole runs under a mask, where pixels must be tested one by
    // one.
    for (; x < xb; ++x) {
        __m128i s = fetch.next();
        if (mrow && !mrow[x]) continue;
        if (modulate) s = div255v(_mm_mullo_epi16(s, mod));
        row[x] = shrink(blendLanes(s, expand(row[x]), mode));
    }
}
#endif

// Chooses the routine for one run. The fast routes must give the same kind of result as the
// general one, with stencils and Generic blending left to runSpan.
void paintSpan(const Paint& p, const Surface& surf, int y, int xa, int xb) {
    switch (p.kind) {
        case Paint::Kind::Solid:
            // Here the result does not depend on what was there, so the run can simply be
            // overwritten with the colour.
            if (!surf.stencil && !surf.mask && p.mode != BlendMode::Generic &&
                (p.mode == BlendMode::Replace || (p.mode == BlendMode::Over && chA(p.color) == 255))) {
                uint32_t* row = surf.px + static_cast<size_t>(y) * surf.w;
                std::fill(row + xa, row + xb, p.color);
                return;
            }
            runSpan(p, surf, y, xa, xb, SolidSampler{p.color});
            break;
        case Paint::Kind::Nearest:
#if defined(__SSE2__)
            if (!surf.stencil && p.mode != BlendMode::Generic) {
                simdSpan(p, surf, y, xa, xb, NearestFetch{NearestSampler(p)});
                return;
            }
#endif
            modulatedSpan(p, surf, y, xa, xb, NearestSampler(p));
            break;
        case Paint::Kind::Bilinear:
#if defined(__SSE2__)
            // The vector fetch reads texels in pairs, so regions one texel wide or high go to the
            // scalar sampler, which limits the two neighbours separately.
            if (!surf.stencil && p.mode != BlendMode::Generic && p.rx1 > p.rx0 && p.ry1 > p.ry0) {
                simdSpan(p, surf, y, xa, xb, BilinearFetch(p));
                return;
            }
#endif
            modulatedSpan(p, surf, y, xa, xb, BilinearSampler(p));
            break;
    }
}

// The common end of the drawing methods: scans the path within the surface's clip and paints the
// runs. The samplers read the texture without a check, so a paint without texels stops here.
void fillPath(const Path& path, const Paint& paint, const Surface& surf) {
    if (paint.kind != Paint::Kind::Solid && (!paint.tex || paint.tex->px.empty())) return;
    // A clear colour changes nothing when laid over or added. It still counts when marking a
    // stencil by coverage, when replacing, and possibly under a generic blend.
    if (paint.kind == Paint::Kind::Solid && paint.color == 0 && !surf.stencil && paint.mode != BlendMode::Replace &&
        paint.mode != BlendMode::Generic)
        return;
    path.scan(surf.clip, [&](int y, int xa, int xb) { paintSpan(paint, surf, y, xa, xb); });
}

// ---- shapes ----

std::vector<Vec2> circle(const Vec2& c, float r) {
    // One and a half corners per pixel of radius, limited at both ends: radius 20 gives 30, while
    // a tiny dot still gets 12.
    int n = std::clamp(static_cast<int>(std::ceil(r * 1.5f)), 12, 128);
    std::vector<Vec2> pts;
    pts.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        float a = 2 * kPi * i / n;
        pts.emplace_back(c.x + r * std::cos(a), c.y + r * std::sin(a));
    }
    return pts;
}

// A segment with round ends.
std::vector<Vec2> capsule(const Vec2& a, const Vec2& b, float r) {
    Vec2 d = b - a;
    float len = d.length();
    // Points this close have no usable direction, so the shape is a plain disc.
    if (len < 1e-4f) return circle(a, r);
    float base = std::atan2(d.y, d.x);
    // The steps of each half circle; a radius of 10 gives 8, so 9 points per end and 18 in all,
    // the 2n + 2 reserved below.
    int n = std::clamp(static_cast<int>(std::ceil(r * 0.75f)), 6, 64);
    std::vector<Vec2> pts;
    pts.reserve(static_cast<size_t>(2 * n + 2));
    // The two arcs follow each other in one contour, so the straight sides arise where one arc's
    // last point joins the other's first.
    for (int i = 0; i <= n; ++i) {  // around b, from -90 to +90 degrees of the direction
        float t = base - kPi / 2 + kPi * i / n;
        pts.emplace_back(b.x + r * std::cos(t), b.y + r * std::sin(t));
    }
    for (int i = 0; i <= n; ++i) {  // around a, from +90 to +270
        float t = base + kPi / 2 + kPi * i / n;
        pts.emplace_back(a.x + r * std::cos(t), a.y + r * std::sin(t));
    }
    return pts;
}

// ---- coverage masks for text ----

struct Mask {
    // One coverage byte per pixel, 0 to 255, rows from the top; the text effects work on it before
    // any colour is applied.
    int w = 0, h = 0;
    std::vector<uint8_t> a;
    void reset(int width, int height) {
        w = width;
        h = height;
        a.assign(static_cast<size_t>(w) * h, 0);
    }
    // Outside the mask the coverage is zero, which lets blur read past the borders.
    uint8_t at(int x, int y) const { return (x < 0 || y < 0 || x >= w || y >= h) ? 0 : a[static_cast<size_t>(y) * w + x]; }
};

// Grows the coverage by r pixels each way (a square's max filter, in two passes).
Mask dilate(const Mask& m, int r) {
    // Rows first, then columns of that result: the same square maximum as testing each neighbour,
    // with far fewer reads. One pixel with r = 2 becomes 5 by 5. Growth past the border is lost,
    // so callers leave a margin.
    Mask tmp, out;
    tmp.reset(m.w, m.h);
    out.reset(m.w, m.h);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            uint8_t v = 0;
            for (int k = std::max(0, x - r); k <= std::min(m.w - 1, x + r); ++k) v = std::max(v, m.a[static_cast<size_t>(y) * m.w + k]);
            tmp.a[static_cast<size_t>(y) * m.w + x] = v;
        }
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            uint8_t v = 0;
            for (int k = std::max(0, y - r); k <= std::min(m.h - 1, y + r); ++k) v = std::max(v, tmp.a[static_cast<size_t>(k) * m.w + x]);
            out.a[static_cast<size_t>(y) * m.w + x] = v;
        }
    return out;
}

// A box blur of radius r (two passes).
Mask blur(const Mask& m, int r) {
    if (r <= 0) return m;
    Mask tmp, out;
    tmp.reset(m.w, m.h);
    out.reset(m.w, m.h);
    // The divisor stays the full window at the borders too, where pixels outside count as zero, so
    // coverage fades towards the edge. An average of bytes fits a byte again.
    const int n = 2 * r + 1;
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            int sum = 0;
            for (int k = x - r; k <= x + r; ++k) sum += m.at(k, y);
            tmp.a[static_cast<size_t>(y) * m.w + x] = static_cast<uint8_t>(sum / n);
        }
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            int sum = 0;
            for (int k = y - r; k <= y + r; ++k) sum += tmp.at(x, k);
            out.a[static_cast<size_t>(y) * m.w + x] = static_cast<uint8_t>(sum / n);
        }
    return out;
}

// Lays coverage in one colour over a premultiplied picture of the same size, shifted by (dx, dy).
void composite(Tex& dst, const Mask& m, const Color4B& color, int dx = 0, int dy = 0) {
    for (int y = 0; y < dst.h; ++y) {
        // Works back from the target pixel to the mask pixel: with dy = 3, row 5 takes its
        // coverage from row 2. Rows that fall outside the mask are skipped.
        int sy = y - dy;
        if (sy < 0 || sy >= m.h) continue;
        for (int x = 0; x < dst.w; ++x) {
            int sx = x - dx;
            if (sx < 0 || sx >= m.w) continue;
            uint32_t cov = m.a[static_cast<size_t>(sy) * m.w + sx];
            if (!cov) continue;
            // Coverage acts as opacity: it is multiplied by the colour's alpha, and the
            // premultiplied result is laid over the picture.
            uint32_t s = premultiplied(color.r, color.g, color.b, static_cast<uint8_t>(div255(cov * color.a)));
            OverBlend{}(dst.px[static_cast<size_t>(y) * dst.w + x], s);
        }
    }
}

// ---- bitmap fonts (.fnt, text format) ----

struct BMChar {
    // x, y, w and h are the character's rectangle on the page image; the offsets place it relative
    // to the pen and the top of the line; xadvance moves the pen on.
    int x = 0, y = 0, w = 0, h = 0, xoffset = 0, yoffset = 0, xadvance = 0;
};

struct BMFontData {
    // False when the file cannot be read or lacks what drawing needs; text() then uses a TrueType
    // face instead.
    bool ok = false;
    float lineHeight = 0;
    std::string page;  // full path of the page image
    std::unordered_map<uint32_t, BMChar> chars;
    // The extra pen movement for a pair (first, second), in that order; pairs not listed count as
    // zero.
    std::map<std::pair<uint32_t, uint32_t>, int> kerning;
};


// Reads the file line by line, each with a tag and key-value pairs; lines with other tags are
// ignored.
BMFontData parseFnt(const std::string& path) {
    BMFontData font;
    std::ifstream in(path);
    if (!in) return font;
    std::string line;
    bool sawChar = false;
    while (std::getline(in, line)) {
        std::string tag;
        auto kv = parseFntLine(line, tag);
        // A missing key or a text that is no number gives 0, so an incomplete line still yields an
        // entry.
        auto num = [&](const char* k) {
            auto f = kv.find(k);
            return f == kv.end() ? 0 : static_cast<int>(std::strtol(f->second.c_str(), nullptr, 10));
        };
        if (tag == "common") {
            font.lineHeight = static_cast<float>(num("lineHeight"));
        } else if (tag == "page") {
            // The first page line with a file counts, and its own directory is dropped:
            // "fonts/a.fnt" naming "img/a_0.png" looks for "fonts/a_0.png".
            if (font.page.empty() && !kv["file"].empty()) font.page = dirName(path) + baseName(kv["file"]);
        } else if (tag == "char") {
            BMChar c;
            c.x = num("x");
            c.y = num("y");
            c.w = num("width");
            c.h = num("height");
            c.xoffset = num("xoffset");
            c.yoffset = num("yoffset");
            c.xadvance = num("xadvance");
            int id = num("id");
            // Negative ids are left out; the cast would turn them into huge code points.
            if (id >= 0) font.chars[static_cast<uint32_t>(id)] = c;
            sawChar = true;
        } else if (tag == "kerning") {
            font.kerning[{static_cast<uint32_t>(num("first")), static_cast<uint32_t>(num("second"))}] = num("amount");
        }
    }
    // Without a line height lines would have no spacing, and without a page there is nothing to
    // copy, so such a font counts as unusable.
    font.ok = sawChar && font.lineHeight > 0 && !font.page.empty();
    return font;
}

// ---- placeholder looks ----

uint32_t fnv1a(const std::string& s) {
    // The 32-bit FNV-1a hash; the product wraps around by design. Placeholder colours derive from
    // it, so another hash would recolour them. Bytes are read unsigned to give the same value on
    // each platform.
    uint32_t h = 2166136261u;
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

Color3B hsv(float h, float s, float v) {
    // h is an angle in degrees, not negative, and s and v lie in 0..1. An angle of 90 becomes 1.5:
    // sector 1, halfway through it (f = 0.5).
    h = std::fmod(h, 360.0f) / 60.0f;
    int i = static_cast<int>(h);
    float f = h - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    float r, g, b;
    switch (i) {
        case 0: r = v; g = t; b = p; break;
        case 1: r = q; g = v; b = p; break;
        case 2: r = p; g = v; b = t; break;
        case 3: r = p; g = q; b = v; break;
        case 4: r = t; g = p; b = v; break;
        default: r = v; g = p; b = q; break;
    }
    auto byte = [](float x) { return static_cast<uint8_t>(clampf(x, 0, 1) * 255.0f + 0.5f); };
    return Color3B(byte(r), byte(g), byte(b));
}

// Multiplies the channels as fractions of 255, so white leaves the colour as it is and black gives
// black.
Color3B tint(const Color3B& c, const Color3B& by) {
    return Color3B(static_cast<uint8_t>(div255(uint32_t(c.r) * by.r)), static_cast<uint8_t>(div255(uint32_t(c.g) * by.g)),
                   static_cast<uint8_t>(div255(uint32_t(c.b) * by.b)));
}

// Limits in bytes: 512 MiB, 64 MiB and 32 MiB, the last one for each face. A cache that would pass
// its limit is emptied whole, with no record of which entries were used last.
constexpr size_t kTextureCacheLimit = 512u << 20;
constexpr size_t kTextCacheLimit = 64u << 20;
constexpr size_t kGlyphCacheLimit = 32u << 20;

}  // namespace

// ============================================================================================
// The renderer's state: caches and the frame being drawn.
// ============================================================================================

struct SoftwareRenderer::Impl {
    // ---- textures ----
    struct TexEntry {
        std::shared_ptr<Tex> tex;   // nullptr: no pixels for the key
        unsigned sourceName = 0;    // the texture-cache texture the pixels came from (0: the file)
    };
    // Entries without pixels are kept too, so a missing file is not searched again for each
    // command that names it.
    std::unordered_map<std::string, TexEntry> textures;
    // Pixels given through setTexturePixels. They come before the other sources and are outside
    // the cache limit.
    std::unordered_map<std::string, std::shared_ptr<Tex>> custom;
    // The sum of bytes() over the textures map; each insert, erase and clear must adjust it, or
    // the limit is applied at the wrong size.
    size_t textureBytes = 0;
    // Render textures drawn during one render() call.
    std::unordered_map<std::string, std::shared_ptr<Tex>> frameTextures;
    // Above zero while commands are being drawn; the outermost call alone empties frameTextures.
    int renderDepth = 0;

    // ---- fonts and text ----
    struct Glyph {
        // left and top place the bitmap relative to the pen and the baseline; bits holds w * h
        // coverage bytes without row padding.
        int w = 0, h = 0, left = 0, top = 0;
        float advance = 0;
        std::vector<uint8_t> bits;
    };
    struct Face {
        FT_Face face = nullptr;
        // The size last set on the face, in 1/64 pixel; -1 before the first, so that setSize does
        // not skip it.
        long size = -1;
        std::unordered_map<uint64_t, Glyph> glyphs;
        size_t bytes = 0;
    };
    FT_Library ft = nullptr;
    // Set when FreeType could not start, so it is not tried again for each font.
    bool ftFailed = false;
    std::map<std::string, std::unique_ptr<Face>> faces;  // nullptr: not a readable font
    std::map<std::string, BMFontData> bmfonts;
    struct TextBitmap {
        // The bitmap is larger than the label's box by margin on each side, room for outline, glow
        // and shadow.
        Tex tex;
        int margin = 0;  // pixels around the label's box
    };
    // Shared pointers, so a bitmap being drawn outlives a clearing of the cache.
    std::unordered_map<std::string, std::shared_ptr<TextBitmap>> texts;
    size_t textBytes = 0;

    // ---- the frame ----
    struct Clip {
        // One level of the clip stack. The scissor already contains the enclosing scissors, so the
        // innermost level is enough to draw with.
        IRect scissor;
        const uint8_t* mask = nullptr;  // the clip's visible pixels (nullptr: all)
        // The pooled mask this clip fills itself; nullptr for plain rectangles, which return
        // nothing to the pool at their end.
        std::vector<uint8_t>* own = nullptr;
        // True between the start of the clip and its content: drawing then marks the mask instead
        // of the canvas.
        bool stencilPhase = false;
        bool inverted = false;
        int threshold = -1;
        int id = 0;
    };
    Canvas* canvas = nullptr;
    float height = 0;
    std::vector<Clip> clips;
    // Held through unique_ptr so that a mask keeps its address when the pool grows; clips and
    // surfaces keep raw pointers to them.
    std::vector<std::unique_ptr<std::vector<uint8_t>>> maskPool;
    // The pool is used as a stack: masks below this index belong to open clips, including those of
    // an outer render.
    size_t masksInUse = 0;
    // Scratch shared by the drawing methods, so it must be cleared before contours are added. A
    // nested render overwrites it too.
    Path path;

    ~Impl() {
        // Faces belong to the library, so they are released before it.
        for (auto& [p, f] : faces)
            if (f && f->face) FT_Done_Face(f->face);
        if (ft) FT_Done_FreeType(ft);
    }

    // Commands have y upwards and pixel rows run down: at height 100, y = 30 becomes 70. It relies
    // on the height of the canvas now being drawn.
    Vec2 px(const Vec2& p) const { return Vec2(p.x, height - p.y); }

    // ---------------------------------------------------------------- textures

    const Tex* texture(const std::string& key) {
        // Looks in order at the pixels set by hand, the render textures, the texture cache and the
        // file. A later call may drop entries to stay within the limit, so use the pointer before
        // asking for another texture.
        if (key.empty()) return nullptr;
        auto c = custom.find(key);
        if (c != custom.end()) return c->second.get();
        if (RenderTexture* rt = RenderTexture::findByTextureKey(key)) return renderTexturePixels(*rt);
        Texture2D* cached = TextureCache::getInstance()->getTextureForKey(key);
        // The pixels are used only when there are enough bytes for the stated size, since the
        // conversion reads them all; otherwise the file is tried.
        bool cachedPixels = cached && !cached->getPixels().empty() && cached->getPixelsWide() > 0 &&
                            cached->getPixels().size() >=
                                static_cast<size_t>(cached->getPixelsWide()) * cached->getPixelsHigh() * 4;
        // The name tells which texture the stored copy came from, 0 standing for the file.
        unsigned name = cachedPixels ? cached->getName() : 0;
        auto it = textures.find(key);
        // A hit counts only if the source is the same as before. When a cached texture appears,
        // goes away or gets another name, the copy is made anew.
        if (it != textures.end() && it->second.sourceName == name) return it->second.tex.get();
        TexEntry entry;
        entry.sourceName = name;
        if (cachedPixels) {
            entry.tex = texFromStraight(cached->getPixels().data(), cached->getPixelsWide(), cached->getPixelsHigh(),
                                        cached->hasPremultipliedAlpha());
        } else {
            entry.tex = decodeFile(key);
        }
        // The outdated copy is taken out and its bytes are subtracted before the new size is
        // tested against the limit.
        if (it != textures.end()) {
            if (it->second.tex) textureBytes -= it->second.tex->bytes();
            textures.erase(it);
        }
        size_t bytes = entry.tex ? entry.tex->bytes() : 0;
        if (textureBytes + bytes > kTextureCacheLimit) {
            textures.clear();
            textureBytes = 0;
        }
        textureBytes += bytes;
        return textures.emplace(key, std::move(entry)).first->second.tex.get();
    }

    // Returns nullptr when the file is not found or cannot be decoded; texture() stores that
    // answer as well.
    static std::shared_ptr<Tex> decodeFile(const std::string& key) {
        FileUtils* fu = FileUtils::getInstance();
        std::string full = fu->fullPathForFilename(key);
        if (full.empty() || !fu->isFileExist(full)) return nullptr;
        auto* image = new Image();
        std::shared_ptr<Tex> tex;
        if (image->initWithImageFile(full) && image->getWidth() > 0 && image->getHeight() > 0)
            tex = texFromStraight(image->getData(), image->getWidth(), image->getHeight(), false);
        // Releases the reference obtained by new, whether or not decoding worked; the texels were
        // copied before.
        image->release();
        return tex;
    }

    const Tex* renderTexturePixels(const RenderTexture& rt) {
        // A render texture is drawn once per outermost render call, and later commands that show
        // it share the result.
        auto it = frameTextures.find(rt.getTextureKey());
        if (it != frameTextures.end()) return it->second.get();
        // A render texture that shows itself would recurse; it shows its clear colour then.
        frameTextures[rt.getTextureKey()] = nullptr;
        Canvas canvas;
        drawRenderTexture(rt, canvas);
        auto tex = std::make_shared<Tex>();
        tex->w = canvas.getWidth();
        tex->h = canvas.getHeight();
        tex->px.assign(canvas.data(), canvas.data() + static_cast<size_t>(tex->w) * tex->h);
        // Stored by key and not through the iterator above, because nested draws may have added
        // entries and rehashed the map meanwhile.
        frameTextures[rt.getTextureKey()] = tex;
        return tex.get();
    }

    void drawRenderTexture(const RenderTexture& rt, Canvas& out) {
        const Color4F& cc = rt.getClearColor();
        auto byte = [](float v) { return static_cast<uint8_t>(clampf(v, 0, 1) * 255.0f + 0.5f); };
        // Starts from the clear colour at the texture's own pixel size; reset premultiplies it, so
        // it is passed with straight alpha.
        out.reset(rt.getPixelsWide(), rt.getPixelsHigh(), Color4B(byte(cc.r), byte(cc.g), byte(cc.b), byte(cc.a)));
        // Only commands addressed to this texture's target are drawn.
        renderCommands(rt.getCommands().data(), rt.getCommands().size(), out, rt.getTargetId());
    }

    // ---------------------------------------------------------------- fonts

    Face* face(const std::string& path) {
        if (path.empty()) return nullptr;
        auto it = faces.find(path);
        if (it != faces.end()) return it->second.get();
        std::unique_ptr<Face> f;
        // FreeType is started with the first font that is needed.
        if (!ft && !ftFailed && FT_Init_FreeType(&ft) != 0) {
            ft = nullptr;
            ftFailed = true;
        }
        if (ft) {
            FT_Face handle = nullptr;
            if (FT_New_Face(ft, path.c_str(), 0, &handle) == 0) {
                f = std::make_unique<Face>();
                f->face = handle;
            }
        }
        Face* raw = f.get();
        // An unreadable font is stored as nullptr, so the file is not opened again for each label.
        // The plain pointer was taken above, before the move emptied f.
        faces.emplace(path, std::move(f));
        return raw;
    }

    Face* fallbackFace() {
        Face* f = face(Label::kFallbackFont);
        if (!f) logOnce("fallback-font", "SoftwareRenderer: the fallback font %s cannot be read; text is left out",
                        Label::kFallbackFont);
        return f;
    }

    static void setSize(Face& f, long size26) {
        // Setting a size makes FreeType recompute the metrics, so a repeated size is skipped. This
        // works as long as nothing else sets a size on the face.
        if (f.size == size26) return;
        // At 72 dpi a point is a pixel, so 12 * 64 = 768 asks for 12 pixels; the width 0 means the
        // same as the height.
        FT_Set_Char_Size(f.face, 0, size26, 72, 72);
        f.size = size26;
    }

    // The glyph of a code point at a size (26.6 pixels); the reference lasts until the next
    // trimGlyphs().
    const Glyph& glyph(Face& f, long size26, uint32_t cp) {
        // The size fills the upper 32 bits and the code point the lower 32, so one face keeps many
        // sizes side by side.
        uint64_t key = (static_cast<uint64_t>(size26) << 32) | cp;
        auto it = f.glyphs.find(key);
        if (it != f.glyphs.end()) return it->second;
        // Needed only on a miss. After a hit the face may still stand at another size, so code
        // that reads its metrics must call setSize itself.
        setSize(f, size26);
        Glyph g;
        // A character that fails to load is stored as an empty glyph without advance, so it is
        // skipped and not tried again. Without hinting, advances grow in proportion to the size,
        // which the fitting of placeholder text uses.
        if (FT_Load_Char(f.face, cp, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) == 0) {
            FT_GlyphSlot slot = f.face->glyph;
            const FT_Bitmap& bm = slot->bitmap;
            g.advance = static_cast<float>(slot->advance.x) / 64.0f;
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            // A space has no bitmap but keeps its advance. Bitmaps in other pixel modes also keep
            // just their advance.
            if (bm.buffer && bm.width > 0 && bm.rows > 0 &&
                (bm.pixel_mode == FT_PIXEL_MODE_GRAY || bm.pixel_mode == FT_PIXEL_MODE_MONO)) {
                g.w = static_cast<int>(bm.width);
                g.h = static_cast<int>(bm.rows);
                g.bits.resize(static_cast<size_t>(g.w) * g.h);
                // The distance between rows may exceed the width, and its sign gives the row
                // order: with a negative pitch the rows are read from the last to the first.
                int pitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
                for (int y = 0; y < g.h; ++y) {
                    const unsigned char* row = bm.buffer + static_cast<size_t>(bm.pitch < 0 ? g.h - 1 - y : y) * pitch;
                    for (int x = 0; x < g.w; ++x) {
                        // Grey bitmaps have a byte per pixel. In mono ones a byte holds eight, the
                        // highest bit first: x = 10 is in byte 1, shifted right by 5. Set bits
                        // become full coverage.
                        uint8_t v = bm.pixel_mode == FT_PIXEL_MODE_GRAY
                                        ? row[x]
                                        : static_cast<uint8_t>((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0);
                        g.bits[static_cast<size_t>(y) * g.w + x] = v;
                    }
                }
            }
        }
        f.bytes += g.bits.size() + sizeof(Glyph);
        // References into an unordered_map survive later inserts, so loading more characters
        // leaves earlier glyphs valid; clearing does not.
        return f.glyphs.emplace(key, std::move(g)).first->second;
    }

    // Drops the whole glyph cache of a face, so it belongs before a text is measured or drawn, not
    // in the middle.
    void trimGlyphs(Face& f) {
        if (f.bytes > kGlyphCacheLimit) {
            f.glyphs.clear();
            f.bytes = 0;
        }
    }

    // The sum of the advances, the same values buildTrueType moves its pen by, so alignment fits
    // what is drawn. Measuring also renders and stores the glyphs.
    float lineWidth(Face& f, long size26, const std::vector<uint32_t>& cps) {
        float w = 0;
        for (uint32_t cp : cps) w += glyph(f, size26, cp).advance;
        return w;
    }

    const BMFontData& bmfont(const std::string& path) {
        // A font that could not be parsed is stored too, with ok false, until clearCaches.
        auto it = bmfonts.find(path);
        if (it != bmfonts.end()) return it->second;
        return bmfonts.emplace(path, parseFnt(path)).first->second;
    }

    // ---------------------------------------------------------------- text bitmaps

    struct TextJob {
        // Everything that decides the pixels of a text bitmap. A new field that changes the
        // picture must also go into key(), or two different texts would share one bitmap.
        std::vector<std::string> lines;
        std::string fontPath;      // the TrueType file, or the .fnt of a bitmap font
        bool bitmapFont = false;
        float fontSize = 0;        // node points (TrueType)
        float lineHeight = 0;      // node points; 0 = the font's
        int hAlign = 0, vAlign = 0;
        float boxW = 0, boxH = 0;  // the label's box in node points
        float scale = 1;           // pixels per node point
        Color4B color = Color4B::WHITE;
        bool shadow = false, outline = false, glow = false;
        Color4B effect = Color4B::BLACK;
        Vec2 shadowOffset;
        float outlineSize = 0;

        // The fields as raw bytes (the key is only compared), then the font and the lines.
        std::string key() const {
            struct Raw {
                float fontSize, lineHeight, boxW, boxH, scale, shadowX, shadowY, outlineSize;
                uint8_t color[4], effect[4];
                uint8_t flags[6];
            } raw;
            // Clears the padding between the fields too; left undefined, it would give equal jobs
            // different keys.
            std::memset(&raw, 0, sizeof raw);
            raw.fontSize = fontSize;
            raw.lineHeight = lineHeight;
            raw.boxW = boxW;
            raw.boxH = boxH;
            raw.scale = scale;
            raw.shadowX = shadowOffset.x;
            raw.shadowY = shadowOffset.y;
            raw.outlineSize = outlineSize;
            std::memcpy(raw.color, &color, 4);
            std::memcpy(raw.effect, &effect, 4);
            raw.flags[0] = bitmapFont;
            raw.flags[1] = static_cast<uint8_t>(hAlign);
            raw.flags[2] = static_cast<uint8_t>(vAlign);
            raw.flags[3] = shadow;
            raw.flags[4] = outline;
            raw.flags[5] = glow;
            // Built with an explicit length, because the raw bytes contain zeros that would end a
            // plain C string.
            std::string k(reinterpret_cast<const char*>(&raw), sizeof raw);
            k += fontPath;
            for (const auto& l : lines) {
                // The separator keeps the lines "ab" and "a", "b" apart.
                k += '\n';
                k += l;
            }
            return k;
        }
    };

    // Returns the finished bitmap from the cache or builds it; nullptr when no font can be read or
    // the picture would be too large. That result is not stored, so the next call tries again.
    std::shared_ptr<TextBitmap> text(const TextJob& job) {
        std::string key = job.key();
        auto it = texts.find(key);
        if (it != texts.end()) return it->second;
        auto bmp = std::make_shared<TextBitmap>();
        bool ok = false;
        if (job.bitmapFont && !job.fontPath.empty()) {
            const BMFontData& font = bmfont(job.fontPath);
            // The page goes through texture(), and so also through its cache; the pointer is used
            // at once, before another texture is asked for.
            const Tex* page = font.ok ? texture(font.page) : nullptr;
            if (page) ok = buildBitmapFont(job, font, *page, *bmp);
        }
        if (!ok) {
            Face* f = nullptr;
            // A .fnt file is no TrueType font, so it is not offered to FreeType.
            if (!job.bitmapFont) f = face(job.fontPath);
            if (!f) f = fallbackFace();
            if (!f) return nullptr;
            trimGlyphs(*f);
            ok = buildTrueType(job, *f, *bmp);
        }
        if (!ok) return nullptr;
        // Bitmaps still in use elsewhere stay alive through their shared pointers when the cache
        // is emptied.
        if (textBytes + bmp->tex.bytes() > kTextCacheLimit) {
            texts.clear();
            textBytes = 0;
        }
        textBytes += bmp->tex.bytes();
        texts.emplace(std::move(key), bmp);
        return bmp;
    }

    // Where the block of n lines of height L starts in a box of height boxH, by alignment.
    static float blockTop(int vAlign, float boxH, float blockH) {
        // 1 centres, 2 aligns to the bottom, anything else to the top. A block taller than the box
        // gives a negative start and sticks out equally on both sides when centred.
        if (vAlign == 1) return (boxH - blockH) / 2;
        if (vAlign == 2) return boxH - blockH;
        return 0;
    }
    static float lineLeft(int hAlign, float boxW, float width) {
        if (hAlign == 1) return (boxW - width) / 2;
        if (hAlign == 2) return boxW - width;
        return 0;
    }

    // Draws the lines as coverage first, then lays shadow, glow, outline and text over each other.
    // Works in pixels throughout, so measures from the job are multiplied by its scale.
    bool buildTrueType(const TextJob& job, Face& f, TextBitmap& out) {
        const float s = job.scale;
        float pxSize = job.bitmapFont ? job.lineHeight * 0.75f * s : job.fontSize * s;
        pxSize = clampf(pxSize, 1, 1000);
        long size26 = std::lround(pxSize * 64);
        std::vector<std::vector<uint32_t>> cps;
        for (const auto& l : job.lines) cps.push_back(decodeUtf8(l));
        // Rounded up, and at least one pixel, so a tiny box still gives a valid bitmap.
        const int boxW = std::max(1, static_cast<int>(std::ceil(job.boxW * s)));
        const int boxH = std::max(1, static_cast<int>(std::ceil(job.boxH * s)));
        std::vector<float> widths;
        for (const auto& l : cps) widths.push_back(lineWidth(f, size26, l));
        if (job.bitmapFont) {
            // The stand-in font takes the bitmap font's measured width at most.
            float widest = 0;
            for (float w : widths) widest = std::max(widest, w);
            if (widest > boxW && widest > 0) {
                // Shrinks the font in proportion: a line of 200 pixels in a box of 100 halves the
                // size.
                pxSize = std::max(1.0f, pxSize * boxW / widest);
                size26 = std::lround(pxSize * 64);
                // The widths must be measured again at the new size, or centred and right-aligned
                // lines would start in the wrong place.
                for (size_t i = 0; i < cps.size(); ++i) widths[i] = lineWidth(f, size26, cps[i]);
            }
        }
        // The glyphs may all have come from the cache, leaving the face at another size, so it is
        // set before its metrics are read.
        setSize(f, size26);
        const float asc = static_cast<float>(f.face->size->metrics.ascender) / 64.0f;
        const float desc = static_cast<float>(f.face->size->metrics.descender) / 64.0f;
        // The label's own line height wins, then the font's, then 1.2 times the size if the font
        // gives none.
        float L = job.lineHeight > 0 ? job.lineHeight * s : static_cast<float>(f.face->size->metrics.height) / 64.0f;
        if (L <= 0) L = pxSize * 1.2f;

        // At least one pixel so an outline stays visible, at most 16 to bound the work of dilate.
        const int outlineR = job.outline ? std::clamp(static_cast<int>(std::lround(std::max(1.0f, job.outlineSize) * s)), 1, 16) : 0;
        const int glowR = job.glow ? std::clamp(static_cast<int>(std::lround(pxSize * 0.12f)), 2, 16) : 0;
        const int dx = job.shadow ? static_cast<int>(std::lround(job.shadowOffset.x * s)) : 0;
        // Shadow offsets have y upwards and rows run down, hence the minus sign.
        const int dy = job.shadow ? static_cast<int>(std::lround(-job.shadowOffset.y * s)) : 0;
        // Room for the widest effect, the shift of the shadow and one spare pixel: an outline of 2
        // and a shadow of (3, -3) at scale 1 give 2 + 3 + 1 = 6.
        const int margin = std::min(64, std::max(outlineR, glowR) + std::max(std::abs(dx), std::abs(dy)) + 1);
        const int W = boxW + 2 * margin, H = boxH + 2 * margin;
        // Refuses more than 2^26 pixels, 256 MiB of texels. The product is taken in 64 bits so
        // that it cannot wrap around before the test.
        if (static_cast<int64_t>(W) * H > (int64_t(1) << 26)) return false;

        Mask text;
        text.reset(W, H);
        const float top0 = blockTop(job.vAlign, static_cast<float>(boxH), L * static_cast<float>(cps.size()));
        for (size_t i = 0; i < cps.size(); ++i) {
            float top = top0 + L * static_cast<float>(i);
            // Centres the font's extent in the line, descent being negative: with L = 20, asc = 12
            // and desc = -4 the baseline lies (20 - 16) / 2 + 12 = 14 below the line's top.
            float baseline = top + (L - (asc - desc)) / 2 + asc;
            float pen = lineLeft(job.hAlign, static_cast<float>(boxW), widths[i]);
            int by = margin + static_cast<int>(std::lround(baseline));
            for (uint32_t cp : cps[i]) {
                const Glyph& g = glyph(f, size26, cp);
                int gx = margin + static_cast<int>(std::lround(pen)) + g.left;
                // top counts from the baseline up to the bitmap's first row, so it is subtracted.
                int gy = by - g.top;
                for (int y = 0; y < g.h; ++y) {
                    int ty = gy + y;
                    if (ty < 0 || ty >= H) continue;
                    for (int x = 0; x < g.w; ++x) {
                        int tx = gx + x;
                        if (tx < 0 || tx >= W) continue;
                        uint8_t& d = text.a[static_cast<size_t>(ty) * W + tx];
                        // Where neighbouring glyphs overlap the stronger coverage counts; adding
                        // them would make dark spots.
                        d = std::max(d, g.bits[static_cast<size_t>(y) * g.w + x]);
                    }
                }
                // The pen keeps its fraction and is rounded only to place a glyph, so rounding
                // errors do not add up along the line.
                pen += g.advance;
            }
        }

        out.margin = margin;
        out.tex.w = W;
        out.tex.h = H;
        out.tex.px.assign(static_cast<size_t>(W) * H, 0);
        // The effect colour belongs to the first effect of glow, outline, shadow; the others are black.
        Color4B glowColor = job.effect;
        Color4B outlineColor = job.glow ? Color4B::BLACK : job.effect;
        Color4B shadowColor = (job.glow || job.outline) ? Color4B::BLACK : job.effect;
        Mask outlined;
        if (job.outline) outlined = dilate(text, outlineR);
        // The layers go from back to front. With an outline the shadow is cast by the thickened
        // shape, since that is the visible one.
        if (job.shadow) composite(out.tex, job.outline ? outlined : text, shadowColor, dx, dy);
        if (job.glow) {
            // Half the radius thickens the letters and the other half softens their edge, so the
            // glow reaches about glowR pixels.
            Mask g = blur(dilate(text, glowR / 2), std::max(1, glowR / 2));
            composite(out.tex, g, glowColor);
        }
        if (job.outline) composite(out.tex, outlined, outlineColor);
        composite(out.tex, text, job.color);
        return true;
    }

    // Copies characters from the page image. The layout runs in node points with the font's own
    // units, and the scale is applied only when a character's rectangle is placed.
    bool buildBitmapFont(const TextJob& job, const BMFontData& font, const Tex& page, TextBitmap& out) {
        const float s = job.scale;
        const int boxW = std::max(1, static_cast<int>(std::ceil(job.boxW * s)));
        const int boxH = std::max(1, static_cast<int>(std::ceil(job.boxH * s)));
        const int margin = 1;
        const int W = boxW + 2 * margin, H = boxH + 2 * margin;
        if (static_cast<int64_t>(W) * H > (int64_t(1) << 26)) return false;
        out.margin = margin;
        out.tex.w = W;
        out.tex.h = H;
        out.tex.px.assign(static_cast<size_t>(W) * H, 0);
        const float L = job.lineHeight > 0 ? job.lineHeight : font.lineHeight;  // node points
        // Opaque, so the tint changes the page's colours and keeps its alpha.
        const uint32_t tintColor = premultiplied(job.color.r, job.color.g, job.color.b, 255);
        // The pen movement for cp after prev; 0 as prev means the start of a line. A character the
        // font lacks adds no width but still becomes prev.
        auto advance = [&](uint32_t prev, uint32_t cp) {
            float a = 0;
            auto c = font.chars.find(cp);
            if (c != font.chars.end()) a = static_cast<float>(c->second.xadvance);
            if (prev) {
                auto k = font.kerning.find({prev, cp});
                if (k != font.kerning.end()) a += static_cast<float>(k->second);
            }
            return a;
        };
        const float top0 = blockTop(job.vAlign, job.boxH, L * static_cast<float>(job.lines.size()));
        for (size_t i = 0; i < job.lines.size(); ++i) {
            std::vector<uint32_t> cps = decodeUtf8(job.lines[i]);
            float width = 0;
            uint32_t prev = 0;
            for (uint32_t cp : cps) {
                width += advance(prev, cp);
                prev = cp;
            }
            float pen = lineLeft(job.hAlign, job.boxW, width);
            float top = top0 + L * static_cast<float>(i);
            prev = 0;
            for (uint32_t cp : cps) {
                // Kerning and advance must add up to the width measured above, or aligned lines
                // would shift.
                if (prev) {
                    auto k = font.kerning.find({prev, cp});
                    if (k != font.kerning.end()) pen += static_cast<float>(k->second);
                }
                auto c = font.chars.find(cp);
                if (c != font.chars.end()) {
                    const BMChar& ch = c->second;
                    // The glyph's rectangle in bitmap pixels, sampled from the page nearest.
                    float x0 = (pen + ch.xoffset) * s + margin, y0 = (top + ch.yoffset) * s + margin;
                    // Rounded outwards, so partly covered border pixels are looked at too; the
                    // tests on the texel decide which of them are painted.
                    int ix0 = static_cast<int>(std::floor(x0)), iy0 = static_cast<int>(std::floor(y0));
                    int ix1 = static_cast<int>(std::ceil(x0 + ch.w * s)), iy1 = static_cast<int>(std::ceil(y0 + ch.h * s));
                    for (int y = std::max(0, iy0); y < std::min(H, iy1); ++y) {
                        // From the pixel centre back to the texel: at scale 2 with y0 = 0, row 3
                        // gives 3.5 / 2 = 1.75, texel row 1.
                        int sy = ch.y + static_cast<int>((y + 0.5f - y0) / s);
                        // Kept within the character, so its neighbours on the page do not show,
                        // and within the page, since the file may state a rectangle beyond the
                        // image.
                        if (sy < ch.y || sy >= ch.y + ch.h || sy < 0 || sy >= page.h) continue;
                        for (int x = std::max(0, ix0); x < std::min(W, ix1); ++x) {
                            int sx = ch.x + static_cast<int>((x + 0.5f - x0) / s);
                            if (sx < ch.x || sx >= ch.x + ch.w || sx < 0 || sx >= page.w) continue;
                            uint32_t t = mul(page.px[static_cast<size_t>(sy) * page.w + sx], tintColor);
                            // Laid over instead of written, so that characters that overlap
                            // through kerning keep both shapes.
                            OverBlend{}(out.tex.px[static_cast<size_t>(y) * W + x], t);
                        }
                    }
                    pen += static_cast<float>(ch.xadvance);
                }
                prev = cp;
            }
        }
        return true;
    }

    // ---------------------------------------------------------------- clips and surfaces

    Surface surface() {
        // Describes where the next command may draw, taken from the innermost clip. The result
        // stays valid through a nested render, as masks keep their place and canvases are
        // separate.
        Surface s;
        s.px = canvas->data();
        s.w = canvas->getWidth();
        s.h = canvas->getHeight();
        s.clip = {0, 0, s.w, s.h};
        if (!clips.empty()) {
            const Clip& top = clips.back();
            // Lies within the canvas, because beginClip starts from the full canvas and only
            // narrows it; the span code depends on that, as it has no bounds checks.
            s.clip = top.scissor;
            if (top.stencilPhase) {
                // Stencil commands mark the clip's own mask inside the enclosing clip.
                s.mask = clips.size() > 1 ? clips[clips.size() - 2].mask : nullptr;
                s.stencil = top.own->data();
                s.threshold = top.threshold;
            } else {
                s.mask = top.mask;
            }
        }
        return s;
    }

    std::vector<uint8_t>* takeMask() {
        // Reuses a pooled mask where there is one. It is sized to the current canvas and set to
        // zero, meaning nothing marked yet.
        if (masksInUse == maskPool.size()) maskPool.push_back(std::make_unique<std::vector<uint8_t>>());
        std::vector<uint8_t>* m = maskPool[masksInUse++].get();
        m->assign(static_cast<size_t>(canvas->getWidth()) * canvas->getHeight(), 0);
        return m;
    }

    IRect pixelRect(const Rect& world) const {
        // Turning y over makes the upper world edge the smaller row, so a takes the maximum y and
        // b the minimum.
        Vec2 a = px(Vec2(world.getMinX(), world.getMaxY())), b = px(Vec2(world.getMaxX(), world.getMinY()));
        IRect r;
        // The same rounding as in Path::scan, so a clip rectangle and a filled quad with the same
        // bounds cover the same pixels.
        r.x0 = clampToInt(std::ceil(double(a.x) - 0.5), INT32_MIN / 2, INT32_MAX / 2);
        r.y0 = clampToInt(std::ceil(double(a.y) - 0.5), INT32_MIN / 2, INT32_MAX / 2);
        r.x1 = clampToInt(std::ceil(double(b.x) - 0.5), INT32_MIN / 2, INT32_MAX / 2);
        r.y1 = clampToInt(std::ceil(double(b.y) - 0.5), INT32_MIN / 2, INT32_MAX / 2);
        return r;
    }

    void beginClip(const DrawCommand& c) {
        Clip clip;
        clip.id = c.clipId;
        IRect whole{0, 0, canvas->getWidth(), canvas->getHeight()};
        const Clip* parent = clips.empty() ? nullptr : &clips.back();
        // A clip starts from its parent's scissor and mask, so nesting can narrow the visible area
        // but not widen it.
        clip.scissor = parent ? parent->scissor : whole;
        clip.mask = parent ? parent->mask : nullptr;
        if (std::strcmp(c.kind, "ClipRect") == 0) {
            // A rectangle needs no mask and no stencil phase: its content can be drawn right after
            // this command.
            clip.scissor = clip.scissor.intersect(pixelRect(c.bounds));
        } else {
            clip.own = takeMask();
            clip.stencilPhase = true;
            clip.inverted = c.clipInverted;
            // 1 or more means that any coverage marks the mask. Otherwise it is an alpha limit:
            // 0.5 becomes 127, so alpha 128 and above marks.
            clip.threshold = c.alphaThreshold >= 1 ? -1 : static_cast<int>(std::floor(clampf(c.alphaThreshold, 0, 1) * 255.0f));
        }
        clips.push_back(clip);
    }

    void beginClipContent() {
        // Without effect for rectangle clips, which have no stencil phase to end.
        if (clips.empty() || !clips.back().stencilPhase) return;
        Clip& clip = clips.back();
        clip.stencilPhase = false;
        std::vector<uint8_t>& own = *clip.own;
        // An inverted clip shows the pixels not marked, so the parent's hidden pixels must be
        // excluded here. A normal clip needs no such step, since its marks were made through the
        // parent's mask.
        if (clip.inverted) {
            const uint8_t* parentMask = clips.size() > 1 ? clips[clips.size() - 2].mask : nullptr;
            for (size_t i = 0; i < own.size(); ++i) own[i] = (own[i] || (parentMask && !parentMask[i])) ? 0 : 255;
        }
        // From here on the finished marks decide what the content shows.
        clip.mask = own.data();
    }

    void endClip() {
        if (clips.empty()) return;
        // Clips end in the reverse order of their start, so the last mask handed out is the one
        // given back.
        if (clips.back().own) --masksInUse;
        clips.pop_back();
    }

    // ---------------------------------------------------------------- commands

    void renderCommands(const DrawCommand* commands, size_t count, Canvas& out, int target) {
        if (out.empty() || !commands) return;
        // Nested renders (a render texture shown in the frame) keep the outer frame's state.
        Canvas* savedCanvas = canvas;
        float savedHeight = height;
        std::vector<Clip> savedClips;
        // The outer clips refer to another canvas, so a nested render starts with an empty stack.
        savedClips.swap(clips);
        // Only the outermost call forgets the render textures; a nested one must keep those
        // already drawn in this frame.
        if (renderDepth++ == 0) frameTextures.clear();
        canvas = &out;
        height = static_cast<float>(out.getHeight());
        // Nested clips take masks above this mark, and the masks of the outer frame stay
        // untouched.
        size_t maskBase = masksInUse;
        for (size_t i = 0; i < count; ++i) {
            const DrawCommand& c = commands[i];
            // One list may hold commands for the window and for several render textures.
            if (c.target != target) continue;
            switch (c.type) {
                case DrawCommand::Type::ClipBegin: beginClip(c); break;
                case DrawCommand::Type::ClipContent: beginClipContent(); break;
                case DrawCommand::Type::ClipEnd: endClip(); break;
                case DrawCommand::Type::Quad:
                case DrawCommand::Type::Custom: draw(c); break;
                default: break;
            }
        }
        // Clips left open by the commands are dropped and their masks returned, so they do not
        // reach the outer frame or the next one.
        clips.clear();
        masksInUse = maskBase;
        clips.swap(savedClips);
        canvas = savedCanvas;
        height = savedHeight;
        if (--renderDepth == 0) frameTextures.clear();
    }

    void draw(const DrawCommand& c) {
        // Invisible commands are skipped unless they can still have an effect: replacing or
        // generic blends may change pixels, and inside a clip the command may be marking a
        // stencil.
        if (c.opacity == 0 && classify(c.blend) != BlendMode::Replace && classify(c.blend) != BlendMode::Generic &&
            clips.empty())
            return;
        Surface surf = surface();
        // Shapes are custom commands without any picture. A custom command that names one is a
        // textured polygon and goes on to drawTextured.
        if (c.type == DrawCommand::Type::Custom && c.texture.empty() && c.frame.empty() && !c.placeholder) {
            drawShape(c, surf);
        } else if (!c.text.empty() || std::strcmp(c.kind, "Label") == 0) {
            drawLabel(c, surf);
        } else if (c.texture.empty() && c.frame.empty() && !c.placeholder) {
            drawSolid(c, surf);
        } else {
            drawTextured(c, surf);
        }
    }

    Paint solidPaint(const Color3B& color, uint8_t opacity, const BlendFunc& blend) const {
        Paint p;
        p.kind = Paint::Kind::Solid;
        // The opacity becomes the alpha, and the colour is premultiplied by it as the blenders
        // expect.
        p.color = premultiplied(color.r, color.g, color.b, opacity);
        p.setBlend(blend);
        return p;
    }

    void quadPath(const DrawCommand& c) {
        // The corners run around the quad: bottom left, bottom right, top right, top left, as the
        // texture mapping also assumes for 0, 1 and 3.
        Vec2 q[4] = {px(c.corners[0]), px(c.corners[1]), px(c.corners[2]), px(c.corners[3])};
        path.clear();
        path.addContour(q, 4);
    }

    // The area a textured command covers: its polygon (progress timers) or its quad.
    void coverPath(const DrawCommand& c) {
        // With fewer than three vertices there is no polygon, and the quad is used.
        if (c.type == DrawCommand::Type::Custom && c.vertices.size() >= 3) {
            std::vector<Vec2> pts;
            pts.reserve(c.vertices.size());
            for (const Vec2& v : c.vertices) pts.push_back(px(v));
            path.clear();
            path.addContour(pts);
        } else {
            quadPath(c);
        }
    }

    void drawSolid(const DrawCommand& c, const Surface& surf) {
        quadPath(c);
        fillPath(path, solidPaint(c.color, c.opacity, c.blend), surf);
    }

    void drawShape(const DrawCommand& c, const Surface& surf) {
        const std::vector<Vec2>& v = c.vertices;
        if (v.empty()) return;
        std::vector<Vec2> pts;
        pts.reserve(v.size());
        for (const Vec2& p : v) pts.push_back(px(p));
        // For dots and segments this is a radius, for polygons the full width of the border. It is
        // taken in pixels and does not follow any scale.
        const float r = std::max(0.0f, c.lineWidth);
        path.clear();
        if (std::strcmp(c.shape, "dot") == 0) {
            if (r <= 0) return;
            path.addContour(circle(pts[0], r));
            fillPath(path, solidPaint(c.color, c.opacity, c.blend), surf);
        } else if (std::strcmp(c.shape, "segment") == 0) {
            if (pts.size() < 2 || r <= 0) return;
            path.addContour(capsule(pts[0], pts[1], r));
            fillPath(path, solidPaint(c.color, c.opacity, c.blend), surf);
        } else {
            // Any other shape name means a polygon, which needs three corners.
            if (pts.size() < 3) return;
            path.addContour(pts);
            fillPath(path, solidPaint(c.color, c.opacity, c.blend), surf);
            if (r > 0 && c.borderColor.a > 0) {
                // The border is centred on the outline: a band along every edge and a disc at every
                // corner, united.
                path.clear();
                // Half the width goes to each side of the edge: a border of 4 covers 2 pixels
                // inside and 2 outside.
                const float half = r / 2;
                for (size_t i = 0; i < pts.size(); ++i) {
                    const Vec2& a = pts[i];
                    const Vec2& b = pts[(i + 1) % pts.size()];
                    Vec2 d = b - a;
                    float len = d.length();
                    if (len > 1e-4f) {
                        // The edge direction turned by a right angle and scaled to half the border
                        // width.
                        Vec2 n(-d.y / len * half, d.x / len * half);
                        Vec2 band[4] = {a + n, b + n, b - n, a - n};
                        // The pieces are turned to one orientation and filled in one go. Overlaps
                        // then do not cancel out, and a translucent border has no darker spots at
                        // the corners.
                        path.addContour(band, 4, true);
                    }
                    // On borders under 1.5 pixels the open corners would hardly show, so the discs
                    // are left out.
                    if (half >= 0.75f) path.addContour(circle(a, half), true);
                }
                Color3B bc(c.borderColor.r, c.borderColor.g, c.borderColor.b);
                fillPath(path, solidPaint(bc, c.borderColor.a, c.blend), surf);
            }
        }
    }

    // The texel coordinates of the bottom-left, bottom-right and top-left corners of a quad
    // showing a texture rectangle.
    static void texelCorners(const DrawCommand& c, const Tex& t, Vec2 out[3]) {
        Rect r = c.textureRect;
        // A rectangle without area stands for the whole texture.
        if (r.size.width <= 0 || r.size.height <= 0) r = Rect(0, 0, static_cast<float>(t.w), static_cast<float>(t.h));
        float left = r.origin.x, top = r.origin.y;
        if (c.textureRotated) {
            // The picture lies turned by a right angle: its width runs down the texture and its
            // height across. Origin (10, 20) and size 30 x 50 take x 10..60 and y 20..50, with the
            // picture's bottom left at (10, 20).
            float right = left + r.size.height, bottom = top + r.size.width;
            // A horizontal flip swaps top and bottom here, since the picture's x axis runs down
            // the texture.
            if (c.flippedX) std::swap(top, bottom);
            if (c.flippedY) std::swap(left, right);
            out[0] = Vec2(left, top);
            out[1] = Vec2(left, bottom);
            out[2] = Vec2(right, top);
        } else {
            float right = left + r.size.width, bottom = top + r.size.height;
            // Swapping the borders mirrors the mapping; the quad itself stays where it is.
            if (c.flippedX) std::swap(left, right);
            if (c.flippedY) std::swap(top, bottom);
            out[0] = Vec2(left, bottom);
            out[1] = Vec2(right, bottom);
            out[2] = Vec2(left, top);
        }
    }

    void drawTextured(const DrawCommand& c, const Surface& surf) {
        // Must come before the path is built: the texture may be a render texture, and drawing
        // that uses the same scratch path.
        const Tex* t = texture(c.textureName());
        if (t && !t->px.empty()) {
            Vec2 tc[3];
            texelCorners(c, *t, tc);
            Paint p;
            p.tex = t;
            // The box around the texel corners limits what may be sampled; flips can put the
            // corners in any order, hence minimum and maximum.
            float tx0 = std::min({tc[0].x, tc[1].x, tc[2].x}), tx1 = std::max({tc[0].x, tc[1].x, tc[2].x});
            float ty0 = std::min({tc[0].y, tc[1].y, tc[2].y}), ty1 = std::max({tc[0].y, tc[1].y, tc[2].y});
            // The opposite corner extends the box for rotated rectangles too.
            Vec2 far = tc[1] + tc[2] - tc[0];
            tx0 = std::min(tx0, far.x);
            tx1 = std::max(tx1, far.x);
            ty0 = std::min(ty0, far.y);
            ty1 = std::max(ty1, far.y);
            // Rounded outwards to whole texels and made inclusive: 10.0 to 30.0 allows the texels
            // 10 to 29.
            p.rx0 = std::max(0, clampToInt(std::floor(tx0), 0, t->w));
            p.ry0 = std::max(0, clampToInt(std::floor(ty0), 0, t->h));
            p.rx1 = std::min(t->w, clampToInt(std::ceil(tx1), 0, t->w)) - 1;
            p.ry1 = std::min(t->h, clampToInt(std::ceil(ty1), 0, t->h)) - 1;
            // A rectangle outside the texture or a quad without area cannot be mapped, and the
            // command goes on to the placeholder.
            if (p.rx1 >= p.rx0 && p.ry1 >= p.ry0 &&
                mapTexture(p, px(c.corners[0]), px(c.corners[1]), px(c.corners[3]), tc[0], tc[1], tc[2])) {
                p.color = premultiplied(c.color.r, c.color.g, c.color.b, c.opacity);
                p.setBlend(c.blend);
                coverPath(c);
                fillPath(path, p, surf);
                return;
            }
        }
        drawPlaceholder(c, surf);
    }

    void drawPlaceholder(const DrawCommand& c, const Surface& surf) {
        Vec2 P0 = px(c.corners[0]), P1 = px(c.corners[1]), P2 = px(c.corners[2]), P3 = px(c.corners[3]);
        // e1 runs along the bottom side and e2 up the left side; their lengths are the quad's size
        // in pixels even when it is turned.
        Vec2 e1 = P1 - P0, e2 = P3 - P0;
        float L1 = e1.length(), L2 = e2.length();
        if (std::strcmp(c.kind, "Particle") == 0) {
            // A particle without its image: a disc of its colour.
            path.clear();
            path.addContour(circle((P0 + P2) * 0.5f, std::max(0.5f, std::min(L1, L2) / 2)));
            fillPath(path, solidPaint(c.color, c.opacity, c.blend), surf);
            return;
        }
        // The most telling name available: the frame, else the texture, else the kind of command.
        // The colour is derived from it, so the same missing picture looks the same everywhere.
        std::string name = !c.frame.empty() ? c.frameName() : !c.texture.empty() ? c.textureName() : std::string(c.kind);
        // The manifest may give the placeholder its colour, a short code to show, or nothing to draw.
        const PlaceholderManifest::Entry* known = PlaceholderManifest::getInstance()->findDrawn(c.frameName(), c.textureName());
        if (known && known->clear) return;
        // The manifest's alpha scales the command's opacity: 128 of 255 at opacity 128 leaves 64.
        const uint8_t opacity = known ? static_cast<uint8_t>(div255(uint32_t(c.opacity) * known->alpha)) : c.opacity;
        const Color3B own = known && known->hasColor ? known->color : SoftwareRenderer::placeholderColor(name);
        const bool coded = known && !known->label.empty();
        // A coded placeholder (a reel symbol) is a dark cell with its code in its own colour.
        Color3B base = tint(own, c.color);
        Color3B fill = coded ? Color3B(static_cast<uint8_t>(base.r / 4), static_cast<uint8_t>(base.g / 4),
                                       static_cast<uint8_t>(base.b / 4))
                             : base;
        coverPath(c);
        fillPath(path, solidPaint(fill, opacity, c.blend), surf);
        // Partly shown polygons and quads under 4 pixels get the fill alone, without outline or
        // name.
        bool whole = !(c.type == DrawCommand::Type::Custom && c.vertices.size() >= 3);
        if (!whole || L1 < 4 || L2 < 4) return;

        // The outline: the quad less the quad inset by th pixels.
        const float th = std::min(L1, L2) >= 24 ? 2.0f : 1.0f;
        Color3B edge = coded ? base
                             : Color3B(static_cast<uint8_t>(base.r * 0.55f), static_cast<uint8_t>(base.g * 0.55f),
                                       static_cast<uint8_t>(base.b * 0.55f));
        // Steps of th pixels along each side; the inner corners lie one step inwards in both
        // directions.
        Vec2 i1 = e1 * (th / L1), i2 = e2 * (th / L2);
        Vec2 outer[4] = {P0, P1, P2, P3};
        Vec2 inner[4] = {P0 + i1 + i2, P3 + i1 - i2, P2 - i1 - i2, P1 - i1 + i2};  // the other way round
        path.clear();
        path.addContour(outer, 4);
        // The winding of the two contours cancels inside the inner quad, so only the ring between
        // them is filled.
        path.addContour(inner, 4);
        fillPath(path, solidPaint(edge, opacity, BlendFunc::ALPHA_PREMULTIPLIED), surf);

        // The code or the name, centred, along the quad's own axes (never mirrored).
        if (L1 < 12 || L2 < 8) return;
        TextJob job;
        if (coded) {
            job = placeholderCode(known->label, L1, L2, th, Color4B(base, 255));
        } else {
            Face* f = fallbackFace();
            if (!f) return;
            trimGlyphs(*f);
            // Perceived brightness in 0..255 with integer weights: (200, 200, 100) gives 188 and
            // takes dark ink. Colours at 140 or below take white.
            int luminance = (base.r * 299 + base.g * 587 + base.b * 114) / 1000;
            Color4B ink = luminance > 140 ? Color4B(25, 25, 25, 255) : Color4B::WHITE;
            job = placeholderLabel(*f, name, L1, L2, th, ink);
        }
        if (job.lines.empty()) return;
        auto bmp = text(job);
        if (!bmp) return;
        Vec2 u = e1 / L1, v = e2 / L2;
        // The cross product tells the handedness. With pixel y downwards an ordinary quad has u =
        // (1, 0) and v = (0, -1), which gives -1; above zero the quad is mirrored.
        const bool mirrored = u.x * v.y - u.y * v.x > 0;
        if (mirrored) u = -u;  // pixel y runs down: read left to right anyway
        float w = static_cast<float>(bmp->tex.w), h = static_cast<float>(bmp->tex.h);
        // From the centre, half the text's size back along both axes, to its bottom left corner.
        Vec2 bl = (P0 + P2) * 0.5f - u * (w / 2) - v * (h / 2);
        // A large picture (a panel, a board, a background) names itself in its top left corner, out
        // of the way of what is laid out on it.
        if (!coded && (L1 >= kCornerNameWidth || L2 >= kCornerNameHeight)) {
            const float inset = th + 3;
            // On a mirrored quad u was turned round, so the corner where reading starts is P2
            // instead of P3. The inset is 3 % of the width, or th + 3 pixels if that is more.
            bl = (mirrored ? P2 : P3) + u * std::max(inset, 0.03f * L1) - v * (inset + h);
        }
        Vec2 br = bl + u * w, tl = bl + v * h, tr = br + v * h;
        Paint p;
        p.tex = &bmp->tex;
        p.rx0 = p.ry0 = 0;
        p.rx1 = bmp->tex.w - 1;
        p.ry1 = bmp->tex.h - 1;
        // The sides are as long as the bitmap is wide and high, one pixel per texel, so upright
        // quads get an exact copy of the text.
        if (!mapTexture(p, bl, br, tl, Vec2(0, h), Vec2(w, h), Vec2(0, 0))) return;
        // White at the given opacity in premultiplied form: the text keeps its colours and only
        // fades.
        p.color = pack(opacity, opacity, opacity, opacity);
        p.setBlend(BlendFunc::ALPHA_PREMULTIPLIED);
        Vec2 q[4] = {bl, br, tr, tl};
        path.clear();
        path.addContour(q, 4);
        fillPath(path, p, surf);
    }

    // In pixels along the quad's sides; at either of these sizes a name moves from the centre to
    // the corner.
    static constexpr float kCornerNameWidth = 320, kCornerNameHeight = 220;

    // A short code (a symbol's) in a quad of L1 x L2 pixels: bold, as large as fits in 0.6 of the
    // height and the width less a margin, with a dark outline; no lines when it would be too small.
    TextJob placeholderCode(const std::string& code, float L1, float L2, float th, const Color4B& ink) {
        static const std::string kBold = std::string(ENGINE_DEFAULT_FONT_DIR) + "/DejaVuSans-Bold.ttf";
        Face* f = face(kBold);
        // Without the bold font the fallback face takes its place, and the job names the same font
        // that is measured here, so size and drawing agree.
        TextJob job;
        job.fontPath = f ? kBold : std::string(Label::kFallbackFont);
        if (!f) f = fallbackFace();
        if (!f) return TextJob();
        trimGlyphs(*f);
        const float room = L1 - 2 * th - 8;
        float fontPx = 0.6f * L2;
        // Measured once at 64 pixels and divided by 64, as unhinted advances grow with the size.
        // With 2 pixels of width per pixel of size, a room of 40 limits the font to 20.
        const float widthAtOne = lineWidth(*f, 64 * 64, decodeUtf8(code)) / 64.0f;
        if (widthAtOne > 0 && widthAtOne * fontPx > room) fontPx = room / widthAtOne;
        if (fontPx < 6) return TextJob();
        // The line height for the box is read from the face, which still stands at the size used
        // for measuring or another one.
        setSize(*f, std::lround(fontPx * 64));
        job.lines = {code};
        job.fontSize = fontPx;
        job.hAlign = 1;
        job.boxW = std::ceil(widthAtOne * fontPx) + 1;
        job.boxH = std::ceil(static_cast<float>(f->face->size->metrics.height) / 64.0f);
        job.color = ink;
        job.outline = true;
        job.effect = Color4B(10, 10, 10, 255);
        // Thickens with the font: one pixel for small codes, two at 36 pixels.
        job.outlineSize = std::max(1.0f, std::round(fontPx / 18));
        return job;
    }

    // How a placeholder's name is written in a quad of L1 x L2 pixels: one line, the file name
    // alone, or two lines, at the largest size that fits; no lines when it would be too small.
    std::unordered_map<std::string, TextJob> placeholderLabels;

    TextJob placeholderLabel(Face& face, const std::string& name, float L1, float L2, float th, const Color4B& ink) {
        // The layout depends on these values and the name. Sides are told apart in quarter pixels,
        // and the red value is enough to separate the dark ink from the white one.
        const int raw[4] = {clampToInt32(L1 * 4), clampToInt32(L2 * 4), clampToInt32(th), ink.r};
        std::string key(reinterpret_cast<const char*>(raw), sizeof raw);
        key += name;
        auto it = placeholderLabels.find(key);
        if (it != placeholderLabels.end()) return it->second;
        if (placeholderLabels.size() > 4096) placeholderLabels.clear();
        Face* f = &face;
        // At most 14 pixels, and no more than 0.4 of the height: a quad 20 pixels high starts at
        // 8.
        const float maxPx = std::min(14.0f, L2 * 0.4f);
        const float room = L1 - 2 * th - 4, roomHigh = L2 - 2 * th - 2;
        const float lineFactor = 1.17f;  // the fallback font's line height per pixel of size
        auto widthAt = [&](const std::string& line, float size) {
            return lineWidth(*f, std::lround(size * 64), decodeUtf8(line));
        };
        // The size at which the lines fit both ways: measured at maxPx, scaled down if too wide,
        // then limited by the height shared among the lines. 280 pixels in a room of 140 turn 14
        // into 7.
        auto fitted = [&](const std::vector<std::string>& lines) {
            float widest = 0;
            for (const auto& l : lines) widest = std::max(widest, widthAt(l, maxPx));
            float size = widest > room && widest > 0 ? maxPx * room / widest : maxPx;
            return std::min(size, roomHigh / (lineFactor * static_cast<float>(lines.size())));
        };
        std::vector<std::string> lines{name};
        float fontPx = fitted(lines);
        // Too small on one line: the file name alone, or the name broken in two at a separator.
        if (fontPx < 9) {
            std::vector<std::vector<std::string>> options;
            if (name.find('/') != std::string::npos) options.push_back({baseName(name)});
            const std::string& n = options.empty() ? name : options.back()[0];
            // The separator nearest the middle, so that the two halves are about equally long; the
            // first and last characters are excluded because one line would be empty or a lone
            // mark.
            size_t best = std::string::npos;
            for (size_t i = 1; i + 1 < n.size(); ++i)
                if (std::strchr("_-./ ", n[i]) &&
                    (best == std::string::npos || std::abs(int(i) - int(n.size() / 2)) < std::abs(int(best) - int(n.size() / 2))))
                    best = i;
            // The separator goes to the second line: "gold_coin.png" has its middle at 6, the
            // underscore at 4 is nearer than the dot at 9, and the lines become "gold" and
            // "_coin.png".
            if (best != std::string::npos) options.push_back({n.substr(0, best), n.substr(best)});
            for (const auto& o : options) {
                float size = fitted(o);
                // A shorter form must win by more than half a pixel, so the full name is not given
                // up for a gain nobody sees.
                if (size > fontPx + 0.5f) {
                    fontPx = size;
                    lines = o;
                }
            }
        }
        // The empty job is stored too, so a quad too small for text is not measured again in the
        // next frame.
        if (fontPx < 5) return placeholderLabels[key] = TextJob();
        long size26 = std::lround(fontPx * 64);
        float widest = 0;
        for (const auto& l : lines) widest = std::max(widest, widthAt(l, fontPx));
        // The widths may have come from the glyph cache alone, so the face is set to this size
        // before its height is read.
        setSize(*f, size26);
        TextJob job;
        job.lines = lines;
        job.fontPath = Label::kFallbackFont;
        job.fontSize = fontPx;
        job.hAlign = 1;
        job.boxW = std::ceil(widest) + 1;
        job.boxH = std::ceil(static_cast<float>(f->face->size->metrics.height) / 64.0f) * static_cast<float>(lines.size());
        job.color = ink;
        return placeholderLabels[key] = job;
    }

    void drawLabel(const DrawCommand& c, const Surface& surf) {
        // A label without text has nothing to show, and it gets no placeholder either.
        if (c.text.empty() && c.textLines.empty()) return;
        Vec2 P0 = px(c.corners[0]), P1 = px(c.corners[1]), P3 = px(c.corners[3]);
        Rect lr = c.localRect;
        if (lr.size.width <= 0 || lr.size.height <= 0)
            lr = Rect(0, 0, (P1 - P0).length(), (P3 - P0).length());  // a record without it: unscaled
        if (lr.size.width <= 0 || lr.size.height <= 0) return;
        // The pixel vectors for one node point along each side. They carry the label's rotation
        // and scale, so the text bitmap itself is laid out upright.
        Vec2 ex = (P1 - P0) / lr.size.width, ey = (P3 - P0) / lr.size.height;  // pixels per node point
        // The bitmap is built for the larger of the two scales; the other direction is reduced
        // when drawing, which loses less than enlarging.
        float s = std::max(ex.length(), ey.length());
        if (!(s > 0)) return;
        // Tiny deviations from the transform's arithmetic would otherwise give a new cache key,
        // and so a new bitmap for the same text.
        if (std::fabs(s - 1) < 1e-3f) s = 1;
        // Bounds the size of the bitmap; beyond these scales the finished bitmap is stretched or
        // reduced on the canvas.
        s = clampf(s, 0.05f, 8);

        TextJob job;
        job.lines = !c.textLines.empty() ? c.textLines : splitLines(c.text);
        // A label without a positive font size is taken as a bitmap-font label.
        job.bitmapFont = c.fontSize <= 0;
        job.fontPath = c.fontPathName();
        // The font's name is looked up when no path came with the command. If that finds no file
        // the path stays empty, and text() takes the fallback.
        if (job.fontPath.empty() && !c.font.empty()) {
            std::string full = FileUtils::getInstance()->fullPathForFilename(c.fontName());
            if (!full.empty() && FileUtils::getInstance()->isFileExist(full)) job.fontPath = full;
        }
        job.fontSize = c.fontSize;
        job.lineHeight = c.lineHeight > 0 ? c.lineHeight : (job.bitmapFont ? Label::kMissingBMFontLineHeight : 0);
        job.hAlign = c.textHAlign;
        job.vAlign = c.textVAlign;
        job.boxW = lr.size.width;
        job.boxH = lr.size.height;
        job.scale = s;
        // Opaque on purpose: the opacity is applied when the bitmap is drawn, so a fading label
        // keeps using one cached bitmap.
        job.color = Color4B(c.color, 255);
        job.shadow = c.shadow;
        job.outline = c.outline;
        job.glow = c.glow;
        job.effect = c.effectColor;
        job.shadowOffset = c.shadowOffset;
        job.outlineSize = c.outlineSize;
        auto bmp = text(job);
        if (!bmp) return;

        // The bitmap covers the box grown by the margin; node point (x, y) lies at pixel A(x, y).
        auto A = [&](float x, float y) { return P0 + ex * (x - lr.getMinX()) + ey * (y - lr.getMinY()); };
        // The margin is in pixels and is divided by the scale to count in node points like the
        // box.
        float m = static_cast<float>(bmp->margin) / s;
        float W = static_cast<float>(bmp->tex.w), H = static_cast<float>(bmp->tex.h);
        float left = lr.getMinX() - m, topY = lr.getMaxY() + m;
        // The quad follows the bitmap's real size, not the box, because the box was rounded up to
        // whole pixels. Measured from the top left, one texel stays one pixel at scale s.
        Vec2 tl = A(left, topY), bl = A(left, topY - H / s), br = A(left + W / s, topY - H / s), tr = A(left + W / s, topY);
        Paint p;
        p.tex = &bmp->tex;
        p.rx0 = p.ry0 = 0;
        p.rx1 = bmp->tex.w - 1;
        p.ry1 = bmp->tex.h - 1;
        // Fails for a quad squeezed to no area, which has nothing to show.
        if (!mapTexture(p, bl, br, tl, Vec2(0, H), Vec2(W, H), Vec2(0, 0))) return;
        p.color = pack(c.opacity, c.opacity, c.opacity, c.opacity);
        p.setBlend(c.blend);
        Vec2 q[4] = {bl, br, tr, tl};
        path.clear();
        path.addContour(q, 4);
        fillPath(path, p, surf);
    }
};

// ============================================================================================
// Canvas
// ============================================================================================

void Canvas::reset(int width, int height, const Color4B& color) {
    // Negative sizes count as zero and give an empty canvas. The colour comes with straight alpha
    // and is stored premultiplied.
    _width = std::max(0, width);
    _height = std::max(0, height);
    _pixels.assign(static_cast<size_t>(_width) * _height, premultiplied(color));
}

void Canvas::fill(const Color4B& color) { std::fill(_pixels.begin(), _pixels.end(), premultiplied(color)); }

// y counts rows from the top. Outside the canvas the answer is transparent black, so callers need
// no bounds check.
Color4B Canvas::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return Color4B(0, 0, 0, 0);
    return straight(_pixels[static_cast<size_t>(y) * _width + x]);
}

Color4B Canvas::colorAt(const Vec2& point) const {
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return Color4B(0, 0, 0, 0);
    // The limits lie one step outside the canvas, so a far point stays outside after the cast and
    // getPixel answers it with transparent black.
    int x = clampToInt(std::floor(double(point.x)), -1, _width);
    // Points have y upwards: on a canvas 100 high, y = 0.5 is the last row, 99.
    int y = _height - 1 - clampToInt(std::floor(double(point.y)), -1, _height);
    return getPixel(x, y);
}

// Replaces the pixel without blending; positions outside are ignored.
void Canvas::setPixel(int x, int y, const Color4B& color) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    _pixels[static_cast<size_t>(y) * _width + x] = premultiplied(color);
}

// Rows from the top, four bytes per pixel in the order R, G, B, A, with straight alpha as image
// files expect.
std::vector<uint8_t> Canvas::toRGBA() const {
    std::vector<uint8_t> out(_pixels.size() * 4);
    for (size_t i = 0; i < _pixels.size(); ++i) {
        Color4B c = straight(_pixels[i]);
        out[i * 4] = c.r;
        out[i * 4 + 1] = c.g;
        out[i * 4 + 2] = c.b;
        out[i * 4 + 3] = c.a;
    }
    return out;
}

// Returns a new image that the caller must release, or nullptr for an empty canvas or when the
// image refuses the data.
Image* Canvas::toImage() const {
    if (empty()) return nullptr;
    std::vector<uint8_t> rgba = toRGBA();
    auto* image = new Image();
    if (!image->initWithRawData(rgba.data(), rgba.size(), _width, _height, true)) {
        image->release();
        return nullptr;
    }
    return image;
}

bool Canvas::saveToFile(const std::string& path, bool withAlpha) const {
    if (empty()) {
        log("Canvas: an empty picture is not saved to %s", path.c_str());
        return false;
    }
    Image* image = toImage();
    if (!image) return false;
    // The result is kept so that the image can be released before the outcome is reported.
    bool ok = image->saveToFile(path, !withAlpha);
    image->release();
    if (!ok) log("Canvas: could not write %s", path.c_str());
    return ok;
}

// ============================================================================================
// SoftwareRenderer
// ============================================================================================

SoftwareRenderer* SoftwareRenderer::getInstance() {
    // Lives for the whole process, like the director whose frames it draws.
    static SoftwareRenderer* renderer = new SoftwareRenderer();
    return renderer;
}

// Sizes the canvas to the texture and fills it with the clear colour first, so earlier contents of
// out are lost.
void SoftwareRenderer::render(const RenderTexture& texture, Canvas& out) { _impl->drawRenderTexture(texture, out); }

// Replaces the contents of rgba with straight-alpha pixels; false, with an empty vector, when the
// texture has no area.
bool SoftwareRenderer::rasterize(const RenderTexture& texture, std::vector<uint8_t>& rgba) {
    Canvas canvas;
    getInstance()->render(texture, canvas);
    rgba = canvas.toRGBA();
    return !canvas.empty();
}

SoftwareRenderer::SoftwareRenderer() : _impl(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, because unique_ptr needs that to destroy it.
SoftwareRenderer::~SoftwareRenderer() = default;

void SoftwareRenderer::render(const DrawRecord& record, Canvas& out) {
    const Size& window = record.windowSize();
    // Part pixels count as whole ones, and a side is limited to 16384. Negative or NaN sizes
    // become 0, which leaves an empty canvas that renderCommands skips.
    int w = clampToInt(std::ceil(double(window.width)), 0, 16384);
    int h = clampToInt(std::ceil(double(window.height)), 0, 16384);
    out.reset(w, h, kWindowBackground);
    // Target 0 selects the commands meant for the window itself.
    _impl->renderCommands(record.begin(), record.size(), out, 0);
}

// Draws onto the canvas as it is, without resizing or clearing it, so several lists can be laid
// over each other.
void SoftwareRenderer::render(const DrawCommand* commands, size_t count, Canvas& out, int target) {
    _impl->renderCommands(commands, count, out, target);
}

void SoftwareRenderer::setTexturePixels(const std::string& key, const Canvas& pixels) {
    if (key.empty()) return;
    // An empty canvas withdraws the pixels set earlier, and the key is looked up in the usual
    // places again.
    if (pixels.empty()) {
        _impl->custom.erase(key);
        return;
    }
    // Takes a copy, so later changes to the canvas do not show until it is set again.
    auto tex = std::make_shared<Tex>();
    tex->w = pixels.getWidth();
    tex->h = pixels.getHeight();
    tex->px.assign(pixels.data(), pixels.data() + static_cast<size_t>(tex->w) * tex->h);
    _impl->custom[key] = std::move(tex);
}

// Frees what can be built again. The pixels from setTexturePixels stay, as do the opened faces and
// the record of unreadable fonts. Not for use while a frame is being drawn, since that holds
// pointers into these caches.
void SoftwareRenderer::clearCaches() {
    _impl->textures.clear();
    _impl->textureBytes = 0;
    _impl->texts.clear();
    _impl->textBytes = 0;
    _impl->placeholderLabels.clear();
    _impl->bmfonts.clear();
    for (auto& [path, f] : _impl->faces)
        if (f) {
            f->glyphs.clear();
            f->bytes = 0;
        }
}

// Counts texels, text bitmaps, custom pixels and glyphs; parsed fonts, stored label layouts and
// clip masks are not included.
size_t SoftwareRenderer::cacheBytes() const {
    size_t n = _impl->textureBytes + _impl->textBytes;
    for (const auto& [key, t] : _impl->custom) n += t->bytes();
    for (const auto& [path, f] : _impl->faces)
        if (f) n += f->bytes;
    return n;
}

Color3B SoftwareRenderer::placeholderColor(const std::string& name) {
    // Hue, saturation and brightness come from different parts of the hash, so names of equal hue
    // can still differ. Saturation lies in 0.35..0.55 and brightness in 0.68..0.85, which keeps
    // the colours muted and fairly light.
    uint32_t h = fnv1a(name);
    float hue = static_cast<float>(h % 360);
    float sat = 0.35f + static_cast<float>((h >> 9) % 21) / 100.0f;
    float val = 0.68f + static_cast<float>((h >> 17) % 18) / 100.0f;
    return hsv(hue, sat, val);
}

}  // namespace engine
