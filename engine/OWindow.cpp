/*
 * Runs the program's window on top of the Platform services. Create opens it and calls OnCreate,
 * then Run alternates between handling queued events and calling OnTimer, and calls OnDestroy when
 * the loop ends. Blits made inside a handler only mark the picture as pending, and it is presented
 * once when the outermost dispatch is over. Closing the window sets m_quit, which is what stops
 * the loop. The error box and the opening of web addresses at the end stand apart from the window
 * object.
 */
#include "engine/OWindow.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/OBitmap.h"
#include "engine/OControl.h"
#include "platform/Cp1252.h"
#include "platform/Platform.h"

namespace {
constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;
}  // namespace

OWindow::OWindow() = default;

OWindow::~OWindow()
{
    for (OControl* c : m_command_controls)
        delete c;
    m_command_controls.clear();
    if (m_window_exists)
        DestroyWindow();
}

bool OWindow::Create(const char* title, const char* /*class_name*/, int width, int height, int show_command)
{
    if (width != 0)
        m_window_width = width;
    if (height != 0)
        m_window_height = height;
    m_show_command = show_command;
    // One bad dimension replaces both: a stored 1024 by 0 becomes 800 by 600.
    if (m_window_width <= 0 || m_window_height <= 0) {
        m_window_width = kDefaultWidth;
        m_window_height = kDefaultHeight;
    }
    const char* t = title ? title : "";
    if (m_window_exists)
        DestroyWindow();
    if (!Platform().video->OpenWindow(t, m_window_width, m_window_height, m_background_color)) {
        std::fprintf(stderr, "Can't create window\n");
        Platform().message_box->Show("Error", "Can't create window");
        return false;
    }
    m_window_exists = true;
    // DestroyWindow sets this when an older window is replaced above; left set, Run would end at
    // once.
    m_quit = false;
    std::strncpy(m_title, t, sizeof(m_title) - 1);
    // strncpy writes no terminator when the title has 1023 characters or more.
    m_title[sizeof(m_title) - 1] = '\0';
    // The base OnCreate answers false, so a derived class has to override it for Create to
    // succeed.
    if (!OnCreate()) {
        OnDestroy();
        return false;
    }
    return true;
}

void OWindow::Show()
{
    if (!m_window_exists)
        return;
    // The classic show states: 0 hidden, 2, 6 and 7 minimised, anything else shown.
    if (m_show_command == 0)
        return;
    Platform().video->ShowWindow();
    if (m_show_command == 2 || m_show_command == 6 || m_show_command == 7)
        Platform().video->MinimizeWindow();
}

void OWindow::DestroyWindow()
{
    Platform().video->CloseWindow();
    m_window_exists = false;
    // The window is gone: the loop ends with exit code 0.
    m_quit = true;
    m_exit_code = 0;
}

int OWindow::Run()
{
    IEvents* events = Platform().events;
    IClock* clock = Platform().clock;
    // The first tick comes one full interval after this, not at once.
    m_last_tick = clock->NowMs();
    // Whether the queue may hold events not handled yet. Looking costs a read of the display,
    // so a still frame looks once: in the wait, which returns at once when events came.
    bool look = true;
    while (!m_quit && m_window_exists) {
        PlatformEvent event;
        if (look) {
            if (events->PollEvent(&event)) {
                HandleEvent(event);
                // Back to the queue before the clock is looked at, so no tick runs while events
                // are still waiting.
                continue;
            }
            look = false;
        }
        const uint32_t now = clock->NowMs();
        // Unsigned subtraction followed by the signed cast survives the wrap of the 32-bit clock:
        // from 0xFFFFFFF0 to 0x10 gives 32.
        const int32_t elapsed = static_cast<int32_t>(now - m_last_tick);
        if (elapsed >= m_frame_interval) {
            // Counted from now and not from the due time, so missed ticks are not made up: after
            // 250 ms with an interval of 100, OnTimer runs once with 250.
            m_last_tick = now;
            ++m_dispatch_depth;
            OnTimer(elapsed);
            --m_dispatch_depth;
            PresentIfPending();
            // Events that came during the tick go before the next one: the wait finds them,
            // unless the tick took so long that the next one is due without a wait.
            look = static_cast<int32_t>(clock->NowMs() - m_last_tick) >= m_frame_interval;
            continue;
        }
        // Sleep until the next event or the next due tick instead of polling.
        int wait = m_frame_interval - elapsed;
        // A clock that stepped back makes elapsed negative: -50 with an interval of 100 would wait
        // 150 ms, which is cut to 100.
        if (wait > m_frame_interval)
            wait = m_frame_interval;
        // With an interval of 0 or less the cap above can leave no positive wait, so at least 1 ms
        // is asked for.
        look = events->WaitEvent(std::max(wait, 1));
    }
    OnDestroy();
    return m_exit_code;
}

void OWindow::HandleEvent(const PlatformEvent& e)
{
    ++m_dispatch_depth;
    switch (e.type) {
    case PlatformEventType::kCloseRequest: Close(); break;
    case PlatformEventType::kActivate:
        m_restore_pending = true;
        OnActivate();
        break;
    case PlatformEventType::kSize:
        // The first size event with a real size after an activation puts the window back to its
        // stored rectangle. A size of 0 leaves the request pending for a later event.
        if (m_restore_pending && e.width > 0 && e.height > 0 && m_window_exists) {
            Platform().video->SetWindowRect(m_window_x, m_window_y, m_window_width, m_window_height);
            m_restore_pending = false;
        }
        OnSize();
        break;
    case PlatformEventType::kPaint:
    case PlatformEventType::kShow:
        OnPaint();
        // The window lost what it showed: it gets its picture again even when OnPaint
        // draws nothing new.
        m_present_pending = true;
        break;
    case PlatformEventType::kKeyDown: OnKeyDown(e.key, e.modifiers); break;
    case PlatformEventType::kKeyUp: OnKeyUp(e.key, e.modifiers); break;
    // Of the system keys only F4 and Alt itself are handled; other combinations reach no handler.
    case PlatformEventType::kSysKeyDown:
        if (e.key == VK_F4)
            Close();
        else if (e.key == VK_MENU)
            OnKeyDown(VK_MENU, e.modifiers);
        break;
    case PlatformEventType::kSysKeyUp:
        if (e.key == VK_MENU)
            OnKeyUp(VK_MENU, e.modifiers);
        break;
    case PlatformEventType::kChar: OnChar(e.ch, e.modifiers); break;
    case PlatformEventType::kMouseMove: OnMouseMove(e.x, e.y); break;
    case PlatformEventType::kLButtonDown: OnLButtonDown(e.x, e.y); break;
    case PlatformEventType::kLButtonUp: OnLButtonUp(e.x, e.y); break;
    case PlatformEventType::kLButtonDblClk: OnLButtonDblClk(e.x, e.y); break;
    case PlatformEventType::kRButtonDown: OnRButtonDown(e.x, e.y); break;
    case PlatformEventType::kRButtonUp: OnRButtonUp(e.x, e.y); break;
    case PlatformEventType::kNone: break;
    }
    --m_dispatch_depth;
    // Has to follow the decrement, because nothing is presented while the depth is above 0.
    PresentIfPending();
}

void OWindow::SetPosition(int x, int y, int width, int height)
{
    // The stored rectangle stays the windowed one, which LeaveFullScreen goes back to.
    if (m_full_screen)
        return;
    m_window_x = x;
    m_window_y = y;
    if (width != 0)
        m_window_width = width;
    if (height != 0)
        m_window_height = height;
    if (m_window_exists)
        Platform().video->SetWindowRect(m_window_x, m_window_y, m_window_width, m_window_height);
}

void OWindow::Close()
{
    if (m_close_allowed) {
        // With no window to destroy, setting m_quit directly still ends the loop.
        if (m_window_exists)
            DestroyWindow();
        else
            m_quit = true;
    } else {
        OnCloseRequest();
    }
}

void OWindow::OnCloseRequest()
{
    // Must be set before Close, which would otherwise call this method again without end. An
    // override that leaves the flag alone keeps the window open.
    m_close_allowed = true;
    Close();
}

void OWindow::Restore(bool restore)
{
    if (!m_window_exists)
        return;
    if (restore)
        Platform().video->RestoreWindow();
    else
        Platform().video->MinimizeWindow();
}

void OWindow::GetCursorPos(int* x, int* y)
{
    int cx = 0, cy = 0;
    if (!m_window_exists || !Platform().video->GetCursorPos(&cx, &cy))
        cx = cy = 0;
    if (x)
        *x = cx;
    if (y)
        *y = cy;
}

void OWindow::GetScreenSize(int* width, int* height)
{
    int w = 0, h = 0;
    Platform().video->GetScreenSize(&w, &h);
    if (width)
        *width = w;
    if (height)
        *height = h;
}

int OWindow::BlitToWindow(const OBitmap* bitmap, int x, int y, const RECT* source_rect)
{
    if (!bitmap || !m_window_exists || !bitmap->HasPixels())
        return 0;
    const int bw = bitmap->GetWidth();
    const int bh = bitmap->GetHeight();
    // 64-bit values keep the sums below from overflowing for extreme rectangles or positions.
    int64_t left = 0, top = 0, w = bw, h = bh;
    if (source_rect) {
        left = source_rect->left;
        top = source_rect->top;
        // A reversed rectangle keeps its left edge and takes the positive width: left 50 and right
        // 20 covers columns 50 to 79.
        w = std::abs(int64_t(source_rect->right) - source_rect->left);
        h = std::abs(int64_t(source_rect->bottom) - source_rect->top);
    }
    // Destination of the rectangle's corner before the source is cut to the bitmap.
    int64_t dx = int64_t(x) + left;
    int64_t dy = int64_t(y) + top;
    int64_t l = std::max<int64_t>(left, 0), t = std::max<int64_t>(top, 0);
    int64_t r = std::min<int64_t>(left + w, bw), b = std::min<int64_t>(top + h, bh);
    if (r <= l || b <= t)
        return 0;
    // What was cut off at the left or top moves the target by the same amount. With x 10 and left
    // -5, dx starts at 5 and l is 0, so dx becomes 10 and column 0 of the bitmap lands at x.
    dx += l - left;
    dy += t - top;
    if (dx > INT32_MAX || dy > INT32_MAX || dx < INT32_MIN || dy < INT32_MIN)
        return 0;
    // Three bytes per pixel. Blit gets the top row of the cut part and the negated stride, so it
    // walks through memory against the direction of GetStride.
    const uint8_t* top_row = bitmap->GetRow(static_cast<int>(t)) + l * 3;
    Platform().video->Blit(top_row, -bitmap->GetStride(), static_cast<int>(r - l), static_cast<int>(b - t),
                           static_cast<int>(dx), static_cast<int>(dy));
    // Several blits in one handler thus cost one Present. Outside a dispatch nothing would present
    // later, so it is done at once.
    if (m_dispatch_depth > 0)
        m_present_pending = true;
    else
        Platform().video->Present();
    return 1;
}

bool OWindow::ReadFromWindow(OBitmap* bitmap, int x, int y)
{
    if (!bitmap || !m_window_exists || !bitmap->HasPixels())
        return false;
    return Platform().video->ReadBack(bitmap->GetRow(0), -bitmap->GetStride(), bitmap->GetWidth(),
                                      bitmap->GetHeight(), x, y);
}

void OWindow::PresentIfPending()
{
    if (m_dispatch_depth == 0 && m_present_pending) {
        m_present_pending = false;
        // The handler that drew may also have closed the window.
        if (m_window_exists)
            Platform().video->Present();
    }
}

int OWindow::GetModifierKeys()
{
    return Platform().events->GetModifiers();
}

void OWindow::GetClipboardText(char* buffer, int max)
{
    if (!buffer || max < 0)
        return;
    std::string utf8;
    if (!Platform().clipboard->GetText(&utf8))
        return;
    // Converted before the cut, so that max counts whole characters of one byte each.
    const std::string bytes = Utf8ToCp1252(utf8);
    int n = 0;
    // Stops at max, at the end of the text or at a zero inside it. With max 3, "hello" is stored
    // as "hel" and a zero, four bytes.
    while (n < max && size_t(n) < bytes.size() && bytes[n] != '\0') {
        buffer[n] = bytes[n];
        ++n;
    }
    buffer[n] = '\0';
}

bool OWindow::EnterFullScreen()
{
    if (m_full_screen)
        return true;
    if (!m_window_exists)
        return false;
    if (!Platform().video->SetFullScreen(true)) {
        // m_full_screen is still false here, so this only sets the stored window rectangle again.
        LeaveFullScreen();
        return false;
    }
    m_full_screen = true;
    return true;
}

bool OWindow::LeaveFullScreen()
{
    // Remembered before the flag is cleared, so the display is switched back only if it had been
    // switched. The rectangle is set after that switch.
    const bool was_full = m_full_screen;
    m_full_screen = false;
    if (!m_window_exists)
        return true;
    if (was_full)
        Platform().video->SetFullScreen(false);
    Platform().video->SetWindowRect(m_window_x, m_window_y, m_window_width, m_window_height);
    return true;
}

bool OWindow::IsForeground()
{
    return m_window_exists && Platform().video->HasFocus();
}

int ShowErrorBox(const char* format, ...)
{
    char text[1024] = "";
    if (format) {
        va_list args;
        va_start(args, format);
        // Longer text is cut to 1023 characters and a zero; a null format leaves the text empty.
        std::vsnprintf(text, sizeof(text), format, args);
        va_end(args);
    }
    std::fprintf(stderr, "%s\n", text);
    // Flushed before the box blocks, so the text is already out while the box waits.
    std::fflush(stderr);
    g_error_box_up = 1;
    const int shown = Platform().message_box->Show("", text);
    g_error_box_up = 0;
    return shown;
}

// The type that a signal handler may read while the program is changing it.
volatile std::sig_atomic_t g_error_box_up = 0;

namespace {

// Only s is folded to lower case, so the prefix has to be given in lower case. A shorter s fails
// at its terminating zero and is not read beyond it.
bool StartsWithNoCase(const char* s, const char* prefix)
{
    for (; *prefix; ++s, ++prefix) {
        char c = *s;
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != *prefix)
            return false;
    }
    return true;
}

// The address as it may be logged: no control characters reach the terminal.
std::string Printable(const char* s)
{
    std::string out;
    // Takes null, which ShellOpen can pass on from its caller, as empty text, and stops after 200
    // bytes.
    for (; s && *s && out.size() < 200; ++s) {
        unsigned char c = static_cast<unsigned char>(*s);
        out.push_back(c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c));
    }
    return out;
}

}  // namespace

void ShellOpen(const char* path)
{
    bool ok = path && (StartsWithNoCase(path, "http://") || StartsWithNoCase(path, "https://"));
    // ok is tested before *p, so a null path, for which ok is already false, is not read.
    for (const char* p = path; ok && *p; ++p) {
        // As a signed char a byte such as 0xE9 would be negative and count as a control character
        // below.
        unsigned char c = static_cast<unsigned char>(*p);
        if (c <= 0x20 || c == 0x7F)
            ok = false;
    }
    if (!ok) {
        std::fprintf(stderr, "ShellOpen: refused to open \"%s\" (only http and https addresses)\n",
                     Printable(path).c_str());
        return;
    }
    if (!Platform().shell->OpenUrl(path))
        std::fprintf(stderr, "ShellOpen: could not start the browser for \"%s\"\n", Printable(path).c_str());
}
