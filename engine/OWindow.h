#pragma once
#include <csignal>
#include <cstdint>
#include <vector>

#include "engine/Rect.h"
#include "platform/PlatformEvent.h"
#include "platform/VirtualKeys.h"

class OBitmap;
class OControl;

// The program's one top-level window: turns window events into calls of virtual handlers,
// runs the frame-paced loop and copies finished pictures onto the window.
class OWindow {
public:
    OWindow();
    virtual ~OWindow();
    OWindow(const OWindow&) = delete;
    OWindow& operator=(const OWindow&) = delete;

    // Creates the window (hidden) and runs OnCreate. A width or height of 0 keeps the stored one.
    bool Create(const char* title, const char* class_name, int width, int height, int show_command);
    void Show();
    // The frame loop: every pending event first; OnTimer(elapsed) when the queue is empty and
    // the frame interval has passed. Returns the exit code once the window is gone.
    int Run();
    void SetFrameInterval(int ms) { m_frame_interval = ms; }
    int GetFrameInterval() const { return m_frame_interval; }
    // Ignored in full screen. Width and height of 0 keep the stored size.
    void SetPosition(int x, int y, int width, int height);
    // Closes the window when m_close_allowed, else asks OnCloseRequest.
    void Close();
    void GetCursorPos(int* x, int* y);
    void GetScreenSize(int* width, int* height);
    // Copies the bitmap, or its part, onto the window at (x, y). 0 when there is nothing to do.
    int BlitToWindow(const OBitmap* bitmap, int x, int y, const RECT* source_rect = nullptr);
    // The other way: fills the whole bitmap from the window's picture at (x, y). False, with
    // the bitmap untouched, when that part is not all in the window.
    bool ReadFromWindow(OBitmap* bitmap, int x, int y);
    int GetModifierKeys();
    // Copies up to max single-byte characters of clipboard text and a terminating zero
    // (buffer holds max + 1 bytes). A clipboard without text leaves the buffer alone.
    void GetClipboardText(char* buffer, int max);
    bool EnterFullScreen();
    bool LeaveFullScreen();
    // The window has the input focus.
    bool IsForeground();
    // Dispatches one event to the handlers (the window procedure).
    void HandleEvent(const PlatformEvent& event);

    virtual bool OnCreate() { return false; }
    virtual void OnDestroy() {}
    virtual void OnCloseRequest();
    virtual void OnActivate() {}
    virtual void OnTimer(int elapsed_ms) { (void)elapsed_ms; }
    virtual void OnPaint() {}
    virtual void OnMouseMove(int x, int y)
    {
        (void)x;
        (void)y;
    }
    virtual void OnLButtonDown(int x, int y)
    {
        (void)x;
        (void)y;
    }
    virtual void OnRButtonDown(int x, int y)
    {
        (void)x;
        (void)y;
    }
    virtual void OnLButtonUp(int x, int y)
    {
        (void)x;
        (void)y;
    }
    virtual void OnRButtonUp(int x, int y)
    {
        (void)x;
        (void)y;
    }
    virtual void OnLButtonDblClk(int x, int y)
    {
        (void)x;
        (void)y;
    }
    virtual void OnKeyDown(int virtual_key, int modifiers)
    {
        (void)virtual_key;
        (void)modifiers;
    }
    virtual void OnKeyUp(int virtual_key, int modifiers)
    {
        (void)virtual_key;
        (void)modifiers;
    }
    virtual void OnChar(char ch, int modifiers)
    {
        (void)ch;
        (void)modifiers;
    }
    virtual void OnSize() {}
    virtual void OnCommand(OControl* control) { (void)control; }
    // Shows the window normally when true, minimises it when false.
    virtual void Restore(bool restore);

    int m_window_width = 0;
    int m_window_height = 0;
    int m_window_x = 0;
    int m_window_y = 0;
    char m_title[1024] = {};
    std::vector<OControl*> m_command_controls;  // owned
    int m_background_color = 0xFFFFFF;
    bool m_no_caption = false;
    bool m_fixed_size = false;
    int m_frame_interval = 100;
    bool m_close_allowed = false;
    int m_show_command = 0;
    uint32_t m_last_tick = 0;
    bool m_full_screen = false;
    bool m_restore_pending = false;

private:
    void DestroyWindow();
    void PresentIfPending();

    bool m_window_exists = false;
    bool m_quit = false;
    int m_exit_code = 0;
    // Inside Run's dispatch the picture is shown once the handler returns, not at every blit.
    int m_dispatch_depth = 0;
    bool m_present_pending = false;
};

// A printf-style message box with the empty caption; the text also goes to stderr.
int ShowErrorBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Set while ShowErrorBox waits for its OK: a quit signal cannot reach the frame loop then.
extern volatile std::sig_atomic_t g_error_box_up;
// Opens an http or https address in the desktop's browser; anything else is refused and logged.
void ShellOpen(const char* path);
