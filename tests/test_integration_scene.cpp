// A scene of the real game clips (background picture, scaled ball sprites, face and bonus
// animations, splinters, glass and water, bubble letters) redrawn whole every tick and by
// dirty rectangles must give the same window picture after every tick.
#include "engine/CLabel.h"
#include "engine/OBitmap.h"
#include "engine/OClip.h"
#include "engine/OEngine.h"
#include "engine/Random.h"
#include "tests/support/RealData.h"
#include "tests/support/ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace real_data;
using namespace screen_test;

namespace {

struct SceneClips {
    OClip* sprites[6] = {};
    std::vector<std::unique_ptr<OClip>> files;
    OClip* font[kFontGlyphs] = {};
    bool ok = true;

    SceneClips()
    {
        for (int c = 0; c < 6; ++c) {
            sprites[c] = LoadBallSprite(c);
            ok = ok && sprites[c];
        }
        for (const char* name : {"clp/10.clp", "clp/b0/11a.clp", "clp/b0/32a.clp", "clp/b1/5a.clp",
                                 "clp/b1/3a.clp", "clp/b0/2e.clp", "clp/1t.clp", "clp/1g.clp", "clp/1w.clp",
                                 "clp/1ws.clp", "clp/b2.clp", "clp/b1/1f.clp", "clp/0al.clp"}) {
            files.push_back(std::make_unique<OClip>());
            const bool loaded = files.back()->LoadFromFile(DataPath(name).c_str());
            EXPECT_TRUE(loaded) << name;
            ok = ok && loaded;
        }
        ok = ok && LoadFont(2, font);
    }
    ~SceneClips()
    {
        for (OClip* s : sprites)
            delete s;
        FreeFont(font);
    }
    OClip* File(size_t i) const { return files[i].get(); }
};

OClip* Place(OEngine& screen, const OClip* source, double x, double y, double z)
{
    OClip* c = new OClip(source, 0);
    c->m_pos[0] = x;
    c->m_pos[1] = y;
    c->m_pos[2] = z;
    screen.AddClip(c);
    return c;
}

// Runs the scene in one redraw mode; the window picture after every tick.
std::vector<std::vector<uint32_t>> RunScene(const SceneClips& clips, int mode)
{
    SeedRand(7);
    ScreenEnv env(800, 600);
    OEngine screen(&env.m_window, 0, 0, 800, 600);
    screen.m_redraw_mode = mode;
    Place(screen, clips.File(0), 0, 0, 1000);  // the game background

    // Balls of every colour: some still, some moving whole pixels, some sliding at
    // fractional speeds drawn at subpixel places, some growing through their sizes.
    for (int i = 0; i < 24; ++i) {
        OClip* ball = Place(screen, clips.sprites[i % 6], 12 + (i % 12) * 46 + (i / 12) * 23,
                            22 + (i / 12) * 40, 100 - i);
        ball->SetFrame(i % 2 ? 4 : 0, i % 5);
        ball->m_Stop = i % 3 != 0;
        ball->m_frame_delay = 30 + 10 * (i % 4);
        if (i % 4 == 1) {
            ball->m_vel[0] = 0.37 * (i % 7) - 1.1;
            ball->m_vel[1] = 0.61;
            ball->m_subpixel = true;
        } else if (i % 4 == 2) {
            ball->m_vel[0] = (i % 3) - 1;
            ball->m_vel[1] = -2;
        }
    }
    // A ball flying a path to the grid, and one leaving the screen to the left.
    OClip* shot = Place(screen, clips.sprites[3], 288, 530, 20);
    shot->SetFrame(4, 2);
    shot->SetPath({PointSpeed(120, 300, 0, 0, 7.5), PointSpeed(400, 60, 0, 0, 9.25)}, true);
    OClip* leaving = Place(screen, clips.sprites[1], 10, 300, 21);
    leaving->SetFrame(4, 0);
    leaving->m_vel[0] = -3.5;

    // Face and bonus animations, splinters with a life, the indicator, the tank and fuse.
    Place(screen, clips.File(1), 150, 150, 30)->SetFrame(0, 2);
    Place(screen, clips.File(2), 196, 150, 31);
    Place(screen, clips.File(3), 242, 150, 32)->SetFrame(0, 4);
    Place(screen, clips.File(4), 288, 150, 33);
    for (int k = 0; k < 6; ++k) {
        OClip* s = Place(screen, clips.File(5), 330 + 3 * k, 200, 15);
        s->m_vel[0] = 1.5 * (k - 2.5);
        s->m_vel[1] = -1.0 - 0.5 * k;
        s->m_life = 150 + 60 * k;
    }
    Place(screen, clips.File(6), 695, 355, 40);
    for (int seg = 0; seg < 5; ++seg)
        Place(screen, clips.File(8), 706, 520 - 6 * seg, 45);
    OClip* surface = Place(screen, clips.File(9), 706, 488, 44);
    surface->m_vel[1] = -0.25;
    OClip* glass = Place(screen, clips.File(7), 702, 409, 41);
    glass->SetTransparency(96);
    OClip* bubble = Place(screen, clips.File(10), 730, 520, 43);
    bubble->m_vel[1] = -1.75;
    bubble->m_subpixel = true;
    Place(screen, clips.File(11), 300, 120, 29);
    OClip* particle = Place(screen, clips.File(12), 500, 400, 5);
    particle->m_vel[0] = 2.2;
    particle->m_vel[1] = -1.3;

    CLabel label(&screen, clips.font, 0, clips.File(12));
    label.SetText("Click to continue", 120, 560, 2, 0);
    label.SetMode(CLabel::kJiggle);

    screen.Show(&g_current_screen);
    std::vector<std::vector<uint32_t>> pictures;
    for (int t = 0; t < 40; ++t) {
        if (t == 10) {
            // The window is exposed: the screen window redraws the whole screen in between.
            PlatformEvent paint;
            paint.type = PlatformEventType::kPaint;
            env.m_window.HandleEvent(paint);
        }
        label.Tick(30);
        // Uneven frame times: one, two and several steps per tick.
        screen.Tick(t % 5 == 4 ? 75 : 30);
        if (t == 20)
            screen.RemoveClip(shot, true);
        pictures.push_back(env.m_video.m_image);
    }
    label.ClearLetters();
    screen.RemoveAll(true);
    g_current_screen = nullptr;
    return pictures;
}

}  // namespace

TEST(IntegrationScene, RealClipsLookTheSameRedrawnWholeAndByDirtyRectangles)
{
    SceneClips clips;
    ASSERT_TRUE(clips.ok);
    // The sprites the game draws: five looks, five sizes each, centred in the largest.
    for (OClip* s : clips.sprites) {
        ASSERT_EQ(s->m_group_count, 5);
        for (OClip* g : s->m_groups) {
            ASSERT_EQ(g->m_frame_count, 5);
            EXPECT_EQ(g->m_frames[0]->GetWidth(), 14);
            EXPECT_EQ(g->m_frames[4]->GetWidth(), 46);
            EXPECT_EQ(g->m_frames[0]->m_offset_x, 16);
            EXPECT_NE(g->m_frames[0]->GetAlphaMask(), nullptr);
        }
    }
    // The full-size sprite drawn over black and over white gives back the pictures of its
    // file: the pair, the scaler's mask and the drawing fit together.
    for (int c = 0; c < 6; ++c) {
        for (int look = 0; look < 5; ++look) {
            OClip file;
            ASSERT_TRUE(file.LoadFromFile(
                DataPath("clp/b0/" + std::to_string(look) + std::to_string(c) + ".clp").c_str()));
            for (int over : {0, 1}) {
                OBitmap canvas(46, 46);
                canvas.m_fill_color = over ? 0xFFFFFF : 0;
                canvas.Fill();
                canvas.Draw(clips.sprites[c]->m_groups[look]->m_frames[4], 0, 0);
                int worst = 0;
                for (int y = 0; y < 46; ++y)
                    for (int x = 0; x < 46; ++x)
                        for (int shift : {0, 8, 16})
                            worst = std::max(worst,
                                             std::abs((canvas.GetPixel(x, y) >> shift & 255) -
                                                      (file.m_frames[over]->GetPixel(x, y) >> shift & 255)));
                EXPECT_LE(worst, 2) << "colour " << c << " look " << look << " over "
                                    << (over ? "white" : "black");
            }
        }
    }

    const auto full = RunScene(clips, OEngine::kRedrawAll);
    const auto dirty = RunScene(clips, OEngine::kRedrawDirty);
    ExpectSameImagesEveryTick(full, dirty, 800);
    EXPECT_NE(full.front(), full.back());
}

TEST(IntegrationScene, EveryFrameOfEveryClipFileDrawsOnAScreen)
{
    ScreenEnv env(160, 120);
    OEngine screen(&env.m_window, 0, 0, 160, 120);
    screen.m_background_color = 0x010203;
    screen.Show(&g_current_screen);
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(DataPath("clp"))) {
        if (entry.path().extension() != ".clp")
            continue;
        ++files;
        const std::string name = entry.path().string();
        OClip* clip = new OClip();
        ASSERT_TRUE(clip->LoadFromFile(name.c_str())) << name;
        screen.AddClip(clip);
        const int groups = std::max(clip->m_group_count, 1);
        for (int g = 0; g < groups; ++g) {
            const int frames = clip->m_group_count ? clip->m_groups[g]->m_frame_count : clip->m_frame_count;
            ASSERT_GT(frames, 0) << name << " group " << g;
            for (int f = 0; f < frames; ++f) {
                clip->SetFrame(f, g);
                const OBitmap* frame = clip->CurrentFrame();
                ASSERT_NE(frame, nullptr) << name;
                // Whole pixels near the top-left corner, partly outside, then at a fractional
                // place where the frame has a mask.
                const bool masked = frame->GetAlphaMask() != nullptr;
                for (int place = 0; place < (masked ? 2 : 1); ++place) {
                    clip->m_subpixel = place == 1;
                    clip->m_pos[0] = place ? 80.37 - clip->m_width / 2 : -3;
                    clip->m_pos[1] = place ? 60.61 - clip->m_height / 2 : -2;
                    screen.RedrawAll();
                    int drawn = 0;
                    const int x0 = int(clip->m_pos[0]) + frame->m_offset_x,
                              y0 = int(clip->m_pos[1]) + frame->m_offset_y;
                    for (int y = std::max(y0, 0); y < std::min(y0 + frame->GetHeight(), 120) && !drawn; ++y)
                        for (int x = std::max(x0, 0); x < std::min(x0 + frame->GetWidth(), 160); ++x)
                            if (env.m_video.Pixel(x, y) != 0x010203) {
                                ++drawn;
                                break;
                            }
                    EXPECT_GT(drawn, 0) << name << " group " << g << " frame " << f << " place " << place;
                }
            }
        }
        screen.RemoveClip(clip, true);
    }
    EXPECT_GT(files, 100);
    g_current_screen = nullptr;
}
