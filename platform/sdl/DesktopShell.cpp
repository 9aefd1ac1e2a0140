#include "platform/sdl/DesktopShell.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
// The opener's full path from PATH; empty when it is not installed.
std::string FindOpener(const char* name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (!dir.empty()) {
            std::string full = dir + "/" + name;
            if (access(full.c_str(), X_OK) == 0)
                return full;
        }
        start = end + 1;
    }
    return std::string();
}

// Async-signal-safe: runs in a child of a program with threads.
void WriteAll(int fd, const char* text, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, text, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        size -= static_cast<size_t>(n);
    }
}

// Waits for the opener and says in one line on stderr when it failed; the opener's own words
// go to /dev/null, so that they do not mix with the game's. Async-signal-safe.
void WatchOpener(pid_t opener, const std::string& head)
{
    int status = 0;
    while (waitpid(opener, &status, 0) < 0) {
        if (errno != EINTR)
            return;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return;
    const bool signalled = WIFSIGNALED(status);
    const char* how = signalled ? " (ended by signal " : " (exit status ";
    int value = signalled ? WTERMSIG(status) : WEXITSTATUS(status);
    char digits[16];
    int n = 0;
    do {
        digits[sizeof digits - 1 - n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && n < static_cast<int>(sizeof digits));
    WriteAll(2, head.data(), head.size());
    WriteAll(2, how, std::strlen(how));
    WriteAll(2, digits + sizeof digits - n, static_cast<size_t>(n));
    WriteAll(2, ")\n", 2);
}
}  // namespace

bool DesktopShell::OpenUrl(const char* url)
{
    if (!url)
        return false;
    std::string program = FindOpener("xdg-open");
    if (program.empty()) {
        std::fprintf(stderr, "xdg-open is not installed: cannot open web addresses\n");
        return false;
    }
    // Everything the children need is prepared before fork.
    char opener[] = "xdg-open";
    std::string arg(url);
    char* argv[] = {opener, &arg[0], nullptr};
    const std::string head = "xdg-open could not open " + arg;
    pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        // The grandchild watches the opener so that the game does not wait for the browser.
        setsid();
        pid_t watcher = fork();
        if (watcher == 0) {
            // The watcher may outlive the game: it keeps none of the game's devices open.
            close_range(3, ~0U, 0);
            pid_t inner = fork();
            if (inner == 0) {
                int devnull = open("/dev/null", O_RDWR);
                if (devnull >= 0) {
                    dup2(devnull, 0);
                    dup2(devnull, 1);
                    dup2(devnull, 2);
                    if (devnull > 2)
                        close(devnull);
                }
                execv(program.c_str(), argv);
                _exit(127);
            }
            if (inner > 0) {
                WatchOpener(inner, head);
            } else {
                WriteAll(2, head.data(), head.size());
                WriteAll(2, " (could not start it)\n", 22);
            }
            _exit(0);
        }
        _exit(watcher < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
