// The real program, run as a child process on SDL's dummy drivers: each file the start-up needs,
// taken away, ends it with its message on standard error and exit code 255; a window that cannot
// be made ends it with 1; SIGTERM and SIGINT close it the normal way (exit 0, options saved); on
// an X server of its own that goes away, it saves and ends with its own exit code.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DataKeys.h"
#include "engine/EncipheredFile.h"
#include "engine/OConfig.h"
#include "platform/Video.h"
#include "tests/support/OwnXServer.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The program, hard-linked (or copied) into a temporary folder beside a "data" folder of
// symbolic links to the built data set, less the files a case takes away.
class ProgramRun {
public:
    ProgramRun()
    {
        m_root = fs::temp_directory_path() /
                 ("qv_entry_" + std::to_string(getpid()) + "_" + std::to_string(s_counter++));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "home");
        std::error_code ec;
        fs::create_hard_link(QV_PROGRAM_PATH, m_root / "qorvanet", ec);
        if (ec)
            fs::copy_file(QV_PROGRAM_PATH, m_root / "qorvanet");
    }
    ~ProgramRun() { fs::remove_all(m_root); }

    // The data set without the given files (paths relative to the data folder).
    void MakeDataSet(const std::vector<std::string>& missing)
    {
        const fs::path source = QV_TEST_DATA_DIR;
        for (const auto& entry : fs::recursive_directory_iterator(source)) {
            const fs::path rel = fs::relative(entry.path(), source);
            const fs::path target = m_root / "data" / rel;
            if (entry.is_directory()) {
                fs::create_directories(target);
                continue;
            }
            bool skip = false;
            for (const std::string& m : missing)
                skip = skip || rel == fs::path(m);
            if (!skip)
                fs::create_symlink(entry.path(), target);
        }
    }

    // Starts the program with the dummy drivers (or the given video driver) and the save folder
    // inside the temporary folder; standard error goes to a file.
    void Start(const char* video_driver = "dummy", const char* display = nullptr)
    {
        std::vector<std::string> env = {"SDL_VIDEODRIVER=" + std::string(video_driver), "SDL_AUDIODRIVER=dummy",
                                        "QV_HOME=" + (m_root / "home").string(),
                                        "HOME=" + (m_root / "home").string()};
        if (display)
            env.push_back(std::string("DISPLAY=") + display);
        if (const char* path = getenv("PATH"))
            env.push_back(std::string("PATH=") + path);
        for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
            if (const char* value = getenv(name))
                env.push_back(std::string(name) + "=" + value);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string err = (m_root / "stderr.txt").string();
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addchdir_np(&actions, m_root.c_str());
        const std::string program = (m_root / "qorvanet").string();
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        ASSERT_EQ(posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }

    // The exit code, or 1000 + the signal that ended it. A program that never ends is killed
    // after a generous while, so a hang fails the test instead of stalling the suite.
    int Wait()
    {
        int status = 0;
        for (int i = 0; i < 6000; ++i) {
            if (waitpid(m_pid, &status, WNOHANG) == m_pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &status, 0);
        ADD_FAILURE() << "the program did not end";
        return -1;
    }

    // True once the options file exists: the program is past its signal set-up and building.
    bool WaitForOptionsFile() { return WaitForFile(OptionsFile()); }
    bool WaitForFile(const fs::path& file)
    {
        for (int i = 0; i < 6000; ++i) {
            if (fs::exists(file))
                return true;
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                ADD_FAILURE() << "ended early: " << StdErr();
                m_pid = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    std::string Bytes(const std::string& relative) const
    {
        std::ifstream in(DataFolder() / relative, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // Takes the data set's link to the file away and returns the file's bytes.
    std::string Replace(const std::string& relative)
    {
        const std::string bytes = Bytes(relative);
        if (fs::is_symlink(DataFolder() / relative))
            fs::remove(DataFolder() / relative);
        return bytes;
    }
    // A file of its own in the data set, never written through a link into the built one.
    void Write(const std::string& relative, const std::string& bytes)
    {
        Replace(relative);
        std::ofstream(DataFolder() / relative, std::ios::binary) << bytes;
    }

    std::string StdErr() const
    {
        std::ifstream in(m_root / "stderr.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path OptionsFile() const { return m_root / "home" / "qorvanet.dat"; }
    fs::path DataFolder() const { return m_root / "data"; }
    pid_t m_pid = -1;

private:
    static int s_counter;
    fs::path m_root;
};

int ProgramRun::s_counter = 0;

// A fatal message: before, the file's full path, what is wrong with it, after.
struct StartUpFileCase {
    const char* file;  // relative to the data folder
    const char* before;
    const char* after;
};

constexpr const char* kError = "Error: file ";
constexpr const char* kReinstall = "! Please reinstall.";

// Every file the start-up cannot do without, in the order the start-up loads them.
const StartUpFileCase kStartUpFiles[] = {
    {"clp/i1.clp", "File ", "!!!"},
    {"clp/but0.clp", kError, "!"},
    {"clp/but7.clp", kError, "!"},
    {"clp/jp0.clp", kError, "!"},
    {"clp/jp2.clp", kError, "!"},
    {"clp/a1.clp", kError, "!"},
    {"clp/a2.clp", kError, "!"},
    {"clp/0al.clp", kError, kReinstall},
    {"clp/b0/00.clp", kError, "!"},
    {"clp/b0/45.clp", kError, "!"},
    // The game screen's own: the parameter file, the sound list and the game's pictures.
    {"qorvanet.cfg", kError, "!"},
    {"wav/sounds.cfg", kError, "!"},
    {"clp/10.clp", kError, kReinstall},
    {"clp/b0/11a.clp", kError, kReinstall},
    {"clp/b0/3e.clp", kError, kReinstall},
    {"clp/b1/10.clp", kError, kReinstall},
    {"clp/b1/3.clp", kError, kReinstall},
    {"clp/b1/1_s.clp", kError, kReinstall},
    {"clp/1t.clp", kError, kReinstall},
    {"clp/1wsb.clp", kError, kReinstall},
    {"clp/b3.clp", kError, kReinstall},
    // The screens built after it.
    {"clp/bck.clp", kError, "!"},
    {"clp/bd.clp", kError, "!"},
    {"clp/ba.clp", kError, "!"},
    {"clp/bc.clp", kError, "!"},
};

void PrintTo(const StartUpFileCase& c, std::ostream* os)
{
    *os << c.file;
}

std::string CaseName(const char* file)
{
    std::string name = file;
    for (char& ch : name) {
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    }
    return name;
}

// Runs the program with the data set as prepared and expects exactly one fatal message: the
// case's text with the file's path and the fault, and exit code 255.
void ExpectFatalMessage(ProgramRun& run, const StartUpFileCase& c, const std::string& fault)
{
    run.Start();
    EXPECT_EQ(run.Wait(), 255);
    const std::string err = run.StdErr();
    const std::string message = c.before + (run.DataFolder() / c.file).string() + " " + fault + c.after;
    EXPECT_NE(err.find(message), std::string::npos) << "expected: " << message << "\nstandard error: " << err;
    // Exactly one message: the program ends at the first bad file.
    EXPECT_EQ(err.find(c.before), err.rfind(c.before)) << err;
}

class MissingStartUpFile : public ::testing::TestWithParam<StartUpFileCase> {};

TEST_P(MissingStartUpFile, EndsWithItsMessageAndExitCode255)
{
    ProgramRun run;
    run.MakeDataSet({GetParam().file});
    ExpectFatalMessage(run, GetParam(), "not found");
}

INSTANTIATE_TEST_SUITE_P(DataSet, MissingStartUpFile, ::testing::ValuesIn(kStartUpFiles),
                         [](const ::testing::TestParamInfo<StartUpFileCase>& info) {
    return CaseName(info.param.file);
});

// A file cut to half its length is damaged, not missing.
class TruncatedStartUpFile : public ::testing::TestWithParam<StartUpFileCase> {};

TEST_P(TruncatedStartUpFile, EndsWithItsMessageAndExitCode255)
{
    ProgramRun run;
    run.MakeDataSet({});
    std::string bytes = run.Bytes(GetParam().file);
    bytes.resize(bytes.size() / 2);
    run.Write(GetParam().file, bytes);
    ExpectFatalMessage(run, GetParam(), "is damaged");
}

INSTANTIATE_TEST_SUITE_P(DataSet, TruncatedStartUpFile, ::testing::ValuesIn(kStartUpFiles),
                         [](const ::testing::TestParamInfo<StartUpFileCase>& info) {
    return CaseName(info.param.file);
});

// Damage that keeps every length of the file: garbled picture streams, a font file made of
// groups (whose glyph list is empty), a folder in a file's place.
TEST(ProgramEntry, DamagedStartUpFilesAreNamedAndRefused)
{
    struct Case {
        StartUpFileCase file;
        std::function<void(ProgramRun&, const char*)> damage;
        const char* fault;
    };
    // Bytes of the file, from a fraction of its length on, inverted in part.
    auto garble = [](double at, size_t count) {
        return [at, count](ProgramRun& run, const char* file) {
            std::string bytes = run.Bytes(file);
            const size_t from = static_cast<size_t>(static_cast<double>(bytes.size()) * at);
            for (size_t i = from; i < from + count && i < bytes.size(); ++i)
                bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
            run.Write(file, bytes);
        };
    };
    const Case cases[] =
        {
            {{"clp/i1.clp", "File ", "!!!"}, garble(0.5, 64), "is damaged"},
            // The frames' pictures come first, their masks of the see-through corners after.
            {{"clp/jp0.clp", kError, "!"}, garble(0.03, 64), "is damaged"},
            {{"clp/jp1.clp", kError, "!"}, garble(0.03, 64), "is damaged"},
            {{"clp/10.clp", kError, kReinstall}, garble(0.5, 64), "is damaged"},
            {{"clp/bck.clp", kError, "!"}, garble(0.75, 16), "is damaged"},
            {{"clp/a1.clp", kError, "!"},
             [](ProgramRun& run, const char* file) { run.Write(file, run.Bytes("clp/but0.clp")); },
             "is damaged"},
            {{"clp/jp2.clp", kError, "!"},
             [](ProgramRun& run, const char* file) {
        run.Replace(file);
        fs::create_directory(run.DataFolder() / file);
             },
             "cannot be read (Is a directory)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.file);
        ProgramRun run;
        run.MakeDataSet({});
        c.damage(run, c.file.file);
        ExpectFatalMessage(run, c.file, c.fault);
    }
}

TEST(ProgramEntry, WindowThatCannotBeCreatedExitsWithOne)
{
    ProgramRun run;
    run.MakeDataSet({});
    // No display server behind this address: the video driver cannot start.
    run.Start("x11", ":4999");
    EXPECT_EQ(run.Wait(), 1);
    EXPECT_NE(run.StdErr().find("Can't create window"), std::string::npos) << run.StdErr();
}

TEST(ProgramEntry, DamagedOptionsFileIsKeptAndTheGameStartsWithFactorySettings)
{
    ProgramRun run;
    run.MakeDataSet({});
    const std::string damaged = "not an options file\n";
    {
        std::ofstream out(run.OptionsFile(), std::ios::binary);
        out << damaged;
    }
    run.Start();
    ASSERT_TRUE(run.WaitForFile(run.OptionsFile().string() + ".bad"));
    kill(run.m_pid, SIGTERM);
    EXPECT_EQ(run.Wait(), 0) << run.StdErr();
    std::ifstream kept(run.OptionsFile().string() + ".bad", std::ios::binary);
    std::stringstream text;
    text << kept.rdbuf();
    EXPECT_EQ(text.str(), damaged);
    EXPECT_TRUE(fs::exists(run.OptionsFile()));
    const std::string err = run.StdErr();
    EXPECT_NE(err.find("kept as"), std::string::npos) << err;
    EXPECT_EQ(err.find("kept as"), err.rfind("kept as")) << "said once: " << err;
}

// The help text is read at start-up but the game can do without it: a bad one is named on
// standard error, as every other bad file is, and the game plays on.
TEST(ProgramEntry, BadHelpTextIsNamedAndTheGamePlaysOn)
{
    const char* const kHelp = "qorvanet.hhh";
    struct Case {
        const char* name;
        std::function<void(ProgramRun&)> damage;
        const char* fault;
    };
    const Case cases[] =
        {
            {"missing", [&](ProgramRun& run) { run.Replace(kHelp); }, "not found"},
            {"cut short",
             [&](ProgramRun& run) {
        const std::string bytes = run.Bytes(kHelp);
        run.Write(kHelp, bytes.substr(0, bytes.size() / 2));
             },
             "is damaged"},
            {"garbled",
             [&](ProgramRun& run) {
        std::string bytes = run.Bytes(kHelp);
        for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 16; ++i)
            bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
        run.Write(kHelp, bytes);
             },
             "is damaged"},
               };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run;
        run.MakeDataSet({});
        c.damage(run);
        run.Start();
        ASSERT_TRUE(run.WaitForOptionsFile());
        kill(run.m_pid, SIGTERM);
        EXPECT_EQ(run.Wait(), 0) << run.StdErr();
        const std::string err = run.StdErr();
        const std::string named = (run.DataFolder() / kHelp).string() + " " + c.fault;
        EXPECT_NE(err.find("help text " + named), std::string::npos) << err;
        EXPECT_EQ(err.find(named), err.rfind(named)) << "said once: " << err;
    }
}

class QuitSignal : public ::testing::TestWithParam<int> {};

TEST_P(QuitSignal, ClosesTheWindowNormallyAndSavesTheOptions)
{
    ProgramRun run;
    run.MakeDataSet({});
    run.Start();
    ASSERT_TRUE(run.WaitForOptionsFile());
    // The file written at start-up is replaced at shut-down; removing it shows the save.
    fs::remove(run.OptionsFile());
    kill(run.m_pid, GetParam());
    EXPECT_EQ(run.Wait(), 0) << run.StdErr();
    EXPECT_TRUE(fs::exists(run.OptionsFile())) << run.StdErr();
}

INSTANTIATE_TEST_SUITE_P(TermAndInt, QuitSignal, ::testing::Values(SIGTERM, SIGINT));

// True once a mapped top-level window of the given size is on the display; false when none came
// within a generous while or the program ended.
bool WaitForWindow(const std::string& display_name, int width, int height, pid_t program)
{
    Display* display = XOpenDisplay(display_name.c_str());
    if (!display)
        return false;
    bool found = false;
    for (int i = 0; i < 6000 && !found && waitpid(program, nullptr, WNOHANG) == 0; ++i) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
            for (unsigned int k = 0; k < count && !found; ++k) {
                XWindowAttributes a;
                found = XGetWindowAttributes(display, children[k], &a) && a.map_state == IsViewable &&
                        a.width == width && a.height == height;
            }
            XFree(children);
        }
        if (!found)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XCloseDisplay(display);
    return found;
}

TEST(ProgramEntry, LostDisplaySavesTheOptionsAndEndsWithItsExitCode)
{
    OwnXServer server;
    QV_REQUIRE_X_SERVER(server);
    ProgramRun run;
    run.MakeDataSet({});
    // A file as the program writes it (a first run closed normally), with chosen settings, none
    // of them factory ones, that must come back from the save at the loss.
    run.Start();
    ASSERT_TRUE(run.WaitForOptionsFile());
    kill(run.m_pid, SIGTERM);
    ASSERT_EQ(run.Wait(), 0) << run.StdErr();
    std::string first;
    ASSERT_TRUE(ReadEncipheredFile(run.OptionsFile().c_str(), first, QV_KEY_OPTIONS,
                                   static_cast<int>(std::strlen(QV_KEY_OPTIONS))));
    OConfig chosen;
    chosen.LoadFromString(first);
    chosen.SetInt("Game.Options.Autosave", 1);
    chosen.SetInt("Game.Options.Level", 2);
    chosen.SetInt("Game.Options.GameSpeed", 4);
    chosen.SetString("Game.Options.PlayerName", "Lost display");
    ASSERT_TRUE(WriteEncipheredFile(run.OptionsFile().c_str(), chosen.ToText(), QV_KEY_OPTIONS,
                                    static_cast<int>(std::strlen(QV_KEY_OPTIONS)), 0600));
    run.Start("x11", server.Name().c_str());
    // The game screen's window: the start-up is over and the frame loop runs.
    ASSERT_TRUE(WaitForWindow(server.Name(), 800, 600, run.m_pid)) << run.StdErr();
    fs::remove(run.OptionsFile());
    server.Stop();
    // Before, the program spun for ever here; Wait fails a hang after its generous while.
    EXPECT_EQ(run.Wait(), kDisplayLostExitCode) << run.StdErr();
    const std::string err = run.StdErr();
    EXPECT_NE(err.find("connection to the display " + server.Name() + " was lost"), std::string::npos) << err;
    std::string text;
    ASSERT_TRUE(ReadEncipheredFile(run.OptionsFile().c_str(), text, QV_KEY_OPTIONS,
                                   static_cast<int>(std::strlen(QV_KEY_OPTIONS))))
        << err;
    OConfig saved;
    saved.LoadFromString(text);
    EXPECT_EQ(saved.GetInt("Game.Options.Autosave", 0), 1);
    EXPECT_EQ(saved.GetInt("Game.Options.Level", 0), 2);
    EXPECT_EQ(saved.GetInt("Game.Options.GameSpeed", 0), 4);
    EXPECT_EQ(saved.GetString("Game.Options.PlayerName", ""), "Lost display");
    // No temporary of the save is left beside it.
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(run.OptionsFile().parent_path()))
        if (entry.is_regular_file())
            files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"qorvanet.dat"});
}

}  // namespace
