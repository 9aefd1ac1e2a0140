#pragma once
#include <string>
#include <vector>

#include "platform/DirtyList.h"
#include "platform/Video.h"

// An in-memory window: its picture, its geometry, a log of the calls made and the rectangles
// each Present sent. Like the real window it sends only what was blitted since the last
// Present, and all of it after the window opened, showed, changed size or full screen.
class FakeVideo : public IVideo {
public:
    bool OpenWindow(const char* title, int width, int height, int background) override;
    void CloseWindow() override;
    bool HasWindow() const override { return m_open; }
    void ShowWindow() override;
    void MinimizeWindow() override;
    void RestoreWindow() override;
    void SetWindowRect(int x, int y, int width, int height) override;
    bool SetFullScreen(bool on) override;
    bool GetCursorPos(int* x, int* y) override;
    void GetScreenSize(int* width, int* height) override;
    bool HasFocus() override { return m_open && m_focus; }
    void Blit(const uint8_t* top_row, int row_step, int width, int height, int x, int y) override;
    bool ReadBack(uint8_t* top_row, int row_step, int width, int height, int x, int y) override;
    void Present() override;

    // 0xRRGGBB of a pixel of the picture; -1 outside.
    int Pixel(int x, int y) const;
    // The picture as sent so far: parts blitted and not yet presented keep their old pixels.
    int PresentedPixel(int x, int y) const;

    bool m_open = false;
    bool m_shown = false;
    bool m_minimized = false;
    bool m_full_screen = false;
    bool m_focus = true;
    bool m_refuse_full_screen = false;
    bool m_refuse_open = false;
    int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    int m_cursor_x = 0, m_cursor_y = 0;
    int m_screen_width = 1920, m_screen_height = 1080;
    std::string m_title;
    std::vector<uint32_t> m_image;      // picture being drawn
    std::vector<uint32_t> m_presented;  // picture as sent
    std::vector<PixelRect> m_sent;      // rectangles the last Present sent (empty: nothing)
    int m_blit_count = 0;
    int m_present_count = 0;
    int m_read_back_count = 0;       // read backs that copied something
    std::vector<std::string> m_log;  // "open 800x600", "rect 1,2,3,4", "full 1", ...

private:
    DirtyList m_dirty;
    bool m_send_all = true;
};
