/*
 * Paints all clip plans in memory, then writes them one by one into the directory; the contact
 * sheet is a separate step that works from clip names. A failed write ends the run, and the files
 * before it stay on disk and in the caller's list.
 */
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "tools/databuild/pictures/Pictures.h"
#include "tools/databuild/DataBuild.h"
#include "tools/databuild/pictures/ImageFile.h"
#include "tools/databuild/pictures/Sheet.h"

namespace {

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

}  // namespace

bool BuildPictures(const std::string& dir, std::vector<std::string>* written)
{
    const std::vector<ClipPlan> plans = MakeAllClipPlans();
    // Has to follow the painting, which is what sets this flag; no file has been written yet.
    if (TextFailed())
        return false;
    for (const ClipPlan& s : plans) {
        if (!WriteClipPlan(dir, s))
            return false;
        if (written)
            written->push_back(s.path);
    }
    return true;
}

// The sheet shows the files as the program loads them, not the painted canvases.
bool WriteContactSheet(const std::string& dir, const std::vector<std::string>& clips,
                       const std::string& image_path)
{
    return WriteSheet(dir, clips, image_path);
}
