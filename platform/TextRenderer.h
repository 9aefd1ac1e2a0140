#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A font asked for by face name and em height in pixels.
struct FontRequest {
    std::string face;
    int em_height = 13;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const FontRequest& o) const
    {
        return face == o.face && em_height == o.em_height && bold == o.bold && italic == o.italic &&
               underline == o.underline;
    }
};

// A rendered string: an opaque box, rows top-down, 3 bytes per pixel blue, green, red.
struct TextImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 3
};

// Text output and measuring. Texts are single-byte (Windows-1252) strings.
class ITextRenderer {
public:
    virtual ~ITextRenderer() = default;
    // Advance width of the text and the font's line height; false when no font is usable.
    virtual bool Measure(const FontRequest& font, const char* text, int* width, int* height) = 0;
    // Anti-aliased text of colour fg on a box of colour bg (both 0xRRGGBB); the box is the
    // measured size. An empty text gives an empty image and true.
    virtual bool Render(const FontRequest& font, const char* text, int fg, int bg, TextImage* out) = 0;
};
