/*
 * Writes the effects, their list, the voices and the music, stopping at the first failure.
 */
#include "tools/databuild/DataBuild.h"
#include "tools/databuild/sounds/Sounds.h"

#include "DataKeys.h"

bool BuildSounds(const std::string& dir)
{
    return BuildSoundEffects(dir) && WriteText(dir + "/wav/sounds.cfg", SoundListText(), QV_KEY_GAME, true) &&
           BuildVoices(dir) && BuildMusic(dir);
}
