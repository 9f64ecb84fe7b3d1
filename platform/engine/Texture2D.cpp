/*
 * Sets a texture's size, pixels and placeholder flag, all held in ordinary memory. An init may be
 * repeated on the same texture: success replaces these three, and a rejected call changes nothing.
 */
#include "engine/Texture2D.h"

#include <cstring>

namespace engine {

namespace {
// Numbers are not given back when a texture dies.
unsigned int g_nextTextureName = 1;
}

Texture2D::Texture2D() : _name(g_nextTextureName++) {}

bool Texture2D::initWithSize(int pixelsWide, int pixelsHigh) {
    if (pixelsWide < 0 || pixelsHigh < 0) return false;
    _width = pixelsWide;
    _height = pixelsHigh;
    _pixels.clear();
    _placeholder = false;
    return true;
}

bool Texture2D::initWithData(const uint8_t* rgba, int pixelsWide, int pixelsHigh, bool premultipliedAlpha) {
    if (!rgba || pixelsWide <= 0 || pixelsHigh <= 0) return false;
    _width = pixelsWide;
    _height = pixelsHigh;
    // Widened to size_t before multiplying, so a large picture does not overflow int. A 64 x 64
    // picture copies 16384 bytes, which the caller's buffer must hold.
    _pixels.assign(rgba, rgba + static_cast<size_t>(pixelsWide) * static_cast<size_t>(pixelsHigh) * 4);
    _premultipliedAlpha = premultipliedAlpha;
    _placeholder = false;
    return true;
}

bool Texture2D::initAsPlaceholder() { return initAsPlaceholder(kPlaceholderWidth, kPlaceholderHeight); }

bool Texture2D::initAsPlaceholder(int pixelsWide, int pixelsHigh) {
    _width = pixelsWide > 0 ? pixelsWide : 1;
    _height = pixelsHigh > 0 ? pixelsHigh : 1;
    _pixels.clear();
    _placeholder = true;
    return true;
}

}  // namespace engine
