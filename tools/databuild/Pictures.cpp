#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "tools/databuild/Art.h"
#include "tools/databuild/DataBuild.h"
#include "tools/databuild/ImageFile.h"
#include "tools/databuild/Sheet.h"

std::vector<ClipSpec> MakeAllClipSpecs()
{
    std::vector<ClipSpec> specs;
    AddUiClips(specs);
    AddFontClips(specs);
    AddBallClips(specs);
    AddBonusClips(specs);
    AddEffectClips(specs);
    AddSceneClips(specs);
    return specs;
}

bool BuildPictures(const std::string& dir)
{
    const std::vector<ClipSpec> specs = MakeAllClipSpecs();
    if (TextFailed())
        return false;
    for (const ClipSpec& s : specs)
        if (!WriteClipSpec(dir, s))
            return false;
    return true;
}

bool WriteContactSheet(const std::string& dir, const std::string& image_path)
{
    return WriteSheet(dir, MakeAllClipSpecs(), image_path);
}
