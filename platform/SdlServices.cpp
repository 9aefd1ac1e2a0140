/*
 * Connects the platform services to SDL and the operating system. Events pass from SDL's queue
 * through the translator into a pending queue, from which PollEvent hands them out one at a time.
 * The other services are thin calls that fail quietly when SDL or a display is not available, and
 * addresses are opened in a detached process.
 */
#include <SDL.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/SdlPlatform.h"

bool SdlEvents::PollEvent(PlatformEvent* event)
{
    // One SDL event may translate to no platform event or to several, so this reads on until
    // something is pending or SDL has nothing more.
    while (m_pending.empty()) {
        if (!SDL_WasInit(SDL_INIT_EVENTS))
            return false;
        SDL_Event e;
        if (!SDL_PollEvent(&e))
            return false;
        m_translator.Translate(e, &m_pending);
    }
    *event = m_pending.front();
    m_pending.pop_front();
    return true;
}

void SdlEvents::WaitEvent(int timeout_ms)
{
    if (!m_pending.empty() || timeout_ms <= 0)
        return;
    if (!SDL_WasInit(SDL_INIT_EVENTS)) {
        SDL_Delay(static_cast<Uint32>(timeout_ms));
        return;
    }
    // With a null event SDL leaves what arrived in its own queue, where PollEvent finds it.
    SDL_WaitEventTimeout(nullptr, timeout_ms);
}

int SdlEvents::GetModifiers()
{
    return InputTranslator::ModifierMask(static_cast<Uint16>(SDL_GetModState()));
}

uint32_t SteadyClock::NowMs()
{
    using namespace std::chrono;
    // The count wraps after about 49.7 days, so times should be compared by unsigned subtraction.
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool SdlClipboard::GetText(std::string* utf8)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_HasClipboardText())
        return false;
    char* text = SDL_GetClipboardText();
    if (!text)
        return false;
    utf8->assign(text);
    SDL_free(text);
    return !utf8->empty();
}

int SdlMessageBox::Show(const char* caption, const char* text)
{
    // Headless runs (tests, the dummy driver) have nobody to press OK.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0))
        return 0;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        return 0;
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption ? caption : "", text ? text : "",
                                    nullptr) == 0
               ? 1
               : 0;
}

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
    // The child exits at once, so this wait is short. True means the grandchild was started, not
    // that the opener succeeded.
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
