#include "platform/sdl/SdlMessageBox.h"

#include <SDL.h>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "platform/Cp1252.h"
#include "platform/sdl/SdlVideo.h"

int SdlMessageBox::Show(const char* caption, const char* text)
{
    // Headless runs (tests, the dummy driver) have nobody to press OK.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0))
        return 0;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        return 0;
    if (SdlVideo::DisplayLost())
        return 0;
    // The box draws UTF-8 and drops malformed bytes: a path with them would name a file that is
    // not there.
    const std::string shown_caption = Utf8ShowingBadBytes(caption ? caption : "");
    const std::string shown_text = Utf8ShowingBadBytes(text ? text : "");
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, shown_caption.c_str(), shown_text.c_str(), nullptr) ==
                   0
               ? 1
               : 0;
}

namespace {

// Digits of a non-negative number at out; returns the position after them.
char* PutNumber(char* out, long value)
{
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (n > 0)
        *out++ = digits[--n];
    return out;
}

}  // namespace

void SdlMessageBox::CloseFromSignal()
{
    // The box runs in a child of the thread that shows it, which is the main thread. Only
    // system calls here: this runs inside a signal handler.
    char path[64] = "/proc/self/task/";
    char* end = PutNumber(path + std::strlen(path), static_cast<long>(::getpid()));
    std::memcpy(end, "/children", 10);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    char buffer[512];
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    long pid = 0;
    for (ssize_t i = 0; i <= n; ++i) {
        if (i < n && buffer[i] >= '0' && buffer[i] <= '9') {
            pid = pid * 10 + (buffer[i] - '0');
        } else {
            if (pid > 0)
                ::kill(static_cast<pid_t>(pid), SIGKILL);
            pid = 0;
        }
    }
}
