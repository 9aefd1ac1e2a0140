// Level bars, radio groups and the digit display on a screen.
#include "engine/OClip.h"
#include "engine/OClipCheckBox.h"
#include "engine/OEngine.h"
#include "tests/support/RealData.h"
#include "tests/support/ScreenTestSupport.h"
#include "text/AClipNum.h"
#include "text/AProgressBar.h"
#include "text/ARadioGroup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace screen_test;

namespace {

// A check-box look: group 0 unchecked, group 1 checked, 12 x 10.
std::unique_ptr<OClip> Cell()
{
    // Made without a screen, so the clip adds nothing to m_screen's lists and the counts in the
    // tests take in the widgets' own cells alone.
    auto clip = std::make_unique<OClip>(nullptr);
    AddSolidGroups(clip.get(), 12, 10, {0x000000, 0xFFFFFF});
    return clip;
}

// One character per cell: 'x' is checked and showing group 1, '.' is unchecked and showing group
// 0. A '?' means the flag and the picture disagree, so comparing with a string of 'x' and '.'
// tests both at once.
std::string Checks(const std::vector<OClipCheckBox*>& cells)
{
    std::string s;
    for (const OClipCheckBox* c : cells)
        s += c->m_checked ? (c->m_cGroup == 1 ? 'x' : '?') : (c->m_cGroup == 0 ? '.' : '?');
    return s;
}

class WidgetTest : public ScreenGlobalsTest {
protected:
    WidgetTest() : m_screen(nullptr, 0, 0, 400, 300) {}
    OEngine m_screen;
};

TEST_F(WidgetTest, ProgressBar)
{
    auto cell = Cell();
    {
        // The bar lives in its own block, so that its destructor has run before the screen's lists
        // are checked below.
        AProgressBar bar(&m_screen, 5, 100, 50, -3, 4, cell.get());
        ASSERT_EQ(bar.m_cells.size(), 5u);
        EXPECT_EQ(m_screen.m_controls.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            // The step is 12 + 4 = 16 pixels, which puts the cells at 104, 120, 136, 152 and 168.
            EXPECT_EQ(bar.m_cells[i]->m_pos[0], 100 + (i + 1) * 4 + i * 12);  // one gap before the first
            EXPECT_EQ(bar.m_cells[i]->m_pos[1], 50);
            EXPECT_EQ(bar.m_cells[i]->m_pos[2], -3);
        }
        // A new bar has the value 0 with no cell checked, unlike after SetValue(0), which checks
        // the first.
        EXPECT_EQ(Checks(bar.m_cells), ".....");
        EXPECT_EQ(bar.m_value, 0);

        struct Case {
            unsigned value;
            const char* checks;
            int kept;
        };
        // A value v checks cells 0 to v and is held to the cell count, 5, not to the last index,
        // 4; so 4 and 5 look alike. The cases share one bar: going from 6 down to 1 shows that
        // cells are unchecked again.
        const Case cases[] = {{0, "x....", 0},
                              {3, "xxxx.", 3},
                              {5, "xxxxx", 5},
                              {6, "xxxxx", 5},
                              {1, "xx...", 1}};
        for (const Case& c : cases) {
            bar.SetValue(c.value);  // the count checks every cell and reads no cell past them
            EXPECT_EQ(Checks(bar.m_cells), c.checks) << c.value;
            EXPECT_EQ(bar.m_value, c.kept) << c.value;
        }

        bar.SetValue(4);
        bar.m_cells[2]->m_checked = false;  // the cell's own toggle on the click
        // The bar takes the clicked cell's index as its value and sets the cells anew, so cell 2
        // ends up checked although its toggle had just cleared it.
        EXPECT_TRUE(bar.OnControlClick(bar.m_cells[2]));
        EXPECT_EQ(Checks(bar.m_cells), "xxx..");
        EXPECT_EQ(bar.m_value, 2);

        // A second bar on the same screen: a click on its cell is not the first bar's, which
        // returns false and keeps its value and cells.
        AProgressBar other(&m_screen, 2, 0, 0, 0, 0, cell.get());
        EXPECT_FALSE(bar.OnControlClick(other.m_cells[0]));
        EXPECT_FALSE(bar.OnControlClick(nullptr));
        EXPECT_EQ(bar.m_value, 2);
        EXPECT_EQ(Checks(bar.m_cells), "xxx..");
    }
    EXPECT_TRUE(m_screen.m_clips.empty());
    EXPECT_TRUE(m_screen.m_controls.empty());
}

TEST_F(WidgetTest, RadioGroup)
{
    std::vector<std::unique_ptr<OClip>> looks;
    // Plain pointers to the clips that looks owns; both vectors are declared outside the group's
    // block and outlive it.
    std::vector<const OClip*> templates;
    for (int i = 0; i < 3; ++i) {
        looks.push_back(Cell());
        looks.back()->m_pos[0] = 10 + 30 * i;
        looks.back()->m_pos[1] = 7;
        templates.push_back(looks.back().get());
    }
    {
        ARadioGroup group(&m_screen, templates);
        ASSERT_EQ(group.m_cells.size(), 3u);
        // The cells stand where their templates do: 10 + 30 * 2 = 70.
        EXPECT_EQ(group.m_cells[2]->m_pos[0], 70);
        EXPECT_EQ(group.m_cells[2]->m_pos[1], 7);
        EXPECT_EQ(Checks(group.m_cells), "...");
        group.Select(1);
        EXPECT_EQ(Checks(group.m_cells), ".x.");
        // Three cells have the indices 0 to 2, so 3 is out of range and the selection stays.
        group.Select(3);
        EXPECT_EQ(Checks(group.m_cells), ".x.");
        EXPECT_EQ(group.m_selected, 1);
        group.m_cells[1]->m_checked = false;  // clicking the checked cell toggled it off
        // A click on the selected cell cannot leave the group with nothing checked.
        EXPECT_TRUE(group.OnControlClick(group.m_cells[1]));
        EXPECT_EQ(Checks(group.m_cells), ".x.");
        EXPECT_TRUE(group.OnControlClick(group.m_cells[2]));
        EXPECT_EQ(Checks(group.m_cells), "..x");
        EXPECT_EQ(group.m_selected, 2);
        EXPECT_FALSE(group.OnControlClick(nullptr));
        EXPECT_EQ(group.m_selected, 2);
    }
    EXPECT_TRUE(m_screen.m_controls.empty());
}

// Frames 0 to 9 are the digits, 10 wide.
std::unique_ptr<OClip> Digits()
{
    std::vector<int> colors;
    for (int d = 0; d < 10; ++d)
        colors.push_back(0x101010 * d);
    return std::unique_ptr<OClip>(SolidClip(10, 14, colors));
}

// Reads the number back from the frames: frame 4 gives '4'. A frame above 9 would give a character
// that is no digit.
std::string Shown(const AClipNum& num)
{
    std::string s;
    for (const OClip* d : num.m_digits)
        s += char('0' + d->m_cFrame);
    return s;
}

TEST_F(WidgetTest, ClipNum)
{
    auto digits = Digits();
    {
        AClipNum num(&m_screen, digits.get(), 42, 6, 618.7, 230, -3, -100);
        EXPECT_EQ(Shown(num), "000042");
        // One clip per digit; the template is not among them.
        EXPECT_EQ(m_screen.m_clips.size(), 6u);
        for (int i = 0; i < 6; ++i) {
            // The step is 10 - 3 = 7, and the fraction of the start is kept: 618.7, 625.7, up to
            // 653.7.
            EXPECT_DOUBLE_EQ(num.m_digits[i]->m_pos[0], 618.7 + i * 7);  // overlapping by 3
            EXPECT_EQ(num.m_digits[i]->m_pos[2], -100);
            EXPECT_TRUE(num.m_digits[i]->m_Stop);
        }
        // Too long a number keeps its lowest six digits, so 1234567 loses the leading 1; a
        // negative one shows as zero.
        const struct {
            int value;
            const char* shown;
        } cases[] = {{1234567, "234567"}, {0, "000000"}, {-5, "000000"}, {999999, "999999"}};
        for (const auto& c : cases) {
            num.SetValue(c.value, true);
            EXPECT_EQ(Shown(num), c.shown) << c.value;
        }
        num.FreeTemplate();
        EXPECT_EQ(num.m_template, nullptr);
        // The digits are clips of their own and can still be set once the template is gone.
        num.SetValue(7);
        EXPECT_EQ(Shown(num), "000007");
    }
    EXPECT_TRUE(m_screen.m_clips.empty());

    AClipNum none(&m_screen, digits.get(), 12, 0, 0, 0, 0, 0);  // no digits: nothing to set
    EXPECT_TRUE(none.m_digits.empty());
    none.SetValue(5);

    AClipNum file(&m_screen, real_data::DataPath("clp/a2.clp"), 1234567, 6, 618, 230, -3, -100);
    ASSERT_EQ(file.m_digits.size(), 6u);
    // The digit 9 is frame 9, so the file needs at least ten frames.
    EXPECT_GT(file.m_template->m_frame_count, 9);
    EXPECT_EQ(Shown(file), "234567");
}

}  // namespace
