#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/databuild/pictures/Pictures.h"

namespace {

void Arrow(Image& img, float cx, float cy, float s, bool up, Look look)
{
    const float dy = look == kPressed ? 1 : 0;
    const float k = up ? -1 : 1;
    const Sdf tri = SdfPolygon(
        {cx - s, cy - k * s * 0.5f + dy, cx + s, cy - k * s * 0.5f + dy, cx, cy + k * s * 0.6f + dy});
    FillSdf(img, SdfOffset(tri, 1), Col(0x0C1838, 0.8f));
    FillSdf(img, tri, Col(0xFFFFFF));
}

}  // namespace

// One group per look: normal, pressed, hover (controls pick their look by group).
ClipPlan ThreeLooks(const std::string& path, const std::string& what, const std::function<Image(Look)>& draw)
{
    return MaskedAtlas(path, what, 3, 1, kHoleColour, [&](int look, int) { return draw(Look(look)); });
}

namespace {

// Six looks of a check box: unchecked, checked, pressed unchecked, pressed checked, hover unchecked,
// hover checked.
ClipPlan SixLooks(const std::string& path, const std::string& what,
                  const std::function<Image(bool, Look)>& draw)
{
    return MaskedAtlas(path, what, 6, 1, kHoleColour,
                       [&](int i, int) { return draw(i % 2 == 1, Look(i / 2)); });
}

Image CheckBox(bool checked, Look look)
{
    Image img(28, 28);
    const float d = look == kPressed ? 1 : 0;
    const Sdf box = SdfRoundRect(2, 2 + d, 26, 26 + d, 5);
    FillSdf(img, SdfOffset(box, 1), Col(0x0C1838, 0.85f));
    const Rgba face = look == kHover ? Col(0xFFFFFF) : Col(0xEAF2FF);
    FillSdf(img, box, LinearGradient(0, 2, Shade(face, -0.25f), 0, 26, face));
    StrokeSdf(img, SdfOffset(box, -1.5f), 1.2f, Col(0x000000, 0.15f));
    if (look == kHover)
        StrokeSdf(img, SdfOffset(box, 0.5f), 1.6f, Col(0xFFE060));
    if (checked) {
        const Sdf tick = SdfUnion(SdfSegment(7, 14.5f + d, 12, 20 + d, 2.4f),
                                  SdfSegment(12, 20 + d, 22, 7 + d, 2.4f));
        FillSdf(img, SdfOffset(tick, 1), Col(0x0C3818, 0.7f));
        FillSdf(img, tick, LinearGradient(0, 6, Col(0x5CE05C), 0, 22, Col(0x1E9A34)));
    }
    return img;
}

Image RadioCell(bool checked, Look look)
{
    Image img(26, 26);
    const float d = look == kPressed ? 1 : 0;
    FillSdf(img, SdfCircle(13, 13 + d, 12), Col(0x0C1838, 0.85f));
    FillSdf(img, SdfCircle(13, 13 + d, 11), LinearGradient(0, 2, Col(0x10285A), 0, 24, Col(0x3C6AB8)));
    if (checked) {
        SphereLook sl;
        sl.ambient = 0.55f;
        PaintSphere(img, 13, 13 + d, 8.5f, Col(look == kHover ? 0xFFE870 : 0xFFC830), sl);
        PaintGloss(img, 13, 13 + d, 8.5f, 0.8f);
    } else {
        FillSdf(img, SdfCircle(13, 13 + d, 8.5f), Col(0x08142E, 0.6f));
    }
    if (look == kHover)
        StrokeSdf(img, SdfCircle(13, 13 + d, 11.5f), 1.5f, Col(0xFFE060));
    return img;
}

// The frame of a framed screen: a golden border around a blue panel with a title band.
Image DialogFrame(int w, int h, bool title_band)
{
    Image img(w, h);
    FillSdf(img, SdfRoundRect(0, 0, w, h, 0), LinearGradient(0, 0, Col(0x3FA0F4), 0, h, Col(0x2166C8)));
    // Soft rising bubbles in the panel.
    for (int i = 0; i < w * h / 9000; ++i) {
        const float x = Hash2(i, 1, w) * w, y = Hash2(i, 2, h) * h, r = 4 + Hash2(i, 3, w) * 16;
        StrokeSdf(img, SdfCircle(x, y, r), 1.4f, Col(0xFFFFFF, 0.10f));
        FillSdf(img, SdfCircle(x - r * 0.35f, y - r * 0.35f, r * 0.2f), Col(0xFFFFFF, 0.12f));
    }
    if (title_band)
        FillSdf(img, SdfRoundRect(40, 10, w - 40, 72, 24),
                LinearGradient(0, 10, Col(0xFFFFFF, 0.22f), 0, 72, Col(0xFFFFFF, 0.04f)));
    const Sdf outer = SdfRoundRect(0.5f, 0.5f, w - 0.5f, h - 0.5f, 10);
    const Sdf inner = SdfRoundRect(9, 9, w - 9, h - 9, 7);
    FillSdf(img, SdfSubtract(outer, inner), LinearGradient(0, 0, Col(0xFFE27A), 0, h, Col(0xD98A12)));
    StrokeSdf(img, SdfOffset(outer, -0.8f), 1.5f, Col(0x7A4A08));
    StrokeSdf(img, inner, 1.5f, Col(0x7A4A08));
    StrokeSdf(img, SdfOffset(outer, -3), 1.2f, Col(0xFFFFFF, 0.5f));
    // Nothing outside the rounded border: the corners show what lies under the screen.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float cover = std::clamp(0.5f - outer(x + 0.5f, y + 0.5f), 0.0f, 1.0f);
            Rgba& p = img.At(x, y);
            p.r *= cover, p.g *= cover, p.b *= cover, p.a *= cover;
        }
    return img;
}

// A frame's see-through corners as a JPEG with a mask: the hidden pixels take the border's
// dark gold, so that the compression smears no stray colour into the border.
PlanBitmap FrameBitmap(const Image& img)
{
    PlanBitmap b = MaskedBitmap(img);
    b.jpeg = true;
    for (size_t i = 0; i < b.mask.size(); ++i)
        if (b.mask[i] == 255)
            b.rgb[i * 3] = 0x7A, b.rgb[i * 3 + 1] = 0x4A, b.rgb[i * 3 + 2] = 0x08;
    return b;
}

}  // namespace

void Candy(Image& img, float x0, float y0, float x1, float y1, float radius, const Rgba& base, Look look)
{
    Rgba c = base;
    if (look == kHover)
        c = Shade(c, 0.22f);
    if (look == kPressed) {
        c = Shade(c, -0.18f);
        y0 += 1, y1 += 1;
    }
    const Sdf body = SdfRoundRect(x0, y0, x1, y1, radius);
    FillSdf(img, SdfOffset(body, 0), Shade(c, -0.55f));
    const Sdf inner = SdfOffset(body, -1.2f);
    FillSdf(img, inner, LinearGradient(0, y0, Shade(c, 0.28f), 0, y1, Shade(c, -0.25f)));
    const float hh = (y1 - y0) * 0.42f;
    const Sdf gloss = SdfIntersect(SdfRoundRect(x0 + 3, y0 + 2.2f, x1 - 3, y0 + 2.2f + hh,
                                                std::max(1.0f, radius - 2.5f)),
                                   inner);
    FillSdf(img, gloss,
            LinearGradient(0, y0 + 2, Col(0xFFFFFF, look == kPressed ? 0.3f : 0.55f), 0, y0 + 2 + hh,
                           Col(0xFFFFFF, 0.05f)));
}

void AddUiClips(std::vector<ClipPlan>& out)
{
    out.push_back(ThreeLooks("clp/but0.clp", "help-box scroll track", [](Look l) {
        Image img(22, 400);
        const Sdf groove = SdfRoundRect(3, 1, 19, 399, 8);
        FillSdf(img, groove, LinearGradient(3, 0, Col(0x0E2A66), 19, 0, Col(0x2E5EB0)));
        StrokeSdf(img, groove, 1.4f, l == kHover ? Col(0xFFE060) : Col(0x8CC0FF, 0.8f));
        if (l == kPressed)
            FillSdf(img, groove, Col(0x000000, 0.15f));
        return img;
    }));
    out.push_back(ThreeLooks("clp/but1.clp", "side panel web link button (transparent keyed corners)",
                             [](Look l) {
        Image img(200, 30);
        Candy(img, 1, 1, 199, 28, 13.5f, Col(0x2FA84A), l);
        const Image text = OutlinedText("Visit our web site", 13, Col(0xFFFFFF), Col(0x0C3818, 0.8f), 1.2f);
        DrawOver(img, text, (200 - text.w) / 2, (29 - text.h) / 2 + (l == kPressed ? 1 : 0));
        return img;
    }));
    out.push_back(ThreeLooks("clp/but2.clp", "name entry box", [](Look l) {
        Image img(320, 38);
        const Sdf box = SdfRoundRect(1, 1, 319, 37, 9);
        FillSdf(img, box, Col(l == kHover ? 0xFFE060 : 0xBFDFFF));
        const Sdf inner = SdfOffset(box, -2.5f);
        FillSdf(img, inner, Col(0x3995EC));  // the edit's text background, so typed letters blend in
        StrokeSdf(img, SdfOffset(inner, -1.5f), 2, Col(0x0E3C88, l == kPressed ? 0.6f : 0.35f));
        return img;
    }));
    out.push_back(SixLooks("clp/but3.clp", "check box: unchecked, checked, pressed x2, hover x2", CheckBox));
    out.push_back(ThreeLooks("clp/but4.clp", "help-box up arrow", [](Look l) {
        Image img(24, 24);
        Candy(img, 1, 1, 23, 23, 11, Col(0xF29A1E), l);
        Arrow(img, 12, 12, 6, true, l);
        return img;
    }));
    out.push_back(ThreeLooks("clp/but5.clp", "help-box down arrow", [](Look l) {
        Image img(24, 24);
        Candy(img, 1, 1, 23, 23, 11, Col(0xF29A1E), l);
        Arrow(img, 12, 12, 6, false, l);
        return img;
    }));
    out.push_back(ThreeLooks("clp/but6.clp", "help-box slider", [](Look l) {
        Image img(20, 44);
        Candy(img, 1, 1, 19, 42, 8, Col(0xFFC830), l);
        for (int i = 0; i < 3; ++i)
            FillSdf(img,
                    SdfSegment(6, 16 + i * 5.0f + (l == kPressed), 14, 16 + i * 5.0f + (l == kPressed), 0.8f),
                    Col(0x7A4A08, 0.7f));
        return img;
    }));
    out.push_back(SixLooks("clp/but7.clp", "radio and level-bar cell: unchecked, checked, pressed x2, hover x2",
                           RadioCell));

    const int sizes[3][2] = {{800, 600}, {400, 240}, {500, 300}};
    const char* what[3] = {"frame of the full-size framed screens", "confirmation dialog frame",
                           "spare dialog frame (loaded, unused)"};
    for (int i = 0; i < 3; ++i) {
        ClipPlan s;
        s.path = "clp/jp" + std::to_string(i) + ".clp";
        s.what = what[i];
        const Image img = DialogFrame(sizes[i][0], sizes[i][1], i == 0);
        s.sequences.push_back({PlanFrame{s.Add(FrameBitmap(img))}});
        out.push_back(s);
    }
}

namespace {

const char kGlyphs[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ!.-:?@_^";
// Labels set their letters at one pitch, most at 0.8 of the cell: the letters come from a
// monospaced face, whose narrow letters are drawn to fill their advance ("I" with its bars,
// "1" with its foot), and each advance is stretched over the pitch.
const char kGlyphFace[] = "DejaVu Sans Mono";
constexpr float kPitchOfCell = 0.8f;

// Rows of ink of the digits and capitals in the line box: they fill the cell and share one
// baseline; signs that reach further are moved back inside.
void InkRows(int text_px, int* top, int* bottom)
{
    *top = 1 << 20, *bottom = -1;
    for (const char* c = kGlyphs; *c && *c != '!'; ++c) {
        int w, h;
        std::vector<float> m = TextMask(std::string(1, *c), text_px, true, &w, &h, kGlyphFace);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (m[static_cast<size_t>(y) * w + x] > 0.05f)
                    *top = std::min(*top, y), *bottom = std::max(*bottom, y);
    }
}

// One glyph as a bubble letter in a cell: the letter's outline in dark ink, its body rounded and lit.
Image Glyph(char ch, int cell_w, int cell_h, int text_px, int ink_top, int ink_bottom, const Rgba& colour)
{
    int w, h;
    std::vector<float> m = TextMask(std::string(1, ch), text_px, true, &w, &h, kGlyphFace);
    int y0 = h, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (m[static_cast<size_t>(y) * w + x] > 0.05f)
                y0 = std::min(y0, y), y1 = std::max(y1, y);
    if (y1 < y0)
        y0 = y1 = 0;
    // "_" and "@" reach below the baseline, "Q" a little: shift them up into the cell.
    if (y1 > ink_bottom) {
        const int shift = std::min(y1 - ink_bottom, std::max(0, y0 - ink_top));
        ink_top += shift;
        ink_bottom += shift;
    }
    const int pad = 3;
    // One vertical scale for the font; across, the face's advance (the whole mask) spans the
    // pitch less a pixel, centred in the cell, so every letter keeps its place in it.
    const float scale_y = static_cast<float>(cell_h - 2 * pad) / (ink_bottom - ink_top + 1);
    const float sx = (kPitchOfCell * cell_w - 1) / std::max(1, w);
    std::vector<float> cell(static_cast<size_t>(cell_w) * cell_h, 0.0f);
    const float ox = (cell_w - w * sx) / 2, oy = pad;
    for (int y = 0; y < cell_h; ++y)
        for (int x = 0; x < cell_w; ++x) {
            float acc = 0;
            for (int k = 0; k < 16; ++k) {
                const float fx = x + ((k & 3) + 0.5f) / 4, fy = y + ((k >> 2) + 0.5f) / 4;
                const int mx = static_cast<int>(std::floor((fx - ox) / sx));
                const int my = static_cast<int>(std::floor(ink_top + (fy - oy) / scale_y));
                if (mx >= 0 && my >= 0 && mx < w && my < h)
                    acc += m[static_cast<size_t>(my) * w + mx];
            }
            cell[static_cast<size_t>(y) * cell_w + x] = acc / 16;
        }
    // Fatter bodies read as bubbles: grow the large letters by about a pixel, the small ones by
    // half of one (a whole pixel would close the gap of "!" and "?").
    {
        const bool large = cell_h >= 40;
        const float side = large ? 1.0f : 0.55f, corner = large ? 0.6f : 0.3f;
        std::vector<float> grown(cell.size());
        for (int y = 0; y < cell_h; ++y)
            for (int x = 0; x < cell_w; ++x) {
                float a = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int xx = x + dx, yy = y + dy;
                        if (xx >= 0 && yy >= 0 && xx < cell_w && yy < cell_h)
                            a = std::max(a, cell[static_cast<size_t>(yy) * cell_w + xx] * (dx && dy   ? corner
                                                                                           : dx || dy ? side
                                                                                                      : 1.0f));
                    }
                grown[static_cast<size_t>(y) * cell_w + x] = a;
            }
        cell.swap(grown);
    }
    // Outline: dilate by two pixels.
    Image img(cell_w, cell_h);
    for (int y = 0; y < cell_h; ++y)
        for (int x = 0; x < cell_w; ++x) {
            float a = 0;
            const int reach = cell_h >= 40 ? 5 : 2;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    if (dx * dx + dy * dy > reach)
                        continue;
                    const int xx = x + dx, yy = y + dy;
                    if (xx >= 0 && yy >= 0 && xx < cell_w && yy < cell_h)
                        a = std::max(a, cell[static_cast<size_t>(yy) * cell_w + xx]);
                }
            img.At(x, y) = Col(0x142040, a);
        }
    const Image body = Bubbleize(cell, cell_w, cell_h, colour, 2.0f);
    DrawOver(img, body, 0, 0);
    return img;
}

// Frames 0 and 1 are the last, fading looks; 2 and up the bubbles.
Image BurstParticle(int k)
{
    Image img(12, 12);
    const float r = k < 2 ? 1.5f + k : 2.8f + (k - 2) * 0.9f;
    const float alpha = k < 2 ? 0.45f + 0.25f * k : 1.0f;
    FillSdf(img, SdfCircle(6, 6, r), Col(0xBFE8FF, 0.35f * alpha));
    StrokeSdf(img, SdfCircle(6, 6, r - 0.4f), 1.1f, Col(0xFFFFFF, 0.9f * alpha));
    FillSdf(img, SdfCircle(6 - r * 0.35f, 6 - r * 0.35f, std::max(0.6f, r * 0.25f)), Col(0xFFFFFF, alpha));
    return img;
}

}  // namespace

void AddFontClips(std::vector<ClipPlan>& out)
{
    struct FontDef {
        const char* path;
        int w, h, px;
        int rgb;
        const char* what;
    };
    const FontDef fonts[2] = {{"clp/a1.clp", 44, 48, 40, 0xFFC21E,
                               "bubble font 0 (titles, menu): 0-9 A-Z ! . - : ? @ _ ^"},
                              {"clp/a2.clp", 30, 32, 28, 0xD8F4FF,
                               "bubble font 1 (captions, panel, score digits)"}};
    for (const FontDef& f : fonts) {
        int top, bottom;
        InkRows(f.px, &top, &bottom);
        out.push_back(MaskedAtlas(f.path, f.what, 1, int(sizeof kGlyphs - 1), kHoleColour, [&](int, int k) {
            return Glyph(kGlyphs[k], f.w, f.h, f.px, top, bottom, Col(f.rgb));
        }));
    }
    out.push_back(MaskedAtlas("clp/0al.clp", "letter-burst particle: fading looks 0-1, bubbles 2-5", 1, 6,
                              kHoleColour, [](int, int k) { return BurstParticle(k); }));
}
