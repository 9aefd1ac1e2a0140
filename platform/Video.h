#pragma once
#include <cstdint>

// The exit code of a program whose display went away under it.
constexpr int kDisplayLostExitCode = 2;

// The one top-level window and the picture shown in it.
class IVideo {
public:
    virtual ~IVideo() = default;
    // Creates the borderless window, hidden, with the given client size.
    // The window is cleared to `background` (0xRRGGBB) until something is drawn.
    virtual bool OpenWindow(const char* title, int width, int height, int background) = 0;
    virtual void CloseWindow() = 0;
    virtual bool HasWindow() const = 0;
    virtual void ShowWindow() = 0;
    virtual void MinimizeWindow() = 0;
    virtual void RestoreWindow() = 0;
    // Moves the window and sets its client size; the window image follows the size.
    virtual void SetWindowRect(int x, int y, int width, int height) = 0;
    // Desktop full screen with the window's size as the logical size (no mode switch).
    virtual bool SetFullScreen(bool on) = 0;
    // Cursor in client coordinates (also in full screen); false without a window.
    virtual bool GetCursorPos(int* x, int* y) = 0;
    // Size of the desktop.
    virtual void GetScreenSize(int* width, int* height) = 0;
    // The window has the input focus (is the foreground window).
    virtual bool HasFocus() = 0;
    // Copies a block of 24-bit blue-green-red pixels onto the window image at (x, y).
    // `top_row` is the block's top row; the next row down is at top_row + row_step
    // (negative for bottom-up memory). Parts outside the window are cut off.
    virtual void Blit(const uint8_t* top_row, int row_step, int width, int height, int x, int y) = 0;
    // The other way: copies the window image's block at (x, y) into 24-bit rows laid out as
    // Blit takes them. False, with nothing copied, when the block does not lie wholly in the
    // image or there is no window.
    virtual bool ReadBack(uint8_t* top_row, int row_step, int width, int height, int x, int y) = 0;
    // Shows the window image.
    virtual void Present() = 0;
    // Called once when the connection to the display breaks, before the program ends with
    // kDisplayLostExitCode: to save what a close saves. Video calls do nothing from then on.
    virtual void SetDisplayLostHandler(void (*handler)()) { (void)handler; }
};
