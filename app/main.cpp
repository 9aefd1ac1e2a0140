// Program entry: a placeholder window that runs the frame loop until the real main window
// exists. Esc or closing the window quits.
#include <algorithm>

#include "engine/OBitmap.h"
#include "engine/OWindow.h"
#include "engine/TextStyle.h"

namespace {

constexpr int kBackground = 0x102040;

class PlaceholderWindow : public OWindow {
public:
    bool OnCreate() override
    {
        int sw = 0, sh = 0;
        GetScreenSize(&sw, &sh);
        SetPosition((sw - 800) / 2, (sh - 600) / 2, 800, 600);
        if (!m_background.Create(800, 600, kBackground) || !m_picture.Create(800, 600, kBackground))
            return false;
        g_text_style.m_text_color = 0xFFFFFF;
        g_text_style.m_background_color = kBackground;
        g_text_style.m_size = 28;
        g_text_style.m_flags = TextStyle::kBold;
        m_background.TextOut("Qorvanet", 320, 240);
        g_text_style.m_size = 12;
        g_text_style.m_flags = 0;
        m_background.TextOut("Esc quits", 365, 300);
        m_picture.Draw(&m_background, 0, 0);
        return true;
    }
    void OnTimer(int elapsed_ms) override
    {
        // A square moving along the bottom shows the frame loop running; only the area it
        // left and the area it entered are drawn again.
        m_time += elapsed_ms;
        const int x = 100 + static_cast<int>((m_time / 5) % 600);
        RECT dirty = {std::min(x, m_ball_x), 420, std::max(x, m_ball_x) + 40, 460};
        if (x < m_ball_x)  // wrapped round: two separate areas
            dirty = {100, 420, 740, 460};
        m_picture.Draw(&m_background, 0, 0, &dirty);
        RECT ball = {x, 420, x + 40, 460};
        m_picture.m_fill_color = 0xE04030;
        m_picture.Fill(&ball);
        m_ball_x = x;
        BlitToWindow(&m_picture, 0, 0, &dirty);
    }
    void OnPaint() override { BlitToWindow(&m_picture, 0, 0, nullptr); }
    void OnKeyDown(int key, int /*modifiers*/) override
    {
        if (key == VK_ESCAPE) {
            m_close_allowed = true;
            Close();
        }
    }

private:
    OBitmap m_background;
    OBitmap m_picture;
    long long m_time = 0;
    int m_ball_x = 100;
};

}  // namespace

int main()
{
    static PlaceholderWindow window;
    window.m_background_color = 0;
    window.m_no_caption = true;
    window.m_fixed_size = true;
    window.SetFrameInterval(30);
    if (!window.Create("Qorvanet", "OMainWindow", 800, 600, 1))
        return 0;
    window.Show();
    return window.Run();
}
