// The clip file: writer and loader round trips, colour keys, masks, enciphered pictures, and
// damaged files that must fail cleanly.
#include "DataKeys.h"
#include "engine/ClipFile.h"
#include "engine/EncipheredFile.h"
#include "engine/OBitmap.h"
#include "engine/OClip.h"
#include "engine/OClipWriter.h"
#include "tests/support/JpegEncode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Pixels of one flat colour, blue-green-red.
Bytes Flat(int w, int h, int color)
{
    Bytes p(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0; i < p.size(); i += 3) {
        p[i] = static_cast<uint8_t>(color);
        p[i + 1] = static_cast<uint8_t>(color >> 8);
        p[i + 2] = static_cast<uint8_t>(color >> 16);
    }
    return p;
}

void Put(Bytes* p, int w, int x, int y, int color)
{
    uint8_t* q = &(*p)[(static_cast<size_t>(y) * w + x) * 3];
    q[0] = static_cast<uint8_t>(color);
    q[1] = static_cast<uint8_t>(color >> 8);
    q[2] = static_cast<uint8_t>(color >> 16);
}

Bytes Build(const OClipWriter& w)
{
    Bytes out;
    std::string error;
    EXPECT_TRUE(w.Build(&out, &error)) << error;
    return out;
}

bool Load(OClip* clip, const Bytes& file)
{
    return clip->LoadFromMemory(file.data(), file.size());
}

void SetLe(Bytes* file, size_t at, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        (*file)[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

Bytes Header(int bitmaps, int sequences, uint32_t atlas)
{
    Bytes f(kClipSignature, kClipSignature + 12);
    AppendLe32(&f, static_cast<uint32_t>(bitmaps));
    AppendLe32(&f, static_cast<uint32_t>(sequences));
    AppendLe32(&f, atlas);
    AppendLe32(&f, 0);
    return f;
}

// A file with every record kind: raw, raw with mask, picture, picture with mask, and two
// sequences whose frames share bitmaps.
Bytes FullFile()
{
    OClipWriter w;
    Bytes a = Flat(3, 2, 0x102030);
    Put(&a, 3, 2, 1, 0xFFFFFF);
    EXPECT_EQ(w.AddRawBitmap(3, 2, a.data(), nullptr), 0);
    const Bytes mask = {0, 50, 100, 150, 200, 250};
    EXPECT_EQ(w.AddRawBitmap(2, 3, Flat(2, 3, 0x405060).data(), mask.data()), 1);
    EXPECT_EQ(w.AddJpegPixels(16, 8, Flat(16, 8, 0x808080).data(), 90, nullptr), 2);
    const Bytes jmask(16 * 8, 7);
    EXPECT_EQ(w.AddJpegPixels(16, 8, Flat(16, 8, 0x2060A0).data(), 90, jmask.data()), 3);
    const int s0 = w.AddSequence();
    const int s1 = w.AddSequence();
    w.AddFrame(s0, {1, 2, 0, -1, kClipActionNext, 0, 0});
    w.AddFrame(s0, {0, 0, 2, 0x808080, kClipActionGoTo, 0, 1});
    w.AddFrame(s1, {-3, 4, 0, 0x00FF00, kClipActionStop, 0, 0});
    w.AddFrame(s1, {0, 0, 3, -1, kClipActionNext, 0, 0});
    w.AddFrame(s1, {0, 0, 1, -1, kClipActionEvent, 5, 6});
    return Build(w);
}

}  // namespace

TEST(ClipFile, NoSequencesMakesEveryBitmapAKeyedFrame)
{
    OClipWriter w;
    for (int color : {0x112233, 0x445566, 0x778899}) {
        Bytes p = Flat(2, 2, color);
        Put(&p, 2, 1, 1, 0);
        ASSERT_GE(w.AddRawBitmap(2, 2, p.data(), nullptr), 0);
    }
    OClip c;
    ASSERT_TRUE(Load(&c, Build(w)));
    ASSERT_EQ(c.m_frame_count, 3);
    EXPECT_EQ(c.m_group_count, 0);
    EXPECT_EQ(c.m_frames[0]->m_color_key, 0x112233);
    EXPECT_EQ(c.m_frames[2]->m_color_key, 0x778899);
    EXPECT_EQ(c.m_frames[1]->GetPixel(1, 1), 0);
    // All three share one atlas, side by side.
    ASSERT_NE(c.m_atlas, nullptr);
    EXPECT_EQ(c.m_frames[2]->m_data->m_dib, c.m_atlas);
    EXPECT_EQ(c.m_frames[2]->m_data->m_dib_x, 4);
    c.Update(100);
    c.Update(100);
    c.Update(100);
    EXPECT_EQ(c.m_cFrame, 0);
}

TEST(ClipFile, RawPixelsComeTopRowFirst)
{
    Bytes f = Header(1, 0, 0);
    for (int v : {2, 2, 0})
        AppendLe32(&f, static_cast<uint32_t>(v));
    // Top-left, top-right, bottom-left, bottom-right, each blue-green-red.
    const uint8_t px[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    f.insert(f.end(), px, px + 12);
    OClip c;
    ASSERT_TRUE(Load(&c, f));
    const OBitmap* b = c.m_frames[0];
    EXPECT_EQ(c.m_atlas, nullptr);
    EXPECT_EQ(b->GetPixel(0, 0), 0x030201);
    EXPECT_EQ(b->GetPixel(1, 0), 0x060504);
    EXPECT_EQ(b->GetPixel(0, 1), 0x090807);
    EXPECT_EQ(b->GetPixel(1, 1), 0x0C0B0A);
}

TEST(ClipFile, GroupsKeysActionsMasksAndSharedBitmaps)
{
    OClip* c = new OClip();
    ASSERT_TRUE(Load(c, FullFile()));
    ASSERT_EQ(c->m_group_count, 2);
    OClip* g0 = c->m_groups[0];
    OClip* g1 = c->m_groups[1];
    ASSERT_EQ(g0->m_frame_count, 2);
    ASSERT_EQ(g1->m_frame_count, 3);
    // A loaded clip shows group 0, frame 0.
    EXPECT_EQ(c->m_cGroup, 0);
    EXPECT_EQ(c->m_cFrame, 0);
    EXPECT_EQ(c->m_frame_count, 2);
    EXPECT_EQ(c->m_layers[0], g0->m_frames[0]);
    EXPECT_EQ(c->m_width, 16);
    EXPECT_EQ(c->m_height, 8);

    const OBitmap* f00 = g0->m_frames[0];
    EXPECT_EQ(f00->m_offset_x, 1);
    EXPECT_EQ(f00->m_offset_y, 2);
    EXPECT_EQ(f00->m_color_key, 0x102030);  // -1: the top-left pixel
    EXPECT_EQ(f00->GetPixel(2, 1), 0xFFFFFF);
    EXPECT_EQ(g0->m_frames[1]->m_action, kClipActionGoTo);
    EXPECT_EQ(g0->m_frames[1]->m_action_param2, 1);
    EXPECT_EQ(g0->m_frames[1]->m_color_key, 0x808080);

    // Bitmap 0 is used twice: the second frame shares its pixels with its own offset and key.
    const OBitmap* f10 = g1->m_frames[0];
    EXPECT_EQ(f10->m_data, f00->m_data);
    EXPECT_EQ(f10->m_offset_x, -3);
    EXPECT_EQ(f10->m_color_key, 0x00FF00);
    EXPECT_EQ(f00->m_offset_x, 1);
    EXPECT_EQ(g1->m_frames[2]->m_action, kClipActionEvent);
    EXPECT_EQ(g1->m_frames[2]->m_action_param1, 5);

    // The mask's first file row is the top image row; memory rows are bottom-up.
    const OBitmap* m = g1->m_frames[2];
    ASSERT_NE(m->GetAlphaMask(), nullptr);
    const uint8_t expect_rows[3][2] = {{0, 50}, {100, 150}, {200, 250}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(m->GetAlphaMask()[(2 - y) * 2 + x], expect_rows[y][x]) << x << "," << y;
    EXPECT_EQ(m->GetPixel(1, 2), 0x405060);

    // Pictures: decoded, the masked one with its mask, both in the atlas beside the raw ones.
    const OBitmap* p = g1->m_frames[1];
    EXPECT_EQ(p->GetWidth(), 16);
    EXPECT_EQ(p->m_data->m_dib, c->m_atlas);
    EXPECT_EQ(p->m_data->m_dib_x, 3 + 2 + 16);
    const int px = p->GetPixel(5, 5);
    EXPECT_NEAR((px >> 16) & 255, 0x20, 3);
    EXPECT_NEAR((px >> 8) & 255, 0x60, 3);
    EXPECT_NEAR(px & 255, 0xA0, 3);
    ASSERT_NE(p->GetAlphaMask(), nullptr);
    EXPECT_EQ(p->GetAlphaMask()[0], 7);
    EXPECT_EQ(g0->m_frames[1]->GetAlphaMask(), nullptr);
    delete c;  // the shared pixels are freed once (the sanitizer build checks)
}

TEST(ClipFile, FrameKeysFollowTheConventions)
{
    struct Case {
        int key;
        int expect;
    };
    const Case cases[] = {
        {-1, 0x0A0B0C}, {0x01000000, 0x0A0B0C}, {0x7FFFFFFF, 0x0A0B0C}, {0xFFFFFF, 0xFFFFFF}, {0, 0}, {-5, -5},
    };
    OClipWriter w;
    ASSERT_EQ(w.AddRawBitmap(1, 1, Flat(1, 1, 0x0A0B0C).data(), nullptr), 0);
    const int s = w.AddSequence();
    for (const Case& k : cases)
        w.AddFrame(s, {0, 0, 0, k.key, 0, 0, 0});
    OClip c;
    ASSERT_TRUE(Load(&c, Build(w)));
    ASSERT_EQ(c.m_frame_count, 6);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(c.m_frames[i]->m_color_key, cases[i].expect) << cases[i].key;
}

TEST(ClipFile, PictureOfAnotherSizeThanItsRecord)
{
    // The record says 4x4, the stream is 16x8: the mask follows the stream's size and the
    // picture leaves the atlas for a section of its own.
    OClipWriter w;
    ASSERT_EQ(w.AddRawBitmap(3, 2, Flat(3, 2, 0x010203).data(), nullptr), 0);
    Bytes mask(16 * 8);
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = static_cast<uint8_t>(i / 16 * 30);  // one value per file row
    ASSERT_EQ(w.AddJpegPixels(16, 8, Flat(16, 8, 0x808080).data(), 90, mask.data()), 1);
    Bytes f = Build(w);
    const size_t rec = kClipHeaderSize + 12 + 3 * 2 * 3;
    ASSERT_EQ(ReadLe32(&f[rec]), 16);
    SetLe(&f, rec, 4);
    SetLe(&f, rec + 4, 4);
    OClip c;
    ASSERT_TRUE(Load(&c, f));
    ASSERT_EQ(c.m_frame_count, 2);
    const OBitmap* p = c.m_frames[1];
    EXPECT_EQ(p->GetWidth(), 16);
    EXPECT_EQ(p->GetHeight(), 8);
    EXPECT_NE(p->m_data->m_dib, c.m_frames[0]->m_data->m_dib);
    ASSERT_NE(p->GetAlphaMask(), nullptr);
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(p->GetAlphaMask()[(7 - y) * 16 + 5], y * 30) << y;
}

TEST(ClipFile, LoadFromFileReadsAndReplaces)
{
    const std::string path = ::testing::TempDir() + "clip_roundtrip.clp";
    OClipWriter w;
    w.AddRawBitmap(4, 4, Flat(4, 4, 0x123456).data(), nullptr);
    ASSERT_TRUE(w.Save(path));
    OClip c;
    for (int i = 0; i < 3; ++i)
        c.AddGroup();
    c.m_pos[0] = 9;
    ASSERT_TRUE(c.LoadFromFile(path.c_str()));
    EXPECT_EQ(c.m_group_count, 0);
    EXPECT_EQ(c.m_frame_count, 1);
    EXPECT_EQ(c.m_pos[0], 0);
    EXPECT_EQ(c.m_frame_delay, 100);
    std::remove(path.c_str());
    EXPECT_FALSE(c.LoadFromFile(path.c_str()));
    EXPECT_EQ(c.m_frame_count, 0);
    EXPECT_FALSE(c.LoadFromFile(nullptr));
}

TEST(ClipFile, WriterTakesBitmapsFromAnAtlas)
{
    // A bitmap that sits right of another in a shared section is read through the real stride.
    DibSection* atlas = new DibSection();
    ASSERT_TRUE(atlas->Create(10, 4));
    OBitmap* left = new OBitmap(6, 4, atlas);
    OBitmap* right = new OBitmap(4, 3, atlas);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            right->SetPixel(x, y, x * 16 + y);
    right->AllocAlphaMask()[0] = 33;  // bottom row, left pixel
    OClipWriter w;
    ASSERT_EQ(w.AddRawBitmap(right, true), 0);
    OClip c;
    ASSERT_TRUE(Load(&c, Build(w)));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(c.m_frames[0]->GetPixel(x, y), x * 16 + y);
    EXPECT_EQ(c.m_frames[0]->GetAlphaMask()[0], 33);
    delete right;
    delete left;
}

TEST(ClipFile, HugeAtlasAskedForIsNotAllocated)
{
    OClipWriter w;
    w.AddRawBitmap(2, 2, Flat(2, 2, 1).data(), nullptr);
    Bytes f = Build(w);
    SetLe(&f, 20, static_cast<int32_t>(0xFFFFFFFFu));
    OClip c;
    ASSERT_TRUE(Load(&c, f));
    ASSERT_NE(c.m_atlas, nullptr);
    EXPECT_EQ(c.m_atlas->m_width, 2);
    EXPECT_EQ(c.m_atlas->m_height, 2);
}

TEST(ClipFile, EveryTruncationFails)
{
    const Bytes full = FullFile();
    OClip ok;
    ASSERT_TRUE(Load(&ok, full));
    for (size_t n = 0; n < full.size(); ++n) {
        Bytes cut(full.begin(), full.begin() + static_cast<long>(n));
        OClip c;
        EXPECT_FALSE(Load(&c, cut)) << "length " << n;
        EXPECT_EQ(c.m_frame_count + c.m_group_count, 0) << "length " << n;
    }
}

// Checking a file without making its pictures says what loading it says: the start-up check of
// pictures read later.
TEST(ClipFile, CheckingAFileAgreesWithLoadingIt)
{
    const std::string path = ::testing::TempDir() + "clip_check.clp";
    const Bytes full = FullFile();
    Bytes flipped_signature = full;
    flipped_signature[0] ^= 1;
    Bytes huge_bitmap = full;
    SetLe(&huge_bitmap, kClipHeaderSize + 4, 0x7FFFFFFF);
    const struct {
        const char* what;
        const Bytes* bytes;  // none: no file at the path
        size_t length;       // of the bytes written
    } cases[] = {
        {"whole", &full, full.size()},
        {"header only", &full, kClipHeaderSize},
        {"one byte short", &full, full.size() - 1},
        {"half", &full, full.size() / 2},
        {"another signature", &flipped_signature, full.size()},
        {"a bitmap wider than the file", &huge_bitmap, full.size()},
        {"empty", &full, 0},
        {"missing", nullptr, 0},
    };
    for (const auto& c : cases) {
        std::remove(path.c_str());
        if (c.bytes) {
            FILE* f = std::fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            ASSERT_EQ(std::fwrite(c.bytes->data(), 1, c.length, f), c.length);
            std::fclose(f);
        }
        OClip loaded;
        const bool loads = loaded.LoadFromFile(path.c_str());
        EXPECT_EQ(OClip::CheckFile(path.c_str()), loads) << c.what;
        EXPECT_EQ(loads, c.bytes == &full && c.length == full.size()) << c.what;
    }
    std::remove(path.c_str());
    EXPECT_FALSE(OClip::CheckFile(::testing::TempDir().c_str())) << "a folder";
}

TEST(ClipFile, DamagedFilesFail)
{
    // Offsets in a file of one raw 2x2 bitmap and one sequence of one frame.
    OClipWriter w;
    w.AddRawBitmap(2, 2, Flat(2, 2, 5).data(), nullptr);
    w.AddFrame(w.AddSequence(), {0, 0, 0, -1, 0, 0, 0});
    const Bytes base = Build(w);
    const size_t rec = kClipHeaderSize, seq = rec + 12 + 12, frame = seq + 4;
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
    };
    const Case cases[] = {
        {"signature", 0, 0x6B65767A ^ 1},
        {"bitmap count 1001", 12, 1001},
        {"negative bitmap count", 12, -1},
        {"negative sequence count", 16, -1},
        {"huge sequence count", 16, 0x7FFFFFFF},
        {"atlas too narrow", 20, (1 << 16) | 2},
        {"atlas too low", 20, (2 << 16) | 1},
        {"atlas with no width", 20, 2},
        {"zero width", rec, 0},
        {"negative width", rec, -2},
        {"width above 65535", rec, 65536},
        {"huge height", rec + 4, 0x7FFFFFFF},
        {"sides whose product overflows 32 bits", rec, 65535},
        {"negative frame count", seq, -1},
        {"huge frame count", seq, 0x7FFFFFFF},
        {"frame count past the end", seq, 2},
        {"bitmap index -1", frame + 8, -1},
        {"bitmap index past the table", frame + 8, 1},
    };
    for (const Case& k : cases) {
        Bytes f = base;
        SetLe(&f, k.at, k.value);
        if (std::string(k.what).find("product") != std::string::npos)
            SetLe(&f, k.at + 4, 65535);
        OClip c;
        std::string error;
        ClipFileImage image;
        EXPECT_FALSE(ParseClipFile(f.data(), f.size(), QV_KEY_CLIP, &image, &error)) << k.what;
        EXPECT_FALSE(error.empty()) << k.what;
        EXPECT_FALSE(Load(&c, f)) << k.what;
        EXPECT_EQ(c.m_frame_count + c.m_group_count, 0) << k.what;
    }
}

TEST(ClipFile, DamagedPictureRecordsFail)
{
    OClipWriter w;
    ASSERT_EQ(w.AddJpegPixels(8, 8, Flat(8, 8, 0x336699).data(), 80, nullptr), 0);
    const Bytes base = Build(w);
    const size_t plain_at = kClipHeaderSize + 12, stored_at = plain_at + 4, data_at = plain_at + 8;
    const int32_t plain = ReadLe32(&base[plain_at]);
    const int32_t stored = ReadLe32(&base[stored_at]);
    ASSERT_EQ(stored % 8, 0);
    ASSERT_EQ(base.size(), data_at + static_cast<size_t>(stored));
    {
        OClip c;
        ASSERT_TRUE(Load(&c, base));
    }
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
    };
    const Case cases[] = {
        {"plain length 0", plain_at, 0},
        {"negative plain length", plain_at, -8},
        {"plain length one more", plain_at, plain + 1},
        {"plain length beyond the stored data", plain_at, stored + 100},
        {"negative stored length", stored_at, -16},
        {"stored length 0", stored_at, 0},
        {"stored length not a multiple of 8", stored_at, stored - 1},
        {"stored length beyond the file", stored_at, stored + 8},
        {"garbled stream", data_at, 0x12345678},
    };
    for (const Case& k : cases) {
        Bytes f = base;
        SetLe(&f, k.at, k.value);
        OClip c;
        EXPECT_FALSE(Load(&c, f)) << k.what;
        EXPECT_EQ(c.m_frame_count, 0) << k.what;
    }

    // A count byte above 7 in the last block: flipping bits of the block before it flips the
    // same bits of the deciphered count.
    Bytes f = base;
    const int count = plain - (stored - 8);
    const size_t prev_byte7 = data_at + static_cast<size_t>(stored) - 16 + 7;
    ASSERT_GE(stored, 16);
    f[prev_byte7] ^= static_cast<uint8_t>(count ^ 200);
    SetLe(&f, plain_at, stored - 8 + 200);
    OClip c;
    EXPECT_FALSE(Load(&c, f));
    std::string error;
    ClipFileImage image;
    EXPECT_FALSE(ParseClipFile(f.data(), f.size(), QV_KEY_CLIP, &image, &error));

    // A stream that is not a JPEG fails before anything is built from it.
    OClipWriter bad;
    const Bytes junk(40, 0x55);
    EXPECT_EQ(bad.AddJpegBitmap(junk.data(), junk.size(), nullptr), -1);

    // Only colour pictures decode into a bitmap: a grayscale one is refused by the writer, and
    // a file carrying one (the same file as base but for the stream) fails in the checking pass.
    const Bytes gray = EncodeJpeg(8, 8, 1, 80, [](int, int) { return 0x336699; });
    ASSERT_FALSE(gray.empty());
    EXPECT_EQ(bad.AddJpegBitmap(gray.data(), gray.size(), nullptr), -1);
    OClipWriter any_stream;
    const Bytes rgb = EncodeJpeg(8, 8, 3, 80, [](int, int) { return 0x336699; });
    ASSERT_EQ(any_stream.AddJpegBitmap(rgb.data(), rgb.size(), nullptr), 0);
    Bytes g = Build(any_stream);
    g.resize(plain_at);
    const int gray_stored = 8 * (static_cast<int>(gray.size()) / 8 + 1);
    AppendLe32(&g, static_cast<uint32_t>(gray.size()));
    AppendLe32(&g, static_cast<uint32_t>(gray_stored));
    Bytes cipher(static_cast<size_t>(gray_stored));
    ASSERT_EQ(DesEncipherCbc(gray.data(), static_cast<int>(gray.size()), cipher.data(), gray_stored,
                             QV_KEY_CLIP),
              gray_stored);
    g.insert(g.end(), cipher.begin(), cipher.end());
    EXPECT_FALSE(ParseClipFile(g.data(), g.size(), QV_KEY_CLIP, &image, &error));
    OClip gc;
    EXPECT_FALSE(Load(&gc, g));
}

// A clip file states each picture's length, so a stream the decoder finds corrupt is damage, not
// a picture to show as far as it goes.
TEST(ClipFile, PictureTheDecoderFindsCorruptFailsTheClip)
{
    const Bytes whole = EncodeJpeg(64, 64, 3, 90,
                                   [](int x, int y) { return (x * 4) << 16 | (y * 4) << 8 | 0x40; });
    ASSERT_GT(whole.size(), 200u);
    Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
    Bytes junk(whole.begin(), whole.end() - 2);
    junk.insert(junk.end(), 10, 0x00);
    junk.insert(junk.end(), {0xFF, 0xD9});
    struct Case {
        const char* name;
        const Bytes& stream;
        bool loads;
    };
    for (const Case& c : {Case{"whole", whole, true}, Case{"cut in the middle", cut, false},
                          Case{"junk before its end", junk, false}}) {
        OClipWriter w;
        ASSERT_EQ(w.AddJpegBitmap(c.stream.data(), c.stream.size(), nullptr), 0) << c.name;
        OClip clip;
        EXPECT_EQ(Load(&clip, Build(w)), c.loads) << c.name;
    }
}

TEST(ClipFile, WriterRefusesWhatTheLoaderWould)
{
    OClipWriter w;
    const Bytes px = Flat(1, 1, 0);
    EXPECT_EQ(w.AddRawBitmap(0, 1, px.data(), nullptr), -1);
    EXPECT_EQ(w.AddRawBitmap(65536, 1, px.data(), nullptr), -1);
    EXPECT_EQ(w.AddRawBitmap(1, -1, px.data(), nullptr), -1);
    EXPECT_FALSE(w.LastError().empty());
    EXPECT_EQ(w.AddJpegBitmap(nullptr, 0, nullptr), -1);
    EXPECT_FALSE(w.AddFrame(3, {}));
    for (int i = 0; i < kClipMaxBitmaps; ++i)
        ASSERT_EQ(w.AddRawBitmap(1, 1, px.data(), nullptr), i);
    EXPECT_EQ(w.AddRawBitmap(1, 1, px.data(), nullptr), -1);
    w.AddFrame(w.AddSequence(), {0, 0, kClipMaxBitmaps, -1, 0, 0, 0});
    Bytes out;
    std::string error;
    EXPECT_FALSE(w.Build(&out, &error));
    EXPECT_NE(error.find("names bitmap"), std::string::npos);

    // Widths that do not fit one atlas: written without one, and still loadable.
    OClipWriter wide;
    const Bytes row = Flat(40000, 1, 0x010203);
    wide.AddRawBitmap(40000, 1, row.data(), nullptr);
    wide.AddRawBitmap(40000, 1, row.data(), nullptr);
    const Bytes f = Build(wide);
    EXPECT_EQ(ReadLe32(&f[20]), 0);
    OClip c;
    ASSERT_TRUE(Load(&c, f));
    EXPECT_EQ(c.m_frames[1]->GetPixel(39999, 0), 0x010203);
}

TEST(ClipFile, UnusedBitmapsAreDropped)
{
    // Bitmap 0 (in the atlas) is used by no frame; bitmap 1 twice.
    OClipWriter w;
    w.AddRawBitmap(3, 3, Flat(3, 3, 1).data(), nullptr);
    w.AddRawBitmap(2, 2, Flat(2, 2, 2).data(), nullptr);
    const int s = w.AddSequence();
    w.AddFrame(s, {0, 0, 1, -1, 0, 0, 0});
    w.AddFrame(s, {0, 0, 1, -1, 0, 0, 0});
    OClip c;
    ASSERT_TRUE(Load(&c, Build(w)));
    EXPECT_EQ(c.m_frame_count, 2);
    ASSERT_NE(c.m_atlas, nullptr);
    EXPECT_EQ(c.m_atlas->m_users, 1);  // bitmap 1 (its share is no further user); 0 is gone

    // No frame at all: nothing keeps the atlas, and the clip does not point at it.
    OClipWriter none;
    none.AddRawBitmap(3, 3, Flat(3, 3, 1).data(), nullptr);
    none.AddSequence();
    OClip e;
    ASSERT_TRUE(Load(&e, Build(none)));
    EXPECT_EQ(e.m_frame_count, 0);
    EXPECT_EQ(e.m_atlas, nullptr);
}
