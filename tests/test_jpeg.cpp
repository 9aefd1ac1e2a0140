#include "engine/JpegDecoder.h"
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
    return ((x * 5) << 16) | ((y * 7) << 8) | (200 - x - y);
}

struct Decoded {
    int width = -1;
    int height = -1;
    int begins = 0;
    std::vector<int> rows_seen;
    std::vector<uint8_t> rgb;
    JpegTarget Target()
    {
        JpegTarget t;
        t.begin = [this](int w, int h) {
            ++begins;
            width = w;
            height = h;
            rgb.assign(static_cast<size_t>(w * h * 3), 0);
            return true;
        };
        t.row = [this](int y, const uint8_t* row) {
            rows_seen.push_back(y);
            std::copy(row, row + width * 3, rgb.begin() + y * width * 3);
        };
        return t;
    }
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
    char name[] = "/tmp/qv_jpeg_XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    if (!bytes.empty()) {
        EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    close(fd);
    return name;
}

} // namespace

TEST(JpegDecoder, DecodesFromMemoryAndFile)
{
    const std::vector<uint8_t> jpeg = EncodeJpeg(37, 21, 3, 95, Gradient);
    ASSERT_FALSE(jpeg.empty());

    Decoded mem;
    ASSERT_TRUE(DecodeJpegMemory(jpeg.data(), static_cast<int>(jpeg.size()), mem.Target()));
    EXPECT_EQ(mem.width, 37);
    EXPECT_EQ(mem.height, 21);
    EXPECT_EQ(mem.begins, 1);
    ASSERT_EQ(mem.rows_seen.size(), 21u);
    for (int y = 0; y < 21; ++y)
        EXPECT_EQ(mem.rows_seen[static_cast<size_t>(y)], y); // top row first
    EXPECT_LE(mem.MaxError(Gradient), 12);

    const std::string path = TempFile(jpeg);
    Decoded file;
    EXPECT_TRUE(DecodeJpegFile(path.c_str(), file.Target()));
    std::remove(path.c_str());
    EXPECT_EQ(file.rgb, mem.rgb);
}

TEST(JpegDecoder, BrokenInputFailsCleanly)
{
    const std::vector<uint8_t> jpeg = EncodeJpeg(16, 16, 3, 90, Gradient);
    std::vector<uint8_t> garbage(300);
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<uint8_t>(i * 131 + 7);
    std::vector<uint8_t> bad_header = jpeg;
    bad_header[1] = 0x00; // no start-of-image marker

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
    EXPECT_EQ(d.begins, 0);
}

// A picture cut off in its data decodes the rows it holds and succeeds.
TEST(JpegDecoder, TruncatedPictureKeepsItsFirstRows)
{
    // A flat band on top, then noise so that most of the stream is picture data.
    auto stripes = [](int x, int y) {
        return y < 32 ? 0x3060A0 : static_cast<int>((static_cast<unsigned>(x * 7919 + y * 104729) * 2654435761u) >> 8);
    };
    const std::vector<uint8_t> jpeg = EncodeJpeg(64, 256, 3, 90, stripes);
    const std::vector<uint8_t> cut(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2));
    Decoded d;
    ASSERT_TRUE(DecodeJpegMemory(cut.data(), static_cast<int>(cut.size()), d.Target()));
    EXPECT_EQ(d.height, 256);
    EXPECT_EQ(d.rows_seen.size(), 256u);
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
    t.begin = [](int, int) { return false; };
    t.row = [&](int, const uint8_t*) { ++rows; };
    EXPECT_FALSE(DecodeJpegMemory(jpeg.data(), static_cast<int>(jpeg.size()), t));
    EXPECT_EQ(rows, 0);
}
