/*
 * Builds a scroll box from copies of the given clips and reduces presses, keys and cursor movement
 * to one number, m_position, counted in lines or pixels by mode. Arrows and slider presses only
 * record state in m_held and m_dragging, which Update acts on, while paging scrolls at once
 * through ScrollTo. The slider's place is derived from the position, except during a drag, when
 * the position is derived from the slider. With a null engine the parts are still built, but they
 * are not registered and the cursor cannot be read.
 */
#include "text/ATextBox.h"

#include "engine/OClipButton.h"
#include "engine/OEngine.h"
#include "engine/OWindow.h"
#include "text/AScrollText.h"
#include "text/OwnedParts.h"

#include <algorithm>
#include <utility>

namespace {

void Place(OClip* clip, double x, double y, double z)
{
    clip->m_pos[0] = x;
    clip->m_pos[1] = y;
    clip->m_pos[2] = z;
}

}  // namespace

ATextBox::ATextBox(OEngine* engine, int x, int y, int z, int width, const OClip* up, const OClip* down,
                   const OClip* slider, const OClip* track, const OClip* background, std::string text,
                   const TextStyle* style, int alignment, bool shadow, int shadow_color, int margin_top,
                   int margin_left, int margin_bottom, int margin_right, bool buttons_outside)
    : m_engine(engine), m_x(x), m_y(y), m_z(z), m_width(width), m_margin_top(margin_top),
      m_margin_left(margin_left), m_margin_bottom(margin_bottom), m_margin_right(margin_right)
{
    m_track = new OClip(nullptr);
    m_track->CopyFrom(track, 0);
    m_up = new OClipButton();
    m_up->CopyFrom(up, 0);
    m_down = new OClipButton();
    m_down->CopyFrom(down, 0);
    m_slider = new OClipButton();
    m_slider->CopyFrom(slider, 0);
    if (background) {
        m_background = new OClip(nullptr);
        m_background->CopyFrom(background, 0);
    }

    // The track sets the layout of the rest. With a track 200 high and buttons 16 high, inside
    // buttons give a box height of 200 and a down button at y + 184; outside ones give 232 and y +
    // 216. The zeros passed for the down and up buttons are placeholders that the loop below
    // overwrites.
    const double track_x = x + width - m_track->m_width - 1;
    if (!buttons_outside) {
        Place(m_track, track_x, y, z + 1);
        Place(m_down, 0, m_track->m_pos[1] + m_track->m_height - m_down->m_height, 0);
        m_height = m_track->m_height;
    } else {
        Place(m_track, track_x, y + m_up->m_height, z + 1);
        Place(m_down, 0, m_track->m_pos[1] + m_track->m_height, 0);
        m_height = m_up->m_height + m_track->m_height + m_down->m_height;
    }
    Place(m_up, 0, y, 0);
    // Centres each part on the track: a 12 wide slider on a 16 wide track starts 2 to the right of
    // track_x.
    for (OClipButton* b : {m_up, m_down, m_slider}) {
        b->m_pos[0] = track_x + (m_track->m_width - b->m_width) / 2;
        b->m_pos[2] = z - 1;
    }
    m_slider->m_pos[1] = m_up->m_pos[1] + m_up->m_height;
    if (m_background)
        Place(m_background, x, y, z);

    // The view's height comes from m_height, so this must follow the choice of button layout
    // above.
    m_text_view = new AScrollText(style, x + margin_left, y + margin_top,
                                  width - m_track->m_width - margin_left - margin_right,
                                  m_height - margin_top - margin_bottom, std::string(), alignment, shadow,
                                  shadow_color);
    m_text_view->m_pos[2] = z - 1;
    m_text_view->m_shadow = shadow;
    // Without a given style the view's own one is passed back in, so that shadow_color is applied
    // either way.
    m_text_view->SetStyle(style ? *style : m_text_view->m_style, shadow_color);
    m_text_view->SetText(std::move(text), alignment, false);
    // SetText only lays the lines out; this makes the first drawing.
    m_text_view->Render(0, false);

    m_position = 0;
    m_dragging = false;
    m_held = 0;
    m_pixel_mode = false;
    if (m_engine) {
        m_engine->AddClip(m_track);
        m_engine->AddControl(m_up);
        m_engine->AddControl(m_down);
        m_engine->AddClip(m_text_view);
        m_engine->AddControl(m_slider);
        if (m_background)
            m_engine->AddClip(m_background);
        // Sorting comes last, once every part has its depth and is in the engine's lists.
        m_engine->SortByDepth();
    }
    m_step = 5;
}

// Reads the engine's clip list, so a non-null engine must outlive the box. A missing background or
// engine is handled by the discard functions.
ATextBox::~ATextBox()
{
    DiscardClip(m_engine, m_track);
    DiscardControl(m_engine, m_up);
    DiscardControl(m_engine, m_down);
    DiscardClip(m_engine, m_text_view);
    DiscardControl(m_engine, m_slider);
    DiscardClip(m_engine, m_background);
}

// The style goes in before the text because words are measured in it during layout. The new text
// starts from its top, and ScrollTo also does the drawing.
void ATextBox::SetText(std::string text, int alignment, const TextStyle* style, bool shadow, int shadow_color)
{
    m_text_view->ClearLines();
    m_text_view->SetStyle(style ? *style : m_text_view->m_style, shadow_color);
    m_text_view->m_shadow = shadow;
    m_text_view->SetText(std::move(text), alignment, false);
    ScrollTo(0);
}

int ATextBox::Top() const
{
    return static_cast<int>(m_up->m_pos[1] + m_up->m_height);
}

// With Top at 16, the down button at 184 and a slider 20 high, the travel is 184 - 16 - 20 = 148.
int ATextBox::Range() const
{
    return static_cast<int>(m_down->m_pos[1] - Top() - m_slider->m_height);
}

int ATextBox::Limit() const
{
    if (m_pixel_mode)
        return std::max(0, m_text_view->TextHeight() - m_text_view->m_height);
    return static_cast<int>(m_text_view->m_lines.size()) - m_text_view->CountVisibleLines(0);
}

// In line mode the page is counted from the present position, so its size can change with the
// heights of the lines shown there.
int ATextBox::Page() const
{
    if (m_pixel_mode)
        return m_text_view->m_height;
    return m_text_view->CountVisibleLines(m_position);
}

// A limit of 0 means there is nothing to scroll; dividing by 1 instead then leaves the slider at
// the top. With a travel of 148 and a limit of 30, position 10 puts it 49 below Top.
void ATextBox::PlaceSlider(int position)
{
    const int limit = Limit();
    const double d = limit != 0 ? limit : 1;
    m_slider->m_pos[1] = Top() + static_cast<int>(Range() * (position / d));
    m_slider->m_pos[2] = m_z - 2;
}

// Inverse of PlaceSlider: 74 down a travel of 148 with a limit of 30 gives 15. The division is
// done in double, since an integer one would give 0 everywhere but at the end.
int ATextBox::PositionFromSlider() const
{
    const int range = Range();
    if (range <= 0)
        return m_position;
    const int limit = Limit();
    const int offset = static_cast<int>(m_slider->m_pos[1] - Top());
    const int p = static_cast<int>(limit * (static_cast<double>(offset) / range));
    return std::max(0, std::min(p, limit));
}

void ATextBox::ScrollTo(int position)
{
    position = std::max(position, 0);
    position = std::min(position, Limit());
    m_position = position;
    PlaceSlider(position);
    m_text_view->FillBackground();
    m_text_view->Render(m_position, m_pixel_mode);
}

// The outputs are left untouched on failure, so callers must test the result before using them.
bool ATextBox::CursorInView(int* x, int* y) const
{
    if (!m_engine || !m_engine->m_window)
        return false;
    m_engine->m_window->GetCursorPos(x, y);
    *x -= m_engine->m_view_x;
    *y -= m_engine->m_view_y;
    return true;
}

// Expected once per frame, as a held arrow moves m_step lines or pixels per call and a drag is
// followed only here.
void ATextBox::Update()
{
    int cx = 0, cy = 0;
    if (!m_dragging) {
        PlaceSlider(m_position);
    } else if (Range() > 0 && CursorInView(&cx, &cy)) {
        // The slider follows the cursor only while it stays in a band around the track.
        const double sx = m_slider->m_pos[0];
        // With a box 300 wide and a slider 16 wide at x 293, the band runs from 143 to 325.
        // Outside it the slider stays where it was, and the drag goes on when the cursor returns.
        if (cx >= sx - m_width / 2 && cx <= sx + 2 * m_slider->m_width) {
            const double low = m_up->m_pos[1] + m_up->m_height;
            const double high = m_down->m_pos[1] - m_slider->m_height;
            m_slider->m_pos[1] = static_cast<int>(std::max(low, std::min<double>(cy, high)));
            m_slider->m_pos[2] = m_z - 2;
            // Redraws only when the movement reaches another position, not for every pixel the
            // cursor moves.
            const int position = PositionFromSlider();
            if (position != m_position)
                ScrollTo(position);
        }
    }
    if (m_held == 1)
        ScrollTo(m_position - m_step);
    else if (m_held == 2)
        ScrollTo(m_position + m_step);
}

void ATextBox::OnKeyDown(int key)
{
    switch (key) {
    case 0x26: m_held = 1; break;
    case 0x28: m_held = 2; break;
    case 0x22: ScrollTo(m_position + Page()); break;
    case 0x21: ScrollTo(m_position - Page()); break;
    default: break;
    }
}

// The key is not looked at: any release ends the arrow scrolling, even when a screen button
// started it.
void ATextBox::OnKeyUp(int)
{
    m_held = 0;
}

void ATextBox::OnButtonDown(OClipControl* control)
{
    if (control && control == m_slider) {
        m_dragging = true;
        return;
    }
    if (control && control == m_down) {
        m_held = 2;
        return;
    }
    if (control && control == m_up) {
        m_held = 1;
        return;
    }
    // A press in the track's column pages towards it; the band right of the slider widens
    // the target.
    int cx = 0, cy = 0;
    if (!CursorInView(&cx, &cy))
        return;
    // The column spans the slider's width plus 20, between the two arrow buttons. Presses on the
    // slider itself have already returned above, so comparing with its upper edge is enough to
    // choose the direction.
    const double sx = m_slider->m_pos[0];
    if (cx >= sx && cx <= sx + m_slider->m_width + 20 && cy >= m_up->m_pos[1] + m_up->m_height &&
        cy < m_down->m_pos[1]) {
        if (cy > m_slider->m_pos[1])
            ScrollTo(m_position + Page());
        else
            ScrollTo(m_position - Page());
    }
}

// The slider's spot decides the final position. It is already clamped, so the view is drawn
// directly without ScrollTo.
void ATextBox::OnButtonUp()
{
    if (m_dragging) {
        m_position = PositionFromSlider();
        m_dragging = false;
        m_text_view->FillBackground();
        m_text_view->Render(m_position, m_pixel_mode);
    }
    m_held = 0;
}
