/*
 * Shows a value as a row of check boxes, checked from the left up to the value. The constructor
 * lays out the cells and registers them with the owner, if any; a click on a cell goes through
 * SetValue with that cell's index.
 */
#include "text/AProgressBar.h"

#include "engine/OClipCheckBox.h"
#include "engine/OEngine.h"
#include "text/OwnedParts.h"

AProgressBar::AProgressBar(OEngine* owner, int count, int x, int y, int z, int gap, const OClip* cell)
    : m_owner(owner), m_x(x), m_y(y), m_z(z)
{
    m_running_width = 0;
    for (int i = 0; i < count; ++i) {
        OClipCheckBox* box = new OClipCheckBox();
        box->CopyFrom(cell, 0);
        // The gap comes before each cell, the first included: with gap 2 and width 10, cells start
        // at x + 2 and x + 14.
        box->m_pos[0] = x + m_running_width + gap;
        box->m_pos[1] = y;
        box->m_pos[2] = z;
        box->Uncheck();
        m_running_width += gap + box->m_width;
        m_cells.push_back(box);
        if (m_owner)
            m_owner->AddControl(box);
    }
    m_value = 0;
}

AProgressBar::~AProgressBar()
{
    for (size_t i = m_cells.size(); i-- > 0;)
        DiscardControl(m_owner, m_cells[i]);
    m_cells.clear();
}

void AProgressBar::SetValue(unsigned value)
{
    if (value > m_cells.size())
        return;
    // The value may equal the count: every cell checked, none past the end touched.
    for (size_t i = 0; i < m_cells.size(); ++i) {
        // The value is the index of the last checked cell, so 2 checks cells 0, 1 and 2.
        if (i <= value)
            m_cells[i]->Check();
        else
            m_cells[i]->Uncheck();
    }
    m_value = static_cast<int>(value);
}

bool AProgressBar::OnControlClick(OClipControl* control)
{
    const int index = CellIndex(m_cells, control);
    if (index < 0)
        return false;
    SetValue(static_cast<unsigned>(index));
    m_value = index;
    return true;
}
