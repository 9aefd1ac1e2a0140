/*
 * Keeps a group of check boxes exclusive: a click is matched to a cell by its index, then Select
 * unchecks the whole group before checking the chosen box. The boxes are created here, added to
 * the owner screen when there is one, and handed to DiscardControl on destruction.
 */
#include "text/ARadioGroup.h"

#include "engine/OClipCheckBox.h"
#include "engine/OEngine.h"
#include "text/OwnedParts.h"

ARadioGroup::ARadioGroup(OEngine* owner, const std::vector<const OClip*>& cells) : m_owner(owner)
{
    for (const OClip* cell : cells) {
        OClipCheckBox* box = new OClipCheckBox();
        box->CopyFrom(cell, 0);
        if (cell) {
            for (int k = 0; k < 3; ++k)
                box->m_pos[k] = cell->m_pos[k];
        }
        m_cells.push_back(box);
        if (m_owner)
            m_owner->AddControl(box);
    }
    m_selected = 0;
}

ARadioGroup::~ARadioGroup()
{
    // The test runs before the decrement, so an empty group is skipped.
    for (size_t i = m_cells.size(); i-- > 0;)
        DiscardControl(m_owner, m_cells[i]);
    m_cells.clear();
}

void ARadioGroup::Select(unsigned index)
{
    if (index >= m_cells.size())
        return;
    for (OClipCheckBox* box : m_cells)
        box->Uncheck();
    m_cells[index]->Check();
    m_selected = static_cast<int>(index);
}

bool ARadioGroup::OnControlClick(OClipControl* control)
{
    const int index = CellIndex(m_cells, control);
    if (index < 0)
        return false;
    Select(static_cast<unsigned>(index));
    m_selected = index;
    return true;
}
