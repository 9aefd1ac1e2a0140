#include "platform/sdl/DesktopShell.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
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
    // Everything the child needs is prepared before fork.
    char opener[] = "xdg-open";
    std::string arg(url);
    char* argv[] = {opener, &arg[0], nullptr};
    pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        // The grandchild runs the opener so that nobody has to wait for the browser.
        setsid();
        pid_t inner = fork();
        if (inner == 0) {
            int devnull = open("/dev/null", O_RDWR);
            if (devnull >= 0) {
                dup2(devnull, 0);
                dup2(devnull, 1);
            }
            execv(program.c_str(), argv);
            _exit(127);
        }
        _exit(inner < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
