#pragma once
// An animated sprite: either a sequence of frames (each an OBitmap carrying its own
// offset, colour key and end action) or a set of groups, each a child clip with frames,
// of which one is current. Screens move, animate and draw clips.

#include <cstddef>
#include <deque>
#include <vector>

class OBitmap;
class DibSection;

// One waypoint of a clip's path.
struct PointSpeed {
    double m_x = 0;
    double m_y = 0;
    // Handed unchanged to the waypoint hooks; whoever builds the path decides their meaning.
    int m_param1 = 0;
    int m_param2 = 0;
    double m_speed = 0;  // pixels per frame step

    PointSpeed() = default;
    PointSpeed(double x, double y, int param1, int param2, double speed)
        : m_x(x), m_y(y), m_param1(param1), m_param2(param2), m_speed(speed)
    {
    }
};

// Frame end actions (OBitmap::m_action of a frame).
enum {
    kClipActionNext = 0,      // next frame, wrapping
    kClipActionStop = 1,      // stop advancing
    kClipActionExpire = 2,    // owner's life := 0, owner's OnExpire
    kClipActionGoTo = 3,      // SetFrame(param1, param2) on the parent (or on the clip itself)
    kClipActionGoToStop = 4,  // as GoTo without the stop test, then stop
    kClipActionEvent = 5,     // owner's OnFrameEvent(param1, param2), then next frame
};

// What OClip::Move reports.
enum {
    kClipMoved = 0,            // moved (or stood still); no waypoint reached
    kClipReachedWaypoint = 1,  // reached a waypoint and more remain
    kClipReachedPathEnd = 2,   // reached the last waypoint
};

class OClip {
public:
    explicit OClip(DibSection* atlas = nullptr);
    // A copy sharing the source's pixels; the int is passed on to CopyFrom and has no effect.
    OClip(const OClip* source, int unused);
    virtual ~OClip();

    OClip(const OClip&) = delete;
    OClip& operator=(const OClip&) = delete;

    // Defaults: no size, at the origin, frame delay 100 ms, unlimited life, visible,
    // running, auto-moving. Keeps frames, groups and the atlas.
    void Reset();
    // Deletes every group and frame (last first) and empties the layers.
    void Clear();

    // Replaces the content with a clip file's. False on any fault in the file; the clip then
    // holds whatever was complete so far (nothing of a file that fails validation).
    virtual bool LoadFromFile(const char* path);
    // Same from a file image in memory.
    bool LoadFromMemory(const void* data, size_t size);
    // Whether the file reads and holds a clip as LoadFromFile checks it, without making its
    // pictures: a picture's stream is checked as far as its header.
    static bool CheckFile(const char* path);
    // Frames share the source's pixels; groups are copied recursively. Nothing happens for
    // no source or a source that has both frames and groups.
    virtual void CopyFrom(const OClip* source, int unused);

    // Discards frames first when there are any. The group belongs to this clip.
    OClip* AddGroup();
    // Takes ownership of the bitmap; discards groups first when there are any; none is ignored.
    void AddFrame(OBitmap* frame);
    // frame out of range: the last frame; on a clip with groups, group out of range: group 0.
    void SetFrameAction(int action, int param1, int param2, int frame, int group);
    // Out-of-range indices become 0; group -1 keeps the current group.
    void SetFrame(int frame, int group);
    // With groups: group in range sets that group's delay, anything else every group's.
    void SetDelay(int ms, int group);
    // -1 takes each frame's top-left pixel colour.
    void SetColorKey(int color);
    // 0 opaque, 1-255 blend, 256 or more erase.
    void SetTransparency(int level);
    void SetPath(const std::deque<PointSpeed>& points, bool replace);

    // One motion step for the screen: along the path when there is one, else by the
    // velocity; only when m_AutoMove is set. On arrival the point leaves the path and is
    // written to *reached. The caller runs the hooks (OnWaypoint / OnPathEnd, then its own)
    // and, after a path end, zeroes the x and y velocity -- unless a hook deleted the clip.
    int Move(double steps, PointSpeed* reached);

    // Advances the life countdown and the current frame's time; runs at most one end action.
    virtual void Update(int elapsed_ms);

    // A clip whose frame 0 is a sprite over black and frame 1 the same sprite over white
    // gives a new clip (owned by the caller) of square frames from..to in the given step,
    // each with an alpha mask and centred in the largest. None with fewer than two frames.
    OClip* CreateScaledSequence(int from, int to, int step);

    // Hooks, empty here.
    virtual void OnWaypoint(PointSpeed point);
    virtual void OnPathEnd(PointSpeed point);
    virtual void OnFrameEvent(int param1, int param2);
    virtual void OnExpire();
    virtual void OnFrameChanged();

    // The bitmap of the current frame (of the current group), or none.
    OBitmap* CurrentFrame() const;

    int m_width = 0;
    int m_height = 0;
    double m_pos[3] = {0, 0, 0};  // x, y, depth (larger depth is drawn first)
    double m_vel[3] = {0, 0, 0};  // pixels per frame step
    int m_transparency = -1;
    int m_cFrame = 0;
    int m_frame_count = 0;
    int m_cGroup = 0;
    int m_group_count = 0;
    bool m_Visible = true;
    bool m_Stop = false;
    bool m_AutoMove = true;
    bool m_subpixel = false;
    std::vector<OBitmap*> m_frames;  // owned
    std::vector<OClip*> m_groups;    // owned
    OClip* m_parent = nullptr;
    std::vector<OBitmap*> m_layers;  // not owned; layer 0 is the current frame
    bool m_force_redraw = false;
    int m_life = -1;  // ms; -1 unlimited, 0 expired
    int m_frame_delay = 100;
    int m_frame_time = 0;
    // Waypoints still ahead, the next first. Most clips never move along a path: an empty
    // vector holds no memory, where an empty deque already holds a block.
    std::vector<PointSpeed> m_path;
    DibSection* m_atlas = nullptr;  // where a loaded file's frames live; not owned

    // Redraw bookkeeping of the screen engine.
    int m_drawn_x = 0;
    int m_drawn_y = 0;
    int m_drawn_width = 0;
    int m_drawn_height = 0;
    bool m_drawn_visible = false;
    int m_drawn_transparency = 0;
    int m_drawn_frame_id = 0;
    int m_new_x = 0;
    int m_new_y = 0;
    int m_new_width = 0;
    int m_new_height = 0;

private:
    // Layer 0 shows the current frame; a cleared clip has no layer to put it in yet.
    void SetLayer0(OBitmap* frame);
    void RunAction(OBitmap* frame);
    void SetGroupsDelay(int ms);
};
