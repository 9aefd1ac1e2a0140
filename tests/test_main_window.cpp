// The main window on the fake platform with the built data set: the start-up builds every screen
// and shows the intro in a small window, the intro hands over to the game screen, F1, F2 and F3,
// the music following the focus, a quit request, and the shut-down's order.
#include "DataKeys.h"
#include "engine/EncipheredFile.h"
#include "engine/OConfig.h"
#include "engine/OMusic.h"
#include "game/level/CGame.h"
#include "engine/OSound.h"
#include "platform/VirtualKeys.h"
#include "engine/OWindow.h"
#include "platform/fake/FakePlatform.h"
#include "screens/AGameWnd.h"
#include "screens/AIntroWnd.h"
#include "screens/AMenuWnd.h"
#include "screens/BattleField.h"
#include "screens/OMainWindow.h"
#include "screens/ScreenRegistry.h"
#include "screens/UiResources.h"
#include "support/ScreenTestSupport.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Shared by the recording game screen and the tests. Each override adds its entry before it calls
// the base method, so the entries stand in the order the calls were made. As a global it outlives
// the screen, which still writes to it from its destructor.
std::vector<std::string> g_log;

// The real shell of the game screen, recording what the main window asks of it.
class RecordingGame : public BattleField {
public:
    using BattleField::BattleField;
    bool Build() override
    {
        g_log.push_back("build");
        return BattleField::Build();
    }
    void StopDemo(bool restore) override
    {
        g_log.push_back(restore ? "stop demo, restore" : "stop demo");
        BattleField::StopDemo(restore);
    }
    bool SaveOptions() override
    {
        g_log.push_back("save");
        return BattleField::SaveOptions();
    }
    void NewGame() override
    {
        g_log.push_back("new game");
        BattleField::NewGame();
    }
    void StartDemo(bool backup) override
    {
        g_log.push_back(backup ? "start demo, backup" : "start demo");
        BattleField::StartDemo(backup);
    }
    void Resume() override
    {
        g_log.push_back("resume");
        BattleField::Resume();
    }
    int OnKeyDown(int key, int modifiers) override
    {
        m_keys.push_back(key);
        return BattleField::OnKeyDown(key, modifiers);
    }
    // Runs before the base destructor, so the entry marks the start of the deletion. A "save"
    // entry in front of it shows that the options were written while the game still existed.
    ~RecordingGame() override { g_log.push_back("game deleted"); }
    std::vector<int> m_keys;
};

// Replaces only the factory method, so the window's own start-up code creates, builds and later
// deletes the recording screen as it would the real one.
class TestMainWindow : public OMainWindow {
protected:
    AGameWnd* CreateGameScreen() override { return new RecordingGame(this, 0, 0, 800, 600); }
};

class MainWindowTest : public screen_test::ScreenGlobalsTest {
protected:
    // The order matters: the home directory, the cleared log and the global flags must be in place
    // before Create, which already builds the screens and leaves "build" in the log.
    void SetUp() override
    {
        ScreenGlobalsTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "qv_main_XXXXXX").string();
        // mkdtemp writes the unique name over the X characters in place, so it needs the writable
        // buffer of a string and not a literal.
        m_home = ::mkdtemp(pattern.data());
        ::setenv("QV_HOME", m_home.c_str(), 1);
        g_log.clear();
        // These flags are globals and may still hold what an earlier test left in them.
        g_quit_requested = false;
        g_music_enabled = true;
        m_window.m_background_color = 0;
        m_window.m_no_caption = true;
        m_window.m_fixed_size = true;
        m_window.SetFrameInterval(30);
        ASSERT_TRUE(m_window.Create("Qorvanet", "OMainWindow", 800, 600, 1));
        m_window.Show();
    }
    void TearDown() override
    {
        // Run leaves g_battle_field null after its shut-down, so a screen still present means
        // nobody has shut the window down yet. Checking the pointer keeps the shut-down from
        // running twice.
        if (g_battle_field) {  // the test did not run the window to its end
            m_window.OnDestroy();
        }
        g_music.Stop();
        g_music_enabled = false;
        ::unsetenv("QV_HOME");
        // Removed only after the shut-down above, because a shut-down writes qorvanet.dat into
        // this directory.
        fs::remove_all(m_home);
        ScreenGlobalsTest::TearDown();
    }
    // The cast holds because TestMainWindow creates no other kind of game screen. The result is
    // null once the window has been shut down.
    RecordingGame* Game() { return static_cast<RecordingGame*>(g_battle_field); }
    // Past the intro: the game screen is the root of the stack.
    void LeaveIntro() { m_window.OnTimer(static_cast<int>(AIntroWnd::kShowTimeMs) + 30); }
    // Goes in through the window's event handler and not the screen's OnKeyDown, so a test can
    // tell which keys the window keeps and which it passes on.
    void PressKey(int key, int modifiers = 0)
    {
        PlatformEvent e;
        e.type = PlatformEventType::kKeyDown;
        e.key = key;
        e.modifiers = modifiers;
        m_window.HandleEvent(e);
    }

    // Members are destroyed in reverse order, so the window declared last goes first, while the
    // platform and the exit catcher still exist.
    FakePlatform m_platform;
    ui_test::FatalExitCatcher m_catcher;
    std::string m_home;
    TestMainWindow m_window;
};

TEST_F(MainWindowTest, StartUpBuildsEveryScreenAndShowsTheIntroInASmallCentredWindow)
{
    // A fatal error during Create would have been counted by the catcher instead of ending the
    // test program.
    EXPECT_EQ(ui_test::FatalExitCatcher::s_count, 0);
    ASSERT_NE(g_intro_wnd, nullptr);
    EXPECT_EQ(g_current_screen, g_intro_wnd);
    EXPECT_EQ(g_intro_wnd->m_background_color, 0xC8C8C8);
    EXPECT_EQ(g_intro_wnd->m_redraw_mode, 1);
    const FakeVideo& video = m_platform.video;
    EXPECT_EQ(video.m_width, 400);
    EXPECT_EQ(video.m_height, 400);
    // Half of what the window leaves free: on a screen 1024 pixels wide, (1024 - 400) / 2 puts the
    // left edge at 312.
    EXPECT_EQ(video.m_x, (video.m_screen_width - 400) / 2);
    EXPECT_EQ(video.m_y, (video.m_screen_height - 400) / 2);
    EXPECT_TRUE(video.m_shown);

    ASSERT_NE(g_battle_field, nullptr);
    EXPECT_EQ(g_log, std::vector<std::string>{"build"});
    EXPECT_EQ(g_battle_field->m_redraw_mode, 3);
    EXPECT_EQ(g_battle_field->m_background_color, 0);
    for (OEngine* screen :
         {g_help_wnd, g_game_over_wnd, g_menu_wnd, g_options_wnd, g_reklama_wnd, g_top10_wnd}) {
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->m_view_width, 800);
        EXPECT_EQ(screen->m_view_height, 600);
        EXPECT_EQ(screen->m_redraw_mode, 3);
    }
    for (OEngine* dialog : {g_restart_wnd, g_clear_top10_wnd, g_exit_wnd}) {
        ASSERT_NE(dialog, nullptr);
        // The dialogs take their size from the loaded frame picture plus 5 pixels each way, so
        // this also needs g_dialog_frames to hold at least two entries.
        EXPECT_EQ(dialog->m_view_width, g_dialog_frames[1]->m_width + 5);
        EXPECT_EQ(dialog->m_view_height, g_dialog_frames[1]->m_height + 5);
        EXPECT_EQ(dialog->m_redraw_mode, 1);
    }
    EXPECT_EQ(g_sound.m_sounds.count(kClickSound), 1u);
}

TEST_F(MainWindowTest, IntroHandsOverToTheGameScreenInTheFactoryFullScreen)
{
    // A single short tick must not end the intro. LeaveIntro then passes more than the whole show
    // time in one tick.
    m_window.OnTimer(30);
    EXPECT_EQ(g_current_screen, g_intro_wnd);
    LeaveIntro();
    EXPECT_EQ(g_current_screen, g_battle_field);
    EXPECT_TRUE(m_platform.video.m_full_screen);
    EXPECT_EQ(m_platform.video.m_width, 800);
    EXPECT_EQ(m_platform.video.m_height, 600);
}

TEST_F(MainWindowTest, FunctionKeysActOnTheKeyCodeWhateverTheModifiers)
{
    LeaveIntro();
    for (int modifiers : {0, QV_MOD_SHIFT, QV_MOD_CTRL}) {
        SCOPED_TRACE(modifiers);
        // Emptied at the start of a round and not at its end, so the F3 of the last round is still
        // there for the check after the loop.
        Game()->m_keys.clear();
        // F1 switched the music off in the round before. The flag and one tick bring it back, so
        // that F1 has something to stop.
        g_music_enabled = true;
        m_window.OnTimer(30);
        ASSERT_TRUE(g_music.m_playing);

        // F1: music off for good, the screen never sees the key.
        PressKey(VK_F1, modifiers);
        EXPECT_FALSE(g_music_enabled);
        EXPECT_FALSE(g_music.m_playing);
        // The tick is what starts the music while the window has the focus, so one more tick
        // proves that F1 cleared the flag as well as stopping the sound.
        m_window.OnTimer(30);
        EXPECT_FALSE(g_music.m_playing);

        // F2: back to a window; the window-mode option follows, the key stays here.
        ASSERT_TRUE(m_window.EnterFullScreen());
        // Set beforehand so that the false expected below can only come from the key press.
        Game()->m_window_mode = true;
        PressKey(VK_F2, modifiers);
        EXPECT_FALSE(m_platform.video.m_full_screen);
        EXPECT_FALSE(Game()->m_window_mode);

        // F3: music stopped, window minimised, and the screen gets the key as well.
        g_music_enabled = true;
        m_window.OnTimer(30);
        // The round before left this true, which would let the check pass without F3 doing
        // anything.
        m_platform.video.m_minimized = false;
        PressKey(VK_F3, modifiers);
        EXPECT_FALSE(g_music.m_playing);
        EXPECT_TRUE(m_platform.video.m_minimized);
        // The list holds one key although three were pressed in this round: F1 and F2 were kept by
        // the window.
        EXPECT_EQ(Game()->m_keys, std::vector<int>{VK_F3});
    }
    PressKey('P');
    EXPECT_EQ(Game()->m_keys, (std::vector<int>{VK_F3, 'P'}));
}

TEST_F(MainWindowTest, MusicFollowsTheWindowsFocus)
{
    LeaveIntro();
    g_music_enabled = true;
    m_window.OnTimer(30);
    EXPECT_TRUE(g_music.m_playing);
    m_platform.video.m_focus = false;
    m_window.OnTimer(30);
    EXPECT_FALSE(g_music.m_playing);
    // A second tick without focus checks that the state is held and not toggled on each tick.
    m_window.OnTimer(30);
    EXPECT_FALSE(g_music.m_playing);
    m_platform.video.m_focus = true;
    m_window.OnTimer(30);
    EXPECT_TRUE(g_music.m_playing);
    // Music off: the focus starts nothing.
    g_music.Stop();
    g_music_enabled = false;
    m_window.OnTimer(30);
    EXPECT_FALSE(g_music.m_playing);
}

TEST_F(MainWindowTest, QuitRequestClosesAtTheNextTickBeforeTheScreenTicks)
{
    g_quit_requested = true;
    // Taken before the tick. If the intro had been ticked before the window closed, this time
    // would have grown. The screen can still be read afterwards because closing leaves it alive
    // until the shut-down in TearDown.
    const unsigned intro_time = static_cast<AIntroWnd*>(g_intro_wnd)->m_intro_elapsed;
    m_window.OnTimer(30);
    EXPECT_FALSE(m_platform.video.m_open);
    EXPECT_EQ(static_cast<AIntroWnd*>(g_intro_wnd)->m_intro_elapsed, intro_time);
}

TEST_F(MainWindowTest, SignalClosesTheWindowTheNormalWay)
{
    LeaveIntro();
    OMainWindow::RequestCloseFromSignal();
    EXPECT_EQ(m_window.Run(), 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"build", "save", "game deleted"}));
    EXPECT_TRUE(fs::exists(fs::path(m_home) / "qorvanet.dat"));
}

TEST_F(MainWindowTest, ShutDownStopsTheDemoSavesAndDeletesEveryScreen)
{
    LeaveIntro();
    Game()->StartDemo(true);
    ASSERT_TRUE(Game()->m_demo);
    // Drops "build" and the demo's start, leaving only what the shut-down itself calls.
    g_log.clear();
    g_quit_requested = true;
    EXPECT_EQ(m_window.Run(), 0);
    // The demo must be stopped with restore before the save, since the restore brings back the
    // player's game. The deletion comes last because the save still needs the screen.
    EXPECT_EQ(g_log, (std::vector<std::string>{"stop demo, restore", "save", "game deleted"}));
    // The list copies the globals at this point, after Run, so it checks that the pointers
    // themselves were set to null.
    for (OEngine* screen : {g_intro_wnd, g_battle_field, g_help_wnd, g_menu_wnd, g_reklama_wnd, g_restart_wnd,
                            g_clear_top10_wnd, g_exit_wnd, g_game_over_wnd, g_options_wnd, g_top10_wnd})
        EXPECT_EQ(screen, nullptr);
    EXPECT_EQ(g_current_screen, nullptr);
    EXPECT_EQ(g_dialog_frames.size(), 0u);
    EXPECT_EQ(g_letter_bubble_clip, nullptr);
}

TEST_F(MainWindowTest, SignalDuringTheDemoKeepsTheInterruptedGameWithAutosave)
{
    LeaveIntro();
    for (int i = 0; i < 5; ++i)  // the first ticks start the new game
        m_window.OnTimer(30);
    Game()->m_autosave = true;
    ASSERT_TRUE(Game()->HasGameToSave());
    OConfig game_before;
    // The reference copy has to be taken before StartDemo, which puts the demo's game in place of
    // the player's.
    Game()->m_game->Save(&game_before);
    Game()->StartDemo(true);
    ASSERT_TRUE(Game()->m_demo);
    // Moves the demo away from its starting state, so that saving the wrong game would give a
    // different text.
    for (int i = 0; i < 20; ++i)  // the demo plays a little
        m_window.OnTimer(30);
    OMainWindow::RequestCloseFromSignal();
    EXPECT_EQ(m_window.Run(), 0);
    std::string text;
    ASSERT_TRUE(ReadEncipheredFile((fs::path(m_home) / "qorvanet.dat").c_str(), text, QV_KEY_OPTIONS, 8));
    OConfig options;
    options.LoadFromText(text.c_str());
    const std::string saved = options.GetString("my_treashure", "");
    EXPECT_EQ(saved, game_before.ToText()) << "the game the demo interrupted, not the demo";
    EXPECT_EQ(options.GetInt("Game.Options.Autosave", 0), 1);
}

// The menu's actions on the game screen --------------------------------------------------------

class MenuActionsTest : public MainWindowTest {
protected:
    // The intro must be left first, so that the menu lies over the game screen and closing it
    // leads back there. The log is cleared last to drop "build".
    void SetUp() override
    {
        MainWindowTest::SetUp();
        LeaveIntro();
        ShowMenuWnd();
        ASSERT_EQ(g_current_screen, g_menu_wnd);
        g_log.clear();
    }
    AMenuWnd* Menu() { return static_cast<AMenuWnd*>(g_menu_wnd); }
};

TEST_F(MenuActionsTest, NewGameAsksOnlyWhenAScoreWouldBeLost)
{
    struct Case {
        bool autosave;
        int score;
        bool demo;
        bool asks;
    };
    // The question depends on two values: autosave off and a score above 0. A running demo does
    // not change the answer: score 120 without autosave asks with and without one.
    const Case cases[] = {
        {false, 0, false, false}, {false, 120, false, true}, {true, 120, false, false},
        {true, 0, true, false},   {false, 120, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "autosave " << c.autosave << " score " << c.score << " demo " << c.demo);
        if (c.demo)
            Game()->StartDemo(true);
        // Set after the demo has started, so that nothing the start does can alter the inputs of
        // the case.
        Game()->m_autosave = c.autosave;
        Game()->m_shown_score = c.score;
        // SetUp has already opened the menu for the first case. Later cases begin on the game
        // screen, where the one before ended.
        if (g_current_screen != g_menu_wnd)
            ShowMenuWnd();
        g_log.clear();
        Menu()->OnClick(Menu()->m_new_game_button);
        if (c.asks) {
            EXPECT_EQ(g_current_screen, g_restart_wnd);
            EXPECT_TRUE(g_log.empty());
            // This answer takes down the dialog and the menu beneath it. A demo may still be
            // running then, so it is stopped below and cannot leak into a following case.
            g_restart_wnd->Close(1);
            EXPECT_EQ(g_current_screen, g_battle_field) << "the menu leaves with the dialog";
            if (Game()->m_demo)
                Game()->StopDemo(false);
            continue;
        }
        EXPECT_EQ(g_current_screen, g_battle_field);
        // With a demo running, the interrupted game is restored first and only then replaced by
        // the new one.
        const std::vector<std::string> expected = c.demo ? std::vector<std::string>{"stop demo, restore",
                                                                                    "new game"}
                                                         : std::vector<std::string>{"new game"};
        EXPECT_EQ(g_log, expected);
        EXPECT_FALSE(Game()->m_demo);
    }
}

TEST_F(MenuActionsTest, DemoStartsUnpausedAndAfterAnyRunningDemo)
{
    // Pausing first makes the "resume" entry meaningful: the pause has to be lifted before the
    // demo starts, or the demo would stand still.
    Game()->Pause();
    Menu()->OnClick(Menu()->m_demo_button);
    EXPECT_EQ(g_log, (std::vector<std::string>{"resume", "start demo, backup"}));
    EXPECT_EQ(g_current_screen, g_battle_field);
    EXPECT_TRUE(Game()->m_demo);
    EXPECT_FALSE(Game()->m_paused);

    ShowMenuWnd();
    g_log.clear();
    Menu()->OnClick(Menu()->m_demo_button);
    // The first demo is undone before the second takes its backup. Otherwise the backup would hold
    // the first demo's game and the player's would be lost.
    EXPECT_EQ(g_log, (std::vector<std::string>{"stop demo, restore", "start demo, backup"}));
    EXPECT_TRUE(Game()->m_demo);
}

TEST_F(MenuActionsTest, ExitQuitsAtOnceWithAutosaveElseAsks)
{
    Game()->m_autosave = false;
    Menu()->OnClick(Menu()->m_exit_button);
    EXPECT_EQ(g_current_screen, g_exit_wnd);
    // Here too the answer 1 closes both dialog and menu, but it requests no quit.
    g_exit_wnd->Close(1);
    EXPECT_EQ(g_current_screen, g_battle_field);
    EXPECT_FALSE(g_quit_requested);

    ShowMenuWnd();
    Game()->m_autosave = true;
    Menu()->OnClick(Menu()->m_exit_button);
    EXPECT_TRUE(g_quit_requested);
    EXPECT_EQ(g_current_screen, g_battle_field);
    // The button only sets the flag; the window closes on the next timer tick.
    m_window.OnTimer(30);
    EXPECT_FALSE(m_platform.video.m_open);
}

// A message box that waits for a click nobody gives; the quit signal comes while it is up.
// Taking it down writes "closed" to the given descriptor.
class UnansweredBox : public IMessageBox {
public:
    UnansweredBox(bool quit_while_up, int closed_fd) : m_quit_while_up(quit_while_up), m_closed_fd(closed_fd) {}
    int Show(const char*, const char*) override
    {
        // raise returns only after the handler has run, so a handler that ends the process never
        // lets Show reach the loop below.
        if (m_quit_while_up)
            std::raise(SIGTERM);
        // pause returns whenever a signal has been handled, so without the loop a handled signal
        // would look like an answer to the box.
        for (;;)
            ::pause();
    }
    void CloseFromSignal() override
    {
        // This runs inside a signal handler, where only a few calls are allowed; write and _exit
        // are among them.
        if (::write(m_closed_fd, "closed", 6) != 6)
            ::_exit(3);
    }
    bool m_quit_while_up;
    int m_closed_fd;
};

// The exit code of a child process running body, or -1 when it did not exit by itself within
// a generous while (it is killed then). body gets a descriptor to write to; *written is what
// reached it.
int ExitCodeOf(const std::function<void(int)>& body, std::string* written)
{
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0)
        return -2;
    // The platform, exit hook and signal handlers that body installs change only the child's copy
    // of the process, so the test program keeps its own.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_fds[0]);
        // The body is expected to end the process itself. If it returns, the _exit after it keeps
        // the child from going on with the rest of the test program.
        body(pipe_fds[1]);
        ::_exit(1);
    }
    ::close(pipe_fds[1]);
    int status = 0;
    int code = -1;
    // Up to 1000 polls with 10 ms between them, so about 10 seconds. WNOHANG makes waitpid return
    // 0 at once while the child is still running.
    for (int i = 0; i < 1000; ++i) {
        if (::waitpid(child, &status, WNOHANG) == child) {
            code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        ::usleep(10000);
    }
    // A code of -1 can also mean that a signal ended the child, which the loop has then already
    // collected. Only a result of 0 here means it still runs and must be killed and collected.
    if (code == -1 && ::waitpid(child, &status, WNOHANG) == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    char buffer[64];
    // The parent closed its own write end earlier and the child is gone, so this cannot block: it
    // returns the bytes already in the pipe, or 0 at its end. An error gives an empty string too.
    const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
    written->assign(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    ::close(pipe_fds[0]);
    return code;
}

TEST(QuitSignalDuringAMessageBox, EndsTheProgramWithTheBoxsExitCode)
{
    struct Case {
        const char* name;
        std::function<void()> show;
        int exit_code;
    };
    const Case cases[] = {
        {"a fatal message", [] { FatalError("Error: file clp/x.clp not found!"); }, kFatalExitCode},
        {"a message of the game that goes on", [] { ShowErrorBox("The game could not be saved."); }, 0},
    };
    for (const Case& c : cases) {
        std::string written;
        const int code = ExitCodeOf(
            [&c](int fd) {
            UnansweredBox box(true, fd);
            PlatformServices services;
            services.message_box = &box;
            SetPlatform(services);
            g_fatal_exit = [](int exit_code) { ::_exit(exit_code); };
            // Must come before the box is shown. Without a handler SIGTERM would kill the child
            // outright, which ExitCodeOf reports as -1.
            OMainWindow::InstallQuitSignals();
            c.show();
            },
            &written);
        EXPECT_EQ(code, c.exit_code) << c.name << " (-1: the box kept the program waiting)";
        EXPECT_EQ(written, "closed") << c.name << ": the box is taken down with the program";
    }
}

TEST(QuitSignalDuringAMessageBox, AfterAQuitSignalAFatalMessageIsNotWaitedOn)
{
    std::string written;
    const int code = ExitCodeOf(
        [](int fd) {
        // This box raises no signal itself, so a program that waited on it would hang until
        // ExitCodeOf kills it and returns -1.
        UnansweredBox box(false, fd);
        PlatformServices services;
        services.message_box = &box;
        SetPlatform(services);
        g_fatal_exit = [](int exit_code) { ::_exit(exit_code); };
        OMainWindow::InstallQuitSignals();
        // No box is up yet, so the handler returns and the code goes on to the fatal message with
        // the quit already requested.
        std::raise(SIGTERM);  // the quit is asked for while the start-up still loads
        FatalError("Error: file clp/x.clp not found!");
        },
        &written);
    EXPECT_EQ(code, kFatalExitCode);
}

}  // namespace
