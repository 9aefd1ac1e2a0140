#pragma once
#include <SDL.h>
#include <cstdint>
#include <vector>
#include "platform/DirtyList.h"
#include "platform/PresentStats.h"
#include "platform/ScaledView.h"
#include "platform/Video.h"

// The window through SDL's window surface, without a renderer: each Present copies only the
// parts blitted since the last one whose pixels changed onto the surface and sends only those
// to the display, so a frame costs what its changes cost. When the window is larger than the picture (full
// screen) the picture is scaled to fit and centred, and mouse events are mapped back.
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
    void Present() override;

    // The window image (0x00RRGGBB per pixel), for tests and screenshots.
    const std::vector<uint32_t>& Image() const { return m_image; }
    int ImageWidth() const { return m_width; }
    int ImageHeight() const { return m_height; }
    SDL_Window* Window() const { return m_window; }
    // The window rectangles the last Present that sent anything sent to the display.
    const std::vector<PixelRect>& SentRects() const { return m_sent; }
    // A point of the window in picture coordinates: what mouse events report.
    void WindowToLogical(int window_x, int window_y, int* x, int* y) const;

private:
    static int SDLCALL WatchEvent(void* self, SDL_Event* event);
    void OnWatchedEvent(SDL_Event* event);
    ScaledView CurrentView() const;
    bool ResizeImage(int width, int height);
    // Puts the picture rectangle r on the surface; returns the window pixels it covered.
    PixelRect CopyToSurface(SDL_Surface* surface, const ScaledView& view, const PixelRect& r);

    SDL_Window* m_window = nullptr;
    Uint32 m_window_id = 0;
    std::vector<uint32_t> m_image;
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
};
