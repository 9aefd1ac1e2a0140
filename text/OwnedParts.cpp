#include "text/OwnedParts.h"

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

void DiscardControl(OEngine* owner, OClipControl* control)
{
    if (!control)
        return;
    if (Holds(owner, control))
        owner->RemoveControl(control, true);
    else
        delete control;
}
