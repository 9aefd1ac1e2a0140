#pragma once
// The desktop set of the platform services: SDL2, SDL2_ttf, SDL2_mixer, FluidSynth and fontconfig,
// with the steady clock and the desktop's opener. Each object is created on first use and kept for
// the run.
#include "platform/Audio.h"
#include "platform/Platform.h"

PlatformServices SdlServices();
// Closed until the program opens it.
IAudio& SdlAudioDevice();
