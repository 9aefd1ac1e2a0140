// Program entry: finds the data set, opens the audio device, builds the main window and runs
// the frame loop until the window closes. The command line is ignored.
//
// Exit codes: 0 after a normal close, 1 when the window cannot be created, 2 when the display
// connection broke (what a close saves is saved first), 255 when a file of the data set that the
// start-up needs is missing (its message also goes to standard error).
#include <malloc.h>

#include <csignal>
#include <cstdio>

#include "engine/OAudioSystem.h"
#include "platform/Platform.h"
#include "screens/AppPaths.h"
#include "screens/OMainWindow.h"
#include "screens/UiResources.h"

namespace {

constexpr int kWindowFailedExitCode = 1;

// A fatal start-up failure: what was built is freed and the music worker and the audio device
// are closed before the program ends, as after a normal run. Nothing is saved: the options file
// was written when the game screen was made.
void ExitAfterFatalError(int code)
{
    OMainWindow::DeleteEveryScreen();
    CloseAudio();
    ExitProgram(code);
}

int RunMainWindow()
{
    static OMainWindow window;
    window.m_background_color = 0;
    window.m_no_caption = true;
    window.m_fixed_size = true;
    window.SetFrameInterval(30);
    if (!window.Create("Qorvanet", "OMainWindow", 800, 600, 1))
        return kWindowFailedExitCode;
    // Only now is all there is to save loaded; a display lost before ends without saving,
    // and the file keeps what it held.
    Platform().video->SetDisplayLostHandler(&OMainWindow::SaveForShutDown);
    window.Show();
    return window.Run();
}

}  // namespace

int main()
{
    // Pictures and screen buffers of a few hundred kilobytes and more each get mappings of their
    // own, so the memory of a screen that closes goes back to the system instead of staying in
    // the heap (the allocator's own threshold would rise past their size after the first free).
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    g_data_folder = FindDataFolder(ExecutablePath());
    OMainWindow::InstallQuitSignals();
    g_fatal_exit = ExitAfterFatalError;
    InitScreenGlobals();
    // Before the options apply any volume; without a device the game runs silently.
    if (!OpenAudio())
        std::fprintf(stderr, "No audio output: the game runs without sound and music.\n");
    const int code = RunMainWindow();
    CloseAudio();
    FreeScreenGlobals();
    ExitProgram(code);
}
