// The intro, the confirmation dialogs and the promotion screen on the fake platform with the
// built data set.
#include "engine/CBubleButton.h"
#include "engine/OClipButton.h"
#include "screens/AConfirmWnd.h"
#include "screens/AIntroWnd.h"
#include "screens/AMenuWnd.h"
#include "screens/AReklamaWnd.h"
#include "screens/ScreenRegistry.h"
#include "screens/UiResources.h"
#include "support/ScreenTestSupport.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using screen_test::ScreenEnv;
using ui_test::FatalExitCatcher;

// Stands in for the game screen: records what closed over it and the new-game request then.
class FakeGame : public OEngine {
public:
    using OEngine::OEngine;
    void OnChildClosed(OEngine* child, int result) override
    {
        // The request flag is copied at the moment of the call, which lets a test tell a request
        // made before the game was told from one made after it. Accepting a restart, for example,
        // is expected to give false here and true once the dialog has finished.
        m_child = child;
        m_result = result;
        m_new_game_when_told = g_new_game_needed;
        ++m_closed_count;
    }
    OEngine* m_child = nullptr;
    // Starts at a value that differs from 0 and 1, the two results the dialogs are expected to
    // close with.
    int m_result = -1;
    bool m_new_game_when_told = false;
    int m_closed_count = 0;
};

class DialogScreensTest : public screen_test::ScreenGlobalsTest {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(ui_test::LoadSharedResources()); }
    static void TearDownTestSuite() { ui_test::FreeSharedResources(); }
    void SetUp() override
    {
        // The base fixture goes first, then the flags are put in a known state and the game
        // becomes the current screen, so that whatever a test opens has something to close back
        // to.
        ScreenGlobalsTest::SetUp();
        g_quit_requested = false;
        g_new_game_needed = false;
        g_battle_field = &m_game;
        m_game.Show(&g_current_screen);
    }
    void TearDown() override
    {
        // The dialogs are locals of the test bodies and are already destroyed here, so these
        // globals would dangle. They are cleared before the base fixture does its own cleanup.
        g_battle_field = g_intro_wnd = g_reklama_wnd = nullptr;
        g_restart_wnd = g_exit_wnd = g_clear_top10_wnd = nullptr;
        g_menu_wnd = g_options_wnd = g_help_wnd = g_top10_wnd = nullptr;
        g_quit_requested = false;
        g_new_game_needed = false;
        ScreenGlobalsTest::TearDown();
    }

    // A confirmation dialog as the main window makes it: frame 1's size plus the shadow.
    template <class T> std::unique_ptr<T> MakeDialog()
    {
        // The result belongs to the caller, which must keep it alive for as long as one of the g_
        // pointers refers to it, since those hold a bare address.
        auto dialog = std::make_unique<T>(&m_env.m_window, 0, 0, g_dialog_frames[1]->m_width + 5,
                                          g_dialog_frames[1]->m_height + 5);
        dialog->Build();
        dialog->m_redraw_mode = 1;
        return dialog;
    }

    // A full click (press and release) at a bubble button's first letter, then ticks until
    // its burst has been reported.
    void ClickButton(OEngine* screen, const CLabel* button)
    {
        // The letter's position is relative to the screen, so the view origin is added to get
        // window coordinates. Half the letter's size moves the point to its middle.
        const OClip* letter = button->m_letters[0];
        const int x = screen->m_view_x + static_cast<int>(letter->m_pos[0]) + letter->m_width / 2;
        const int y = screen->m_view_y + static_cast<int>(letter->m_pos[1]) + letter->m_height / 2;
        m_env.m_window.OnLButtonDown(x, y);
        m_env.m_window.OnLButtonUp(x, y);
        // The limit is 200 ticks of 30 ms, or 6 seconds. A button that fails to close its screen
        // therefore ends in a failed expectation in the caller and not in an endless loop.
        for (int i = 0; i < 200 && g_current_screen == screen; ++i)
            m_env.m_window.OnTimer(30);
    }

    FatalExitCatcher m_data_set;  // the built data set; a fatal failure fails the test instead
    // Declared before m_game, because members are built in this order and destroyed in reverse:
    // the game screen is given the address of this window and must not outlive it.
    ScreenEnv m_env{800, 600};
    FakeGame m_game{&m_env.m_window, 0, 0, 800, 600};
};

}  // namespace

TEST_F(DialogScreensTest, ConfirmationsAnswerByKeysAndButtons)
{
    // Each case sets the request flag, answers one dialog and checks the flag twice: as the game
    // saw it when told of the closing, and after the whole call. Result 0 stands for the Ok answer
    // and 1 for cancel.
    struct Case {
        const char* name;
        int key;  // 0: click the button instead
        bool ok;  // which answer
        bool new_game_before;
        int result;
        bool quit_after;
        bool new_game_when_told;
        bool new_game_after;
    };
    // The two flag columns fix the order of events. For "restart Enter" they read false then true,
    // so the request is made after the game has been told. For "restart Esc" an older request of
    // true is already false when the game is told. "clear Enter" starts with true and keeps it,
    // because clearing the list has nothing to do with a new game.
    const Case cases[] = {
        {"restart Enter", VK_RETURN, true, false, 0, false, false, true},
        {"restart Ok button", 0, true, false, 0, false, false, true},
        {"restart Esc withdraws an older request", VK_ESCAPE, false, true, 1, false, false, false},
        {"restart cancel button", 0, false, true, 1, false, false, false},
        {"quit Enter", VK_RETURN, true, false, 0, true, false, false},
        {"quit Esc", VK_ESCAPE, false, false, 1, false, false, false},
        {"quit Ok button", 0, true, false, 0, true, false, false},
        {"clear Enter", VK_RETURN, true, true, 0, false, true, true},
        {"clear cancel button", 0, false, false, 1, false, false, false},
    };
    auto restart = MakeDialog<ARestartWnd>();
    auto quit = MakeDialog<AExitWnd>();
    auto clear = MakeDialog<AClearTop10Wnd>();
    g_restart_wnd = restart.get();
    g_exit_wnd = quit.get();
    g_clear_top10_wnd = clear.get();
    for (const Case& c : cases) {
        const std::string name = c.name;
        // The first word of the case name picks the dialog, so renaming a case can change what it
        // tests; a name starting with neither "restart" nor "quit" gets the clear dialog. The
        // casts give the branches one common pointer type.
        AConfirmWnd* dialog = name.rfind("restart", 0) == 0 ? static_cast<AConfirmWnd*>(restart.get())
                              : name.rfind("quit", 0) == 0  ? static_cast<AConfirmWnd*>(quit.get())
                                                            : clear.get();
        g_quit_requested = false;
        g_new_game_needed = c.new_game_before;
        // Reset so that a pointer left by the previous case cannot pass for this one. The same
        // dialog object is used in several cases, and a stale value would look right.
        m_game.m_child = nullptr;
        ShowAsSmallDialog(dialog);
        ASSERT_EQ(g_current_screen, dialog) << c.name;
        if (c.key)
            m_env.m_window.OnKeyDown(c.key, 0);
        else
            ClickButton(dialog, c.ok ? dialog->m_ok_button : dialog->m_cancel_button);
        EXPECT_EQ(g_current_screen, &m_game) << c.name;
        EXPECT_EQ(m_game.m_child, dialog) << c.name;
        EXPECT_EQ(m_game.m_result, c.result) << c.name;
        EXPECT_EQ(g_quit_requested, c.quit_after) << c.name;
        EXPECT_EQ(m_game.m_new_game_when_told, c.new_game_when_told) << c.name;
        EXPECT_EQ(g_new_game_needed, c.new_game_after) << c.name;
    }
}

TEST_F(DialogScreensTest, ConfirmationLayout)
{
    auto clear = MakeDialog<AClearTop10Wnd>();
    auto quit = MakeDialog<AExitWnd>();
    for (AConfirmWnd* dialog :
         {static_cast<AConfirmWnd*>(clear.get()), static_cast<AConfirmWnd*>(quit.get())}) {
        // Both sizes include the 5 pixels that MakeDialog adds to the frame, so the distances from
        // the right and bottom edges below are measured from the outer edge of the shadow.
        const int w = dialog->m_view_width, h = dialog->m_view_height;
        const int glyph_h = g_bubble_fonts[1][0]->m_height;
        EXPECT_EQ(dialog->m_ok_button->m_home[0].x, 30);
        EXPECT_EQ(dialog->m_ok_button->m_home[0].y, h - glyph_h - 20);
        EXPECT_EQ(static_cast<int>(dialog->m_cancel_button->m_home[0].x),
                  w - dialog->m_cancel_button->GetWidth() - 30);
        EXPECT_EQ(dialog->m_title_label->m_home[0].y, 55);
        // Taking off 5 centres the title on the frame without its shadow. With a view 305 wide and
        // a title of 100, x is (305 - 100 - 5) / 2 = 100, which leaves 100 pixels on both sides
        // within the 300 pixel frame.
        EXPECT_EQ(static_cast<int>(dialog->m_title_label->m_home[0].x),
                  (w - dialog->m_title_label->GetWidth() - 5) / 2);
        EXPECT_EQ(dialog->m_second_line_label->m_home[0].y, 115);
        // The second line is centred on the full width, shadow included, and the clear dialog then
        // moves it 5 pixels left. With a view 305 wide and a text of 105 that gives 100 for quit
        // and 95 for clear.
        const int centred = (w - dialog->m_second_line_label->GetWidth()) / 2;
        EXPECT_EQ(static_cast<int>(dialog->m_second_line_label->m_home[0].x),
                  dialog == clear.get() ? centred - 5 : centred);
        EXPECT_EQ(dialog->m_widgets.size(), 4u) << "Ok, cancel, title and second line";
    }
    EXPECT_EQ(clear->m_second_line_label->m_text, "sure?");
    EXPECT_EQ(quit->m_title_label->m_text, "Quit");
}

TEST_F(DialogScreensTest, QuitOverTheGameIsCentredOnThePlayingArea)
{
    auto quit = MakeDialog<AExitWnd>();
    g_exit_wnd = quit.get();
    ShowExitWnd();
    // Centred on a width of 600 although the window is 800 wide. A dialog 305 wide lands at (600 -
    // 305) / 2 = 147; the same dialog over the menu is centred on 800 and lands at 247.
    EXPECT_EQ(quit->m_view_x, (600 - quit->m_view_width) / 2);
    ASSERT_NE(quit->m_shadow_right, nullptr) << "a dialog over the game casts a shadow";
    m_env.m_window.OnKeyDown(VK_RETURN, 0);
    EXPECT_TRUE(g_quit_requested);
    EXPECT_EQ(g_current_screen, &m_game);
}

TEST_F(DialogScreensTest, PromotionTilesOpenTheirPagesAndStayOpen)
{
    AReklamaWnd promo(&m_env.m_window, 0, 0, 800, 600);
    ASSERT_TRUE(promo.Build());
    promo.m_redraw_mode = 3;
    g_reklama_wnd = &promo;
    // Moves the screen away from its place first, so the position checks below show that opening
    // it computes the origin anew from the background's size.
    promo.SetViewport(30, 40, 800, 600);
    ShowReklamaWnd();
    ASSERT_EQ(g_current_screen, &promo);
    EXPECT_EQ(promo.m_view_x, (800 - promo.m_background->m_width) / 2);
    EXPECT_EQ(promo.m_view_y, (600 - promo.m_background->m_height) / 2);

    // Gives the middle of a clip in window coordinates. The view origin is read at the time of the
    // call, so this must be used after the screen has been opened and placed.
    auto centre = [&](const OClip* c, int* x, int* y) {
        *x = promo.m_view_x + static_cast<int>(c->m_pos[0]) + c->m_width / 2;
        *y = promo.m_view_y + static_cast<int>(c->m_pos[1]) + c->m_height / 2;
    };
    auto& opened = m_env.m_platform.shell.m_opened;
    int x = 0, y = 0;
    for (int i = 0; i < AReklamaWnd::kTiles; ++i) {
        // Emptied per tile, so the count of two below means that the picture and the caption
        // opened one address each, in that order, and that neither a press nor a release opened an
        // extra one.
        opened.clear();
        centre(promo.m_tile_icons[i], &x, &y);
        m_env.m_window.OnLButtonDown(x, y);
        m_env.m_window.OnLButtonUp(x, y);
        centre(promo.m_tile_captions[i], &x, &y);
        m_env.m_window.OnLButtonDown(x, y);
        m_env.m_window.OnLButtonUp(x, y);
        ASSERT_EQ(opened.size(), 2u) << "tile " << i;
        EXPECT_EQ(opened[0], AReklamaWnd::kPictureUrls[i]);
        EXPECT_EQ(opened[1], AReklamaWnd::kCaptionUrls[i]);
        EXPECT_NE(opened[0], opened[1]);
        EXPECT_EQ(g_current_screen, &promo);
    }

    // A release without its press, and every key, do nothing.
    opened.clear();
    centre(promo.m_tile_icons[0], &x, &y);
    // The pointer is put over the tile first, so the release that follows is refused for want of a
    // press and not for being in the wrong place. It is handed straight to the screen, past the
    // window.
    m_env.m_window.OnMouseMove(x, y);
    promo.OnLButtonUp(x, y);
    for (int key : {VK_ESCAPE, VK_RETURN, int('A'), VK_SPACE})
        m_env.m_window.OnKeyDown(key, 0);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(g_current_screen, &promo);

    centre(promo.m_close_button, &x, &y);
    m_env.m_window.OnLButtonDown(x, y);
    m_env.m_window.OnLButtonUp(x, y);
    EXPECT_EQ(g_current_screen, &m_game);
    EXPECT_EQ(m_game.m_child, &promo);
    EXPECT_EQ(m_game.m_result, 0);
}

// The promotion's background is checked at start-up but decoded only while the screen shows: a
// damaged one still ends the start-up, a sound one costs nothing until the screen opens.
TEST_F(DialogScreensTest, PromotionBackgroundIsHeldOnlyWhileShown)
{
    AReklamaWnd promo(&m_env.m_window, 0, 0, 800, 600);
    ASSERT_TRUE(promo.Build());
    EXPECT_EQ(promo.m_background, nullptr);
    g_reklama_wnd = &promo;
    // The second round shows that closing does not use the screen up: the background freed by the
    // first Close is decoded again when the screen is next opened.
    for (int showing = 0; showing < 2; ++showing) {
        ShowReklamaWnd();
        ASSERT_EQ(g_current_screen, &promo);
        ASSERT_NE(promo.m_background, nullptr);
        EXPECT_EQ(promo.m_background->m_width, 800);
        EXPECT_TRUE(promo.m_background->m_frames[0]->HasPixels());
        EXPECT_EQ(promo.m_view_x, (800 - promo.m_background->m_width) / 2);
        promo.Close(0);
        EXPECT_EQ(g_current_screen, &m_game);
        EXPECT_EQ(promo.m_background, nullptr);
    }

    namespace fs = std::filesystem;
    // A modifiable string, because mkdtemp replaces the six X characters in place with the name it
    // picks.
    std::string pattern = (fs::temp_directory_path() / "qv_promo_XXXXXX").string();
    const fs::path folder = ::mkdtemp(pattern.data());
    fs::create_directory(folder / "clp");
    for (const char* other : {"clp/bd.clp", "clp/ba.clp", "clp/bc.clp"})
        fs::create_symlink(fs::path(QV_TEST_DATA_DIR) / other, folder / other);
    // The background cut short in the middle of its picture.
    fs::copy_file(fs::path(QV_TEST_DATA_DIR) / "clp/bck.clp", folder / "clp/bck.clp");
    // This works on a copy. Through a symbolic link, as used for the other three pictures, the
    // resize would cut the real data file in half and break later tests.
    fs::resize_file(folder / "clp/bck.clp", fs::file_size(folder / "clp/bck.clp") / 2);
    {
        FatalExitCatcher catcher(folder.string());
        m_env.m_platform.message_box.m_shown.clear();
        AReklamaWnd damaged(&m_env.m_window, 0, 0, 800, 600);
        EXPECT_FALSE(damaged.Build());
        EXPECT_EQ(FatalExitCatcher::s_code, 255);
        // Exactly one message is expected: the failed Build must report the damaged file once and
        // not go on to complain about anything else.
        ASSERT_EQ(m_env.m_platform.message_box.m_shown.size(), 1u);
        EXPECT_NE(m_env.m_platform.message_box.m_shown[0].text.find((folder / "clp/bck.clp").string()),
                  std::string::npos);
    }
    fs::remove_all(folder);
}

// A background removed or damaged after start-up leaves the promotion without it: the screen
// still opens and closes, and standard error names the file and what is wrong with it.
TEST_F(DialogScreensTest, PromotionBackgroundBrokenSinceStartUpIsNamedAndTheScreenStillOpens)
{
    // Built while the full data set is still in use, so the start-up check passes. The cases below
    // switch to a broken folder afterwards, which makes opening the screen the first moment the
    // fault can show.
    AReklamaWnd promo(&m_env.m_window, 0, 0, 800, 600);
    ASSERT_TRUE(promo.Build());
    g_reklama_wnd = &promo;
    struct Case {
        const char* name;
        const char* content;  // null: the file is missing
        const char* fault;
    };
    const Case cases[] = {{"missing", nullptr, "not found"}, {"damaged", "not a clip", "is damaged"}};
    namespace fs = std::filesystem;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string pattern = (fs::temp_directory_path() / "qv_promo_XXXXXX").string();
        const fs::path folder = ::mkdtemp(pattern.data());
        fs::create_directory(folder / "clp");
        // With null content the clp folder stays empty, which is the "missing" case. Otherwise the
        // file exists but holds plain text that cannot be read as a clip.
        if (c.content) {
            FILE* f = std::fopen((folder / "clp/bck.clp").c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fputs(c.content, f);
            std::fclose(f);
        }
        {
            FatalExitCatcher catcher(folder.string());
            // Capturing starts just before the screen opens and stops right after, so the text
            // searched below comes from the attempt to load the background.
            testing::internal::CaptureStderr();
            ShowReklamaWnd();
            const std::string said = testing::internal::GetCapturedStderr();
            // Unlike at start-up, the fault must not end the program here: no fatal exit is
            // counted, and the screen becomes current with a null background.
            EXPECT_EQ(FatalExitCatcher::s_count, 0);
            EXPECT_EQ(g_current_screen, &promo);
            EXPECT_EQ(promo.m_background, nullptr);
            EXPECT_NE(said.find((folder / "clp/bck.clp").string() + " " + c.fault), std::string::npos) << said;
        }
        // The close button is located from its own position and the view origin, so the click
        // works without a background to measure from.
        const int x = promo.m_view_x + static_cast<int>(promo.m_close_button->m_pos[0]) +
                      promo.m_close_button->m_width / 2;
        const int y = promo.m_view_y + static_cast<int>(promo.m_close_button->m_pos[1]) +
                      promo.m_close_button->m_height / 2;
        m_env.m_window.OnLButtonDown(x, y);
        m_env.m_window.OnLButtonUp(x, y);
        EXPECT_EQ(g_current_screen, &m_game);
        fs::remove_all(folder);
    }
}

TEST_F(DialogScreensTest, PromotionPicturesMissingAreFatal)
{
    // Each round leaves out one of these and links the other three, so the message must name the
    // one that is absent. The comparison below is between pointers, which is enough because both
    // loops walk this same array.
    const char* files[] = {"clp/bck.clp", "clp/bd.clp", "clp/ba.clp", "clp/bc.clp"};
    for (const char* file : files) {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "qv_promo_XXXXXX").string();
        const fs::path folder = ::mkdtemp(pattern.data());
        fs::create_directory(folder / "clp");
        for (const char* other : files)
            if (other != file)
                fs::create_symlink(fs::path(QV_TEST_DATA_DIR) / other, folder / other);
        {
            FatalExitCatcher catcher(folder.string());
            m_env.m_platform.message_box.m_shown.clear();
            AReklamaWnd promo(&m_env.m_window, 0, 0, 800, 600);
            // Build has to fail for the background as well as for the tile pictures, even though
            // the background is not kept in memory after the check.
            EXPECT_FALSE(promo.Build());
            EXPECT_EQ(FatalExitCatcher::s_code, 255);
            ASSERT_EQ(m_env.m_platform.message_box.m_shown.size(), 1u);
            EXPECT_EQ(m_env.m_platform.message_box.m_shown[0].text,
                      "Error: file " + (folder / file).string() + " not found!");
        }
        fs::remove_all(folder);
    }
}

TEST_F(DialogScreensTest, IntroClosesAfterSevenSecondsAndShowsTheGame)
{
    // Undoes the fixture's showing of the game, so that the intro opens with nothing beneath it,
    // as the first screen. The game's parent is cleared too, which makes the root check at the end
    // meaningful.
    g_current_screen = nullptr;
    m_game.m_parent = nullptr;
    AIntroWnd intro(&m_env.m_window, 0, 0, 600, 600);
    intro.m_background_color = 0xC8C8C8;
    intro.m_redraw_mode = 1;
    // Starts from a small window, 400 by 400 and centred on a 1920 by 1080 desktop, so the final
    // checks can pass only if the window was really resized and moved: to 800 by 600 at 560, 240.
    m_env.m_window.SetPosition(760, 340, 400, 400);
    intro.Show(&g_current_screen);
    ASSERT_EQ(g_current_screen, &intro);
    ASSERT_NE(intro.m_intro_clip, nullptr);

    int ticks = 0;
    // The limit of 1000 ticks, 30 seconds of screen time, keeps an intro that does not close from
    // hanging the test.
    while (g_current_screen == &intro && ticks < 1000) {
        m_env.m_window.OnTimer(30);
        ++ticks;
    }
    // 233 ticks make 6990 ms, which is not yet past 7000, so the intro closes on tick 234, at 7020
    // ms.
    EXPECT_EQ(ticks * 30, 7020) << "the first tick above 7000 ms";
    EXPECT_EQ(g_current_screen, &m_game);
    EXPECT_EQ(intro.m_intro_clip, nullptr) << "the picture is freed once the intro is over";
    EXPECT_EQ(m_game.m_parent, nullptr) << "the game screen is the root";
    EXPECT_EQ(m_env.m_video.m_width, 800);
    EXPECT_EQ(m_env.m_video.m_height, 600);
    EXPECT_EQ(m_env.m_video.m_x, (1920 - 800) / 2);
    EXPECT_EQ(m_env.m_video.m_y, (1080 - 600) / 2);
}

TEST_F(DialogScreensTest, IntroClosesAtAKeyOrAFullClickOnly)
{
    // A key: the intro closes at once and the game screen does not get the key.
    {
        g_current_screen = nullptr;
        AIntroWnd intro(&m_env.m_window, 0, 0, 600, 600);
        intro.Show(&g_current_screen);
        m_env.m_window.OnKeyDown('A', 0);
        EXPECT_EQ(g_current_screen, &m_game);
    }
    // A release whose press went elsewhere does not close it; a full click does.
    {
        // The intro above has already shown the game, so the current screen and the game's parent
        // are cleared again to let this second intro open as the first screen.
        g_current_screen = nullptr;
        m_game.m_parent = nullptr;
        AIntroWnd intro(&m_env.m_window, 0, 0, 600, 600);
        m_env.m_window.OnLButtonDown(100, 100);  // no screen current: the press reaches none
        intro.Show(&g_current_screen);
        m_env.m_window.OnLButtonUp(100, 100);
        EXPECT_EQ(g_current_screen, &intro);
        m_env.m_window.OnLButtonDown(100, 100);
        m_env.m_window.OnLButtonUp(100, 100);
        EXPECT_EQ(g_current_screen, &m_game);
    }
}

TEST_F(DialogScreensTest, IntroShowsItsPictureAndVersionLine)
{
    g_current_screen = nullptr;
    AIntroWnd intro(&m_env.m_window, 0, 0, 600, 600);
    intro.m_background_color = 0xC8C8C8;
    intro.Show(&g_current_screen);
    intro.Tick(30);
    // The fake text draws each letter as a block of the text colour, with the shadow below.
    int text = 0, shadow = 0;
    // Scans the strip where the version line is expected, 187 pixels wide and 35 high. Screen and
    // picture use the same coordinates because the intro sits at 0, 0.
    for (int y = 365; y < 400; ++y)
        for (int x = 13; x < 200; ++x) {
            const int p = m_env.m_video.Pixel(x, y);
            // The picture may itself contain the text colour, so a pixel counts as text only where
            // the picture beneath has a different one. Shadow pixels are simply the black ones in
            // the strip.
            text += p == 0xC8C8C8 && intro.m_intro_clip->CurrentFrame()->GetPixel(x, y) != 0xC8C8C8;
            shadow += p == 0;
        }
    // Lower limits rather than exact counts, so a small change in the wording or placement of the
    // line does not fail the test.
    EXPECT_GT(text, 20);
    EXPECT_GT(shadow, 5);
}

TEST_F(DialogScreensTest, IntroPictureMissingIsFatal)
{
    // The temporary folder is used as the data folder because the intro's picture is not expected
    // there. No Show is needed: the failure is reported by the constructor, which is where the
    // picture is loaded.
    FatalExitCatcher catcher(std::filesystem::temp_directory_path().string());
    AIntroWnd intro(&m_env.m_window, 0, 0, 600, 600);
    EXPECT_EQ(FatalExitCatcher::s_code, 255);
    ASSERT_EQ(m_env.m_platform.message_box.m_shown.size(), 1u);
    EXPECT_EQ(m_env.m_platform.message_box.m_shown[0].text,
              "File " + (std::filesystem::temp_directory_path() / "clp/i1.clp").string() + " not found!!!");
}

namespace {

// A screen that records the children closed over it and hands nothing on.
class Recorder : public OEngine {
public:
    using OEngine::OEngine;
    // Keeps every closing in order, where FakeGame keeps the last one, so a test can check which
    // of two screens was reported first.
    void OnChildClosed(OEngine* child, int result) override { m_log.push_back({child, result}); }
    std::vector<std::pair<OEngine*, int>> m_log;
};

// The menu shown over a game screen that records what closed over it.
class MenuTest : public DialogScreensTest {
protected:
    void SetUp() override
    {
        // The base fixture has already made its own game current. Clearing the current screen lets
        // the recorder open as the root in its place, and g_battle_field is pointed at it so the
        // menu closes back to the recorder.
        DialogScreensTest::SetUp();
        g_current_screen = nullptr;
        g_battle_field = &m_game_log;
        m_game_log.Show(&g_current_screen);
        m_menu.Build();
        g_menu_wnd = &m_menu;
    }

    Recorder m_game_log{&m_env.m_window, 0, 0, 800, 600};
    AMenuWnd m_menu{&m_env.m_window, 0, 0, 800, 600};
};

}  // namespace

TEST_F(DialogScreensTest, MenuButtonsStandCentredInOneColumn)
{
    AMenuWnd menu(&m_env.m_window, 0, 0, 800, 600);
    menu.Build();
    const CBubleButton* column[] = {menu.m_new_game_button, menu.m_demo_button,  menu.m_options_button,
                                    menu.m_help_button,     menu.m_top10_button, menu.m_more_games_button,
                                    menu.m_play_button,     menu.m_exit_button};
    const char* texts[] = {"New game", "Demo", "Options", "Help", "Top 10", "more games", "Play", "Exit"};
    for (int i = 0; i < 8; ++i) {
        ASSERT_NE(column[i], nullptr);
        EXPECT_EQ(column[i]->m_text, texts[i]);
        // The rows are 70 pixels apart starting at 40, so the last of the eight, with i = 7,
        // stands at 40 + 490 = 530 in a window 600 high.
        EXPECT_EQ(column[i]->m_home[0].y, 40 + 70 * i);
        EXPECT_EQ(static_cast<int>(column[i]->m_home[0].x), (800 - column[i]->GetWidth()) / 2);
    }
    EXPECT_EQ(menu.m_widgets.size(), 8u) << "no title, no Ok or cancel";
    EXPECT_EQ(menu.m_title_label, nullptr);
}

TEST_F(MenuTest, MenuOpensEachScreenAndLeavesWithIt)
{
    Recorder& game = m_game_log;
    AMenuWnd& menu = m_menu;
    // Plain screens are enough for these three, since the test needs them only to be opened by the
    // menu and closed with a chosen result.
    OEngine options(&m_env.m_window, 0, 0, 600, 400), help(&m_env.m_window, 0, 0, 800, 600),
        top10(&m_env.m_window, 0, 0, 800, 600);
    AReklamaWnd promo(&m_env.m_window, 0, 0, 800, 600);
    ASSERT_TRUE(promo.Build());
    auto restart = MakeDialog<ARestartWnd>();
    auto quit = MakeDialog<AExitWnd>();
    g_options_wnd = &options;
    g_help_wnd = &help;
    g_top10_wnd = &top10;
    g_reklama_wnd = &promo;
    g_restart_wnd = restart.get();
    g_exit_wnd = quit.get();

    struct Case {
        CBubleButton* button;
        OEngine* opens;
        int result;
    };
    // The results are mixed so that a menu closing with a fixed value would fail. Restart and quit
    // are closed with 1, the cancel answer.
    const Case cases[] = {
        {menu.m_options_button, &options, 0},       {menu.m_help_button, &help, 1},
        {menu.m_top10_button, &top10, 1},           {menu.m_more_games_button, &promo, 0},
        {menu.m_new_game_button, restart.get(), 1}, {menu.m_exit_button, quit.get(), 1},
    };
    for (const Case& c : cases) {
        game.m_log.clear();
        ShowMenuWnd();
        ASSERT_EQ(g_current_screen, &menu);
        // Called directly, without a click through the window, so the screen opens at once and
        // there is no burst to wait for.
        menu.OnClick(c.button);
        ASSERT_EQ(g_current_screen, c.opens) << c.button->m_text;
        EXPECT_EQ(c.opens->m_parent, &menu);
        c.opens->Close(c.result);
        EXPECT_EQ(g_current_screen, &game) << c.button->m_text << ": back at the game, not the menu";
        // Closing the options is reported to the game twice over: first the options themselves,
        // then the menu. For the other screens the game hears of the menu alone.
        const bool options_first = c.opens == &options;
        ASSERT_EQ(game.m_log.size(), options_first ? 2u : 1u) << c.button->m_text;
        if (options_first) {
            EXPECT_EQ(game.m_log[0], std::make_pair(c.opens, c.result)) << "the game takes the options first";
        }
        // The menu passes on the result of the screen it opened. Help closed with 1, for example,
        // leaves one entry holding the menu and 1.
        EXPECT_EQ(game.m_log.back(), std::make_pair(static_cast<OEngine*>(&menu), c.result));
    }
    // Dialogs over the menu centre on the whole window.
    ShowMenuWnd();
    menu.OnClick(menu.m_exit_button);
    EXPECT_EQ(quit->m_view_x, (800 - quit->m_view_width) / 2);
    m_env.m_window.OnKeyDown(VK_ESCAPE, 0);
    EXPECT_EQ(g_current_screen, &game) << "a cancelled quit also closes the menu";
    EXPECT_FALSE(g_quit_requested);
}

TEST_F(MenuTest, MenuKeysAndPlay)
{
    Recorder& game = m_game_log;
    AMenuWnd& menu = m_menu;
    ShowMenuWnd();
    EXPECT_EQ(menu.m_shadow_bottom, nullptr) << "as wide as the window: no shadow";
    m_env.m_window.OnKeyDown(VK_ESCAPE, 0);
    EXPECT_EQ(g_current_screen, &menu) << "Esc keeps the menu";
    // Enter closes the menu with result 0, while the Esc before it changed nothing, so the log
    // holds a single entry.
    m_env.m_window.OnKeyDown(VK_RETURN, 0);
    EXPECT_EQ(g_current_screen, &game);
    ASSERT_EQ(game.m_log.size(), 1u);
    EXPECT_EQ(game.m_log[0].second, 0);

    // "Play" clicked through the window: the menu closes when the button's burst ends.
    ShowMenuWnd();
    ClickButton(&menu, menu.m_play_button);
    EXPECT_EQ(g_current_screen, &game);
    // The log was not emptied after Enter, so the second entry is the one made by the click on
    // Play.
    EXPECT_EQ(game.m_log.size(), 2u);
}

TEST_F(MenuTest, MenuNewGameAsksAndACancelClearsTheRequest)
{
    Recorder& game = m_game_log;
    AMenuWnd& menu = m_menu;
    auto restart = MakeDialog<ARestartWnd>();
    g_restart_wnd = restart.get();

    // Starts with a request already pending, so the check after Esc shows that the cancel removes
    // it and does not merely leave the flag as it was.
    g_new_game_needed = true;
    ShowMenuWnd();
    menu.OnClick(menu.m_new_game_button);
    m_env.m_window.OnKeyDown(VK_ESCAPE, 0);
    EXPECT_FALSE(g_new_game_needed);
    EXPECT_EQ(g_current_screen, &game);

    ShowMenuWnd();
    // The same path answered with Enter. The flag is false at this point from the cancel above, so
    // a true value afterwards can come only from this answer.
    menu.OnClick(menu.m_new_game_button);
    m_env.m_window.OnKeyDown(VK_RETURN, 0);
    EXPECT_TRUE(g_new_game_needed) << "the game screen starts it at its next tick";
    EXPECT_EQ(g_current_screen, &game);
}
