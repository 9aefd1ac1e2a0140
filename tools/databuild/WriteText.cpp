#include "tools/databuild/DataBuild.h"

#include "engine/EncipheredFile.h"
#include "engine/OConfig.h"
#include "engine/Random.h"

#include <cstdio>
#include <cstring>

// Configuration text is parsed first, so a slip in the builder fails here and not in the game.
bool WriteText(const std::string& path, const std::string& text, const char* key, bool is_config)
{
    if (is_config) {
        OConfig check;
        if (check.LoadFromString(text) != 0) {
            std::fprintf(stderr, "%s: the configuration text does not parse\n", path.c_str());
            return false;
        }
    }
    SeedRand(8);  // the filler of a last block is random; a fixed seed keeps the file the same
    if (!WriteEncipheredFile(path.c_str(), text, key, int(std::strlen(key)))) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}
