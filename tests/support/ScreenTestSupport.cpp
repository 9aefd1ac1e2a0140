#include "tests/support/ScreenTestSupport.h"

#include "engine/OBitmap.h"
#include "engine/OClip.h"

#include <cstring>

namespace screen_test {

bool CaptureVideo::OpenWindow(const char*, int width, int height)
{
    m_open = true;
    m_width = width;
    m_height = height;
    m_image.assign(static_cast<size_t>(width) * height * 3, 0);
    return true;
}

void CaptureVideo::SetWindowRect(int, int, int width, int height)
{
    if (width > 0 && height > 0 && (width != m_width || height != m_height)) {
        m_width = width;
        m_height = height;
        m_image.assign(static_cast<size_t>(width) * height * 3, 0);
    }
}

bool CaptureVideo::GetCursorPos(int* x, int* y)
{
    *x = m_cursor_x;
    *y = m_cursor_y;
    return m_open;
}

void CaptureVideo::GetScreenSize(int* width, int* height)
{
    *width = 1024;
    *height = 768;
}

void CaptureVideo::Blit(const uint8_t* top_row, int row_step, int width, int height, int x, int y)
{
    ++m_blits;
    for (int r = 0; r < height; ++r) {
        const int ty = y + r;
        if (ty < 0 || ty >= m_height)
            continue;
        const uint8_t* src = top_row + static_cast<std::ptrdiff_t>(r) * row_step;
        for (int c = 0; c < width; ++c) {
            const int tx = x + c;
            if (tx < 0 || tx >= m_width)
                continue;
            std::memcpy(&m_image[(static_cast<size_t>(ty) * m_width + tx) * 3], src + c * 3, 3);
        }
    }
}

int CaptureVideo::Pixel(int x, int y) const
{
    const uint8_t* p = &m_image[(static_cast<size_t>(y) * m_width + x) * 3];
    return p[0] | (p[1] << 8) | (p[2] << 16);
}

bool FakeClipboard::GetText(std::string* utf8)
{
    if (!m_has_text)
        return false;
    *utf8 = m_text;
    return true;
}

bool FixedWidthText::Measure(const FontSpec& font, const char* text, int* width, int* height)
{
    *width = 8 * static_cast<int>(std::strlen(text));
    *height = font.em_height;
    return true;
}

bool FixedWidthText::Render(const FontSpec& font, const char* text, int fg, int, TextImage* out)
{
    out->width = 8 * static_cast<int>(std::strlen(text));
    out->height = out->width ? font.em_height : 0;
    out->pixels.assign(static_cast<size_t>(out->width) * out->height * 3, 0);
    for (size_t i = 0; i + 2 < out->pixels.size(); i += 3) {
        out->pixels[i] = static_cast<uint8_t>(fg & 0xFF);
        out->pixels[i + 1] = static_cast<uint8_t>((fg >> 8) & 0xFF);
        out->pixels[i + 2] = static_cast<uint8_t>((fg >> 16) & 0xFF);
    }
    return true;
}

ScreenEnv::ScreenEnv(int width, int height)
{
    PlatformServices services;
    services.video = &m_video;
    services.clipboard = &m_clipboard;
    services.text = &m_text;
    SetPlatform(services);
    m_window.SetFrameInterval(30);
    m_window.Create("screen test", "OScreenTest", width, height, 0);
}

ScreenEnv::~ScreenEnv()
{
    ResetPlatform();
}

OBitmap* SolidBitmap(int width, int height, int color)
{
    OBitmap* b = new OBitmap(width, height);
    b->m_fill_color = color;
    b->Fill(nullptr);
    return b;
}

OClip* SolidClip(int width, int height, const std::vector<int>& colors)
{
    OClip* clip = new OClip(nullptr);
    for (int c : colors)
        clip->AddFrame(SolidBitmap(width, height, c));
    return clip;
}

void AddSolidGroups(OClip* clip, int width, int height, const std::vector<int>& colors)
{
    for (int c : colors)
        clip->AddGroup()->AddFrame(SolidBitmap(width, height, c));
    clip->SetFrame(0, 0);
}

} // namespace screen_test
