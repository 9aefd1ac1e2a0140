#pragma once
// Helpers for the screen tests: a platform whose window image can be read back, a
// clipboard and cursor the test sets, fixed-width text, and clips made of plain colours.

#include "engine/OScreenWindow.h"
#include "platform/Platform.h"

#include <cstdint>
#include <string>
#include <vector>

class OClip;
class OBitmap;

namespace screen_test {

// A window image in memory: every blit lands in it.
class CaptureVideo : public IVideo
{
public:
    bool OpenWindow(const char* title, int width, int height) override;
    void CloseWindow() override { m_open = false; }
    bool HasWindow() const override { return m_open; }
    void ShowWindow() override {}
    void MinimizeWindow() override {}
    void RestoreWindow() override {}
    void SetWindowRect(int x, int y, int width, int height) override;
    bool SetFullScreen(bool) override { return true; }
    bool GetCursorPos(int* x, int* y) override;
    void GetScreenSize(int* width, int* height) override;
    bool HasFocus() override { return true; }
    void Blit(const uint8_t* top_row, int row_step, int width, int height, int x, int y) override;
    void Present() override {}

    // 0xRRGGBB at (x, y) of the window image.
    int Pixel(int x, int y) const;

    bool m_open = false;
    int m_width = 0;
    int m_height = 0;
    int m_cursor_x = 0;
    int m_cursor_y = 0;
    std::vector<uint8_t> m_image; // rows top-down, blue green red
    int m_blits = 0;
};

class FakeClipboard : public IClipboard
{
public:
    bool GetText(std::string* utf8) override;
    bool m_has_text = false;
    std::string m_text;
};

// Every character is 8 pixels wide; text is drawn as solid boxes of the text colour.
class FixedWidthText : public ITextRenderer
{
public:
    bool Measure(const FontSpec& font, const char* text, int* width, int* height) override;
    bool Render(const FontSpec& font, const char* text, int fg, int bg, TextImage* out) override;
};

class TestWindow : public OScreenWindow
{
public:
    bool OnCreate() override { return true; }
};

// Installs the fakes and creates a window of the given size; undone by the destructor.
class ScreenEnv
{
public:
    ScreenEnv(int width = 400, int height = 300);
    ~ScreenEnv();

    CaptureVideo m_video;
    FakeClipboard m_clipboard;
    FixedWidthText m_text;
    TestWindow m_window;
};

// A bitmap of one colour.
OBitmap* SolidBitmap(int width, int height, int color);
// A clip with one frame per colour.
OClip* SolidClip(int width, int height, const std::vector<int>& colors);
// A clip with one group per colour, each of one frame (the looks of a control).
void AddSolidGroups(OClip* clip, int width, int height, const std::vector<int>& colors);

} // namespace screen_test
