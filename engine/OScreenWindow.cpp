#include "engine/OScreenWindow.h"

#include "engine/OEngine.h"

OEngine* g_pressed_screen = nullptr;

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
    if (g_current_screen)
        g_current_screen->OnLButtonDown(x, y);
    // The press may have opened another screen; that one is the pressed screen now.
    g_pressed_screen = g_current_screen;
}

void OScreenWindow::OnRButtonDown(int x, int y)
{
    if (g_current_screen)
        g_current_screen->OnRButtonDown(x, y);
    g_pressed_screen = g_current_screen;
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
