#pragma once
#include <SDL.h>
#include <cstdint>
#include <vector>
#include "platform/DirtyList.h"
#include "platform/PresentStats.h"
#include "platform/ScaledView.h"
#include "platform/Video.h"

// The window through SDL's window surface, without a renderer: each Present sends only the
// parts blitted since the last one whose pixels changed, so a frame costs what its changes
// cost. When the surface has the picture's size and layout (a window, or full screen at the
// picture's own size) the picture is kept in the surface itself, which on X is the image the
// display reads; otherwise (full screen at another size) it is kept apart, and the changed
// parts are scaled to fit, centred, onto the surface. Mouse events are mapped back.
class SdlVideo : public IVideo {
public:
    ~SdlVideo() override;
    bool OpenWindow(const char* title, int width, int height, int background) override;
    void CloseWindow() override;
    bool HasWindow() const override { return m_window != nullptr; }
    void ShowWindow() override;
    void MinimizeWindow() override;
    void RestoreWindow() override;
    void SetWindowRect(int x, int y, int width, int height) override;
    bool SetFullScreen(bool on) override;
    bool GetCursorPos(int* x, int* y) override;
    void GetScreenSize(int* width, int* height) override;
    bool HasFocus() override;
    void Blit(const uint8_t* top_row, int row_step, int width, int height, int x, int y) override;
    bool ReadBack(uint8_t* top_row, int row_step, int width, int height, int x, int y) override;
    void Present() override;
    void SetDisplayLostHandler(void (*handler)()) override { s_lost_handler = handler; }
    // The connection to the display broke; nothing may call SDL video or X any more.
    static bool DisplayLost() { return s_display_lost; }

    // A copy of the window image (0x00RRGGBB per pixel, ImageWidth() a row), for tests and
    // screenshots.
    std::vector<uint32_t> Image() const;
    int ImageWidth() const { return m_width; }
    int ImageHeight() const { return m_height; }
    SDL_Window* Window() const { return m_window; }
    // The window's X display, and its X window when asked; null when the window is not open
    // or not on X.
    struct _XDisplay* XDisplay(unsigned long* x_window = nullptr) const;
    // The window rectangles the last Present that sent anything sent to the display.
    const std::vector<PixelRect>& SentRects() const { return m_sent; }
    // A point of the window in picture coordinates: what mouse events report.
    void WindowToLogical(int window_x, int window_y, int* x, int* y) const;
    // Whether the picture is kept in the window surface itself.
    bool DrawsOnSurface() const { return m_on_surface; }
    // For tests: keeps the picture apart even when the surface could hold it, as it is with
    // drivers whose surfaces are not the display's own memory.
    void AllowDrawingOnSurface(bool allow);

private:
    static int SDLCALL WatchEvent(void* self, SDL_Event* event);
    // Xlib's I/O error handler: any further call on the broken connection spins or exits
    // through static destructors that call it again, so it ends the program itself.
    static int OnDisplayLost(struct _XDisplay* display);
    void InstallLostDisplayHandler();
    void OnWatchedEvent(SDL_Event* event);
    ScaledView CurrentView() const;
    bool ResizeImage(int width, int height);
    // The window surface, taken up afresh when SDL has made a new one; null without one.
    SDL_Surface* TakeSurface();
    bool CanDrawOn(const SDL_Surface* s) const;
    // Copies the picture out of the surface before the surface goes (a size change).
    void KeepPicture();
    // The picture's rows, wherever they are kept, and the words from one row to the next.
    uint32_t* Picture(int* stride);
    // Puts the picture rectangle r on the surface; returns the window pixels it covered.
    PixelRect CopyToSurface(SDL_Surface* surface, const ScaledView& view, const PixelRect& r);

    SDL_Window* m_window = nullptr;
    Uint32 m_window_id = 0;
    // The picture when it is not kept in the surface; empty while it is.
    std::vector<uint32_t> m_image;
    bool m_on_surface = false;
    // The driver's surface is the display's image or plain memory, and replaced only when
    // the window's size changes (announced by an event).
    bool m_native_surface = false;
    bool m_may_draw_on_surface = true;
    int m_width = 0;
    int m_height = 0;
    int m_background = 0;
    bool m_full_screen = false;
    bool m_video_inited = false;
    bool m_watching = false;
    // Parts of the image changed since the last Present.
    DirtyList m_dirty;
    // The window shows none of the picture yet (new, resized, uncovered): send all of it.
    bool m_send_all = true;
    // The surface last drawn on; SDL makes a new one when the window's size changes.
    SDL_Surface* m_surface = nullptr;
    int m_surface_w = 0;
    int m_surface_h = 0;
    bool m_surface_error_shown = false;
    std::vector<PixelRect> m_sent;
    std::vector<SDL_Rect> m_send;
    std::vector<int> m_columns;
    std::vector<uint32_t> m_row;
    // Pixels sent and changed, counted for benchmarks when QV_PRESENT_STATS names a file.
    PresentStats m_stats;
    // The window the display-lost handler forgets; the handler's hook and state.
    static SdlVideo* s_lost_window_owner;
    static void (*s_lost_handler)();
    static bool s_display_lost;
};
