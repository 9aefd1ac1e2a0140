// Program entry: a placeholder window that runs the frame loop until the real main window
// exists. Esc or closing the window quits.
#include "engine/OBitmap.h"
#include "engine/OWindow.h"
#include "engine/TextStyle.h"

namespace {

class PlaceholderWindow : public OWindow {
public:
    bool OnCreate() override
    {
        int sw = 0, sh = 0;
        GetScreenSize(&sw, &sh);
        SetPosition((sw - 800) / 2, (sh - 600) / 2, 800, 600);
        if (!m_picture.Create(800, 600, 0x102040))
            return false;
        Draw();
        return true;
    }
    void OnTimer(int elapsed_ms) override
    {
        m_time += elapsed_ms;
        Draw();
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
    void Draw()
    {
        m_picture.m_fill_color = 0x102040;
        m_picture.Fill(nullptr);
        // A ball that moves along the bottom so that the frame loop can be seen running.
        const int x = 100 + static_cast<int>((m_time / 5) % 600);
        RECT ball = {x, 420, x + 40, 460};
        m_picture.m_fill_color = 0xE04030;
        m_picture.Fill(&ball);
        g_text_style.m_text_color = 0xFFFFFF;
        g_text_style.m_background_color = 0x102040;
        g_text_style.m_size = 28;
        g_text_style.m_flags = TextStyle::kBold;
        m_picture.TextOut("Qorvanet", 320, 240);
        g_text_style.m_size = 12;
        g_text_style.m_flags = 0;
        m_picture.TextOut("Esc quits", 365, 300);
        BlitToWindow(&m_picture, 0, 0, nullptr);
    }

    OBitmap m_picture;
    long long m_time = 0;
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
