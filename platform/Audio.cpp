/*
 * Tells a MIDI file from others by its first four bytes, and picks a sound font: the environment's
 * choice first, else the first fixed path that can be opened.
 */
#include "platform/Audio.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool IsMidiFile(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    char tag[4] = {};
    const bool ok = std::fread(tag, 1, 4, f) == 4 && std::memcmp(tag, "MThd", 4) == 0;
    std::fclose(f);
    return ok;
}

std::string DefaultSoundFont()
{
    // An empty variable counts as unset; a set one is returned without trying to open it.
    if (const char* env = std::getenv("QV_SOUNDFONT"); env && *env)
        return env;
    static const char* const kCandidates[] = {
        "/usr/share/sounds/sf2/TimGM6mb.sf2",
        "/usr/share/sounds/sf2/default-GM.sf2",
        "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    };
    for (const char* path : kCandidates) {
        if (FILE* f = std::fopen(path, "rb")) {
            std::fclose(f);
            return path;
        }
    }
    return std::string();
}
