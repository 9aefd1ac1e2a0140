/*
 * Starts an Xvfb child, learns its display number through a pipe, and kills and reaps it at the
 * end.
 */
#include "tests/support/OwnXServer.h"

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

OwnXServer::OwnXServer()
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    m_pid = fork();
    if (m_pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        // Reached only when execlp fails; IsMissing recognises this exit code.
        _exit(127);
    }
    // The parent's write end must go, or the read below would never see end of file when the child
    // dies.
    close(fds[1]);
    // Xvfb writes the number it took once it accepts clients; a failed start closes the pipe.
    std::string number;
    char c = 0;
    while (m_pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (!number.empty())
        m_name = ":" + number;
}

OwnXServer::~OwnXServer()
{
    Stop();
}

bool OwnXServer::IsMissing()
{
    int status = 0;
    if (m_pid <= 0 || waitpid(m_pid, &status, WNOHANG) != m_pid)
        return m_pid < 0;
    // The child is reaped now, so Stop must not signal a pid the system may reuse.
    m_pid = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 127;
}

void OwnXServer::Stop()
{
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    m_pid = -1;
}

void OwnXServer::UseForSdl() const
{
    setenv("DISPLAY", m_name.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
}
