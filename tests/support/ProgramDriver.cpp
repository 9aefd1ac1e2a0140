/*
 * Runs the game's main window inside the test process: Start creates it and clicks the intro away,
 * then made-up mouse, key, focus and paint events go to HandleEvent while Ticks advances time in
 * fixed steps. An event or tick may close the window, so Running is asked again between steps. The
 * free functions read the screen stack, which starts at g_current_screen and follows m_parent, and
 * StackFault reports the first broken rule as text. Screens and the level seed are globals, so
 * only one driver can be in use at a time.
 */
#include "tests/support/ProgramDriver.h"

#include "engine/CBubleButton.h"
#include "engine/OClipButton.h"
#include "engine/OEngine.h"
#include "engine/OMusic.h"
#include "engine/OScreenWindow.h"
#include "engine/Random.h"
#include "game/level/CGame.h"
#include "platform/PlatformEvent.h"
#include "platform/VirtualKeys.h"
#include "screens/ABall.h"
#include "screens/AIntroWnd.h"
#include "screens/AMyEngine.h"
#include "screens/AReklamaWnd.h"
#include "screens/ATop10Wnd.h"
#include "screens/OMainWindow.h"
#include "screens/ScreenRegistry.h"
#include "screens/UiResources.h"

#include <algorithm>

namespace program_test {

namespace {

constexpr int kTickMs = 30;

struct NamedScreen {
    // The address of the global, not its value, so a lookup sees whichever screen object exists at
    // that moment.
    OEngine** screen;
    const char* name;
};

const NamedScreen kScreens[] = {
    {&g_battle_field, "game"},     {&g_intro_wnd, "intro"}, {&g_help_wnd, "help"},
    {&g_game_over_wnd, "over"},    {&g_menu_wnd, "menu"},   {&g_options_wnd, "options"},
    {&g_reklama_wnd, "promo"},     {&g_top10_wnd, "top10"}, {&g_restart_wnd, "restart"},
    {&g_clear_top10_wnd, "clear"}, {&g_exit_wnd, "exit"},
};

unsigned s_level_seed = 1;

// Levels seed the game's generator from the clock; a run is replayed with seeds in turn instead.
unsigned NextLevelSeed()
{
    // Unsigned arithmetic wraps, so the sequence is the same on each run: a seed of 1 gives
    // 1103527590 for the first level.
    s_level_seed = s_level_seed * 1103515245u + 12345u;
    return s_level_seed;
}

// These globals outlive the window, so without this a second Start would inherit the quit flag,
// timers and dialog area of the run before.
void ResetProgramGlobals()
{
    g_current_screen = nullptr;
    g_pressed_screen = nullptr;
    g_quit_requested = false;
    g_new_game_needed = false;
    g_music_enabled = true;
    g_bubble_spawn_timer = 40;
    g_ball_grow_counter = 0;
    g_dialog_area = DialogArea();
}

PlatformEvent MouseEvent(PlatformEventType type, int x, int y)
{
    PlatformEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    return e;
}

bool IsProgramScreen(const OEngine* screen)
{
    if (!screen)
        return false;
    for (const NamedScreen& s : kScreens)
        if (*s.screen == screen)
            return true;
    return false;
}

// Buttons whose letters a screen hides on purpose (nothing to clear or publish).
bool MayBeHidden(const OEngine* screen, const CBubleButton* button)
{
    const auto* top10 = dynamic_cast<const ATop10Wnd*>(screen);
    return top10 && (button == top10->m_clear_button || button == top10->m_publish_button);
}

// Returns the first fault found among the screen's bubble buttons, or an empty text; a screen that
// is no AMyEngine has none to check. current tells whether the screen is on top, the only place
// where a button may be in the middle of bursting.
std::string ButtonFault(const OEngine* screen, bool current)
{
    const auto* widgets = dynamic_cast<const AMyEngine*>(screen);
    if (!widgets)
        return "";
    for (const CLabel* widget : widgets->m_widgets) {
        const auto* button = dynamic_cast<const CBubleButton*>(widget);
        if (!button)
            continue;
        const std::string where = ScreenName(screen) + " button \"" + button->m_text + "\"";
        if (button->m_anim_mode == CLabel::kBurst) {
            if (!current)
                return where + " still bursting under another screen";
            // A bursting button is spared the particle and letter checks below, which describe a
            // button at rest.
            continue;
        }
        if (!button->m_particles.empty())
            return where + " left particles behind";
        size_t shown = 0, letters = 0;
        for (const OClip* letter : button->m_letters) {
            if (!letter)
                continue;
            ++letters;
            shown += letter->m_Visible ? 1 : 0;
        }
        // All or nothing: 5 of 5 passes, as does 0 of 0 for a button without letters, while 3 of 5
        // is a fault.
        if (shown == letters)
            continue;
        if (shown == 0 && MayBeHidden(screen, button))
            continue;
        return where + " shows " + std::to_string(shown) + " of its " + std::to_string(letters) + " letters";
    }
    return "";
}

}  // namespace

ProgramDriver::ProgramDriver(unsigned seed) : m_saved_level_seed(g_level_seed)
{
    // Seeded once per driver, not per Start, so a restarted program goes on with the next seeds
    // instead of repeating the first ones.
    s_level_seed = seed;
    g_level_seed = NextLevelSeed;
    InitScreenGlobals();
}

ProgramDriver::~ProgramDriver()
{
    Stop();
    g_music.Stop();
    ResetProgramGlobals();
    g_level_seed = m_saved_level_seed;
}

bool ProgramDriver::Start()
{
    // Makes Start usable as a restart: a program still running is shut down before the globals are
    // reset.
    Stop();
    ResetProgramGlobals();
    m_window = std::make_unique<OMainWindow>();
    m_window->m_background_color = 0;
    m_window->m_no_caption = true;
    m_window->m_fixed_size = true;
    m_window->SetFrameInterval(kTickMs);
    if (!m_window->Create("Qorvanet", "OMainWindow", 800, 600, 1)) {
        m_window.reset();
        return false;
    }
    m_window->Show();
    ++m_starts;
    // A click takes the intro away, as a player does.
    Ticks(10);
    Click(300, 300);
    Ticks(1);
    // Checked before the comparison below, since two null pointers would otherwise count as the
    // game screen being shown.
    if (!g_battle_field)
        return false;
    // A restored game may end on its first move (saved as its end was clicked away): its
    // game-over screen then stands over the game screen.
    return g_current_screen == g_battle_field || (g_current_screen && g_current_screen == g_game_over_wnd &&
                                                  g_current_screen->m_parent == g_battle_field);
}

bool ProgramDriver::Running() const
{
    return m_window && m_platform.video.m_open;
}

void ProgramDriver::Stop()
{
    if (!m_window)
        return;
    // The window may have been closed already by the program itself; the teardown below is needed
    // in both cases.
    if (m_platform.video.m_open)
        m_window->Close();
    // What the frame loop does once the window is gone.
    m_window->OnDestroy();
    m_window.reset();
    g_current_screen = nullptr;
    g_pressed_screen = nullptr;
}

void ProgramDriver::Ticks(int count)
{
    for (int i = 0; i < count && Running(); ++i)
        m_window->OnTimer(kTickMs);
}

void ProgramDriver::MoveTo(int x, int y)
{
    if (!Running())
        return;
    // The platform's cursor is set before the event goes out, so code that asks for the position
    // and code that reads it from the event agree.
    m_platform.video.m_cursor_x = x;
    m_platform.video.m_cursor_y = y;
    m_window->HandleEvent(MouseEvent(PlatformEventType::kMouseMove, x, y));
}

void ProgramDriver::Press(int x, int y)
{
    // The move alone may end the program, hence the second check before the button event.
    MoveTo(x, y);
    if (Running())
        m_window->HandleEvent(MouseEvent(PlatformEventType::kLButtonDown, x, y));
}

void ProgramDriver::Release(int x, int y)
{
    MoveTo(x, y);
    if (Running())
        m_window->HandleEvent(MouseEvent(PlatformEventType::kLButtonUp, x, y));
}

void ProgramDriver::Click(int x, int y)
{
    Press(x, y);
    Release(x, y);
}

void ProgramDriver::RightClick(int x, int y)
{
    MoveTo(x, y);
    if (!Running())
        return;
    m_window->HandleEvent(MouseEvent(PlatformEventType::kRButtonDown, x, y));
    if (Running())
        m_window->HandleEvent(MouseEvent(PlatformEventType::kRButtonUp, x, y));
}

// Does not check Running itself before the first event: the caller must, as m_window may be null.
// A ch of 0 sends no character event.
void ProgramDriver::KeyDown(int key, char ch)
{
    PlatformEvent e;
    e.key = key;
    e.type = PlatformEventType::kKeyDown;
    m_window->HandleEvent(e);
    if (ch && Running()) {
        PlatformEvent c;
        c.type = PlatformEventType::kChar;
        c.ch = ch;
        m_window->HandleEvent(c);
    }
}

void ProgramDriver::Key(int key, char ch)
{
    if (Running())
        KeyDown(key, ch);
    PlatformEvent e;
    e.key = key;
    e.type = PlatformEventType::kKeyUp;
    if (Running())
        m_window->HandleEvent(e);
}

void ProgramDriver::HoldKey(int key, char ch, int ticks)
{
    PlatformEvent e;
    e.key = key;
    // Imitates key repeat: ticks of 3 sends three key-downs with a tick after each, then one
    // key-up. Zero or less still gives one press.
    for (int i = 0; i < std::max(ticks, 1) && Running(); ++i) {
        KeyDown(key, ch);
        Ticks(1);
    }
    e.type = PlatformEventType::kKeyUp;
    if (Running())
        m_window->HandleEvent(e);
}

void ProgramDriver::SetFocus(bool focus)
{
    m_platform.video.m_focus = focus;
    PlatformEvent e;
    e.type = PlatformEventType::kActivate;
    e.active = focus;
    if (Running())
        m_window->HandleEvent(e);
}

void ProgramDriver::LoseAndPaint(uint32_t colour)
{
    if (!Running())
        return;
    // Overwrites the whole window image first, so any part the paint event fails to redraw keeps
    // this colour and can be spotted.
    std::fill(m_platform.video.m_image.begin(), m_platform.video.m_image.end(), colour);
    PlatformEvent e;
    e.type = PlatformEventType::kPaint;
    m_window->HandleEvent(e);
}

// "none" stands for a null screen and "?" for a pointer that matches no entry of the table.
std::string ScreenName(const OEngine* screen)
{
    if (!screen)
        return "none";
    for (const NamedScreen& s : kScreens)
        if (*s.screen == screen)
            return s.name;
    return "?";
}

// Top screen first. A chain that loops is cut at the first repeat, so this ends even on a broken
// stack.
std::vector<OEngine*> StackOfScreens()
{
    std::vector<OEngine*> stack;
    for (OEngine* s = g_current_screen; s; s = s->m_parent) {
        if (std::find(stack.begin(), stack.end(), s) != stack.end())
            break;
        stack.push_back(s);
    }
    return stack;
}

// A menu over the game screen reads "menu game".
std::string StackText()
{
    std::string text;
    for (const OEngine* s : StackOfScreens())
        text += (text.empty() ? "" : " ") + ScreenName(s);
    return text;
}

std::string StackFault()
{
    OEngine* current = g_current_screen;
    if (!IsProgramScreen(current))
        return "the current screen is " + ScreenName(current);
    // Walks the chain itself rather than calling StackOfScreens, which would hide a loop by
    // cutting it.
    std::vector<OEngine*> stack;
    for (OEngine* s = current; s; s = s->m_parent) {
        if (std::find(stack.begin(), stack.end(), s) != stack.end())
            return "the stack loops at " + ScreenName(s);
        stack.push_back(s);
        if (!IsProgramScreen(s))
            return "the stack holds " + ScreenName(s);
        // Only the screen on top keeps a picture of its own; the window shows the others'.
        if (s == current && !s->m_back_buffer)
            return ScreenName(s) + " is in the stack without its picture (closed)";
        if (s != current && s->m_back_buffer)
            return ScreenName(s) + " keeps its picture while covered";
        if (s->m_current_slot != &g_current_screen)
            return ScreenName(s) + " is in the stack without its slot";
        if (std::string fault = ButtonFault(s, s == current); !fault.empty())
            return fault;
    }
    // The stack cannot be empty here, because the current screen was checked to be non-null.
    if (stack.back() != g_battle_field)
        return "the stack ends at " + ScreenName(stack.back()) + ", not at the game screen";
    // Screens that exist but are not stacked must hold neither a picture nor links into the stack.
    for (const NamedScreen& named : kScreens) {
        const OEngine* s = *named.screen;
        if (!s || std::find(stack.begin(), stack.end(), s) != stack.end())
            continue;
        if (s->m_back_buffer)
            return ScreenName(s) + " keeps its picture out of the stack";
        // The intro hands the slot straight to the game screen and keeps its note of it.
        if (s->m_parent || (s->m_current_slot && s != g_intro_wnd))
            return ScreenName(s) + " keeps its links out of the stack";
    }
    return "";
}

bool BackToGame(ProgramDriver& driver, int max_steps)
{
    // Each step tries one way out of the top screen and then lets 40 ticks, 1200 ms of game time,
    // pass for it to take effect.
    for (int step = 0; step < max_steps; ++step) {
        if (!driver.Running())
            return false;
        OEngine* current = g_current_screen;
        if (current && current == g_battle_field)
            return true;
        if (current && current == g_menu_wnd) {
            driver.Key(VK_RETURN);  // Esc keeps the menu
        } else if (auto* promo = dynamic_cast<AReklamaWnd*>(current)) {
            const OClip* close = promo->m_close_button;
            // The clip's position is relative to the view, so a view at 100, a clip at 50 and a
            // width of 20 give a click at 160, the button's middle.
            driver.Click(promo->m_view_x + static_cast<int>(close->m_pos[0]) + close->m_width / 2,
                         promo->m_view_y + static_cast<int>(close->m_pos[1]) + close->m_height / 2);
        } else {
            driver.Key(VK_ESCAPE);
        }
        driver.Ticks(40);
    }
    // The loop looks before it acts, so the outcome of the last step is judged here.
    return driver.Running() && g_current_screen == g_battle_field;
}

}  // namespace program_test
