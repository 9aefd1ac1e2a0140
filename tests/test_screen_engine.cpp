// The screen engine: frame steps, motion, expiry, depth order, dirty rectangles and the
// two redraw modes.
#include "engine/OBitmap.h"
#include "engine/OClip.h"
#include "engine/OEngine.h"
#include "engine/OScreenWindow.h"
#include "engine/Random.h"
#include "platform/fake/FakePlatform.h"
#include "tests/support/ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

using namespace screen_test;

namespace {

struct Hooked : OEngine {
    using OEngine::OEngine;
    std::vector<OClip*> removed;
    int path_ends = 0;
    int waypoints = 0;
    std::function<void(OClip*)> on_path_end;
    std::function<void(OClip*)> on_removed;
    void OnClipRemoved(OClip* c) override
    {
        removed.push_back(c);
        if (on_removed)
            on_removed(c);
    }
    void OnClipWaypoint(OClip*, PointSpeed) override { ++waypoints; }
    void OnClipPathEnd(OClip* c, PointSpeed) override
    {
        ++path_ends;
        if (on_path_end)
            on_path_end(c);
    }
};

struct CountingClip : OClip {
    explicit CountingClip(int* deleted) : m_deleted(deleted) {}
    ~CountingClip() override { ++*m_deleted; }
    void OnExpire() override { ++expires; }
    void OnPathEnd(PointSpeed) override { ++own_path_ends; }
    void Update(int elapsed) override
    {
        ++updates;
        OClip::Update(elapsed);
    }
    int* m_deleted;
    int expires = 0;
    int own_path_ends = 0;
    int updates = 0;
};

CountingClip* NewCounting(int* deleted, int w = 10, int h = 10, int color = 0xFF0000)
{
    CountingClip* c = new CountingClip(deleted);
    c->AddFrame(SolidBitmap(w, h, color));
    return c;
}

// A window of its own with one screen filling it that redraws only its dirty pieces.
struct DirtyScreen {
    DirtyScreen(int width, int height, int background)
        : env(width, height), screen(&env.m_window, 0, 0, width, height)
    {
        screen.m_redraw_mode = OEngine::kRedrawDirty;
        screen.m_background_color = background;
    }
    void Show() { screen.Show(&slot); }

    ScreenEnv env;
    OEngine screen;
    OEngine* slot = nullptr;
};

// Redraws the whole screen: the window must have held, as last presented, what a full redraw
// presents. Names the first pixel that differs.
::testing::AssertionResult PresentedAsAFullRedraw(OEngine& screen, const FakeVideo& video)
{
    const std::vector<uint32_t> shown = video.m_presented;
    screen.RedrawAll();
    if (video.m_presented.size() != shown.size())
        return ::testing::AssertionFailure()
               << shown.size() << " pixels presented, " << video.m_presented.size() << " by a full redraw";
    for (size_t p = 0; p < shown.size(); ++p) {
        if (shown[p] == video.m_presented[p])
            continue;
        std::ostringstream what;
        what << "pixel " << p % size_t(video.m_width) << "," << p / size_t(video.m_width) << " presented as 0x"
             << std::hex << shown[p] << ", a full redraw gives 0x" << video.m_presented[p];
        return ::testing::AssertionFailure() << what.str();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(ScreenEngine, FrameStepsFromElapsedTime)
{
    ScreenEnv env;
    OEngine screen(&env.m_window, 0, 0, 100, 100);
    OEngine headless(nullptr, 0, 0, 100, 100);
    const struct {
        int elapsed;
        double steps;
    } cases[] = {{0, 0},   {29, 0},  {30, 1},  {59, 1},     {60, 2},
                 {149, 4}, {150, 5}, {200, 5}, {100000, 5}, {-30, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(screen.FrameSteps(c.elapsed), c.steps) << c.elapsed;
        EXPECT_EQ(headless.FrameSteps(c.elapsed), c.steps) << c.elapsed;
    }
    env.m_window.SetFrameInterval(0);
    EXPECT_EQ(screen.FrameSteps(100), 0);
}

TEST(ScreenEngine, VelocityMotionUsesWholeStepsAndDropsTheRemainder)
{
    OEngine screen(nullptr, 0, 0, 100, 100);
    OClip* c = SolidClip(4, 4, {0x123456});
    c->m_vel[0] = 2;
    c->m_vel[1] = -1;
    c->m_vel[2] = 0.5;
    screen.AddClip(c);
    for (int elapsed : {29, 59, 59, 200})
        screen.Tick(elapsed);
    // 0 + 1 + 1 + 5 steps
    EXPECT_DOUBLE_EQ(c->m_pos[0], 14);
    EXPECT_DOUBLE_EQ(c->m_pos[1], -7);
    EXPECT_DOUBLE_EQ(c->m_pos[2], 3.5);
    c->m_AutoMove = false;
    screen.Tick(60);
    EXPECT_DOUBLE_EQ(c->m_pos[0], 14);
}

TEST(ScreenEngine, WaypointPathArrivesAndRunsBothHooksThenStops)
{
    Hooked screen(nullptr, 0, 0, 100, 100);
    int deleted = 0;
    CountingClip* c = NewCounting(&deleted);
    c->m_vel[0] = 3;
    c->m_vel[1] = 3;
    c->m_vel[2] = 1;
    c->SetPath({PointSpeed(33, 44, 0, 0, 10)}, true);
    screen.AddClip(c);
    for (int i = 1; i <= 5; ++i) {
        screen.Tick(30);
        EXPECT_NEAR(c->m_pos[0], 6.0 * i, 1e-9);
        EXPECT_NEAR(c->m_pos[1], 8.0 * i, 1e-9);
    }
    EXPECT_EQ(screen.path_ends, 0);
    screen.Tick(30);
    EXPECT_DOUBLE_EQ(c->m_pos[0], 33);
    EXPECT_DOUBLE_EQ(c->m_pos[1], 44);
    EXPECT_EQ(c->own_path_ends, 1);
    EXPECT_EQ(screen.path_ends, 1);
    EXPECT_EQ(c->m_vel[0], 0);
    EXPECT_EQ(c->m_vel[1], 0);
    EXPECT_EQ(c->m_vel[2], 1);
    EXPECT_TRUE(c->m_path.empty());

    // With two points the first arrival is a waypoint, not the end.
    c->SetPath({PointSpeed(33, 54, 0, 0, 10), PointSpeed(33, 64, 0, 0, 10)}, true);
    screen.Tick(30);
    EXPECT_EQ(screen.waypoints, 1);
    EXPECT_EQ(screen.path_ends, 1);
}

TEST(ScreenEngine, ExpiredClipIsRemovedBeforeDrawingAndItsAreaRedrawn)
{
    ScreenEnv env;
    Hooked screen(&env.m_window, 0, 0, 100, 100);
    screen.m_redraw_mode = OEngine::kRedrawDirty;
    screen.m_background_color = 0x000080;
    int deleted = 0;
    CountingClip* c = NewCounting(&deleted, 10, 10, 0xFF0000);
    c->m_pos[0] = 20;
    c->m_pos[1] = 20;
    c->m_life = 50;
    screen.AddClip(c);
    OEngine* slot = nullptr;
    screen.Show(&slot);
    EXPECT_EQ(env.m_video.Pixel(25, 25), 0xFF0000);
    screen.Tick(30);
    EXPECT_EQ(c->m_life, 20);
    EXPECT_EQ(deleted, 0);
    screen.Tick(30);
    EXPECT_EQ(deleted, 1);
    ASSERT_EQ(screen.removed.size(), 1u);
    EXPECT_TRUE(screen.m_clips.empty());
    EXPECT_EQ(env.m_video.Pixel(25, 25), 0x000080);
}

TEST(ScreenEngine, DepthSortIsStableAndPutsLargerDepthBehind)
{
    OEngine screen(nullptr, 0, 0, 10, 10);
    const double depths[] = {5, 1, 5, 3, 1, 5};
    std::vector<OClip*> clips;
    for (double z : depths) {
        OClip* c = SolidClip(1, 1, {0});
        c->m_pos[2] = z;
        clips.push_back(c);
        screen.AddClip(c);
    }
    screen.SortByDepth();
    const std::vector<OClip*> expected = {clips[0], clips[2], clips[5], clips[3], clips[1], clips[4]};
    EXPECT_EQ(screen.m_clips, expected);
}

TEST(ScreenEngine, AddAndRemoveRules)
{
    OEngine screen(nullptr, 0, 0, 10, 10);
    OClip empty(nullptr);
    screen.AddClip(&empty);
    screen.AddClip(nullptr);
    EXPECT_TRUE(screen.m_clips.empty());

    int deleted = 0;
    CountingClip* stranger = NewCounting(&deleted);
    screen.RemoveClip(stranger, true);
    EXPECT_EQ(deleted, 0);
    EXPECT_TRUE(screen.m_dirty.Empty());
    delete stranger;

    CountingClip* a = NewCounting(&deleted);
    CountingClip* b = NewCounting(&deleted);
    screen.AddClip(a);
    screen.AddClip(b);
    screen.RemoveClip(a, false);
    EXPECT_EQ(screen.m_clips, std::vector<OClip*>{b});
    EXPECT_EQ(screen.m_dirty.Rects().size(), 1u);
    delete a;
    EXPECT_EQ(deleted, 2);
}

TEST(ScreenEngine, DirtyRectanglesMergeOnlyWhenTheyOverlapAndStayOnTheScreen)
{
    OEngine screen(nullptr, 0, 0, 100, 100);
    screen.MergeDirtyRect({0, 0, 10, 10});
    screen.MergeDirtyRect({10, 0, 20, 10});
    ASSERT_EQ(screen.m_dirty.Rects().size(), 2u);  // they only touch
    screen.MergeDirtyRect({5, 5, 15, 15});
    EXPECT_EQ(screen.m_dirty.Rects(), std::vector<PixelRect>{PixelRect({0, 0, 20, 15})});
    screen.MergeDirtyRect({30, 30, 30, 40});    // empty
    screen.MergeDirtyRect({90, 95, 130, 120});  // cut to the screen
    EXPECT_EQ(screen.m_dirty.Rects(), (std::vector<PixelRect>{{0, 0, 20, 15}, {90, 95, 10, 5}}));
}

TEST(ScreenEngine, FirstDirtyPassOfANewClipMarksOnlyItsNewArea)
{
    ScreenEnv env;
    OEngine screen(&env.m_window, 0, 0, 100, 100);
    OClip* c = SolidClip(10, 10, {0xFFFFFF});
    c->m_pos[0] = 50;
    c->m_pos[1] = 60;
    c->m_drawn_x = 3;  // stale values from an earlier life must not matter
    c->m_drawn_y = 3;
    c->m_drawn_width = 5;
    c->m_drawn_height = 5;
    screen.AddClip(c);
    screen.CollectDirtyRects(c);
    ASSERT_EQ(screen.m_dirty.Rects().size(), 1u);
    EXPECT_EQ(screen.m_dirty.Rects().front().x, 50);
    EXPECT_EQ(screen.m_dirty.Rects().front().y, 60);
    screen.m_dirty.Clear();
    // Unchanged: nothing; subpixel clips are redrawn every time.
    screen.CollectDirtyRects(c);
    EXPECT_TRUE(screen.m_dirty.Empty());
    c->m_subpixel = true;
    screen.CollectDirtyRects(c);
    EXPECT_EQ(screen.m_dirty.Rects().size(), 1u);
    screen.m_dirty.Clear();
    c->m_subpixel = false;
    // Hidden: the old area and the new one (the same here).
    c->m_Visible = false;
    screen.CollectDirtyRects(c);
    EXPECT_EQ(screen.m_dirty.Rects().size(), 1u);
}

TEST(ScreenEngine, HeadlessEngineMovesAndExpiresClipsAndDrawsNothing)
{
    OEngine screen(nullptr, 0, 0, 800, 600);
    screen.m_redraw_mode = OEngine::kRedrawDirty;
    OEngine* slot = nullptr;
    screen.Show(&slot);
    EXPECT_EQ(slot, &screen);
    int deleted = 0;
    CountingClip* c = NewCounting(&deleted);
    c->m_vel[0] = 1;
    c->m_life = 100;
    screen.AddClip(c);
    for (int i = 0; i < 3; ++i)
        screen.Tick(30);
    EXPECT_DOUBLE_EQ(c->m_pos[0], 3);
    screen.Tick(30);
    EXPECT_EQ(deleted, 1);
    // What a screen without a window would redraw is not kept from tick to tick.
    for (int i = 0; i < 50; ++i) {
        OClip* brief = SolidClip(4, 4, {0});
        brief->m_life = 30;
        screen.AddClip(brief);
        screen.Tick(30);
    }
    EXPECT_TRUE(screen.m_dirty.Empty());
    screen.OnMouseMove(5, 5);
    screen.OnKeyDown('V', 2);  // paste without a window: nothing to read
    screen.Close(0);
}

TEST(ScreenEngine, HooksMayRemoveClipsDuringTheWalk)
{
    Hooked screen(nullptr, 0, 0, 100, 100);
    int deleted = 0;
    CountingClip* first = NewCounting(&deleted);
    CountingClip* walker = NewCounting(&deleted);
    CountingClip* last = NewCounting(&deleted);
    walker->SetPath({PointSpeed(1, 0, 0, 0, 10)}, true);
    screen.AddClip(first);
    screen.AddClip(walker);
    screen.AddClip(last);
    // The path end of the walker deletes both itself and the clip before it.
    screen.on_path_end = [&](OClip* c) {
        screen.RemoveClip(first, true);
        screen.RemoveClip(c, true);
    };
    screen.Tick(30);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(screen.m_clips, std::vector<OClip*>{last});
    EXPECT_EQ(last->updates, 1);  // not skipped
}

TEST(ScreenEngine, HooksMaySweepDeadClipsDuringTheWalk)
{
    Hooked screen(nullptr, 0, 0, 100, 100);
    int deleted = 0;
    CountingClip* first = NewCounting(&deleted);
    CountingClip* walker = NewCounting(&deleted);
    CountingClip* dying = NewCounting(&deleted);
    CountingClip* last = NewCounting(&deleted);
    walker->SetPath({PointSpeed(1, 0, 0, 0, 10)}, true);
    dying->m_life = 30;
    for (OClip* c : {first, walker, dying, last})
        screen.AddClip(c);
    // The walker's path end kills the clip before it and sweeps it away; the dying clip's
    // removal hook sweeps the dying clip itself away before the engine removes it.
    screen.on_path_end = [&](OClip*) {
        first->m_life = 0;
        screen.RemoveDeadClips(true);
    };
    screen.on_removed = [&](OClip*) { screen.RemoveDeadClips(true); };
    screen.Tick(30);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(screen.m_clips, (std::vector<OClip*>{walker, last}));
    EXPECT_EQ(walker->updates, 1);
    EXPECT_EQ(last->updates, 1);
    EXPECT_EQ(walker->expires, 0);
}

// One scripted scene, drawn by full redraws and by dirty rectangles: the window must show
// the same picture after every tick.
namespace {

OClip* Keyed(int w, int h, int color, int key)
{
    OBitmap* b = SolidBitmap(w, h, color);
    b->m_fill_color = key;
    RECT hole{w / 4, h / 4, w / 2, h / 2};
    b->Fill(&hole);
    b->SetColorKey(key);
    OClip* c = new OClip(nullptr);
    c->AddFrame(b);
    return c;
}

OClip* Masked(int w, int h, int color)
{
    OBitmap* b = SolidBitmap(w, h, color);
    uint8_t* mask = b->AllocAlphaMask();
    // Opaque inside, a soft edge of half transparency along the border.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            mask[(h - 1 - y) * w + x] = (x == 0 || y == 0 || x == w - 1 || y == h - 1) ? 128 : 0;
    OClip* c = new OClip(nullptr);
    c->AddFrame(b);
    return c;
}

std::vector<std::vector<uint32_t>> RunScene(int mode)
{
    ScreenEnv env(400, 300);
    std::vector<std::vector<uint32_t>> images;
    OEngine root(&env.m_window, 0, 0, 400, 300);
    root.m_background_color = 0x202020;
    OEngine screen(&env.m_window, 30, 20, 300, 200);
    screen.m_redraw_mode = mode;
    screen.m_background_color = 0x004000;

    OClip* floor = SolidClip(300, 30, {0x0000C0});
    floor->m_pos[0] = 0;
    floor->m_pos[1] = 170;
    floor->m_pos[2] = 10;
    screen.AddClip(floor);

    OClip* a = SolidClip(20, 20, {0xC00000});
    a->m_pos[0] = 10;
    a->m_pos[1] = 10;
    a->m_vel[0] = 1.5;
    a->m_vel[1] = 0.7;
    screen.AddClip(a);

    // Offset frame running off the left edge: negative positions.
    OClip* b = SolidClip(16, 12, {0x00C0C0});
    b->m_frames[0]->m_offset_x = 3;
    b->m_frames[0]->m_offset_y = -2;
    b->m_pos[0] = 5.2;
    b->m_pos[1] = 30;
    b->m_vel[0] = -1.3;
    b->m_vel[1] = 1.1;
    screen.AddClip(b);

    // Offset frame entering from the left and the top: position and frame rounded alike.
    OClip* entering = SolidClip(10, 10, {0xA0A0FF});
    entering->m_frames[0]->m_offset_x = 5;
    entering->m_frames[0]->m_offset_y = 4;
    entering->m_pos[0] = -4.6;
    entering->m_pos[1] = -3.7;
    entering->m_vel[0] = 0.35;
    entering->m_vel[1] = 0.3;
    screen.AddClip(entering);

    OClip* anim = SolidClip(24, 24, {0xFFFF00, 0xFF00FF, 0x00FFFF});
    anim->m_pos[0] = 100;
    anim->m_pos[1] = 100;
    anim->m_pos[2] = -1;
    anim->SetDelay(60, -1);
    screen.AddClip(anim);

    OClip* keyed = Keyed(30, 30, 0xFFFFFF, 0x00FF00);
    keyed->m_pos[0] = 200;
    keyed->m_pos[1] = 20;
    keyed->SetPath({PointSpeed(120, 90, 0, 0, 7), PointSpeed(150, 150, 0, 0, 4)}, true);
    screen.AddClip(keyed);

    // Two layers: the frame and an inner bitmap, as a control has.
    OClip* layered = SolidClip(30, 20, {0x808000});
    OBitmap inner(10, 8);
    inner.m_fill_color = 0x000000;
    inner.Fill(nullptr);
    inner.m_offset_x = 12;
    inner.m_offset_y = 6;
    layered->m_layers.push_back(&inner);
    layered->m_pos[0] = 250;
    layered->m_pos[1] = 120;
    layered->m_vel[0] = -2.25;
    layered->m_vel[1] = -0.5;
    screen.AddClip(layered);

    // A two-layer clip behind a blinking clip, while another clip passes over its other
    // end: redrawing the far end must not paint over the blinking clip.
    OClip* wide = SolidClip(60, 20, {0x206020});
    OBitmap wide_inner(8, 8);
    wide_inner.m_fill_color = 0x000000;
    wide_inner.Fill(nullptr);
    wide_inner.m_offset_x = 50;
    wide_inner.m_offset_y = 6;
    wide->m_layers.push_back(&wide_inner);
    wide->m_pos[0] = 150;
    wide->m_pos[1] = 150;
    wide->m_pos[2] = 5;
    screen.AddClip(wide);
    OClip* blink = SolidClip(10, 10, {0xFF8000, 0x8000FF});
    blink->SetDelay(30, -1);
    blink->m_pos[0] = 152;
    blink->m_pos[1] = 152;
    screen.AddClip(blink);
    OClip* passer = SolidClip(8, 8, {0xFFFFFF});
    passer->m_pos[0] = 200;
    passer->m_pos[1] = 140;
    passer->m_vel[1] = 1;
    screen.AddClip(passer);

    OClip* mortal = SolidClip(14, 14, {0x804020});
    mortal->m_pos[0] = 60;
    mortal->m_pos[1] = 60;
    mortal->m_life = 200;
    screen.AddClip(mortal);

    OClip* soft = Masked(18, 18, 0xE0E0E0);
    soft->m_subpixel = true;
    soft->m_pos[0] = 150.25;
    soft->m_pos[1] = 40.5;
    soft->m_vel[0] = 0.35;
    soft->m_vel[1] = 0.6;
    screen.AddClip(soft);

    screen.SortByDepth();
    OEngine* slot = nullptr;
    root.Show(&slot);
    screen.Show(&slot);
    images.push_back(env.m_video.m_image);

    const int elapsed[] = {30, 45, 61, 29, 200, 30, 30, 95, 30, 30, 30, 31, 60, 30, 30, 90, 30, 30, 30, 30};
    OClip* late = nullptr;
    for (int t = 0; t < static_cast<int>(sizeof elapsed / sizeof elapsed[0]); ++t) {
        if (t == 3) {
            late = SolidClip(12, 40, {0x4040FF});
            late->m_pos[0] = 280;
            late->m_pos[1] = 5;
            late->m_vel[1] = 2;
            screen.AddClip(late);
        }
        if (t == 5)
            anim->m_Visible = false;
        if (t == 6)
            keyed->SetTransparency(128);
        if (t == 9)
            anim->m_Visible = true;
        if (t == 10)
            screen.RemoveClip(a, true);
        if (t == 12) {
            b->m_pos[2] = -5;  // brought to the front
            screen.SortByDepth();
        }
        if (t == 14)
            inner.m_offset_x = 2;  // an inner layer moved: the owner asks for a redraw
        if (t == 14)
            layered->m_force_redraw = true;
        if (t == 15)
            layered->m_force_redraw = false;
        screen.Tick(elapsed[t]);
        images.push_back(env.m_video.m_image);
    }
    screen.RemoveClip(layered, true);
    screen.RemoveClip(wide, true);
    return images;
}

}  // namespace

TEST(ScreenEngine, FullAndDirtyRedrawShowTheSamePictureAfterEveryTick)
{
    const auto full = RunScene(OEngine::kRedrawAll);
    const auto dirty = RunScene(OEngine::kRedrawDirty);
    ExpectSameImagesEveryTick(full, dirty, 400);
    // The scene did change between ticks.
    EXPECT_NE(full.front(), full.back());
}

TEST(ScreenEngine, LayersOfAClipLeaveNoGhostAtNearlyWholePositions)
{
    ScreenEnv env;
    OEngine screen(&env.m_window, 0, 0, 200, 100);
    screen.m_redraw_mode = OEngine::kRedrawDirty;
    screen.m_background_color = 0x000040;
    OClip* c = SolidClip(17, 18, {0x808080});
    c->m_frames[0]->m_offset_x = 2;
    OBitmap inner(8, 2);
    inner.m_fill_color = 0xFFFF00;
    inner.Fill(nullptr);
    inner.m_offset_x = 11;  // its right edge is layer 0's right edge
    inner.m_offset_y = 4;
    c->m_layers.push_back(&inner);
    // Just below 59: 59 + 2 stays below 61 in doubles, but 59 + 11 rounds up to 70.
    c->m_pos[0] = std::nextafter(59.0, 0.0);
    c->m_pos[1] = 10;
    screen.AddClip(c);
    OEngine* slot = nullptr;
    screen.Show(&slot);
    EXPECT_EQ(env.m_video.Pixel(76, 14), 0xFFFF00);
    EXPECT_EQ(env.m_video.Pixel(77, 14), 0x000040);
    c->m_pos[0] = 120;
    screen.Tick(30);
    for (int x = 55; x < 85; ++x)
        EXPECT_EQ(env.m_video.Pixel(x, 14), 0x000040) << x;
    screen.RemoveClip(c, true);
}

TEST(ScreenEngine, ModesOtherThanOneAndThreeDrawNothing)
{
    ScreenEnv env;
    OEngine screen(&env.m_window, 0, 0, 50, 50);
    screen.m_background_color = 0x112233;
    OClip* c = SolidClip(4, 4, {0xFFFFFF});
    c->m_vel[0] = 1;
    screen.AddClip(c);
    OEngine* slot = nullptr;
    screen.Show(&slot);
    const int blits = env.m_video.m_blit_count;
    for (int mode : {0, 2, 4}) {
        screen.m_redraw_mode = mode;
        screen.Tick(30);
    }
    EXPECT_EQ(env.m_video.m_blit_count, blits);
    screen.m_redraw_mode = OEngine::kRedrawAll;
    screen.Tick(30);
    EXPECT_EQ(env.m_video.m_blit_count, blits + 1);
}

// A screen at rest draws and sends nothing, in either mode; the first change is drawn.
// (Outside the window's loop every blit is presented at once.)
TEST(ScreenEngine, AStillScreenSendsNothing)
{
    for (int mode : {OEngine::kRedrawAll, OEngine::kRedrawDirty}) {
        SCOPED_TRACE(mode);
        ScreenEnv env(100, 100);
        OEngine screen(&env.m_window, 0, 0, 100, 100);
        screen.m_redraw_mode = mode;
        screen.m_background_color = 0x102030;
        OClip* still = SolidClip(20, 20, {0xFF0000});
        still->m_pos[0] = 10;
        still->m_pos[1] = 10;
        screen.AddClip(still);
        OClip* later = SolidClip(6, 6, {0x00FF00});
        later->m_pos[0] = 60;
        later->m_pos[1] = 60;
        later->m_Visible = false;
        screen.AddClip(later);
        OEngine* slot = nullptr;
        screen.Show(&slot);
        const int blits = env.m_video.m_blit_count;
        const int presents = env.m_video.m_present_count;
        for (int t = 0; t < 10; ++t)
            screen.Tick(30);
        EXPECT_EQ(env.m_video.m_blit_count, blits);
        EXPECT_EQ(env.m_video.m_present_count, presents);

        later->m_Visible = true;
        screen.Tick(30);
        EXPECT_EQ(env.m_video.PresentedPixel(62, 62), 0x00FF00);
        if (mode == OEngine::kRedrawDirty) {
            EXPECT_EQ(env.m_video.m_sent, std::vector<PixelRect>{PixelRect({60, 60, 6, 6})});
        } else {
            EXPECT_EQ(env.m_video.m_sent, std::vector<PixelRect>{PixelRect({0, 0, 100, 100})});
        }

        // A new background colour is a change too; then the screen is at rest again.
        screen.m_background_color = 0x405060;
        screen.Tick(30);
        EXPECT_EQ(env.m_video.PresentedPixel(90, 5), 0x405060);
        const int presents_after = env.m_video.m_present_count;
        screen.Tick(30);
        EXPECT_EQ(env.m_video.m_present_count, presents_after);
    }
}

// Many clips moving, turning faint, hiding and changing frames, few at a time and then
// most of them at once: after every dirty-rectangle tick the window shows exactly what a
// full redraw of the same scene shows.
TEST(ScreenEngine, DirtyRedrawSendsWhatAFullRedrawShows)
{
    DirtyScreen d(320, 240, 0x103050);
    OEngine& screen = d.screen;
    FakeVideo& video = d.env.m_video;
    // An opaque picture behind the left half: there nothing under it is drawn.
    OClip* backdrop = SolidClip(160, 240, {0x305030});
    backdrop->m_pos[2] = 100;
    screen.AddClip(backdrop);
    SeedRand(21);
    std::vector<OClip*> clips;
    for (int i = 0; i < 160; ++i) {
        const int w = 6 + Rand() % 30, h = 6 + Rand() % 30;
        OClip* c = i % 3 == 0    ? Keyed(w, h, Rand() * 0x10101 & 0xFFFFFF, 0x00FF00)
                   : i % 3 == 1  ? Masked(w, h, Rand() * 0x1010 & 0xFFFFFF)
                   : i % 15 == 2 ? SolidClip(w, h, {Rand() * 0x101 & 0xFFFFFF, 0xFFFFFF})
                                 : SolidClip(w, h, {Rand() * 0x101 & 0xFFFFFF});
        c->m_pos[0] = Rand() % 340 - 10;
        c->m_pos[1] = Rand() % 260 - 10;
        c->m_pos[2] = Rand() % 5;
        if (i % 15 == 2)
            c->SetDelay(90, -1);
        screen.AddClip(c);
        clips.push_back(c);
    }
    screen.SortByDepth();
    d.Show();
    const int64_t whole = 320 * 240;
    for (int t = 0; t < 60; ++t) {
        // Ticks 20 to 39 move nearly everything; the others a handful.
        const int moving = t >= 20 && t < 40 ? 150 : 4;
        for (int k = 0; k < moving; ++k) {
            OClip* c = clips[size_t(Rand()) % clips.size()];
            switch (Rand() % 4) {
            case 0: c->m_pos[0] += Rand() % 7 - 3; break;
            case 1: c->m_pos[1] += Rand() % 7 - 3; break;
            case 2: c->SetTransparency(Rand() % 256); break;
            default: c->m_Visible = !c->m_Visible; break;
            }
        }
        const int presents = video.m_present_count;
        screen.Tick(30);
        int64_t sent = 0;
        if (video.m_present_count != presents)
            for (const PixelRect& r : video.m_sent)
                sent += int64_t(r.w) * r.h;
        if (moving < 10) {
            EXPECT_LT(sent * 8, whole) << "tick " << t;  // a few changes send little
        }
        ASSERT_TRUE(PresentedAsAFullRedraw(screen, video)) << "tick " << t;
    }
}

// Dirty pieces that are sent are drawn outside the back buffer, which then lags behind the
// window. Asked for, it must hold what the screen last drew: read back from the window when
// the screen lies in it, drawn again when it does not. Pieces drawn without being sent go
// into a back buffer brought up to date first. Clips of every drawing rule move, small ones
// and one too big for the piece buffer.
TEST(ScreenEngine, TheBackBufferAskedForHoldsWhatTheScreenLastDrew)
{
    struct Case {
        const char* name;
        int x, y, w, h;  // the screen's place in a 400 x 300 window
        bool read_back;
    };
    const Case cases[] = {{"filling the window", 0, 0, 400, 300, true},
                          {"inside the window", 20, 10, 320, 240, true},
                          {"partly outside", 200, -40, 320, 240, false}};
    for (const Case& c : cases) {
        ScreenEnv env(400, 300);
        OEngine screen(&env.m_window, c.x, c.y, c.w, c.h);
        screen.m_redraw_mode = OEngine::kRedrawDirty;
        screen.m_background_color = 0x102030;
        OEngine* slot = nullptr;
        SeedRand(31);
        std::vector<OClip*> clips;
        for (int i = 0; i < 24; ++i) {
            const int cw = 5 + Rand() % 25, ch = 5 + Rand() % 25;
            OClip* clip = i % 3 == 0 ? Keyed(cw, ch, Rand() * 0x10101 & 0xFFFFFF, 0x00FF00)
                                     : Masked(cw, ch, Rand() * 0x1010 & 0xFFFFFF);
            clip->m_subpixel = i % 3 == 2;
            clip->m_pos[0] = Rand() % c.w;
            clip->m_pos[1] = Rand() % c.h;
            screen.AddClip(clip);
            clips.push_back(clip);
        }
        OClip* big = Masked(150, 130, 0xC08040);
        screen.AddClip(big);
        screen.Show(&slot);
        for (int t = 0; t < 12; ++t) {
            // Tick 6 draws without sending, and so does a full redraw before tick 8; the
            // window lags until a full redraw is sent, before tick 10.
            if (t == 8 || t == 10) {
                screen.m_present = t == 10;
                screen.RedrawAll();
                screen.m_present = true;
            }
            // A few small clips a tick, and now and then the big one.
            for (int k = 0; k < 3; ++k) {
                OClip* clip = clips[size_t(Rand()) % clips.size()];
                clip->m_pos[0] += clip->m_subpixel ? 0.37 : (Rand() % 5) - 2;
                clip->m_pos[1] += clip->m_subpixel ? -0.61 : (Rand() % 5) - 2;
            }
            if (t % 4 == 2) {
                big->m_pos[0] += 3;
                big->SetTransparency(Rand() % 200);
            }
            screen.m_present = t != 6;
            screen.Tick(30);
            screen.m_present = true;
            const int reads = env.m_video.m_read_back_count;
            const OBitmap* current = screen.CurrentPicture();
            ASSERT_NE(current, nullptr);
            EXPECT_EQ(env.m_video.m_read_back_count > reads, c.read_back && (t < 6 || t >= 10))
                << c.name << ", tick " << t;
            const std::unique_ptr<OBitmap> full(screen.DrawPicture());
            ASSERT_NE(full, nullptr);
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                    ASSERT_EQ(current->GetPixel(x, y), full->GetPixel(x, y))
                        << c.name << ", tick " << t << ", pixel " << x << "," << y;
        }
    }
}

// Ticks run through the window's loop: each tick's blits go out in one present, and only
// the rectangles the tick changed (where each moving clip was and now is) are sent.
TEST(ScreenEngine, ATickSendsOnlyItsDirtyRectangles)
{
    struct TickWindow : OScreenWindow {
        explicit TickWindow(FakeVideo* video) : m_video(video) {}
        bool OnCreate() override { return true; }
        void OnTimer(int elapsed) override
        {
            // What the previous tick's present sent, and whether the window shows it all.
            if (m_ticks > 0) {
                m_sent.push_back(m_video->m_sent);
                m_all_sent.push_back(m_video->m_presented == m_video->m_image);
            }
            OScreenWindow::OnTimer(elapsed);
            if (++m_ticks == 6) {
                m_close_allowed = true;
                Close();
            }
        }
        FakeVideo* m_video;
        int m_ticks = 0;
        std::vector<std::vector<PixelRect>> m_sent;
        std::vector<bool> m_all_sent;
    };
    g_current_screen = nullptr;
    FakePlatform p;
    TickWindow w(&p.video);
    w.SetFrameInterval(30);
    ASSERT_TRUE(w.Create("t", "c", 400, 300, 1));
    w.Show();
    OEngine screen(&w, 0, 0, 400, 300);
    screen.m_redraw_mode = 3;
    screen.m_background_color = 0x102030;
    OClip* right = SolidClip(10, 10, {0xFF0000});
    right->m_pos[0] = 20;
    right->m_pos[1] = 30;
    right->m_vel[0] = 4;
    OClip* up = SolidClip(6, 6, {0x00FF00});
    up->m_pos[0] = 300;
    up->m_pos[1] = 200;
    up->m_vel[1] = -2;
    screen.AddClip(right);
    screen.AddClip(up);
    screen.Show(&g_current_screen);
    EXPECT_EQ(w.Run(), 0);
    ASSERT_EQ(w.m_sent.size(), 5u);
    for (size_t k = 1; k < w.m_sent.size(); ++k) {
        // Tick k + 1 moved each clip one step from where tick k drew it.
        const int step = static_cast<int>(k);
        const std::vector<PixelRect> expected = {{20 + 4 * step, 30, 14, 10},
                                                 {300, 200 - 2 * (step + 1), 6, 8}};
        EXPECT_EQ(w.m_sent[k], expected) << "tick " << k + 1;
        EXPECT_TRUE(w.m_all_sent[k]) << "tick " << k + 1;
    }
    g_current_screen = nullptr;
}

// Soft round sprites that grow through frames of several sizes, each centred in the largest
// by its offset, with wholly transparent corners and a rim that fades out: drawn faint, most
// of each frame draws nothing. They rise, turn faint and visible again (through levels at
// which nothing of them shows), and change frames; the dirty redraw, which covers only what
// each one can change, must show what a full redraw shows after every tick.
namespace {

OClip* SoftBall(int color)
{
    OClip* c = new OClip(nullptr);
    for (int size : {6, 11, 17, 24}) {
        OBitmap* b = SolidBitmap(size, size, color);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                b->SetPixel(x, y, (color + x * 0x0F0301 + y * 0x010F03) & 0xFFFFFF);
        uint8_t* mask = b->AllocAlphaMask();
        const double r = size / 2.0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const double d = std::hypot(x + 0.5 - r, y + 0.5 - r) / r;
                mask[(size - 1 - y) * size + x] = d >= 1 ? 255 : static_cast<uint8_t>(std::lround(255 * d * d));
            }
        b->m_offset_x = b->m_offset_y = (24 - size) / 2;
        c->AddFrame(b);
    }
    c->m_Stop = true;
    return c;
}

}  // namespace

TEST(ScreenEngine, FaintSoftSpritesRedrawnWhereTheyShowMatchAFullRedraw)
{
    // Behind them a plain picture, or a frame whose mask is opaque but for a soft rim, clear
    // corners and a few holes: where it is opaque nothing under it is drawn.
    for (const bool framed : {false, true}) {
        SCOPED_TRACE(framed ? "framed" : "plain");
        DirtyScreen d(320, 240, 0x102040);
        OEngine& screen = d.screen;
        OClip* under = SolidClip(320, 240, {0x806000});
        under->m_pos[2] = 200;
        screen.AddClip(under);
        OClip* backdrop = SolidClip(320, 240, {0x2050A0});
        backdrop->m_pos[2] = 100;
        if (framed) {
            uint8_t* mask = backdrop->m_frames[0]->AllocAlphaMask();
            for (int y = 0; y < 240; ++y)
                for (int x = 0; x < 320; ++x) {
                    const int edge = std::min({x, y, 319 - x, 239 - y});
                    const bool hole = (x / 10 + y / 10) % 9 == 0 && x % 10 < 3 && y % 10 < 2;
                    mask[(239 - y) * 320 + x] = edge < 3 ? 255 : edge < 6 ? 120 : hole ? 60 : 0;
                }
        }
        screen.AddClip(backdrop);
        SeedRand(44);
        std::vector<OClip*> balls;
        for (int i = 0; i < 40; ++i) {
            OClip* c = SoftBall(static_cast<int>(unsigned(Rand()) * 0x10101u & 0xFFFFFFu));
            c->m_pos[0] = Rand() % 330 - 20;
            c->m_pos[1] = Rand() % 250 - 10;
            c->m_pos[2] = Rand() % 3;
            c->SetFrame(Rand() % 4, -1);
            c->SetTransparency(150 + Rand() % 60);
            // One of them is drawn at fractional positions: it keeps its whole rectangle.
            c->m_subpixel = i == 7;
            screen.AddClip(c);
            balls.push_back(c);
        }
        screen.SortByDepth();
        d.Show();
        for (int t = 0; t < 50; ++t) {
            for (OClip* c : balls) {
                c->m_pos[1] -= (Rand() % 40) / 10.0;
                c->m_pos[0] += (Rand() % 21 - 10) / 10.0;
                switch (Rand() % 8) {
                case 0: c->SetFrame((c->m_cFrame + 1) % 4, -1); break;
                // Levels at which the rim, then all of it, stops showing, and back.
                case 1: c->SetTransparency(std::min(c->m_transparency + 40, 300)); break;
                case 2: c->SetTransparency(std::max(c->m_transparency - 50, 0)); break;
                case 3:
                    if (Rand() % 4 == 0)
                        c->m_Visible = !c->m_Visible;
                    break;
                default: break;
                }
            }
            screen.Tick(30);
            ASSERT_TRUE(PresentedAsAFullRedraw(screen, d.env.m_video)) << "tick " << t;
        }
    }
}

// A faint sprite moving over a still screen sends only where it shows: the part of its frame
// its mask lets through at its alpha, where it was and where it is now.
TEST(ScreenEngine, AFaintSpriteSendsOnlyWhereItShows)
{
    struct Case {
        int alpha;
        int inset;  // of the shown part, on each side of the 24 x 24 frame
    };
    // The frame's mask: 255 in a 4-pixel margin, 200 in the next 4, 0 in the middle 8 x 8.
    for (const Case c : {Case{0, 4}, Case{54, 4}, Case{55, 8}, Case{180, 8}}) {
        SCOPED_TRACE(c.alpha);
        DirtyScreen d(200, 100, 0x000040);
        OEngine& screen = d.screen;
        OClip* ball = SolidClip(24, 24, {0xFFFFFF});
        uint8_t* mask = ball->m_frames[0]->AllocAlphaMask();
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                const int edge = std::min({x, y, 23 - x, 23 - y});
                mask[y * 24 + x] = edge < 4 ? 255 : edge < 8 ? 200 : 0;
            }
        ball->SetTransparency(c.alpha);
        ball->m_pos[0] = 50;
        ball->m_pos[1] = 40;
        screen.AddClip(ball);
        d.Show();
        ball->m_pos[0] = 53;
        screen.Tick(30);
        const int w = 24 - 2 * c.inset;
        EXPECT_EQ(d.env.m_video.m_sent,
                  std::vector<PixelRect>{PixelRect({50 + c.inset, 40 + c.inset, w + 3, w})});
        // Nothing else differs from a full redraw.
        EXPECT_TRUE(PresentedAsAFullRedraw(screen, d.env.m_video));
    }
}

// A clip's second layer may lie outside its first layer's rectangle. A piece of the screen
// that meets only that layer still draws it, whether the pass has a few pieces or so many
// that the clips are first filed by where they are.
TEST(ScreenEngine, AnOuterLayerIsRedrawnWhereOnlyItMeetsAPiece)
{
    for (const int movers : {0, 32}) {
        SCOPED_TRACE(::testing::Message() << movers << " other moving clips");
        DirtyScreen d(400, 300, 0x101010);
        OEngine& screen = d.screen;
        OClip* owner = SolidClip(10, 10, {0x808000});
        OBitmap outer(12, 12);
        outer.m_fill_color = 0xC0C0C0;
        outer.Fill(nullptr);
        outer.m_offset_x = 100;
        outer.m_offset_y = 20;
        owner->m_layers.push_back(&outer);
        owner->m_pos[0] = owner->m_pos[1] = 10;
        owner->m_pos[2] = 5;
        screen.AddClip(owner);
        // In front, crossing the outer layer and nothing else of its owner.
        OClip* passer = SolidClip(6, 6, {0xFF0000});
        passer->m_pos[0] = 100;
        passer->m_pos[1] = 34;
        screen.AddClip(passer);
        std::vector<OClip*> others;
        for (int i = 0; i < movers; ++i) {
            OClip* c = SolidClip(3, 3, {0x2080F0});
            c->m_pos[0] = 4 + (i % 16) * 24;
            c->m_pos[1] = 200 + (i / 16) * 40;
            screen.AddClip(c);
            others.push_back(c);
        }
        screen.SortByDepth();
        d.Show();
        for (int t = 0; t < 12; ++t) {
            passer->m_pos[0] += 2;
            for (size_t i = 0; i < others.size(); ++i)
                others[i]->m_pos[0] += i % 2 ? 1 : -1;
            screen.Tick(30);
            ASSERT_TRUE(PresentedAsAFullRedraw(screen, d.env.m_video)) << "tick " << t;
        }
        screen.RemoveClip(owner, true);
    }
}
