/*
 * Measures and draws single lines of Windows-1252 text. Measure and Render both strip control
 * bytes, convert the text to UTF-8 and take their font from GetFont, so their sizes agree for text
 * that is not empty. GetFont answers from a list of open fonts, or has FindFontFile ask fontconfig
 * for a file, opens it and puts it at the front. Styles the file found does not have are left to
 * SDL_ttf to imitate.
 */
#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Cp1252.h"
#include "platform/sdl/TtfTextRenderer.h"

namespace {
// Each entry keeps a font open; adding a 49th closes the one unused for longest.
constexpr size_t kMaxCachedFonts = 48;

// SDL_ttf draws control bytes (CR, tab and the like) as boxes; they show as nothing here.
std::string WithoutControlBytes(const char* text)
{
    std::string s;
    for (const char* p = text; *p; ++p) {
        // Unsigned, because bytes from 128 up would be negative in a signed char and be dropped
        // with the control bytes. "A", tab, "B" becomes "AB", while accented letters stay.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 32 && c != 127)
            s += *p;
    }
    return s;
}

// Rows from the top of a line to the bottom of the font's deepest ASCII glyph, at least the
// font's height. At some sizes a glyph (an underscore, a parenthesis) reaches below the line
// SDL_ttf reports, and boxes of that height would cut it.
int WholeHeight(TTF_Font* font)
{
    int height = TTF_FontHeight(font);
    const int ascent = TTF_FontAscent(font);
    for (Uint16 c = 32; c < 127; ++c) {
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        // miny is negative below the baseline: with an ascent of 12 and a miny of -5 the glyph
        // needs 12 + 5 = 17 rows, even if the font reports 16.
        if (TTF_GlyphMetrics(font, c, &minx, &maxx, &miny, &maxy, &advance) == 0)
            height = std::max(height, ascent - miny);
    }
    return height;
}
}  // namespace

TtfTextRenderer::~TtfTextRenderer()
{
    // The entries hold bare pointers, so clearing the list alone would leave the fonts open.
    for (Entry& e : m_cache)
        TTF_CloseFont(e.font);
    m_cache.clear();
}

std::string TtfTextRenderer::FindFontFile(const FontRequest& font, int* index, bool* need_bold,
                                          bool* need_italic)
{
    std::string path;
    *index = 0;
    *need_bold = false;
    *need_italic = false;
    static bool fc_ready = false;
    if (!fc_ready) {
        if (!FcInit())
            return path;
        // fontconfig keeps its configuration until told otherwise.
        std::atexit(FcFini);
        // Set only after success, so a failed start is tried again on the next call.
        fc_ready = true;
    }
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return path;
    FcPatternAddString(pattern, FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(font.face.empty() ? "Arial" : font.face.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, font.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, font.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must come before the match: the first applies the configured rules, such
    // as family aliases, and the second fills in what the pattern still lacks.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match) {
        FcChar8* file = nullptr;
        // The string belongs to match, so it is copied into path before match is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            path = reinterpret_cast<const char*>(file);
        int value = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &value) == FcResultMatch)
            *index = value;
        // Bold is imitated only when the face found is lighter than demibold; thickening one that
        // is already heavy would smear it. A face that states no weight is left as it is.
        if (font.bold && FcPatternGetInteger(match, FC_WEIGHT, 0, &value) == FcResultMatch &&
            value < FC_WEIGHT_DEMIBOLD)
            *need_bold = true;
        // An oblique face counts as slanted enough; only an upright one is slanted artificially.
        if (font.italic && FcPatternGetInteger(match, FC_SLANT, 0, &value) == FcResultMatch &&
            value == FC_SLANT_ROMAN)
            *need_italic = true;
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return path;
}

// The entry returned may be closed by a later call that adds a font, so callers fetch it anew each
// time instead of keeping it.
const TtfTextRenderer::Entry* TtfTextRenderer::GetFont(const FontRequest& request)
{
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        if (it->request == request) {
            // Moves the node itself to the front: nothing is copied and the font stays open.
            m_cache.splice(m_cache.begin(), m_cache, it);
            return &m_cache.front();
        }
    }
    if (!m_ttf_inited) {
        if (!TTF_WasInit() && TTF_Init() != 0) {
            std::fprintf(stderr, "SDL_ttf: %s\n", TTF_GetError());
            return nullptr;
        }
        m_ttf_inited = true;
    }
    int index = 0;
    bool need_bold = false, need_italic = false;
    std::string path = FindFontFile(request, &index, &need_bold, &need_italic);
    if (path.empty()) {
        std::fprintf(stderr, "no font found for \"%s\"\n", request.face.c_str());
        return nullptr;
    }
    // At 72 dots per inch a point is a pixel: the size is the em height in pixels.
    TTF_Font* font = TTF_OpenFontIndex(path.c_str(), request.em_height, index);
    if (!font) {
        std::fprintf(stderr, "SDL_ttf: %s\n", TTF_GetError());
        return nullptr;
    }
    int style = TTF_STYLE_NORMAL;
    if (need_bold)
        style |= TTF_STYLE_BOLD;
    if (need_italic)
        style |= TTF_STYLE_ITALIC;
    if (request.underline)
        style |= TTF_STYLE_UNDERLINE;
    // Set before WholeHeight runs, so the height is measured on the font as it will be drawn.
    TTF_SetFontStyle(font, style);
    TTF_SetFontHinting(font, TTF_HINTING_NORMAL);
    m_cache.push_front(Entry{request, font, WholeHeight(font)});
    // The new entry is at the front, so the one dropped from the back is never the one returned.
    if (m_cache.size() > kMaxCachedFonts) {
        TTF_CloseFont(m_cache.back().font);
        m_cache.pop_back();
    }
    return &m_cache.front();
}

bool TtfTextRenderer::Measure(const FontRequest& request, const char* text, int* width, int* height)
{
    const Entry* entry = GetFont(request);
    if (!entry || !text)
        return false;
    std::string utf8 = Cp1252ToUtf8(WithoutControlBytes(text).c_str());
    // Empty text measures 0 wide but still a full line high, whereas Render gives it an image of 0
    // by 0. On failure the caller's width and height are not written.
    int w = 0, h = 0;
    if (!utf8.empty() && TTF_SizeUTF8(entry->font, utf8.c_str(), &w, &h) != 0)
        return false;
    *width = w;
    *height = entry->height;
    return true;
}

bool TtfTextRenderer::Render(const FontRequest& request, const char* text, int fg, int bg, TextImage* out)
{
    // Emptied first, so a failed call leaves no earlier picture in out.
    out->width = out->height = 0;
    out->pixels.clear();
    const Entry* entry = GetFont(request);
    if (!entry || !text)
        return false;
    std::string utf8 = Cp1252ToUtf8(WithoutControlBytes(text).c_str());
    if (utf8.empty())
        return true;
    // Colours are 0xRRGGBB: 0xFF8000 gives red 255, green 128, blue 0.
    SDL_Color fc = {Uint8(fg >> 16), Uint8(fg >> 8), Uint8(fg), 255};
    SDL_Color bc = {Uint8(bg >> 16), Uint8(bg >> 8), Uint8(bg), 255};
    SDL_Surface* s = TTF_RenderUTF8_Shaded(entry->font, utf8.c_str(), fc, bc);
    if (!s)
        return false;
    // An 8-bit surface whose palette runs from the background to the text colour.
    const SDL_Palette* pal = s->format->palette;
    if (SDL_MUSTLOCK(s))
        SDL_LockSurface(s);
    out->width = s->w;
    // The box reaches down to the font's deepest glyph, whatever this text holds.
    out->height = std::max(s->h, entry->height);
    // Three bytes a pixel in the order blue, green, red, with no padding between rows: 10 by 20
    // pixels take 600 bytes.
    out->pixels.resize(size_t(s->w) * out->height * 3);
    // Fills the rows below the surface with background. If it is 10 wide and 18 high in a box of
    // 20, this starts at byte 540; when it fills the box, nothing is left to do.
    for (size_t i = size_t(s->w) * s->h * 3; i < out->pixels.size(); i += 3) {
        out->pixels[i] = bc.b;
        out->pixels[i + 1] = bc.g;
        out->pixels[i + 2] = bc.r;
    }
    const uint8_t* rows = static_cast<const uint8_t*>(s->pixels);
    for (int y = 0; y < s->h; ++y) {
        // Source rows are pitch bytes apart, which can be more than the width, while the output
        // rows are packed.
        const uint8_t* src = rows + size_t(y) * s->pitch;
        uint8_t* dst = out->pixels.data() + size_t(y) * s->w * 3;
        for (int x = 0; x < s->w; ++x) {
            // An index beyond the palette is drawn as background instead of reading past its end.
            SDL_Color c = pal && src[x] < pal->ncolors ? pal->colors[src[x]] : bc;
            dst[x * 3 + 0] = c.b;
            dst[x * 3 + 1] = c.g;
            dst[x * 3 + 2] = c.r;
        }
    }
    if (SDL_MUSTLOCK(s))
        SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return true;
}
