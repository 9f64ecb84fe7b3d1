/*
 * Turns PNG and JPEG bytes, or raw RGBA pixels, into one tightly packed RGBA8888 buffer and
 * encodes that buffer back to a file. Input is told apart by its leading bytes, and each decoder
 * builds its result in a local object, filling the members only after the last step that can fail,
 * so a failed init leaves an earlier picture as it was. Each way in checks the dimensions with
 * sizeAcceptable before it takes the pixels. Saving encodes fully in memory, then hands the
 * finished bytes to FileUtils in one call.
 */
#include "engine/Image.h"

#include <png.h>
// libjpeg's header needs FILE and size_t declared first.
#include <cstdio>
#include <jpeglib.h>

#include <cctype>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {

namespace {

constexpr size_t kMaxPixels = size_t(64) << 20;  // 64 M pixels (256 MiB of RGBA)

// Both sides are bounded before the product is taken, so w * h is at most 2^28 and fits even a
// 32-bit unsigned long. 16384 x 4096 is exactly kMaxPixels and passes; 16384 x 4097 does not.
bool sizeAcceptable(unsigned long w, unsigned long h) {
    return w > 0 && h > 0 && w <= static_cast<unsigned long>(Image::kMaxDimension) &&
           h <= static_cast<unsigned long>(Image::kMaxDimension) && w * h <= kMaxPixels;
}

std::string lowerExtension(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory: "shots.v2/photo" has no extension, while
    // "shots/photo.PNG" gives ".png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot);
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// ---- libjpeg: errors leave through longjmp back into the function that called setjmp;
// only plain C state lives in those functions, the results go to objects the caller owns.

struct JpegError {
    // Must stay the first member: jpegErrorExit casts libjpeg's jpeg_error_mgr pointer back to the
    // whole JpegError.
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires error_exit not to return. The message is formatted before the jump, while the
// error details are still at hand, and the value 1 makes setjmp take its failure branch.
void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

// Replaces the default printing to stderr. Warnings are still counted in num_warnings, which
// jpegDecode passes on.
void jpegQuietMessage(j_common_ptr) {}

struct JpegDecoded {
    std::vector<unsigned char> pixels;
    int width = 0;
    int height = 0;
    long warnings = 0;
    std::string error;
};

bool jpegDecode(const unsigned char* data, size_t size, JpegDecoded* out) {
    jpeg_decompress_struct cinfo;
    // Zeroed before setjmp so that jpeg_destroy_decompress finds a null memory manager, and does
    // nothing, if creation itself fails.
    std::memset(&cinfo, 0, sizeof cinfo);
    JpegError err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jpegErrorExit;
    err.pub.output_message = jpegQuietMessage;
    err.message[0] = '\0';
    if (setjmp(err.jump)) {
        out->error = err.message;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    // Runs between reading the header and decoding, so an oversized picture is turned away before
    // its pixel buffer is allocated.
    if (!sizeAcceptable(cinfo.image_width, cinfo.image_height)) {
        out->error = "picture too large";
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Set after jpeg_read_header, which fills in the defaults, and before jpeg_start_decompress,
    // which acts on it. This libjpeg-turbo colour space writes four bytes per pixel with alpha
    // 255, so the rows land directly in the RGBA layout.
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    out->width = static_cast<int>(cinfo.output_width);
    out->height = static_cast<int>(cinfo.output_height);
    const size_t stride = static_cast<size_t>(out->width) * 4;
    out->pixels.assign(stride * static_cast<size_t>(out->height), 0);
    // The library advances output_scanline itself; each row is decoded straight into its place in
    // pixels. With a width of 100 the stride is 400, so row 3 starts at byte 1200.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out->pixels.data() + static_cast<size_t>(cinfo.output_scanline) * stride;
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) break;
    }
    jpeg_finish_decompress(&cinfo);
    out->warnings = cinfo.err->num_warnings;
    jpeg_destroy_decompress(&cinfo);
    return true;
}

struct JpegEncoded {
    std::vector<unsigned char> bytes;
    std::string error;
};

// Expects width * height * 3 tightly packed bytes in rgb. The result reaches out->bytes only once
// compression has finished.
bool jpegEncode(const unsigned char* rgb, int width, int height, int quality, JpegEncoded* out) {
    jpeg_compress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    JpegError err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jpegErrorExit;
    err.pub.output_message = jpegQuietMessage;
    err.message[0] = '\0';
    unsigned char* buffer = nullptr;
    unsigned long bufferSize = 0;
    if (setjmp(err.jump)) {
        out->error = err.message;
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &bufferSize);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Needs in_color_space to be set already, and resets the quantisation tables, so the quality
    // call has to follow it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride = static_cast<size_t>(width) * 3;
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg's row type is not const, though the compressor only reads the row.
        JSAMPROW row = const_cast<unsigned char*>(rgb + static_cast<size_t>(cinfo.next_scanline) * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // buffer and bufferSize hold their final values only after jpeg_finish_compress. The library
    // allocated the buffer with malloc, hence the copy and the free below.
    out->bytes.assign(buffer, buffer + bufferSize);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return true;
}

// Keeps the first three bytes of each group of four: two pixels, 8 bytes in, give 6 bytes out.
// Colours are not blended with alpha, so a transparent pixel keeps its stored RGB.
std::vector<unsigned char> dropAlpha(const std::vector<unsigned char>& rgba) {
    std::vector<unsigned char> rgb;
    rgb.reserve(rgba.size() / 4 * 3);
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        rgb.push_back(rgba[i]);
        rgb.push_back(rgba[i + 1]);
        rgb.push_back(rgba[i + 2]);
    }
    return rgb;
}

}  // namespace

Image::Image() = default;

namespace {
// One setting for the whole process; neither decoder here consults it.
bool g_pvrPremultiplied = false;
}

void Image::setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied) { g_pvrPremultiplied = haveAlphaPremultiplied; }

bool Image::getPVRImagesHavePremultipliedAlpha() { return g_pvrPremultiplied; }

// Goes by signature alone, not by file name. A match only selects the decoder: three bytes FF D8
// FF count as JPG here and are then refused by libjpeg.
Image::Format Image::detectFormat(const unsigned char* data, size_t size) {
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!data) return Format::UNKNOWN;
    if (size >= 8 && std::memcmp(data, kPng, 8) == 0) return Format::PNG;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return Format::JPG;
    return Format::UNKNOWN;
}

bool Image::initWithImageData(const unsigned char* data, size_t size) {
    switch (detectFormat(data, size)) {
    case Format::PNG:
        return decodePng(data, size);
    case Format::JPG:
        return decodeJpeg(data, size);
    default:
        log("Image: data of %zu bytes is neither PNG nor JPEG", size);
        return false;
    }
}

bool Image::initWithImageFile(const std::string& path) {
    Data d = FileUtils::getInstance()->getDataFromFile(path);
    if (d.isNull()) {
        log("Image: file %s not found", path.c_str());
        return false;
    }
    return initWithImageData(d.getBytes(), d.getSize());
}

bool Image::initWithRawData(const unsigned char* rgba, size_t size, int width, int height, bool hasAlpha) {
    // The size must match exactly, so a 2 x 2 picture takes 16 bytes, no more and no less.
    if (!rgba || width <= 0 || height <= 0 || !sizeAcceptable(static_cast<unsigned long>(width), static_cast<unsigned long>(height)) ||
        size != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        log("Image: raw data of %zu bytes does not make a %d x %d RGBA picture", size, width, height);
        return false;
    }
    _pixels.assign(rgba, rgba + size);
    _width = width;
    _height = height;
    _hasAlpha = hasAlpha;
    _format = Format::RAW;
    return true;
}

bool Image::decodePng(const unsigned char* data, size_t size) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        log("Image: PNG does not decode (%s)", image.message);
        png_image_free(&image);
        return false;
    }
    if (!sizeAcceptable(image.width, image.height)) {
        log("Image: PNG of %u x %u is too large", image.width, image.height);
        png_image_free(&image);
        return false;
    }
    // Read before the next line overwrites format: up to here it describes the file, from there on
    // the layout requested from libpng.
    bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    // PNG_IMAGE_SIZE is computed from image.format, so the RGBA request has to come first.
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows from the top, the layout getPixel relies on.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        log("Image: PNG does not decode (%s)", image.message);
        png_image_free(&image);
        return false;
    }
    _pixels = std::move(pixels);
    _width = static_cast<int>(image.width);
    _height = static_cast<int>(image.height);
    _hasAlpha = alpha;
    _format = Format::PNG;
    png_image_free(&image);
    return true;
}

bool Image::decodeJpeg(const unsigned char* data, size_t size) {
    JpegDecoded out;
    if (!jpegDecode(data, size, &out)) {
        log("Image: JPEG does not decode (%s)", out.error.c_str());
        return false;
    }
    // libjpeg carries on past damaged data with a warning, so such a picture is kept and the init
    // still succeeds.
    if (out.warnings > 0) log("Image: JPEG decoded with %ld warnings (damaged or truncated data)", out.warnings);
    _pixels = std::move(out.pixels);
    _width = out.width;
    _height = out.height;
    _hasAlpha = false;
    _format = Format::JPG;
    return true;
}

// With a width of 10, (1, 2) is pixel 21 and starts at byte 84. An image not yet initialised has
// width 0, so the bounds check covers it too.
unsigned int Image::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return 0;
    const unsigned char* p = _pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x)) * 4;
    return (unsigned(p[0]) << 24) | (unsigned(p[1]) << 16) | (unsigned(p[2]) << 8) | unsigned(p[3]);
}

bool Image::saveToFile(const std::string& path, bool isToRGB) const {
    if (!isInitialized()) {
        log("Image: nothing to save to %s", path.c_str());
        return false;
    }
    std::string ext = lowerExtension(path);
    std::vector<unsigned char> encoded;
    if (ext == ".png") {
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(_width);
        image.height = static_cast<png_uint_32>(_height);
        // A source without alpha is written as RGB even when isToRGB is false, since its alpha
        // bytes carry nothing.
        const bool rgb = isToRGB || !_hasAlpha;
        image.format = rgb ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
        // Declared outside the branch below because source may point into it during both encoding
        // calls.
        std::vector<unsigned char> rgbPixels;
        const unsigned char* source = _pixels.data();
        if (rgb) {
            rgbPixels = dropAlpha(_pixels);
            source = rgbPixels.data();
        }
        png_alloc_size_t bytes = 0;
        // With a null buffer libpng only reports the size needed in bytes; the second call writes
        // into a buffer of that size and sets bytes to the length used.
        if (!png_image_write_to_memory(&image, nullptr, &bytes, 0, source, 0, nullptr)) {
            log("Image: cannot encode PNG for %s (%s)", path.c_str(), image.message);
            return false;
        }
        encoded.resize(bytes);
        if (!png_image_write_to_memory(&image, encoded.data(), &bytes, 0, source, 0, nullptr)) {
            log("Image: cannot encode PNG for %s (%s)", path.c_str(), image.message);
            return false;
        }
        encoded.resize(bytes);
    } else if (ext == ".jpg" || ext == ".jpeg") {
        std::vector<unsigned char> rgbPixels = dropAlpha(_pixels);
        JpegEncoded out;
        if (!jpegEncode(rgbPixels.data(), _width, _height, 90, &out)) {
            log("Image: cannot encode JPEG for %s (%s)", path.c_str(), out.error.c_str());
            return false;
        }
        encoded = std::move(out.bytes);
    } else {
        log("Image: cannot save %s: only .png and .jpg are written", path.c_str());
        return false;
    }
    return FileUtils::getInstance()->writeDataToFile(encoded.data(), encoded.size(), path);
}

}  // namespace engine
