#include "tools/databuild/DataBuild.h"
#include "tools/databuild/SndBuild.h"

#include "DataKeys.h"
#include "engine/EncipheredFile.h"
#include "engine/OConfig.h"
#include "engine/Random.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Writes a configuration or mark-up text enciphered. The text is parsed first when it is
// configuration text, so a slip in the builder fails here and not in the game.
bool WriteText(const std::string& path, const std::string& text, const char* key, bool is_config)
{
    if (is_config) {
        OConfig check;
        if (check.LoadFromString(text) != 0) {
            std::fprintf(stderr, "%s: the configuration text does not parse\n", path.c_str());
            return false;
        }
    }
    SeedRand(8); // the filler of a last block is random; a fixed seed keeps the file the same
    if (!WriteEncipheredFile(path.c_str(), text, key, int(std::strlen(key)))) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

bool BuildSoundsMusicAndTexts(const std::string& dir)
{
    return BuildSoundEffects(dir) &&
           WriteText(dir + "/wav/sounds.cfg", SoundListText(), QV_KEY_GAME, true) &&
           BuildVoices(dir) && BuildMusic(dir) &&
           WriteText(dir + "/qorvanet.cfg", GameParameterText(), QV_KEY_GAME, true) &&
           WriteText(dir + "/qorvanet.hhh", HelpText(), QV_KEY_HELP, false);
}
