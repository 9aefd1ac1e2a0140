#pragma once
// The program's one audio output, with g_sound (engine/OSound.h) and g_music (engine/OMusic.h)
// on it. They are built before the program entry in that order; CloseAudio tears them down in a
// fixed order (music, sounds, then the device) before the rest of the platform shuts down.

#include <string>

#include "platform/Audio.h"

// Opens the audio device before any sound is loaded or volume set. False when there is no audio
// output: the program then plays silently and the volume lines answer -1.
bool OpenAudio(const std::string& sound_font = DefaultSoundFont());
// Ends the music worker, frees every sound, then closes the device. Call it before SDL is shut
// down; a second call does nothing.
void CloseAudio();
// Ends the process with code, after CloseAudio. A music worker left inside the sequencer may
// still come back into the device, the font and the library: the process then ends as it stands,
// standard streams flushed, without destroying static objects under it.
[[noreturn]] void ExitProgram(int code);
// The output g_sound and g_music play on.
IAudio& ProgramAudio();
