#include "engine/OEngine.h"

#include "engine/OClipControl.h"
#include "engine/OWindow.h"
#include "engine/Rect.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

OEngine* g_current_screen = nullptr;

namespace {

// One rounding for every pixel position of a clip, for drawing and for the recorded
// rectangles alike, so that what is cleared is exactly what was drawn. The position is
// rounded before the layer's offset is added: rounding the sum could put two layers of
// one clip a pixel apart from each other.
inline int PixelPos(double pos, int offset)
{
    return static_cast<int>(std::floor(pos)) + offset;
}

inline int BitmapWidth(const OBitmap* b)
{
    return b->GetWidth();
}

inline int BitmapHeight(const OBitmap* b)
{
    return b->GetHeight();
}

inline OBitmap* Layer0(const OClip* clip)
{
    return clip->m_layers.empty() ? nullptr : clip->m_layers[0];
}

// Strict overlap: rectangles that only touch do not overlap.
inline bool Overlaps(const RECT& a, const RECT& b)
{
    return a.top < b.bottom && b.left < a.right && b.top < a.bottom && a.left < b.right;
}

inline RECT Intersect(const RECT& a, const RECT& b)
{
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

inline bool IsEmpty(const RECT& r)
{
    return r.left >= r.right || r.top >= r.bottom;
}

int FrameIdentity(const OClip* clip)
{
    if (clip->m_frames.empty() && !clip->m_groups.empty()) {
        int g = clip->m_cGroup;
        int f = (g >= 0 && g < static_cast<int>(clip->m_groups.size())) ? clip->m_groups[g]->m_cFrame : 0;
        return g * 1000 + f;
    }
    return clip->m_cFrame;
}

bool HasContent(const OClip* clip)
{
    return clip && (!clip->m_frames.empty() || !clip->m_groups.empty());
}

// The fractional position for a subpixel drawing whose whole pixel is px, kept below
// px + 1 so that the drawing rounds it down to px as well.
inline double SubpixelPos(double pos, int px)
{
    const double v = px + (pos - std::floor(pos));
    return v < px + 1.0 ? v : std::nextafter(px + 1.0, static_cast<double>(px));
}

// Draws one layer of a clip, clipped to d when given.
void DrawLayer(OBitmap* target, const OClip* clip, const OBitmap* layer, const RECT* d)
{
    const int px = PixelPos(clip->m_pos[0], layer->m_offset_x);
    const int py = PixelPos(clip->m_pos[1], layer->m_offset_y);
    RECT src{0, 0, BitmapWidth(layer), BitmapHeight(layer)};
    if (d) {
        RECT l{px, py, px + src.right, py + src.bottom};
        if (!Overlaps(l, *d))
            return;
        RECT j = Intersect(l, *d);
        src = RECT{j.left - px, j.top - py, j.right - px, j.bottom - py};
    }
    if (clip->m_subpixel)
        target->DrawSubpixel(layer, SubpixelPos(clip->m_pos[0], px), SubpixelPos(clip->m_pos[1], py), &src);
    else
        target->Draw(layer, px, py, &src);
}

}  // namespace

OEngine::OEngine(OWindow* window, int x, int y, int width, int height)
{
    ResetFields();
    m_window = window;
    SetViewport(x, y, width, height);
}

OEngine::~OEngine()
{
    delete m_back_buffer;
    m_back_buffer = nullptr;
    RemoveAll(true);
}

void OEngine::ResetFields()
{
    m_skip_draw = false;
    m_window = nullptr;
    m_redraw_mode = kRedrawAll;
    m_button_down = false;
    m_view_x = m_view_y = m_view_width = m_view_height = 0;
    m_back_buffer = nullptr;
    m_parent = nullptr;
    m_current_slot = nullptr;
    m_present = true;
    m_background_color = 0;
}

bool OEngine::SetViewport(int x, int y, int width, int height)
{
    m_view_x = x;
    m_view_y = y;
    m_view_width = width;
    m_view_height = height;
    if (m_back_buffer) {
        delete m_back_buffer;
        m_back_buffer = new OBitmap(width, height, nullptr);
    }
    return true;
}

void OEngine::AddClip(OClip* clip)
{
    if (!HasContent(clip))
        return;
    clip->m_drawn_visible = false;
    m_clips.push_back(clip);
}

void OEngine::AddControl(OClipControl* control)
{
    if (!HasContent(control))
        return;
    control->m_drawn_visible = false;
    m_clips.push_back(control);
    m_controls.push_back(control);
}

void OEngine::RemoveClip(OClip* clip, bool delete_clip)
{
    auto it = std::find(m_clips.begin(), m_clips.end(), clip);
    if (it == m_clips.end())
        return;
    InvalidateClip(clip);
    EraseClipAt(static_cast<size_t>(it - m_clips.begin()), delete_clip);
}

void OEngine::EraseClipAt(size_t index, bool delete_clip)
{
    OClip* clip = m_clips[index];
    m_clips.erase(m_clips.begin() + static_cast<std::ptrdiff_t>(index));
    if (m_ticking) {
        if (clip == m_tick_clip)
            m_tick_clip_removed = true;
        else if (index < m_tick_index)
            --m_tick_index;
    }
    if (delete_clip) {
        // A deleted control must not stay behind in the input list.
        DropControl(clip);
        delete clip;
    }
}

void OEngine::DropControl(OClip* clip)
{
    auto it = std::find(m_controls.begin(), m_controls.end(), clip);
    if (it != m_controls.end())
        m_controls.erase(it);
}

void OEngine::RemoveControl(OClipControl* control, bool delete_clip)
{
    RemoveClip(control, delete_clip);
    DropControl(control);
}

void OEngine::RemoveAll(bool delete_clips)
{
    m_controls.clear();
    std::vector<OClip*> clips;
    clips.swap(m_clips);
    if (m_ticking) {
        m_tick_clip_removed = true;
        m_tick_index = 0;
    }
    if (delete_clips)
        for (OClip* c : clips)
            delete c;
}

void OEngine::RemoveDeadClips(bool delete_clips)
{
    // One by one, so that a sweep made from a hook during Tick keeps the walk right.
    for (size_t i = 0; i < m_clips.size();) {
        OClip* c = m_clips[i];
        if (c->m_life != 0) {
            ++i;
            continue;
        }
        c->m_life = -1;
        InvalidateClip(c);
        EraseClipAt(i, delete_clips);
    }
}

void OEngine::SetClipVisible(OClip* clip, bool visible)
{
    if (clip)
        clip->m_Visible = visible;
}

void OEngine::SortByDepth()
{
    std::stable_sort(m_clips.begin(), m_clips.end(),
                     [](const OClip* a, const OClip* b) { return a->m_pos[2] > b->m_pos[2]; });
}

double OEngine::FrameSteps(int elapsed_ms) const
{
    const int interval = m_window ? m_window->GetFrameInterval() : m_frame_interval;
    if (interval <= 0 || elapsed_ms <= 0)
        return 0.0;
    return std::min(5.0, static_cast<double>(elapsed_ms / interval));
}

bool OEngine::TickLost(OClip* clip) const
{
    return m_tick_clip_removed || m_tick_clip != clip;
}

void OEngine::Tick(int elapsed_ms)
{
    const double steps = FrameSteps(elapsed_ms);
    m_ticking = true;
    m_tick_index = 0;
    while (m_tick_index < m_clips.size()) {
        OClip* clip = m_clips[m_tick_index];
        m_tick_clip = clip;
        m_tick_clip_removed = false;

        PointSpeed reached;
        const int moved = clip->Move(steps, &reached);
        if (moved == kClipReachedWaypoint) {
            clip->OnWaypoint(reached);
            if (!TickLost(clip))
                OnClipWaypoint(clip, reached);
        } else if (moved == kClipReachedPathEnd) {
            clip->OnPathEnd(reached);
            if (!TickLost(clip))
                OnClipPathEnd(clip, reached);
            if (!TickLost(clip)) {
                clip->m_vel[0] = 0;
                clip->m_vel[1] = 0;
            }
        }

        if (!TickLost(clip)) {
            clip->Update(elapsed_ms);
            if (!TickLost(clip) && clip->m_life == 0) {
                OnClipRemoved(clip);
                if (!TickLost(clip))
                    clip->OnExpire();
                if (!TickLost(clip))
                    RemoveClip(clip, true);
            }
        }
        // A clip removed during its own turn leaves its place to the next one.
        if (!m_tick_clip_removed)
            ++m_tick_index;
    }
    m_ticking = false;
    m_tick_clip = nullptr;

    if (m_skip_draw) {
        m_skip_draw = false;
        return;
    }
    if (m_redraw_mode == kRedrawAll)
        RedrawAll();
    else if (m_redraw_mode == kRedrawDirty)
        RedrawDirty();
}

void OEngine::RedrawAll()
{
    if (!m_back_buffer || !m_window)
        return;
    m_back_buffer->m_fill_color = m_background_color;
    m_back_buffer->Fill(nullptr);
    for (OClip* clip : m_clips) {
        OBitmap* l0 = Layer0(clip);
        if (l0) {
            clip->m_new_x = clip->m_drawn_x = PixelPos(clip->m_pos[0], l0->m_offset_x);
            clip->m_new_y = clip->m_drawn_y = PixelPos(clip->m_pos[1], l0->m_offset_y);
            clip->m_new_width = clip->m_drawn_width = BitmapWidth(l0);
            clip->m_new_height = clip->m_drawn_height = BitmapHeight(l0);
        }
        clip->m_drawn_transparency = clip->m_transparency;
        // Recorded as well, so that the first dirty pass after a full redraw clears the
        // area that was just drawn.
        clip->m_drawn_visible = clip->m_Visible;
        clip->m_drawn_frame_id = FrameIdentity(clip);
        if (!clip->m_Visible)
            continue;
        for (OBitmap* layer : clip->m_layers)
            if (layer)
                DrawLayer(m_back_buffer, clip, layer, nullptr);
    }
    m_dirty_rects.clear();
    if (m_present)
        m_window->BlitToWindow(m_back_buffer, m_view_x, m_view_y, nullptr);
}

void OEngine::MergeDirtyRect(RECT r)
{
    // One pass that keeps the entries r does not overlap, in order, and drops the others.
    // The four tests are combined without branches: whether a far-apart rectangle fails
    // on its first or its third edge is a coin toss to the branch predictor.
    size_t keep = 0;
    for (size_t k = 0; k < m_dirty_rects.size(); ++k) {
        const RECT e = m_dirty_rects[k];
        const bool overlaps = (r.top < e.bottom) & (e.left < r.right) & (e.top < r.bottom) & (r.left < e.right);
        if (overlaps)
            r = RECT{std::min(r.left, e.left), std::min(r.top, e.top), std::max(r.right, e.right),
                     std::max(r.bottom, e.bottom)};
        else
            m_dirty_rects[keep++] = e;
    }
    m_dirty_rects.resize(keep);
    if (!IsEmpty(r))
        m_dirty_rects.push_back(r);
}

void OEngine::InvalidateClip(OClip* clip)
{
    // The area last drawn and the area the clip covers now, both with the drawing's
    // rounding, so that nothing the clip left behind stays on the screen.
    OBitmap* l0 = Layer0(clip);
    const int ox = l0 ? l0->m_offset_x : 0;
    const int oy = l0 ? l0->m_offset_y : 0;
    const int cx = PixelPos(clip->m_pos[0], ox);
    const int cy = PixelPos(clip->m_pos[1], oy);
    const int cw = l0 ? std::max(BitmapWidth(l0), clip->m_width) : clip->m_width;
    const int ch = l0 ? std::max(BitmapHeight(l0), clip->m_height) : clip->m_height;
    RECT r{std::min(clip->m_drawn_x, cx), std::min(clip->m_drawn_y, cy),
           std::max(clip->m_drawn_x + clip->m_drawn_width, cx + cw),
           std::max(clip->m_drawn_y + clip->m_drawn_height, cy + ch)};
    m_dirty_rects.push_back(r);
}

void OEngine::CollectDirtyRects(OClip* clip)
{
    OBitmap* l0 = Layer0(clip);
    if (!l0)
        return;
    clip->m_new_x = PixelPos(clip->m_pos[0], l0->m_offset_x);
    clip->m_new_y = PixelPos(clip->m_pos[1], l0->m_offset_y);
    clip->m_new_width = BitmapWidth(l0);
    clip->m_new_height = BitmapHeight(l0);
    const int id = FrameIdentity(clip);
    const bool changed = clip->m_drawn_x != clip->m_new_x || clip->m_drawn_y != clip->m_new_y ||
                         clip->m_drawn_width != clip->m_new_width ||
                         clip->m_drawn_height != clip->m_new_height || id != clip->m_drawn_frame_id ||
                         clip->m_subpixel || clip->m_drawn_visible != clip->m_Visible || clip->m_force_redraw ||
                         clip->m_drawn_transparency != clip->m_transparency;
    if (changed) {
        if (clip->m_drawn_visible)
            MergeDirtyRect(RECT{clip->m_drawn_x, clip->m_drawn_y, clip->m_drawn_x + clip->m_drawn_width,
                                clip->m_drawn_y + clip->m_drawn_height});
        MergeDirtyRect(RECT{clip->m_new_x, clip->m_new_y, clip->m_new_x + clip->m_new_width,
                            clip->m_new_y + clip->m_new_height});
    }
    clip->m_drawn_x = clip->m_new_x;
    clip->m_drawn_y = clip->m_new_y;
    clip->m_drawn_width = clip->m_new_width;
    clip->m_drawn_height = clip->m_new_height;
    clip->m_drawn_visible = clip->m_Visible;
    clip->m_drawn_transparency = clip->m_transparency;
    clip->m_drawn_frame_id = id;
}

void OEngine::DrawClipsInto(const RECT& d)
{
    for (const DrawItem& item : m_draw_items) {
        if (!item.layered && !Overlaps(item.rect, d))
            continue;
        // Every layer is cut to d: drawing a layer whole could paint over clips in front
        // of it inside a rectangle that was already finished.
        for (OBitmap* layer : item.clip->m_layers)
            if (layer)
                DrawLayer(m_back_buffer, item.clip, layer, &d);
    }
}

void OEngine::RedrawDirty()
{
    if (!m_window) {
        // Nothing is ever drawn without a window; keeping the areas would only pile them up.
        m_dirty_rects.clear();
        return;
    }
    if (!m_back_buffer)
        return;
    for (OClip* clip : m_clips)
        CollectDirtyRects(clip);
    m_draw_items.clear();
    for (OClip* clip : m_clips) {
        if (!clip->m_Visible || !Layer0(clip))
            continue;
        const RECT c{clip->m_new_x, clip->m_new_y, clip->m_new_x + clip->m_new_width,
                     clip->m_new_y + clip->m_new_height};
        m_draw_items.push_back(DrawItem{c, clip, clip->m_layers.size() >= 2});
    }
    const RECT whole{0, 0, m_view_width, m_view_height};
    for (const RECT& d0 : m_dirty_rects) {
        if (!Overlaps(d0, whole))
            continue;
        const RECT d = Intersect(d0, whole);
        m_back_buffer->m_fill_color = m_background_color;
        m_back_buffer->Fill(&d);
        DrawClipsInto(d);
    }
    m_draw_items.clear();
    if (m_present) {
        for (const RECT& d0 : m_dirty_rects) {
            if (!Overlaps(d0, whole))
                continue;
            const RECT d = Intersect(d0, whole);
            m_window->BlitToWindow(m_back_buffer, m_view_x, m_view_y, &d);
        }
    }
    m_dirty_rects.clear();
}

// Stack and input ---------------------------------------------------------------------

OClipControl* OEngine::OnMouseMove(int x, int y)
{
    OClipControl* result = nullptr;
    const int rx = x - m_view_x, ry = y - m_view_y;
    for (size_t i = 0; i < m_controls.size(); ++i) {
        OClipControl* c = m_controls[i];
        if (c->m_Visible && c->OnMouseMove(rx, ry, m_button_down))
            result = c;
    }
    return result;
}

OClipControl* OEngine::OnLButtonDown(int x, int y)
{
    m_button_down = true;
    OClipControl* result = nullptr;
    const int rx = x - m_view_x, ry = y - m_view_y;
    for (size_t i = 0; i < m_controls.size(); ++i) {
        OClipControl* c = m_controls[i];
        if (c->m_Visible && c->OnMouseDown(rx, ry))
            result = c;
    }
    return result;
}

OClipControl* OEngine::OnLButtonUp(int x, int y)
{
    m_button_down = false;
    OClipControl* result = nullptr;
    OClipControl* clicked = nullptr;
    const int rx = x - m_view_x, ry = y - m_view_y;
    for (size_t i = 0; i < m_controls.size(); ++i) {
        OClipControl* c = m_controls[i];
        if (!c->m_Visible)
            continue;
        if (c->OnMouseUp(rx, ry)) {
            result = c;
            if (c->m_pressed) {
                clicked = c;
                break;
            }
        }
    }
    for (OClipControl* c : m_controls)
        c->m_pressed = false;
    if (clicked)
        OnClick(clicked);
    return result;
}

int OEngine::OnRButtonDown(int, int)
{
    return 0;
}

int OEngine::OnRButtonUp(int, int)
{
    return 0;
}

int OEngine::OnKeyDown(int key, int modifiers)
{
    const bool shift = (modifiers & 1) != 0;
    const bool ctrl = (modifiers & 2) != 0;
    if (key == 9) {
        const size_t n = m_controls.size();
        for (size_t i = 0; i < n && i < m_controls.size(); ++i) {
            if (!m_controls[i]->m_focused)
                continue;
            m_controls[i]->SetFocus(false);
            const size_t next = (i + 1) % m_controls.size();
            m_controls[next]->SetFocus(true);
            if (next <= i)
                break;  // wrapped round to the front
            i = next;
        }
        return 0;
    }
    if ((key == 0x56 && ctrl) || ((key == 0x2D || key == 0x60) && shift)) {
        char buffer[101] = {0};
        if (m_window)
            m_window->GetClipboardText(buffer, 100);
        buffer[100] = 0;
        for (size_t i = 0; i < m_controls.size(); ++i) {
            if (!m_controls[i]->m_focused)
                continue;
            for (const char* p = buffer; *p && i < m_controls.size(); ++p)
                m_controls[i]->OnChar(*p, 0);
        }
        return 0;
    }
    for (size_t i = 0; i < m_controls.size(); ++i)
        if (m_controls[i]->m_focused)
            m_controls[i]->OnKeyDown(key, modifiers);
    return 0;
}

int OEngine::OnKeyUp(int, int)
{
    return 0;
}

void OEngine::OnChar(char ch, int modifiers)
{
    for (size_t i = 0; i < m_controls.size(); ++i)
        if (m_controls[i]->m_focused)
            m_controls[i]->OnChar(ch, modifiers);
}

void OEngine::OnClick(void*) {}
void OEngine::OnChildClosed(OEngine*, int) {}
void OEngine::OnClipRemoved(OClip*) {}
void OEngine::OnClipWaypoint(OClip*, PointSpeed) {}
void OEngine::OnClipPathEnd(OClip*, PointSpeed) {}

void OEngine::Show(OEngine** current_slot)
{
    delete m_back_buffer;
    m_back_buffer = new OBitmap(m_view_width, m_view_height, nullptr);
    m_skip_draw = false;
    if (!current_slot)
        return;
    // Showing the screen that is already on top must not make it its own parent.
    if (*current_slot != this) {
        m_current_slot = current_slot;
        m_parent = *current_slot;
        *current_slot = this;
        if (m_parent)
            m_parent->m_skip_draw = true;
    }
    SortByDepth();
    RedrawAll();
    if (m_window) {
        int cx = 0, cy = 0;
        m_window->GetCursorPos(&cx, &cy);
        OnMouseMove(cx, cy);
    }
}

void OEngine::Close(int result)
{
    delete m_back_buffer;
    m_back_buffer = nullptr;
    if (!m_parent || !m_current_slot)
        return;
    OEngine* parent = m_parent;
    *m_current_slot = parent;
    parent->RedrawAll();
    if (m_window) {
        int cx = 0, cy = 0;
        m_window->GetCursorPos(&cx, &cy);
        parent->OnMouseMove(cx, cy);
    }
    // The links go before the parent hears of it, so that the parent may show this
    // screen again from its hook.
    m_parent = nullptr;
    m_current_slot = nullptr;
    m_skip_draw = true;
    parent->OnChildClosed(this, result);
}

void OEngine::RedrawParents()
{
    if (!m_parent)
        return;
    m_parent->RedrawParents();
    m_parent->RedrawAll();
}
