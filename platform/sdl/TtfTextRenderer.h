#pragma once
#include <list>
#include <string>
#include "platform/TextRenderer.h"

typedef struct _TTF_Font TTF_Font;

// Faces found through fontconfig, drawn with SDL_ttf.
class TtfTextRenderer : public ITextRenderer {
public:
    ~TtfTextRenderer() override;
    bool Measure(const FontRequest& font, const char* text, int* width, int* height) override;
    bool Render(const FontRequest& font, const char* text, int fg, int bg, TextImage* out) override;
    // The font file fontconfig picks for the font (empty when none); for tests.
    static std::string FindFontFile(const FontRequest& font, int* index, bool* need_bold, bool* need_italic);

private:
    struct Entry {
        FontRequest request;
        TTF_Font* font;
        // The font's line height, grown to hold its deepest glyph.
        int height;
    };
    const Entry* GetFont(const FontRequest& font);
    std::list<Entry> m_cache;  // most recently used first
    bool m_ttf_inited = false;
};
