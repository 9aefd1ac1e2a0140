// The options file through the game screen's shell: factory settings, every key kept over a
// save and a load, values out of range, damaged and foreign files, failing and killed saves.
#include "DataKeys.h"
#include "engine/EncipheredFile.h"
#include "engine/OConfig.h"
#include "engine/OSound.h"
#include "game/shot/ExplodeControl.h"
#include "platform/Platform.h"
#include "platform/fake/FakeMessageBox.h"
#include "screens/AGameWnd.h"
#include "screens/AppPaths.h"
#include "screens/ScreenRegistry.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Gives the permission bits alone, so a private file reads as 0600 whatever its type, and -1 where
// stat fails, which no real mode can equal. It follows symlinks and reports the target's mode.
int ModeOf(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

// A file that is missing or cannot be opened gives an empty string, so comparing two results
// proves something only when the expected one is known to hold bytes.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A valid options text with the given lines added inside Game.Options.
std::string OptionsText(const std::string& extra, int skins = 36)
{
    // The first nine skins are 1 to 9 and the rest 0: 36 skins give "1 2 3 4 5 6 7 8 9 0 0 ...". A
    // test can therefore recognise a loaded list by its first entry being 1.
    std::string text = "Game = {\n Options = {\n  Skins=[";
    for (int i = 0; i < skins; ++i)
        text += (i ? " " : "") + std::to_string(i < 9 ? i + 1 : 0);
    return text + "]\n" + extra + "\n }\n}\n";
}

// Gives each test its own temporary folder tree, points QV_HOME into it and puts a recording
// message box in the platform's place. Constructing the window is the start-up under test, so a
// test prepares the file first, then calls Open() and looks at the window, the globals, the folder
// and the messages.
class OptionsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so it needs a buffer of its own that it may
        // change. The save folder lies two levels below the new root and does not exist yet, which
        // leaves its creation to the code under test.
        std::string pattern = (fs::temp_directory_path() / "qv_options_XXXXXX").string();
        m_root = ::mkdtemp(pattern.data());
        m_home = m_root + "/home/qorvanet";
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        // The separate flag tells a variable that was unset from one that was set but empty.
        const char* old = std::getenv("QV_HOME");
        m_had_home = old != nullptr;
        if (old)
            m_old_home = old;
        ::setenv("QV_HOME", m_home.c_str(), 1);
        m_path = m_home + "/qorvanet.dat";
        // These globals outlive a window and are changed by loading options, so without a reset
        // one test's file would decide the starting state of the next.
        g_new_game_needed = false;
        g_music_enabled = true;
        g_chatty_enabled = false;
        m_sound_enabled = g_sound.m_enabled;
        // The platform keeps a pointer to this fixture's m_box, so TearDown has to reset the
        // platform before the fixture is destroyed.
        PlatformServices services;
        services.message_box = &m_box;
        SetPlatform(services);
    }
    void TearDown() override
    {
        if (m_had_home)
            ::setenv("QV_HOME", m_old_home.c_str(), 1);
        else
            ::unsetenv("QV_HOME");
        // Gives the owner's rights back on the root alone, not on what lies below. A test that
        // takes write permission from an inner folder has to restore it itself, or remove_all
        // fails there.
        fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(m_root);
        g_new_game_needed = false;
        g_music_enabled = true;
        g_chatty_enabled = false;
        g_sound.m_enabled = m_sound_enabled;
        ResetPlatform();
    }

    // Writes a file the way the game stores it, enciphered and private to its owner. Passing
    // another eight-character key makes a file that is whole but does not open with the game's
    // key.
    void WriteFile(const std::string& text, const char* key = QV_KEY_OPTIONS)
    {
        ASSERT_TRUE(EnsureSaveFolder(m_home));
        ASSERT_TRUE(WriteEncipheredFile(m_path.c_str(), text, key, 8, 0600));
    }
    std::unique_ptr<AGameWnd> Open() { return std::make_unique<AGameWnd>(nullptr, 0, 0, 800, 600); }
    // Reads the file past the window, straight from disk, so it shows what was stored and not what
    // a window still holds in memory. The check inside makes a bare call a test that the file
    // opens with the game's key.
    OConfig ReadBack()
    {
        std::string text;
        EXPECT_TRUE(ReadEncipheredFile(m_path.c_str(), text, QV_KEY_OPTIONS, 8));
        OConfig cfg;
        cfg.LoadFromString(text);
        return cfg;
    }

    // What the player was told, one entry per message box.
    std::vector<std::string> Told() const
    {
        std::vector<std::string> texts;
        for (const FakeMessageBox::Shown& shown : m_box.m_shown)
            texts.push_back(shown.text);
        return texts;
    }
    // Every name in the save folder, sorted.
    std::vector<std::string> FolderNames() const
    {
        // Holds bare names, not paths, and sorts them because a directory is listed in no
        // particular order. Comparing the whole list also catches temporary files and set-aside
        // copies a test did not expect.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_home))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    FakeMessageBox m_box;
    std::string m_root, m_home, m_path, m_old_home;
    bool m_had_home = false;
    bool m_sound_enabled = true;
};

// The state a window must have whenever no usable file was found, be it missing, damaged or
// unreadable. The speed and chatty level default to 2, so a zeroed window would not pass.
void ExpectFactory(const AGameWnd& w)
{
    EXPECT_TRUE(w.m_sound);
    EXPECT_TRUE(w.m_window_mode);
    EXPECT_FALSE(w.m_autosave);
    EXPECT_FALSE(w.m_paused);
    EXPECT_EQ(w.m_difficulty, 0);
    EXPECT_EQ(w.m_game_kind, 0);
    EXPECT_EQ(w.m_game_speed, 2);
    EXPECT_EQ(w.m_chatty_level, 2);
    EXPECT_EQ(w.m_shown_score, 0);
    EXPECT_EQ(w.m_player_name, "");
    EXPECT_TRUE(w.m_scores.m_records.empty());
}

TEST_F(OptionsFileTest, FirstRunGivesFactorySettingsAndWritesAPrivateFile)
{
    ASSERT_FALSE(fs::exists(m_path));
    testing::internal::CaptureStderr();
    auto w = Open();
    const std::string err = testing::internal::GetCapturedStderr();
    ExpectFactory(*w);
    // The flag tells whether the latest load found a good file, so it is set here although nothing
    // is reported. The second Open below finds the file this start-up wrote and clears it.
    EXPECT_TRUE(g_options_file_bad);
    EXPECT_TRUE(g_sound.m_enabled);
    EXPECT_EQ(err, "") << "a first run is not an error";
    EXPECT_FALSE(fs::exists(m_path + ".bad"));
    ASSERT_TRUE(fs::exists(m_path));
    EXPECT_EQ(ModeOf(m_path), 0600);
    EXPECT_EQ(ModeOf(m_home), 0700);
    // The written file reads back as a good one.
    auto again = Open();
    EXPECT_FALSE(g_options_file_bad);
    ExpectFactory(*again);
}

// The first window is destroyed before the second opens, and every value set differs from the
// factory one, so what the second window shows can only have come through the file.
TEST_F(OptionsFileTest, EveryKeySurvivesASaveAndALoad)
{
    {
        auto w = Open();
        w->m_autosave = true;
        w->m_sound = false;
        w->m_paused = true;
        w->m_difficulty = 2;
        w->m_game_speed = 5;
        w->m_shown_score = 123456789;
        w->m_game_kind = 1;
        w->m_player_name = "Ada";
        w->m_window_mode = false;
        w->m_chatty_level = 4;
        w->m_skins[0] = 7;
        w->m_skins[8] = 9;
        w->m_scores.AddRecord("2026-12-17", "Ada", "102", 4321);
        g_music_enabled = false;
        g_chatty_enabled = true;
        g_new_game_needed = true;
        // This key lies at the top level, outside Game.Options, and the spelling is the one used
        // in the file. It has to pass through a save and a load unchanged.
        w->m_options.SetString("my_treashure", "kept as it was");
        ASSERT_TRUE(w->SaveOptions());
    }
    // Set to the opposite of what was saved: a load that left these globals alone would otherwise
    // pass unnoticed.
    g_music_enabled = true;
    g_chatty_enabled = false;
    g_new_game_needed = false;
    auto w = Open();
    EXPECT_FALSE(g_options_file_bad);
    EXPECT_TRUE(w->m_autosave);
    EXPECT_FALSE(w->m_sound);
    EXPECT_FALSE(g_sound.m_enabled);
    EXPECT_TRUE(w->m_paused);
    EXPECT_EQ(w->m_difficulty, 2);
    EXPECT_EQ(w->m_game_speed, 5);
    EXPECT_EQ(w->m_shown_score, 123456789);
    EXPECT_EQ(w->m_game_kind, 1);
    EXPECT_EQ(w->m_player_name, "Ada");
    EXPECT_FALSE(w->m_window_mode);
    EXPECT_EQ(w->m_chatty_level, 4);
    EXPECT_EQ(w->m_skins[0], 7);
    EXPECT_EQ(w->m_skins[8], 9);
    EXPECT_FALSE(g_music_enabled);
    EXPECT_TRUE(g_chatty_enabled);
    EXPECT_TRUE(g_new_game_needed);
    // The records are keyed by score, so the entry's key is the 4321 given to AddRecord as its
    // last argument.
    ASSERT_EQ(w->m_scores.m_records.size(), 1u);
    EXPECT_EQ(w->m_scores.m_records.begin()->first, 4321);
    EXPECT_EQ(w->m_scores.m_records.begin()->second.m_name, "Ada");
    EXPECT_EQ(w->m_options.GetString("my_treashure", ""), "kept as it was");

    // Stored as the file's format has it: decimal integers, 36 skins, the table as a string.
    OConfig cfg = ReadBack();
    int count = 0;
    // The array comes back as the caller's own, so the unique_ptr frees it.
    std::unique_ptr<int[]> skins(cfg.GetIntArray("Game.Options.Skins", &count));
    EXPECT_EQ(count, 36);
    EXPECT_EQ(cfg.m_values["Game.Options.Score"], "123456789");
    // A record is one line of fields parted by tabs, with the score last. The date before the name
    // is left out of the comparison.
    EXPECT_NE(cfg.GetString("Game.Scores.Table", "").find("\tAda\t102\t4321"), std::string::npos);
}

// Lists of 36 to 39 skins are accepted; 35, 40 or no list at all make the whole file bad. Level
// and PlayerName are the witnesses: in a bad file they are valid themselves, yet must fall back to
// 0 and the empty name.
TEST_F(OptionsFileTest, SkinsListDecidesWhetherTheFileIsGood)
{
    struct Case {
        int skins;  // -1: no list at all
        bool good;
    };
    for (const Case c :
         {Case{35, false}, Case{36, true}, Case{37, true}, Case{39, true}, Case{40, false}, Case{-1, false}}) {
        std::string text = OptionsText("  Level=2\n  PlayerName=\"Bo\"", c.skins < 0 ? 36 : c.skins);
        // Renaming the key leaves a well-formed text that lacks nothing but a Skins list, so the
        // missing list alone must be the reason for the refusal.
        if (c.skins < 0)
            text.replace(text.find("Skins"), 5, "Other");
        WriteFile(text);
        // A copy set aside by the case before would make the next good file look refused.
        fs::remove(m_path + ".bad");
        testing::internal::CaptureStderr();
        auto w = Open();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(w->m_difficulty, c.good ? 2 : 0) << c.skins;
        EXPECT_EQ(w->m_player_name, c.good ? "Bo" : "") << c.skins;
        EXPECT_EQ(fs::exists(m_path + ".bad"), !c.good) << c.skins;
        EXPECT_EQ(err.empty(), c.good) << c.skins;
        if (c.good) {
            EXPECT_EQ(w->m_skins[0], 1);
        }
    }
}

TEST_F(OptionsFileTest, DamagedOrForeignFileIsKeptAsBadAndSaidOnce)
{
    const std::string good = OptionsText("  Level=1\n Scores = { Table=\"d\\tAda\\t0\\t500\\n\" }");
    struct Case {
        const char* name;
        const char* key;
        bool flip_byte;
    };
    for (const Case c :
         {Case{"bad check sum", QV_KEY_OPTIONS, true}, Case{"another build's key", "zz99ZZ00", false}}) {
        WriteFile(good, c.key);
        if (c.flip_byte) {
            // Opened for reading and writing together, since opening for output alone would empty
            // the file. One byte in place is replaced and the length stays the same, so the damage
            // must be noticed from the content.
            std::fstream f(m_path, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(3);
            f.put('\x5A');
        }
        // Taken before the window opens, because the start-up moves this file aside and puts a
        // fresh one at its path.
        const std::string original = ReadBytes(m_path);
        fs::remove(m_path + ".bad");
        testing::internal::CaptureStderr();
        auto w = Open();
        w->LoadOptions(false);  // the second read of the start-up finds the new file
        const std::string err = testing::internal::GetCapturedStderr();
        ExpectFactory(*w);
        EXPECT_EQ(ReadBytes(m_path + ".bad"), original) << c.name;
        EXPECT_NE(err.find("qorvanet.dat.bad"), std::string::npos) << c.name;
        // The first and the last place of the words are the same when they occur once. They would
        // also agree if the words were absent, which the check for the file's name above helps to
        // rule out.
        EXPECT_EQ(err.find("are damaged"), err.rfind("are damaged")) << c.name << ": said once: " << err;
        EXPECT_EQ(Told().size(), 1u) << c.name;
        m_box.m_shown.clear();
        EXPECT_FALSE(g_options_file_bad) << c.name << ": a fresh file replaced it";
    }
}

TEST_F(OptionsFileTest, ValuesOutOfRangeTakeTheirDefaults)
{
    struct Case {
        const char* line;
        // A pointer to member lets one loop check a different field of the window in each case.
        int AGameWnd::*field;
        int expected;
    };
    // A value outside its range goes to the default and not to the nearest limit: GameSpeed=6
    // gives 2, not 5. The cases on the limits themselves, such as GameSpeed=0 and ChattyLevel=5,
    // must be kept.
    const Case cases[] = {
        {"Level=3", &AGameWnd::m_difficulty, 0},
        {"Level=-1", &AGameWnd::m_difficulty, 0},
        {"Level=2", &AGameWnd::m_difficulty, 2},
        {"GameKind=2", &AGameWnd::m_game_kind, 0},
        {"GameKind=-7", &AGameWnd::m_game_kind, 0},
        {"GameKind=1", &AGameWnd::m_game_kind, 1},
        {"GameSpeed=-1", &AGameWnd::m_game_speed, 2},
        {"GameSpeed=6", &AGameWnd::m_game_speed, 2},
        {"GameSpeed=0", &AGameWnd::m_game_speed, 0},
        {"ChattyLevel=99", &AGameWnd::m_chatty_level, 2},
        {"ChattyLevel=5", &AGameWnd::m_chatty_level, 5},
        {"Score=-5", &AGameWnd::m_shown_score, 0},
        // Too many digits saturate rather than wrap round.
        {"Score=99999999999999", &AGameWnd::m_shown_score, INT_MAX},
        {"Score=100000000", &AGameWnd::m_shown_score, 100000000},
    };
    for (const Case& c : cases) {
        WriteFile(OptionsText(std::string("  ") + c.line));
        auto w = Open();
        // One bad number costs that setting alone; the file still counts as good and is not set
        // aside.
        EXPECT_FALSE(g_options_file_bad) << c.line;
        EXPECT_EQ((*w).*c.field, c.expected) << c.line;
    }
}

TEST_F(OptionsFileTest, PlayerNameFromTheFileIsFilteredAndCut)
{
    struct Case {
        std::string stored;  // as written in the file, escapes included
        std::string expected;
    };
    const std::string long_name(60, 'n');
    // The first case stores escapes, a backslash and a letter, while the second stores the raw
    // control characters; both kinds must vanish. The 60 letters are cut to 50, the byte outside
    // ASCII is dropped, and the outer spaces stay, so the name is not trimmed.
    for (const Case& c :
         {Case{"Ann\\tBe\\nCo\\0", "AnnBeCo"}, Case{"raw\ttab\rcr", "rawtabcr"},
          Case{long_name, std::string(50, 'n')}, Case{"caf\xe9!", "caf!"}, Case{"  spaced  ", "  spaced  "}}) {
        WriteFile(OptionsText("  PlayerName=\"" + c.stored + "\""));
        auto w = Open();
        EXPECT_EQ(w->m_player_name, c.expected) << c.stored;
    }
}

TEST_F(OptionsFileTest, FailedSaveIsLoggedAndTheOptionsStay)
{
    auto w = Open();
    w->m_difficulty = 2;
    // The save folder's place taken by a plain file: nothing can be written there.
    fs::remove_all(m_home);
    // The stream is a temporary, so the file is closed and on disk by the end of this statement.
    std::ofstream(m_home) << "not a folder";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(w->SaveOptions());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("could not save the options"), std::string::npos) << err;
    EXPECT_EQ(w->m_difficulty, 2);
    // The options in memory already hold the new level though nothing reached the disk, so a later
    // save can still write it.
    EXPECT_EQ(w->m_options.GetInt("Game.Options.Level", -1), 2);
}

// SIGKILL cannot be caught, so the child gets no chance to tidy up. Whatever moment it strikes,
// the path must hold one complete file, either the old or the new.
TEST_F(OptionsFileTest, AKillDuringSavesLosesNothing)
{
    {
        auto w = Open();
        w->m_player_name = "first";
        // A good file exists before the first child starts, so a kill that comes before the
        // child's first save must still leave a name to load.
        ASSERT_TRUE(w->SaveOptions());
    }
    // A child saves over and over, each time with a bigger table, until it is killed.
    for (int round = 0; round < 5; ++round) {
        // The wait before the kill grows from 20 ms in round 0 to 48 ms in round 4, so the kills
        // fall at different points of the child's saves.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            AGameWnd w(nullptr, 0, 0, 800, 600);
            for (int i = 0;; ++i) {
                w.m_player_name = "n" + std::to_string(i);
                w.m_scores.AddRecord("2026-12-17", "p" + std::to_string(i), "0", i + 1);
                w.SaveOptions();
            }
        }
        ::usleep(20000 + round * 7000);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Holds only if a signal ended the child; one that had exited by itself would not have
        // been interrupted in a save. The waitpid before it also reaps the child, since a dead
        // process keeps its id until then.
        ASSERT_TRUE(WIFSIGNALED(status));
        testing::internal::CaptureStderr();
        auto w = Open();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(g_options_file_bad) << "round " << round;
        EXPECT_EQ(err, "") << "round " << round;
        EXPECT_FALSE(w->m_player_name.empty()) << "round " << round;
        // The killed save's temporary file went with the start-up.
        EXPECT_EQ(FolderNames(), std::vector<std::string>{"qorvanet.dat"}) << "round " << round;
    }
}

// A leftover is named after the file, then ".tmp", a process id, an underscore and a number. Those
// of the dead process and of this one must go; the one with the parent's id stays because that
// process is alive.
TEST_F(OptionsFileTest, LeftoversOfKilledSavesAreRemovedAtStartUp)
{
    WriteFile(OptionsText("  Level=1"));
    // A process id that no process has any more.
    const pid_t gone = ::fork();
    // The child ends at once and is then reaped, which frees its id. Without the waitpid it would
    // still exist as a zombie and could pass for a running program.
    ASSERT_GE(gone, 0);
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string tmp = m_path + ".tmp";
    const std::string running = "qorvanet.dat.tmp" + std::to_string(::getppid()) + "_0";
    for (const std::string& name : {tmp + std::to_string(gone) + "_0", tmp + std::to_string(gone) + "_7",
                                    tmp + std::to_string(::getpid()) + "_0", m_home + "/" + running,
                                    tmp + "notes", tmp + std::to_string(gone) + "_0x"})
        std::ofstream(name) << "half a save";
    auto w = Open();
    EXPECT_EQ(w->m_difficulty, 1);
    // What a program still running is writing, and names that are not a save's, stay.
    const std::vector<std::string> expected = {"qorvanet.dat", running,
                                               "qorvanet.dat.tmp" + std::to_string(gone) + "_0x",
                                               "qorvanet.dat.tmpnotes"};
    // Sorted here because the order depends on the two process ids, which differ from run to run.
    std::vector<std::string> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(FolderNames(), sorted);
}

// Three starts with three different damaged files must give .bad, .bad2 and .bad3 in that order,
// none written over another. The second load in each round finds the fresh file and must add no
// message.
TEST_F(OptionsFileTest, EveryDamagedCopyIsKept)
{
    std::vector<std::string> originals;
    for (int start = 0; start < 3; ++start) {
        ASSERT_TRUE(EnsureSaveFolder(m_home));
        std::ofstream(m_path, std::ios::binary) << "damaged file number " << start;
        originals.push_back(ReadBytes(m_path));
        // Emptied in each round so that the count below is for this start alone; after the loop
        // the first entry is the third start's message, which names .bad3.
        m_box.m_shown.clear();
        auto w = Open();
        w->LoadOptions(false);
        ExpectFactory(*w);
        ASSERT_EQ(Told().size(), 1u) << start;
    }
    EXPECT_EQ(ReadBytes(m_path + ".bad"), originals[0]);
    EXPECT_EQ(ReadBytes(m_path + ".bad2"), originals[1]);
    EXPECT_EQ(ReadBytes(m_path + ".bad3"), originals[2]);
    EXPECT_NE(Told()[0].find(m_path + ".bad3"), std::string::npos) << Told()[0];
    EXPECT_NE(Told()[0].find("factory settings"), std::string::npos) << Told()[0];
    ReadBack();  // the fresh file is a good one
}

// A file that is there but cannot be read is not damaged: it is neither set aside nor written
// over, the game plays with factory settings and says why, once.
TEST_F(OptionsFileTest, FileWithReadErrorsIsNeitherSetAsideNorWrittenOver)
{
    ASSERT_TRUE(EnsureSaveFolder(m_home));
    // Reading this file fails with an input/output error at its first byte.
    fs::create_symlink("/proc/self/mem", m_path);
    auto w = Open();
    w->LoadOptions(false);
    ExpectFactory(*w);
    w->m_difficulty = 2;
    // The save is refused because what the file holds is unknown, and writing would destroy it.
    // The single message below has to cover two loads and this refusal.
    EXPECT_FALSE(w->SaveOptions());
    ASSERT_EQ(Told().size(), 1u);
    EXPECT_NE(Told()[0].find(m_path + "\ncannot be read (Input/output error)"), std::string::npos) << Told()[0];
    EXPECT_NE(Told()[0].find("does not save over"), std::string::npos) << Told()[0];
    // The link and its target are compared because a save that replaced the path, or a set-aside
    // that moved it, would leave something else here.
    EXPECT_TRUE(fs::is_symlink(m_path));
    EXPECT_EQ(fs::read_symlink(m_path), "/proc/self/mem");
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"qorvanet.dat"});
}

// Runs the body in a child process without the powers of root (which reads any file), and
// returns its exit code, or -1 when it did not exit.
int RunUnprivileged(const std::function<int()>& body)
{
    // The body works on the child's copy of memory, so changes it makes to the fixture, the
    // globals or the message box never reach the parent. What it found has to come back in the
    // exit code, and only changes to the disk remain.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group is given up first, because after setuid the process may no longer change it.
        // Without root's rights both calls are skipped. The code 100 differs from every sum of the
        // bits the callers return, which reach 14 at most.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(OptionsFileTest, FileWithoutReadPermissionIsNeitherSetAsideNorWrittenOver)
{
    WriteFile(OptionsText("  Level=2"));
    const std::string original = ReadBytes(m_path);
    ASSERT_EQ(::chmod(m_path.c_str(), 0), 0);
    // Anybody may write into the folder: only the file's own permission stands in the way.
    for (const std::string& folder : {m_root, m_root + "/home"})
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    // With the folder open to everybody, renaming or replacing the file would succeed if tried, so
    // an untouched file shows that the game chose to leave it.
    ASSERT_EQ(::chmod(m_home.c_str(), 0777), 0);
    const int code = RunUnprivileged([this] {
        AGameWnd w(nullptr, 0, 0, 800, 600);
        w.LoadOptions(false);
        w.m_difficulty = 1;
        const bool saved = w.SaveOptions();
        // Two loads and a save have run by now, so a count of one also shows that the later ones
        // kept quiet.
        const bool told_once = m_box.m_shown.size() == 1 &&
                               m_box.m_shown[0].text.find(m_path + "\ncannot be read (Permission denied)") !=
                                   std::string::npos;
        return (w.m_difficulty == 1 && !g_options_file_bad ? 8 : 0) | (saved ? 4 : 0) | (told_once ? 0 : 2);
    });
    EXPECT_EQ(code, 0) << "8: the file was read, 4: saved over it, 2: not told once";
    // The test's own user needs read permission again before the bytes can be compared.
    ASSERT_EQ(::chmod(m_path.c_str(), 0600), 0);
    EXPECT_EQ(ReadBytes(m_path), original);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"qorvanet.dat"});
}

TEST_F(OptionsFileTest, SymlinkedFileIsWrittenThroughTheLink)
{
    const std::string elsewhere = m_root + "/synced";
    const std::string target = elsewhere + "/real.dat";
    // Tries an absolute and a relative link. The relative one counts from the folder that holds
    // the link: two levels up from home/qorvanet is the root, which gives the same
    // synced/real.dat.
    for (const std::string& link : {target, std::string("../../synced/real.dat")}) {
        fs::remove_all(elsewhere);
        fs::create_directories(elsewhere);
        ASSERT_TRUE(WriteEncipheredFile(target.c_str(), OptionsText("  Level=1"), QV_KEY_OPTIONS, 8, 0600));
        ASSERT_TRUE(EnsureSaveFolder(m_home));
        fs::remove(m_path);
        fs::create_symlink(link, m_path);
        {
            auto w = Open();
            EXPECT_EQ(w->m_difficulty, 1) << link;
            w->m_difficulty = 2;
            ASSERT_TRUE(w->SaveOptions()) << link;
        }
        // A save that renamed its new file over the path would turn the link into a plain file and
        // leave the target at level 1.
        EXPECT_TRUE(fs::is_symlink(m_path)) << link;
        EXPECT_EQ(ReadBack().GetInt("Game.Options.Level", -1), 2) << link;
        EXPECT_EQ(FolderNames(), std::vector<std::string>{"qorvanet.dat"}) << link;
        // One entry beside the target means that no temporary file or set-aside copy was left
        // there either.
        EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1) << link;
    }
    // A damaged file behind the link is set aside beside it; the link leads to the fresh one.
    std::ofstream(target, std::ios::binary) << "damaged";
    auto w = Open();
    ExpectFactory(*w);
    EXPECT_TRUE(fs::is_symlink(m_path));
    EXPECT_EQ(ReadBytes(target + ".bad"), "damaged");
    ReadBack();
}

// Each way a save can fail: the player is told at the first failure, every save tries again,
// a save that works writes everything, and a failure after it is told again.
TEST_F(OptionsFileTest, FailedSaveIsToldOnceAndTriedAgainAtTheNextSave)
{
    rlimit old_limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    struct Case {
        const char* name;
        std::function<void()> block;
        std::function<void()> unblock;
    };
    // Each case blocks saving in its own way and can undo it. Block runs twice per case, so it
    // must work on the state that an unblock and a good save leave behind.
    const Case cases[] =
        {
            {"a folder in the file's place",
             [this] {
        fs::remove(m_path);
        // The entry inside keeps the folder from being empty, so a file cannot simply be renamed
        // over it and a plain remove fails as well.
        fs::create_directories(m_path + "/inside");
             },
             [this] { fs::remove_all(m_path); }},
            {"a file in the save folder's place",
             [this] {
        fs::remove_all(m_home);
        std::ofstream(m_home) << "not a folder";
             },
             [this] { fs::remove(m_home); }},
               {"a full disk",
                [old_limit] {
        // Passing the size limit raises SIGXFSZ, which ends the process by default. Ignored, it
        // lets the write fail with an error, as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        // Lowers the soft limit to 16 bytes and keeps the hard one, because a process without
        // privileges could not raise the hard limit again.
        rlimit small{16, old_limit.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &small);
                },
                [old_limit] {
        ::setrlimit(RLIMIT_FSIZE, &old_limit);
        std::signal(SIGXFSZ, SIG_DFL);
               }},
               };
    for (const Case& c : cases) {
        fs::remove_all(m_home);
        m_box.m_shown.clear();
        auto w = Open();
        ASSERT_TRUE(Told().empty()) << c.name;
        c.block();
        w->m_difficulty = 2;
        const bool first = w->SaveOptions();
        const bool second = w->SaveOptions();
        // Unblocked before anything is checked: the limit holds for the whole process, including a
        // test log written to a file, and a failed ASSERT would return with the block still in
        // place.
        c.unblock();
        EXPECT_FALSE(first) << c.name;
        EXPECT_FALSE(second) << c.name;
        ASSERT_EQ(Told().size(), 1u) << c.name;
        EXPECT_NE(Told()[0].find("could not save the options, scores and game to\n" + m_path),
                  std::string::npos)
            << Told()[0];
        EXPECT_NE(Told()[0].find("tries again at the next save"), std::string::npos) << Told()[0];

        // In the second case the unblocking leaves no save folder at all, so this save has to
        // create it again before it can write.
        ASSERT_TRUE(w->SaveOptions()) << c.name;
        EXPECT_EQ(ReadBack().GetInt("Game.Options.Level", -1), 2) << c.name;
        c.block();
        EXPECT_FALSE(w->SaveOptions()) << c.name;
        c.unblock();
        // The good save in between resets the silence: one message for the two failures before it
        // and one for the failure after it make two.
        EXPECT_EQ(Told().size(), 2u) << c.name << ": a new failure after a good save is told again";
    }
}

TEST_F(OptionsFileTest, ReadOnlyFolderIsToldOnceAndLeftAsItWas)
{
    WriteFile(OptionsText("  Level=2"));
    const std::string original = ReadBytes(m_path);
    for (const std::string& folder : {m_root, m_root + "/home"})
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    // The folder can still be listed and entered, but no file can be created, renamed or removed
    // in it.
    ASSERT_EQ(::chmod(m_home.c_str(), 0555), 0);
    const int code = RunUnprivileged([this] {
        // The start-up's own save is the first to fail.
        AGameWnd w(nullptr, 0, 0, 800, 600);
        w.m_difficulty = 1;
        const bool saved = w.SaveOptions();
        const bool told_once = m_box.m_shown.size() == 1 &&
                               m_box.m_shown[0].text.find("(Permission denied)") != std::string::npos;
        return (saved ? 4 : 0) | (told_once ? 0 : 2);
    });
    EXPECT_EQ(code, 0) << "4: saved, 2: not told once";
    // Gives write permission back, which TearDown needs to delete the folder's contents.
    ASSERT_EQ(::chmod(m_home.c_str(), 0700), 0);
    EXPECT_EQ(ReadBytes(m_path), original);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"qorvanet.dat"});
}

// Options accepted during the demo must outlive RestoreSettings, while the score set by the demo
// must not: 700 is backed up, the demo shows 15, and 700 returns.
TEST_F(OptionsFileTest, AcceptedOptionsRewriteTheFileKeepTheSavedGameAndSurviveTheDemo)
{
    // The saved game's line is added after the closing brace, so it is a top-level key and not one
    // of the options.
    WriteFile(OptionsText("") + "my_treashure=\"a saved game text\"\n");
    auto w = Open();
    w->m_shown_score = 700;
    w->BackupSettings();
    w->m_demo = true;  // the demo runs over the interrupted game
    w->m_shown_score = 15;
    OptionsChoice choice;
    choice.difficulty = 2;
    choice.game_kind = 1;
    choice.game_speed = 4;
    choice.sound = false;
    choice.autosave = true;
    choice.chatty_level = 1;
    w->AcceptOptions(choice);
    w->m_demo = false;
    w->RestoreSettings();
    EXPECT_EQ(w->m_difficulty, 2);
    EXPECT_EQ(w->m_game_kind, 1);
    EXPECT_EQ(w->m_game_speed, 4);
    EXPECT_FALSE(w->m_sound);
    EXPECT_TRUE(w->m_autosave);
    EXPECT_EQ(w->m_shown_score, 700) << "the interrupted game's score comes back";

    // The test never calls SaveOptions itself, so the new level in the file has come from
    // accepting the options.
    OConfig cfg = ReadBack();
    EXPECT_EQ(cfg.GetInt("Game.Options.Level", -1), 2);
    EXPECT_EQ(cfg.GetInt("Game.Options.GameKind", -1), 1);
    EXPECT_EQ(cfg.GetString("my_treashure", ""), "a saved game text");
}

// The load in the constructor never asks for a new game; a later LoadOptions(false) does, unless
// the file has Autosave on. The flag is reset in each round because the first one leaves it true.
TEST_F(OptionsFileTest, LaterLoadsAskForANewGameUnlessAutosaveIsOn)
{
    for (const bool autosave : {false, true}) {
        WriteFile(OptionsText(autosave ? "  Autosave=1" : "  Autosave=0"));
        g_new_game_needed = false;
        auto w = Open();
        EXPECT_FALSE(g_new_game_needed);
        w->LoadOptions(false);
        EXPECT_EQ(g_new_game_needed, !autosave);
    }
}

}  // namespace

namespace {

// A key the program does not know, with a malformed row list that runs to the end of the text:
// written back before the options, it would swallow them, and the next start would find no
// Skins list and lose every score.
TEST_F(OptionsFileTest, UnknownKeysAreNotWrittenBack)
{
    // The broken list comes after Skins and Level, so this first load still reads both and counts
    // the file as good.
    WriteFile(OptionsText("  Level=2\n  Aa={[1][\"x }"));
    {
        auto w = Open();
        ASSERT_FALSE(g_options_file_bad);
        ASSERT_EQ(w->m_difficulty, 2);
    }
    // The second start is the real check, as it reads what the first one left on disk. The raw
    // file is then searched for the key, since a window that merely ignored it would look just as
    // good.
    auto w = Open();
    EXPECT_FALSE(g_options_file_bad);
    EXPECT_EQ(w->m_difficulty, 2);
    EXPECT_FALSE(fs::exists(m_path + ".bad"));
    EXPECT_EQ(ReadBack().m_values.count("Game.Options.Aa"), 0u);
}

}  // namespace
