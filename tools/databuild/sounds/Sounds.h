#pragma once
// The builder's sound parts; BuildSounds runs them in order.

#include <string>
#include <vector>

// Sound effects: wav/i0.wav, wav/g5.wav, wav/g6.wav and every wav/N.wav of the sound list.
bool BuildSoundEffects(const std::string& dir);
// Plain text of wav/sounds.cfg (configuration text) naming the effects above.
std::string SoundListText();
// Ids of every numbered effect the builder writes (wav/N.wav).
std::vector<int> SoundEffectIds();

// Spoken comments in wav/1/, wav/2/ and wav/3/ (espeak-ng at build time).
bool BuildVoices(const std::string& dir);

// Standard MIDI Files in music/.
bool BuildMusic(const std::string& dir);
