// Shows one application screen in a real window for a while, over a stand-in for the game
// screen (its background picture), so the screen can be looked at or captured:
//   qv_showscreen
//   intro|menu|restart|exit|clear|reklama|help|top10|top10empty|top10publish|gameover|gameovernone|gameoverbig|options|
//   game|arcade|demo|lose|fireworks
//   [milliseconds]
// The data set is the one beside the executable (build/data). Screens that read the game
// screen's options get a game screen of their own; run it with QV_HOME set to a scratch folder.
#include "engine/OClip.h"
#include "engine/OEngine.h"
#include "engine/OScreenWindow.h"
#include "screens/AConfirmWnd.h"
#include "screens/AGameOverWnd.h"
#include "screens/AGameWnd.h"
#include "screens/AIntroWnd.h"
#include "screens/AManualWnd.h"
#include "text/AFileView.h"
#include "screens/AMenuWnd.h"
#include "screens/AOptionsWnd.h"
#include "screens/AReklamaWnd.h"
#include "screens/ATop10Wnd.h"
#include "engine/Random.h"
#include "game/level/CEndGame.h"
#include "game/level/CGame.h"
#include "game/field/CGameField.h"
#include "game/grid/CGameNet.h"
#include "screens/AppPaths.h"
#include "screens/BattleField.h"
#include "screens/ScorePublishing.h"
#include "screens/ScreenRegistry.h"
#include "screens/UiResources.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The one window of the tool. OnCreate builds the screen named by m_what, OnTimer counts the time
// and closes the window, and OnDestroy takes everything down. The screens belong to the unique_ptr
// members, while the g_ variables are plain pointers to the same objects, so the two must be set
// and cleared together.
class ShowWindow : public OScreenWindow {
public:
    bool OnCreate() override
    {
        // These five need a game that really runs, so they take a path of their own and none of
        // the code below applies to them.
        if (m_what == "game" || m_what == "arcade" || m_what == "demo" || m_what == "lose" ||
            m_what == "fireworks")
            return CreateGame();
        m_game = std::make_unique<AGameWnd>(this, 0, 0, 800, 600);
        // Full screen is the factory setting; a look at one screen stays in its window.
        m_game->m_window_mode = false;
        // The screen gets the clip only once it has loaded. After a failed load nothing else holds
        // it, so it is deleted here and the screen goes without its picture.
        auto* background = new OClip();
        if (background->LoadFromFile(DataFile("clp/10.clp").c_str())) {
            background->m_pos[2] = 1000;
            m_game->AddClip(background);
        } else {
            delete background;
        }
        m_game->m_redraw_mode = 3;
        // Set before any dialog is built, because some of them read the game screen's options.
        g_battle_field = m_game.get();

        if (m_what == "intro") {
            m_intro = std::make_unique<AIntroWnd>(this, 0, 0, 600, 600);
            m_intro->m_background_color = 0xC8C8C8;
            int sw = 0, sh = 0;
            GetScreenSize(&sw, &sh);
            SetPosition((sw - 400) / 2, (sh - 400) / 2, 400, 400);
            m_intro->m_redraw_mode = 1;
            m_intro->Show(&g_current_screen);
        } else {
            m_game->Show(&g_current_screen);
        }
        // Has to come before the dialogs: the next line already takes its measures from a loaded
        // dialog frame.
        if (!LoadButtonClips() || !LoadDialogFrames() || !LoadBubbleFonts() || !LoadBallSprites())
            return false;
        // The three small question dialogs take their size from the frame picture plus 5 pixels
        // each way, so they follow a change of that picture.
        const int w = g_dialog_frames[1]->m_width + 5, h = g_dialog_frames[1]->m_height + 5;
        if (m_what == "restart" || m_what == "exit" || m_what == "clear") {
            if (m_what == "restart")
                m_dialog = std::make_unique<ARestartWnd>(this, 0, 0, w, h);
            else if (m_what == "exit")
                m_dialog = std::make_unique<AExitWnd>(this, 0, 0, w, h);
            else
                m_dialog = std::make_unique<AClearTop10Wnd>(this, 0, 0, w, h);
            m_dialog->Build();
            m_dialog->m_redraw_mode = 1;
            ShowAsSmallDialog(m_dialog.get());
        } else if (m_what == "menu") {
            m_dialog = std::make_unique<AMenuWnd>(this, 0, 0, 800, 600);
            m_dialog->Build();
            m_dialog->m_redraw_mode = 3;
            // ShowMenuWnd takes no argument, so the global has to point at the finished screen
            // before the call. The other full-size dialogs below follow the same order: make,
            // build, set the global, show.
            g_menu_wnd = m_dialog.get();
            ShowMenuWnd();
        } else if (m_what == "help") {
            m_dialog = std::make_unique<AManualWnd>(this, 0, 0, 800, 600);
            m_dialog->Build();
            m_dialog->m_redraw_mode = 3;
            g_help_wnd = m_dialog.get();
            ShowHelpWnd();
            // The cast holds because m_dialog was made as an AManualWnd just above; OnTimer needs
            // the real type to scroll the text.
            m_help = static_cast<AManualWnd*>(m_dialog.get());
        } else if (m_what == "top10" || m_what == "top10empty" || m_what == "top10publish") {
            // Set before the screen is built, and for this variant only, so that plain "top10"
            // shows the table without it.
            if (m_what == "top10publish")
                g_publish_url_prefix = "https://scores.example.org/post?g=qvt&e=";
            if (m_what != "top10empty") {
                // Names chosen for their widths: a single letter, a long one and a row of wide
                // letters show how the column copes.
                const char* names[] = {"Anonymous", "Marie-Claire", "Bob",      "A name of twenty-five ch",
                                       "x",         "Jo",           "Player 7", "WWWWWWWWWWWWWWWWWWWWWWWWW",
                                       "q",         "Last"};
                // The fields are parted by tabs. The scores fall from line to line, 123456789,
                // then 61728394, down to 12345678 for the tenth, so the table is already in order.
                for (int i = 0; i < 10; ++i)
                    m_game->m_scores.AddLine(std::string("1-1-126\t") + names[i] + "\t101\t" +
                                             std::to_string(123456789 / (i + 1)));
            }
            m_game->m_game_kind = 1;
            m_game->m_difficulty = 1;
            m_dialog = std::make_unique<ATop10Wnd>(this, 0, 0, 800, 600);
            m_dialog->Build();
            m_dialog->m_redraw_mode = 3;
            g_top10_wnd = m_dialog.get();
            ShowTop10Wnd();
        } else if (m_what == "gameover" || m_what == "gameovernone" || m_what == "gameoverbig") {
            // Three cases in one: 123456 for "gameover", nine digits for "gameoverbig" to try the
            // width, and 0 for "gameovernone".
            m_game->m_shown_score = m_what == "gameover" ? 123456 : m_what == "gameoverbig" ? 123456789 : 0;
            m_game->m_player_name = "Marie-Claire";
            // Built but not shown, so that g_top10_wnd points at a real screen while the game-over
            // screen is up.
            m_top10 = std::make_unique<ATop10Wnd>(this, 0, 0, 800, 600);
            m_top10->Build();
            m_top10->m_redraw_mode = 3;
            g_top10_wnd = m_top10.get();
            m_dialog = std::make_unique<AGameOverWnd>(this, 0, 0, 800, 600);
            m_dialog->Build();
            m_dialog->m_redraw_mode = 3;
            g_game_over_wnd = m_dialog.get();
            ShowGameOverWnd();
        } else if (m_what == "options") {
            // The options are set before the screen is built, so it has definite values to show.
            m_game->m_difficulty = 1;
            m_game->m_game_kind = 1;
            m_game->m_sound = true;
            m_dialog = std::make_unique<AOptionsWnd>(this, 0, 0, 800, 600);
            m_dialog->Build();
            m_dialog->m_redraw_mode = 3;
            g_options_wnd = m_dialog.get();
            ShowOptionsWnd();
        } else if (m_what == "reklama") {
            m_reklama = std::make_unique<AReklamaWnd>(this, 0, 0, 800, 600);
            m_reklama->Build();
            m_reklama->m_redraw_mode = 3;
            g_reklama_wnd = m_reklama.get();
            ShowReklamaWnd();
        }
        return true;
    }

    // Closes the window once its time has run out; until then it does the timed steps of the
    // chosen screen before the base class handles the tick.
    void OnTimer(int elapsed_ms) override
    {
        m_elapsed += elapsed_ms;
        // The help text scrolls to its middle after a second and to its end after two.
        if (m_help && m_elapsed - elapsed_ms < 1000 && m_elapsed >= 1000)
            m_help->m_view->ScrollTo(m_help->m_view->Limit() / 2);
        // True on one tick only, the one that crosses the mark: with 30 ms ticks the sum goes from
        // 1980 to 2010, and on the next tick the earlier sum is already past 2000.
        if (m_help && m_elapsed - elapsed_ms < 2000 && m_elapsed >= 2000)
            m_help->m_view->ScrollTo(m_help->m_view->Limit());
        // Closing is allowed before it is asked for, and the return keeps the base class from
        // running another tick on the closing window.
        if (m_elapsed > m_run_ms) {
            m_close_allowed = true;
            Close();
            return;
        }
        if (m_what == "lose" || m_what == "fireworks")
            PlayToLose(elapsed_ms);
        OScreenWindow::OnTimer(elapsed_ms);
    }

    // The game screen itself, playable; "demo" starts the demo at once, "lose" plays a level
    // to its loss, "fireworks" too and then keeps its fireworks going.
    bool CreateGame()
    {
        // Everything is loaded before the game screen is made, so a failure leaves no half-built
        // screen behind.
        if (!LoadButtonClips() || !LoadDialogFrames() || !LoadBubbleFonts() || !LoadBallSprites())
            return false;
        LoadUiSounds(this);
        auto battle = std::make_unique<BattleField>(this, 0, 0, 800, 600);
        // The plain pointer is taken before the move, which leaves battle empty. m_game owns the
        // screen; m_battle only gives access to the members AGameWnd lacks.
        m_battle = battle.get();
        m_game = std::move(battle);
        g_battle_field = m_battle;
        m_battle->Build();
        m_battle->m_window_mode = false;
        m_battle->m_redraw_mode = 3;
        int sw = 0, sh = 0;
        GetScreenSize(&sw, &sh);
        // Centres the window: at 1920 x 1080 it goes to (560, 240). On a desktop smaller than the
        // window the position turns negative and both sides stick out evenly.
        SetPosition((sw - 800) / 2, (sh - 600) / 2, 800, 600);
        m_battle->Show(&g_current_screen);
        if (m_what == "arcade") {
            // An arcade game of the highest difficulty, whatever the options say.
            m_battle->m_game_kind = 1;
            m_battle->m_difficulty = 2;
            g_new_game_needed = true;
        }
        if (m_what == "demo")
            m_battle->StartDemo(true);
        else if (m_what == "lose" || m_what == "fireworks")
            m_battle->m_autosave = false;
        return true;
    }

    // Fills the field down to the row above the bottom once the level has started, then
    // shoots every second until the level is lost.
    void PlayToLose(int elapsed_ms)
    {
        // There may be no game yet, and a level that is still starting is left alone, so filling
        // and shooting wait for a later tick.
        CGame* game = m_battle ? m_battle->m_game : nullptr;
        if (!game || game->m_new_game)
            return;
        // The flag is set once and stays set, so the field is filled a single time in a run.
        if (!m_filled) {
            m_filled = true;
            const int width = m_battle->m_params.width, height = m_battle->m_params.height;
            // With 12 rows j runs from 0 to 9, so the last two rows are left as they are. Cells
            // that already hold a ball keep it; the others get a random code from 0 to 5.
            for (int j = 0; j < height - 2; ++j)
                for (int i = 0; i < width; ++i)
                    if (!game->m_net->GetBall(i, j))
                        game->m_net->PutBall(game->m_field->CreateBallByCode(Rand() % 6, true), i, j);
        }
        // "fireworks" leaves the lost level's fireworks running: no click once they show.
        if (m_what == "fireworks" && game->m_end_game && game->m_end_game->m_phase == CEndGame::kWaiting)
            return;
        // With 30 ms ticks the sum passes 1000 on the 34th, at 1020, and starts again from 0. A
        // click is a button release at a fixed point, so it goes the way of a player's shot. For
        // "lose" the clicks go on through the end of the level until the game is over.
        m_shot_timer += elapsed_ms;
        if (m_shot_timer > 1000 && !game->m_is_over) {
            m_shot_timer = 0;
            m_battle->OnLButtonUp(300, 300);
        }
    }

    // Takes things down in the order of their use: the demo and the options while the game screen
    // still exists, then the dialogs, then the game screen under them, and last the pictures and
    // fonts the screens drew with.
    void OnDestroy() override
    {
        if (m_battle) {
            // A running demo is ended first, so the options aren't saved in the middle of it.
            if (m_battle->m_demo)
                m_battle->StopDemo(true);
            m_battle->SaveOptions();
        }
        // Cleared before the first screen is deleted, so it never points at a deleted one.
        g_current_screen = nullptr;
        m_dialog.reset();
        m_top10.reset();
        g_game_over_wnd = nullptr;
        g_options_wnd = nullptr;
        m_reklama.reset();
        m_intro.reset();
        m_game.reset();
        // It pointed into the object m_game has just deleted, and so did g_battle_field.
        m_battle = nullptr;
        g_battle_field = nullptr;
        g_reklama_wnd = nullptr;
        g_menu_wnd = nullptr;
        g_help_wnd = nullptr;
        g_top10_wnd = nullptr;
        FreeBubbleFonts();
        FreeButtonClips();
        FreeDialogFrames();
        FreeBallSprites();
    }

    // Set by main before the window is created, since OnCreate picks the screen by it.
    std::string m_what;
    // How long the window stays open, in milliseconds. With 0 it closes on the first tick that
    // brings any time.
    int m_run_ms = 3000;

private:
    // Time since the start, the sum of the ticks.
    int m_elapsed = 0;
    bool m_filled = false;
    int m_shot_timer = 0;
    std::unique_ptr<AGameWnd> m_game;
    BattleField* m_battle = nullptr;  // m_game when it is the game screen
    std::unique_ptr<AIntroWnd> m_intro;
    // Whichever framed dialog is on show, the plain top 10 screen included; one run makes at most
    // one.
    std::unique_ptr<AFramedWnd> m_dialog;
    // Used only beside the game-over screen, which already occupies m_dialog.
    std::unique_ptr<ATop10Wnd> m_top10;
    std::unique_ptr<AReklamaWnd> m_reklama;
    AManualWnd* m_help = nullptr;  // m_dialog when it is the help screen
};

}  // namespace

// Returns 2 for a missing screen name, 1 when the window can't be created, and otherwise the code
// of the message loop.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: %s "
                     "intro|menu|restart|exit|clear|reklama|help|top10|top10empty|top10publish|gameover|"
                     "gameovernone|game|arcade|demo|lose|fireworks [milliseconds]\n",
                     argv[0]);
        return 2;
    }
    // Needed before the window is created, because OnCreate already loads pictures from the data
    // set.
    g_data_folder = FindDataFolder(ExecutablePath());
    // Being static, the window outlives main; OnDestroy has emptied its screens by then, so its
    // own end has none left to delete.
    static ShowWindow window;
    window.m_what = argv[1];
    // A text that is no number gives 0, which closes the window almost at once.
    if (argc > 2)
        window.m_run_ms = std::atoi(argv[2]);
    window.m_background_color = 0;
    window.m_no_caption = true;
    window.m_fixed_size = true;
    window.SetFrameInterval(30);
    // Comes before Create, as the screens made there use these globals, and is undone only after
    // Run has returned.
    InitScreenGlobals();
    if (!window.Create("Qorvanet", "OMainWindow", 800, 600, 1))
        return 1;
    window.Show();
    const int code = window.Run();
    FreeScreenGlobals();
    return code;
}
