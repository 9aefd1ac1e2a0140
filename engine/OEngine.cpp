#include "engine/OEngine.h"

#include "engine/OBitmapData.h"
#include "engine/OClipControl.h"
#include "engine/OWindow.h"
#include "engine/Rect.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>

OEngine* g_current_screen = nullptr;

namespace {

// What a piece of a dirty-rectangle pass costs beyond its pixels, in pixels: per row, and
// per piece (measured with many small moving clips).
constexpr int64_t kRowCost = 64;
constexpr int64_t kPieceCost = 256;
// Changes whose summed cost passes a full redraw's are looked at on a grid of coarse tiles
// first: when these cover this share of the screen (in tenths), all of it is redrawn.
constexpr int kCoarseTile = 32;
constexpr int64_t kDenseTenths = 6;
// The side of the cells that find the clips a dirty rectangle meets, and the number of
// dirty rectangles past which filing the clips by cells costs less than a walk through the
// clip list per rectangle (measured on the game screen, about 120 clips).
constexpr int kClipCell = 64;
constexpr size_t kPiecesForCells = 16;
// The most pixels the buffer that dirty pieces are drawn in holds (48 KB).
constexpr int64_t kPieceBufferPixels = 16384;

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

// The part of the screen that drawing the clip can change: its first layer's rectangle, cut
// to where the layer's mask shows at its alpha (a faint ball is mostly corners and a soft
// rim that draw nothing). A clip of several layers or at subpixel positions keeps the whole.
PixelRect ShownRect(const OClip* clip, const OBitmap* l0)
{
    const int x = PixelPos(clip->m_pos[0], l0->m_offset_x);
    const int y = PixelPos(clip->m_pos[1], l0->m_offset_y);
    const PixelRect whole{x, y, BitmapWidth(l0), BitmapHeight(l0)};
    if (clip->m_subpixel || clip->m_layers.size() >= 2 || !l0->GetAlphaMask())
        return whole;
    RECT b;
    if (!l0->VisibleBounds(l0->m_alpha, &b))
        return PixelRect{x, y, 0, 0};
    return PixelRect{x + b.left, y + b.top, b.right - b.left, b.bottom - b.top};
}

// Draws one layer of a clip, clipped to d when given, into a target whose top left corner
// lies at (ox, oy) of the screen; mask_opaque as OBitmap::Draw has it.
void DrawLayer(OBitmap* target, const OClip* clip, const OBitmap* layer, const RECT* d,
               bool mask_opaque = false, int ox = 0, int oy = 0)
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
        // Whole pixels taken off the position leave its fraction exactly as it was.
        target->DrawSubpixel(layer, SubpixelPos(clip->m_pos[0], px) - ox, SubpixelPos(clip->m_pos[1], py) - oy,
                             &src);
    else
        target->Draw(layer, px - ox, py - oy, &src, mask_opaque);
}

// The clip's picture replaces every pixel of d: one opaque layer over all of d, plain or
// with a mask that is opaque there (a framed screen's frame is, but for its rim).
bool CoversOpaquely(const OClip* clip, const RECT& d)
{
    const OBitmap* layer = Layer0(clip);
    if (!layer || clip->m_subpixel || layer->m_alpha != 0 || !layer->HasPixels() ||
        (layer->m_color_key >= 0 && layer->m_color_key <= 0xFFFFFF))
        return false;
    const int px = PixelPos(clip->m_pos[0], layer->m_offset_x);
    const int py = PixelPos(clip->m_pos[1], layer->m_offset_y);
    return layer->MaskOpaqueOver(RECT{d.left - px, d.top - py, d.right - px, d.bottom - py});
}

// A frame's sleep leaves the clips out of the processor's caches, and each lies elsewhere on
// the heap. Walking them one by one waits for one memory fetch after another; a tight sweep
// that only asks for them has nothing between its fetches, so many are under way at once.
// The compiler drops a loop whose only effect is __builtin_prefetch.
inline void Prefetch(const void* p)
{
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#else
    __builtin_prefetch(p);
#endif
}

// The first line is read, not prefetched: a prefetch that misses the address translation
// cache may be dropped, and a frame's sleep leaves that cold as well.
inline void PrefetchLines(const void* p, size_t bytes)
{
    const char* c = static_cast<const char*>(p);
    asm volatile("" : : "r"(*static_cast<const volatile char*>(c)));
    for (size_t off = 64; off < bytes; off += 64)
        Prefetch(c + off);
    Prefetch(c + bytes - 1);
}

// What Move and Update read of the clips. A prefetch never faults: one for a clip that a hook
// deletes before its turn costs nothing.
void PrefetchForTick(const std::vector<OClip*>& clips)
{
    for (const OClip* c : clips)
        PrefetchLines(c, sizeof(OClip));
}

// What UpdateDrawnState and an animation step read beyond the clips themselves: the first
// layer's bitmap, its data and pixel section, and a current group. Each sweep reads what the
// one before fetched.
void PrefetchForDrawnState(const std::vector<OClip*>& clips)
{
    for (const OClip* c : clips) {
        if (!c->m_layers.empty())
            Prefetch(c->m_layers.data());
        if (!c->m_groups.empty())
            Prefetch(c->m_groups.data() + (c->m_cGroup > 0 ? c->m_cGroup : 0));
    }
    for (const OClip* c : clips) {
        if (!c->m_layers.empty() && c->m_layers[0])
            PrefetchLines(c->m_layers[0], sizeof(OBitmap));
        const int g = c->m_cGroup;
        if (c->m_frames.empty() && g >= 0 && g < static_cast<int>(c->m_groups.size()))
            PrefetchLines(c->m_groups[size_t(g)], sizeof(OClip));
    }
    for (const OClip* c : clips) {
        const OBitmap* l0 = c->m_layers.empty() ? nullptr : c->m_layers[0];
        if (l0 && l0->m_data)
            PrefetchLines(l0->m_data, sizeof(OBitmapData));
    }
    for (const OClip* c : clips) {
        const OBitmap* l0 = c->m_layers.empty() ? nullptr : c->m_layers[0];
        if (l0 && l0->m_data && l0->m_data->m_dib)
            Prefetch(l0->m_data->m_dib);
    }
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
    ForgetDrawnPicture();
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
    m_dirty.SetBounds(width, height);
    m_redraw_due = true;
    if (m_back_buffer) {
        delete m_back_buffer;
        m_back_buffer = new OBitmap(width, height, nullptr);
        ForgetDrawnPicture();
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
    m_redraw_due = true;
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
    const auto deeper = [](const OClip* a, const OClip* b) { return a->m_pos[2] > b->m_pos[2]; };
    // Some screens ask every frame; a list in order already would come out of the sort as it
    // went in, at the price of a buffer and a merge.
    if (!std::is_sorted(m_clips.begin(), m_clips.end(), deeper))
        std::stable_sort(m_clips.begin(), m_clips.end(), deeper);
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
    // What the walk below and the redraw after it read, asked for up front: the current frame
    // that an animation step reads is the first layer's bitmap.
    PrefetchForTick(m_clips);
    PrefetchForDrawnState(m_clips);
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
    if (m_redraw_mode == kRedrawAll) {
        if (AnythingChanged())
            RedrawAll();
    } else if (m_redraw_mode == kRedrawDirty) {
        RedrawDirty();
    }
}

bool OEngine::AnythingChanged()
{
    if (!m_back_buffer || !m_window || m_redraw_due || m_drawn_background != m_background_color ||
        !m_dirty.Empty())
        return true;
    // The first change is enough: the full redraw brings every clip's drawn state up to date.
    for (OClip* clip : m_clips) {
        PixelRect old_rect, new_rect;
        if (UpdateDrawnState(clip, &old_rect, &new_rect) != 0)
            return true;
    }
    return false;
}

void OEngine::RedrawAll()
{
    if (!m_back_buffer || !m_window)
        return;
    BeforeDrawing();
    m_back_buffer->m_fill_color = m_background_color;
    m_back_buffer->Fill(nullptr);
    for (OClip* clip : m_clips) {
        OBitmap* l0 = Layer0(clip);
        if (l0) {
            const PixelRect r = ShownRect(clip, l0);
            clip->m_new_x = clip->m_drawn_x = r.x;
            clip->m_new_y = clip->m_drawn_y = r.y;
            clip->m_new_width = clip->m_drawn_width = r.w;
            clip->m_new_height = clip->m_drawn_height = r.h;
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
    m_dirty.Clear();
    m_redraw_due = false;
    m_window_has_picture = false;
    m_window_behind = !m_present;
    m_drawn_background = m_background_color;
    if (m_present)
        m_window->BlitToWindow(m_back_buffer, m_view_x, m_view_y, nullptr);
}

void OEngine::MergeDirtyRect(RECT r)
{
    m_dirty.Add(PixelRect{r.left, r.top, r.right - r.left, r.bottom - r.top});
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
    MergeDirtyRect(r);
}

void OEngine::CollectDirtyRects(OClip* clip)
{
    PixelRect old_rect, new_rect;
    switch (UpdateDrawnState(clip, &old_rect, &new_rect)) {
    case 2: m_dirty.Add(old_rect, new_rect); break;
    case 1: m_dirty.Add(new_rect); break;
    default: break;
    }
}

int OEngine::UpdateDrawnState(OClip* clip, PixelRect* old_rect, PixelRect* new_rect)
{
    OBitmap* l0 = Layer0(clip);
    if (!l0)
        return 0;
    const PixelRect shown = ShownRect(clip, l0);
    const int id = FrameIdentity(clip);
    const bool changed = clip->m_drawn_x != shown.x || clip->m_drawn_y != shown.y ||
                         clip->m_drawn_width != shown.w || clip->m_drawn_height != shown.h ||
                         id != clip->m_drawn_frame_id || clip->m_subpixel ||
                         clip->m_drawn_visible != clip->m_Visible || clip->m_force_redraw ||
                         clip->m_drawn_transparency != clip->m_transparency;
    // The new rectangle equals the drawn one between passes: an unchanged clip is not written,
    // so that its memory stays clean for the caches (most clips, every frame).
    if (!changed)
        return 0;
    clip->m_new_x = shown.x;
    clip->m_new_y = shown.y;
    clip->m_new_width = shown.w;
    clip->m_new_height = shown.h;
    *new_rect = shown;
    int result = 1;
    if (clip->m_drawn_visible) {
        *old_rect = PixelRect{clip->m_drawn_x, clip->m_drawn_y, clip->m_drawn_width, clip->m_drawn_height};
        result = 2;
    }
    clip->m_drawn_x = clip->m_new_x;
    clip->m_drawn_y = clip->m_new_y;
    clip->m_drawn_width = clip->m_new_width;
    clip->m_drawn_height = clip->m_new_height;
    clip->m_drawn_visible = clip->m_Visible;
    clip->m_drawn_transparency = clip->m_transparency;
    clip->m_drawn_frame_id = id;
    return result;
}

void OEngine::IndexDrawItems(bool with_cells, const RECT& reach)
{
    m_with_cells = with_cells;
    if (with_cells) {
        m_cell_cols = (m_view_width + kClipCell - 1) / kClipCell;
        m_cell_rows = (m_view_height + kClipCell - 1) / kClipCell;
        m_clip_cells.resize(size_t(m_cell_cols) * m_cell_rows);
        for (std::vector<uint32_t>& cell : m_clip_cells)
            cell.clear();
    }
    m_draw_items.clear();
    m_layered_items.clear();
    for (OClip* clip : m_clips) {
        if (!clip->m_Visible || !Layer0(clip))
            continue;
        const RECT c{clip->m_new_x, clip->m_new_y, clip->m_new_x + clip->m_new_width,
                     clip->m_new_y + clip->m_new_height};
        const bool layered = clip->m_layers.size() >= 2;
        // A lone layer away from every piece is never drawn: most clips, when little moves.
        if (!layered && !Overlaps(c, reach))
            continue;
        const uint32_t index = uint32_t(m_draw_items.size());
        m_draw_items.push_back(DrawItem{c, clip});
        if (layered) {
            // Other layers may reach beyond the first one's rectangle: met everywhere.
            m_layered_items.push_back(index);
            continue;
        }
        if (!with_cells)
            continue;
        const int x0 = std::max<int>(c.left, 0), y0 = std::max<int>(c.top, 0);
        const int x1 = std::min<int>(c.right, m_view_width), y1 = std::min<int>(c.bottom, m_view_height);
        if (x0 >= x1 || y0 >= y1)
            continue;
        for (int row = y0 / kClipCell; row <= (y1 - 1) / kClipCell; ++row)
            for (int col = x0 / kClipCell; col <= (x1 - 1) / kClipCell; ++col)
                m_clip_cells[size_t(row) * m_cell_cols + col].push_back(index);
    }
    if (with_cells) {
        m_item_seen.assign(m_draw_items.size(), 0);
        m_item_search = 0;
    }
}

void OEngine::DrawClipsInto(const RECT& d, OBitmap* target, int ox, int oy)
{
    // The clips near d, in list order.
    if (m_with_cells) {
        m_near_items = m_layered_items;
        ++m_item_search;
        for (int row = d.top / kClipCell; row <= (d.bottom - 1) / kClipCell; ++row)
            for (int col = d.left / kClipCell; col <= (d.right - 1) / kClipCell; ++col)
                for (uint32_t index : m_clip_cells[size_t(row) * m_cell_cols + col])
                    if (m_item_seen[index] != m_item_search) {
                        m_item_seen[index] = m_item_search;
                        if (Overlaps(m_draw_items[index].rect, d))
                            m_near_items.push_back(index);
                    }
        std::sort(m_near_items.begin(), m_near_items.end());
    } else {
        m_near_items.clear();
        for (uint32_t index = 0; index < m_draw_items.size(); ++index) {
            const DrawItem& item = m_draw_items[index];
            if (item.clip->m_layers.size() >= 2 || Overlaps(item.rect, d))
                m_near_items.push_back(index);
        }
    }
    // Whatever lies under an opaque picture that covers d is painted over: the drawing
    // starts with the frontmost such clip, without the fill.
    size_t first = m_near_items.size();
    while (first > 0 && !CoversOpaquely(m_draw_items[m_near_items[first - 1]].clip, d))
        --first;
    const bool covered = first > 0;
    if (covered) {
        --first;
    } else {
        const RECT f{d.left - ox, d.top - oy, d.right - ox, d.bottom - oy};
        target->Fill(&f);
    }
    for (size_t k = first; k < m_near_items.size(); ++k) {
        const DrawItem& item = m_draw_items[m_near_items[k]];
        const OClip* clip = item.clip;
        // Every layer is cut to d: drawing a layer whole could paint over clips in front
        // of it inside a rectangle that was already finished. A lone layer is cut to the
        // part of it that shows as well. The clip that covers d was found opaque there
        // already.
        const bool opaque = covered && k == first;
        if (clip->m_layers.size() == 1) {
            const RECT cut = Intersect(d, item.rect);
            DrawLayer(target, clip, clip->m_layers[0], &cut, opaque, ox, oy);
            continue;
        }
        for (size_t l = 0; l < clip->m_layers.size(); ++l)
            if (clip->m_layers[l])
                DrawLayer(target, clip, clip->m_layers[l], &d, opaque && l == 0, ox, oy);
    }
}

int64_t OEngine::CoarseArea()
{
    const int cols = (m_view_width + kCoarseTile - 1) / kCoarseTile;
    const int rows = (m_view_height + kCoarseTile - 1) / kCoarseTile;
    m_coarse_tiles.assign(size_t(cols) * rows, 0);
    int64_t tiles = 0;
    auto mark = [&](const PixelRect& r) {
        const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
        const int x1 = std::min(r.x + r.w, m_view_width), y1 = std::min(r.y + r.h, m_view_height);
        if (x0 >= x1 || y0 >= y1)
            return;
        for (int row = y0 / kCoarseTile; row <= (y1 - 1) / kCoarseTile; ++row)
            for (int col = x0 / kCoarseTile; col <= (x1 - 1) / kCoarseTile; ++col) {
                uint8_t& t = m_coarse_tiles[size_t(row) * cols + col];
                tiles += t == 0;
                t = 1;
            }
    };
    for (const PixelRect& r : m_dirty.Rects())
        mark(r);
    for (const Change& c : m_changes) {
        mark(c.old_rect);
        mark(c.new_rect);
    }
    return tiles * kCoarseTile * kCoarseTile;
}

int64_t OEngine::PieceCost(const PixelRect& r) const
{
    // Cut to the screen; each piece and each of its rows costs a call in every step from the
    // drawing to the display.
    const int64_t w = std::min(r.x + r.w, m_view_width) - std::max(r.x, 0);
    const int64_t h = std::min(r.y + r.h, m_view_height) - std::max(r.y, 0);
    if (w <= 0 || h <= 0)
        return 0;
    return w * h + kRowCost * h + kPieceCost;
}

OBitmap* OEngine::PieceBuffer(int width, int height)
{
    // One for every screen: only one draws at a time. It grows to the widest and tallest
    // pieces it has held, within a size that stays in the cache.
    static std::unique_ptr<OBitmap> buffer;
    const int w = std::max(width, buffer ? buffer->GetWidth() : 0);
    const int h = std::max(height, buffer ? buffer->GetHeight() : 0);
    if (buffer && w == buffer->GetWidth() && h == buffer->GetHeight())
        return buffer.get();
    if (int64_t(w) * h <= kPieceBufferPixels)
        buffer = std::make_unique<OBitmap>(w, h, nullptr);
    else if (int64_t(width) * height <= kPieceBufferPixels)
        buffer = std::make_unique<OBitmap>(width, height, nullptr);
    else
        return nullptr;
    return buffer->HasPixels() ? buffer.get() : nullptr;
}

OBitmap* OEngine::CurrentPicture()
{
    if (m_window_has_picture && m_back_buffer) {
        // The window holds what the screen last sent; a screen not wholly in the window is
        // drawn again as it is now.
        m_window_has_picture = false;
        if (!m_window || !m_window->ReadFromWindow(m_back_buffer, m_view_x, m_view_y)) {
            const bool present = m_present;
            m_present = false;
            RedrawAll();
            m_present = present;
        }
    }
    return m_back_buffer;
}

void OEngine::RedrawDirty()
{
    if (!m_window) {
        // Nothing is ever drawn without a window; keeping the areas would only pile them up.
        m_dirty.Clear();
        return;
    }
    if (!m_back_buffer)
        return;
    BeforeDrawing();
    // Pieces drawn without being sent go into the back buffer, which must hold the rest.
    if (!m_present)
        CurrentPicture();
    // The changes are gathered in a plain list first: their summed cost is an upper bound of
    // what drawing them piece by piece costs. When that passes a full redraw's and they are
    // spread over most of the screen, the pieces are not worth working out.
    const int64_t full_cost = PieceCost(PixelRect{0, 0, m_view_width, m_view_height});
    int64_t bound = 0;
    for (const PixelRect& r : m_dirty.Rects())
        bound += PieceCost(r);
    m_changes.clear();
    for (OClip* clip : m_clips) {
        PixelRect old_rect, new_rect;
        const int n = UpdateDrawnState(clip, &old_rect, &new_rect);
        if (n == 0)
            continue;
        // A clip that was not drawn before has no old rectangle.
        m_changes.push_back(Change{n == 2 ? old_rect : PixelRect{}, new_rect});
        bound += PieceCost(new_rect) + (n == 2 ? PieceCost(old_rect) : 0);
    }
    if (m_redraw_due || m_drawn_background != m_background_color ||
        (bound >= full_cost && CoarseArea() * 10 >= int64_t(m_view_width) * m_view_height * kDenseTenths)) {
        RedrawAll();
        return;
    }
    for (const Change& c : m_changes)
        m_dirty.Add(c.old_rect, c.new_rect);
    if (m_dirty.Empty())
        return;  // nothing changed: nothing is drawn or sent
    int64_t cost = 0;
    for (const PixelRect& r : m_dirty.Rects())
        cost += PieceCost(r);
    if (cost >= full_cost) {
        RedrawAll();
        return;
    }
    // Each piece is finished and copied while its pixels are at hand. A few pieces look
    // through the clip list each; filing the clips by cells pays only for many.
    RECT reach{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const PixelRect& p : m_dirty.Rects())
        reach = RECT{std::min(reach.left, p.x), std::min(reach.top, p.y), std::max(reach.right, p.x + p.w),
                     std::max(reach.bottom, p.y + p.h)};
    IndexDrawItems(m_dirty.Rects().size() > kPiecesForCells, reach);
    m_back_buffer->m_fill_color = m_background_color;
    for (const PixelRect& p : m_dirty.Rects()) {
        const RECT d{p.x, p.y, p.x + p.w, p.y + p.h};
        // A piece that is sent is drawn in a small buffer that stays in the processor's
        // cache, not in the back buffer, which then lags behind the window (see
        // CurrentPicture).
        OBitmap* piece = m_present && !m_window_behind ? PieceBuffer(p.w, p.h) : nullptr;
        if (piece) {
            piece->m_fill_color = m_background_color;
            DrawClipsInto(d, piece, d.left, d.top);
            const RECT r{0, 0, p.w, p.h};
            m_window->BlitToWindow(piece, m_view_x + d.left, m_view_y + d.top, &r);
            m_window_has_picture = true;
            continue;
        }
        DrawClipsInto(d, m_back_buffer, 0, 0);
        if (m_present)
            m_window->BlitToWindow(m_back_buffer, m_view_x, m_view_y, &d);
        else
            m_window_behind = true;
    }
    m_dirty.Clear();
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
void OEngine::OnDeactivate() {}
void OEngine::OnHidden() {}
void OEngine::BeforeDrawing() {}
void OEngine::OnClipRemoved(OClip*) {}
void OEngine::OnClipWaypoint(OClip*, PointSpeed) {}
void OEngine::OnClipPathEnd(OClip*, PointSpeed) {}

bool OEngine::IsCovered(OEngine* const* current_slot) const
{
    if (!current_slot || !*current_slot || *current_slot == this)
        return false;
    // Bounded by the number of links, should the chain ever loop.
    size_t links = 0;
    for (const OEngine* s = (*current_slot)->m_parent; s && links < kMaxStackDepth; s = s->m_parent, ++links)
        if (s == this)
            return true;
    return false;
}

void OEngine::Show(OEngine** current_slot)
{
    // A screen lower in the stack stays where it is: putting it on top as well would make the
    // stack a loop, and closing either copy would leave a closed screen current.
    if (IsCovered(current_slot))
        return;
    OBitmap* offered = nullptr;
    m_skip_draw = false;
    // Showing the screen that is already on top must not make it its own parent.
    if (current_slot && *current_slot != this) {
        m_current_slot = current_slot;
        m_parent = *current_slot;
        *current_slot = this;
        if (m_parent) {
            m_parent->m_skip_draw = true;
            m_parent->OnDeactivate();
            // The parent's picture under this screen shows what it is now, not a click's
            // animation it just dropped.
            m_parent->RedrawAll();
            // From now on the window holds that picture: a covered screen keeps no back
            // buffer, and it is drawn again when it is uncovered.
            offered = m_parent->m_back_buffer;
            m_parent->m_back_buffer = nullptr;
            m_parent->ForgetDrawnPicture();
        }
    }
    delete m_back_buffer;
    m_back_buffer = nullptr;
    ForgetDrawnPicture();
    TakeBackBuffer(offered);
    if (!current_slot)
        return;
    SortByDepth();
    RedrawAll();
    // Bounded by the depth of the stack, should the chain ever loop.
    size_t links = 0;
    for (OEngine* s = m_parent; s && links < kMaxStackDepth; s = s->m_parent, ++links)
        if (s->HiddenByScreensAbove())
            s->OnHidden();
    if (m_window) {
        int cx = 0, cy = 0;
        m_window->GetCursorPos(&cx, &cy);
        OnMouseMove(cx, cy);
    }
}

void OEngine::Close(int result)
{
    std::unique_ptr<OBitmap> picture(m_back_buffer);
    m_back_buffer = nullptr;
    ForgetDrawnPicture();
    OnDeactivate();
    if (!m_parent || !m_current_slot)
        return;
    if (*m_current_slot != this) {
        Unlink();
        return;
    }
    OEngine* parent = m_parent;
    *m_current_slot = parent;
    parent->TakeBackBuffer(picture.release());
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

void OEngine::Unlink()
{
    // A screen closed while covered leaves the stack without making its parent current: the
    // screen above it now stands on its parent, and the parent hears nothing.
    size_t links = 0;
    for (OEngine* s = *m_current_slot; s && links < kMaxStackDepth; s = s->m_parent, ++links) {
        if (s->m_parent == this) {
            s->m_parent = m_parent;
            break;
        }
    }
    m_parent = nullptr;
    m_current_slot = nullptr;
    m_skip_draw = true;
}

void OEngine::RedrawParents()
{
    if (!m_parent)
        return;
    m_parent->RedrawParents();
    if (m_parent->m_back_buffer) {
        m_parent->RedrawAll();
        return;
    }
    if (m_parent->HiddenByScreensAbove())
        return;
    // A covered screen partly in sight is drawn with a back buffer lent for the moment.
    m_parent->TakeBackBuffer(nullptr);
    m_parent->RedrawAll();
    delete m_parent->m_back_buffer;
    m_parent->m_back_buffer = nullptr;
}

OBitmap* OEngine::DrawPicture()
{
    if (!m_window)
        return nullptr;
    OBitmap* own = m_back_buffer;
    const bool present = m_present, own_lags = m_window_has_picture, window_behind = m_window_behind;
    m_back_buffer = nullptr;
    TakeBackBuffer(nullptr);
    m_present = false;
    RedrawAll();
    m_present = present;
    OBitmap* picture = m_back_buffer;
    m_back_buffer = own;
    m_window_has_picture = own_lags;
    m_window_behind = window_behind;
    return picture;
}

void OEngine::TakeBackBuffer(OBitmap* offered)
{
    if (offered && offered->GetWidth() == m_view_width && offered->GetHeight() == m_view_height &&
        !m_back_buffer) {
        m_back_buffer = offered;
        ForgetDrawnPicture();
        return;
    }
    delete offered;
    if (!m_back_buffer) {
        m_back_buffer = new OBitmap(m_view_width, m_view_height, nullptr);
        ForgetDrawnPicture();
    }
}

void OEngine::ForgetDrawnPicture()
{
    m_window_has_picture = false;
    m_window_behind = true;
}

bool OEngine::HiddenByScreensAbove() const
{
    if (!m_current_slot || !*m_current_slot)
        return false;
    const RECT mine{m_view_x, m_view_y, m_view_x + m_view_width, m_view_y + m_view_height};
    size_t links = 0;
    for (const OEngine* s = *m_current_slot; s && s != this && links < kMaxStackDepth;
         s = s->m_parent, ++links) {
        // A screen's picture is opaque: it is filled with its background colour first.
        if (s->m_view_x <= mine.left && s->m_view_y <= mine.top &&
            s->m_view_x + s->m_view_width >= mine.right && s->m_view_y + s->m_view_height >= mine.bottom)
            return true;
    }
    return false;
}
