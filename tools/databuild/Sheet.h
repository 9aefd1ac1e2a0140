#pragma once
// The contact sheet: every clip file of the data folder, every group and frame, on one picture.

#include <string>
#include <vector>

#include "tools/databuild/ClipPlan.h"

std::vector<ClipPlan> MakeAllClipPlans();
// Reads every listed clip back from dir and draws its frames, in list order, with the list's captions.
bool WriteSheet(const std::string& dir, const std::vector<ClipPlan>& plans, const std::string& image_path);
