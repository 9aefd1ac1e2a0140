#pragma once
// The widgets' clips and controls live in their owner screen's lists; these give them back.

#include <vector>

class OClip;
class OClipCheckBox;
class OClipControl;
class OEngine;

// Removes the clip from the owner and deletes it; a clip the owner never took (one without
// frames, or no owner at all) is deleted all the same.
void DiscardClip(OEngine* owner, OClip* clip);
void DiscardControl(OEngine* owner, OClipControl* control);

// Where the control stands among a widget's cells, or -1.
int CellIndex(const std::vector<OClipCheckBox*>& cells, const OClipControl* control);
