#pragma once
// A decoded picture: PNG or JPEG bytes (or raw RGBA pixels) to RGBA8888 pixels, and back to a
// PNG or JPEG file. Data that is neither PNG nor JPEG, or does not decode, is refused (init*
// returns false and logs one line), never half-read.
//
// Image is reference-counted: `new Image()` holds one reference for its creator.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace engine {

class Image : public Ref {
public:
    enum class Format { UNKNOWN, PNG, JPG, RAW };

    Image();

    bool initWithImageData(const unsigned char* data, size_t size);
    bool initWithImageFile(const std::string& path);  // resolved through FileUtils
    // RGBA8888 pixels, row by row from the top; size must be width * height * 4.
    bool initWithRawData(const unsigned char* rgba, size_t size, int width, int height, bool hasAlpha = true);

    bool isInitialized() const { return _width > 0; }
    const unsigned char* getData() const { return _pixels.data(); }
    size_t getDataLen() const { return _pixels.size(); }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    // Whether the source had an alpha channel (the pixels are RGBA8888 either way).
    bool hasAlpha() const { return _hasAlpha; }
    Format getFileType() const { return _format; }
    int getBitPerPixel() const { return 32; }

    // The pixel at (x, y) as 0xRRGGBBAA; 0 outside the picture.
    unsigned int getPixel(int x, int y) const;

    // Saves by the file's extension: ".png" (RGB when isToRGB, else RGBA) or ".jpg"/".jpeg"
    // (always RGB, alpha dropped). Written atomically; false for another extension or an
    // image that was never initialised.
    bool saveToFile(const std::string& path, bool isToRGB = true) const;

    static Format detectFormat(const unsigned char* data, size_t size);

    // Whether PVR pictures carry premultiplied alpha (set at launch; no PVR is decoded here).
    static void setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);
    static bool getPVRImagesHavePremultipliedAlpha();

    // Pictures larger than this on a side are refused rather than decoded.
    static constexpr int kMaxDimension = 16384;

private:
    bool decodePng(const unsigned char* data, size_t size);
    bool decodeJpeg(const unsigned char* data, size_t size);

    std::vector<unsigned char> _pixels;
    int _width = 0;
    int _height = 0;
    bool _hasAlpha = false;
    Format _format = Format::UNKNOWN;
};

}  // namespace engine
