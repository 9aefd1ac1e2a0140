#include "screens/AManualWnd.h"

#include "DataKeys.h"
#include "engine/CBubleButton.h"
#include "engine/OBitmap.h"
#include "engine/OClip.h"
#include "engine/OClipButton.h"
#include "engine/TextStyle.h"
#include "platform/VirtualKeys.h"
#include "screens/AppPaths.h"
#include "screens/ScreenRegistry.h"
#include "screens/UiResources.h"
#include "text/AFileView.h"
#include "text/AScrollText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kButtonFont = 1;
constexpr int kTitleFont = 0;
// Pixels per frame while an arrow button is held.
constexpr int kScrollStep = 15;

// The help text stands on a dark panel of its own, light on dark, far above a contrast of 4.5
// to 1; the rising balls and the frame's bubbles stay behind the panel. The text's background
// colour is the panel's, so its smoothed edges blend into it.
constexpr int kPanelColour = 0x0F2350;
constexpr int kPanelCorner = 10;
// Where the panel and the text column stand, and their depth.
constexpr int kPanelX = 30;
constexpr int kPanelY = 70;
constexpr int kPanelDepth = -10;

TextStyle HelpStyle()
{
    TextStyle style;
    style.m_text_color = 0xEAF6FF;
    style.m_background_color = kPanelColour;
    style.m_flags = 0;
    style.m_charset = 1;
    style.m_size = 14;
    style.SetFace("Arial");
    return style;
}

// How transparent the panel of the size is at a pixel: its corners are rounded.
uint8_t PanelMask(int x, int y, int width, int height)
{
    const double r = kPanelCorner;
    // Distance outside the rounded rectangle, measured at the pixel's centre.
    const double dx = std::max({r - (x + 0.5), x + 0.5 - (width - r), 0.0});
    const double dy = std::max({r - (y + 0.5), y + 0.5 - (height - r), 0.0});
    const double outside = std::sqrt(dx * dx + dy * dy) - r;
    const double cover = std::clamp(0.5 - outside, 0.0, 1.0);
    return static_cast<uint8_t>(std::lround(255 * (1 - cover)));
}

// The piece [x, x + w) x [y, y + h) of the panel of the size, as a clip placed there.
OClip* MakePanelPiece(int width, int height, int x, int y, int w, int h)
{
    auto* picture = new OBitmap();
    if (w < 1 || h < 1 || !picture->Create(w, h, kPanelColour)) {
        delete picture;
        return nullptr;
    }
    if (uint8_t* mask = picture->AllocAlphaMask()) {
        for (int py = 0; py < h; ++py)
            for (int px = 0; px < w; ++px)
                mask[static_cast<size_t>(h - 1 - py) * w + px] = PanelMask(x + px, y + py, width, height);
    }
    auto* clip = new OClip();
    clip->AddFrame(picture);
    clip->m_pos[0] = x;
    clip->m_pos[1] = y;
    return clip;
}

const OClip* ButtonClip(size_t index)
{
    return index < g_button_clips.size() ? g_button_clips[index] : nullptr;
}

}  // namespace

AManualWnd::AManualWnd(OWindow* window, int x, int y, int width, int height)
    : AFramedWnd(window, x, y, width, height)
{
    // The help text names pictures of the data set by relative paths. The text is read here; it
    // is laid out, with its pictures, only while the screen shows.
    g_picture_folder = g_data_folder;
    const TextStyle style = HelpStyle();
    // The panel spans the text column, up to a few pixels before the scroll bar.
    const OClip* track = ButtonClip(0);
    const int view_width = width - 52;
    const int track_width = track ? track->m_width : 0;
    const int track_height = track ? track->m_height : 0;
    const OClip* up = ButtonClip(4);
    const OClip* down = ButtonClip(5);
    const int column_height = track_height + (up ? up->m_height : 0) + (down ? down->m_height : 0);
    m_panel_width = view_width - track_width - 5;
    m_panel_height = column_height;
    m_view = new AFileView(this, kPanelX, kPanelY, kPanelDepth, view_width, up, down, ButtonClip(6), track,
                           nullptr, DataFile("qorvanet.hhh"), QV_KEY_HELP, &style, 1, true, 0, 5, 5, 5, 10,
                           true);
    // The game goes on without its help, but the file is named as every other bad one is.
    if (!m_view->m_fault.empty())
        std::fprintf(stderr, "Qorvanet: the help text %s %s; the help screen says so instead.\n",
                     m_view->m_file_name.c_str(), m_view->m_fault.c_str());
    m_view->m_step = kScrollStep;
    m_view->m_pixel_mode = true;
}

void AManualWnd::AddPanel()
{
    RemovePanel();
    const AScrollText* text = m_view->m_text_view;
    const int w = m_panel_width, h = m_panel_height;
    const int tx = static_cast<int>(text->m_pos[0]) - kPanelX, ty = static_cast<int>(text->m_pos[1]) - kPanelY;
    const int tw = text->m_width, th = text->m_height;
    // Where the panel lies solid under all of the text, the text is drawn opaque on the panel's
    // colour and the panel is needed only around it; else it is one piece under the text.
    const bool solid = tx >= 0 && ty >= 0 && tw > 0 && th > 0 && tx + tw <= w && ty + th <= h &&
                       PanelMask(tx, ty, w, h) == 0 && PanelMask(tx + tw - 1, ty, w, h) == 0 &&
                       PanelMask(tx, ty + th - 1, w, h) == 0 && PanelMask(tx + tw - 1, ty + th - 1, w, h) == 0;
    m_view->m_text_view->m_backdrop_color = solid ? kPanelColour : -1;
    std::vector<std::array<int, 4>> pieces;
    if (solid)
        pieces = {{0, 0, w, ty}, {0, ty + th, w, h - ty - th}, {0, ty, tx, th}, {tx + tw, ty, w - tx - tw, th}};
    else
        pieces = {{0, 0, w, h}};
    for (const auto& p : pieces) {
        OClip* piece = MakePanelPiece(w, h, p[0], p[1], p[2], p[3]);
        if (!piece)
            continue;
        piece->m_pos[0] += kPanelX;
        piece->m_pos[1] += kPanelY;
        piece->m_pos[2] = kPanelDepth;
        AddClip(piece);
        m_panel.push_back(piece);
    }
}

void AManualWnd::RemovePanel()
{
    for (OClip* piece : m_panel)
        RemoveClip(piece, true);
    m_panel.clear();
}

AManualWnd::~AManualWnd()
{
    delete m_view;
    m_view = nullptr;
}

bool AManualWnd::Build()
{
    const OClip* glyph = g_bubble_fonts[kButtonFont][0];
    const int glyph_height = glyph ? glyph->m_height : 0;
    m_ok_button = new CBubleButton(this, g_bubble_fonts[kButtonFont], 36, g_letter_bubble_clip);
    m_ok_button->SetText("Play", 0, 0, -10, Spacing(kButtonFont, 0.8));
    m_ok_button->MoveTo((m_view_width - m_ok_button->GetWidth()) / 2, m_view_height - 30 - glyph_height, -10);
    UseDialogFrame(0);
    AFramedWnd::Build();
    SetTitle("Help", kTitleFont);
    SortByDepth();
    return true;
}

void AManualWnd::OnOk()
{
    Close(0);
}

void AManualWnd::OnCancel()
{
    Close(1);
}

void AManualWnd::Show(OEngine** current_slot)
{
    AddPanel();
    m_view->RestoreText();
    m_view->ScrollTo(0);
    AFramedWnd::Show(current_slot);
}

void AManualWnd::Close(int result)
{
    AFramedWnd::Close(result);
    m_view->ReleaseText();
    RemovePanel();
}

void AManualWnd::Tick(int elapsed_ms)
{
    AFramedWnd::Tick(elapsed_ms);
    m_view->Update();
    // The game screen below is drawn again when the help closes.
    if (g_battle_field)
        g_battle_field->m_present = true;
}

OClipControl* AManualWnd::OnLButtonDown(int x, int y)
{
    OClipControl* control = OEngine::OnLButtonDown(x, y);
    m_view->OnButtonDown(control);
    return control;
}

OClipControl* AManualWnd::OnLButtonUp(int x, int y)
{
    OClipControl* control = AFramedWnd::OnLButtonUp(x, y);
    m_view->OnButtonUp();
    return control;
}

void AManualWnd::OnClick(void* source)
{
    AFramedWnd::OnClick(source);
    // A completed click on an arrow is one more scroll step, on the slider one more drag step.
    for (OClipControl* control :
         {static_cast<OClipControl*>(m_view->m_up), static_cast<OClipControl*>(m_view->m_down),
          static_cast<OClipControl*>(m_view->m_slider)}) {
        if (source && source == control) {
            m_view->OnButtonDown(control);
            m_view->Update();
            m_view->OnButtonUp();
        }
    }
}

int AManualWnd::OnKeyDown(int key, int modifiers)
{
    switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_RETURN:
    case VK_SPACE:
    case VK_ESCAPE:
        // Enter plays on and Esc closes, as on every dialog; the arrows do not scroll.
        return AFramedWnd::OnKeyDown(key, modifiers);
    default: m_view->OnKeyDown(key); return OEngine::OnKeyDown(key, modifiers);
    }
}

int AManualWnd::OnKeyUp(int key, int /*modifiers*/)
{
    m_view->OnKeyUp(key);
    return 0;
}
