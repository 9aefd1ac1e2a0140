/*
 * Converts painted canvases to byte bitmaps, arranges them as frames in sequences, and writes the
 * finished plan as a clip file. A plan owns its bitmaps and its frames refer to them by index, so
 * a bitmap is added before the frame that shows it. Canvases hold premultiplied colours:
 * MaskedBitmap divides the alpha out and stores it as a mask, while OpaqueBitmap blends it away
 * over a background. WriteClipPlan passes on bitmaps first and sequences second, as the frame
 * records carry those indices.
 */
#include "tools/databuild/pictures/ClipPlan.h"

#include "engine/OClipWriter.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

int ClipPlan::Add(PlanBitmap b)
{
    // Bitmaps are appended at the end, so indices handed out earlier stay valid.
    bitmaps.push_back(std::move(b));
    return static_cast<int>(bitmaps.size()) - 1;
}

namespace {

uint8_t ToByte(float v)
{
    // Clamped after rounding, as a colour can leave the range 0 to 1: 0.5 becomes 128 and 1.2
    // becomes 255.
    const long x = std::lround(v * 255.0f);
    return static_cast<uint8_t>(x < 0 ? 0 : (x > 255 ? 255 : x));
}

void PutRgb(std::vector<uint8_t>& v, size_t i, int rgb)
{
    // The casts keep the low eight bits, so 0xFF00FF splits into 255, 0, 255.
    v[i * 3] = static_cast<uint8_t>(rgb >> 16);
    v[i * 3 + 1] = static_cast<uint8_t>(rgb >> 8);
    v[i * 3 + 2] = static_cast<uint8_t>(rgb);
}

}  // namespace

PlanBitmap MaskedBitmap(const Image& img)
{
    PlanBitmap b;
    b.w = img.w, b.h = img.h;
    b.rgb.resize(img.px.size() * 3);
    b.mask.resize(img.px.size());
    for (size_t i = 0; i < img.px.size(); ++i) {
        const Rgba& p = img.px[i];
        // The mask is inverted alpha: an opaque pixel gives 0.
        const uint8_t m = static_cast<uint8_t>(255 - ToByte(p.a));
        b.mask[i] = m;
        // Tests the rounded value, so an alpha of 0.001 counts as a hole too. This also avoids
        // dividing by an alpha near zero.
        if (m == 255) {
            PutRgb(b.rgb, i, kHoleColour);
            continue;
        }
        float r, g, bl;
        Unpremultiply(p, &r, &g, &bl);
        b.rgb[i * 3] = ToByte(r), b.rgb[i * 3 + 1] = ToByte(g), b.rgb[i * 3 + 2] = ToByte(bl);
    }
    return b;
}

PlanBitmap OpaqueBitmap(const Image& img, int background_rgb, bool jpeg)
{
    PlanBitmap b;
    b.w = img.w, b.h = img.h;
    b.jpeg = jpeg;
    b.rgb.resize(img.px.size() * 3);
    // The mask stays empty, which WriteClipPlan passes on as a null pointer.
    const Rgba bg = Col(background_rgb);
    for (size_t i = 0; i < img.px.size(); ++i) {
        Rgba c = bg;
        Blend(c, img.px[i]);
        b.rgb[i * 3] = ToByte(c.r), b.rgb[i * 3 + 1] = ToByte(c.g), b.rgb[i * 3 + 2] = ToByte(c.b);
    }
    return b;
}

ClipPlan MaskedAtlas(const std::string& path, const std::string& what, int groups, int frames, int key,
                     const std::function<Image(int group, int frame)>& draw)
{
    ClipPlan s;
    s.path = path;
    s.what = what;
    s.atlas = true;
    for (int g = 0; g < groups; ++g) {
        std::vector<PlanFrame> seq;
        for (int k = 0; k < frames; ++k) {
            PlanFrame f;
            // Bitmaps are numbered group by group: with 9 frames per group, frame 3 of group 2 has
            // index 21.
            f.bitmap = s.Add(MaskedBitmap(draw(g, k)));
            f.key = key;
            seq.push_back(f);
        }
        s.sequences.push_back(seq);
    }
    return s;
}

ClipPlan StopOnLastFrame(ClipPlan plan)
{
    // Takes and returns the plan by value, so calls can be chained. Empty sequences are skipped
    // because back() needs an element.
    for (std::vector<PlanFrame>& seq : plan.sequences)
        if (!seq.empty())
            seq.back().action = 1;
    return plan;
}

ClipPlan BallPairPlan(const std::string& path, const Image& img, const std::string& what)
{
    ClipPlan s;
    s.path = path;
    s.what = what;
    s.Add(OpaqueBitmap(img, 0x000000));
    s.Add(OpaqueBitmap(img, 0xFFFFFF));
    // Black keys the over-black frame: the scaler ignores keys, and the help text, which shows
    // this frame as it is, gets see-through corners. No pixel of the ball itself is pure black.
    s.sequences.push_back({PlanFrame{0, 0, 0, 0x000000}, PlanFrame{1}});
    return s;
}

bool WriteClipPlan(const std::string& dir, const ClipPlan& plan)
{
    OClipWriter writer;
    writer.SetAtlas(plan.atlas);
    for (const PlanBitmap& b : plan.bitmaps) {
        std::vector<uint8_t> bgr(b.rgb.size());
        // Plans hold R, G, B while the writer is given B, G, R, so the outer bytes change places.
        for (size_t i = 0; i + 2 < b.rgb.size(); i += 3) {
            bgr[i] = b.rgb[i + 2];
            bgr[i + 1] = b.rgb[i + 1];
            bgr[i + 2] = b.rgb[i];
        }
        const uint8_t* mask = b.mask.empty() ? nullptr : b.mask.data();
        const int index = b.jpeg ? writer.AddJpegPixels(b.w, b.h, bgr.data(), 90, mask)
                                 : writer.AddRawBitmap(b.w, b.h, bgr.data(), mask);
        // The returned index is tested for failure alone; the frames use the plan's own numbering,
        // which relies on bitmaps being added in plan order.
        if (index < 0) {
            std::fprintf(stderr, "%s: %s\n", plan.path.c_str(), writer.LastError().c_str());
            return false;
        }
    }
    for (const auto& seq : plan.sequences) {
        const int s = writer.AddSequence();
        for (const PlanFrame& f : seq)
            writer.AddFrame(s, ClipFrameRecord{f.x, f.y, f.bitmap, f.key, f.action, f.param1, f.param2});
    }
    const std::filesystem::path path = std::filesystem::path(dir) / plan.path;
    std::error_code ec;
    // The error code form does not throw, and success is judged by Save.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::string error;
    if (!writer.Save(path.string(), &error)) {
        std::fprintf(stderr, "%s: %s\n", path.string().c_str(), error.c_str());
        return false;
    }
    return true;
}
