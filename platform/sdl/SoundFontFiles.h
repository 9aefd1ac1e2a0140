#pragma once
// FluidSynth's sound font loader reading through us: plain files, and the copies of a font that
// name only some of its presets (SoundFontSubset), which exist under a name of their own.

#include "platform/SoundFontSubset.h"

#include <memory>
#include <string>

typedef struct _fluid_sfloader_t fluid_sfloader_t;
typedef struct _fluid_hashtable_t fluid_settings_t;

// Makes the copy known to the loader under the name returned, until it is forgotten.
std::string RegisterSoundFontSubset(std::shared_ptr<const SoundFontSubset> subset);
void ForgetSoundFontSubset(const std::string& name);

// FluidSynth's own loader, reading through the callbacks that know those names; null when
// FluidSynth cannot make it.
fluid_sfloader_t* NewSoundFontLoader(fluid_settings_t* settings);
