// Clip behaviour: frame timing, end actions, groups, life, copies and path motion.
#include "engine/OBitmap.h"
#include "engine/OClip.h"
#include "engine/OEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

OBitmap* Solid(int w, int h, int color)
{
    OBitmap* b = new OBitmap(w, h, nullptr);
    b->m_fill_color = color;
    b->Fill(nullptr);
    return b;
}

// A clip that records its hooks.
class Recorder : public OClip {
public:
    std::vector<std::string>* m_log;
    explicit Recorder(std::vector<std::string>* log) : m_log(log) {}
    void OnFrameEvent(int p1, int p2) override
    {
        m_log->push_back("event " + std::to_string(p1) + "," + std::to_string(p2));
    }
    void OnExpire() override { m_log->push_back("expire"); }
    void OnFrameChanged() override { m_log->push_back("changed " + std::to_string(m_cFrame)); }
};

void AddFrames(OClip* c, int n)
{
    for (int i = 0; i < n; ++i)
        c->AddFrame(Solid(4 + i, 3, i));
}

}  // namespace

TEST(Clip, FramesAdvanceOnePerDelayWithoutCarry)
{
    OClip one;
    AddFrames(&one, 1);
    for (int i = 0; i < 5; ++i)
        one.Update(100);
    EXPECT_EQ(one.m_cFrame, 0);

    OClip c;
    AddFrames(&c, 3);
    EXPECT_EQ(c.m_frame_count, 3);
    EXPECT_EQ(c.m_width, 6);
    EXPECT_EQ(c.m_height, 3);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        c.Update(60);
        c.Update(60);  // 120 >= 100: one step, the 20 left over is dropped
        seen.push_back(c.m_cFrame);
        EXPECT_EQ(c.m_layers[0], c.m_frames[static_cast<size_t>(c.m_cFrame)]);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
    c.Update(300);  // three delays at once: still one step
    EXPECT_EQ(c.m_cFrame, 2);
    c.Update(99);
    EXPECT_EQ(c.m_cFrame, 2);
}

TEST(Clip, LifeCountsDownToZeroAndStops)
{
    OClip c;
    AddFrames(&c, 1);
    c.m_life = 250;
    std::vector<int> lives;
    for (int i = 0; i < 4; ++i) {
        c.Update(100);
        lives.push_back(c.m_life);
    }
    EXPECT_EQ(lives, (std::vector<int>{150, 50, 0, 0}));
    OClip forever;
    forever.Update(1000);
    EXPECT_EQ(forever.m_life, -1);
}

TEST(Clip, EndActionsOnAPlainClip)
{
    std::vector<std::string> log;
    Recorder c(&log);
    AddFrames(&c, 3);
    c.SetFrameAction(kClipActionEvent, 7, 8, 0, -1);
    c.SetFrameAction(kClipActionGoTo, 0, -1, 1, -1);
    c.SetFrameAction(kClipActionExpire, 0, 0, 99, -1);  // out of range: the last frame
    EXPECT_EQ(c.m_frames[2]->m_action, kClipActionExpire);
    log.clear();
    c.Update(100);  // event, then next frame
    EXPECT_EQ(log, (std::vector<std::string>{"event 7,8", "changed 1"}));
    c.Update(100);  // go to frame 0 of the clip itself
    EXPECT_EQ(c.m_cFrame, 0);
    c.SetFrame(2, -1);
    log.clear();
    c.Update(100);
    EXPECT_EQ(c.m_life, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"expire"}));

    OClip s;
    AddFrames(&s, 3);
    s.SetFrameAction(kClipActionStop, 0, 0, 0, -1);
    s.Update(100);
    EXPECT_TRUE(s.m_Stop);
    s.SetFrameAction(kClipActionNext, 0, 0, 0, -1);
    s.Update(100);
    EXPECT_EQ(s.m_cFrame, 0);  // stopped: action 0 does not advance

    OClip g;
    AddFrames(&g, 3);
    g.SetFrameAction(kClipActionGoToStop, 2, 1000, 0, -1);
    g.Update(100);
    EXPECT_EQ(g.m_cFrame, 2);
    EXPECT_TRUE(g.m_Stop);
}

TEST(Clip, GroupActionsReachTheParent)
{
    std::vector<std::string> log;
    Recorder parent(&log);
    for (int i = 0; i < 3; ++i)
        AddFrames(parent.AddGroup(), 3);
    EXPECT_EQ(parent.m_group_count, 3);
    parent.SetFrame(0, 0);
    EXPECT_EQ(parent.m_frame_count, 3);

    // The current group's own step shows in the parent: its frame index and layer 0.
    parent.Update(100);
    EXPECT_EQ(parent.m_groups[0]->m_cFrame, 1);
    EXPECT_EQ(parent.m_cFrame, 1);
    EXPECT_EQ(parent.m_layers[0], parent.m_groups[0]->m_frames[1]);
    parent.SetFrame(0, 0);

    // Action 3 with a group index jumps the parent to that group.
    parent.SetFrameAction(kClipActionGoTo, 1, 2, 0, 0);
    parent.Update(100);
    EXPECT_EQ(parent.m_cGroup, 2);
    EXPECT_EQ(parent.m_cFrame, 1);
    EXPECT_EQ(parent.m_layers[0], parent.m_groups[2]->m_frames[1]);

    // Action 3 with -1 selects the frame in the group itself.
    parent.SetFrame(0, 0);
    parent.SetFrameAction(kClipActionGoTo, 2, -1, 0, 0);
    parent.Update(100);
    EXPECT_EQ(parent.m_cGroup, 0);
    EXPECT_EQ(parent.m_groups[0]->m_cFrame, 2);

    // Action 4 with -1 keeps the parent's group and stops everything.
    parent.SetFrame(0, 1);
    parent.SetFrameAction(kClipActionGoToStop, 2, -1, 0, 1);
    parent.Update(100);
    EXPECT_EQ(parent.m_cGroup, 1);
    EXPECT_EQ(parent.m_cFrame, 2);
    EXPECT_TRUE(parent.m_Stop);
    // The stop flag is shared: another group no longer advances.
    parent.SetFrame(0, 0);
    parent.SetFrameAction(kClipActionNext, 0, 0, 0, 0);
    parent.Update(100);
    EXPECT_EQ(parent.m_groups[0]->m_cFrame, 0);

    // Action 2 in a group expires the parent, not the group.
    parent.m_Stop = false;
    parent.SetFrameAction(kClipActionExpire, 0, 0, 0, 0);
    parent.SetFrame(0, 0);
    log.clear();
    parent.Update(100);
    EXPECT_EQ(parent.m_life, 0);
    EXPECT_EQ(parent.m_groups[0]->m_life, -1);
    EXPECT_EQ(log, (std::vector<std::string>{"expire"}));
}

TEST(Clip, GoToActionsFromAGroupTable)
{
    // The action sits on frame 0 of group 1 (the current one); each case jumps to frame 2.
    struct Case {
        int action, param2;
        bool stopped;
        int group, frame;  // what the parent shows afterwards
    };
    const Case cases[] = {
        {kClipActionGoTo, -1, false, 1, 2},      // the group itself
        {kClipActionGoTo, 2, false, 2, 2},       // another group of the parent
        {kClipActionGoTo, 1000, false, 0, 2},    // 1000 is only special to action 4
        {kClipActionGoTo, 2, true, 1, 0},        // stopped: nothing happens
        {kClipActionGoToStop, -1, false, 1, 2},  // the parent, keeping its group
        {kClipActionGoToStop, 0, false, 0, 2},
        {kClipActionGoToStop, 1000, true, 1, 2},  // the group itself, even when stopped
    };
    for (const Case& k : cases) {
        OClip parent;
        for (int i = 0; i < 3; ++i)
            AddFrames(parent.AddGroup(), 3);
        parent.SetFrame(0, 1);
        parent.m_Stop = k.stopped;
        parent.SetFrameAction(k.action, 2, k.param2, 0, 1);
        parent.Update(100);
        const std::string what = std::to_string(k.action) + "/" + std::to_string(k.param2);
        EXPECT_EQ(parent.m_cGroup, k.group) << what;
        EXPECT_EQ(parent.m_groups[static_cast<size_t>(k.group)]->m_cFrame, k.frame) << what;
        EXPECT_EQ(parent.m_layers[0],
                  parent.m_groups[static_cast<size_t>(k.group)]->m_frames[static_cast<size_t>(k.frame)])
            << what;
        EXPECT_EQ(parent.m_Stop, k.stopped || k.action == kClipActionGoToStop) << what;
    }
}

TEST(Clip, SetFrameAndDelayClamp)
{
    OClip c;
    for (int i = 0; i < 2; ++i)
        AddFrames(c.AddGroup(), 2);
    c.SetFrame(5, 9);  // both out of range: group 0, frame 0
    EXPECT_EQ(c.m_cGroup, 0);
    EXPECT_EQ(c.m_cFrame, 0);
    c.SetFrame(1, 1);
    EXPECT_EQ(c.m_cGroup, 1);
    EXPECT_EQ(c.m_layers[0], c.m_groups[1]->m_frames[1]);
    c.SetDelay(40, 1);
    EXPECT_EQ(c.m_groups[0]->m_frame_delay, 100);
    EXPECT_EQ(c.m_groups[1]->m_frame_delay, 40);
    c.SetDelay(70, -1);
    EXPECT_EQ(c.m_groups[0]->m_frame_delay, 70);
    EXPECT_EQ(c.m_groups[1]->m_frame_delay, 70);

    // A frame added to a clip with groups discards them; a group added to frames likewise.
    c.AddFrame(Solid(2, 2, 0));
    EXPECT_EQ(c.m_group_count, 0);
    EXPECT_TRUE(c.m_groups.empty());
    EXPECT_EQ(c.m_frame_count, 1);
    c.AddGroup();
    EXPECT_TRUE(c.m_frames.empty());
    c.AddFrame(nullptr);  // ignored
    EXPECT_EQ(c.m_group_count, 1);
}

TEST(Clip, KeysAndTransparencyReachEveryFrame)
{
    OClip c;
    OClip* g = c.AddGroup();
    OBitmap* b = Solid(3, 3, 0x123456);
    b->SetPixel(1, 1, 0xABCDEF);
    g->AddFrame(b);
    c.SetColorKey(-1);
    EXPECT_EQ(b->m_color_key, 0x123456);
    c.SetColorKey(0x00FF00);
    EXPECT_EQ(b->m_color_key, 0x00FF00);
    c.SetTransparency(128);
    EXPECT_EQ(c.m_transparency, 128);
    EXPECT_EQ(g->m_transparency, 128);
    EXPECT_EQ(b->m_alpha, 128);
}

TEST(Clip, CopySharesPixelsAndActions)
{
    OClip src;
    OClip* g0 = src.AddGroup();
    AddFrames(g0, 2);
    AddFrames(src.AddGroup(), 1);
    g0->SetFrameAction(kClipActionStop, 1, 2, 1, -1);
    src.m_pos[0] = 50;

    OClip copy(&src, 0);
    ASSERT_EQ(copy.m_group_count, 2);
    EXPECT_EQ(copy.m_frame_count, 2);
    EXPECT_EQ(copy.m_groups[0]->m_parent, &copy);
    EXPECT_EQ(copy.m_layers[0], copy.m_groups[0]->m_frames[0]);
    EXPECT_EQ(copy.m_groups[0]->m_frames[1]->m_action, kClipActionStop);
    EXPECT_EQ(copy.m_groups[0]->m_frames[1]->m_action_param2, 2);
    EXPECT_EQ(copy.m_groups[0]->m_frames[0]->m_data, g0->m_frames[0]->m_data);
    EXPECT_EQ(copy.m_pos[0], 0);
    EXPECT_EQ(copy.m_atlas, nullptr);

    // A source with frames and groups at once is refused.
    src.m_frames.push_back(Solid(1, 1, 0));
    OClip other;
    AddFrames(&other, 3);
    other.CopyFrom(&src, 0);
    EXPECT_EQ(other.m_frame_count, 3);
    EXPECT_EQ(other.m_group_count, 0);
}

TEST(Clip, CopyOutlivesItsSource)
{
    OClip* src = new OClip();
    OBitmap* b = Solid(2, 2, 0x102030);
    src->AddFrame(b);
    OClip copy(src, 0);
    delete src;
    EXPECT_EQ(copy.m_frames[0]->GetPixel(1, 1), 0x102030);
}

TEST(ClipPath, WalksTowardsTheWaypointAndArrives)
{
    OClip c;
    c.SetPath({PointSpeed(33, 44, 1, 2, 10)}, true);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(c.Move(1.0, nullptr), kClipMoved);
        EXPECT_NEAR(c.m_pos[0], 6.0 * (i + 1), 1e-9);
        EXPECT_NEAR(c.m_pos[1], 8.0 * (i + 1), 1e-9);
    }
    PointSpeed reached;
    EXPECT_EQ(c.Move(1.0, &reached), kClipReachedPathEnd);
    EXPECT_EQ(c.m_pos[0], 33);
    EXPECT_EQ(c.m_pos[1], 44);
    EXPECT_EQ(reached.m_param1, 1);
    EXPECT_EQ(reached.m_param2, 2);
    EXPECT_TRUE(c.m_path.empty());
}

TEST(ClipPath, NearVerticalAndNearHorizontal)
{
    struct Case {
        double tx, ty;
        double step_x, step_y;  // expected motion of the first step
    };
    const Case cases[] = {
        {0, 50, 0.00001, 10},         // straight below
        {0, -50, 0.00001, -10},       // straight above
        {50, 0, 10, 0.00001},         // level, to the right
        {-50, 0, -10, 0.00001},       // level, to the left
        {0.000001, 50, 0.00001, 10},  // a hair off vertical counts as vertical
    };
    for (const Case& k : cases) {
        OClip c;
        c.SetPath({PointSpeed(k.tx, k.ty, 0, 0, 10)}, true);
        EXPECT_EQ(c.Move(2.0, nullptr), kClipMoved);
        EXPECT_NEAR(c.m_pos[0], 2 * k.step_x, 1e-12) << k.tx << "," << k.ty;
        EXPECT_NEAR(c.m_pos[1], 2 * k.step_y, 1e-12) << k.tx << "," << k.ty;
    }
    // Level: it arrives once the remaining distance is below a step.
    OClip c;
    c.SetPath({PointSpeed(25, 0, 0, 0, 10), PointSpeed(25, 30, 0, 0, 10)}, true);
    int steps = 0, r = kClipMoved;
    while ((r = c.Move(1.0, nullptr)) == kClipMoved && steps < 100)
        ++steps;
    EXPECT_EQ(r, kClipReachedWaypoint);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(c.m_pos[0], 25);
    EXPECT_EQ(c.m_path.size(), 1u);
}

TEST(ClipPath, VelocityWithoutPathAndNoAutoMove)
{
    OClip c;
    c.m_vel[0] = 1.5;
    c.m_vel[1] = -2;
    c.m_vel[2] = 0.25;
    c.Move(2.0, nullptr);
    EXPECT_DOUBLE_EQ(c.m_pos[0], 3);
    EXPECT_DOUBLE_EQ(c.m_pos[1], -4);
    EXPECT_DOUBLE_EQ(c.m_pos[2], 0.5);
    c.m_AutoMove = false;
    c.SetPath({PointSpeed(100, 100, 0, 0, 5)}, false);
    c.Move(5.0, nullptr);
    EXPECT_DOUBLE_EQ(c.m_pos[0], 3);
    EXPECT_EQ(c.m_path.size(), 1u);
    c.SetPath({PointSpeed(1, 1, 0, 0, 5)}, false);
    EXPECT_EQ(c.m_path.size(), 2u);
    c.SetPath({PointSpeed(1, 1, 0, 0, 5)}, true);
    EXPECT_EQ(c.m_path.size(), 1u);
}

namespace {

// A screen and a clip that write their path hooks into one log.
struct PathScreen : OEngine {
    std::vector<std::string>* m_log;
    bool m_remove_at_waypoint = false;
    explicit PathScreen(std::vector<std::string>* log) : OEngine(nullptr, 0, 0, 100, 100), m_log(log) {}
    void OnClipWaypoint(OClip* c, PointSpeed p) override
    {
        m_log->push_back("screen waypoint " + std::to_string(p.m_param1));
        if (m_remove_at_waypoint)
            RemoveClip(c, true);
    }
    void OnClipPathEnd(OClip*, PointSpeed p) override
    {
        m_log->push_back("screen end " + std::to_string(p.m_param1));
    }
};

struct PathClip : OClip {
    std::vector<std::string>* m_log;
    explicit PathClip(std::vector<std::string>* log) : m_log(log) { AddFrame(Solid(2, 2, 0)); }
    ~PathClip() override { m_log->push_back("deleted"); }
    void OnWaypoint(PointSpeed p) override { m_log->push_back("clip waypoint " + std::to_string(p.m_param1)); }
    void OnPathEnd(PointSpeed p) override { m_log->push_back("clip end " + std::to_string(p.m_param1)); }
};

}  // namespace

TEST(ClipPath, HooksRunClipFirstThenScreen)
{
    std::vector<std::string> log;
    PathScreen screen(&log);
    PathClip* c = new PathClip(&log);
    c->m_vel[0] = 4;
    c->m_vel[2] = 0.5;
    c->SetPath({PointSpeed(5, 0, 1, 0, 10), PointSpeed(5, 5, 2, 0, 10)}, true);
    screen.AddClip(c);
    screen.Tick(30);
    screen.Tick(30);
    EXPECT_EQ(log,
              (std::vector<std::string>{"clip waypoint 1", "screen waypoint 1", "clip end 2", "screen end 2"}));
    EXPECT_EQ(c->m_vel[0], 0);    // stopped after its last waypoint
    EXPECT_EQ(c->m_vel[2], 0.5);  // the depth velocity is not the path's business
}

TEST(ClipPath, AWaypointHookMayDeleteTheClip)
{
    std::vector<std::string> log;
    PathScreen screen(&log);
    screen.m_remove_at_waypoint = true;
    PathClip* c = new PathClip(&log);
    c->SetPath({PointSpeed(5, 0, 1, 0, 10), PointSpeed(5, 5, 2, 0, 10)}, true);
    screen.AddClip(c);
    screen.Tick(30);  // the sanitizer build catches any touch after the deletion
    EXPECT_EQ(log, (std::vector<std::string>{"clip waypoint 1", "screen waypoint 1", "deleted"}));
    EXPECT_TRUE(screen.m_clips.empty());
}
