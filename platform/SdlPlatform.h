#pragma once
// The SDL2 / SDL2_ttf / fontconfig implementations of the platform services.
#include <SDL.h>

#include <deque>
#include <list>
#include <string>
#include <vector>

#include "platform/InputTranslator.h"
#include "platform/Platform.h"

typedef struct _TTF_Font TTF_Font;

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

class SdlEvents : public IEvents {
public:
    bool PollEvent(PlatformEvent* event) override;
    void WaitEvent(int timeout_ms) override;
    int GetModifiers() override;

private:
    InputTranslator m_translator;
    std::deque<PlatformEvent> m_pending;
};

class SteadyClock : public IClock {
public:
    uint32_t NowMs() override;
};

// Faces found through fontconfig, drawn with SDL_ttf.
class TtfTextRenderer : public ITextRenderer {
public:
    ~TtfTextRenderer() override;
    bool Measure(const FontSpec& font, const char* text, int* width, int* height) override;
    bool Render(const FontSpec& font, const char* text, int fg, int bg, TextImage* out) override;
    // The font file fontconfig picks for the spec (empty when none); for tests.
    static std::string FindFontFile(const FontSpec& font, int* index, bool* need_bold, bool* need_italic);

private:
    TTF_Font* GetFont(const FontSpec& font);
    struct Entry {
        FontSpec spec;
        TTF_Font* font;
    };
    std::list<Entry> m_cache;  // most recently used first
    bool m_ttf_inited = false;
};

class SdlClipboard : public IClipboard {
public:
    bool GetText(std::string* utf8) override;
};

class SdlMessageBox : public IMessageBox {
public:
    int Show(const char* caption, const char* text) override;
};

// Runs xdg-open with the address as its argument, detached, without a shell.
class DesktopShell : public IShell {
public:
    bool OpenUrl(const char* url) override;
};
