/*
 * Checks JPEG decoding on two levels: the decoder, which hands out a picture through callbacks,
 * and the bitmaps that load through it. Pictures are encoded on the spot from a colour function,
 * and the decoded pixels are compared with that same function within a tolerance, since JPEG is
 * lossy. The decoder first reports the size, which the receiver may refuse, and then delivers rows
 * from the top down. Input that fails must deliver no rows and leave an existing bitmap as it was.
 */
#include "engine/DibSection.h"
#include "engine/JpegDecoder.h"
#include "engine/OBitmap.h"
#include "tests/support/JpegEncode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A smooth picture, so JPEG's error stays small everywhere.
int Gradient(int x, int y)
{
    // Each channel must stay within a byte, which holds up to x = 51 and y = 36. At the far corner
    // of the 37 by 21 picture the values are 180, 140 and 144.
    return ((x * 5) << 16) | ((y * 7) << 8) | (200 - x - y);
}

// Receives a decoded picture and logs the calls. The size stays -1 until the decoder reports one,
// which tells a picture that never began from an empty one.
struct Decoded {
    int width = -1;
    int height = -1;
    int begins = 0;
    std::vector<int> rows_seen;
    std::vector<uint8_t> rgb;
    JpegTarget Target()
    {
        // The callbacks keep a pointer to this object, so it must stay alive and in place while
        // decoding runs.
        JpegTarget t;
        t.begin = [this](int w, int h) {
            ++begins;
            width = w;
            height = h;
            // Zeroed, so a row that is never delivered stays black and shows up as an error
            // against the colour function.
            rgb.assign(static_cast<size_t>(w * h * 3), 0);
            return true;
        };
        // Places each row by its number and not by its order of arrival; the order is checked
        // separately through rows_seen.
        t.row = [this](int y, const uint8_t* row) {
            rows_seen.push_back(y);
            std::copy(row, row + width * 3, rgb.begin() + y * width * 3);
        };
        return t;
    }
    // Returns the largest difference in any single channel. Before a picture has begun the loops
    // do not run and the result is 0, so callers check first that decoding succeeded.
    int MaxError(int (*color)(int, int)) const
    {
        int worst = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int c = color(x, y);
                const uint8_t* p = &rgb[static_cast<size_t>((y * width + x) * 3)];
                worst = std::max({worst, std::abs(p[0] - ((c >> 16) & 255)), std::abs(p[1] - ((c >> 8) & 255)),
                                  std::abs(p[2] - (c & 255))});
            }
        return worst;
    }
};

std::string TempFile(const std::vector<uint8_t>& bytes)
{
    // mkstemp writes the final name over the X characters, so this has to be a writable array. The
    // caller removes the file.
    char name[] = "/tmp/qv_jpeg_XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    if (!bytes.empty()) {
        EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    close(fd);
    return name;
}

}  // namespace

TEST(JpegDecoder, DecodesFromMemoryAndFile)
{
    // Neither side is a multiple of 8, the JPEG block size, so the blocks at the right and bottom
    // edges are only partly used.
    const std::vector<uint8_t> jpeg = EncodeJpeg(37, 21, 3, 95, Gradient);
    ASSERT_FALSE(jpeg.empty());

    Decoded mem;
    ASSERT_TRUE(DecodeJpegMemory(jpeg.data(), static_cast<int>(jpeg.size()), mem.Target()));
    EXPECT_EQ(mem.width, 37);
    EXPECT_EQ(mem.height, 21);
    EXPECT_EQ(mem.begins, 1);
    ASSERT_EQ(mem.rows_seen.size(), 21u);
    for (int y = 0; y < 21; ++y)
        EXPECT_EQ(mem.rows_seen[static_cast<size_t>(y)], y);  // top row first
    EXPECT_LE(mem.MaxError(Gradient), 12);

    const std::string path = TempFile(jpeg);
    Decoded file;
    EXPECT_TRUE(DecodeJpegFile(path.c_str(), file.Target()));
    std::remove(path.c_str());
    // Exact equality is right here: both results come from the same bytes, so the loss is the
    // same.
    EXPECT_EQ(file.rgb, mem.rgb);
}

TEST(JpegDecoder, BrokenInputFailsCleanly)
{
    const std::vector<uint8_t> jpeg = EncodeJpeg(16, 16, 3, 90, Gradient);
    std::vector<uint8_t> garbage(300);
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<uint8_t>(i * 131 + 7);
    std::vector<uint8_t> bad_header = jpeg;
    // A JPEG stream starts with the bytes FF D8; changing the second one spoils the marker and
    // leaves the rest intact.
    bad_header[1] = 0x00;  // no start-of-image marker

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"garbage", garbage},
        {"not a start-of-image marker", bad_header},
        {"cut inside the header", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 20)},
        {"only the start marker", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 2)},
    };
    for (const Case& c : cases) {
        Decoded d;
        EXPECT_FALSE(DecodeJpegMemory(c.bytes.data(), static_cast<int>(c.bytes.size()), d.Target())) << c.name;
        const std::string path = TempFile(c.bytes);
        EXPECT_FALSE(DecodeJpegFile(path.c_str(), d.Target())) << c.name;
        std::remove(path.c_str());
    }

    Decoded d;
    EXPECT_FALSE(DecodeJpegMemory(jpeg.data(), 0, d.Target()));
    EXPECT_FALSE(DecodeJpegMemory(nullptr, 0, d.Target()));
    EXPECT_FALSE(DecodeJpegMemory(jpeg.data(), -5, d.Target()));
    const std::string empty = TempFile({});
    EXPECT_FALSE(DecodeJpegFile(empty.c_str(), d.Target()));
    std::remove(empty.c_str());
    EXPECT_FALSE(DecodeJpegFile("/nonexistent/qv.jpg", d.Target()));
    // This receiver is used only for the calls after the loop, so the count shows that none of
    // them got as far as reporting a size.
    EXPECT_EQ(d.begins, 0);
}

// A picture cut off in its data decodes the rows it holds and succeeds.
TEST(JpegDecoder, TruncatedPictureKeepsItsFirstRows)
{
    // A flat band on top, then noise so that most of the stream is picture data.
    auto stripes = [](int x, int y) {
        // The unsigned product wraps around, which is well defined, and the shift leaves a 24-bit
        // colour that jumps from pixel to pixel. Such noise compresses badly, so the flat band
        // takes up little of the stream.
        return y < 32 ? 0x3060A0
                      : static_cast<int>((static_cast<unsigned>(x * 7919 + y * 104729) * 2654435761u) >> 8);
    };
    const std::vector<uint8_t> jpeg = EncodeJpeg(64, 256, 3, 90, stripes);
    const std::vector<uint8_t> cut(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2));
    Decoded d;
    ASSERT_TRUE(DecodeJpegMemory(cut.data(), static_cast<int>(cut.size()), d.Target()));
    EXPECT_EQ(d.height, 256);
    // All rows are still delivered, although only half the bytes are there; what the lower ones
    // contain is left open.
    EXPECT_EQ(d.rows_seen.size(), 256u);
    // Pixel (10, 10) lies well inside the flat band, at byte (10 * 64 + 10) * 3 = 1950.
    const uint8_t* p = &d.rgb[static_cast<size_t>((10 * 64 + 10) * 3)];
    EXPECT_NEAR(p[0], 0x30, 8);
    EXPECT_NEAR(p[1], 0x60, 8);
    EXPECT_NEAR(p[2], 0xA0, 8);
}

// A grayscale picture would fill only a third of a colour row; it is refused before any row.
TEST(JpegDecoder, GrayscaleIsRefusedThroughTheErrorExit)
{
    const std::vector<uint8_t> gray = EncodeJpeg(20, 10, 1, 90, Gradient);
    ASSERT_FALSE(gray.empty());
    Decoded d;
    EXPECT_FALSE(DecodeJpegMemory(gray.data(), static_cast<int>(gray.size()), d.Target()));
    EXPECT_EQ(d.begins, 0);
    EXPECT_TRUE(d.rows_seen.empty());
}

TEST(JpegDecoder, RefusedSizeStopsDecoding)
{
    const std::vector<uint8_t> jpeg = EncodeJpeg(8, 8, 3, 90, Gradient);
    JpegTarget t;
    int rows = 0;
    // Refusing the size must make the whole decode fail before any row is delivered.
    t.begin = [](int, int) { return false; };
    t.row = [&](int, const uint8_t*) { ++rows; };
    EXPECT_FALSE(DecodeJpegMemory(jpeg.data(), static_cast<int>(jpeg.size()), t));
    EXPECT_EQ(rows, 0);
}

// ---------------------------------------------------------------- into bitmaps

namespace {

int MaxBitmapError(const OBitmap& bmp, int (*color)(int, int))
{
    int worst = 0;
    for (int y = 0; y < bmp.GetHeight(); ++y)
        for (int x = 0; x < bmp.GetWidth(); ++x) {
            const int got = bmp.GetPixel(x, y);
            const int want = color(x, y);
            // Channels are compared one by one, because a difference of 1 in red would count as
            // 65536 in the packed value.
            for (int shift : {0, 8, 16})
                worst = std::max(worst, std::abs(((got >> shift) & 255) - ((want >> shift) & 255)));
        }
    return worst;
}

bool AllPixels(const OBitmap& bmp, int color)
{
    for (int y = 0; y < bmp.GetHeight(); ++y)
        for (int x = 0; x < bmp.GetWidth(); ++x)
            if (bmp.GetPixel(x, y) != color)
                return false;
    return true;
}

}  // namespace

TEST(JpegBitmap, LoadsFromMemoryAndFileIntoColourOrder)
{
    const std::vector<uint8_t> jpeg = EncodeJpeg(37, 21, 3, 95, Gradient);
    OBitmap mem;
    ASSERT_TRUE(mem.LoadJpegMemory(jpeg.data(), static_cast<int>(jpeg.size()), nullptr));
    ASSERT_EQ(mem.GetWidth(), 37);
    ASSERT_EQ(mem.GetHeight(), 21);
    EXPECT_LE(MaxBitmapError(mem, Gradient), 12);

    // Pure primaries show that red and blue land in their own bytes of the section.
    auto quads = [](int x, int y) {
        return x < 16 ? (y < 16 ? 0xFF0000 : 0x0000FF) : (y < 16 ? 0x00FF00 : 0xFFFFFF);
    };
    const std::vector<uint8_t> q = EncodeJpeg(32, 32, 3, 100, quads);
    const std::string path = TempFile(q);
    OBitmap file;
    ASSERT_TRUE(file.LoadJpegFile(path.c_str(), nullptr));
    std::remove(path.c_str());
    // Pixel (4, 4) is far from the quadrant borders at 16, where compression blurs the colours.
    // The bytes of a pixel are stored blue, green, red.
    const uint8_t* top_left = file.GetRow(4) + 4 * 3;
    EXPECT_LE(top_left[0], 16);   // blue
    EXPECT_GE(top_left[2], 239);  // red
    const uint8_t* bottom_left = file.GetRow(28) + 4 * 3;
    EXPECT_GE(bottom_left[0], 239);
    EXPECT_LE(bottom_left[2], 16);
}

TEST(JpegBitmap, SameSizeDecodesInPlaceInTheAtlas)
{
    DibSection* atlas = new DibSection;
    ASSERT_TRUE(atlas->Create(60, 21));
    // The widths 10 + 37 + 13 fill the atlas exactly, so the picture starts at column 10 and
    // touches a neighbour on both sides. A row written too wide or in the wrong place would change
    // one of them.
    OBitmap left(10, 21, atlas);
    OBitmap pic(37, 21, atlas);
    OBitmap right(13, 21, atlas);
    left.m_fill_color = 0x123456;
    left.Fill();
    right.m_fill_color = 0x654321;
    right.Fill();
    const OBitmapData* data = pic.m_data;

    const std::vector<uint8_t> jpeg = EncodeJpeg(37, 21, 3, 95, Gradient);
    ASSERT_TRUE(pic.LoadJpegMemory(jpeg.data(), static_cast<int>(jpeg.size()), atlas));
    // The same data object as before shows that the pixels were decoded into the existing place in
    // the atlas and not into a new one.
    EXPECT_EQ(pic.m_data, data);
    EXPECT_EQ(pic.m_data->m_dib, atlas);
    EXPECT_EQ(pic.m_data->m_dib_x, 10);
    EXPECT_LE(MaxBitmapError(pic, Gradient), 12);
    EXPECT_TRUE(AllPixels(left, 0x123456));
    EXPECT_TRUE(AllPixels(right, 0x654321));

    // Another size makes new pixels of the picture's size.
    const std::vector<uint8_t> small = EncodeJpeg(5, 4, 3, 95, Gradient);
    OBitmap other(9, 9, nullptr);
    ASSERT_TRUE(other.LoadJpegMemory(small.data(), static_cast<int>(small.size()), nullptr));
    EXPECT_EQ(other.GetWidth(), 5);
    EXPECT_EQ(other.GetHeight(), 4);
}

// A grayscale picture in an atlas would have spilled into the neighbours' columns.
TEST(JpegBitmap, FailuresLeaveTheBitmapAndItsNeighboursAlone)
{
    DibSection* atlas = new DibSection;
    ASSERT_TRUE(atlas->Create(40, 10));
    OBitmap pic(20, 10, atlas);
    OBitmap right(20, 10, atlas);
    pic.m_fill_color = 0xABCDEF;
    pic.Fill();
    right.m_fill_color = 0x0F0F0F;
    right.Fill();

    const std::vector<uint8_t> gray = EncodeJpeg(20, 10, 1, 90, Gradient);
    EXPECT_FALSE(pic.LoadJpegMemory(gray.data(), static_cast<int>(gray.size()), atlas));
    std::vector<uint8_t> broken = EncodeJpeg(20, 10, 3, 90, Gradient);
    // 30 bytes end inside the header, so decoding fails before the size is known.
    broken.resize(30);
    EXPECT_FALSE(pic.LoadJpegMemory(broken.data(), static_cast<int>(broken.size()), atlas));
    EXPECT_FALSE(pic.LoadJpegMemory(broken.data(), 0, atlas));
    EXPECT_FALSE(pic.LoadJpegFile("/nonexistent/qv.jpg", atlas));

    EXPECT_EQ(pic.GetWidth(), 20);
    // The fill colour must survive exactly, with no tolerance, after all four failed loads.
    EXPECT_TRUE(AllPixels(pic, 0xABCDEF));
    EXPECT_TRUE(AllPixels(right, 0x0F0F0F));
}
