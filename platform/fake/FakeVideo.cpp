/*
 * Draws into a picture of one 0xRRGGBB word per pixel and keeps a second copy holding what has
 * been presented. Blit writes to the first and notes the changed rectangle. Present copies either
 * those rectangles or, when m_send_all is set, the whole picture, and lists what it sent in
 * m_sent.
 */
#include "platform/fake/FakeVideo.h"

#include <algorithm>

#include "platform/PixelRows.h"

bool FakeVideo::OpenWindow(const char* title, int width, int height, int background)
{
    m_log.push_back("open " + std::to_string(width) + "x" + std::to_string(height));
    // A refused open is still logged, but leaves the window state as it was.
    if (m_refuse_open)
        return false;
    m_open = true;
    m_shown = false;
    m_title = title ? title : "";
    m_width = width;
    m_height = height;
    m_image.assign(size_t(std::max(width, 0)) * std::max(height, 0), uint32_t(background & 0xFFFFFF));
    m_presented = m_image;
    m_dirty.SetBounds(width, height);
    m_sent.clear();
    m_send_all = true;
    return true;
}

void FakeVideo::CloseWindow()
{
    m_log.push_back("close");
    // Picture and size stay, so Pixel still answers after a close, while ReadBack and GetCursorPos
    // return false.
    m_open = false;
    m_shown = false;
}

void FakeVideo::ShowWindow()
{
    m_log.push_back("show");
    m_shown = true;
    m_minimized = false;
    m_send_all = true;
}

void FakeVideo::MinimizeWindow()
{
    m_log.push_back("minimize");
    m_minimized = true;
}

void FakeVideo::RestoreWindow()
{
    m_log.push_back("restore");
    m_minimized = false;
}

void FakeVideo::SetWindowRect(int x, int y, int width, int height)
{
    m_log.push_back("rect " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(width) + "," +
                    std::to_string(height));
    // The overlap of old and new size is kept and any new area is 0 (black), not the background
    // colour. The copy needs the old m_width to find its rows, so the members change afterwards.
    std::vector<uint32_t> image(size_t(std::max(width, 0)) * std::max(height, 0), 0);
    for (int r = 0; r < std::min(height, m_height); ++r)
        for (int c = 0; c < std::min(width, m_width); ++c)
            image[size_t(r) * width + c] = m_image[size_t(r) * m_width + c];
    m_image.swap(image);
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
    m_shown = true;
    m_dirty.SetBounds(width, height);
    m_send_all = true;
}

bool FakeVideo::SetFullScreen(bool on)
{
    m_log.push_back(std::string("full ") + (on ? "1" : "0"));
    if (on && m_refuse_full_screen)
        return false;
    m_full_screen = on;
    m_send_all = true;
    return true;
}

bool FakeVideo::GetCursorPos(int* x, int* y)
{
    if (!m_open)
        return false;
    *x = m_cursor_x;
    *y = m_cursor_y;
    return true;
}

void FakeVideo::GetScreenSize(int* width, int* height)
{
    *width = m_screen_width;
    *height = m_screen_height;
}

void FakeVideo::Blit(const uint8_t* top_row, int row_step, int width, int height, int x, int y)
{
    ++m_blit_count;
    if (!top_row || width <= 0 || height <= 0)
        return;
    // The block cut to the picture once, then copied a row at a time.
    const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    // The 64-bit sums keep x + width from overflowing. With x = -2, width 5 and a window 10 wide,
    // x0 is 0 and x1 is 3: three pixels are copied, starting 6 bytes into the source row.
    const int64_t x1 = std::min<int64_t>(int64_t(x) + width, m_width);
    const int64_t y1 = std::min<int64_t>(int64_t(y) + height, m_height);
    if (x1 <= x0 || y1 <= y0)
        return;
    for (int64_t ty = y0; ty < y1; ++ty) {
        const uint8_t* s = top_row + (ty - y) * row_step + (x0 - x) * 3;
        ConvertBgrRow(s, m_image.data() + size_t(ty) * m_width + x0, static_cast<int>(x1 - x0));
    }
    m_dirty.Add({int(x0), int(y0), int(x1 - x0), int(y1 - y0)});
}

bool FakeVideo::ReadBack(uint8_t* top_row, int row_step, int width, int height, int x, int y)
{
    if (!m_open || !top_row || width <= 0 || height <= 0 || x < 0 || y < 0 || int64_t(x) + width > m_width ||
        int64_t(y) + height > m_height)
        return false;
    ++m_read_back_count;
    for (int ty = 0; ty < height; ++ty)
        WordsToBgrRow(m_image.data() + size_t(y + ty) * m_width + x, top_row + int64_t(ty) * row_step, width);
    return true;
}

void FakeVideo::Present()
{
    ++m_present_count;
    m_sent.clear();
    // The copy by rectangle indexes both pictures with m_width, so it needs them to be equally
    // large.
    if (m_presented.size() != m_image.size())
        m_send_all = true;
    if (m_send_all) {
        m_presented = m_image;
        m_sent.push_back({0, 0, m_width, m_height});
    } else {
        for (const PixelRect& r : m_dirty.Rects()) {
            for (int y = r.y; y < r.y + r.h; ++y)
                std::copy_n(m_image.begin() + size_t(y) * m_width + r.x, r.w,
                            m_presented.begin() + size_t(y) * m_width + r.x);
            m_sent.push_back(r);
        }
    }
    // Cleared after a full send too, since those rectangles went out with it.
    m_dirty.Clear();
    m_send_all = false;
}

int FakeVideo::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return -1;
    return static_cast<int>(m_image[size_t(y) * m_width + x]);
}

int FakeVideo::PresentedPixel(int x, int y) const
{
    // After a resize that changes the number of pixels this gives -1 until the next Present.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || m_presented.size() != m_image.size())
        return -1;
    return static_cast<int>(m_presented[size_t(y) * m_width + x]);
}
