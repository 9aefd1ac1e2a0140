/*
 * Drives framed screens and their rising balls with hand-fed ticks, clicks and keys, then reads
 * back the clips they hold and the pixels the test window received. The usual path is Build,
 * SetViewport and Show. Show takes pixels of the screen below for the shadow strips and the
 * backdrop, so that screen has to be shown first, and Close gives up these clips and the balls
 * again. Balls depend on global counters and random numbers, which the fixture resets before each
 * test, while the shared resources are loaded once for the suite.
 */
#include "engine/CBubleButton.h"
#include "engine/OBitmap.h"
#include "engine/Random.h"
#include "screens/ABall.h"
#include "screens/AFramedWnd.h"
#include "screens/UiResources.h"
#include "support/ScreenTestSupport.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using screen_test::ScreenEnv;
using screen_test::SolidClip;

// A framed screen that counts its Ok and cancel.
class TestFramed : public AFramedWnd {
public:
    using AFramedWnd::AFramedWnd;
    bool Build() override
    {
        m_frame->CopyFrom(g_dialog_frames[1], 0);
        m_ok_button = new CBubleButton(this, g_bubble_fonts[1], 36, g_letter_bubble_clip);
        m_ok_button->SetText("Ok", 30, m_view_height - 70, -10, Spacing(1, 0.8));
        return AFramedWnd::Build();
    }
    void OnOk() override { ++m_oks; }
    void OnCancel() override { ++m_cancels; }
    // Compares the pointer without reading through it, so it can also be asked about a clip that
    // may already be deleted.
    bool HasClip(const OClip* clip) const
    {
        return std::find(m_clips.begin(), m_clips.end(), clip) != m_clips.end();
    }
    int m_oks = 0;
    int m_cancels = 0;
};

class ScreenBasesTest : public screen_test::ScreenGlobalsTest {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(ui_test::LoadSharedResources()); }
    static void TearDownTestSuite() { ui_test::FreeSharedResources(); }
    void SetUp() override
    {
        ScreenGlobalsTest::SetUp();
        // The spawn timer and the grow counter are globals and would carry over from the test
        // before; the fixed seed makes the random numbers repeat.
        SeedRand(7);
        g_bubble_spawn_timer = 0;
        g_ball_grow_counter = 0;
    }

    ScreenEnv m_env{800, 600};
};

// The colour a shadow strip should hold: each channel times 180/256, rounded down, so 0x204080
// becomes 0x162D5A.
int Darkened(int color)
{
    const int r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
    return (180 * r / 256) << 16 | (180 * g / 256) << 8 | (180 * b / 256);
}

}  // namespace

TEST_F(ScreenBasesTest, BallsSpawnEverySecondTickUpToFifty)
{
    TestFramed screen(&m_env.m_window, 0, 0, 400, 300);
    screen.Build();
    for (int i = 1; i <= 10; ++i)
        screen.Tick(30);
    EXPECT_EQ(screen.m_balls.size(), 5u);

    size_t most = 0;
    // These 400 ticks of 30 ms last 12 seconds. At one ball for two ticks the fifty places fill
    // after 100 ticks, or 3 seconds, before the first balls have finished their flight, so the
    // maximum must be exactly 50.
    for (int i = 0; i < 400; ++i) {
        screen.Tick(30);
        most = std::max(most, screen.m_balls.size());
        for (const OClip* ball : screen.m_balls)
            ASSERT_TRUE(screen.HasClip(ball)) << "an expired ball stays listed";
    }
    EXPECT_EQ(most, 50u);
    // Twelve seconds on, every ball in flight is younger than the longest travel time: the first
    // ones reached the top and made room.
    for (const OClip* ball : screen.m_balls)
        EXPECT_LT(static_cast<const ABall*>(ball)->m_elapsed, 4800);
}

TEST_F(ScreenBasesTest, BallsShowTheFirstLookOfTheirColourAndGrowThroughIt)
{
    ASSERT_NE(g_ball_sprites[0], nullptr);
    TestFramed screen(&m_env.m_window, 0, 0, 400, 300);
    screen.Build();
    int grown = 0;
    for (int i = 0; i < 150; ++i) {
        screen.Tick(30);
        for (const OClip* ball : screen.m_balls) {
            // The picture it shows is the frame of its size in the first look of a colour.
            const OClip* look = nullptr;
            // The shown picture is looked up by the address of its pixels, not by their content.
            // This works because a ball shares the pixel data of the sprite it was copied from.
            int size = -1;
            for (const OClip* sprite : g_ball_sprites)
                for (size_t k = 0; k < sprite->m_groups[0]->m_frames.size(); ++k)
                    if (sprite->m_groups[0]->m_frames[k]->m_data == ball->m_layers[0]->m_data) {
                        look = sprite->m_groups[0];
                        size = int(k);
                    }
            ASSERT_NE(look, nullptr);
            EXPECT_EQ(size, ball->m_cFrame);
            EXPECT_EQ(ball->m_frame_count, look->m_frame_count);
            // Counts sightings on each tick rather than balls; one ball beyond size 0 is enough.
            grown += size > 0;
        }
    }
    EXPECT_GT(grown, 0) << "no ball grew";
}

TEST_F(ScreenBasesTest, NarrowScreenSpawnsNoBalls)
{
    // On a screen 400 wide, ten ticks give five balls; at a width of 80 there must be none.
    TestFramed screen(&m_env.m_window, 0, 0, 80, 300);
    for (int i = 0; i < 10; ++i)
        screen.Tick(30);
    EXPECT_TRUE(screen.m_balls.empty());
}

TEST_F(ScreenBasesTest, BallRisesOnAWideningSpiralAndExpiresAtTheTop)
{
    ABall ball;
    ball.CopyFrom(g_ball_sprites[2], 0);
    ball.m_Stop = true;
    // Start and target have the same x, so the sideways distance from 300 measured below comes
    // from the spiral alone.
    ball.m_start_x = ball.m_target_x = 300;
    ball.m_start_y = 550;
    ball.m_target_y = 0;
    ball.m_pos[0] = 300;
    ball.m_pos[1] = 550;
    const int travel = ball.m_travel_time;
    ASSERT_GE(travel, 3700);
    ASSERT_LT(travel, 4700);

    double max_offset_early = 0, max_offset_late = 0;
    int updates = 0;
    // The limit of 1000 updates, or 33 seconds, keeps the test from hanging if the ball does not
    // expire. With the longest travel time of 4699 ms it should be gone after about 148 updates.
    while (ball.m_life != 0 && updates < 1000) {
        const double y_before = ball.m_pos[1];
        ball.Update(40);  // cut to 33
        ++updates;
        EXPECT_EQ(ball.m_elapsed, 33 * updates);
        // Expiry is decided by the height before the move: an update that starts with y under 5
        // ends the ball, and one that starts at 5 or more must leave it alive.
        if (y_before < 5.0)
            EXPECT_EQ(ball.m_life, 0);
        else
            EXPECT_NE(ball.m_life, 0);
        // The widest offset of the first second is kept apart from that of the rest, so the two
        // can be compared after the flight.
        const double offset = std::abs(ball.m_pos[0] - 300);
        (ball.m_elapsed < 1000
             ? max_offset_early
             : max_offset_late) = std::max(ball.m_elapsed < 1000 ? max_offset_early : max_offset_late, offset);
        EXPECT_LE(ball.m_transparency, 255);
    }
    EXPECT_EQ(ball.m_life, 0);
    // It reaches the top near the end of its travel time.
    EXPECT_GT(ball.m_elapsed, travel - 200);
    EXPECT_LT(ball.m_elapsed, travel + 200);
    EXPECT_GT(max_offset_late, max_offset_early) << "the spiral widens";
    EXPECT_GE(ball.m_cFrame, 1) << "grown (alone it passes only its first threshold)";
    EXPECT_GT(ball.m_spiral, 0.3);
}

// Every frame a ball can grow into shows its present faintness, whether the level moves on
// each update or stays where it is.
TEST_F(ScreenBasesTest, BallFramesFollowItsFaintness)
{
    for (const double step : {0.0, 0.4, 3.0}) {
        SCOPED_TRACE(step);
        ABall ball;
        ball.CopyFrom(g_ball_sprites[1], 0);
        // A step of 0.0 holds the level and 3.0 moves it, while 0.4 is finer than the whole
        // numbers stored in m_transparency and in the frames.
        ball.m_alpha_step = step;
        ball.m_start_x = ball.m_target_x = 300;
        ball.m_start_y = ball.m_pos[1] = 550;
        int checked = 0;
        for (int u = 0; u < 60 && ball.m_life != 0; ++u) {
            ball.Update(30);
            const int level = static_cast<int>(ball.m_alpha_value);
            ASSERT_EQ(ball.m_transparency, level);
            ASSERT_FALSE(ball.m_groups.empty());
            // Growing switches the ball to another frame, so frames not on show are checked as
            // well; one left at an old alpha would make the ball jump in brightness when it grows.
            for (const OClip* group : ball.m_groups)
                for (const OBitmap* frame : group->m_frames) {
                    ASSERT_EQ(frame->m_alpha, level) << "update " << u;
                    ++checked;
                }
        }
        EXPECT_GT(checked, 0);
        if (step > 0) {
            EXPECT_GT(static_cast<int>(ball.m_alpha_value), 190) << "the level did move";
        }
    }
}

TEST_F(ScreenBasesTest, ShowCastsTheParentsShadowAndStartsTheFlight)
{
    // Sized like a confirmation dialog: the frame five pixels smaller than the screen.
    const int w = g_dialog_frames[1]->m_width + 5, h = g_dialog_frames[1]->m_height + 5;
    const int x0 = (800 - w) / 2, y0 = (600 - h) / 2;
    OEngine game(&m_env.m_window, 0, 0, 800, 600);
    game.m_background_color = 0x204080;
    // The bottom strip starts at the dialog's row h - 5, so this mark at h - 4 begins in the
    // strip's row 1 and covers columns 50 to 59. That is why column 50 is tested for darkened
    // green and column 49 for darkened background.
    OClip* mark = SolidClip(10, 2, {0x00FF00});
    mark->m_pos[0] = x0 + 50;
    mark->m_pos[1] = y0 + h - 4;
    game.AddClip(mark);
    // The game has to be current and drawn before the dialog is shown, as the strips are made from
    // its pixels.
    game.Show(&g_current_screen);

    TestFramed dialog(&m_env.m_window, 0, 0, w, h);
    dialog.Build();
    dialog.SetViewport(x0, y0, w, h);
    dialog.Show(&g_current_screen);
    EXPECT_EQ(g_current_screen, &dialog);
    EXPECT_EQ(dialog.m_balls.size(), 50u) << "a hundred ticks of 30 ms before the first picture";

    ASSERT_NE(dialog.m_shadow_bottom, nullptr);
    ASSERT_NE(dialog.m_shadow_right, nullptr);
    EXPECT_EQ(dialog.m_shadow_bottom->m_pos[1], h - 5);
    EXPECT_EQ(dialog.m_shadow_right->m_pos[0], w - 5);
    const OBitmap* bottom = dialog.m_shadow_bottom->m_frames[0];
    const OBitmap* right = dialog.m_shadow_right->m_frames[0];
    EXPECT_EQ(bottom->GetPixel(2, 0), 0x204080) << "the first five columns show the game as it is";
    EXPECT_EQ(bottom->GetPixel(10, 0), Darkened(0x204080));
    EXPECT_EQ(bottom->GetPixel(50, 1), Darkened(0x00FF00)) << "the game's pixel under the strip";
    EXPECT_EQ(bottom->GetPixel(49, 1), Darkened(0x204080));
    // The right strip begins lower in the same manner: row 2 is still the plain game, row 100 is
    // darkened.
    EXPECT_EQ(right->GetPixel(0, 2), 0x204080);
    EXPECT_EQ(right->GetPixel(4, 100), Darkened(0x204080));

    // The window shows the shadow where the dialog's frame leaves its last rows uncovered.
    dialog.Tick(30);
    EXPECT_EQ(m_env.m_video.Pixel(x0 + 50, y0 + h - 4), Darkened(0x00FF00));
    // The frame's rounded corners show the game, not a square of the dialog's own colour; the
    // border itself is the frame's.
    const int fw = g_dialog_frames[1]->m_width, fh = g_dialog_frames[1]->m_height;
    for (const auto& corner : {std::make_pair(0, 0), std::make_pair(fw - 1, 0), std::make_pair(0, fh - 1),
                               std::make_pair(fw - 1, fh - 1), std::make_pair(1, 1), std::make_pair(fw - 2, 1)})
        EXPECT_EQ(m_env.m_video.Pixel(x0 + corner.first, y0 + corner.second), 0x204080)
            << "corner pixel " << corner.first << "," << corner.second;
    EXPECT_NE(m_env.m_video.Pixel(x0 + fw / 2, y0 + 4), 0x204080);
    EXPECT_NE(m_env.m_video.Pixel(x0 + 4, y0 + fh / 2), 0x204080);

    dialog.Close(0);
    EXPECT_EQ(g_current_screen, &game);
    EXPECT_EQ(dialog.m_shadow_bottom, nullptr);
    EXPECT_EQ(dialog.m_shadow_right, nullptr);
    EXPECT_TRUE(dialog.m_balls.empty());
    // An empty m_balls does not prove that the balls also left m_clips, so that list is searched
    // by type.
    for (const OClip* clip : dialog.m_clips)
        EXPECT_EQ(dynamic_cast<const ABall*>(clip), nullptr) << "every ball left with the close";
}

TEST_F(ScreenBasesTest, WindowWideScreenCastsNoShadow)
{
    OEngine game(&m_env.m_window, 0, 0, 800, 600);
    game.Show(&g_current_screen);
    TestFramed menu(&m_env.m_window, 0, 0, 800, 600);
    menu.Build();
    // Taken after Build, so that the sum below counts just what Show added.
    const size_t clips_before = menu.m_clips.size();
    menu.Show(&g_current_screen);
    EXPECT_EQ(menu.m_shadow_bottom, nullptr);
    EXPECT_EQ(menu.m_shadow_right, nullptr);
    // Besides the balls only the backdrop came: the game under the frame's corners.
    EXPECT_EQ(menu.m_clips.size(), clips_before + menu.m_balls.size() + menu.m_backdrop.size());
    ASSERT_FALSE(menu.m_backdrop.empty());
    menu.Close(1);
    EXPECT_TRUE(menu.m_backdrop.empty());
    // A second round checks that the screen can be shown again after Close has dropped its
    // backdrop.
    menu.Show(&g_current_screen);
    menu.Close(1);
}

TEST_F(ScreenBasesTest, BackdropKeepsTheScreenBelowOnlyWhereTheFrameLetsItShow)
{
    // A game whose every pixel differs from its neighbours, under screens of both frames' sizes.
    OEngine game(&m_env.m_window, 0, 0, 800, 600);
    game.Show(&g_current_screen);
    ASSERT_NE(game.m_back_buffer, nullptr);
    // Neighbours differ by 7 across and 131 down, so a piece shifted by one pixel is noticed: (10,
    // 2) gives 332 and (11, 2) gives 339. The largest value is 84062, so the mask cuts nothing
    // off.
    auto game_pixel = [](int x, int y) { return (x * 7 + y * 131) & 0xFFFFFF; };

    for (const OClip* source : {g_dialog_frames[0], g_dialog_frames[1]}) {
        // The game drew itself again when the last screen closed.
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                game.m_back_buffer->SetPixel(x, y, game_pixel(x, y));
        // The five extra pixels leave room for the shadow strips, but the screen may not outgrow
        // the window.
        const int w = std::min(source->m_width + 5, 800), h = std::min(source->m_height + 5, 600);
        const int x0 = (800 - w) / 2, y0 = (600 - h) / 2;
        TestFramed screen(&m_env.m_window, 0, 0, w, h);
        screen.Build();
        // Build has put in g_dialog_frames[1]. This round's frame must replace it before Show,
        // which chooses the backdrop pieces by what the frame lets through.
        screen.m_frame->CopyFrom(source, 0);
        screen.SetViewport(x0, y0, w, h);
        screen.Show(&g_current_screen);
        ASSERT_FALSE(screen.m_backdrop.empty());

        // Every pixel the frame does not hide completely lies in a piece that holds the game's
        // pixel there.
        const OBitmap* frame = screen.m_frame->m_frames[0];
        const uint8_t* mask = frame->GetAlphaMask();
        const int fw = frame->GetWidth(), fh = frame->GetHeight();
        // Adds up the sizes of the pieces, counting overlaps twice. The limit is a fifth of the
        // screen, so 400 by 300 would allow less than 24000 pixels.
        long area = 0;
        for (const OClip* piece : screen.m_backdrop)
            area += static_cast<long>(piece->m_frames[0]->GetWidth()) * piece->m_frames[0]->GetHeight();
        int uncovered = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // With a mask, a value of 0 hides the screen below. Without one, a frame with no
                // colour key hides everything under it, and a frame with a key hides all but the
                // key colour. The mask is stored from the bottom row up: with fh at 100, picture
                // row 0 is mask row 99. Pixels beyond the frame's own size are not hidden, which
                // takes in the shadow's rows and columns.
                const bool hidden = x < fw && y < fh &&
                                    (mask ? mask[static_cast<size_t>(fh - 1 - y) * fw + x] == 0
                                          : frame->m_color_key < 0 ||
                                                frame->GetPixel(x, y) != frame->m_color_key);
                if (hidden)
                    continue;
                bool found = false;
                for (const OClip* piece : screen.m_backdrop) {
                    // Piece positions are relative to the screen, while game_pixel wants window
                    // coordinates, hence x0 and y0 below. The first piece containing the pixel
                    // decides, so a wrong colour there is not made good by another piece.
                    const int px = x - static_cast<int>(piece->m_pos[0]),
                              py = y - static_cast<int>(piece->m_pos[1]);
                    const OBitmap* b = piece->m_frames[0];
                    if (px >= 0 && py >= 0 && px < b->GetWidth() && py < b->GetHeight()) {
                        found = b->GetPixel(px, py) == game_pixel(x0 + x, y0 + y);
                        break;
                    }
                }
                if (!found)
                    ++uncovered;
            }
        EXPECT_EQ(uncovered, 0) << "frame " << fw << "x" << fh;
        // Only a border of the screen is kept, not a copy of all of it.
        EXPECT_LT(area, static_cast<long>(w) * h / 5) << "frame " << fw << "x" << fh;
        screen.Close(1);
        EXPECT_TRUE(screen.m_backdrop.empty());
    }
}

// Under a screen redrawn by dirty pieces, whose back buffer lags behind the window, the
// backdrop still holds what that screen last sent, not a change it has not drawn yet.
TEST_F(ScreenBasesTest, BackdropOverAScreenRedrawnByPiecesHoldsWhatItLastSent)
{
    OEngine game(&m_env.m_window, 0, 0, 800, 600);
    game.m_redraw_mode = OEngine::kRedrawDirty;
    game.m_background_color = 0x336699;
    const OClip* source = g_dialog_frames[1];
    const int w = std::min(source->m_width + 5, 800), h = std::min(source->m_height + 5, 600);
    const int x0 = (800 - w) / 2, y0 = (600 - h) / 2;
    // Small squares all over, and a bar across the screen's top rows.
    std::vector<OClip*> squares;
    for (int i = 0; i < 60; ++i) {
        OClip* c = SolidClip(12, 12, {(i * 0x0B1D2F) & 0xFFFFFF});
        c->m_pos[0] = (i * 97) % 790;
        c->m_pos[1] = (i * 61) % 590;
        game.AddClip(c);
        squares.push_back(c);
    }
    OClip* bar = SolidClip(800, 6, {0xF0E010});
    // Six rows high, the bar fills window rows y0 + 1 to y0 + 6 and so passes under the top edge
    // of the screen shown later.
    bar->m_pos[1] = y0 + 1;
    game.AddClip(bar);
    game.Show(&g_current_screen);
    // The squares move by -1 on even rounds and by 2 on odd ones, so each tick has changed pieces
    // to redraw.
    for (int t = 0; t < 5; ++t) {
        for (OClip* c : squares)
            c->m_pos[0] += (t % 2) ? 2 : -1;
        game.Tick(30);
    }
    // This must be a copy, because showing the next screen sends new pixels to the same array.
    const std::vector<uint32_t> sent = m_env.m_video.m_presented;
    // Moved after the last tick: not drawn, so not under the screen either.
    bar->m_pos[1] += 3;

    TestFramed screen(&m_env.m_window, 0, 0, w, h);
    screen.Build();
    screen.m_frame->CopyFrom(source, 0);
    screen.SetViewport(x0, y0, w, h);
    screen.Show(&g_current_screen);
    ASSERT_FALSE(screen.m_backdrop.empty());
    long pixels = 0, bar_pixels = 0;
    for (const OClip* piece : screen.m_backdrop) {
        const OBitmap* b = piece->m_frames[0];
        for (int py = 0; py < b->GetHeight(); ++py)
            for (int px = 0; px < b->GetWidth(); ++px) {
                // Goes from piece to screen to window coordinates, since the sent pixels are
                // indexed by window rows of 800.
                const int x = x0 + static_cast<int>(piece->m_pos[0]) + px;
                const int y = y0 + static_cast<int>(piece->m_pos[1]) + py;
                const int expected = static_cast<int>(sent[static_cast<size_t>(y) * 800 + x]);
                ASSERT_EQ(b->GetPixel(px, py), expected) << "game pixel " << x << "," << y;
                ++pixels;
                bar_pixels += expected == 0xF0E010;
            }
    }
    EXPECT_GT(pixels, 0);
    EXPECT_GT(bar_pixels, 0);  // the bar as sent lies under the screen's edge
    screen.Close(1);
}

TEST_F(ScreenBasesTest, EnterAndEscReachOkAndCancel)
{
    TestFramed dialog(&m_env.m_window, 0, 0, 300, 200);
    dialog.Build();
    EXPECT_EQ(dialog.OnKeyDown(VK_RETURN, 0), 0);
    EXPECT_EQ(dialog.OnKeyDown(VK_ESCAPE, 0), 0);
    dialog.OnKeyDown('A', 0);
    dialog.OnKeyDown(VK_RETURN, 0);
    EXPECT_EQ(dialog.m_oks, 2);
    EXPECT_EQ(dialog.m_cancels, 1);
    // A click whose source is not the Ok button, here null or the screen itself, must not count as
    // Ok, so the total stays at the two Enter presses.
    dialog.OnClick(nullptr);
    dialog.OnClick(&dialog);
    EXPECT_EQ(dialog.m_oks, 2);
}

TEST_F(ScreenBasesTest, OkButtonClickArrivesWhenItsBurstEnds)
{
    OEngine game(&m_env.m_window, 0, 0, 800, 600);
    game.Show(&g_current_screen);
    TestFramed dialog(&m_env.m_window, 0, 0, 300, 200);
    dialog.Build();
    dialog.SetViewport(250, 200, 300, 200);
    dialog.Show(&g_current_screen);
    // Letter positions are relative to the dialog and mouse events to the window, hence the added
    // 250 and 200. The point lies five pixels inside the letter's left edge, at half its height.
    const OClip* letter = dialog.m_ok_button->m_letters[0];
    const int x = 250 + static_cast<int>(letter->m_pos[0]) + 5;
    const int y = 200 + static_cast<int>(letter->m_pos[1]) + letter->m_height / 2;
    m_env.m_window.OnLButtonDown(x, y);
    m_env.m_window.OnLButtonUp(x, y);
    EXPECT_EQ(dialog.m_oks, 0) << "the burst runs first";
    // Gives the burst at most 200 timer steps, or 6 seconds, and stops at the first Ok.
    for (int i = 0; i < 200 && dialog.m_oks == 0; ++i)
        m_env.m_window.OnTimer(30);
    EXPECT_EQ(dialog.m_oks, 1);
}

TEST_F(ScreenBasesTest, TitleIsCentredAtTheTop)
{
    TestFramed screen(&m_env.m_window, 0, 0, 800, 600);
    screen.SetTitle("Help", 0);
    ASSERT_NE(screen.m_title_label, nullptr);
    const int width = screen.m_title_label->GetWidth();
    EXPECT_GT(width, 0);
    // Five pixels are taken off along with the text width: a title 195 wide starts at (800 - 195 -
    // 5) / 2 = 300.
    EXPECT_EQ(static_cast<int>(screen.m_title_label->m_home[0].x), (800 - width - 5) / 2);
    EXPECT_EQ(screen.m_title_label->m_home[0].y, 15);
    screen.SetTitle("Options", 1);  // a second title replaces the first
    EXPECT_EQ(std::count(screen.m_widgets.begin(), screen.m_widgets.end(), screen.m_title_label), 1);
    EXPECT_EQ(screen.m_widgets.size(), 1u);
}

TEST_F(ScreenBasesTest, WidgetsRemovedByAClickHookAreNotTicked)
{
    // A screen whose reaction to one button deletes every other widget.
    class Purging : public AMyEngine {
    public:
        using AMyEngine::AMyEngine;
        void OnClick(void* source) override
        {
            // Walks over a copy because RemoveWidget changes m_widgets. The source is spared
            // because the call comes from that button and returns into it.
            for (CLabel* w : std::vector<CLabel*>(m_widgets))
                if (w != source)
                    RemoveWidget(w, true);
        }
    };
    Purging screen(&m_env.m_window, 0, 0, 400, 300);
    auto* first = new CBubleButton(&screen, g_bubble_fonts[0], 36, g_letter_bubble_clip);
    first->SetText("Go", 10, 10, -10, 0);
    screen.AddWidget(first);
    for (int i = 0; i < 3; ++i) {
        auto* other = new CBubleButton(&screen, g_bubble_fonts[0], 36, g_letter_bubble_clip);
        other->SetText("x", 10, 100 + 60 * i, -10, 0);
        screen.AddWidget(other);
    }
    const OClip* g = first->m_letters[0];
    ASSERT_TRUE(
        first->Click(static_cast<int>(g->m_pos[0]) + 5, static_cast<int>(g->m_pos[1]) + g->m_height / 2));
    // The click just starts the burst; the hook runs inside a later Tick, which must then leave
    // alone the three buttons deleted under it.
    for (int i = 0; i < 200 && screen.m_widgets.size() > 1; ++i)
        screen.Tick(30);
    EXPECT_EQ(screen.m_widgets.size(), 1u);

    screen.RemoveWidget(nullptr, true);  // not there: nothing
    // The letters' clips have to go with their buttons, or the screen would keep clips of widgets
    // that no longer exist; hence the check on m_clips too.
    screen.ClearWidgets(true);
    EXPECT_TRUE(screen.m_widgets.empty());
    EXPECT_TRUE(screen.m_clips.empty());
}
