/*
 * Turns text into coverage masks and builds two kinds of lettering from them: glossy bubble
 * letters and letters with an outline. Both ask for a bold mask, add a border of padding and leave
 * the colouring to the painting helpers. When text cannot be drawn, the mask comes back empty with
 * zero sizes and a flag is set that callers can query afterwards.
 */
#include <cmath>
#include <cstdio>

#include "engine/OBitmap.h"
#include "engine/TextStyle.h"
#include "tools/databuild/pictures/Pictures.h"

namespace {
// Once set, it stays set for the rest of the run.
bool g_text_failed = false;
}

bool TextFailed()
{
    return g_text_failed;
}

// Letters come from a free face through the program's own text drawing: white on black, so
// that the green channel is the coverage.
std::vector<float> TextMask(const std::string& text, int pixel_size, bool bold, int* w, int* h,
                            const char* face)
{
    *w = *h = 0;
    if (text.empty())
        return {};
    TextStyle style;
    style.SetFace(face);
    style.m_flags = bold ? TextStyle::kBold : 0;
    // Converts pixels to points at 96 dots per inch, so 16 pixels become 12 points; tiny sizes are
    // raised to 1.
    style.m_size = std::max(1, static_cast<int>(std::lround(pixel_size * 72.0 / 96.0)));
    style.m_text_color = 0xFFFFFF;
    style.m_background_color = 0x000000;
    // The style goes to the drawing code through this global, so it must be set before the text is
    // measured. It is not put back afterwards.
    g_text_style = style;
    // This bitmap serves only to measure; the real one needs the size found here.
    OBitmap probe(1, 1);
    int tw = 0, th = 0;
    if (!probe.GetTextExtent(text.c_str(), &tw, &th) || tw <= 0 || th <= 0) {
        // Prints only while no failure has been recorded, so a missing face does not repeat the
        // message for every text.
        if (!g_text_failed)
            std::fprintf(stderr, "cannot draw text with the %s face (is fonts-dejavu-core installed?)\n", face);
        g_text_failed = true;
        return {};
    }
    // A bitmap with its own section shows the text one row higher than asked, so draw at row 1.
    OBitmap canvas(tw, th, nullptr);
    if (canvas.m_error) {
        g_text_failed = true;
        return {};
    }
    canvas.m_fill_color = 0x000000;
    canvas.Fill();
    canvas.TextOut(text.c_str(), 0, 1);
    *w = tw, *h = th;
    // Row by row, tw values per row, each from 0 to 1.
    std::vector<float> mask(static_cast<size_t>(tw) * th);
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x)
            mask[static_cast<size_t>(y) * tw + x] = ((canvas.GetPixel(x, y) >> 8) & 255) / 255.0f;
    return mask;
}

// The mask is copied pad pixels in from each side. For an empty mask the result is just the
// padding, 2 * pad each way.
Image BubbleText(const std::string& text, int pixel_size, const Rgba& colour, float softness, int pad)
{
    int w, h;
    std::vector<float> m = TextMask(text, pixel_size, true, &w, &h);
    const int W = w + 2 * pad, H = h + 2 * pad;
    std::vector<float> big(static_cast<size_t>(W) * H, 0.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            big[static_cast<size_t>(y + pad) * W + x + pad] = m[static_cast<size_t>(y) * w + x];
    return Bubbleize(big, W, H, colour, softness);
}

Image OutlinedText(const std::string& text, int pixel_size, const Rgba& fill, const Rgba& outline,
                   float outline_w)
{
    int w, h;
    std::vector<float> m = TextMask(text, pixel_size, true, &w, &h);
    // One pixel more than the outline can reach: a width of 2.5 gives a border of 4.
    const int pad = static_cast<int>(std::ceil(outline_w)) + 1;
    Image img(w + 2 * pad, h + 2 * pad);
    // Outline: the mask dilated by sampling a disc of offsets.
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            // Takes the strongest coverage within the disc, so soft letter edges give a soft
            // outline. Each pixel tests (2 * pad + 1) squared offsets, 81 for a pad of 4.
            float a = 0;
            for (int dy = -pad; dy <= pad; ++dy)
                for (int dx = -pad; dx <= pad; ++dx) {
                    if (dx * dx + dy * dy > outline_w * outline_w + 0.5f)
                        continue;
                    const int sx = x - pad + dx, sy = y - pad + dy;
                    if (sx >= 0 && sy >= 0 && sx < w && sy < h)
                        a = std::max(a, m[static_cast<size_t>(sy) * w + sx]);
                }
            Blend(img.At(x, y), outline, a);
            // The fill goes on after the outline, so the soft edges of the letters blend into the
            // outline colour and not into the background.
            const int sx = x - pad, sy = y - pad;
            if (sx >= 0 && sy >= 0 && sx < w && sy < h)
                Blend(img.At(x, y), fill, m[static_cast<size_t>(sy) * w + sx]);
        }
    return img;
}
