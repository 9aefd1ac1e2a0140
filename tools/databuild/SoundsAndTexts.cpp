#include "tools/databuild/DataBuild.h"

bool BuildSoundsMusicAndTexts(const std::string&)
{
    return true;
}
