#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "platform/PixelRows.h"
#include "platform/sdl/SdlVideo.h"

SdlVideo::~SdlVideo()
{
    CloseWindow();
}

bool SdlVideo::OpenWindow(const char* title, int width, int height, int background)
{
    CloseWindow();
    // Double clicks as the classic desktop counts them: within 4 x 4 pixels.
    SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_RADIUS, "2");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (!m_video_inited) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
            return false;
        }
        m_video_inited = true;
    }
    m_background = background & 0xFFFFFF;
    m_window = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(width, 1), std::max(height, 1),
                                SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
    if (!m_window) {
        std::fprintf(stderr, "SDL window: %s\n", SDL_GetError());
        return false;
    }
    m_renderer = SDL_CreateRenderer(m_window, -1, 0);
    if (!m_renderer)
        m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    if (!m_renderer || !ResizeImage(width, height)) {
        std::fprintf(stderr, "SDL renderer: %s\n", SDL_GetError());
        CloseWindow();
        return false;
    }
    return true;
}

void SdlVideo::CloseWindow()
{
    if (m_texture)
        SDL_DestroyTexture(m_texture);
    if (m_renderer)
        SDL_DestroyRenderer(m_renderer);
    if (m_window)
        SDL_DestroyWindow(m_window);
    m_texture = nullptr;
    m_renderer = nullptr;
    m_window = nullptr;
    m_image.clear();
    m_width = m_height = 0;
    m_full_screen = false;
}

bool SdlVideo::ResizeImage(int width, int height)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (m_texture && width == m_width && height == m_height)
        return true;
    SDL_Texture* texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                             width, height);
    if (!texture)
        return false;
    std::vector<uint32_t> image(size_t(width) * height, uint32_t(m_background));
    // Keep what was drawn where the old and the new picture overlap.
    for (int y = 0; y < std::min(height, m_height); ++y)
        std::copy_n(m_image.begin() + size_t(y) * m_width, std::min(width, m_width),
                    image.begin() + size_t(y) * width);
    if (m_texture)
        SDL_DestroyTexture(m_texture);
    m_texture = texture;
    m_image.swap(image);
    m_width = width;
    m_height = height;
    SDL_RenderSetLogicalSize(m_renderer, width, height);
    m_dirty = {0, 0, width, height};
    return true;
}

void SdlVideo::ShowWindow()
{
    if (m_window) {
        SDL_ShowWindow(m_window);
        Present();
    }
}

void SdlVideo::MinimizeWindow()
{
    if (m_window)
        SDL_MinimizeWindow(m_window);
}

void SdlVideo::RestoreWindow()
{
    if (m_window)
        SDL_RestoreWindow(m_window);
}

void SdlVideo::SetWindowRect(int x, int y, int width, int height)
{
    if (!m_window)
        return;
    width = std::max(width, 1);
    height = std::max(height, 1);
    // In full screen SDL keeps these for the return to the window.
    SDL_SetWindowSize(m_window, width, height);
    SDL_SetWindowPosition(m_window, x, y);
    ResizeImage(width, height);
    SDL_ShowWindow(m_window);
}

bool SdlVideo::SetFullScreen(bool on)
{
    if (!m_window)
        return false;
    if (SDL_SetWindowFullscreen(m_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        std::fprintf(stderr, "SDL full screen: %s\n", SDL_GetError());
        return false;
    }
    m_full_screen = on;
    // The picture keeps its size; the renderer scales it to the screen.
    SDL_RenderSetLogicalSize(m_renderer, m_width, m_height);
    m_dirty = {0, 0, m_width, m_height};
    Present();
    return true;
}

bool SdlVideo::GetCursorPos(int* x, int* y)
{
    if (!m_window)
        return false;
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(m_window, &wx, &wy);
    float lx = 0, ly = 0;
    // The same mapping the renderer applies to mouse events (logical size in full screen).
    SDL_RenderWindowToLogical(m_renderer, gx - wx, gy - wy, &lx, &ly);
    *x = static_cast<int>(lx < 0 ? lx - 0.5f : lx);
    *y = static_cast<int>(ly < 0 ? ly - 0.5f : ly);
    return true;
}

void SdlVideo::GetScreenSize(int* width, int* height)
{
    if (!m_video_inited && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
        m_video_inited = true;
    SDL_DisplayMode mode;
    int display = m_window ? SDL_GetWindowDisplayIndex(m_window) : 0;
    if (display < 0)
        display = 0;
    if (SDL_GetDesktopDisplayMode(display, &mode) == 0) {
        *width = mode.w;
        *height = mode.h;
    } else {
        *width = 800;
        *height = 600;
    }
}

bool SdlVideo::HasFocus()
{
    return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void SdlVideo::Blit(const uint8_t* top_row, int row_step, int width, int height, int x, int y)
{
    if (!m_window || !top_row || width <= 0 || height <= 0)
        return;
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = static_cast<int>(std::min<int64_t>(int64_t(x) + width, m_width));
    int y1 = static_cast<int>(std::min<int64_t>(int64_t(y) + height, m_height));
    if (x1 <= x0 || y1 <= y0)
        return;
    for (int ty = y0; ty < y1; ++ty) {
        const uint8_t* s = top_row + int64_t(ty - y) * row_step + int64_t(x0 - x) * 3;
        ConvertBgrRow(s, m_image.data() + size_t(ty) * m_width + x0, x1 - x0);
    }
    SDL_Rect r = {x0, y0, x1 - x0, y1 - y0};
    if (m_dirty.w <= 0 || m_dirty.h <= 0)
        m_dirty = r;
    else
        SDL_UnionRect(&m_dirty, &r, &m_dirty);
}

void SdlVideo::Present()
{
    if (!m_window)
        return;
    if (m_dirty.w > 0 && m_dirty.h > 0) {
        SDL_UpdateTexture(m_texture, &m_dirty, m_image.data() + size_t(m_dirty.y) * m_width + m_dirty.x,
                          m_width * 4);
        m_dirty = {0, 0, 0, 0};
    }
    // Only full screen shows borders around the picture that need clearing.
    if (m_full_screen) {
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        SDL_RenderClear(m_renderer);
    }
    SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
    SDL_RenderPresent(m_renderer);
}
