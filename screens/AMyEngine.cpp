#include "screens/AMyEngine.h"

#include "engine/CLabel.h"
#include "engine/OSound.h"
#include "screens/UiResources.h"

#include <algorithm>
#include <utility>

AMyEngine::AMyEngine(OWindow* window, int x, int y, int width, int height)
    : OEngine(window, x, y, width, height)
{
}

AMyEngine::~AMyEngine()
{
    ClearWidgets(true);
}

void AMyEngine::AddWidget(CLabel* widget)
{
    if (widget)
        m_widgets.push_back(widget);
}

void AMyEngine::RemoveWidget(CLabel* widget, bool delete_widget)
{
    auto it = std::find(m_widgets.begin(), m_widgets.end(), widget);
    if (it == m_widgets.end())
        return;
    m_widgets.erase(it);
    if (delete_widget)
        delete widget;
}

void AMyEngine::ClearWidgets(bool delete_all)
{
    // Emptied first, so a widget's destructor never finds a half-cleared list.
    std::vector<CLabel*> widgets;
    widgets.swap(m_widgets);
    if (delete_all)
        for (CLabel* widget : widgets)
            delete widget;
    OEngine::RemoveAll(delete_all);
}

bool AMyEngine::HasWidget(const CLabel* widget) const
{
    return std::find(m_widgets.begin(), m_widgets.end(), widget) != m_widgets.end();
}

void AMyEngine::Tick(int elapsed_ms)
{
    // A button's tick may report its click, and the screen's reaction may add or remove
    // widgets: walk a copy and skip those that left meanwhile. The copy's buffer is kept from
    // frame to frame (a tick within a tick would start with an empty one of its own).
    std::vector<CLabel*> widgets = std::move(m_tick_widgets);
    widgets.assign(m_widgets.begin(), m_widgets.end());
    for (CLabel* widget : widgets)
        if (HasWidget(widget))
            widget->Tick(elapsed_ms);
    m_tick_widgets = std::move(widgets);
    OEngine::Tick(elapsed_ms);
}

OClipControl* AMyEngine::OnMouseMove(int x, int y)
{
    const std::vector<CLabel*> widgets = m_widgets;
    for (CLabel* widget : widgets)
        if (HasWidget(widget))
            widget->Hover(x - m_view_x, y - m_view_y);
    return OEngine::OnMouseMove(x, y);
}

OClipControl* AMyEngine::OnLButtonUp(int x, int y)
{
    const std::vector<CLabel*> widgets = m_widgets;
    for (CLabel* widget : widgets)
        if (HasWidget(widget) && widget->Click(x - m_view_x, y - m_view_y))
            g_sound.Play(kClickSound, false);
    return OEngine::OnLButtonUp(x, y);
}

void AMyEngine::OnDeactivate()
{
    // A button's click still bursting is dropped with the screen's turn on top.
    const std::vector<CLabel*> widgets = m_widgets;
    for (CLabel* widget : widgets)
        if (HasWidget(widget))
            widget->Interrupt();
}
