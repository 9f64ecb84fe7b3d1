#pragma once
// A texture: its key (the image path it was loaded from), size in pixels, and optionally its
// RGBA pixels. A placeholder stands in for an image that could not be loaded: it has no pixels,
// and the size the placeholder manifest gives the image, else kPlaceholderWidth x kPlaceholderHeight.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Name.h"
#include "engine/Ref.h"

namespace engine {

class Texture2D : public Ref {
public:
    static constexpr int kPlaceholderWidth = 64;
    static constexpr int kPlaceholderHeight = 64;

    Texture2D();
    // A texture of the given size without pixels (the size of an image known but not decoded).
    bool initWithSize(int pixelsWide, int pixelsHigh);
    // A texture from RGBA pixels (4 bytes a pixel, rows from the top); copies them.
    bool initWithData(const uint8_t* rgba, int pixelsWide, int pixelsHigh, bool premultipliedAlpha = true);
    // The stand-in for a missing image: of the fixed size, or of the size given (at least 1 x 1).
    bool initAsPlaceholder();
    bool initAsPlaceholder(int pixelsWide, int pixelsHigh);

    int getPixelsWide() const { return _width; }
    int getPixelsHigh() const { return _height; }
    Size getContentSize() const { return Size(static_cast<float>(_width), static_cast<float>(_height)); }
    Size getContentSizeInPixels() const { return getContentSize(); }
    bool isPlaceholder() const { return _placeholder; }
    bool hasPremultipliedAlpha() const { return _premultipliedAlpha; }
    const std::vector<uint8_t>& getPixels() const { return _pixels; }

    // The key the texture is cached under (the image path), "" when not cached.
    const std::string& getPath() const { return _path.str(); }
    void setPath(const std::string& path) { _path = Name(path); }
    // The key as an interned handle (what the draw record keeps).
    Name getPathHandle() const { return _path; }
    // A unique number for the texture (stands in for the GL texture name).
    unsigned int getName() const { return _name; }

    // Sampling, as recorded (linear when anti-aliased).
    void setAntiAliasTexParameters() { _antiAlias = true; }
    void setAliasTexParameters() { _antiAlias = false; }
    bool isAntiAlias() const { return _antiAlias; }

private:
    Name _path;
    std::vector<uint8_t> _pixels;
    int _width = 0, _height = 0;
    unsigned int _name = 0;
    bool _placeholder = false;
    bool _premultipliedAlpha = true;
    bool _antiAlias = true;
};

}  // namespace engine
