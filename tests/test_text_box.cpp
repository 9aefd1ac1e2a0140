// The text box and the file view on a screen of the fake platform; the real help text in the
// help screen's file view with the real fonts.
#include "engine/EncipheredFile.h"
#include "engine/OBitmap.h"
#include "engine/OClipButton.h"
#include "engine/OEngine.h"
#include "platform/sdl/TtfTextRenderer.h"
#include "tests/support/RealData.h"
#include "tests/support/ScreenTestSupport.h"
#include "text/AFileView.h"
#include "text/AScrollString.h"
#include "text/AScrollText.h"
#include "text/AScrollWord.h"
#include "text/ATextBox.h"

#include "DataKeys.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

using namespace screen_test;

namespace {

TextStyle Style()
{
    TextStyle s;
    s.m_size = 12;  // 8 x 20 cells with the fake renderer
    return s;
}

// Forty lines of 20 pixels: 880 pixels with their spacing.
std::string FortyLines()
{
    std::string t;
    for (int i = 0; i < 40; ++i)
        t += (i ? "<br>l" : "l") + std::to_string(i);
    return t;
}

std::string Words(const AScrollText& view)
{
    std::string s;
    for (const AScrollString* line : view.m_lines) {
        for (const AScrollWord* w : line->m_words)
            s += w->m_text + " ";
        s += "/ ";
    }
    return s;
}

// Up and down buttons 20 x 20, a slider 20 x 10 and a track 20 x `track` high; the box at
// (10, 10), 200 wide, so the track stands at x 189.
class TextBoxTest : public ScreenGlobalsTest {
protected:
    TextBoxTest()
        : m_env(400, 400), m_screen(&m_env.m_window, 0, 0, 400, 400), m_up(SolidClip(20, 20, {0xFF0000})),
          m_down(SolidClip(20, 20, {0x00FF00})), m_slider(SolidClip(20, 10, {0x0000FF}))
    {
        m_saved = g_text_style;
    }
    ~TextBoxTest() override { g_text_style = m_saved; }

    std::unique_ptr<ATextBox> Box(const std::string& text, int track = 200, bool outside = true)
    {
        m_track.reset(SolidClip(20, track, {0x808080}));
        const TextStyle style = Style();
        return std::make_unique<ATextBox>(&m_screen, 10, 10, 0, 200, m_up.get(), m_down.get(), m_slider.get(),
                                          m_track.get(), nullptr, text, &style, 1, false, 0, 0, 0, 0, 0,
                                          outside);
    }

    void Cursor(int x, int y)
    {
        m_env.m_video.m_cursor_x = x;
        m_env.m_video.m_cursor_y = y;
    }

    ScreenEnv m_env;
    OEngine m_screen;
    std::unique_ptr<OClip> m_up, m_down, m_slider, m_track;
    TextStyle m_saved;
};

TEST_F(TextBoxTest, PartsStandOnTheTrackAndLeaveWithTheBox)
{
    struct Case {
        bool outside;
        int height, track_y, down_y;
    };
    for (const Case& c : {Case{true, 240, 30, 230}, Case{false, 200, 10, 190}}) {
        auto box = Box("text", 200, c.outside);
        EXPECT_EQ(box->m_height, c.height);
        EXPECT_EQ(box->m_track->m_pos[0], 189);
        EXPECT_EQ(box->m_track->m_pos[1], c.track_y);
        EXPECT_EQ(box->m_down->m_pos[1], c.down_y);
        EXPECT_EQ(box->m_up->m_pos[1], 10);
        EXPECT_EQ(box->m_slider->m_pos[1], 30);
        EXPECT_EQ(box->m_slider->m_pos[0], 189);
        EXPECT_EQ(box->m_text_view->m_width, 180);
        EXPECT_EQ(box->m_text_view->m_height, c.height);
        EXPECT_EQ(m_screen.m_clips.size(), 5u);
        EXPECT_EQ(m_screen.m_controls.size(), 3u);
        box.reset();
        EXPECT_TRUE(m_screen.m_clips.empty());
        EXPECT_TRUE(m_screen.m_controls.empty());
    }
}

TEST_F(TextBoxTest, PagingByKeysAndOnTheTrack)
{
    auto box = Box(FortyLines());
    box->m_pixel_mode = true;
    box->ScrollTo(0);
    ASSERT_EQ(box->Limit(), 880 - 240);
    ASSERT_EQ(box->Range(), 190);
    box->OnKeyDown(0x21);  // Page Up at the top stays there
    EXPECT_EQ(box->m_position, 0);
    box->OnKeyDown(0x22);
    EXPECT_EQ(box->m_position, 240);
    box->ScrollTo(500);
    box->OnKeyDown(0x22);  // clamped at the end
    EXPECT_EQ(box->m_position, 640);
    EXPECT_EQ(box->m_slider->m_pos[1], 30 + 190);

    // Presses in the track's column: below the slider pages down, at its top edge pages up, and
    // up to 20 pixels right of it still counts.
    struct Case {
        int start, x, y, expected;
    };
    const Case cases[] = {
        {0, 194, 100, 240},   {240, 194, 101, 0},   // the slider stands at y 30 + 190 * 240 / 640 = 101
        {0, 229, 100, 240},   {0, 230, 100, 0},     // 21 pixels right of the slider's edge: nothing
        {0, 188, 100, 0},     {0, 194, 29, 0},      // left of it, above the track
        {0, 194, 230, 0},     {640, 194, 30, 400},  // on the down button; at the track's top end
        {640, 194, 229, 640},                       // at the track's bottom end, already at the end
    };
    for (const Case& c : cases) {
        box->ScrollTo(c.start);
        Cursor(c.x, c.y);
        box->OnButtonDown(nullptr);
        EXPECT_EQ(box->m_position, c.expected) << c.start << " " << c.x << "," << c.y;
    }

    // Line mode pages by the lines visible from the position.
    box->m_pixel_mode = false;
    box->ScrollTo(0);
    EXPECT_EQ(box->Limit(), 40 - 11);
    box->OnKeyDown(0x22);
    EXPECT_EQ(box->m_position, 11);
    box->OnKeyDown(0x22);
    box->OnKeyDown(0x22);
    EXPECT_EQ(box->m_position, 29);
}

TEST_F(TextBoxTest, HeldArrowsScrollOneStepPerUpdate)
{
    auto box = Box(FortyLines());
    box->m_pixel_mode = true;
    box->m_step = 15;
    box->OnButtonDown(box->m_down);
    for (int i = 1; i <= 3; ++i) {
        box->Update();
        EXPECT_EQ(box->m_position, 15 * i);
    }
    for (int i = 0; i < 60; ++i)
        box->Update();
    EXPECT_EQ(box->m_position, 640);
    box->OnButtonUp();
    box->Update();
    EXPECT_EQ(box->m_position, 640);
    box->OnKeyDown(0x26);
    box->Update();
    EXPECT_EQ(box->m_position, 625);
    box->OnKeyUp(0x41);  // any key stops it
    box->Update();
    EXPECT_EQ(box->m_position, 625);
    box->OnButtonDown(box->m_up);
    box->Update();
    EXPECT_EQ(box->m_position, 610);
}

TEST_F(TextBoxTest, DraggingTheSlider)
{
    auto box = Box(FortyLines());
    box->m_pixel_mode = true;
    box->ScrollTo(0);
    box->OnButtonDown(box->m_slider);
    ASSERT_TRUE(box->m_dragging);
    // Past the track's ends the slider stops at them.
    Cursor(195, 1000);
    box->Update();
    EXPECT_EQ(box->m_slider->m_pos[1], 220);
    EXPECT_EQ(box->m_position, 640);
    Cursor(195, -50);
    box->Update();
    EXPECT_EQ(box->m_slider->m_pos[1], 30);
    EXPECT_EQ(box->m_position, 0);
    // More than half the box's width left of the slider it stays put; the band's end counts.
    Cursor(88, 125);
    box->Update();
    EXPECT_EQ(box->m_position, 0);
    Cursor(89, 125);
    box->Update();
    EXPECT_EQ(box->m_position, 320);
    // One pixel lower: position 323, whose own spot is 125; held there, the slider stays where
    // the cursor is, also once dropped, until the next Update puts it on the position's spot.
    Cursor(89, 126);
    box->Update();
    EXPECT_EQ(box->m_position, 323);
    EXPECT_EQ(box->m_slider->m_pos[1], 125);
    box->Update();
    EXPECT_EQ(box->m_slider->m_pos[1], 126);
    box->OnButtonUp();
    EXPECT_FALSE(box->m_dragging);
    EXPECT_EQ(box->m_position, 323);
    EXPECT_EQ(box->m_slider->m_pos[1], 126);
    box->Update();
    EXPECT_EQ(box->m_slider->m_pos[1], 30 + 95);
}

// A track no taller than the slider leaves it no travel: the drag is ignored instead of
// dividing by zero, and the position never leaves [0, limit].
TEST_F(TextBoxTest, DragWithoutTravelIsIgnored)
{
    for (bool pixels : {false, true}) {
        for (int track : {10, 4}) {
            auto box = Box(FortyLines(), track);
            box->m_pixel_mode = pixels;
            box->ScrollTo(3);
            ASSERT_LE(box->Range(), 0);
            box->OnButtonDown(box->m_slider);
            Cursor(195, 35);
            box->Update();
            box->OnButtonUp();
            EXPECT_EQ(box->m_position, 3) << pixels << " " << track;
            box->Update();
        }
    }
}

class FileViewTest : public TextBoxTest {
protected:
    void SetUp() override
    {
        TextBoxTest::SetUp();
        char dir[] = "/tmp/qv_fileview_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
    }
    void TearDown() override
    {
        std::system(("rm -rf '" + m_dir + "'").c_str());
        TextBoxTest::TearDown();
    }

    std::unique_ptr<AFileView> View(const std::string& file, const std::string& key)
    {
        m_track.reset(SolidClip(20, 200, {0x808080}));
        const TextStyle style = Style();
        return std::make_unique<AFileView>(&m_screen, 10, 10, 0, 300, m_up.get(), m_down.get(), m_slider.get(),
                                           m_track.get(), nullptr, file, key, &style, 2, true, 0x123456, 0, 0,
                                           0, 0);
    }

    std::string m_dir;
};

TEST_F(FileViewTest, EncipheredFile)
{
    const std::string path = m_dir + "/t.hhh";
    ASSERT_TRUE(WriteEncipheredFile(path.c_str(), "one\ntwo<br>three\n", "k3y*Abcd", 8));
    auto view = View(path, "k3y*Abcd");
    EXPECT_EQ(Words(*view->m_text_view), "one two / three / ");
    EXPECT_TRUE(view->m_pixel_mode);
    EXPECT_EQ(view->m_file_name, path);
    // Justified whatever the constructor was asked, in the view's style, shadow and colour.
    const AScrollString* line = view->m_text_view->m_lines[0];
    EXPECT_EQ(line->m_alignment, 1);
    EXPECT_TRUE(line->m_words[0]->m_shadow);
    EXPECT_EQ(line->m_words[0]->m_shadow_style.m_text_color, 0x123456);
    EXPECT_EQ(line->m_words[0]->m_style.m_size, 12);

    // The view says which file and what is wrong with it.
    for (const char* key : {"wrongkey", "k3y*Abcd"}) {
        const bool missing = key[0] != 'w';
        const std::string file = missing ? m_dir + "/missing" : path;
        view->LoadEncipheredFile(file, key);
        // The words as one text, whatever lines they fall on.
        std::string words = Words(*view->m_text_view);
        for (size_t at = words.find(" / "); at != std::string::npos; at = words.find(" / "))
            words.replace(at, 3, " ");
        EXPECT_EQ(words, "Invalid file: " + file + (missing ? " not found " : " is damaged ")) << key;
    }
}

TEST_F(FileViewTest, TextFile)
{
    const std::string path = m_dir + "/t.txt";
    std::ofstream(path, std::ios::binary) << "one\r\n\\n\r\ntwo\n<br>\nthree";
    auto view = View(path, "");
    // A break line is a paragraph end followed by a blank: the next paragraph opens with an
    // empty word.
    EXPECT_EQ(Words(*view->m_text_view), "one /  two /  three / ");
    EXPECT_EQ(view->m_file_name, path);
    EXPECT_TRUE(view->m_key.empty());
    for (const std::string& name : {std::string(), m_dir + "/missing"}) {
        view->LoadTextFile(name);
        EXPECT_EQ(Words(*view->m_text_view), "Invalid file name / ");
        EXPECT_EQ(view->m_file_name, "Invalid file name");
    }
}

// The help text of the data set in the help screen's view: the real fonts, every picture.
TEST(HelpText, LaysOutWithEveryPicture)
{
    FakePlatform platform(true);
    const TextStyle saved = g_text_style;
    OEngine screen(nullptr, 0, 0, 800, 600);
    OClipButton clips[4];
    const int numbers[4] = {4, 5, 6, 0};
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(clips[i].LoadFromFile(
            real_data::DataPath("clp/but" + std::to_string(numbers[i]) + ".clp").c_str()));
    TextStyle style;
    style.m_text_color = 0x64DCE6;
    style.m_background_color = 0x3D95EE;
    style.m_size = 14;
    style.SetFace("Times new roman");
    FontRequest font;
    font.face = style.m_face;
    int index = 0;
    bool need_bold = false, need_italic = false;
    EXPECT_NE(TtfTextRenderer::FindFontFile(font, &index, &need_bold, &need_italic).find("LiberationSerif"),
              std::string::npos);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(real_data::DataPath("").c_str()), 0);  // the pictures' paths are relative
    {
        AFileView view(&screen, 30, 70, -10, 748, &clips[0], &clips[1], &clips[2], &clips[3], nullptr,
                       "qorvanet.hhh", QV_KEY_HELP, &style, 1, true, 0, 5, 5, 5, 10);
        const AScrollText& text = *view.m_text_view;
        EXPECT_GT(text.m_lines.size(), 100u);
        EXPECT_GE(text.m_file_pictures.size(), 10u);
        for (const auto& p : text.m_file_pictures)
            EXPECT_TRUE(p.second.readable) << "the picture " << p.first << " failed to load";
        int pictures = 0;
        for (const AScrollString* line : text.m_lines) {
            for (const AScrollWord* w : line->m_words) {
                EXPECT_NE(w->m_text, "NO_SUCH_PICTURE");
                EXPECT_EQ(w->m_text.find('<'), std::string::npos) << w->m_text;
                // Every word keeps the view's black shadow.
                EXPECT_TRUE(w->m_is_picture || (w->m_shadow && w->m_shadow_style.m_text_color == 0))
                    << w->m_text;
                pictures += w->m_is_picture;
            }
            // Wrapped lines fit the view.
            if (line->m_alignment != 3 && line->m_alignment != 5 && line->m_words.size() > 1) {
                EXPECT_LE(line->m_width - line->m_gap, text.m_width + line->m_gap);
            }
        }
        EXPECT_GE(pictures, 15);
        EXPECT_GT(view.Limit(), 2000);
    }
    ASSERT_EQ(chdir(cwd), 0);
    g_text_style = saved;
}

}  // namespace
