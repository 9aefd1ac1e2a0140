#pragma once
// The base of every screen: a list of clips that it moves, animates and draws into a
// back buffer of its own size, a list of controls that receive input, and the modal
// screen stack (Show / Close). Without a window the engine still moves and animates its
// clips but draws nothing.

#include "engine/OBitmap.h"
#include "engine/OClip.h"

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

    virtual void OnClipRemoved(OClip* clip);
    virtual void OnClipWaypoint(OClip* clip, PointSpeed point);
    virtual void OnClipPathEnd(OClip* clip, PointSpeed point);

    virtual void Show(OEngine** current_slot);
    virtual void Close(int result);

    // Redraw modes: everything each tick, or only the dirty rectangles.
    enum RedrawMode { kRedrawAll = 1, kRedrawDirty = 3 };

    void ResetFields();
    bool SetViewport(int x, int y, int width, int height);
    void SetClipVisible(OClip* clip, bool visible);
    void SortByDepth();
    void RedrawAll();
    void RedrawDirty();
    void CollectDirtyRects(OClip* clip);
    void InvalidateClip(OClip* clip);
    void RedrawParents();

    // Frame steps for an elapsed time: elapsed / frame interval, rounded down, at most 5.
    double FrameSteps(int elapsed_ms) const;
    // The frame interval used when there is no window.
    void SetFrameInterval(int ms) { m_frame_interval = ms; }

    // Merges r into m_dirty_rects: overlapping entries leave the list and r grows to
    // their union; r is appended when it is not empty.
    void MergeDirtyRect(RECT r);

    OWindow* m_window = nullptr;
    std::vector<RECT> m_dirty_rects;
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
        bool layered;  // two or more layers
    };
    // Draws the visible clips (m_draw_items) clipped to d (in screen coordinates).
    void DrawClipsInto(const RECT& d);
    // Whether the clip at the tick index was removed by a hook during the tick.
    bool TickLost(OClip* clip) const;
    // Takes m_clips[index] out of the list (deleting it when asked), keeping the tick walk
    // on the right clip.
    void EraseClipAt(size_t index, bool delete_clip);
    // Takes the clip out of the control list, if it is there.
    void DropControl(OClip* clip);

    int m_frame_interval = 30;
    // The visible clips of the pass, gathered once instead of once per dirty rectangle.
    std::vector<DrawItem> m_draw_items;
    // Tick walk state, so that removals made by hooks keep the walk on the right clip.
    bool m_ticking = false;
    size_t m_tick_index = 0;
    OClip* m_tick_clip = nullptr;
    bool m_tick_clip_removed = false;
};

// The current screen: top of the modal screen stack; ticks and input go to it only.
extern OEngine* g_current_screen;
