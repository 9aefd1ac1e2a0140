#pragma once
// The contact sheet: every clip file of the data folder, every group and frame, on one picture.

#include <string>
#include <vector>

// Reads every listed clip file back from dir and draws its frames, in list order, each under its name.
bool WriteSheet(const std::string& dir, const std::vector<std::string>& clips, const std::string& image_path);
