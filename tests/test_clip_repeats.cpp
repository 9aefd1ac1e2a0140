// A clip file that repeats a picture holds it once, and equal masks are held once across files:
// every frame still draws, in every way the screens draw, exactly what the file's bitmaps laid
// side by side in the file's order draw.
#include "DataKeys.h"
#include "engine/ClipFile.h"
#include "engine/DibSection.h"
#include "engine/EncipheredFile.h"
#include "engine/OBitmap.h"
#include "engine/OClip.h"
#include "engine/OClipWriter.h"
#include "engine/Random.h"
#include "tests/support/RealData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The file's bitmaps as they are held when none is shared: side by side in one section in the
// file's order (those the file places in its atlas), each with its mask.
class SideBySide {
public:
    explicit SideBySide(const Bytes& file)
    {
        std::string error;
        m_ok = ParseClipFile(file.data(), file.size(), QV_KEY_CLIP, &m_image, &error);
        if (!m_ok)
            return;
        DibSection* atlas = nullptr;
        if (m_image.m_atlas_used_width > 0) {
            atlas = new DibSection();
            atlas->Create(m_image.m_atlas_used_width, m_image.m_atlas_used_height);
        }
        for (const ClipBitmapEntry& e : m_image.m_bitmaps) {
            auto b = std::make_unique<OBitmap>();
            DibSection* in = e.m_in_atlas ? atlas : nullptr;
            if (ClipTypeIsPicture(e.m_type)) {
                if (in)
                    b->Create(e.m_width, e.m_height, -1, in);
                m_ok = m_ok && b->LoadJpegMemory(e.m_jpeg.data(), static_cast<int>(e.m_jpeg.size()), in, true);
            } else {
                m_ok = m_ok && b->Create(e.m_width, e.m_height, -1, in);
                for (int y = 0; m_ok && y < e.m_height; ++y)
                    std::memcpy(b->GetRow(y), e.m_pixels + size_t(y) * e.m_width * 3, size_t(e.m_width) * 3);
            }
            if (m_ok && e.m_mask) {
                uint8_t* mask = b->AllocAlphaMask();
                for (int y = 0; y < e.m_height; ++y)
                    std::memcpy(mask + size_t(e.m_height - 1 - y) * e.m_width, e.m_mask + size_t(y) * e.m_width,
                                size_t(e.m_width));
            }
            m_bitmaps.push_back(std::move(b));
        }
        if (atlas && atlas->m_users == 0)
            delete atlas;
    }

    bool m_ok = false;
    ClipFileImage m_image;
    std::vector<std::unique_ptr<OBitmap>> m_bitmaps;
};

// Each frame of a loaded clip with the file's bitmap it shows.
std::vector<std::pair<const OBitmap*, int>> FramesWithBitmaps(const OClip& clip, const ClipFileImage& image)
{
    std::vector<std::pair<const OBitmap*, int>> out;
    if (image.m_sequences.empty()) {
        for (size_t i = 0; i < clip.m_frames.size(); ++i)
            out.emplace_back(clip.m_frames[i], static_cast<int>(i));
        return out;
    }
    for (size_t s = 0; s < image.m_sequences.size(); ++s) {
        const OClip* holder = image.m_sequences.size() == 1 ? &clip : clip.m_groups[s];
        for (size_t f = 0; f < image.m_sequences[s].size(); ++f)
            out.emplace_back(holder->m_frames[f], image.m_sequences[s][f].m_bitmap);
    }
    return out;
}

struct DrawMode {
    const char* name;
    int alpha;
    bool subpixel;  // needs a mask
    double fx, fy;
};

// Every way the screens draw a clip's frame: whole-pixel with the mask or colour-key rule
// (opaque, blended, erased), and at fractional positions, which also read next to the picture.
const DrawMode kModes[] = {
    {"opaque", 0, false, 0, 0},
    {"blended", 90, false, 0, 0},
    {"erased", 300, false, 0, 0},
    {"subpixel", 0, true, 0.25, 0.5},
    {"subpixel blended", 60, true, 0.75, 0.125},
    {"subpixel near the next pixel", 0, true, 0.01, 0.99},
    {"subpixel near this pixel", 0, true, 0.99, 0.01},
};

// A canvas with a pattern under the picture, so that blends and skipped pixels show.
std::vector<int> Drawn(const OBitmap* frame, const DrawMode& mode)
{
    const int w = frame->GetWidth() + 4;
    const int h = frame->GetHeight() + 4;
    OBitmap canvas(w, h, nullptr);
    canvas.m_fill_color = 0x204060;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            canvas.SetPixel(x, y, static_cast<int>(unsigned(x * 37 + y * 11) * 0x010203u & 0xFFFFFFu));
    OBitmap source(*frame);
    source.m_alpha = mode.alpha;
    if (mode.subpixel)
        canvas.DrawSubpixel(&source, 2 + mode.fx, 2 + mode.fy);
    else
        canvas.Draw(&source, 2, 2);
    std::vector<int> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels.push_back(canvas.GetPixel(x, y));
    return pixels;
}

// Checks every frame in every mode against the side-by-side bitmaps; the number of frames that
// share another frame's pixels.
int ExpectSameDrawing(const Bytes& file, const std::string& name)
{
    SideBySide reference(file);
    EXPECT_TRUE(reference.m_ok) << name;
    OClip clip;
    EXPECT_TRUE(clip.LoadFromMemory(file.data(), file.size())) << name;
    if (!reference.m_ok || ::testing::Test::HasFailure())
        return 0;
    const auto frames = FramesWithBitmaps(clip, reference.m_image);
    int sharing = 0;
    for (size_t k = 0; k < frames.size(); ++k) {
        const OBitmap* frame = frames[k].first;
        OBitmap& old = *reference.m_bitmaps[static_cast<size_t>(frames[k].second)];
        for (size_t e = 0; e < k; ++e)
            if (frames[e].first->m_data == frame->m_data && frames[e].second != frames[k].second) {
                ++sharing;
                break;
            }
        old.m_color_key = frame->m_color_key;
        for (const DrawMode& mode : kModes) {
            if (mode.subpixel && !frame->GetAlphaMask())
                continue;
            EXPECT_EQ(Drawn(frame, mode), Drawn(&old, mode))
                << name << ", frame " << k << " (bitmap " << frames[k].second << "), " << mode.name;
        }
    }
    return sharing;
}

// A picture of random colours and mask values (opaque, transparent and between). Pictures of
// one column pattern start with the same first column, counted from the bottom row: the part a
// left neighbour's fractional draw reads.
struct Picture {
    int width, height;
    Bytes bgr, mask;
};

Picture RandomPicture(int width, int height, int column_pattern)
{
    Picture p{width, height, Bytes(size_t(width) * height * 3), Bytes(size_t(width) * height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * width + x;
            const unsigned from_bottom = static_cast<unsigned>(height - 1 - y);
            for (int c = 0; c < 3; ++c)
                p.bgr[i * 3 + c] = static_cast<uint8_t>(
                    x == 0 ? (column_pattern * 2654435761u + from_bottom * 40503u + c * 977u) >> 5 : Rand());
            p.mask[i] = static_cast<uint8_t>(Rand() % 3 == 0 ? 0 : Rand() % 3 == 0 ? 255 : Rand());
        }
    return p;
}

Bytes FileOf(const std::vector<Picture>& pictures, const std::vector<std::vector<int>>& sequences)
{
    OClipWriter writer;
    for (const Picture& p : pictures)
        EXPECT_GE(writer.AddRawBitmap(p.width, p.height, p.bgr.data(), p.mask.data()), 0);
    for (const std::vector<int>& seq : sequences) {
        const int s = writer.AddSequence();
        for (int b : seq)
            writer.AddFrame(s, ClipFrameRecord{0, 0, b, 0x123456, kClipActionNext, 0, 0});
    }
    Bytes out;
    std::string error;
    EXPECT_TRUE(writer.Build(&out, &error)) << error;
    return out;
}

}  // namespace

TEST(ClipRepeats, SharedOnlyWhereNoFrameDrawsOtherwise)
{
    SeedRand(7);
    // a2 repeats a, b2 repeats b; d starts with another column than the others. Where a repeat
    // is left out, the picture to its left is followed by the one to its right instead.
    const Picture a = RandomPicture(8, 7, 1), b = RandomPicture(8, 7, 1), c = RandomPicture(8, 7, 1);
    const Picture d = RandomPicture(8, 7, 2);
    const Picture narrow_a = RandomPicture(6, 7, 1), narrow_b = RandomPicture(6, 7, 1);
    const Picture narrow_c = RandomPicture(6, 7, 1);
    const Picture tall = RandomPicture(8, 9, 1), short_a = RandomPicture(8, 4, 1);
    const Picture short_b = RandomPicture(8, 4, 1), short_c = RandomPicture(8, 4, 1);
    const struct {
        const char* name;
        std::vector<Picture> pictures;
        std::vector<std::vector<int>> sequences;
        int sharing;  // frames whose bitmap shares an earlier, different bitmap's pixels
    } cases[] = {
        {"repeats between alike columns", {a, b, a, b, c}, {{0, 1, 2, 3, 4}}, 2},
        {"a repeat in groups", {a, b, a, c}, {{0, 1}, {2, 3}}, 1},
        {"no sequences", {a, b, a, c}, {}, 1},
        {"the next picture starts otherwise", {a, b, a, d}, {{0, 1, 2, 3}}, 0},
        {"the repeat is the last picture", {a, b, a}, {{0, 1, 2}}, 0},
        {"one left out would change the row padding",
         {narrow_a, narrow_b, narrow_a, narrow_c},
         {{0, 1, 2, 3}},
         0},
        {"two left out keep the row padding",
         {narrow_a, narrow_b, narrow_a, narrow_b, narrow_c},
         {{0, 1, 2, 3, 4}},
         2},
        {"short pictures below a tall one", {tall, short_a, short_b, short_a, short_c}, {{0, 1, 2, 3, 4}}, 1},
        {"a short repeat right of a tall picture", {short_a, tall, short_a, c}, {{0, 1, 2, 3}}, 0},
        {"a tall repeat right of a short picture", {tall, short_a, tall, c, tall}, {{0, 1, 2, 3, 4}}, 0},
    };
    for (const auto& c : cases) {
        const Bytes file = FileOf(c.pictures, c.sequences);
        EXPECT_EQ(ExpectSameDrawing(file, c.name), c.sharing) << c.name;
    }
}

TEST(ClipRepeats, ARepeatLeftOutMakesTheAtlasNarrower)
{
    SeedRand(3);
    const Picture a = RandomPicture(8, 5, 1), b = RandomPicture(8, 5, 1), c = RandomPicture(8, 5, 1);
    const Bytes file = FileOf({a, b, a, b, c}, {{0, 1, 2, 3, 4}});
    OClip clip;
    ASSERT_TRUE(clip.LoadFromMemory(file.data(), file.size()));
    ASSERT_EQ(clip.m_frames.size(), 5u);
    EXPECT_EQ(clip.m_frames[2]->m_data, clip.m_frames[0]->m_data);
    EXPECT_EQ(clip.m_frames[3]->m_data, clip.m_frames[1]->m_data);
    EXPECT_NE(clip.m_frames[4]->m_data, clip.m_frames[0]->m_data);
    EXPECT_EQ(clip.m_frames[0]->m_data->m_dib->m_width, 3 * 8);
    // Each frame keeps its own colour key and actions while sharing pixels.
    clip.m_frames[2]->m_alpha = 100;
    EXPECT_EQ(clip.m_frames[0]->m_alpha, 0);
}

TEST(ClipRepeats, EveryPictureOfTheDataSetDrawsAsBefore)
{
    namespace fs = std::filesystem;
    int files = 0, sharing = 0;
    for (const auto& entry : fs::recursive_directory_iterator(real_data::DataPath("clp"))) {
        if (entry.path().extension() != ".clp")
            continue;
        Bytes bytes;
        ASSERT_TRUE(ReadWholeFile(entry.path().c_str(), bytes, static_cast<size_t>(-1), nullptr, nullptr));
        sharing += ExpectSameDrawing(bytes, entry.path().filename().string());
        ++files;
    }
    EXPECT_GT(files, 100);
    // The faces' and the active bonuses' animations repeat pictures.
    EXPECT_GT(sharing, 0);
}

namespace {

size_t MaskBytes(const OBitmap* b)
{
    return size_t(b->GetWidth()) * (b->GetHeight() + 1) + 1;
}

std::string MaskOf(const OBitmap* b)
{
    return std::string(reinterpret_cast<const char*>(b->GetAlphaMask()), MaskBytes(b));
}

}  // namespace

TEST(ClipMasks, EqualMasksAreHeldOnceAcrossFilesAndOutliveTheirFirstHolder)
{
    SeedRand(11);
    const Picture a = RandomPicture(9, 6, 1), b = RandomPicture(9, 6, 1);
    // b with a's mask: other pixels, the same outline; c differs from a in one mask byte.
    Picture b_outlined_as_a = b;
    b_outlined_as_a.mask = a.mask;
    Picture c = a;
    c.mask[c.mask.size() / 2] ^= 1;
    const Bytes first = FileOf({a, b}, {{0, 1}});
    const Bytes second = FileOf({b_outlined_as_a, c, b}, {{0, 1, 2}});
    auto one = std::make_unique<OClip>();
    OClip two;
    ASSERT_TRUE(one->LoadFromMemory(first.data(), first.size()));
    ASSERT_TRUE(two.LoadFromMemory(second.data(), second.size()));
    ASSERT_EQ(one->m_frames.size(), 2u);
    ASSERT_EQ(two.m_frames.size(), 3u);
    EXPECT_EQ(two.m_frames[0]->GetAlphaMask(), one->m_frames[0]->GetAlphaMask());
    EXPECT_EQ(two.m_frames[2]->GetAlphaMask(), one->m_frames[1]->GetAlphaMask());
    EXPECT_NE(two.m_frames[1]->GetAlphaMask(), one->m_frames[0]->GetAlphaMask());
    EXPECT_NE(two.m_frames[0]->m_data, one->m_frames[0]->m_data);  // the pixels stay apart

    // The second clip draws as it did alone, in every mode, with the first clip gone.
    one.reset();
    EXPECT_EQ(ExpectSameDrawing(second, "after the first holder went"), 0);
    SideBySide reference(second);
    ASSERT_TRUE(reference.m_ok);
    for (size_t k = 0; k < two.m_frames.size(); ++k) {
        reference.m_bitmaps[k]->m_color_key = two.m_frames[k]->m_color_key;
        for (const DrawMode& mode : kModes)
            EXPECT_EQ(Drawn(two.m_frames[k], mode), Drawn(reference.m_bitmaps[k].get(), mode))
                << "frame " << k << ", " << mode.name;
    }

    // A bitmap given a new mask lets go of the shared one; its partner keeps its bytes.
    OClip three;
    ASSERT_TRUE(three.LoadFromMemory(second.data(), second.size()));
    ASSERT_EQ(three.m_frames[0]->GetAlphaMask(), two.m_frames[0]->GetAlphaMask());
    const std::string before = MaskOf(two.m_frames[0]);
    uint8_t* fresh = three.m_frames[0]->AllocAlphaMask();
    ASSERT_NE(fresh, nullptr);
    std::memset(fresh, 7, MaskBytes(three.m_frames[0]));
    EXPECT_NE(three.m_frames[0]->GetAlphaMask(), two.m_frames[0]->GetAlphaMask());
    EXPECT_EQ(MaskOf(two.m_frames[0]), before);
    three.m_frames[0]->FreeAlphaMask();
    EXPECT_EQ(MaskOf(two.m_frames[0]), before);
}

TEST(ClipMasks, TheDataSetHoldsEachOutlineOnce)
{
    namespace fs = std::filesystem;
    std::vector<std::unique_ptr<OClip>> clips;
    for (const auto& entry : fs::recursive_directory_iterator(real_data::DataPath("clp"))) {
        if (entry.path().extension() != ".clp")
            continue;
        clips.push_back(std::make_unique<OClip>());
        ASSERT_TRUE(clips.back()->LoadFromFile(entry.path().c_str())) << entry.path();
    }
    std::vector<const OBitmap*> frames;
    std::vector<const OClip*> todo;
    for (const auto& c : clips)
        todo.push_back(c.get());
    while (!todo.empty()) {
        const OClip* c = todo.back();
        todo.pop_back();
        frames.insert(frames.end(), c->m_frames.begin(), c->m_frames.end());
        todo.insert(todo.end(), c->m_groups.begin(), c->m_groups.end());
    }
    std::map<std::string, const uint8_t*> block_of;
    std::set<const uint8_t*> blocks;
    size_t masked = 0;
    for (const OBitmap* f : frames) {
        if (!f->GetAlphaMask())
            continue;
        ++masked;
        blocks.insert(f->GetAlphaMask());
        const auto held = block_of.emplace(MaskOf(f), f->GetAlphaMask());
        EXPECT_EQ(held.first->second, f->GetAlphaMask()) << "an outline held twice";
    }
    EXPECT_EQ(blocks.size(), block_of.size());
    // The animations repeat their outlines: far fewer blocks than masked frames.
    EXPECT_LT(blocks.size() * 4, masked);
}
