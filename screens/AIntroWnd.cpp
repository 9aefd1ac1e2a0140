#include "screens/AIntroWnd.h"

#include "engine/OBitmap.h"
#include "engine/OWindow.h"
#include "engine/TextStyle.h"
#include "screens/AppPaths.h"
#include "screens/ScreenRegistry.h"
#include "screens/UiResources.h"

namespace {

constexpr int kPictureKey = 0x004129;
constexpr const char* kVersionText = "Version 1.2";
constexpr int kTextColor = 0xC8C8C8;
// The line's background is its transparent key, so only the letters and their shadow show.
constexpr int kTextKey = 0xE5C60F;

// Text on a bitmap of its own, keyed on the given background, drawn onto the target. The
// smoothed edges blend towards that background: white for the black shadow and black for the
// letters, so neither shows a fringe of the line's key colour.
void DrawKeyedText(OBitmap* target, const char* text, int x, int y, int color, int background)
{
    g_text_style.m_text_color = color;
    g_text_style.m_background_color = background;
    int w = 0, h = 0;
    OBitmap probe(1, 1);
    if (!probe.GetTextExtent(text, &w, &h) || w <= 0 || h <= 0)
        return;
    OBitmap word;
    word.Create(w, h, background);
    word.TextOut(text, 0, 1);  // section row 0 is the spare row above the picture
    word.SetColorKey(background);
    target->Draw(&word, x, y);
}

// The version line: a 9-point line with a black shadow, keyed on its background colour.
OClip* MakeVersionLine(int width, int height)
{
    const TextStyle saved = g_text_style;
    g_text_style = TextStyle();
    g_text_style.m_background_color = kTextKey;
    g_text_style.m_size = 9;
    g_text_style.SetFace("arial");
    auto* line = new OBitmap();
    line->Create(width, height, kTextKey);
    DrawKeyedText(line, kVersionText, 1, 1, 0x000000, 0xFFFFFF);
    DrawKeyedText(line, kVersionText, 0, 0, kTextColor, 0x000000);
    line->SetColorKey(kTextKey);
    g_text_style = saved;
    auto* clip = new OClip();
    clip->AddFrame(line);
    return clip;
}

}  // namespace

AIntroWnd::AIntroWnd(OWindow* window, int x, int y, int width, int height)
    : OEngine(window, x, y, width, height)
{
    m_intro_clip = new OClip();
    if (!m_intro_clip->LoadFromFile(DataFile("clp/i1.clp").c_str())) {
        delete m_intro_clip;
        m_intro_clip = nullptr;
        FatalError("File i1.clp not found!!!");
        return;
    }
    m_intro_clip->SetColorKey(kPictureKey);
    OClip* version = MakeVersionLine(m_view_width - 33, 50);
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
