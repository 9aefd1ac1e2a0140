#include "engine/OScreenWindow.h"

#include "engine/OEngine.h"

OEngine* g_pressed_screen = nullptr;

namespace {

// The screen that should get the release of a press that `receiver` handled: the screen
// current now, when it is the receiver or one the press opened over it; none when the
// press closed the receiver, so that the release never reaches a screen that did not
// take part in the press.
OEngine* PressedScreenAfter(OEngine* receiver)
{
    for (OEngine* s = g_current_screen; s; s = s->m_parent)
        if (s == receiver)
            return g_current_screen;
    return nullptr;
}

}  // namespace

void OScreenWindow::OnTimer(int elapsed_ms)
{
    if (g_current_screen)
        g_current_screen->Tick(elapsed_ms);
}

void OScreenWindow::OnPaint()
{
    if (!g_current_screen)
        return;
    g_current_screen->RedrawParents();
    g_current_screen->RedrawAll();
}

void OScreenWindow::OnMouseMove(int x, int y)
{
    if (g_current_screen)
        g_current_screen->OnMouseMove(x, y);
}

void OScreenWindow::OnLButtonDown(int x, int y)
{
    OEngine* receiver = g_current_screen;
    if (receiver)
        receiver->OnLButtonDown(x, y);
    g_pressed_screen = PressedScreenAfter(receiver);
}

void OScreenWindow::OnRButtonDown(int x, int y)
{
    OEngine* receiver = g_current_screen;
    if (receiver)
        receiver->OnRButtonDown(x, y);
    g_pressed_screen = PressedScreenAfter(receiver);
}

void OScreenWindow::OnLButtonUp(int x, int y)
{
    if (g_current_screen && g_current_screen == g_pressed_screen)
        g_current_screen->OnLButtonUp(x, y);
}

void OScreenWindow::OnRButtonUp(int x, int y)
{
    if (g_current_screen && g_current_screen == g_pressed_screen)
        g_current_screen->OnRButtonUp(x, y);
}

void OScreenWindow::OnKeyDown(int virtual_key, int modifiers)
{
    if (g_current_screen)
        g_current_screen->OnKeyDown(virtual_key, modifiers);
}

void OScreenWindow::OnKeyUp(int virtual_key, int modifiers)
{
    if (g_current_screen)
        g_current_screen->OnKeyUp(virtual_key, modifiers);
}

void OScreenWindow::OnChar(char ch, int modifiers)
{
    if (g_current_screen)
        g_current_screen->OnChar(ch, modifiers);
}
