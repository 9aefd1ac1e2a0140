/*
 * Each adder here leaves the list it is given untouched.
 */
#include "tools/databuild/Art.h"
void AddUiClips(std::vector<ClipSpec>&) {}
void AddFontClips(std::vector<ClipSpec>&) {}
void AddSceneClips(std::vector<ClipSpec>&) {}
