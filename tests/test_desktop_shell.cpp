/*
 * Checks DesktopShell::OpenUrl by putting a small shell script named xdg-open in a temporary
 * folder and making that folder the whole PATH. The helper points descriptors 1 and 2 at files,
 * opens the address, waits until no child process is left, puts the descriptors and PATH back, and
 * returns what was written. The test then compares those texts for an opener that succeeds, one
 * that exits with a failure and one that is killed.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/sdl/DesktopShell.h"
#include "tests/support/AudioFiles.h"

namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs OpenUrl with a fake xdg-open on PATH and the test's stdout and stderr in files; returns
// once the opener and the process that watches it have ended.
struct OpenRun {
    bool started = false;
    std::string out;
    std::string err;
    std::string opened;
};

OpenRun OpenWithFakeOpener(const std::string& folder, const std::string& script_body, const char* url)
{
    const std::string opener = folder + "/xdg-open";
    {
        std::ofstream script(opener);
        // The address is written down before the case's own lines run, so it is recorded even when
        // the script then exits with 3 or kills itself.
        script << "#!/bin/sh\necho \"$1\" > \"" << folder << "/opened\"\n" << script_body;
    }
    ::chmod(opener.c_str(), 0700);
    // The cases share one folder, so a file left by the previous case would hide an opener that
    // was not started.
    std::remove((folder + "/opened").c_str());

    // The watcher is orphaned on purpose; as subreaper this process can wait for it.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    const char* old_path = std::getenv("PATH");
    // Copied, because the setenv below may invalidate the pointer that getenv returned.
    const std::string kept_path = old_path ? old_path : "";
    ::setenv("PATH", folder.c_str(), 1);
    // Text still buffered by the test program would otherwise be written into the capture files
    // after the dup2 calls.
    std::fflush(stdout);
    std::fflush(stderr);
    const int saved_out = ::dup(1);
    const int saved_err = ::dup(2);
    const int out = ::open((folder + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open((folder + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, 1);
    ::dup2(err, 2);

    OpenRun run;
    DesktopShell shell;
    run.started = shell.OpenUrl(url);
    int status = 0;
    // Ends when waitpid fails with anything but an interruption, normally because no children
    // remain. Reading the files earlier could miss the line about the failure.
    while (::waitpid(-1, &status, 0) > 0 || errno == EINTR) {
    }

    ::dup2(saved_out, 1);
    ::dup2(saved_err, 2);
    ::close(saved_out);
    ::close(saved_err);
    ::close(out);
    ::close(err);
    ::setenv("PATH", kept_path.c_str(), 1);
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    run.out = ReadText(folder + "/out");
    run.err = ReadText(folder + "/err");
    run.opened = ReadText(folder + "/opened");
    return run;
}

}  // namespace

TEST(DesktopShell, OpenerOutputIsHiddenAndItsFailureToldInOneLine)
{
    const std::string folder = MakeTempFolder();
    ASSERT_FALSE(folder.empty());
    const char* url = "https://example.org/a?b=1";
    struct Case {
        const char* name;
        const char* script;
        std::string err;
    };
    const Case cases[] = {
        {"opened", "echo chatter\necho 'no complaint' >&2\nexit 0\n", ""},
        {"no browser", "echo chatter\necho 'no browser found' >&2\nexit 3\n",
         std::string("xdg-open could not open ") + url + " (exit status 3)\n"},
        {"killed", "echo 'going down' >&2\nkill -9 $$\n",
         std::string("xdg-open could not open ") + url + " (ended by signal 9)\n"},
    };
    for (const Case& c : cases) {
        const OpenRun run = OpenWithFakeOpener(folder, c.script, url);
        EXPECT_TRUE(run.started) << c.name;
        EXPECT_EQ(run.opened, std::string(url) + "\n") << c.name;
        EXPECT_EQ(run.out, "") << c.name;
        EXPECT_EQ(run.err, c.err) << c.name;
    }
    std::filesystem::remove_all(folder);
}
