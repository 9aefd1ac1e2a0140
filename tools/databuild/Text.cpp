/*
 * Turns text into pictures: a font file is looked up, opened once per size and weight, and
 * rendered to a coverage mask of floats from 0 to 1. TextMask is the common step; BubbleText and
 * OutlinedText add a margin and colour its mask. A failure travels as an empty mask with zero
 * width and height, so the callers' copy loops simply do not run.
 */
#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstdio>
#include <map>

#include "tools/databuild/Art.h"

namespace {

// Fontconfig answers with its closest match, so the file may belong to another face. The path
// belongs to the match pattern and is copied before that is destroyed.
std::string FindFace(bool bold)
{
    std::string file;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(bold ? "DejaVu Sans:bold" : "DejaVu Sans"));
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcChar8* path = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
        file = reinterpret_cast<const char*>(path);
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pat);
    return file;
}

// Callers must not close the font, because the cache hands out the same pointer again.
TTF_Font* Font(int size, bool bold)
{
    static std::map<std::pair<int, bool>, TTF_Font*> fonts;
    auto it = fonts.find({size, bold});
    if (it != fonts.end())
        return it->second;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        std::fprintf(stderr, "cannot start the font library: %s\n", TTF_GetError());
        return nullptr;
    }
    const std::string file = FindFace(bold);
    TTF_Font* f = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), size);
    if (!f)
        std::fprintf(stderr, "cannot open a font for the pictures (%s)\n", file.c_str());
    // A null is cached too, so a font that cannot be opened is reported once per size and weight.
    fonts[{size, bold}] = f;
    return f;
}

}  // namespace

std::vector<float> TextMask(const std::string& text, int pixel_size, bool bold, int* w, int* h)
{
    *w = *h = 0;
    TTF_Font* font = Font(pixel_size, bold);
    if (!font || text.empty())
        return {};
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), white);
    if (!s)
        return {};
    // RGBA32 fixes the byte order as R, G, B, A on either endianness, so byte 3 of a pixel is its
    // alpha. Rows are stepped by pitch, since they may be padded.
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!conv)
        return {};
    *w = conv->w, *h = conv->h;
    std::vector<float> mask(static_cast<size_t>(conv->w) * conv->h);
    for (int y = 0; y < conv->h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(conv->pixels) + y * conv->pitch;
        for (int x = 0; x < conv->w; ++x)
            mask[static_cast<size_t>(y) * conv->w + x] = row[x * 4 + 3] / 255.0f;
    }
    SDL_FreeSurface(conv);
    return mask;
}

Image BubbleText(const std::string& text, int pixel_size, const Rgba& colour, float softness, int pad)
{
    int w, h;
    std::vector<float> m = TextMask(text, pixel_size, true, &w, &h);
    // A mask of 20 x 10 with pad 3 gives a canvas of 26 x 16.
    const int W = w + 2 * pad, H = h + 2 * pad;
    std::vector<float> big(static_cast<size_t>(W) * H, 0.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            big[static_cast<size_t>(y + pad) * W + x + pad] = m[static_cast<size_t>(y) * w + x];
    return Bubbleize(big, W, H, colour, softness);
}

Image OutlinedText(const std::string& text, int pixel_size, const Rgba& fill, const Rgba& outline, float outline_w)
{
    int w, h;
    std::vector<float> m = TextMask(text, pixel_size, true, &w, &h);
    // One pixel more than the outline needs: a width of 2 gives pad 3.
    const int pad = static_cast<int>(std::ceil(outline_w)) + 1;
    Image img(w + 2 * pad, h + 2 * pad);
    // Outline: the mask dilated by sampling a disc of offsets.
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            float a = 0;
            for (int dy = -pad; dy <= pad; ++dy)
                for (int dx = -pad; dx <= pad; ++dx) {
                    // With a width of 2 the limit is 4.5, so offset (2, 0) counts and (2, 1) does
                    // not. The largest coverage found is kept, which preserves soft edges.
                    if (dx * dx + dy * dy > outline_w * outline_w + 0.5f)
                        continue;
                    const int sx = x - pad + dx, sy = y - pad + dy;
                    if (sx >= 0 && sy >= 0 && sx < w && sy < h)
                        a = std::max(a, m[static_cast<size_t>(sy) * w + sx]);
                }
            Blend(img.At(x, y), outline, a);
            // The fill goes on after the outline, which also lies under the glyph.
            const int sx = x - pad, sy = y - pad;
            if (sx >= 0 && sy >= 0 && sx < w && sy < h)
                Blend(img.At(x, y), fill, m[static_cast<size_t>(sy) * w + sx]);
        }
    return img;
}
