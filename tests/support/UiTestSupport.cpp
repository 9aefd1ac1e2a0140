/*
 * Redirects the program's data folder and fatal-exit hook while a catcher lives, and uses one to
 * load the shared pictures from the built data set.
 */
#include "tests/support/UiTestSupport.h"

#include "screens/AppPaths.h"
#include "screens/UiResources.h"

namespace ui_test {

int FatalExitCatcher::s_code = -1;
int FatalExitCatcher::s_count = 0;

namespace {

// This returns to its caller, so the code that asked for the exit carries on running.
void RecordExit(int code)
{
    FatalExitCatcher::s_code = code;
    ++FatalExitCatcher::s_count;
}

}  // namespace

FatalExitCatcher::FatalExitCatcher(const std::string& data_folder)
    : m_saved_folder(g_data_folder), m_saved_exit(g_fatal_exit)
{
    s_code = -1;
    s_count = 0;
    g_data_folder = data_folder;
    g_fatal_exit = RecordExit;
}

FatalExitCatcher::~FatalExitCatcher()
{
    g_data_folder = m_saved_folder;
    g_fatal_exit = m_saved_exit;
}

bool LoadSharedResources()
{
    // Constructing it resets the static code and count, even when another catcher is already
    // alive.
    FatalExitCatcher catcher;
    return LoadButtonClips() && LoadDialogFrames() && LoadBubbleFonts() && LoadBallSprites();
}

void FreeSharedResources()
{
    FreeBubbleFonts();
    FreeButtonClips();
    FreeDialogFrames();
    FreeBallSprites();
}

}  // namespace ui_test
