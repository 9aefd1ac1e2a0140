/*
 * Gathers the clip plans of six adders into one list, in a fixed order. BuildPictures writes them
 * until one fails, and WriteContactSheet makes the list afresh for its captions.
 */
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "tools/databuild/Art.h"
#include "tools/databuild/DataBuild.h"
#include "tools/databuild/ImageFile.h"
#include "tools/databuild/Sheet.h"

std::vector<ClipPlan> MakeAllClipPlans()
{
    std::vector<ClipPlan> plans;
    AddUiClips(plans);
    AddFontClips(plans);
    AddBallClips(plans);
    AddBonusClips(plans);
    AddEffectClips(plans);
    AddSceneClips(plans);
    return plans;
}

bool BuildPictures(const std::string& dir)
{
    const std::vector<ClipPlan> plans = MakeAllClipPlans();
    // Tested after all plans exist and before the first write.
    if (TextFailed())
        return false;
    for (const ClipPlan& s : plans)
        if (!WriteClipPlan(dir, s))
            return false;
    return true;
}

bool WriteContactSheet(const std::string& dir, const std::string& image_path)
{
    return WriteSheet(dir, MakeAllClipPlans(), image_path);
}
