/*
 * Checks where dialogs and full-size screens land when a show function puts them over the game or
 * the menu, and how the save, data and options paths are chosen and created. The registry tests
 * point global screen slots at engines the test owns, call a show function, then read back the
 * parent, the viewport and g_dialog_area. The path tests work in a temporary folder and compare
 * names and permission bits, putting back the umask, QV_HOME or g_data_folder where they change
 * them.
 */
#include "engine/EncipheredFile.h"
#include "engine/OEngine.h"
#include "screens/AppPaths.h"
#include "screens/ScreenRegistry.h"
#include "support/ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

class ScreenRegistryTest : public screen_test::ScreenGlobalsTest {
protected:
    void TearDown() override
    {
        // Dialogs local to a test body are already destroyed here and the two fixture engines
        // follow, so no slot may keep their addresses for the next test.
        g_battle_field = g_menu_wnd = g_exit_wnd = g_restart_wnd = g_clear_top10_wnd = nullptr;
        g_help_wnd = g_top10_wnd = nullptr;
        g_dialog_area = DialogArea();
        ScreenGlobalsTest::TearDown();
    }

    // Neither engine has a window; the centring sums in the tests rest on this 800 by 600 size.
    OEngine m_game{nullptr, 0, 0, 800, 600};
    OEngine m_menu{nullptr, 0, 0, 800, 600};
};

// A fresh folder under the system's temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp overwrites the six X characters in place, so it needs a writable buffer that
        // lives until the result is copied into m_path.
        std::string pattern = (fs::temp_directory_path() / "qv_paths_XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(m_path); }
    std::string m_path;
};

int ModeOf(const std::string& path)
{
    // Only the nine permission bits are kept, and a failed stat gives -1, which no real mode can
    // equal.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

}  // namespace

TEST_F(ScreenRegistryTest, SmallDialogsCentreOnThePlayingAreaOverTheGame)
{
    OEngine dialog(nullptr, 0, 0, 300, 200);
    g_battle_field = &m_game;
    g_menu_wnd = &m_menu;
    g_exit_wnd = &dialog;

    m_game.Show(&g_current_screen);
    ShowExitWnd();
    EXPECT_EQ(g_current_screen, &dialog);
    EXPECT_EQ(dialog.m_parent, &m_game);
    // Over the game the area is 600 wide, so x is (600 - 300) / 2 = 150 rather than the 250 that
    // the full window would give.
    EXPECT_EQ(dialog.m_view_x, 150);
    EXPECT_EQ(dialog.m_view_y, 200);
    EXPECT_EQ(g_dialog_area.width, 600);
    dialog.Close(1);

    // Over the menu the same dialog centres on the whole window.
    ShowMenuWnd();
    EXPECT_EQ(m_menu.m_view_x, 0);
    g_restart_wnd = &dialog;
    ShowRestartWnd();
    EXPECT_EQ(dialog.m_parent, &m_menu);
    // With the whole window as the area, x becomes (800 - 300) / 2 = 250, while y stays at (600 -
    // 200) / 2 = 200.
    EXPECT_EQ(dialog.m_view_x, 250);
    EXPECT_EQ(dialog.m_view_y, 200);
    EXPECT_EQ(g_dialog_area.width, 800);
    EXPECT_EQ(g_dialog_area.height, 600);
    EXPECT_EQ(dialog.m_view_width, 300);
    EXPECT_EQ(dialog.m_view_height, 200);
}

TEST_F(ScreenRegistryTest, FullSizeScreensCentreOnTheWindowEvenFromTheGame)
{
    OEngine wide(nullptr, 40, 40, 810, 300);
    g_battle_field = &m_game;
    g_help_wnd = &wide;
    m_game.Show(&g_current_screen);
    ShowHelpWnd();
    EXPECT_EQ(wide.m_view_x, -5) << "truncated towards zero";
    EXPECT_EQ(wide.m_view_y, 150);
    EXPECT_EQ(g_dialog_area.width, 800);

    OEngine odd(nullptr, 0, 0, 301, 201);
    g_clear_top10_wnd = &odd;
    ShowClearTop10Wnd();  // over the help screen, not the game
    // Odd leftovers lose their half: (800 - 301) / 2 gives 249 and (600 - 201) / 2 gives 199.
    EXPECT_EQ(odd.m_view_x, 249);
    EXPECT_EQ(odd.m_view_y, 199);
}

TEST_F(ScreenRegistryTest, ShowFunctionsWithoutTheirScreenDoNothing)
{
    m_game.Show(&g_current_screen);
    ShowTop10Wnd();
    ShowExitWnd();
    ShowReklamaWnd();
    EXPECT_EQ(g_current_screen, &m_game);
}

TEST(AppPaths, SaveFolderFromTheEnvironment)
{
    struct Case {
        const char* qv_home;
        const char* xdg;
        const char* home;
        std::string expected;
    };
    // A non-empty first value wins unchanged, then an absolute second one with the program's
    // folder added, then the home folder. Empty counts as unset, a relative second value is passed
    // over, and with nothing left the result is empty.
    const Case cases[] = {
        {"/tmp/qv", "/x/share", "/home/u", "/tmp/qv"},
        {"", "/x/share", "/home/u", "/x/share/qorvanet"},
        {nullptr, "/x/share", "/home/u", "/x/share/qorvanet"},
        {nullptr, "relative/share", "/home/u", "/home/u/.local/share/qorvanet"},
        {nullptr, "", "/home/u", "/home/u/.local/share/qorvanet"},
        {nullptr, nullptr, "/home/u", "/home/u/.local/share/qorvanet"},
        {nullptr, nullptr, nullptr, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SaveFolderFor(c.qv_home, c.xdg, c.home), c.expected)
            << (c.qv_home ? c.qv_home : "-") << " " << (c.xdg ? c.xdg : "-");
}

TEST(AppPaths, SaveFolderIsCreatedPrivate)
{
    TempFolder temp;
    const std::string folder = temp.m_path + "/share/qorvanet";
    const mode_t old_mask = ::umask(0);  // a lax umask must not open the folder to others
    // Neither level exists yet, so one call must make both, and with a zero mask the bits read
    // back are exactly those it asked for.
    const bool made = EnsureSaveFolder(folder);
    ::umask(old_mask);
    // Asserted only once the mask is back, because a failing ASSERT leaves the test at once.
    ASSERT_TRUE(made);
    EXPECT_EQ(ModeOf(folder), 0700);
    EXPECT_EQ(ModeOf(temp.m_path + "/share"), 0700);

    // An existing folder is used as it is.
    ::chmod(folder.c_str(), 0750);
    EXPECT_TRUE(EnsureSaveFolder(folder));
    EXPECT_EQ(ModeOf(folder), 0750);

    // A file in the way, or no name at all, is a failure.
    std::ofstream(temp.m_path + "/file") << "x";
    EXPECT_FALSE(EnsureSaveFolder(temp.m_path + "/file"));
    EXPECT_FALSE(EnsureSaveFolder(temp.m_path + "/file/below"));
    EXPECT_FALSE(EnsureSaveFolder(""));
}

TEST(AppPaths, DataFolderBesideTheExecutableElseTheWorkingFolder)
{
    TempFolder temp;
    const std::string exe = temp.m_path + "/qorvanet";
    EXPECT_EQ(FindDataFolder(exe), "");
    // A bare program name has no folder part to search beside, so it also gives the empty result.
    EXPECT_EQ(FindDataFolder("qorvanet"), "");
    std::ofstream(temp.m_path + "/data") << "a file, not a folder";
    EXPECT_EQ(FindDataFolder(exe), "");
    fs::remove(temp.m_path + "/data");
    fs::create_directory(temp.m_path + "/data");
    EXPECT_EQ(FindDataFolder(exe), temp.m_path + "/data");

    const std::string saved = g_data_folder;
    g_data_folder = "";
    EXPECT_EQ(DataFile("clp/bc.clp"), "clp/bc.clp");
    g_data_folder = temp.m_path + "/data";
    EXPECT_EQ(DataFile("clp/bc.clp"), temp.m_path + "/data/clp/bc.clp");
    g_data_folder = saved;
    EXPECT_FALSE(ExecutablePath().empty());
}

TEST(AppPaths, OptionsFileIsPrivateInTheSaveFolder)
{
    TempFolder temp;
    const std::string folder = temp.m_path + "/home";
    const char* old_home = std::getenv("QV_HOME");
    // Copied at once, since the setenv below may invalidate the pointer from getenv; old_home
    // later serves only to tell unset from set.
    const std::string saved_home = old_home ? old_home : "";
    ::setenv("QV_HOME", folder.c_str(), 1);
    const std::string path = SaveFile(kOptionsFileName);
    EXPECT_EQ(path, folder + "/qorvanet.dat");
    ASSERT_TRUE(EnsureSaveFolder(SaveFolder()));

    // A file left readable by others is replaced by a private one at the next save.
    std::ofstream(path) << "old";
    ::chmod(path.c_str(), 0644);
    const mode_t old_mask = ::umask(0);
    const bool written = WriteEncipheredFile(path.c_str(), "Game = { }", "12345678", 8, kPrivateFileMode);
    ::umask(old_mask);
    ASSERT_TRUE(written);
    EXPECT_EQ(ModeOf(path), 0600);
    std::string text;
    EXPECT_TRUE(ReadEncipheredFile(path.c_str(), text, "12345678", 8));
    EXPECT_EQ(text, "Game = { }");

    if (old_home)
        ::setenv("QV_HOME", saved_home.c_str(), 1);
    else
        ::unsetenv("QV_HOME");
}
