#include "platform/DesktopShell.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <string>

bool DesktopShell::OpenUrl(const char* url)
{
    if (!url)
        return false;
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
            execvp(opener, argv);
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
