#pragma once
// Pictures of the headless screen: a frame's draw record (or any list of draw commands, such as
// what a render texture captured) drawn into an RGBA picture, on the CPU.
//
//   SoftwareRenderer::getInstance()->render(Director::getInstance()->getRenderer()->getRecord(), canvas);
//   canvas.colorAt(Vec2(100, 50));          // the colour at a window point (y up)
//   canvas.saveToFile("/tmp/frame.png");    // PNG (or JPEG by the extension)
//
// What is drawn, command by command in record order:
//   - textured quads (sprites, particles) with their world corners, texture rectangle (rotated
//     frames and flips too), colour, opacity and blend function; textures come from the texture
//     cache when it holds pixels for the key, else from the image file the key names (found
//     through FileUtils, decoded through Image; decoded pixels are kept for the next frames);
//   - placeholders, where neither has pixels: a flat colour derived from the frame name (or the
//     texture key when there is no frame), a darker outline and the name written inside;
//     placeholder particles are discs of the particle's colour;
//   - coloured quads (colour layers);
//   - labels: their laid-out lines in their font through FreeType, or the fallback font
//     (Label::kFallbackFont) when the font file is absent; bitmap-font labels from the .fnt file
//     and its page image when both exist, else in the fallback font; shadow, outline and glow;
//   - draw-node shapes (dots, segments, filled and bordered polygons) and progress timers (the
//     sprite's texture over the visible polygon);
//   - clips: a stencil clip keeps its content where its stencil commands drew (with an alpha
//     threshold below 1, where their alpha is above it), or where they did not when inverted;
//     rectangular clips cut to their rectangle; clips nest;
//   - render textures' sprites: the render texture's own commands over its clear colour;
//   - commands drawn into another render target than the one being rendered are left out.
// Coverage is sampled at pixel centres (no edge anti-aliasing); scaled and rotated textures are
// sampled bilinearly, pixel-aligned ones exactly.
//
// Blend functions are read for premultiplied sources (textures are premultiplied when decoded):
// a source factor of GL_SRC_ALPHA counts as already applied, so ALPHA_PREMULTIPLIED and
// ALPHA_NON_PREMULTIPLIED both draw normal alpha blending and ADDITIVE adds.
//
// One point of the window is one pixel of the picture. The renderer is for the main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Renderer.h"

namespace engine {

class Image;
class RenderTexture;

// An RGBA picture, rows from the top, kept with premultiplied alpha.
class Canvas {
public:
    Canvas() = default;
    Canvas(int width, int height, const Color4B& fill = Color4B(0, 0, 0, 0)) { reset(width, height, fill); }

    // Resizes (negative sizes count as 0) and fills with one (straight-alpha) colour.
    void reset(int width, int height, const Color4B& fill);
    void fill(const Color4B& color);

    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    bool empty() const { return _width == 0 || _height == 0; }

    // The straight-alpha colour of pixel (x, y), y counted from the top; transparent outside.
    Color4B getPixel(int x, int y) const;
    // The colour of the pixel holding a window point (x right, y up from the bottom left).
    Color4B colorAt(const Vec2& point) const;
    void setPixel(int x, int y, const Color4B& color);

    // Straight-alpha RGBA8888, rows from the top (what Image and PNG files hold).
    std::vector<uint8_t> toRGBA() const;
    // A new Image (one reference for the caller) with the picture, or nullptr when empty.
    Image* toImage() const;
    // Saves as PNG or JPEG by the extension (atomically, through Image); withAlpha keeps the
    // alpha channel in a PNG. False, with a log line, when empty or the file cannot be written.
    bool saveToFile(const std::string& path, bool withAlpha = false) const;

    // Premultiplied pixels: byte order R, G, B, A in memory.
    uint32_t* data() { return _pixels.data(); }
    const uint32_t* data() const { return _pixels.data(); }

private:
    int _width = 0, _height = 0;
    std::vector<uint32_t> _pixels;
};

class SoftwareRenderer {
public:
    // The window's background where nothing is drawn.
    static constexpr Color4B kWindowBackground{0, 0, 0, 255};

    static SoftwareRenderer* getInstance();
    SoftwareRenderer();
    ~SoftwareRenderer();
    SoftwareRenderer(const SoftwareRenderer&) = delete;
    SoftwareRenderer& operator=(const SoftwareRenderer&) = delete;

    // Draws a frame's record into a picture of the record's window size (rounded up to whole
    // pixels), on the opaque window background.
    void render(const DrawRecord& record, Canvas& out);
    // Draws commands onto a picture as it stands (clear it first as wanted); window points map
    // to pixels as for the window (the picture's height is the top). Only commands whose target
    // is `target` are drawn (0 = the window; a render texture's commands carry its id).
    void render(const DrawCommand* commands, size_t count, Canvas& out, int target = 0);
    void render(const std::vector<DrawCommand>& commands, Canvas& out, int target = 0) {
        render(commands.data(), commands.size(), out, target);
    }

    // A render texture's picture: its clear colour and the commands drawn into it.
    void render(const RenderTexture& texture, Canvas& out);
    // The same as straight-alpha RGBA rows from the top (what RenderTexture::newImage wants); it
    // draws with the shared renderer.
    static bool rasterize(const RenderTexture& texture, std::vector<uint8_t>& rgba);

    // Pixels for texture keys that have no image file or texture-cache pixels, such as a render
    // texture's picture (the renderer keeps a copy). An empty canvas removes the key.
    void setTexturePixels(const std::string& key, const Canvas& pixels);

    // Drops the decoded textures, text and glyphs (image files changed on disk, or memory).
    void clearCaches();
    // Bytes held by the caches.
    size_t cacheBytes() const;

    // The placeholder colour for a name (opaque; the same name always gives the same colour).
    static Color3B placeholderColor(const std::string& name);

    struct Impl;

private:
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine
