/*
 * Edits one line of text drawn over a clip's frame. The text is rendered into one bitmap and the
 * caret into another, both members that are listed as layers so that they are drawn with the clip.
 * Input handlers change the text, caret or scroll position and then refresh the bitmaps through
 * RenderText and PlaceCaret. Clamp restores the index limits before they are used, and SetFocus
 * adds or removes the caret layer.
 */
#include "engine/OClipEdit.h"

#include <algorithm>

int g_caret_blink_ms = 0;

OClipEdit::OClipEdit() : m_style(g_text_style)
{
    m_text_bitmap.Create(1, 1);
    // Keyed on its own pixel: until the text is rendered it must not show as a dot on the frame.
    m_text_bitmap.SetColorKey(-1);
    m_caret_bitmap.Create(1, 1);
    ResetState();
    ResetText();
}

OClipEdit::~OClipEdit()
{
    // The bitmaps are members; the clip must not draw them any more.
    m_layers.clear();
}

void OClipEdit::ResetText()
{
    m_caret_shown = false;
    m_caret = 0;
    m_scroll = 0;
    m_max_length = 255;
    m_text.clear();
    m_text_rect = RECT{0, 0, 1, 1};
    m_layers.push_back(&m_text_bitmap);
}

bool OClipEdit::LoadFromFile(const char* path)
{
    const bool ok = OClip::LoadFromFile(path);
    m_text_rect.right = m_width;
    m_text_rect.bottom = m_height;
    // The text goes on top of the loaded frame again; with the caret marked as not shown, the next
    // SetFocus(true) adds its layer.
    m_layers.push_back(&m_text_bitmap);
    m_caret_shown = false;
    return ok;
}

void OClipEdit::CopyFrom(const OClip* source, int unused)
{
    OClip::CopyFrom(source, unused);
    // A copy that did not happen leaves the layers as they were.
    if (std::find(m_layers.begin(), m_layers.end(), &m_text_bitmap) == m_layers.end()) {
        m_layers.push_back(&m_text_bitmap);
        m_caret_shown = false;
    }
    m_text_rect.right = m_width;
    m_text_rect.bottom = m_height;
}

// The order matters: the caret is limited by the shortened text, and the scroll by the limited
// caret. For a text of 3 characters, caret 5 and scroll 4 both become 3, which keeps later substr
// and insert positions valid.
void OClipEdit::Clamp()
{
    if (static_cast<int>(m_text.size()) > kTextLimit)
        m_text.resize(kTextLimit);
    const int len = static_cast<int>(m_text.size());
    m_caret = std::clamp(m_caret, 0, len);
    m_scroll = std::clamp(m_scroll, 0, m_caret);
}

int OClipEdit::MeasureText(const std::string& text)
{
    if (text.empty())
        return 0;
    // The style is passed through the global, which another edit may have set to its own.
    g_text_style = m_style;
    int w = 0, h = 0;
    if (!m_text_bitmap.GetTextExtent(text.c_str(), &w, &h))
        return 0;
    return w;
}

int OClipEdit::GetCaretX()
{
    Clamp();
    if (m_caret <= m_scroll)
        return 0;
    return MeasureText(m_text.substr(m_scroll, m_caret - m_scroll));
}

void OClipEdit::RenderText()
{
    Clamp();
    const int w = std::max(1, m_text_rect.right - m_text_rect.left);
    const int h = std::max(1, m_text_rect.bottom - m_text_rect.top);
    m_text_bitmap.m_offset_x = m_text_rect.left;
    m_text_bitmap.m_offset_y = m_text_rect.top;
    m_text_bitmap.Create(w, h, m_style.m_background_color);
    g_text_style = m_style;
    const std::string shown = m_text.substr(m_scroll);
    if (!shown.empty())
        m_text_bitmap.TextOut(shown.c_str(), 0, 0);
    m_text_bitmap.m_color_key = m_style.m_background_color;
    m_force_redraw = true;
}

void OClipEdit::PlaceCaret()
{
    m_caret_bitmap.Create(2, std::max(1, m_style.m_size), m_style.m_text_color);
    m_caret_bitmap.m_color_key = m_style.m_background_color;
    m_caret_bitmap.m_offset_x = m_text_rect.left + (m_text.empty() ? 0 : GetCaretX());
    m_caret_bitmap.m_offset_y = m_text_rect.top + 3;
    m_force_redraw = true;
}

void OClipEdit::Update(int elapsed_ms)
{
    if (!m_caret_bitmap.HasPixels())
        return;
    g_caret_blink_ms += elapsed_ms;
    // Counting from 0 in steps of 16 ms, the colour flips on the 19th step, at 304 ms. In the
    // background phase the whole caret matches its colour key and so disappears.
    if (g_caret_blink_ms <= 300)
        return;
    g_caret_blink_ms = 0;
    m_caret_bitmap.m_fill_color = m_caret_bitmap.m_fill_color == m_style.m_text_color
                                      ? m_style.m_background_color
                                      : m_style.m_text_color;
    m_caret_bitmap.Fill(nullptr);
    m_caret_bitmap.m_color_key = m_style.m_background_color;
    m_force_redraw = true;
}

bool OClipEdit::OnMouseMove(int x, int y, bool button_held)
{
    if (!button_held && m_Visible && InRect(x, y)) {
        if (m_group_count > 2)
            SetLook(2);
        return true;
    }
    SetLook(0);
    return false;
}

bool OClipEdit::OnMouseDown(int x, int y)
{
    if (m_Visible && InRect(x, y)) {
        SetFocus(true);
        SetFrame(0, m_group_count < 2 ? m_cGroup : 1);
        return true;
    }
    SetFocus(false);
    SetFrame(0, m_cGroup);
    return false;
}

// The caret must stay the last layer while it is shown, because losing focus pops the back entry.
// Each SetFocus(true), even a repeated one, returns caret and scroll to the start of the text.
void OClipEdit::SetFocus(bool on)
{
    m_focused = on;
    if (on) {
        if (!m_caret_shown)
            m_layers.push_back(&m_caret_bitmap);
        m_caret = 0;
        m_scroll = 0;
        m_caret_shown = true;
        RenderText();
        PlaceCaret();
    } else if (m_caret_shown) {
        if (!m_layers.empty())
            m_layers.pop_back();
        m_caret_shown = false;
    }
}

void OClipEdit::ScrollToCaret()
{
    // Starting from 0 lets the view move back after a deletion. With 10-pixel characters, a box
    // width of 50 and caret 8, the loop ends at scroll 3 and the step back leaves 2.
    m_scroll = 0;
    while (m_scroll < m_caret && GetCaretX() > BoxWidth())
        ++m_scroll;
    if (m_scroll > 0)
        --m_scroll;
}

int OClipEdit::OnKeyDown(int key, int)
{
    Clamp();
    const int len = static_cast<int>(m_text.size());
    switch (key) {
    case 0x25:  // Left
        if (m_caret > 0) {
            // A caret at the left edge of the view takes the view along. As the caret is above 0
            // here, the equal scroll is too and cannot become negative.
            if (m_caret == m_scroll) {
                --m_scroll;
                RenderText();
            }
            --m_caret;
            PlaceCaret();
        }
        break;
    case 0x27:  // Right
        if (m_caret < len) {
            if (GetCaretX() > BoxWidth()) {
                ++m_scroll;
                RenderText();
            }
            ++m_caret;
            PlaceCaret();
        }
        break;
    case 0x2E:  // Delete
        if (m_caret < len) {
            m_text.erase(static_cast<size_t>(m_caret), 1);
            // The text before the caret is unchanged, so the caret bitmap can stay where it is.
            RenderText();
        }
        break;
    case 0x24:  // Home
        m_caret = 0;
        m_scroll = 0;
        RenderText();
        PlaceCaret();
        break;
    case 0x23:  // End
        m_caret = len;
        ScrollToCaret();
        RenderText();
        PlaceCaret();
        break;
    default: break;
    }
    return 0;
}

void OClipEdit::OnChar(char ch, int)
{
    Clamp();
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == 8) {
        if (!m_text.empty() && m_caret > 0) {
            m_text.erase(static_cast<size_t>(m_caret - 1), 1);
            --m_caret;
            ScrollToCaret();
        }
    } else if (c >= 32 && c <= 127) {
        // At the limit the new character is dropped; existing text is not cut to make room.
        const int limit = std::min(m_max_length, kTextLimit);
        if (static_cast<int>(m_text.size()) < limit) {
            m_text.insert(m_text.begin() + m_caret, static_cast<char>(c));
            ++m_caret;
            if (GetCaretX() > BoxWidth())
                ++m_scroll;
        }
    }
    RenderText();
    PlaceCaret();
}
