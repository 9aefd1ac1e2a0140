// Buttons, the one-line edit and check boxes.
#include "engine/OBitmap.h"
#include "engine/OClipButton.h"
#include "engine/OClipCheckBox.h"
#include "engine/OClipEdit.h"
#include "engine/OEngine.h"
#include "tests/support/ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace screen_test;

namespace {

// Every character measures 10 pixels.
struct FixedEdit : OClipEdit {
    // Fixed widths replace font measurement, so every caret and scroll number in the tests can be
    // worked out by hand: "abcdef" is 60 wide.
    int MeasureText(const std::string& text) override { return 10 * static_cast<int>(text.size()); }
};

// Groups 0, 1 and 2 are the normal, pressed and hover looks. The caller deletes the edit unless
// the test hands it to a screen with AddControl.
FixedEdit* NewEdit(int box_width)
{
    FixedEdit* e = new FixedEdit();
    AddSolidGroups(e, box_width, 20, {0x404040, 0x505050, 0x606060});
    e->m_text_rect = RECT{0, 0, box_width, 20};
    return e;
}

// Goes through OnChar one character at a time, so filtering, the length limit and scrolling all
// apply. Assigning m_text directly bypasses them.
void Type(OClipEdit* e, const std::string& s)
{
    for (char c : s)
        e->OnChar(c, 0);
}

// The button spans x 10 to 30 and y 10 to 20. Its groups are normal, pressed and hover, in that
// order.
OClipButton* NewButton()
{
    OClipButton* b = new OClipButton();
    AddSolidGroups(b, 20, 10, {0x101010, 0x202020, 0x303030});
    b->m_pos[0] = 10;
    b->m_pos[1] = 10;
    return b;
}

}  // namespace

// The steps share one button and depend on their order. The hit range includes both ends: 10 + 20
// = 30 still hits, 31 misses.
TEST(ClipButton, LooksFollowTheMouse)
{
    OClipButton* b = NewButton();
    struct {
        const char* step;
        int kind;  // 0 move, 1 down, 2 up
        int x;
        bool held;
        bool result;
        int group;
    } steps[] = {
        {"hover", 0, 15, false, true, 2},
        {"leave", 0, 50, false, false, 0},
        {"press", 1, 15, false, true, 1},
        {"held inside", 0, 16, true, true, 1},
        {"held outside", 0, 50, true, false, 0},
        {"held back inside", 0, 16, true, true, 1},
        {"release inside", 2, 16, false, true, 2},
        {"right edge counts", 0, 30, false, true, 2},
        {"one past the edge", 0, 31, false, false, 0},
    };
    // y stays at 15, inside the button's height, so x alone decides between hit and miss.
    for (const auto& s : steps) {
        bool r = false;
        if (s.kind == 0)
            r = b->OnMouseMove(s.x, 15, s.held);
        else if (s.kind == 1)
            r = b->OnMouseDown(s.x, 15);
        else
            r = b->OnMouseUp(s.x, 15);
        EXPECT_EQ(r, s.result) << s.step;
        EXPECT_EQ(b->m_cGroup, s.group) << s.step;
    }
    EXPECT_TRUE(b->m_pressed);  // only the screen clears it
    delete b;
}

TEST(ClipButton, PressOutsideRestartsTheCurrentGroupAndShapeHitSkipsKeyPixels)
{
    OClipButton* b = new OClipButton();
    OClip* normal = b->AddGroup();
    // Two frames are needed here: with a single one, a restart of the group could not be told from
    // no change.
    normal->AddFrame(SolidBitmap(20, 10, 0x111111));
    normal->AddFrame(SolidBitmap(20, 10, 0x222222));
    OBitmap* pressed = SolidBitmap(20, 10, 0x333333);
    // Fill paints with m_fill_color, so the colour is set first. The left strip gets the colour
    // that later becomes the key.
    pressed->m_fill_color = 0x00FF00;
    RECT hole{0, 0, 5, 10};
    pressed->Fill(&hole);
    b->AddGroup()->AddFrame(pressed);
    // The arguments are frame, then group: this shows frame 1 of group 0, and the later call frame
    // 0 of group 1.
    b->SetFrame(1, 0);
    ASSERT_EQ(b->m_cFrame, 1);
    EXPECT_FALSE(b->OnMouseDown(100, 100));
    EXPECT_EQ(b->m_cFrame, 0);
    EXPECT_FALSE(b->m_pressed);

    // Shape test against the current frame: the key colour and outside the bitmap miss.
    b->SetFrame(0, 1);
    b->SetColorKey(0x00FF00);
    b->m_shape_hit = true;
    EXPECT_TRUE(b->IsTransparentAt(2, 5));
    EXPECT_FALSE(b->IsTransparentAt(10, 5));
    // The bitmap's columns run from 0 to 19, so 20 is already outside. The shape test is stricter
    // here than the rectangle test, which counts the right edge as a hit.
    EXPECT_TRUE(b->IsTransparentAt(20, 5));
    EXPECT_FALSE(b->OnMouseDown(2, 5));
    EXPECT_FALSE(b->m_pressed);
    EXPECT_TRUE(b->OnMouseDown(10, 5));
    EXPECT_TRUE(b->m_pressed);
    delete b;
}

TEST(ClipEdit, TypingRespectsTheLimitAndThePrintableRange)
{
    ScreenEnv env;
    FixedEdit* e = NewEdit(200);
    e->SetFocus(true);
    e->m_max_length = 5;
    // The literal is split because a hex escape swallows every hex digit after it, and "de" would
    // join \xe9. Of these characters 0x01, tab and 0xe9 are dropped while 0x7f is kept; "d" is the
    // fifth character, so "e" is refused.
    Type(e, std::string("ab\x01\tc") + '\x7f' + "\xe9" + "de");
    EXPECT_EQ(e->m_text, std::string("abc\x7f") + "d");
    EXPECT_EQ(e->m_caret, 5);
    Type(e, "x");
    EXPECT_EQ(e->m_text.size(), 5u);

    // Backspace at caret 0 and Delete at the end change nothing.
    e->OnKeyDown(VK_DELETE, 0);
    EXPECT_EQ(e->m_text.size(), 5u);
    e->OnKeyDown(VK_HOME, 0);
    // Backspace arrives as character 8 through OnChar, whereas Delete is a key handled by
    // OnKeyDown.
    e->OnChar(8, 0);
    EXPECT_EQ(e->m_text.size(), 5u);
    e->OnKeyDown(VK_DELETE, 0);
    EXPECT_EQ(e->m_text, std::string("bc\x7f") + "d");
    // Right moves the caret from 0 to 1, so Backspace removes the "b" before it and brings the
    // caret back to 0.
    e->OnKeyDown(VK_RIGHT, 0);
    e->OnChar(8, 0);
    EXPECT_EQ(e->m_text, std::string("c\x7f") + "d");
    EXPECT_EQ(e->m_caret, 0);
    delete e;
}

TEST(ClipEdit, TextNeverReachesAThousandCharacters)
{
    ScreenEnv env;
    FixedEdit* e = NewEdit(200);
    // The limit is set far above the fixed ceiling, so the ceiling of 999 is what stops the
    // typing.
    e->m_max_length = 5000;
    Type(e, std::string(1200, 'q'));
    EXPECT_EQ(e->m_text.size(), 999u);
    // A text set by the owner is cut when drawn.
    e->m_text = std::string(3000, 'r');
    // The caret starts beyond the cut, so RenderText has to pull it back along with shortening the
    // text.
    e->m_caret = 2500;
    e->RenderText();
    EXPECT_EQ(e->m_text.size(), 999u);
    EXPECT_LE(e->m_caret, 999);
    delete e;
}

TEST(ClipEdit, CaretAndScrollFollowTheKeys)
{
    ScreenEnv env;
    // A box of 50 pixels holds five characters.
    FixedEdit* e = NewEdit(50);
    e->SetFocus(true);
    Type(e, "abcdef");
    EXPECT_EQ(e->m_caret, 6);
    // Six characters measure 60 against a box of 50, so one is scrolled off. With "gh" added,
    // eight characters need a scroll of 3 to bring the caret back to 50.
    EXPECT_EQ(e->m_scroll, 1);  // the caret passed the box edge once
    Type(e, "gh");
    EXPECT_EQ(e->m_scroll, 3);

    e->OnKeyDown(VK_HOME, 0);
    EXPECT_EQ(e->m_caret, 0);
    EXPECT_EQ(e->m_scroll, 0);
    EXPECT_EQ(e->m_caret_bitmap.m_offset_x, 0);

    // End: the text from m_scroll is just wider than the box.
    e->OnKeyDown(VK_END, 0);
    EXPECT_EQ(e->m_caret, 8);
    // End stops one character earlier than typing does: (8 - 2) * 10 = 60, so the caret stands
    // just past the box edge instead of on it.
    EXPECT_EQ(e->m_scroll, 2);
    EXPECT_EQ(e->GetCaretX(), 60);
    EXPECT_EQ(e->m_caret_bitmap.m_offset_x, 60);
    EXPECT_EQ(e->m_caret_bitmap.m_offset_y, 3);

    // Left scrolls back when the caret reaches the first shown character.
    for (int i = 0; i < 6; ++i)
        e->OnKeyDown(VK_LEFT, 0);
    EXPECT_EQ(e->m_caret, 2);
    // The caret is now at the first shown character, x 0, and the scroll has not moved yet. Only
    // the next Left lowers both together.
    EXPECT_EQ(e->m_scroll, 2);
    e->OnKeyDown(VK_LEFT, 0);
    EXPECT_EQ(e->m_caret, 1);
    EXPECT_EQ(e->m_scroll, 1);
    e->OnKeyDown(VK_LEFT, 0);
    e->OnKeyDown(VK_LEFT, 0);
    EXPECT_EQ(e->m_caret, 0);
    EXPECT_EQ(e->m_scroll, 0);

    // Right scrolls once the caret was already past the edge.
    for (int i = 0; i < 6; ++i)
        e->OnKeyDown(VK_RIGHT, 0);
    EXPECT_EQ(e->m_caret, 6);
    // The edge check uses the caret's place before the move. From 5 it was at 50, not past the
    // edge, so nothing scrolls; from 6 it was at 60, so the next Right scrolls by one.
    EXPECT_EQ(e->m_scroll, 0);
    e->OnKeyDown(VK_RIGHT, 0);
    EXPECT_EQ(e->m_caret, 7);
    EXPECT_EQ(e->m_scroll, 1);
    e->OnKeyDown(VK_RIGHT, 0);
    e->OnKeyDown(VK_RIGHT, 0);
    EXPECT_EQ(e->m_caret, 8);

    // Backspace at the end re-scrolls from the start.
    e->OnChar(8, 0);
    EXPECT_EQ(e->m_text, "abcdefg");
    // Seven characters remain, and a scroll of 1 leaves 60 pixels, the same just-wider rule as for
    // End.
    EXPECT_EQ(e->m_scroll, 1);
    delete e;
}

TEST(ClipEdit, FocusAddsTheCaretLayerAndMouseLooks)
{
    ScreenEnv env;
    OEngine screen(&env.m_window, 0, 0, 300, 200);
    FixedEdit* e = NewEdit(100);
    e->m_pos[0] = 10;
    e->m_pos[1] = 10;
    screen.AddControl(e);
    // The count before focus is the baseline: focus adds exactly one layer for the caret and
    // losing it takes that layer away again.
    const size_t layers = e->m_layers.size();
    EXPECT_TRUE(e->OnMouseDown(20, 20));
    EXPECT_TRUE(e->m_focused);
    EXPECT_EQ(e->m_layers.size(), layers + 1);
    EXPECT_EQ(e->m_cGroup, 1);
    EXPECT_EQ(e->m_caret, 0);
    e->OnMouseDown(20, 20);  // a second press adds no second caret
    EXPECT_EQ(e->m_layers.size(), layers + 1);
    EXPECT_TRUE(e->OnMouseMove(20, 20, false));
    EXPECT_EQ(e->m_cGroup, 2);
    // Unlike a button, the edit reports no hit and returns to its normal look when the mouse moves
    // over it with the button held.
    EXPECT_FALSE(e->OnMouseMove(20, 20, true));
    EXPECT_EQ(e->m_cGroup, 0);
    EXPECT_FALSE(e->OnMouseDown(250, 150));
    EXPECT_FALSE(e->m_focused);
    EXPECT_EQ(e->m_layers.size(), layers);

    // The caret blinks through the shared accumulator.
    e->SetFocus(true);
    // The accumulator is global and may hold time from an earlier test, so it is cleared first.
    // Exactly 300 ms does not flip the caret; 301 does, and the sum restarts at 0 without carrying
    // a remainder.
    g_caret_blink_ms = 0;
    const int before = e->m_caret_bitmap.m_fill_color;
    e->Update(300);
    EXPECT_EQ(e->m_caret_bitmap.m_fill_color, before);
    e->Update(1);
    EXPECT_NE(e->m_caret_bitmap.m_fill_color, before);
    EXPECT_EQ(g_caret_blink_ms, 0);
}

// With six groups the look is a base plus the checked state: 0 at rest, 2 when pressed or just
// released, 4 when hovered. A checked hover is 4 + 1 = 5. With two groups only the checked state
// counts.
TEST(ClipCheckBox, TwoAndSixGroupLooks)
{
    OClipCheckBox two;
    AddSolidGroups(&two, 10, 10, {0x000001, 0x000002});
    OClipCheckBox six;
    AddSolidGroups(&six, 10, 10, {0x000001, 0x000002, 0x000003, 0x000004, 0x000005, 0x000006});
    struct {
        const char* step;
        int kind;  // 0 move, 1 down, 2 up, 3 key
        int x;
        bool held;
        bool result;
        bool checked;
        int two_group, six_group;
    } steps[] = {
        {"hover", 0, 5, false, true, false, 0, 4},
        {"press", 1, 5, false, true, false, 0, 2},
        {"held", 0, 5, true, true, false, 0, 2},
        {"release toggles", 2, 5, false, true, true, 1, 3},
        {"hover checked", 0, 5, false, true, true, 1, 5},
        {"leave", 0, 50, false, false, true, 1, 1},
        {"release outside", 2, 50, false, false, true, 1, 1},
        {"release alone toggles", 2, 5, false, true, false, 0, 2},
        {"any key toggles", 3, 0, false, false, true, 1, 1},
    };
    for (const auto& s : steps) {
        for (OClipCheckBox* box : {&two, &six}) {
            bool r = false;
            if (s.kind == 0)
                r = box->OnMouseMove(s.x, 5, s.held);
            else if (s.kind == 1)
                r = box->OnMouseDown(s.x, 5);
            else if (s.kind == 2)
                r = box->OnMouseUp(s.x, 5);
            else
                box->OnKeyDown('A', 0);
            // For a key step r stays false, since the outcome of OnKeyDown is not read.
            EXPECT_EQ(r, s.result) << s.step;
            EXPECT_EQ(box->m_checked, s.checked) << s.step;
            // The box never records a press, which is why a release inside toggles it even with no
            // press before.
            EXPECT_FALSE(box->m_pressed) << s.step;
        }
        EXPECT_EQ(two.m_cGroup, s.two_group) << s.step;
        EXPECT_EQ(six.m_cGroup, s.six_group) << s.step;
    }
    two.Uncheck();
    EXPECT_FALSE(two.m_checked);
    EXPECT_EQ(two.m_cGroup, 0);
}

TEST(ClipCheckBox, ToggleOnReleaseIsTheScreensResult)
{
    OEngine screen(nullptr, 0, 0, 100, 100);
    OClipCheckBox* box = new OClipCheckBox();
    AddSolidGroups(box, 10, 10, {0x000001, 0x000002});
    box->m_pos[0] = 20;
    screen.AddControl(box);
    // The box covers x 20 to 30, so 25 hits and the screen returns the control that took the
    // release. At 5 nothing takes it, so the result is null and the state stays.
    EXPECT_EQ(screen.OnLButtonUp(25, 5), box);
    EXPECT_TRUE(box->m_checked);
    EXPECT_EQ(screen.OnLButtonUp(5, 5), nullptr);
    EXPECT_TRUE(box->m_checked);
}

TEST(ClipEdit, OnlyTheLettersShowOverTheFrame)
{
    ScreenEnv env;
    OEngine screen(&env.m_window, 0, 0, 300, 200);
    // A plain OClipEdit is used, so the letters are measured and drawn with the real font.
    OClipEdit* e = new OClipEdit();
    AddSolidGroups(e, 120, 30, {0x404040, 0x505050, 0x606060});
    e->m_pos[0] = 10;
    e->m_pos[1] = 20;
    e->m_text_rect = RECT{20, 1, 100, 25};
    e->m_style.m_text_color = 0xFFFF00;
    e->m_style.m_background_color = 0x3995EC;
    e->m_style.m_size = 16;
    e->m_text = "WW";
    e->RenderText();
    screen.AddControl(e);
    OEngine* slot = nullptr;
    screen.Show(&slot);

    int cell = 0, line = 0;
    // GetTextExtent takes no style argument, so the shared style is set to the edit's own before
    // measuring the letter cell.
    g_text_style = e->m_style;
    ASSERT_TRUE(e->m_text_bitmap.GetTextExtent("W", &cell, &line));
    ASSERT_GT(cell, 4);
    // The text rectangle is relative to the control, so the text starts at (30, 21) on the screen.
    const int x0 = 10 + 20, y0 = 20 + 1;
    EXPECT_EQ(env.m_video.Pixel(x0 + cell / 2, y0 + line / 2), 0xFFFF00);         // ink
    // The gap shows the frame's 0x404040 and not the style's background colour, so the text's
    // background is left undrawn.
    EXPECT_EQ(env.m_video.Pixel(x0 + cell, y0 + line / 2), 0x404040);             // gap: frame
    EXPECT_EQ(env.m_video.Pixel(x0 + 2 * cell + 3, y0 + line / 2), 0x404040);     // past the text
    EXPECT_EQ(env.m_video.Pixel(x0 + cell + cell / 2, y0 + line / 2), 0xFFFF00);  // second letter

    // Focused: the caret stands at the text start, three pixels down.
    g_caret_blink_ms = 0;
    e->SetFocus(true);
    screen.m_redraw_mode = OEngine::kRedrawDirty;
    // 30 ms is well short of the blink time, so the caret is still in its first colour when the
    // pixels are read.
    screen.Tick(30);
    EXPECT_EQ(env.m_video.Pixel(x0, y0 + 3), 0xFFFF00);
    // Together the two probes show a caret at least 2 pixels wide and 16 rows high.
    EXPECT_EQ(env.m_video.Pixel(x0 + 1, y0 + 3 + 15), 0xFFFF00);
}
