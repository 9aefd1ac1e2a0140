// The options dialog over a game screen, on the fake platform with the built data set and the
// program's sound and music objects on SDL's dummy audio output.
#include "engine/CBubleButton.h"
#include "engine/OAudioSystem.h"
#include "engine/OClipCheckBox.h"
#include "engine/OMusic.h"
#include "engine/OSound.h"
#include "game/shot/ExplodeControl.h"
#include "screens/AConfirmWnd.h"
#include "screens/AGameWnd.h"
#include "screens/AOptionsWnd.h"
#include "screens/ScreenRegistry.h"
#include "screens/UiResources.h"
#include "support/ScreenTestSupport.h"
#include "support/UiTestSupport.h"
#include "text/AProgressBar.h"
#include "text/ARadioGroup.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using screen_test::ScreenEnv;

// Records what closed over it.
class GameScreen : public AGameWnd {
public:
    using AGameWnd::AGameWnd;
    // The child and result are stored first, then the call goes on to AGameWnd, so the screen
    // still does its own work when a dialog closes.
    void OnChildClosed(OEngine* child, int result) override
    {
        m_child = child;
        m_result = result;
        AGameWnd::OnChildClosed(child, result);
    }
    OEngine* m_child = nullptr;
    // Stays -1 until a child closes; the tests below then see 0 after Ok and 1 after Cancel. It is
    // not cleared between dialogs, so it holds the latest result.
    int m_result = -1;
};

// Puts an options dialog and a restart confirmation over a shown game screen and drives them
// through the window's mouse, key and timer handlers. The program finds the screens through
// globals, which SetUp points at this fixture's members.
class OptionsScreenTest : public screen_test::ScreenGlobalsTest {
protected:
    // Runs once for the whole suite, so the tests share one load of the resources.
    static void SetUpTestSuite() { ASSERT_TRUE(ui_test::LoadSharedResources()); }
    static void TearDownTestSuite()
    {
        ui_test::FreeSharedResources();
        CloseAudio();
    }
    // The flags are set again for every test because the tests switch them. If opening the audio
    // fails, the ASSERT ends SetUp and the test body is skipped, but TearDown still runs.
    void SetUp() override
    {
        ScreenGlobalsTest::SetUp();
        ASSERT_TRUE(ProgramAudio().Open(""));
        g_music_enabled = true;
        g_chatty_enabled = true;
        g_sound.m_enabled = true;
        g_new_game_needed = false;
        g_battle_field = &m_game;
        // The game screen has to be current before the dialog opens, since closing the dialog
        // returns to it.
        m_game.Show(&g_current_screen);
        m_options.Build();
        m_options.m_redraw_mode = 3;
        // ShowOptionsWnd takes no argument, so the dialog it opens is the one set here.
        g_options_wnd = &m_options;
        m_restart.Build();
        g_restart_wnd = &m_restart;
    }
    void TearDown() override
    {
        // These globals point at members that are destroyed right after TearDown, so they are
        // cleared here to leave no dangling pointers for the next test.
        g_current_screen = nullptr;
        g_battle_field = g_options_wnd = g_restart_wnd = nullptr;
        g_music_enabled = true;
        g_new_game_needed = false;
        ProgramAudio().Close();
        ScreenGlobalsTest::TearDown();
    }

    // A failed ASSERT here leaves only this helper; the calling test goes on.
    void Show()
    {
        ShowOptionsWnd();
        ASSERT_EQ(g_current_screen, &m_options);
    }

    // Press and release in the middle of a clip of the dialog.
    void ClickClip(const OClip* clip)
    {
        // Clip positions are relative to the dialog's view, while the window wants its own
        // coordinates. With a view at 100, a clip at 10.0 and a width of 21, x is 100 + 10 + 10 =
        // 120.
        const int x = m_options.m_view_x + static_cast<int>(clip->m_pos[0]) + clip->m_width / 2;
        const int y = m_options.m_view_y + static_cast<int>(clip->m_pos[1]) + clip->m_height / 2;
        m_env.m_window.OnLButtonDown(x, y);
        m_env.m_window.OnLButtonUp(x, y);
    }
    // Cells count from 0 and the index is not checked, so 4 is the last one of a volume bar.
    void ClickCell(const AProgressBar* bar, int cell)
    {
        ClickClip(reinterpret_cast<const OClip*>(bar->m_cells[cell]));
    }

    // A bubble button's click reaches the screen when its burst is over.
    void ClickLabel(const CLabel* label)
    {
        // The click lands on the first letter, so the label needs at least one.
        ClickClip(label->m_letters[0]);
        // The limit of 100 ticks keeps a burst that never ends from hanging the test; the checks
        // after the click would fail instead. The cast requires the label to really be a
        // CBubleButton.
        for (int i = 0; i < 100 && static_cast<const CBubleButton*>(label)->m_anim_mode == CLabel::kBurst; ++i)
            m_env.m_window.OnTimer(30);
    }

    static int CheckedCells(const AProgressBar* bar)
    {
        int n = 0;
        for (const OClipCheckBox* cell : bar->m_cells)
            n += cell->m_checked ? 1 : 0;
        return n;
    }

    ui_test::FatalExitCatcher m_data_set;
    screen_test::TempSaveFolder m_save_folder;
    ScreenEnv m_env{800, 600};
    GameScreen m_game{&m_env.m_window, 0, 0, 800, 600};
    AOptionsWnd m_options{&m_env.m_window, 0, 0, 800, 600};
    ARestartWnd m_restart{&m_env.m_window, 0, 0, 400, 300};
};

}  // namespace

TEST(OptionsVolumes, CellsAndVolumesMapBothWays)
{
    // Quarters of 65535, rounded down: cell 1 gives 65535 / 4 = 16383.75, so 16383.
    const int cell_volumes[] = {0, 16383, 32767, 49151, 65535};
    for (int cell = 0; cell < 5; ++cell)
        EXPECT_EQ(VolumeOfCell(cell), cell_volumes[cell]);
    struct Case {
        int volume;
        int level;
    };
    // The pairs sit on both sides of each step: 16383 is still level 1 and 16384 is already 2.
    // Level 5 is kept for exactly 65535, and 0 is the only volume here with level 0.
    const Case cases[] = {
        {0, 0},     {1, 1},     {16383, 1}, {16384, 2}, {32767, 2}, {32768, 3},
        {49151, 3}, {49152, 4}, {65534, 4}, {65535, 5}, {-1, 1},  // no audio device
    };
    for (const Case& c : cases)
        EXPECT_EQ(VolumeBarLevel(c.volume), c.level) << c.volume;
    // A clicked cell comes back as itself (the last one checks every cell).
    for (int cell = 0; cell < 4; ++cell)
        EXPECT_EQ(VolumeBarLevel(VolumeOfCell(cell)), cell);
}

TEST_F(OptionsScreenTest, VolumesChangeAtOnceAndCancelRestoresThemExactly)
{
    // Neither volume belongs to a cell, so a restore that went through the bars would show: 12345
    // is level 1, whose cell would give 16383.
    g_sound.SetVolume(12345);
    g_music.SetVolume(54321);
    Show();
    EXPECT_EQ(m_options.m_sound_volume_bar->m_value, 1);
    EXPECT_EQ(m_options.m_music_volume_bar->m_value, 4);

    // Cell 4 means 65535 and cell 0 means 0. Both are checked while the dialog is still open,
    // before any Ok.
    ClickCell(m_options.m_sound_volume_bar, 4);
    ClickCell(m_options.m_music_volume_bar, 0);
    EXPECT_EQ(g_sound.m_volume_out.GetVolume(), 65535);
    EXPECT_EQ(g_music.m_volume_out.GetVolume(), 0);

    m_env.m_window.OnKeyDown(VK_ESCAPE, 0);
    EXPECT_EQ(g_current_screen, &m_game);
    EXPECT_EQ(m_game.m_result, 1);
    EXPECT_EQ(g_sound.m_volume_out.GetVolume(), 12345);
    EXPECT_EQ(g_music.m_volume_out.GetVolume(), 54321);

    // Kept with Ok, and shown again as every cell for 65535 and only the first for 0.
    Show();
    // Cancel has put the old volumes back, so the same cells are clicked again.
    ClickCell(m_options.m_sound_volume_bar, 4);
    ClickCell(m_options.m_music_volume_bar, 0);
    m_env.m_window.OnKeyDown(VK_RETURN, 0);
    EXPECT_EQ(m_game.m_result, 0);
    Show();
    // A level checks the cells from 0 up to its own index: level 0 checks one cell, and level 5
    // all five.
    EXPECT_EQ(CheckedCells(m_options.m_sound_volume_bar), 5);
    EXPECT_EQ(CheckedCells(m_options.m_music_volume_bar), 1);
    EXPECT_EQ(g_sound.m_volume_out.GetVolume(), 65535);
    EXPECT_EQ(g_music.m_volume_out.GetVolume(), 0);
}

TEST_F(OptionsScreenTest, WithoutAnAudioDeviceTheBarsShowOneAndCancelSetsNothing)
{
    // The audio must be closed before the dialog opens, because the dialog notes the volumes to
    // restore at that point.
    ProgramAudio().Close();
    const int volume_before = g_sound.m_volume;
    Show();
    EXPECT_EQ(m_options.m_undo_sound_volume, -1);
    // The volume -1 counts as level 1, which checks cells 0 and 1.
    EXPECT_EQ(CheckedCells(m_options.m_sound_volume_bar), 2);
    EXPECT_EQ(CheckedCells(m_options.m_music_volume_bar), 2);
    m_env.m_window.OnKeyDown(VK_ESCAPE, 0);
    // The -1 kept for undo must not be written back as a volume.
    EXPECT_EQ(g_sound.m_volume, volume_before);
}

TEST_F(OptionsScreenTest, SoundAndMusicSwitchAtOnceAndCancelUndoesThem)
{
    // The game screen's m_sound is the saved option, while g_sound.m_enabled is what is in force
    // now. A click changes the second at once and Ok carries it to the first.
    m_game.m_sound = true;
    Show();
    ASSERT_TRUE(m_options.m_music_box->m_checked);
    ClickClip(m_options.m_music_box);  // the box
    EXPECT_FALSE(g_music_enabled);
    EXPECT_FALSE(g_music.m_playing);
    ClickClip(m_options.m_sound_box);
    EXPECT_FALSE(g_sound.m_enabled);
    EXPECT_TRUE(m_game.m_sound) << "the option itself waits for Ok";
    m_env.m_window.OnKeyDown(VK_ESCAPE, 0);
    EXPECT_TRUE(g_music_enabled);
    EXPECT_TRUE(g_music.m_playing) << "a random track again";
    EXPECT_TRUE(g_sound.m_enabled);

    // The labels act like their boxes; Ok keeps the change.
    Show();
    ClickLabel(m_options.m_music_label);
    EXPECT_FALSE(g_music_enabled);
    EXPECT_FALSE(g_music.m_playing);
    ClickLabel(m_options.m_sound_label);
    EXPECT_FALSE(g_sound.m_enabled);
    ClickLabel(m_options.m_ok_button);
    EXPECT_EQ(g_current_screen, &m_game);
    EXPECT_FALSE(g_music_enabled);
    EXPECT_FALSE(m_game.m_sound);
    EXPECT_FALSE(g_sound.m_enabled);

    // F1 while the dialog is open unchecks the box at the next tick.
    g_music_enabled = true;
    // The flag is turned on before opening because the box takes its state from it; the Ok above
    // had left it off.
    Show();
    ASSERT_TRUE(m_options.m_music_box->m_checked);
    // Only the flag is changed, without a key event, so the box can follow only by reading it on
    // the tick.
    g_music_enabled = false;
    m_env.m_window.OnTimer(30);
    EXPECT_FALSE(m_options.m_music_box->m_checked);
}

TEST_F(OptionsScreenTest, ANewDifficultyOrKindAsksForARestartFirst)
{
    // Starting values that differ from the later picks, so each accepted change is visible.
    m_game.m_difficulty = 0;
    m_game.m_game_kind = 0;
    m_game.m_game_speed = 2;
    Show();

    // Only the speed: Ok closes at once.
    ClickCell(m_options.m_speed_bar, 4);
    m_env.m_window.OnKeyDown(VK_RETURN, 0);
    EXPECT_EQ(g_current_screen, &m_game);
    EXPECT_EQ(m_game.m_game_speed, 4);
    EXPECT_FALSE(g_new_game_needed);

    // A new difficulty: the restart confirmation; its cancel puts the radios back.
    Show();
    ClickLabel(m_options.m_master_label);
    EXPECT_EQ(m_options.m_selected_level, 2);
    ClickClip(reinterpret_cast<const OClip*>(m_options.m_kind_radio->m_cells[1]));
    m_env.m_window.OnKeyDown(VK_RETURN, 0);
    ASSERT_EQ(g_current_screen, &m_restart);
    // The key goes to the confirmation, which is current now, so only that closes and the options
    // dialog stays open.
    m_env.m_window.OnKeyDown(VK_ESCAPE, 0);
    EXPECT_EQ(g_current_screen, &m_options);
    // The selected level and the radio group are separate fields, and both must return to the
    // game's 0.
    EXPECT_EQ(m_options.m_selected_level, 0);
    EXPECT_EQ(m_options.m_level_radio->m_selected, 0);
    EXPECT_EQ(m_options.m_kind_radio->m_selected, 0);

    // Accepted: the dialog closes with Ok and the game screen takes the new values.
    ClickLabel(m_options.m_expert_label);
    ClickLabel(m_options.m_arcade_label);
    ClickLabel(m_options.m_autosave_label);
    ClickLabel(m_options.m_chatty_label);
    ClickCell(m_options.m_chatty_bar, 0);
    // The first Enter only opens the confirmation; the second accepts it and closes the options
    // dialog too.
    m_env.m_window.OnKeyDown(VK_RETURN, 0);
    ASSERT_EQ(g_current_screen, &m_restart);
    m_env.m_window.OnKeyDown(VK_RETURN, 0);
    EXPECT_EQ(g_current_screen, &m_game);
    EXPECT_EQ(m_game.m_result, 0);
    EXPECT_TRUE(g_new_game_needed);
    EXPECT_EQ(m_game.m_difficulty, 1);
    EXPECT_EQ(m_game.m_game_kind, 1);
    EXPECT_TRUE(m_game.m_autosave);
    EXPECT_FALSE(g_chatty_enabled);
    EXPECT_EQ(m_game.m_chatty_level, 0);
    // Still the speed accepted in the first part, as it was not touched since.
    EXPECT_EQ(m_game.m_game_speed, 4);
}

TEST_F(OptionsScreenTest, OptionsAcceptedDuringTheDemoSurviveItsEnd)
{
    m_game.m_difficulty = 0;
    m_game.m_game_speed = 2;
    m_game.m_autosave = false;
    m_game.m_shown_score = 777;
    // The options must be set before this call, as it is what keeps them for StopDemo to bring
    // back.
    m_game.StartDemo(true);    // keeps the interrupted game's settings
    m_game.m_shown_score = 5;  // the demo's own score
    Show();
    ClickCell(m_options.m_speed_bar, 0);
    ClickLabel(m_options.m_autosave_label);
    ClickLabel(m_options.m_master_label);
    m_env.m_window.OnKeyDown(VK_RETURN, 0);
    ASSERT_EQ(g_current_screen, &m_restart);
    m_env.m_window.OnKeyDown(VK_RETURN, 0);
    ASSERT_EQ(g_current_screen, &m_game);

    m_game.StopDemo(true);
    // Plainly restoring what StartDemo kept would give 0, 2 and false here, so Ok during a demo
    // has to reach the kept settings as well.
    EXPECT_EQ(m_game.m_difficulty, 2);
    EXPECT_EQ(m_game.m_game_speed, 0);
    EXPECT_TRUE(m_game.m_autosave);
    EXPECT_EQ(m_game.m_shown_score, 777);  // the interrupted game's score comes back
    EXPECT_TRUE(g_new_game_needed) << "the restart accepted during the demo";
}
