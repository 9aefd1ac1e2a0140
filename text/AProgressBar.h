#pragma once
// A row of check-box cells showing a level: cells 0 to the value checked, the rest not. The
// cells are controls of the owner screen, which hands every clicked control to the bar.

#include <vector>

class OClip;
class OClipCheckBox;
class OClipControl;
class OEngine;

class AProgressBar {
public:
    // The first cell stands one gap right of x.
    AProgressBar(OEngine* owner, int count, int x, int y, int z, int gap, const OClip* cell);
    virtual ~AProgressBar();

    AProgressBar(const AProgressBar&) = delete;
    AProgressBar& operator=(const AProgressBar&) = delete;

    // Up to the cell count; the count itself checks every cell. Larger values are ignored.
    void SetValue(unsigned value);
    // True when the control is one of the cells; the value becomes its index.
    virtual bool OnControlClick(OClipControl* control);

    OEngine* m_owner = nullptr;
    std::vector<OClipCheckBox*> m_cells;
    int m_value = 0;
    int m_x = 0;
    int m_y = 0;
    int m_z = 0;
    int m_running_width = 0;
};
