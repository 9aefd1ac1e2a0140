#include "engine/OAudioSystem.h"

#include "engine/OMusic.h"
#include "engine/OSound.h"
#include "platform/AudioSdl.h"

// Defined together and in this order: the device is built first and, should static destruction
// ever be the one to tear them down, goes last, after the sounds, which go after the music.
namespace {
AudioSdl g_audio_output;
}

OSound g_sound(g_audio_output);
OMusic g_music(g_audio_output);

bool OpenAudio(const std::string& sound_font)
{
    return g_audio_output.Open(sound_font);
}

void CloseAudio()
{
    g_music.ShutDown();
    g_sound.ShutDown();
    g_audio_output.Close();
}

IAudio& ProgramAudio()
{
    return g_audio_output;
}
