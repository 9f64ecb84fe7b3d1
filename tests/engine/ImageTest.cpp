/*
 * Checks image decoding and encoding through small pictures whose pixels are known in advance.
 * Fixture files test the decoder alone, while a generated four-colour picture is saved to a
 * scratch directory and read back as PNG and JPEG. The files saved from it are also cut short, to
 * see which damage is refused and which is tolerated. Pixels are compared as packed 0xRRGGBBAA
 * values, exactly for PNG and within a tolerance for JPEG.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "ServicesTestSupport.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Log.h"

using engine::Image;
using engine::RefPtr;
using services_test::ScratchDir;

namespace {

std::string fixture(const char* name) { return std::string(TEST_DATA_DIR) + "/engine/" + name; }

// A new image with the creator's reference handed to a RefPtr.
RefPtr<Image> makeImage() {
    // The RefPtr takes its own reference, so releasing the one from new leaves it as the sole
    // owner.
    Image* img = new Image();
    RefPtr<Image> p(img);
    img->release();
    return p;
}

// A 16 x 8 picture in four coloured quadrants (left red / right blue on top, green / white below).
RefPtr<Image> quadrants() {
    std::vector<unsigned char> px(16 * 8 * 4);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Four bytes per pixel, rows from the top. The pixel at x = 8, y = 4 starts at byte (4
            // * 16 + 8) * 4 = 288 and is white with alpha 128.
            unsigned char* p = &px[(y * 16 + x) * 4];
            bool right = x >= 8, bottom = y >= 4;
            p[0] = (!bottom && !right) || (bottom && right) ? 255 : 0;
            p[1] = bottom ? 255 : 0;
            p[2] = (!bottom && right) || (bottom && right) ? 255 : 0;
            // The right half is half transparent, so the tests can tell whether alpha was kept or
            // dropped.
            p[3] = right ? 128 : 255;
        }
    }
    auto img = makeImage();
    EXPECT_TRUE(img->initWithRawData(px.data(), px.size(), 16, 8));
    return img;
}

// Compares red, green and blue only: the shift starts at 8 to skip the alpha byte. The channels
// are signed ints so that the difference can go negative before abs().
bool near(unsigned int pixel, unsigned int expected, int tolerance) {
    for (int shift = 8; shift < 32; shift += 8) {
        int a = (pixel >> shift) & 0xFF, b = (expected >> shift) & 0xFF;
        if (std::abs(a - b) > tolerance) return false;
    }
    return true;
}

}  // namespace

TEST(Image, DecodesPngFixturesToRgba) {
    auto img = makeImage();
    ASSERT_TRUE(img->initWithImageFile(fixture("rgba_3x2.png")));
    EXPECT_EQ(img->getFileType(), Image::Format::PNG);
    EXPECT_EQ(img->getWidth(), 3);
    EXPECT_EQ(img->getHeight(), 2);
    EXPECT_TRUE(img->hasAlpha());
    EXPECT_EQ(img->getDataLen(), 3u * 2u * 4u);
    // The second pixel keeps full green at alpha 0x80, so colours are not multiplied by alpha,
    // which would give 0x00800080.
    const unsigned int expected[2][3] = {{0xFF0000FF, 0x00FF0080, 0x0000FFFF}, {0xFFFFFFFF, 0x000000FF, 0x00000000}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(img->getPixel(x, y), expected[y][x]) << x << "," << y;
    // A column just past the right edge reads as 0 and not as a pixel of the next row.
    EXPECT_EQ(img->getPixel(3, 0), 0u);

    auto gray = makeImage();
    ASSERT_TRUE(gray->initWithImageFile(fixture("gray_2x1.png")));
    EXPECT_FALSE(gray->hasAlpha());
    EXPECT_EQ(gray->getPixel(0, 0), 0x000000FFu);
    // A gray level of 200 (0xC8) is copied to all three colour channels, with full alpha added.
    EXPECT_EQ(gray->getPixel(1, 0), 0xC8C8C8FFu);
}

TEST(Image, SavesPngAndJpegThatDecodeAgain) {
    ScratchDir dir;
    auto src = quadrants();

    // The second argument set to false keeps the alpha channel. PNG is lossless, so the bytes must
    // come back identical.
    ASSERT_TRUE(src->saveToFile(dir.file("rgba.png"), false));
    auto rgba = makeImage();
    ASSERT_TRUE(rgba->initWithImageFile(dir.file("rgba.png")));
    EXPECT_TRUE(rgba->hasAlpha());
    EXPECT_EQ(std::vector<unsigned char>(rgba->getData(), rgba->getData() + rgba->getDataLen()),
              std::vector<unsigned char>(src->getData(), src->getData() + src->getDataLen()));

    ASSERT_TRUE(src->saveToFile(dir.file("rgb.png")));  // colour without alpha by default
    auto rgb = makeImage();
    ASSERT_TRUE(rgb->initWithImageFile(dir.file("rgb.png")));
    EXPECT_FALSE(rgb->hasAlpha());
    // This source pixel is blue with alpha 128. Saved without alpha it comes back as opaque,
    // unmixed blue.
    EXPECT_EQ(rgb->getPixel(12, 2), 0x0000FFFFu);

    // The extension picks the format, and the upper-case name shows that case does not matter.
    for (const char* name : {"photo.jpg", "PHOTO.JPEG"}) {
        ASSERT_TRUE(src->saveToFile(dir.file(name))) << name;
        auto jpg = makeImage();
        ASSERT_TRUE(jpg->initWithImageFile(dir.file(name))) << name;
        EXPECT_EQ(jpg->getFileType(), Image::Format::JPG);
        EXPECT_EQ(jpg->getWidth(), 16);
        EXPECT_EQ(jpg->getHeight(), 8);
        EXPECT_FALSE(jpg->hasAlpha());
        // Lossy, so compare the middle of each quadrant loosely.
        EXPECT_TRUE(near(jpg->getPixel(2, 1), 0xFF0000FF, 40)) << std::hex << jpg->getPixel(2, 1);
        EXPECT_TRUE(near(jpg->getPixel(13, 1), 0x0000FFFF, 40)) << std::hex << jpg->getPixel(13, 1);
        EXPECT_TRUE(near(jpg->getPixel(2, 6), 0x00FF00FF, 40)) << std::hex << jpg->getPixel(2, 6);
        EXPECT_TRUE(near(jpg->getPixel(13, 6), 0xFFFFFFFF, 40)) << std::hex << jpg->getPixel(13, 6);
    }
}

TEST(Image, RefusesDataThatIsNotAWholePngOrJpeg) {
    ScratchDir dir;
    auto src = quadrants();
    ASSERT_TRUE(src->saveToFile(dir.file("ok.png")));
    ASSERT_TRUE(src->saveToFile(dir.file("ok.jpg")));
    const std::string png = dir.read("ok.png"), jpg = dir.read("ok.jpg");

    const std::string cases[] = {
        "",
        "GIF89a....",
        "{\"flag\":0}",
        png.substr(0, 8),               // signature only
        png.substr(0, png.size() / 2),  // cut in the pixel data
        jpg.substr(0, 3),
        jpg.substr(0, 20),  // cut in the headers
        std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, '\0'),
    };
    for (const auto& bytes : cases) {
        // A new capture and a new image for each case, so that the log lines and the state belong
        // to that case alone.
        engine::LogCapture logs;
        auto img = makeImage();
        EXPECT_FALSE(img->initWithImageData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()))
            << bytes.size();
        EXPECT_FALSE(img->isInitialized());
        EXPECT_FALSE(logs.lines().empty());
    }
    auto img = makeImage();
    EXPECT_FALSE(img->initWithImageFile(dir.file("missing.png")));
    EXPECT_FALSE(img->saveToFile(dir.file("never.png")));  // nothing decoded
    // The source picture is valid here, so the file name alone causes the refusal.
    EXPECT_FALSE(src->saveToFile(dir.file("picture.bmp")));
    EXPECT_FALSE(src->saveToFile(dir.file("no_extension")));
    // A 2 x 2 picture needs 2 * 2 * 4 = 16 bytes, so 10 are too few.
    std::vector<unsigned char> px(10);
    EXPECT_FALSE(img->initWithRawData(px.data(), px.size(), 2, 2));
}

TEST(Image, TruncatedJpegBodyStillDecodesWithAWarning) {
    // A JPEG cut inside its scan data shows the part that arrived (the decoder fills the rest),
    // which is what a partly downloaded photo looks like; the log says it was damaged.
    ScratchDir dir;
    ASSERT_TRUE(quadrants()->saveToFile(dir.file("ok.jpg")));
    std::string jpg = dir.read("ok.jpg");
    // 0xFF 0xDA is the JPEG marker that starts the scan, after which the compressed pixel data
    // follows.
    size_t scan = jpg.find("\xFF\xDA");
    ASSERT_NE(scan, std::string::npos);
    // Skips the 2-byte marker and a 12-byte scan header for three colour components, then keeps
    // half of what is left. For a 400-byte file with the scan at 200 that is 200 + 14 + 93 = 307
    // bytes.
    std::string cut = jpg.substr(0, scan + 14 + (jpg.size() - scan - 14) / 2);
    engine::LogCapture logs;
    auto img = makeImage();
    ASSERT_TRUE(img->initWithImageData(reinterpret_cast<const unsigned char*>(cut.data()), cut.size()));
    EXPECT_EQ(img->getWidth(), 16);
    EXPECT_TRUE(logs.contains("warnings"));
}
