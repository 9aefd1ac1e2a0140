#pragma once
// A screen with bubble-letter widgets (labels and bubble buttons): it ticks them, hands them
// mouse hovers and clicks, and plays the click sound when a widget took a click. The game
// screen and every framed screen derive it.
#include "engine/OEngine.h"

#include <vector>

class CLabel;

class AMyEngine : public OEngine {
public:
    AMyEngine(OWindow* window, int x, int y, int width, int height);
    ~AMyEngine() override;

    void AddWidget(CLabel* widget);
    // Nothing when the widget is not on this screen.
    void RemoveWidget(CLabel* widget, bool delete_widget);
    // Then every clip and control of the screen (the engine's own RemoveAll).
    void ClearWidgets(bool delete_all);

    void Tick(int elapsed_ms) override;
    OClipControl* OnMouseMove(int x, int y) override;
    OClipControl* OnLButtonUp(int x, int y) override;
    void OnDeactivate() override;

    std::vector<CLabel*> m_widgets;  // owned

private:
    // The copy of m_widgets that Tick walks, kept so that a frame takes nothing from the heap.
    std::vector<CLabel*> m_tick_widgets;

protected:
    bool HasWidget(const CLabel* widget) const;
};
