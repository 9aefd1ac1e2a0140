#pragma once
#include <cstring>

#include "platform/TextRenderer.h"

// Fixed-pitch text for tests: every character is a cell em/2 wide and em + em/4 high; a
// character other than a space shows as a block of the text colour inside its cell.
class FakeTextRenderer : public ITextRenderer {
public:
    static int CellWidth(const FontRequest& f) { return (f.em_height + 1) / 2; }
    static int LineHeight(const FontRequest& f) { return f.em_height + f.em_height / 4; }

    bool Measure(const FontRequest& font, const char* text, int* width, int* height) override
    {
        m_last_font = font;
        if (!text)
            return false;
        *width = static_cast<int>(std::strlen(text)) * CellWidth(font);
        *height = LineHeight(font);
        return true;
    }

    bool Render(const FontRequest& font, const char* text, int fg, int bg, TextImage* out) override
    {
        m_last_font = font;
        int w = 0, h = 0;
        if (!Measure(font, text, &w, &h))
            return false;
        out->width = w;
        out->height = w ? h : 0;
        out->pixels.assign(size_t(out->width) * out->height * 3, 0);
        const int cell = CellWidth(font);
        for (int y = 0; y < out->height; ++y) {
            for (int x = 0; x < w; ++x) {
                const char c = text[x / cell];
                const int cx = x % cell;
                const bool ink = c != ' ' && cx >= 1 && cx < cell - 1 && y >= 2 && y < h - 2;
                const int color = ink ? fg : bg;
                uint8_t* p = &out->pixels[(size_t(y) * w + x) * 3];
                p[0] = uint8_t(color);
                p[1] = uint8_t(color >> 8);
                p[2] = uint8_t(color >> 16);
            }
        }
        return true;
    }

    FontRequest m_last_font;
};
