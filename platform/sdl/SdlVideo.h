#pragma once
#include <SDL.h>
#include <cstdint>
#include <vector>
#include "platform/Video.h"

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

private:
    bool ResizeImage(int width, int height);

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    std::vector<uint32_t> m_image;
    int m_width = 0;
    int m_height = 0;
    int m_background = 0;
    bool m_full_screen = false;
    bool m_video_inited = false;
    // Part of the image changed since the last Present.
    SDL_Rect m_dirty = {0, 0, 0, 0};
};
