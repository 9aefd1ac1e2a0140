// The modal screen stack and the routing of mouse, keys, focus and paste to controls.
#include "engine/OBitmap.h"
#include "engine/OClipButton.h"
#include "engine/OClipEdit.h"
#include "engine/OEngine.h"
#include "engine/OScreenWindow.h"
#include "tests/support/ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

using namespace screen_test;

namespace {

// Records what the screen stack sends to a screen and still runs the real OEngine mouse handlers,
// so tests can check both the calls and their effects.
struct Screen : OEngine {
    using OEngine::OEngine;
    // Several screens may share one log, which makes the order of calls across them comparable;
    // null turns the notes off.
    std::vector<std::string>* log = nullptr;
    std::string name;
    std::vector<void*> clicks;
    std::vector<std::pair<OEngine*, int>> closed;
    // These hooks let a test show or close screens from inside a handler, while the call that led
    // there is still running.
    std::function<void(OEngine*, int)> on_child_closed;
    std::function<void()> on_press;
    int presses = 0;
    int releases = 0;
    int moves = 0;
    int deactivated = 0;
    void Note(const std::string& s)
    {
        if (log)
            log->push_back(name + ":" + s);
    }
    void OnClick(void* source) override { clicks.push_back(source); }
    void OnDeactivate() override { ++deactivated; }
    void OnChildClosed(OEngine* child, int result) override
    {
        Note("closed" + std::to_string(result));
        // The result is stored before the hook runs, so it is on record even if the hook closes
        // this screen or shows the child again.
        closed.emplace_back(child, result);
        if (on_child_closed)
            on_child_closed(child, result);
    }
    OClipControl* OnMouseMove(int x, int y) override
    {
        ++moves;
        Note("move");
        return OEngine::OnMouseMove(x, y);
    }
    OClipControl* OnLButtonDown(int x, int y) override
    {
        ++presses;
        // The base handler finishes before the hook, so a hook that closes the screen cannot
        // disturb the search for the pressed control.
        OClipControl* r = OEngine::OnLButtonDown(x, y);
        if (on_press)
            on_press();
        return r;
    }
    OClipControl* OnLButtonUp(int x, int y) override
    {
        ++releases;
        return OEngine::OnLButtonUp(x, y);
    }
};

// Records every key and character it gets.
struct Recorder : OClipEdit {
    std::string chars;
    std::vector<int> keys;
    int focus_on = 0;
    // The base OnChar is not called, so no length limit of the edit applies and the count shows
    // what the screen really sent.
    void OnChar(char ch, int) override { chars.push_back(ch); }
    int OnKeyDown(int key, int) override
    {
        keys.push_back(key);
        return 0;
    }
    void SetFocus(bool on) override
    {
        // The flag must be set here because the base is not called and the tests read m_focused;
        // only gains of focus are counted, not losses.
        m_focused = on;
        focus_on += on ? 1 : 0;
    }
};

// Makes a 20 by 10 button whose three groups are plain colours. The position is relative to the
// viewport of the screen it is added to, and that screen owns the button after AddControl.
OClipButton* NewButton(int x, int y)
{
    OClipButton* b = new OClipButton();
    AddSolidGroups(b, 20, 10, {0x101010, 0x202020, 0x303030});
    b->m_pos[0] = x;
    b->m_pos[1] = y;
    return b;
}

// Like NewButton, but 40 by 12, so recorders placed 20 apart vertically do not overlap.
Recorder* NewRecorder(int x, int y)
{
    Recorder* r = new Recorder();
    AddSolidGroups(r, 40, 12, {0x404040, 0x505050, 0x606060});
    r->m_pos[0] = x;
    r->m_pos[1] = y;
    return r;
}

// Goes through the window's event handler instead of calling a screen, so the window's own choice
// of receiver is part of the test.
void PostMouse(OWindow& w, PlatformEventType type, int x, int y)
{
    PlatformEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    w.HandleEvent(e);
}

}  // namespace

class ScreenStack : public ScreenGlobalsTest {
protected:
    // Shows each screen over the one before it, the first at the bottom.
    static void Stack(std::initializer_list<Screen*> screens)
    {
        // Show takes the screen that is current at that moment as the parent, so the order of the
        // list is the order of the stack.
        for (Screen* s : screens)
            s->Show(&g_current_screen);
    }

    ScreenEnv env;
};

TEST_F(ScreenStack, ShowAndCloseWithEachResult)
{
    std::vector<std::string> log;
    Screen root(&env.m_window, 0, 0, 400, 300);
    Screen dialog(&env.m_window, 100, 100, 100, 50);
    root.log = dialog.log = &log;
    root.name = "root";
    dialog.name = "dialog";
    root.Show(&g_current_screen);
    EXPECT_EQ(g_current_screen, &root);
    EXPECT_EQ(root.m_parent, nullptr);
    ASSERT_NE(root.m_back_buffer, nullptr);

    for (int result : {0, 1}) {
        // Cleared before Show, not before Close, so the expected log also holds the cursor move
        // the dialog gets on being shown.
        log.clear();
        dialog.Show(&g_current_screen);
        EXPECT_EQ(g_current_screen, &dialog);
        EXPECT_EQ(dialog.m_parent, &root);
        EXPECT_TRUE(root.m_skip_draw);
        dialog.Close(result);
        EXPECT_EQ(g_current_screen, &root);
        EXPECT_EQ(dialog.m_back_buffer, nullptr);
        EXPECT_EQ(dialog.m_parent, nullptr);
        ASSERT_FALSE(root.closed.empty());
        EXPECT_EQ(root.closed.back(), std::make_pair(static_cast<OEngine*>(&dialog), result));
        // The parent gets the cursor before it hears the result.
        const std::vector<std::string> expected = {"dialog:move", "root:move",
                                                   "root:closed" + std::to_string(result)};
        EXPECT_EQ(log, expected);
    }
    // The first tick of the parent after a child closed draws nothing; the next one draws
    // what changed (a still screen would draw nothing at all).
    OClip* moving = SolidClip(4, 4, {0xFFFFFF});
    moving->m_vel[0] = 1;
    root.AddClip(moving);
    // Counted after the last Close, so blits made while showing and closing the dialog do not
    // enter the comparison.
    const int blits = env.m_video.m_blit_count;
    root.Tick(30);
    EXPECT_EQ(env.m_video.m_blit_count, blits);
    root.Tick(30);
    EXPECT_EQ(env.m_video.m_blit_count, blits + 1);

    // A root screen that closes only loses its buffer.
    root.Close(0);
    // With no parent to hand over to, the root stays in the current slot even though its buffer is
    // gone.
    EXPECT_EQ(g_current_screen, &root);
    EXPECT_EQ(root.m_back_buffer, nullptr);
}

TEST_F(ScreenStack, ParentMayShowTheSameChildAgainFromItsHook)
{
    Screen root(&env.m_window, 0, 0, 400, 300);
    Screen dialog(&env.m_window, 0, 0, 100, 50);
    root.Show(&g_current_screen);
    // Only the first close shows the child again; without the counter the final Close(0) would
    // bring the dialog back as well.
    int reshown = 0;
    root.on_child_closed = [&](OEngine* child, int) {
        if (reshown++ == 0)
            child->Show(&g_current_screen);
    };
    dialog.Show(&g_current_screen);
    dialog.Close(1);
    // The hook's Show runs inside the dialog's Close, so the rest of that Close must not wipe the
    // parent and slot that Show has just set.
    EXPECT_EQ(g_current_screen, &dialog);
    EXPECT_EQ(dialog.m_parent, &root);
    EXPECT_EQ(dialog.m_current_slot, &g_current_screen);
    // ... and that second showing closes properly.
    dialog.Close(0);
    EXPECT_EQ(g_current_screen, &root);
    EXPECT_EQ(root.closed.size(), 2u);
}

TEST_F(ScreenStack, ResultIsHandedDownWhenTheParentClosesItselfInItsHook)
{
    Screen root(&env.m_window, 0, 0, 400, 300);
    Screen menu(&env.m_window, 0, 0, 200, 200);
    Screen options(&env.m_window, 0, 0, 100, 100);
    Stack({&root, &menu, &options});
    // This closes the menu while the Close of options is still running. Result 1 travels from
    // options to the menu and on to the root, which hears of the menu and never of options.
    menu.on_child_closed = [&](OEngine*, int result) { menu.Close(result); };
    options.Close(1);
    EXPECT_EQ(g_current_screen, &root);
    ASSERT_EQ(root.closed.size(), 1u);
    EXPECT_EQ(root.closed[0], std::make_pair(static_cast<OEngine*>(&menu), 1));
}

// A screen lower in the stack cannot be put on top as well: the stack would loop, and closing
// either place would leave a closed screen current.
TEST_F(ScreenStack, ShowingAScreenLowerInTheStackLeavesTheStackAlone)
{
    Screen root(&env.m_window, 0, 0, 400, 300);
    Screen menu(&env.m_window, 0, 0, 400, 300);
    Screen help(&env.m_window, 0, 0, 400, 300);
    Stack({&root, &menu, &help});
    // Both the direct parent and the bottom screen are tried, and after each attempt every link
    // from help down to the root must be unchanged.
    for (Screen* covered : {&menu, &root}) {
        covered->Show(&g_current_screen);
        EXPECT_EQ(g_current_screen, &help);
        EXPECT_EQ(help.m_parent, &menu);
        EXPECT_EQ(menu.m_parent, &root);
        EXPECT_EQ(root.m_parent, nullptr);
    }
    // Covered screens keep no picture of their own, and showing them again gives them none.
    EXPECT_EQ(menu.m_back_buffer, nullptr);
    EXPECT_EQ(root.m_back_buffer, nullptr);
    // Covered means being below the current screen in the chain of parents, so the top screen
    // itself does not count.
    EXPECT_FALSE(help.IsCovered(&g_current_screen));
    EXPECT_TRUE(menu.IsCovered(&g_current_screen));
    EXPECT_TRUE(root.IsCovered(&g_current_screen));

    // After the refused calls the stack must still unwind normally: help closes, the menu passes
    // result 1 on, and the root hears it once.
    menu.on_child_closed = [&](OEngine*, int result) { menu.Close(result); };
    help.Close(1);
    EXPECT_EQ(g_current_screen, &root);
    ASSERT_EQ(root.closed.size(), 1u);
    EXPECT_EQ(root.closed[0], std::make_pair(static_cast<OEngine*>(&menu), 1));
}

// A covered screen that closes leaves the stack without making its parent current: the screen
// above it stands on its parent from then on, and the parent hears nothing until that one closes.
TEST_F(ScreenStack, ClosingACoveredScreenTakesOnlyItOutOfTheStack)
{
    Screen root(&env.m_window, 0, 0, 400, 300);
    Screen menu(&env.m_window, 0, 0, 400, 300);
    Screen dialog(&env.m_window, 0, 0, 100, 50);
    Stack({&root, &menu, &dialog});
    menu.Close(1);
    EXPECT_EQ(g_current_screen, &dialog);
    EXPECT_EQ(dialog.m_parent, &root);
    // Parent, slot and buffer are all given up although the menu was not the current screen.
    EXPECT_EQ(menu.m_parent, nullptr);
    EXPECT_EQ(menu.m_current_slot, nullptr);
    EXPECT_EQ(menu.m_back_buffer, nullptr);
    EXPECT_TRUE(root.closed.empty());
    dialog.Close(0);
    EXPECT_EQ(g_current_screen, &root);
    ASSERT_EQ(root.closed.size(), 1u);
    // The result goes straight to the root, since the dialog's parent link now skips the closed
    // menu.
    EXPECT_EQ(root.closed[0], std::make_pair(static_cast<OEngine*>(&dialog), 0));
}

// A screen hears when it stops taking input: a child shown over it, or its own close.
TEST_F(ScreenStack, ScreensHearWhenTheyStopTakingInput)
{
    Screen root(&env.m_window, 0, 0, 400, 300);
    Screen dialog(&env.m_window, 0, 0, 100, 50);
    root.Show(&g_current_screen);
    EXPECT_EQ(root.deactivated, 0);
    dialog.Show(&g_current_screen);
    EXPECT_EQ(root.deactivated, 1);
    EXPECT_EQ(dialog.deactivated, 0);
    dialog.Close(1);
    EXPECT_EQ(dialog.deactivated, 1);
    // Getting input back is not a deactivation, so the root's count stays at 1 until the dialog
    // covers it a second time.
    EXPECT_EQ(root.deactivated, 1);
    dialog.Show(&g_current_screen);
    EXPECT_EQ(root.deactivated, 2);
}

TEST_F(ScreenStack, ClickNeedsPressAndReleaseOnTheSameControl)
{
    Screen s(&env.m_window, 50, 40, 300, 200);
    OClipButton* a = NewButton(10, 10);
    OClipButton* b = NewButton(60, 10);
    s.AddControl(a);
    s.AddControl(b);
    s.Show(&g_current_screen);
    // Window coordinates are made relative to the viewport.
    const int ax = 50 + 15, ay = 40 + 15, bx = 50 + 65;

    // The result column is the control under the release, whether or not it was clicked. In window
    // coordinates A spans x 60 to 79 and B 110 to 129, so ax = 65 and bx = 115 hit them, while 5
    // lies left of the viewport and hits nothing.
    struct {
        const char* name;
        int down_x, up_x;
        bool click;
        OClipControl* result;
    } cases[] = {
        {"same button", ax, ax, true, a},
        {"press then release elsewhere", ax, 5, false, nullptr},
        {"press outside, release over a button", 5, ax, false, a},
        {"press on A, release on B", ax, bx, false, b},
    };
    for (const auto& c : cases) {
        s.clicks.clear();
        s.OnLButtonDown(c.down_x, ay);
        // The flag follows the mouse button itself, so it is set even for the press that hits no
        // control.
        EXPECT_TRUE(s.m_button_down);
        OClipControl* r = s.OnLButtonUp(c.up_x, ay);
        EXPECT_FALSE(s.m_button_down);
        EXPECT_EQ(r, c.result) << c.name;
        EXPECT_EQ(s.clicks.size(), c.click ? 1u : 0u) << c.name;
        if (c.click && !s.clicks.empty()) {
            EXPECT_EQ(s.clicks[0], static_cast<void*>(a));
        }
        // A button that was pressed and then left must be let go too, otherwise it would carry its
        // pressed state into the next case.
        EXPECT_FALSE(a->m_pressed) << c.name;
        EXPECT_FALSE(b->m_pressed) << c.name;
    }
    // Invisible controls get nothing.
    a->m_Visible = false;
    // A sits under the same point as before, so the null results below come from its visibility
    // alone.
    s.clicks.clear();
    EXPECT_EQ(s.OnLButtonDown(ax, ay), nullptr);
    EXPECT_EQ(s.OnLButtonUp(ax, ay), nullptr);
    EXPECT_TRUE(s.clicks.empty());
    s.Close(0);
}

TEST_F(ScreenStack, ReleaseReachesOnlyTheScreenThatGotThePress)
{
    Screen root(&env.m_window, 0, 0, 400, 300);
    Screen dialog(&env.m_window, 0, 0, 100, 100);
    Stack({&root, &dialog});
    // A dialog that closes on the press: the game screen must not see the release.
    dialog.on_press = [&] { dialog.Close(1); };
    PostMouse(env.m_window, PlatformEventType::kLButtonDown, 10, 10);
    PostMouse(env.m_window, PlatformEventType::kLButtonUp, 10, 10);
    EXPECT_EQ(dialog.presses, 1);
    // The dialog is closed before the release arrives, and the root is current by then but never
    // got the press, so neither counts it.
    EXPECT_EQ(dialog.releases, 0);
    EXPECT_EQ(root.releases, 0);

    // Plain press and release on the same screen.
    PostMouse(env.m_window, PlatformEventType::kLButtonDown, 10, 10);
    PostMouse(env.m_window, PlatformEventType::kLButtonUp, 10, 10);
    // Still 1 after two presses at the window, which shows that the press that closed the dialog
    // did not reach the root as well.
    EXPECT_EQ(root.presses, 1);
    EXPECT_EQ(root.releases, 1);

    // A press that opens a screen: its release goes to the new screen.
    dialog.on_press = nullptr;
    root.on_press = [&] { dialog.Show(&g_current_screen); };
    PostMouse(env.m_window, PlatformEventType::kLButtonDown, 10, 10);
    PostMouse(env.m_window, PlatformEventType::kLButtonUp, 10, 10);
    // The root's count stays at 1 from the plain pair above, so this release went to the dialog
    // alone.
    EXPECT_EQ(root.releases, 1);
    EXPECT_EQ(dialog.releases, 1);
}

TEST_F(ScreenStack, SecondPressOfADoubleClickReachesNoScreen)
{
    Screen s(&env.m_window, 0, 0, 400, 300);
    OClipButton* button = NewButton(10, 10);
    s.AddControl(button);
    s.Show(&g_current_screen);
    PostMouse(env.m_window, PlatformEventType::kLButtonDown, 15, 15);
    PostMouse(env.m_window, PlatformEventType::kLButtonUp, 15, 15);
    PostMouse(env.m_window, PlatformEventType::kLButtonDblClk, 15, 15);
    PostMouse(env.m_window, PlatformEventType::kLButtonUp, 15, 15);
    EXPECT_EQ(s.presses, 1);
    // The double-click event adds no press, yet its release is delivered, which makes one press
    // and two releases.
    EXPECT_EQ(s.releases, 2);
    EXPECT_EQ(s.clicks.size(), 1u);  // the second release alone clicks nothing
}

TEST_F(ScreenStack, ShowHandsTheCursorToTheScreenForHoverLooks)
{
    Screen s(&env.m_window, 100, 100, 100, 100);
    OClipButton* button = NewButton(10, 10);
    s.AddControl(button);
    // Window point 115 less the viewport's 100 gives 15, inside the button at 10, 10. It is set
    // before Show because no move event follows, so Show itself must read the cursor.
    env.m_video.m_cursor_x = 115;
    env.m_video.m_cursor_y = 115;
    s.Show(&g_current_screen);
    EXPECT_EQ(button->m_cGroup, 2);
}

TEST_F(ScreenStack, TabMovesTheFocusAndWrapsToTheFirstControl)
{
    Screen s(&env.m_window, 0, 0, 300, 200);
    Recorder* first = NewRecorder(0, 0);
    Recorder* middle = NewRecorder(0, 20);
    Recorder* last = NewRecorder(0, 40);
    s.AddControl(first);
    s.AddControl(middle);
    s.AddControl(last);
    // Set through the field instead of SetFocus, so focus_on counts only what Tab does. Tab, key
    // 9, follows the order in which the controls were added.
    middle->m_focused = true;
    s.OnKeyDown(9, 0);
    EXPECT_FALSE(middle->m_focused);
    EXPECT_TRUE(last->m_focused);
    EXPECT_FALSE(first->m_focused);
    s.OnKeyDown(9, 0);
    EXPECT_FALSE(last->m_focused);
    EXPECT_TRUE(first->m_focused);
    EXPECT_EQ(first->focus_on, 1);
    // Keys go to the focused control only, Tab itself to none.
    s.OnKeyDown(0x41, 0);
    s.OnChar('a', 0);
    EXPECT_EQ(first->keys, std::vector<int>{0x41});
    EXPECT_EQ(first->chars, "a");
    EXPECT_TRUE(middle->keys.empty());
    EXPECT_TRUE(last->chars.empty());
}

TEST_F(ScreenStack, PasteGivesAtMostHundredCharactersToTheFocusedControl)
{
    Screen s(&env.m_window, 0, 0, 300, 200);
    Recorder* edit = NewRecorder(0, 0);
    Recorder* other = NewRecorder(0, 20);
    s.AddControl(edit);
    s.AddControl(other);
    env.m_clipboard.m_has_text = true;
    // Longer than the limit of 100, so the cut is visible in the count.
    env.m_clipboard.m_text = std::string(150, 'x');

    // Without a focused control nothing happens.
    s.OnKeyDown('V', QV_MOD_CTRL);
    EXPECT_TRUE(edit->chars.empty());

    edit->m_focused = true;
    // The chars column also tells the two kinds of key apart: zero means no paste, and the key
    // must then reach the control as an ordinary one. Shift with numpad 0 pastes like Shift with
    // Insert, but V needs Ctrl.
    struct {
        int key, modifiers;
        size_t chars;
    } cases[] = {
        {'V', QV_MOD_CTRL, 100}, {VK_INSERT, QV_MOD_SHIFT, 100}, {VK_NUMPAD0, QV_MOD_SHIFT, 100}, {'V', 0, 0},
        {VK_INSERT, 0, 0},       {'V', QV_MOD_SHIFT, 0},
    };
    for (const auto& c : cases) {
        edit->chars.clear();
        edit->keys.clear();
        s.OnKeyDown(c.key, c.modifiers);
        EXPECT_EQ(edit->chars.size(), c.chars) << c.key << "/" << c.modifiers;
        // A paste key is not passed on; other keys are.
        EXPECT_EQ(edit->keys.size(), c.chars ? 0u : 1u);
    }
    EXPECT_TRUE(other->chars.empty());

    env.m_clipboard.m_text = "short";
    edit->chars.clear();
    s.OnKeyDown('V', QV_MOD_CTRL);
    EXPECT_EQ(edit->chars, "short");
    // The text "short" is still stored, so the empty result shows that the clipboard's has-text
    // answer decides.
    env.m_clipboard.m_has_text = false;
    edit->chars.clear();
    s.OnKeyDown('V', QV_MOD_CTRL);
    EXPECT_TRUE(edit->chars.empty());
}

TEST_F(ScreenStack, PastedTextStopsAtTheEditsLimit)
{
    Screen s(&env.m_window, 0, 0, 300, 200);
    // A real edit is needed here, as Recorder replaces the OnChar that enforces the limit. The
    // screen passes on at most 100 of the 150 characters and the edit keeps the first 30.
    OClipEdit* edit = new OClipEdit();
    AddSolidGroups(edit, 200, 20, {0x404040, 0x505050, 0x606060});
    edit->m_max_length = 30;
    s.AddControl(edit);
    edit->SetFocus(true);
    env.m_clipboard.m_has_text = true;
    env.m_clipboard.m_text = std::string(150, 'y');
    s.OnKeyDown('V', QV_MOD_CTRL);
    EXPECT_EQ(edit->m_text, std::string(30, 'y'));
}

TEST_F(ScreenStack, DeletedControlsLeaveTheInputList)
{
    Screen s(&env.m_window, 0, 0, 300, 200);
    OClipButton* expiring = NewButton(10, 10);
    // The single Tick(30) below uses up this life, so the screen deletes the button by itself,
    // without a call to remove it.
    expiring->m_life = 30;
    OClipButton* removed = NewButton(40, 10);
    OClipButton* kept = NewButton(70, 10);
    s.AddControl(expiring);
    s.AddControl(removed);
    s.AddControl(kept);
    s.Tick(30);
    s.RemoveClip(removed, true);
    EXPECT_EQ(s.m_controls, std::vector<OClipControl*>{kept});
    // The press and the release land where the two deleted buttons were, so a pointer left in the
    // input list would be used after its deletion.
    s.OnLButtonDown(15, 15);
    s.OnLButtonUp(45, 15);
    // Taken away without deletion, a control stays in the list, as its owner may put it back.
    s.RemoveClip(kept, false);
    EXPECT_EQ(s.m_controls.size(), 1u);
    // Passing false leaves ownership with the caller, which is why the test deletes the button
    // itself afterwards.
    s.RemoveControl(kept, false);
    EXPECT_TRUE(s.m_controls.empty());
    delete kept;
}

TEST_F(ScreenStack, PaintRedrawsTheScreensBelowFirstEachAtItsViewport)
{
    Screen root(&env.m_window, 0, 0, 400, 300);
    root.m_background_color = 0x111111;
    Screen dialog(&env.m_window, 100, 50, 100, 80);
    dialog.m_background_color = 0x222222;
    OClip* mark = SolidClip(10, 10, {0x00FF00});
    mark->m_pos[0] = 5;
    mark->m_pos[1] = 5;
    dialog.AddClip(mark);
    Stack({&root, &dialog});
    // Blanked after the screens were shown, so every colour checked below must come from the paint
    // event and not from an earlier draw.
    std::fill(env.m_video.m_image.begin(), env.m_video.m_image.end(), 0u);
    PlatformEvent paint;
    paint.type = PlatformEventType::kPaint;
    env.m_window.HandleEvent(paint);
    EXPECT_EQ(env.m_video.Pixel(50, 20), 0x111111);
    // The dialog covers x 100 to 199 and y 50 to 129, so its first and last pixels carry its
    // colour and 200, 130 already shows the root. The mark at 5, 5 starts at window point 105, 55,
    // which puts 106, 56 inside it.
    EXPECT_EQ(env.m_video.Pixel(100, 50), 0x222222);
    EXPECT_EQ(env.m_video.Pixel(199, 129), 0x222222);
    EXPECT_EQ(env.m_video.Pixel(200, 130), 0x111111);
    EXPECT_EQ(env.m_video.Pixel(106, 56), 0x00FF00);

    // A new viewport while shown gives a new back buffer of the new size.
    dialog.SetViewport(10, 10, 50, 40);
    ASSERT_NE(dialog.m_back_buffer, nullptr);
    EXPECT_EQ(dialog.m_back_buffer->GetWidth(), 50);
    EXPECT_EQ(dialog.m_back_buffer->GetHeight(), 40);
}
