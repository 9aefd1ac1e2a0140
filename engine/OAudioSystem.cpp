#include "engine/OAudioSystem.h"

#include "engine/OMusic.h"
#include "engine/OSound.h"
#include "platform/Platform.h"

#include <cstdio>
#include <cstdlib>

// Defined together and in this order: the device is built while the sounds are, so, should
// static destruction ever be the one to tear them down, it goes last, after the sounds, which go
// after the music.
OSound g_sound(PlatformAudio());
OMusic g_music(PlatformAudio());

bool OpenAudio(const std::string& sound_font)
{
    return PlatformAudio().Open(sound_font);
}

void CloseAudio()
{
    g_music.ShutDown();
    g_sound.ShutDown();
    PlatformAudio().Close();
}

void ExitProgram(int code)
{
    if (g_music.WorkerLeftRunning()) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    std::exit(code);
}

IAudio& ProgramAudio()
{
    return PlatformAudio();
}
