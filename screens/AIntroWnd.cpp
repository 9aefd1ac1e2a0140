#include "screens/AIntroWnd.h"

#include "engine/OWindow.h"
#include "engine/TextStyle.h"
#include "screens/AppPaths.h"
#include "screens/ScreenRegistry.h"
#include "screens/UiResources.h"
#include "text/AScrollText.h"

namespace {

constexpr int kPictureKey = 0x004129;
// One paragraph: the two words of the version line.
constexpr const char* kIntroText = "Version 1.2 \n";

}  // namespace

AIntroWnd::AIntroWnd(OWindow* window, int x, int y, int width, int height)
    : OEngine(window, x, y, width, height)
{
    m_intro_clip = new OClip();
    if (!m_intro_clip->LoadFromFile(DataFile("clp/i1.clp").c_str())) {
        delete m_intro_clip;
        m_intro_clip = nullptr;
        FatalFileError("File ", DataFile("clp/i1.clp"), "!!!");
        return;
    }
    m_intro_clip->SetColorKey(kPictureKey);
    // Light grey letters with a black shadow; the view's background is its transparent key.
    TextStyle style;
    style.m_text_color = 0xC8C8C8;
    style.m_background_color = 0xE5C60F;
    style.m_flags = 0;
    style.m_charset = 1;
    style.m_size = 9;
    style.SetFace("arial");
    auto* version = new AScrollText(&style, 0, 0, m_view_width - 33, 50, "", 0, false, 0);
    version->m_shadow = true;
    version->Clear();
    version->SetText(kIntroText, 0, false);
    version->Render(0, false);
    version->m_pos[0] = 13;
    version->m_pos[1] = 365;
    version->m_pos[2] = -1000;  // in front of everything
    AddClip(m_intro_clip);
    AddClip(version);
    SetClipVisible(version, true);
}

void AIntroWnd::Show(OEngine** current_slot)
{
    m_intro_elapsed = 0;
    OEngine::Show(current_slot);
}

void AIntroWnd::Tick(int elapsed_ms)
{
    m_intro_elapsed += static_cast<unsigned>(elapsed_ms > 0 ? elapsed_ms : 0);
    if (m_intro_elapsed > kShowTimeMs) {
        Close(0);
        m_intro_elapsed = 0;
        return;
    }
    OEngine::Tick(elapsed_ms);
}

OClipControl* AIntroWnd::OnLButtonUp(int, int)
{
    Close(0);
    return nullptr;
}

int AIntroWnd::OnKeyDown(int key, int modifiers)
{
    Close(0);
    return OEngine::OnKeyDown(key, modifiers);
}

void AIntroWnd::Close(int result)
{
    // Only once: a key after the close (the intro is no longer current) changes nothing.
    if (g_current_screen != this)
        return;
    g_current_screen = nullptr;
    BuildMusicPlaylist();
    OEngine::Close(result);
    // Shown once per run: its picture is not kept for the rest of it.
    RemoveClip(m_intro_clip, true);
    m_intro_clip = nullptr;
    if (!g_battle_field)
        return;
    const int w = g_battle_field->m_view_width, h = g_battle_field->m_view_height;
    if (m_window) {
        int screen_w = 0, screen_h = 0;
        m_window->GetScreenSize(&screen_w, &screen_h);
        m_window->SetPosition((screen_w - w) / 2, (screen_h - h) / 2, w, h);
    }
    g_battle_field->Show(&g_current_screen);
}
