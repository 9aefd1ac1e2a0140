#include "tools/databuild/DataBuild.h"
#include "tools/databuild/SndBuild.h"

bool BuildSoundsMusicAndTexts(const std::string& dir)
{
    return BuildSoundEffects(dir) && BuildVoices(dir) && BuildMusic(dir);
}
