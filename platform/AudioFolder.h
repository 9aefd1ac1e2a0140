#pragma once
// Listing of the sound and music folders.

#include <string>
#include <vector>

// Names (without the folder) of the regular files in folder whose names end with suffix, compared
// ignoring case (".mid" finds "a.MID"), sorted by name ignoring case so every run lists them in the
// same order. Empty when the folder is missing or unreadable.
std::vector<std::string> ListAudioFiles(const std::string& folder, const std::string& suffix);
