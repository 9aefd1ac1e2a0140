#pragma once
// Check-box cells of which the one clicked last is checked. The cells are controls of the
// owner screen, each standing where its template stands.

#include <vector>

class OClip;
class OClipCheckBox;
class OClipControl;
class OEngine;

class ARadioGroup {
public:
    ARadioGroup(OEngine* owner, const std::vector<const OClip*>& cells);
    virtual ~ARadioGroup();

    ARadioGroup(const ARadioGroup&) = delete;
    ARadioGroup& operator=(const ARadioGroup&) = delete;

    // Any index outside the cells is ignored.
    void Select(unsigned index);
    // True when the control is one of the cells, which becomes the selected one.
    virtual bool OnControlClick(OClipControl* control);

    OEngine* m_owner = nullptr;
    int m_selected = 0;
    std::vector<OClipCheckBox*> m_cells;
};
