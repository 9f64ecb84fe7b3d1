#pragma once
// Placeholder pictures for the asset zips and the social network's user pictures.
#include <cstdint>
#include <string>

namespace devserver {

struct Rgb {
    std::uint8_t r, g, b;
};

// A PNG of the given size, filled with `fill`, with a one-pixel `border` around each
// `cellW` x `cellH` cell (0 for none), so that sheet frames are told apart.
std::string makePng(int width, int height, Rgb fill, Rgb border = {0, 0, 0}, int cellW = 0, int cellH = 0);
// A baseline JPEG of the given size in one colour.
std::string makeJpeg(int width, int height, Rgb fill);
// A colour that depends on the text only (for pictures that should differ by name).
Rgb colourFor(const std::string& text);

}  // namespace devserver
