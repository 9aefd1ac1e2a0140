#pragma once
// A clip's state in a saved level, written by the object that owns the clip under the clip
// member's name: "<prefix>pos", "vel", "Visible", "AutoMove", "Stop", "cGroup" and "cFrame".

#include <string>

class OClip;
class OConfig;

void SaveClipState(OConfig* config, const std::string& prefix, const OClip& clip);
// Place, speed, the visible and auto-move flags and the frame back into the clip; a missing
// place or speed leaves the clip's own. The stopped flag is the owner's to restore or not.
void LoadClipState(OConfig* config, const std::string& prefix, OClip* clip);
