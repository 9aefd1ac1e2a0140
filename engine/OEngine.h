#pragma once
// The base of every screen: a list of clips that it moves, animates and draws into a
// back buffer of its own size, a list of controls that receive input, and the modal
// screen stack (Show / Close). Without a window the engine still moves and animates its
// clips but draws nothing.

#include "engine/OBitmap.h"
#include "engine/OClip.h"
#include "platform/DirtyList.h"

#include <cstdint>
#include <vector>

class OWindow;
class OClipControl;

class OEngine {
public:
    OEngine(OWindow* window, int x, int y, int width, int height);
    virtual ~OEngine();

    OEngine(const OEngine&) = delete;
    OEngine& operator=(const OEngine&) = delete;

    virtual void RemoveAll(bool delete_clips);
    virtual void RemoveClip(OClip* clip, bool delete_clip);
    virtual void RemoveControl(OClipControl* control, bool delete_clip);
    virtual void RemoveDeadClips(bool delete_clips);
    virtual void AddClip(OClip* clip);
    virtual void AddControl(OClipControl* control);
    virtual void Tick(int elapsed_ms);

    // Input; coordinates are window coordinates. The mouse handlers return the control
    // concerned, or nullptr.
    virtual OClipControl* OnMouseMove(int x, int y);
    virtual int OnRButtonDown(int x, int y);
    virtual int OnRButtonUp(int x, int y);
    virtual OClipControl* OnLButtonDown(int x, int y);
    virtual OClipControl* OnLButtonUp(int x, int y);
    virtual int OnKeyDown(int key, int modifiers);
    virtual int OnKeyUp(int key, int modifiers);
    virtual void OnClick(void* source);
    virtual void OnChar(char ch, int modifiers);
    virtual void OnChildClosed(OEngine* child, int result);
    // The screen stops taking input: a screen was shown over it, or it closed. Whatever it
    // still meant to do with earlier input is dropped here.
    virtual void OnDeactivate();
    // Screens shown above now hide all of this one: it may let go of pictures it can make
    // again, as long as they are back when it next draws (BeforeDrawing).
    virtual void OnHidden();
    // Runs before the screen draws, fully or its dirty pieces.
    virtual void BeforeDrawing();

    virtual void OnClipRemoved(OClip* clip);
    virtual void OnClipWaypoint(OClip* clip, PointSpeed point);
    virtual void OnClipPathEnd(OClip* clip, PointSpeed point);

    virtual void Show(OEngine** current_slot);
    virtual void Close(int result);

    // Redraw modes: everything, or only the dirty rectangles, on each tick that changed
    // anything; a screen at rest draws and sends nothing.
    enum RedrawMode { kRedrawAll = 1, kRedrawDirty = 3 };

    void ResetFields();
    bool SetViewport(int x, int y, int width, int height);
    void SetClipVisible(OClip* clip, bool visible);
    void SortByDepth();
    void RedrawAll();
    void RedrawDirty();
    void CollectDirtyRects(OClip* clip);
    void InvalidateClip(OClip* clip);
    // Draws the screens below, bottom first, those the screens above leave partly in sight.
    void RedrawParents();
    // The screen's picture as a full redraw makes it now, drawn without being sent; for a
    // covered screen, which keeps no back buffer. The caller owns it; null without a window.
    OBitmap* DrawPicture();
    // The back buffer holding what the screen last drew (null without one). Pieces that a
    // dirty redraw sends are drawn elsewhere, so the back buffer may lag behind the window:
    // it is brought up to date from the window here first.
    OBitmap* CurrentPicture();
    // Whether the screen is in the stack of the slot below its top: shown, but covered.
    bool IsCovered(OEngine* const* current_slot) const;

    // Frame steps for an elapsed time: elapsed / frame interval, rounded down, at most 5.
    double FrameSteps(int elapsed_ms) const;
    // The frame interval used when there is no window.
    void SetFrameInterval(int ms) { m_frame_interval = ms; }

    // Adds r (screen coordinates) to the areas to redraw, m_dirty; what lies outside the
    // screen is dropped.
    void MergeDirtyRect(RECT r);

    OWindow* m_window = nullptr;
    // The areas to redraw: disjoint, overlapping changes merged only where that is cheap.
    DirtyList m_dirty;
    std::vector<OClip*> m_clips;
    std::vector<OClipControl*> m_controls;
    // kRedrawAll or kRedrawDirty; any other value draws nothing.
    int m_redraw_mode = kRedrawAll;
    int m_background_color = 0;
    int m_view_width = 0;
    int m_view_height = 0;
    int m_view_x = 0;
    int m_view_y = 0;
    bool m_present = true;
    bool m_button_down = false;
    OBitmap* m_back_buffer = nullptr;
    OEngine* m_parent = nullptr;
    bool m_skip_draw = false;
    OEngine** m_current_slot = nullptr;

private:
    // A visible clip of the present dirty-rectangle pass with its rectangle.
    struct DrawItem {
        RECT rect;
        OClip* clip;
    };
    // Gathers the visible clips of the pass that may meet reach, the bounds of its pieces, and,
    // when asked, files them by cells of the screen.
    void IndexDrawItems(bool with_cells, const RECT& reach);
    // Draws the visible clips that meet d (screen coordinates), in list order, cut to d.
    void DrawClipsInto(const RECT& d, OBitmap* target, int ox, int oy);
    // The buffer a dirty piece of the given size is drawn in before it is sent: null when
    // the piece is too big for it.
    static OBitmap* PieceBuffer(int width, int height);
    // The back buffer is new, gone or handed on: neither it nor the window is known to hold
    // what the screen drew, so pieces are drawn in it until a full redraw is sent.
    void ForgetDrawnPicture();
    // Whether anything on the screen differs from what was drawn last (a full redraw follows).
    bool AnythingChanged();
    // Compares the clip with its drawn state and brings that up to date: 0 unchanged, 1 the
    // new rectangle is to redraw, 2 the old one as well.
    int UpdateDrawnState(OClip* clip, PixelRect* old_rect, PixelRect* new_rect);
    // The area of the coarse tiles that m_dirty and m_changes meet.
    int64_t CoarseArea();
    // Cost of redrawing and sending a piece of the screen, in pixels.
    int64_t PieceCost(const PixelRect& r) const;
    // Whether the clip at the tick index was removed by a hook during the tick.
    bool TickLost(OClip* clip) const;
    // Takes m_clips[index] out of the list (deleting it when asked), keeping the tick walk
    // on the right clip.
    void EraseClipAt(size_t index, bool delete_clip);
    // Takes the clip out of the control list, if it is there.
    void DropControl(OClip* clip);
    // Takes a covered screen out of its stack (see Close).
    void Unlink();
    // Gives the screen a back buffer of its size: the offered one when it fits, which the
    // screen then owns, else a new one (the offered one is deleted).
    void TakeBackBuffer(OBitmap* offered);
    // Whether the screens above this one in its stack hide all of it.
    bool HiddenByScreensAbove() const;
    // More screens than this in one stack can only be a loop.
    static constexpr size_t kMaxStackDepth = 64;

    int m_frame_interval = 30;
    // Set when the screen lost clips without their areas being marked, or changed size:
    // the next full-redraw tick draws even when no clip changed.
    bool m_redraw_due = true;
    int m_drawn_background = -1;
    // Pieces were sent from the piece buffer: the window holds what the screen last drew,
    // the back buffer lags behind it.
    bool m_window_has_picture = false;
    // The other way round: the back buffer holds drawing that was not sent (or is new), so
    // pieces are drawn in it until a full redraw is sent.
    bool m_window_behind = true;
    // The visible clips of the pass, gathered once, and filed by cells of the screen so
    // that a dirty rectangle meets only the clips near it.
    std::vector<DrawItem> m_draw_items;
    std::vector<uint32_t> m_layered_items;
    bool m_with_cells = false;
    std::vector<std::vector<uint32_t>> m_clip_cells;
    int m_cell_cols = 0;
    int m_cell_rows = 0;
    std::vector<uint32_t> m_item_seen;
    uint32_t m_item_search = 0;
    std::vector<uint32_t> m_near_items;
    struct Change {
        PixelRect old_rect, new_rect;
    };
    std::vector<Change> m_changes;
    std::vector<uint8_t> m_coarse_tiles;
    // Tick walk state, so that removals made by hooks keep the walk on the right clip.
    bool m_ticking = false;
    size_t m_tick_index = 0;
    OClip* m_tick_clip = nullptr;
    bool m_tick_clip_removed = false;
};

// The current screen: top of the modal screen stack; ticks and input go to it only.
extern OEngine* g_current_screen;
