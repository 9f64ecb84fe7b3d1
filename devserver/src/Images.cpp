/*
 * Builds small PNG and JPEG files in memory and returns their bytes as strings. The PNG path lays
 * out raw RGB rows, deflates them with zlib and wraps the result in length-prefixed, checksummed
 * chunks. The JPEG path feeds one repeated row to libjpeg and copies out its buffer. Nothing is
 * kept between calls, and both makers throw on a size of zero or less.
 */
#include "Images.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>
#include <zlib.h>

namespace devserver {

namespace {

void putBe32(std::string& out, std::uint32_t v) {
    out += static_cast<char>((v >> 24) & 0xFF);
    out += static_cast<char>((v >> 16) & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
    out += static_cast<char>(v & 0xFF);
}

// The length field counts the data alone, while the checksum covers the four type letters as well,
// which is why the two are joined first. An empty IEND chunk thus has length 0 and a CRC over its
// name.
void putChunk(std::string& out, const char* type, const std::string& data) {
    putBe32(out, static_cast<std::uint32_t>(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    putBe32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                  static_cast<uInt>(body.size()))));
}

}  // namespace

std::string makePng(int width, int height, Rgb fill, Rgb border, int cellW, int cellH) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("image size");
    // Each PNG row starts with a filter byte before its three bytes per pixel, so a width of 10
    // takes 31 bytes.
    const size_t stride = static_cast<size_t>(width) * 3 + 1;
    std::vector<unsigned char> raw(stride * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        unsigned char* row = &raw[stride * static_cast<size_t>(y)];
        row[0] = 0;  // no filter
        for (int x = 0; x < width; ++x) {
            // The zero tests come first so that the remainders never divide by zero. With cellW 4,
            // columns 0, 3, 4 and 7 are border, so neighbouring cells meet in a line two pixels
            // wide.
            const bool edge = cellW > 0 && cellH > 0 && (x % cellW == 0 || y % cellH == 0 ||
                                                         x % cellW == cellW - 1 || y % cellH == cellH - 1);
            const Rgb c = edge ? border : fill;
            row[1 + 3 * x] = c.r;
            row[2 + 3 * x] = c.g;
            row[3 + 3 * x] = c.b;
        }
    }
    // This is the worst-case size; compress2 replaces it with the real one, to which the string is
    // then cut.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, raw.data(), static_cast<uLong>(raw.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("png compression failed");
    packed.resize(packedSize);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    putBe32(ihdr, static_cast<std::uint32_t>(width));
    putBe32(ihdr, static_cast<std::uint32_t>(height));
    ihdr += static_cast<char>(8);  // bit depth
    ihdr += static_cast<char>(2);  // colour type: RGB
    ihdr += std::string(3, '\0');  // compression, filter, interlace
    putChunk(png, "IHDR", ihdr);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", "");
    return png;
}

std::string makeJpeg(int width, int height, Rgb fill) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("image size");
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows this buffer itself; pointer and size are final after
    // jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 80, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
    for (int x = 0; x < width; ++x) {
        row[3 * x] = fill.r;
        row[3 * x + 1] = fill.g;
        row[3 * x + 2] = fill.b;
    }
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&cinfo);
    // Destroying the compressor leaves the output buffer to the caller, so it is freed here, after
    // the copy.
    std::free(buffer);
    return out;
}

// A 32-bit FNV-1a hash supplies seven bits per channel, shifted into 64..191 to avoid extremes: a
// low byte of 0xC5 gives 69, so red is 133.
Rgb colourFor(const std::string& text) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : text) h = (h ^ c) * 16777619u;
    return Rgb{static_cast<std::uint8_t>(64 + (h & 0x7F)), static_cast<std::uint8_t>(64 + ((h >> 8) & 0x7F)),
               static_cast<std::uint8_t>(64 + ((h >> 16) & 0x7F))};
}

}  // namespace devserver
