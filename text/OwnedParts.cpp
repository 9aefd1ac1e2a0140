/*
 * Disposes of widget parts by first looking them up in the owner's m_clips: those found go out
 * through the owner, the others are deleted directly.
 */
#include "text/OwnedParts.h"

#include "engine/OClipCheckBox.h"
#include "engine/OClipControl.h"
#include "engine/OEngine.h"

#include <algorithm>

namespace {

bool Holds(const OEngine* owner, const OClip* clip)
{
    return owner && std::find(owner->m_clips.begin(), owner->m_clips.end(), clip) != owner->m_clips.end();
}

}  // namespace

void DiscardClip(OEngine* owner, OClip* clip)
{
    if (!clip)
        return;
    if (Holds(owner, clip))
        owner->RemoveClip(clip, true);
    else
        delete clip;
}

// Controls are searched for in m_clips too, so this relies on the owner listing its controls
// there.
void DiscardControl(OEngine* owner, OClipControl* control)
{
    if (!control)
        return;
    if (Holds(owner, control))
        owner->RemoveControl(control, true);
    else
        delete control;
}

// A null control returns early, so it can never match a null cell.
int CellIndex(const std::vector<OClipCheckBox*>& cells, const OClipControl* control)
{
    if (!control)
        return -1;
    auto it = std::find(cells.begin(), cells.end(), control);
    return it == cells.end() ? -1 : static_cast<int>(it - cells.begin());
}
