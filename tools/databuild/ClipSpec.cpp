/*
 * Turns float images into 8-bit bitmaps and writes them, with their frame sequences, as one binary
 * clip file. Transparency is expressed in one of three ways: a mask, a flat background, or a key
 * colour. WriteClipSpec assembles the whole file in memory before opening it, bitmaps ahead of
 * sequences, because frames refer to bitmaps by index.
 */
#include "tools/databuild/ClipSpec.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

// The returned index stays valid as long as bitmaps are only appended.
int ClipSpec::Add(SpecBitmap b)
{
    bitmaps.push_back(std::move(b));
    return static_cast<int>(bitmaps.size()) - 1;
}

namespace {

// Clamps before narrowing, since the cast alone would wrap: 1.2 rounds to 306, which would become
// 50 instead of 255.
uint8_t ToByte(float v)
{
    const long x = std::lround(v * 255.0f);
    return static_cast<uint8_t>(x < 0 ? 0 : (x > 255 ? 255 : x));
}

void PutRgb(std::vector<uint8_t>& v, size_t i, int rgb)
{
    v[i * 3] = static_cast<uint8_t>(rgb >> 16);
    v[i * 3 + 1] = static_cast<uint8_t>(rgb >> 8);
    v[i * 3 + 2] = static_cast<uint8_t>(rgb);
}

}  // namespace

SpecBitmap MaskedBitmap(const Image& img)
{
    SpecBitmap b;
    b.w = img.w, b.h = img.h;
    b.rgb.resize(img.px.size() * 3);
    b.mask.resize(img.px.size());
    for (size_t i = 0; i < img.px.size(); ++i) {
        const Rgba& p = img.px[i];
        // The mask is inverted alpha: 0 is opaque and 255 fully transparent. An alpha of 0.25
        // rounds to 64 and is stored as 191.
        const uint8_t m = static_cast<uint8_t>(255 - ToByte(p.a));
        b.mask[i] = m;
        // With no alpha left there is no colour to recover from the premultiplied value, so a
        // fixed one is stored.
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

SpecBitmap OpaqueBitmap(const Image& img, int background_rgb, bool jpeg)
{
    SpecBitmap b;
    b.w = img.w, b.h = img.h;
    b.jpeg = jpeg;
    b.rgb.resize(img.px.size() * 3);
    const Rgba bg = Col(background_rgb);
    for (size_t i = 0; i < img.px.size(); ++i) {
        Rgba c = bg;
        Blend(c, img.px[i]);
        b.rgb[i * 3] = ToByte(c.r), b.rgb[i * 3 + 1] = ToByte(c.g), b.rgb[i * 3 + 2] = ToByte(c.b);
    }
    return b;
}

SpecBitmap KeyedBitmap(const Image& img, int key_rgb, int matte_rgb)
{
    SpecBitmap b;
    b.w = img.w, b.h = img.h;
    b.rgb.resize(img.px.size() * 3);
    const Rgba matte = Col(matte_rgb);
    for (size_t i = 0; i < img.px.size(); ++i) {
        // A keyed pixel is either there or not, so alpha is cut at one half; what stays is blended
        // with the matte to make it opaque.
        if (img.px[i].a < 0.5f) {
            PutRgb(b.rgb, i, key_rgb);
            continue;
        }
        Rgba c = matte;
        Blend(c, img.px[i]);
        int rgb = (ToByte(c.r) << 16) | (ToByte(c.g) << 8) | ToByte(c.b);
        // Flipping the lowest blue bit is an invisible change: a drawn 0xFF00FF under that same
        // key becomes 0xFF00FE.
        if (rgb == key_rgb)
            rgb ^= 1;  // never the key by accident
        PutRgb(b.rgb, i, rgb);
    }
    return b;
}

namespace {

void Le32(std::vector<uint8_t>& v, int32_t x)
{
    // Going through unsigned gives negative values their two's complement bytes, so -1 is written
    // as four FF bytes.
    const uint32_t u = static_cast<uint32_t>(x);
    for (int i = 0; i < 4; ++i)
        v.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

}  // namespace

bool WriteClipSpec(const std::string& dir, const ClipSpec& spec)
{
    std::vector<uint8_t> out;
    const char* sig = "zvekmora clp";
    // Exactly 12 characters, without the terminating zero.
    out.insert(out.end(), sig, sig + 12);
    Le32(out, static_cast<int32_t>(spec.bitmaps.size()));
    Le32(out, static_cast<int32_t>(spec.sequences.size()));
    // Atlas size as if all bitmaps stood side by side: 32 x 20 and 64 x 48 give 96 x 48, packed as
    // 0x00600030. Both sums must fit 16 bits.
    int aw = 0, ah = 0;
    for (const SpecBitmap& b : spec.bitmaps) {
        aw += b.w;
        ah = std::max(ah, b.h);
    }
    Le32(out, spec.atlas ? static_cast<int32_t>((static_cast<uint32_t>(aw) << 16) | static_cast<uint32_t>(ah)) : 0);
    Le32(out, 0);
    for (const SpecBitmap& b : spec.bitmaps) {
        Le32(out, b.w);
        Le32(out, b.h);
        // This value tells whether w * h mask bytes follow the colours, so it must agree with the
        // insert below.
        Le32(out, b.mask.empty() ? 1 : 4);
        // Colours go out as blue, green, red with no row padding; rgb must hold w * h * 3 bytes.
        for (size_t i = 0; i < static_cast<size_t>(b.w) * b.h; ++i) {
            out.push_back(b.rgb[i * 3 + 2]);
            out.push_back(b.rgb[i * 3 + 1]);
            out.push_back(b.rgb[i * 3]);
        }
        out.insert(out.end(), b.mask.begin(), b.mask.end());
    }
    for (const auto& seq : spec.sequences) {
        Le32(out, static_cast<int32_t>(seq.size()));
        for (const SpecFrame& f : seq) {
            Le32(out, f.x);
            Le32(out, f.y);
            Le32(out, f.bitmap);
            Le32(out, f.key);
            Le32(out, f.action);
            Le32(out, f.param1);
            Le32(out, f.param2);
        }
    }
    const std::filesystem::path path = std::filesystem::path(dir) / spec.path;
    // The error code is ignored here because a folder that could not be made shows up as a failed
    // open.
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    FILE* f = std::fopen(path.string().c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
        return false;
    }
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose runs first so the file is closed even after a short write; it also flushes, so a full
    // disk may be noticed only here.
    if (std::fclose(f) != 0 || !ok) {
        std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}
