// Text drawn and measured through the real SDL_ttf and fontconfig path, and the style to
// font mapping.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/OBitmap.h"
#include "engine/TextStyle.h"
#include "platform/fake/FakePlatform.h"
#include "platform/sdl/TtfTextRenderer.h"

namespace {

class TextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = g_text_style;
        g_text_style = TextStyle();
    }
    void TearDown() override { g_text_style = m_saved; }
    TextStyle m_saved;
};

bool IsGrey(int c)
{
    return (c & 0xFF) == ((c >> 8) & 0xFF) && (c & 0xFF) == ((c >> 16) & 0xFF);
}

}  // namespace

TEST_F(TextTest, DefaultStyle)
{
    TextStyle s;
    EXPECT_EQ(s.m_text_color, 0);
    EXPECT_EQ(s.m_background_color, 0xFFFFFF);
    EXPECT_EQ(s.m_flags, 0);
    EXPECT_EQ(s.m_charset, 1);
    EXPECT_EQ(s.m_size, 10);
    EXPECT_STREQ(s.m_face, "Arial");
    s.SetFace("An extremely long face name that does not fit");
    EXPECT_EQ(std::strlen(s.m_face), 31u);
}

TEST_F(TextTest, ArialResolvesToAMetricCompatibleFace)
{
    FontRequest f;
    f.face = "Arial";
    int index = -1;
    bool need_bold = true, need_italic = true;
    std::string path = TtfTextRenderer::FindFontFile(f, &index, &need_bold, &need_italic);
    EXPECT_NE(path.find("LiberationSans-Regular"), std::string::npos) << path;
    EXPECT_FALSE(need_bold);
    f.bold = true;
    path = TtfTextRenderer::FindFontFile(f, &index, &need_bold, &need_italic);
    EXPECT_NE(path.find("LiberationSans-Bold"), std::string::npos) << path;
    EXPECT_FALSE(need_bold);
}

TEST_F(TextTest, MetricsOfAKnownString)
{
    OBitmap canvas(10, 10);
    int w = -1, h = -1;
    ASSERT_TRUE(canvas.GetTextExtent("Hello, World", &w, &h));
    // Arial 10 points at 96 dots per inch: a 13-pixel em.
    EXPECT_EQ(w, 69);
    EXPECT_EQ(h, 15);
    ASSERT_TRUE(canvas.GetTextExtent("", &w, &h));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 15);
    g_text_style.m_size = 12;  // 16 pixels
    ASSERT_TRUE(canvas.GetTextExtent("Hello, World", &w, &h));
    EXPECT_EQ(w, 87);
    EXPECT_EQ(h, 18);

    OBitmap empty;
    w = h = -1;
    EXPECT_FALSE(empty.GetTextExtent("Hello", &w, &h));  // no context: outputs untouched
    EXPECT_EQ(w, -1);
    EXPECT_EQ(h, -1);
}

TEST_F(TextTest, DrawnOnAnOpaqueBoxOneRowAboveY)
{
    OBitmap b(100, 30);
    b.m_fill_color = 0x00FF00;
    b.Fill();
    b.TextOut("Hello, World", 5, 6);
    // The box is 69 x 15 at section row 6, which is image row 5 (the spare row is on top).
    int dark = 0, white = 0;
    for (int y = 5; y < 20; ++y) {
        for (int x = 5; x < 74; ++x) {
            const int c = b.GetPixel(x, y);
            ASSERT_TRUE(IsGrey(c)) << x << "," << y << " " << std::hex << c;
            dark += c < 0x404040;
            white += c == 0xFFFFFF;
        }
    }
    EXPECT_GT(dark, 60);    // the letters are there
    EXPECT_GT(white, 500);  // on the background colour
    for (int x = 0; x < 100; ++x) {
        EXPECT_EQ(b.GetPixel(x, 4), 0x00FF00) << x;
        EXPECT_EQ(b.GetPixel(x, 20), 0x00FF00) << x;
    }
    for (int y = 0; y < 30; ++y) {
        EXPECT_EQ(b.GetPixel(4, y), 0x00FF00) << y;
        EXPECT_EQ(b.GetPixel(74, y), 0x00FF00) << y;
    }
}

TEST_F(TextTest, ColoursAreMixedBetweenTextAndBackground)
{
    OBitmap b(80, 20);
    g_text_style.m_text_color = 0xFF0000;
    g_text_style.m_background_color = 0x0000FF;
    b.TextOut("Hello, World", 0, 1);
    int red = 0;
    for (int y = 0; y < 15; ++y) {
        for (int x = 0; x < 69; ++x) {
            const int c = b.GetPixel(x, y);
            ASSERT_EQ(c & 0x00FF00, 0);
            ASSERT_NEAR(((c >> 16) & 0xFF) + (c & 0xFF), 255, 2);
            red += (c >> 16) == 0xFF;
        }
    }
    EXPECT_GT(red, 20);
}

TEST_F(TextTest, PositionIsInTheWholeSection)
{
    auto* atlas = new DibSection;
    ASSERT_TRUE(atlas->Create(200, 40));
    OBitmap a(100, 40, atlas);
    OBitmap b(100, 20, atlas);  // the bottom 20 of 41 section rows: image row 0 is section row 21
    a.m_fill_color = b.m_fill_color = 0x00FF00;
    a.Fill();
    b.Fill();
    b.TextOut("Hi", 2, 21);
    EXPECT_TRUE(IsGrey(b.GetPixel(2, 0)));
    EXPECT_EQ(b.GetPixel(1, 0), 0x00FF00);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(a.GetPixel(x, y), 0x00FF00);
    // Text reaching past the section is cut, not written beyond it (ASan checks the bounds).
    b.TextOut("Hello, World, Hello, World", 90, 35);
    EXPECT_TRUE(IsGrey(b.GetPixel(99, 19)));  // section row 40: the box's sixth row
    EXPECT_EQ(b.GetPixel(89, 19), 0x00FF00);
    // Left of b and above the image lie a's columns and the spare row: section coordinates.
    b.TextOut("Hello", -30, -10);
    EXPECT_TRUE(IsGrey(a.GetPixel(70, 3)));
    EXPECT_EQ(a.GetPixel(70, 4), 0x00FF00);
}

TEST_F(TextTest, StyleToFont)
{
    FakePlatform fake;
    struct Case {
        int size;
        int flags;
        int em;
    };
    // Points at 96 per inch, rounded half away from zero.
    const Case cases[] = {{10, 0, 13}, {11, 1, 15}, {9, 2, 12},  {7, 4, 9},
                          {8, 7, 11},  {12, 0, 16}, {14, 0, 19}, {-10, 0, 13}};
    OBitmap canvas(4, 4);
    for (const Case& c : cases) {
        g_text_style.m_size = c.size;
        g_text_style.m_flags = c.flags;
        int w, h;
        ASSERT_TRUE(canvas.GetTextExtent("x", &w, &h));
        const FontRequest& f = fake.text.m_last_font;
        EXPECT_EQ(f.em_height, c.em) << c.size;
        EXPECT_EQ(f.bold, (c.flags & 1) != 0);
        EXPECT_EQ(f.italic, (c.flags & 2) != 0);
        EXPECT_EQ(f.underline, (c.flags & 4) != 0);
        EXPECT_EQ(f.face, "Arial");
    }
}

// Control bytes are no glyphs: they measure and draw as nothing instead of as boxes.
TEST_F(TextTest, ControlBytesShowAsNothing)
{
    TtfTextRenderer r;
    FontRequest f;
    f.face = "Arial";
    int plain = 0, mixed = 0, h = 0;
    ASSERT_TRUE(r.Measure(f, "abc", &plain, &h));
    ASSERT_TRUE(r.Measure(f, "a\rb\tc\x1b\x7f", &mixed, &h));
    EXPECT_EQ(mixed, plain);
    TextImage image;
    ASSERT_TRUE(r.Render(f, "\r\t", 0xFFFFFF, 0, &image));
    EXPECT_EQ(image.width, 0);
}

// At small sizes some glyphs reach below the line SDL_ttf reports; the measured height takes them
// in, so a box of that height shows the whole text.
TEST_F(TextTest, SmallTextStaysInsideItsMeasuredBox)
{
    TtfTextRenderer r;
    for (const char* face : {"Arial", "Times new roman"}) {
        for (bool bold : {false, true}) {
            for (int em = 8; em <= 20; ++em) {
                FontRequest f;
                f.face = face;
                f.bold = bold;
                f.em_height = em;
                int w = 0, h = 0;
                const char* text = "(_)gjpqy,;|";
                ASSERT_TRUE(r.Measure(f, text, &w, &h));
                TextImage image;
                ASSERT_TRUE(r.Render(f, text, 0xFFFFFF, 0, &image));
                ASSERT_GE(image.height, h);
                int below = 0;
                for (size_t i = size_t(image.width) * h * 3; i < image.pixels.size(); ++i)
                    below += image.pixels[i] != 0;
                EXPECT_EQ(below, 0) << face << (bold ? " bold " : " ") << em;
            }
        }
    }
}
