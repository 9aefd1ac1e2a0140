// The mark-up text view: pre-pass, tags, line layout and drawing, measured with the fake text
// renderer, whose 12-point cells are 8 pixels wide and 20 high.
#include "engine/OBitmap.h"
#include "engine/TextStyle.h"
#include "platform/fake/FakePlatform.h"
#include "tests/support/JpegEncode.h"
#include "text/AScrollString.h"
#include "text/AScrollText.h"
#include "text/AScrollWord.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kCell = 8;  // 12 points at 96 per inch: a 16-pixel em
constexpr int kLine = 20;
constexpr int kInk = 0x102030;
constexpr int kPaper = 0xFFFFFF;

TextStyle Style()
{
    TextStyle s;
    s.m_text_color = kInk;
    s.m_background_color = kPaper;
    s.m_size = 12;
    return s;
}

// One string per line: the words joined by '|', tabs as "TAB", pictures as "[name]".
std::vector<std::string> Lines(const AScrollText& view)
{
    std::vector<std::string> out;
    for (const AScrollString* line : view.m_lines) {
        std::string s;
        for (size_t i = 0; i < line->m_words.size(); ++i) {
            const AScrollWord* w = line->m_words[i];
            if (i)
                s += '|';
            if (w->m_is_picture)
                s += "[" + w->m_text + "]";
            else
                s += w->m_text == "\t" ? "TAB" : w->m_text;
        }
        out.push_back(s);
    }
    return out;
}

bool FindWordIn(const AScrollString& line, const std::string& text)
{
    for (const AScrollWord* w : line.m_words)
        if (w->m_text == text)
            return true;
    return false;
}

const AScrollWord* FindWord(const AScrollText& view, const std::string& text)
{
    for (const AScrollString* line : view.m_lines)
        for (const AScrollWord* w : line->m_words)
            if (w->m_text == text)
                return w;
    return nullptr;
}

// First and last canvas rows holding a pixel other than the background; -1 when none.
std::pair<int, int> InkRows(const OBitmap* canvas)
{
    int first = -1, last = -1;
    for (int y = 0; y < canvas->GetHeight(); ++y)
        for (int x = 0; x < canvas->GetWidth(); ++x)
            if (canvas->GetPixel(x, y) != kPaper) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return {first, last};
}

int FirstInkColumn(const OBitmap* canvas, int y0, int y1)
{
    for (int x = 0; x < canvas->GetWidth(); ++x)
        for (int y = y0; y <= y1; ++y)
            if (canvas->GetPixel(x, y) != kPaper)
                return x;
    return -1;
}

class ScrollTextTest : public ::testing::Test {
protected:
    void SetUp() override { m_saved = g_text_style; }
    void TearDown() override { g_text_style = m_saved; }

    std::unique_ptr<AScrollText> View(int width, int height = 200)
    {
        const TextStyle style = Style();
        return std::make_unique<AScrollText>(&style, 0, 0, width, height, std::string(), 1, false, 0);
    }

    // A picture registered under the name, owned by the test.
    OBitmap* Picture(AScrollText& view, const std::string& name, int w, int h, int color = 0x00FF00)
    {
        m_pictures.push_back(std::make_unique<OBitmap>(w, h));
        OBitmap* b = m_pictures.back().get();
        b->m_fill_color = color;
        b->Fill();
        view.AddPicture(b, name);
        return b;
    }

    FakePlatform m_platform;
    TextStyle m_saved;
    std::vector<std::unique_ptr<OBitmap>> m_pictures;
};

TEST_F(ScrollTextTest, ToLowerStringLowersAsciiLettersOnly)
{
    EXPECT_EQ(ToLowerString("AbC<BR>\xC4z9_"), "abc<br>\xC4z9_");
}

// The pre-pass, every tag and the empty tag parameters, in a view wide enough for one line.
TEST_F(ScrollTextTest, PrePassAndTags)
{
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    // A text that opens with a tag opens with an empty word: every '<' gets a blank before it.
    const Case cases[] = {
        {"a<br>b", {"a", "b"}},
        {"a<br><br>b", {"a", "", "b"}},  // the middle paragraph is one blank: an empty word
        {"a\n\nb", {"a", "b"}},          // an empty paragraph makes no line
        {"x <tab>y", {"x|TAB|y"}},
        {"x<tab>y", {"x\t|y"}},  // the tab ends the word and stays in it
        {"x\ty", {"x\t|y"}},
        {"<B>bold</B> <I>it</I> <U>un</U> <NORMAL>n", {"|bold|it|un|n"}},
        {"<ADD_JPEG_p_x.jpg>", {"|<ADD_JPEG_p_x.jpg>"}},  // only the lower-case prefix registers
        {"<pic_up_nothing>", {"|NO_SUCH_PICTURE"}},
        {"<font_size_abc> a", {"|a"}},
        // Empty parameters: a blank right after the prefix, no path, no name.
        {"<font_size_ 14> a", {"|14>|a"}},
        {"a <add_jpeg_x_", {"a"}},
        {"a <add_clip_x_>", {"a"}},
        {"a <pic_up_", {"a|NO_SUCH_PICTURE"}},
        {"a <PIC_CENTER_", {"a|NO_SUCH_PICTURE"}},
        {"a<b", {"a|<b"}},  // a tag cut short at the end of the text is a word
        {"a<br", {"a|<br"}},
        {"a<ta", {"a|<ta"}},
        {"<<br>", {"|<<br>"}},  // the character after a '<' is taken as it stands
        {"<>x", {"|<>|x"}},
        {"<sh> <inverse> <left> <justify> <center> <left_clip> <right> <right_clip>", {""}},
    };
    for (const Case& c : cases) {
        auto view = View(400);
        view->SetText(c.text, 1, false);
        EXPECT_EQ(Lines(*view), c.lines) << c.text;
    }
}

// The version line ends in a blank and a newline; the newline appended by the layout then makes a
// paragraph of one blank: an empty second line, which shows nothing.
TEST_F(ScrollTextTest, VersionLineGetsAnEmptySecondLine)
{
    auto view = View(400, 50);
    view->SetText("Version 1.2 \n", 0, false);
    EXPECT_EQ(Lines(*view), (std::vector<std::string>{"Version|1.2", ""}));
    view->Render(0, false);
    EXPECT_EQ(InkRows(view->m_canvas).second, 16);
}

TEST_F(ScrollTextTest, TagsSetTheWordStyles)
{
    auto view = View(400);
    view->SetText("<b> bold </b> plain <font_size_24> big </font_size> back <font_size_99999999999> huge "
                  "<font_size_-9> neg <sh> sh </sh> nosh <sh> <inverse> inv <inverse> again <i> open",
                  1, false);
    EXPECT_EQ(FindWord(*view, "bold")->m_style.m_flags, TextStyle::kBold);
    EXPECT_EQ(FindWord(*view, "bold")->m_shadow_style.m_flags, TextStyle::kBold);
    EXPECT_EQ(FindWord(*view, "plain")->m_style.m_flags, 0);
    EXPECT_EQ(FindWord(*view, "big")->m_style.m_size, 24);
    EXPECT_EQ(FindWord(*view, "back")->m_style.m_size, 12);
    EXPECT_EQ(FindWord(*view, "huge")->m_style.m_size, 200);  // saturated, then clamped
    EXPECT_EQ(FindWord(*view, "neg")->m_style.m_size, -9);
    EXPECT_TRUE(FindWord(*view, "sh")->m_shadow);
    EXPECT_FALSE(FindWord(*view, "nosh")->m_shadow);
    const AScrollWord* inv = FindWord(*view, "inv");
    EXPECT_EQ(inv->m_style.m_text_color, kPaper);
    EXPECT_EQ(inv->m_style.m_background_color, kInk);
    EXPECT_FALSE(inv->m_shadow);                     // inverse switches the shadow off
    EXPECT_EQ(inv->m_shadow_style.m_text_color, 0);  // and leaves the shadow style alone
    EXPECT_EQ(FindWord(*view, "again")->m_style.m_text_color, kInk);
    EXPECT_FALSE(FindWord(*view, "again")->m_shadow);
    // The call ends with the view's style as it began; the shadow style keeps the open italic.
    EXPECT_EQ(view->m_style.m_flags, 0);
    EXPECT_EQ(view->m_style.m_size, 12);
    EXPECT_EQ(view->m_shadow_style.m_flags, TextStyle::kItalic);
    EXPECT_EQ(view->m_shadow_style.m_size, -9);

    // The shadow switched on in one call holds for the next appended one.
    view->SetText("<sh> a", 1, false);
    view->SetText("b", 1, true);
    EXPECT_TRUE(FindWord(*view, "b")->m_shadow);
    EXPECT_EQ(Lines(*view), (std::vector<std::string>{"|a", "b"}));
}

// Five words of 32 pixels (40 with their space) in a view 100 wide: two lines of two and a
// last line of one.
TEST_F(ScrollTextTest, GapsPerAlignment)
{
    struct Case {
        int alignment;
        std::vector<int> gaps;
        int first_ink;  // first inked column of the first line
    };
    const Case cases[] = {
        {0, {28, 28, 8}, 1},  // (100 - 80) / 1 + 8
        {1, {28, 28, 8}, 1},
        {2, {8, 8, 8}, 10 + 1},  // (100 - 80) / 2
        {4, {8, 8, 8}, 20 + 1},
        {3, {8}, 1},  // the paragraph stays on one line
        {5, {8}, 1},  // wider than the view: from the left edge
    };
    for (const Case& c : cases) {
        auto view = View(100);
        view->SetText("aaaa aaaa aaaa aaaa aaaa", c.alignment, false);
        std::vector<int> gaps;
        for (const AScrollString* line : view->m_lines) {
            gaps.push_back(line->m_gap);
            EXPECT_EQ(line->m_alignment, c.alignment);
            EXPECT_EQ(line->m_height, kLine);
        }
        EXPECT_EQ(gaps, c.gaps) << "alignment " << c.alignment;
        view->Render(0, false);
        EXPECT_EQ(FirstInkColumn(view->m_canvas, 0, kLine - 4), c.first_ink) << c.alignment;
    }
    // A paragraph's last line takes the space of the style in force at its end.
    auto view = View(100);
    view->SetText("aaaa aaaa aaaa <font_size_6>", 1, false);
    ASSERT_EQ(view->m_lines.size(), 2u);
    EXPECT_EQ(view->m_lines[0]->m_gap, 28);
    EXPECT_EQ(view->m_lines[1]->m_gap, 4);
}

TEST_F(ScrollTextTest, WordWiderThanTheView)
{
    auto view = View(100);
    view->SetText("aa bb cccccccccccccccc dd", 1, false);
    EXPECT_EQ(Lines(*view), (std::vector<std::string>{"aa|bb", "cccccccccccccccc", "dd"}));
    const auto& l = view->m_lines;
    EXPECT_EQ(l[0]->m_width, 48);
    EXPECT_EQ(l[0]->m_gap, (100 - 48) / 2 + 8);  // divided by the two words on the line
    EXPECT_EQ(l[1]->m_width, 128);
    EXPECT_EQ(l[1]->m_gap, 8);
    EXPECT_EQ(l[1]->m_height, kLine);
}

TEST_F(ScrollTextTest, FloatingPictureIndentsItsParagraph)
{
    auto view = View(100);
    Picture(*view, "p", 30, 40);
    // A paragraph's first line opens with an empty word (the blank before the '<'), so a
    // picture floats when it opens a later line.
    view->SetText("aaaaaaaaaa <pic_down_p> aa bb cc dd ee ff<br>gg", 1, false);
    EXPECT_EQ(Lines(*view), (std::vector<std::string>{"aaaaaaaaaa", "[p]|aa|bb", "cc|dd|ee", "ff", "gg"}));
    const auto& l = view->m_lines;
    EXPECT_EQ(l[1]->m_indent, 0);  // the picture's own line starts at the edge
    EXPECT_EQ(l[1]->m_width, 5 + 30 + 8 + 24 + 24);
    EXPECT_EQ(l[1]->m_height, kLine);  // a floating picture does not make its line taller
    EXPECT_EQ(l[2]->m_indent, 35);
    EXPECT_EQ(l[3]->m_indent, 35);
    EXPECT_EQ(l[4]->m_indent, 0);  // the next paragraph starts afresh
    EXPECT_EQ(l[0]->m_valign, 2);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(l[i]->m_valign, 1);
    EXPECT_EQ(l[4]->m_valign, 2);

    // A picture that does not fit the rest of a line floats at the start of the next.
    auto next = View(100);
    Picture(*next, "q", 40, 10);
    next->SetText("aaaaaaaaaa <pic_up_q> x", 1, false);
    EXPECT_EQ(Lines(*next), (std::vector<std::string>{"aaaaaaaaaa", "[q]|x"}));
    EXPECT_EQ(next->m_lines[1]->m_width, 5 + 40 + 8 + 8 + 8);
    EXPECT_TRUE(next->m_lines[1]->m_valign_pictures);  // shorter than the line
}

TEST_F(ScrollTextTest, TextHeightAndVisibleLines)
{
    auto view = View(100, 45);
    for (int h : {20, 20, 30}) {
        view->m_lines.push_back(new AScrollString());
        view->m_lines.back()->m_height = h;
    }
    EXPECT_EQ(view->TextHeight(), 76);
    EXPECT_EQ(view->CountVisibleLines(0), 2);
    EXPECT_EQ(view->CountVisibleLines(2), 0);  // the last line is never counted
    EXPECT_EQ(view->CountVisibleLines(5), 0);
    view->ClearLines();
    EXPECT_EQ(view->TextHeight(), 0);
    EXPECT_EQ(view->CountVisibleLines(0), 0);  // no lines: no count below zero
}

// Text drawn with TextOut lands one row above its box (the section's spare row), and the fake
// renderer inks rows 2 to 17 of a 20-row box: ink rows 1 to 16 of the first line.
TEST_F(ScrollTextTest, StartsInLineAndPixelMode)
{
    auto view = View(100, 100);
    view->SetText("aa<br>bb<br>cc", 1, false);
    ASSERT_EQ(view->m_lines.size(), 3u);
    struct Case {
        int start;
        bool pixel;
        int first_ink;
        int last_ink;
    };
    const Case cases[] = {
        {0, false, 1, 2 * 22 + 16}, {0, true, 1, 2 * 22 + 16},
        {1, false, 1, 22 + 16},     {5, true, 0, 2 * 22 + 16 - 5},  // the first line starts at y = -5
        {-3, true, 1, 2 * 22 + 16},                                 // a negative offset counts as 0
        {3, false, -1, -1},                                         // start = line count: nothing
        {70, true, -1, -1},                                         // beyond the text's end: nothing
        {23, true, 0, 22 + 16 - 1},                                 // the second line starts at y = -1
    };
    for (const Case& c : cases) {
        view->Render(c.start, c.pixel);
        EXPECT_EQ(InkRows(view->m_canvas), std::make_pair(c.first_ink, c.last_ink))
            << c.start << (c.pixel ? " pixels" : " lines");
        EXPECT_FALSE(view->m_drawn_visible);
    }
}

TEST_F(ScrollTextTest, ShadowAndInverseWords)
{
    TextStyle style = Style();
    style.m_text_color = 0x00FF00;
    AScrollText view(&style, 0, 0, 100, 60, "<sh> a<br><inverse> b", 0, false, 0x0000FF);
    ASSERT_EQ(view.m_lines.size(), 2u);
    const OBitmap* c = view.m_canvas;
    // The word: rows 1..16, columns 1..6; its shadow one right and one down.
    EXPECT_EQ(c->GetPixel(1, 1), 0x00FF00);
    EXPECT_EQ(c->GetPixel(7, 17), 0x0000FF);
    EXPECT_EQ(c->GetPixel(0, 17), kPaper);
    // The inverse word is a box of the former text colour with letters of the paper colour.
    const int y = 22 - 1;
    EXPECT_EQ(c->GetPixel(0, y), 0x00FF00);
    EXPECT_EQ(c->GetPixel(2, y + 5), kPaper);
    EXPECT_EQ(view.m_canvas->m_color_key, kPaper);
}

TEST_F(ScrollTextTest, PicturesAreDrawnInTheirPlace)
{
    auto view = View(100, 60);
    Picture(*view, "p", 10, 8, 0xFF00FF);
    view->SetText("aa <pic_down_p>", 1, false);
    view->Render(0, false);
    ASSERT_EQ(Lines(*view), (std::vector<std::string>{"aa|[p]"}));
    // Shorter than the text: placed at the line's bottom; the text at its top.
    const int x = 16 + view->m_lines[0]->m_gap;
    EXPECT_EQ(view->m_canvas->GetPixel(x, kLine - 8), 0xFF00FF);
    EXPECT_EQ(view->m_canvas->GetPixel(x, kLine - 9), kPaper);
    // Once the picture is gone its room stays empty.
    view->ClearPictures();
    view->Render(0, false);
    EXPECT_EQ(view->m_canvas->GetPixel(x, kLine - 8), kPaper);
}

// Inputs that made the layout stack empty lines without end; each must give a few lines.
TEST_F(ScrollTextTest, LayoutAlwaysMakesProgress)
{
    struct Case {
        int view_width;
        int picture_width;
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // A floating picture 97 wide leaves an indent of 102: it counts as none.
        {100, 97, "aaaaaaaaaa <pic_up_p> aa bb", {"aaaaaaaaaa", "[p]", "aa|bb"}},
        // An indent of 35 followed by a word of 80 that fits the view but not beside it.
        {100, 30, "aaaaaaaaaa <pic_up_p> x aaaaaaaaaa y", {"aaaaaaaaaa", "[p]|x", "aaaaaaaaaa", "y"}},
        // A picture exactly as wide as the view, first on its line.
        {100, 100, "aaaaaaaaaa <pic_up_p> a", {"aaaaaaaaaa", "[p]", "a"}},
        {100, 100, "a <pic_up_p> b", {"a", "[p]", "b"}},
        // No width at all.
        {0, 5, "a b c", {"a", "b", "c"}},
        {-7, 5, "a <pic_up_p>", {"a", "[p]"}},
    };
    for (const Case& c : cases) {
        auto view = View(c.view_width);
        Picture(*view, "p", c.picture_width, 12);
        view->SetText(c.text, 1, false);
        EXPECT_EQ(Lines(*view), c.lines) << c.text << " in " << c.view_width;
    }
    // The word placed beside no indent shows whole.
    auto view = View(100);
    Picture(*view, "p", 30, 12);
    view->SetText("aaaaaaaaaa <pic_up_p> x aaaaaaaaaa y", 1, false);
    EXPECT_EQ(view->m_lines[2]->m_indent, 0);
    EXPECT_EQ(view->m_lines[3]->m_indent, 35);
}

TEST_F(ScrollTextTest, FailedMeasurementCountsAsNothing)
{
    auto view = View(100, 0);  // no canvas pixels: nothing can be measured
    view->SetText("a bb <pic_up_x>", 1, false);
    ASSERT_FALSE(view->m_lines.empty());
    for (const AScrollString* line : view->m_lines) {
        EXPECT_EQ(line->m_height, 0);
        for (const AScrollWord* w : line->m_words)
            EXPECT_EQ(w->m_width, 0);
    }
    view->Render(0, false);
}

// A line that filled the view exactly, followed by tags only, gives a line with no word;
// every line after it is still drawn.
TEST_F(ScrollTextTest, LinesAfterAnEmptyLineAreDrawn)
{
    auto view = View(100, 100);
    view->SetText("aaaaaaaaaaaa <b> <i><br>zz", 1, false);
    ASSERT_EQ(Lines(*view), (std::vector<std::string>{"aaaaaaaaaaaa", "", "zz"}));
    EXPECT_TRUE(view->m_lines[1]->m_words.empty());
    view->Render(0, false);
    EXPECT_EQ(InkRows(view->m_canvas).second, 2 * 22 + 16);
}

// An uncut line closed by a picture that does not fit used to get a gap far below zero.
TEST_F(ScrollTextTest, UncutLineClosedByAPictureKeepsItsSpaces)
{
    for (int alignment : {3, 5}) {
        auto view = View(100);
        Picture(*view, "p", 30, 12);
        view->SetText("aaaaaaaaaaaa bbbbbbbbbbbb <pic_up_p> x", alignment, false);
        ASSERT_EQ(Lines(*view), (std::vector<std::string>{"aaaaaaaaaaaa|bbbbbbbbbbbb", "[p]|x"}));
        EXPECT_EQ(view->m_lines[0]->m_gap, 8);
    }
}

// Text smoothed the way real fonts are: the last inked column of each cell is half text,
// half background colour.
class SmoothedTextRenderer : public FakeTextRenderer {
public:
    bool Render(const FontRequest& font, const char* text, int fg, int bg, TextImage* out) override
    {
        if (!FakeTextRenderer::Render(font, text, fg, bg, out))
            return false;
        const int cell = CellWidth(font);
        for (int y = 2; y < out->height - 2; ++y)
            for (int x = cell - 2; x < out->width; x += cell) {
                if (text[x / cell] == ' ')
                    continue;
                uint8_t* p = &out->pixels[(size_t(y) * out->width + x) * 3];
                for (int c = 0; c < 3; ++c)
                    p[c] = uint8_t((((fg >> (8 * c)) & 0xFF) + ((bg >> (8 * c)) & 0xFF)) / 2);
            }
        return true;
    }
};

// While it lives, the platform draws its text smoothed; then the text renderer it had is back.
class SmoothedText {
public:
    SmoothedText() : m_before(Platform().text)
    {
        PlatformServices services = Platform();
        services.text = &m_renderer;
        SetPlatform(services);
    }
    ~SmoothedText()
    {
        PlatformServices services = Platform();
        services.text = m_before;
        SetPlatform(services);
    }
    SmoothedText(const SmoothedText&) = delete;
    SmoothedText& operator=(const SmoothedText&) = delete;

private:
    SmoothedTextRenderer m_renderer;
    ITextRenderer* m_before;
};

// A view whose background (its key) differs from what lies behind it: smoothed edges blend
// with the picture behind, not with the key, so no fringe of the key's colour shows.
TEST_F(ScrollTextTest, SmoothedEdgesBlendWithWhatLiesBehind)
{
    SmoothedText smoothed;
    for (bool shadow : {false, true}) {
        TextStyle style = Style();
        style.m_text_color = 0xFFFFFF;
        style.m_background_color = 0xE5C60F;
        AScrollText view(&style, 0, 0, 60, 30, "", 0, false, 0x000000);
        view.m_shadow = shadow;
        view.SetText("ab", 0, false);
        view.Render(0, false);
        // Behind the view: black.
        OBitmap behind(60, 30);
        behind.m_fill_color = 0x000000;
        behind.Fill();
        behind.Draw(view.m_canvas, 0, 0);
        // Row 5 of the screen: the letter's ink at columns 1 to 5, its smoothed edge at 6.
        EXPECT_EQ(behind.GetPixel(3, 5), 0xFFFFFF) << shadow;
        const int edge = behind.GetPixel(6, 5);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR((edge >> shift) & 0xFF, 0x80, 2) << std::hex << edge << " shadow " << shadow;
        EXPECT_EQ(behind.GetPixel(40, 20), 0x000000);  // the view's background lets it through
        // The canvas itself keeps its key where nothing is drawn.
        EXPECT_EQ(view.m_canvas->GetPixel(40, 20), 0xE5C60F);
        // Filling the background leaves no mask of the old letters behind.
        view.FillBackground();
        behind.Fill();
        behind.Draw(view.m_canvas, 0, 0);
        EXPECT_EQ(behind.GetPixel(6, 5), 0x000000);
    }
}

// A view standing on a solid colour draws its canvas opaque, without key or mask, and shows
// exactly what the keyed, masked canvas shows when drawn on that colour: smoothed letters,
// shadows, pictures with masks and empty room alike, at every scroll position.
TEST_F(ScrollTextTest, ViewOnASolidColourIsOpaqueAndShowsTheSame)
{
    SmoothedText smoothed;
    OBitmap masked(14, 9);
    masked.m_fill_color = 0x3366CC;
    masked.Fill();
    if (uint8_t* mask = masked.AllocAlphaMask())
        for (int i = 0; i < 14 * 10; ++i)
            mask[i] = static_cast<uint8_t>(i * 37 % 256);
    struct Case {
        const char* name;
        int background, backdrop;
        bool shadow;
    };
    for (const Case& c : {Case{"backdrop of the background's colour", 0x0F2350, 0x0F2350, true},
                          Case{"backdrop of another colour", 0x0F2350, 0x204060, true},
                          Case{"without shadow", 0xE5C60F, 0xE5C60F, false}}) {
        SCOPED_TRACE(c.name);
        TextStyle style = Style();
        style.m_text_color = 0xEAF6FF;
        style.m_background_color = c.background;
        std::unique_ptr<AScrollText> views[2];
        for (auto& view : views) {
            view = std::make_unique<AScrollText>(&style, 0, 0, 90, 50, "", 0, c.shadow, 0x000000);
            view->AddPicture(&masked, "m");
            view->SetText("ab <pic_up_m> cd<br> <br> ef gh ij<br> <pic_center_m> kl<br> mn op qr st<br> uv", 0,
                          false);
        }
        views[1]->m_backdrop_color = c.backdrop;
        const int limit = views[0]->TextHeight() - views[0]->m_height;
        ASSERT_GT(limit, 20);
        for (int position = 0; position <= limit; position += 3) {
            SCOPED_TRACE(position);
            for (auto& view : views)
                view->Render(position, true);
            const OBitmap* opaque = views[1]->m_canvas;
            EXPECT_EQ(opaque->m_color_key, -1);
            EXPECT_EQ(opaque->GetAlphaMask(), nullptr);
            // As a screen draws the keyed canvas: on the colour, at an odd place.
            OBitmap screen(131, 77);
            screen.m_fill_color = c.backdrop;
            screen.Fill();
            screen.Draw(views[0]->m_canvas, 35, 13);
            size_t differ = 0;
            for (int y = 0; y < 50; ++y)
                for (int x = 0; x < 90; ++x)
                    differ += opaque->GetPixel(x, y) != screen.GetPixel(35 + x, 13 + y) ? 1 : 0;
            EXPECT_EQ(differ, 0u);
        }
    }
}

// The edge mask is built from the lines drawn over a probe colour a band of rows at a time:
// whatever the band's height, the canvas and its mask come out the same, with lines, shadows,
// a picture floating beside three lines and one taller than its line.
TEST_F(ScrollTextTest, EdgeMaskIsTheSameWhateverTheProbesHeight)
{
    SmoothedText smoothed;
    OBitmap tall(14, 45);
    tall.m_fill_color = 0x3366CC;
    tall.Fill();
    if (uint8_t* mask = tall.AllocAlphaMask())
        for (int i = 0; i < 14 * 46; ++i)
            mask[i] = static_cast<uint8_t>(i * 37 % 256);
    TextStyle style = Style();
    style.m_text_color = 0xEAF6FF;
    style.m_background_color = 0x0F2350;
    OBitmap wide(90, 30);
    wide.m_fill_color = 0xCC6633;
    wide.Fill();
    const char* text =
        "aaaaaaaa <pic_down_t> ab cd ef gh ij kl mn<br> op <pic_up_w> qr<br> st <pic_center_t> uv<br> "
        "wx yz<br> ab cd ef gh ij kl mn op";
    std::unique_ptr<AScrollText> views[6];
    const int rows[6] = {1 << 20, 0, 1, 3, 17, 64};  // 0: two halves
    for (int i = 0; i < 6; ++i) {
        views[i] = std::make_unique<AScrollText>(&style, 0, 0, 80, 70, "", 0, true, 0x000000);
        views[i]->AddPicture(&tall, "t");
        views[i]->AddPicture(&wide, "w");
        views[i]->SetText(text, 0, false);
        views[i]->m_probe_rows = rows[i];
    }
    const int limit = views[0]->TextHeight() - views[0]->m_height;
    ASSERT_GT(limit, 40);
    bool masked = false;
    for (int position = 0; position <= limit; position += 5) {
        SCOPED_TRACE(position);
        for (auto& view : views)
            view->Render(position, true);
        const OBitmap* whole = views[0]->m_canvas;
        masked = masked || whole->GetAlphaMask();
        for (int i = 1; i < 6; ++i) {
            const OBitmap* banded = views[i]->m_canvas;
            size_t differ = 0;
            for (int y = 0; y < 70; ++y)
                for (int x = 0; x < 80; ++x)
                    differ += banded->GetPixel(x, y) != whole->GetPixel(x, y) ? 1 : 0;
            EXPECT_EQ(differ, 0u) << rows[i] << " rows at a time";
            ASSERT_EQ(banded->GetAlphaMask() == nullptr, whole->GetAlphaMask() == nullptr) << rows[i];
            if (whole->GetAlphaMask()) {
                EXPECT_EQ(std::memcmp(banded->GetAlphaMask(), whole->GetAlphaMask(), 80 * 70), 0) << rows[i];
            }
        }
    }
    EXPECT_TRUE(masked);
}

class PictureFileTest : public ScrollTextTest {
protected:
    void SetUp() override
    {
        ScrollTextTest::SetUp();
        char dir[] = "/tmp/qv_text_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
    }
    void TearDown() override
    {
        std::system(("rm -rf '" + m_dir + "'").c_str());
        ScrollTextTest::TearDown();
    }
    std::string m_dir;
};

TEST_F(PictureFileTest, PicturesLoadFromRegularFilesOnly)
{
    const std::vector<uint8_t> jpeg = EncodeJpeg(12, 6, 3, 95, [](int, int) { return 0x0000FF; });
    ASSERT_FALSE(jpeg.empty());
    const std::string jpeg_path = m_dir + "/pic.jpg";
    FILE* f = std::fopen(jpeg_path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(jpeg.data(), 1, jpeg.size(), f);
    std::fclose(f);
    const std::string fifo = m_dir + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    std::string backslashed = jpeg_path;
    for (char& ch : backslashed)
        if (ch == '/')
            ch = '\\';
    auto view = View(300);
    testing::internal::CaptureStderr();
    view->SetText("<add_jpeg_a_" + backslashed + "> <add_clip_b_" + fifo + "> <add_jpeg_c_" + m_dir +
                      "> <add_clip_d_/dev/zero> <add_jpeg_a_/nothing> <pic_up_a> <pic_up_b>",
                  1, false);
    // Each picture that cannot be read is named; the one read well is not.
    const std::string said = testing::internal::GetCapturedStderr();
    for (const std::string& path : {fifo, m_dir, std::string("/dev/zero")})
        EXPECT_NE(said.find("picture " + path + " "), std::string::npos) << said;
    EXPECT_EQ(said.find(jpeg_path), std::string::npos) << said;
    ASSERT_EQ(view->m_file_pictures.size(), 4u);
    const AScrollText::FilePicture& a = view->m_file_pictures["a"];
    EXPECT_TRUE(a.readable);
    EXPECT_EQ(a.width, 12);  // the first registration stays
    EXPECT_EQ(a.height, 6);
    for (const char* name : {"b", "c", "d"}) {
        const AScrollText::FilePicture& p = view->m_file_pictures[name];
        EXPECT_FALSE(p.readable) << name;
        ASSERT_NE(p.pixels, nullptr) << name;
        EXPECT_EQ(p.pixels->GetWidth(), 10) << name;
        EXPECT_EQ(p.pixels->GetPixel(3, 3), 0xFF0000) << name;
    }
    EXPECT_EQ(Lines(*view), (std::vector<std::string>{"|[a]|[b]"}));
}

// Pictures read from files hold their pixels only while a drawn line shows them, and the view
// draws at every scroll position exactly what it draws with the same pictures held for good.
TEST_F(PictureFileTest, FilePicturesAreHeldOnlyWhileShownAndDrawAsHeldOnes)
{
    struct Source {
        const char* name;
        int w, h, color;
    };
    const Source sources[] = {{"top", 30, 24, 0x0000FF}, {"mid", 40, 18, 0x00C000}, {"end", 22, 30, 0xC00000}};
    std::string text;
    std::vector<std::unique_ptr<OBitmap>> held;
    std::unique_ptr<AScrollText> reference = View(200, 60);
    for (const Source& src : sources) {
        const std::vector<uint8_t> jpeg = EncodeJpeg(src.w, src.h, 3, 90, [&](int x, int y) {
            return (x * 7 + y * 3) % 2 ? src.color : 0x808080;
        });
        ASSERT_FALSE(jpeg.empty());
        const std::string path = m_dir + "/" + src.name + ".jpg";
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(jpeg.data(), 1, jpeg.size(), f);
        std::fclose(f);
        held.push_back(std::make_unique<OBitmap>());
        ASSERT_TRUE(held.back()->LoadJpegMemory(jpeg.data(), static_cast<int>(jpeg.size()), nullptr));
        // The reference has the name taken already: its tag then reads nothing.
        reference->AddPicture(held.back().get(), src.name);
        text += std::string("<add_jpeg_") + src.name + "_" + path + "> words before <pic_center_" + src.name +
                "> and after it<br> more<br> lines<br> of<br> text<br> here<br> ";
    }
    std::unique_ptr<AScrollText> view = View(200, 60);
    view->SetText(text, 1, false);
    reference->SetText(text, 1, false);
    ASSERT_EQ(Lines(*view), Lines(*reference));
    ASSERT_EQ(view->m_file_pictures.size(), 3u);
    EXPECT_TRUE(reference->m_file_pictures.empty());
    for (const auto& p : view->m_file_pictures) {
        EXPECT_TRUE(p.second.readable) << p.first;
        EXPECT_EQ(p.second.pixels, nullptr) << p.first << " is read before it is drawn";
    }

    const int limit = std::max(0, view->TextHeight() - view->m_height);
    ASSERT_GT(limit, 100);
    std::set<std::string> ever_held;
    for (int position = 0; position <= limit; position += 7) {
        SCOPED_TRACE(position);
        view->Render(position, true);
        reference->Render(position, true);
        size_t differ = 0;
        for (int y = 0; y < view->m_canvas->GetHeight(); ++y)
            for (int x = 0; x < view->m_canvas->GetWidth(); ++x)
                differ += view->m_canvas->GetPixel(x, y) != reference->m_canvas->GetPixel(x, y) ? 1 : 0;
        EXPECT_EQ(differ, 0u);
        const uint8_t* mask = view->m_canvas->GetAlphaMask();
        const uint8_t* ref_mask = reference->m_canvas->GetAlphaMask();
        ASSERT_EQ(mask == nullptr, ref_mask == nullptr);
        if (mask) {
            EXPECT_EQ(std::memcmp(mask, ref_mask, size_t(view->m_width) * view->m_height), 0);
        }
        // A picture shown holds its pixels; one whose line is out of sight holds none.
        for (const Source& src : sources) {
            const AScrollText::FilePicture& p = view->m_file_pictures[src.name];
            bool on_canvas = false;
            auto near = [](int a, int b) {
                for (int shift : {0, 8, 16})
                    if (std::abs(((a >> shift) & 0xFF) - ((b >> shift) & 0xFF)) > 40)
                        return false;
                return true;
            };
            for (int y = 0; y < view->m_canvas->GetHeight() && !on_canvas; ++y)
                for (int x = 0; x < view->m_canvas->GetWidth() && !on_canvas; ++x)
                    on_canvas = near(view->m_canvas->GetPixel(x, y), src.color);
            int top = 0, height = 0;
            for (const AScrollString* line : view->m_lines) {
                if (FindWordIn(*line, src.name)) {
                    height = line->m_height;
                    break;
                }
                top += line->m_height + view->m_line_spacing;
            }
            const bool line_in_sight = top <= position + view->m_height && top + height + 2 > position;
            if (on_canvas) {
                EXPECT_NE(p.pixels, nullptr) << src.name;
            }
            if (!line_in_sight) {
                EXPECT_EQ(p.pixels, nullptr) << src.name;
            }
            if (p.pixels)
                ever_held.insert(src.name);
        }
    }
    EXPECT_EQ(ever_held.size(), 3u);
}

// A picture file removed or replaced after the layout is left out of its place; the reason goes
// to standard error once, and later renders neither read it again nor say it again.
TEST_F(PictureFileTest, PictureGoneOrChangedSinceTheLayoutIsSaidOnceAndLeftOut)
{
    struct Case {
        const char* name;
        int replaced_width;  // 0: the file is removed
    };
    const Case cases[] = {{"removed", 0}, {"resized", 31}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_dir + "/" + c.name + ".jpg";
        auto write = [&](int width) {
            const std::vector<uint8_t> jpeg = EncodeJpeg(width, 12, 3, 90, [](int, int) { return 0x0000FF; });
            FILE* f = std::fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fwrite(jpeg.data(), 1, jpeg.size(), f);
            std::fclose(f);
        };
        write(20);
        auto view = View(200, 60);
        view->SetText(std::string("<add_jpeg_p_") + path + "> <pic_up_p> words", 1, false);
        ASSERT_TRUE(view->m_file_pictures["p"].readable);
        if (c.replaced_width)
            write(c.replaced_width);
        else
            ASSERT_EQ(std::remove(path.c_str()), 0);
        testing::internal::CaptureStderr();
        view->Render(0, true);
        view->Render(0, true);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(view->m_file_pictures["p"].pixels, nullptr);
        const size_t at = said.find(path);
        ASSERT_NE(at, std::string::npos) << said;
        EXPECT_EQ(said.find(path, at + 1), std::string::npos) << said;
    }
}

TEST_F(ScrollTextTest, ConstructedViewIsLaidOutAndDrawn)
{
    const TextStyle style = Style();
    AScrollText empty(&style, 3, 4, 50, 30, "", 1, false, 0);
    EXPECT_TRUE(empty.m_lines.empty());
    EXPECT_EQ(InkRows(empty.m_canvas).first, -1);
    EXPECT_EQ(empty.m_width, 50);
    EXPECT_EQ(empty.m_pos[0], 3);
    EXPECT_TRUE(empty.m_Stop);
    AScrollText full(nullptr, 0, 0, 50, 30, "ab", 1, false, 0);
    EXPECT_EQ(full.m_style.m_size, 16);
    EXPECT_EQ(full.m_style.m_background_color, 0xFFFFFF);
    EXPECT_EQ(full.m_lines.size(), 1u);
    EXPECT_NE(InkRows(full.m_canvas).first, -1);
}

}  // namespace
