#pragma once
// Sound and music files for tests, made in memory.

#include "platform/Audio.h"

#include <string>
#include <vector>

// Raw samples as a sound to hand to CreateVoice; samples must outlive it.
AudioPcm PcmOf(const std::vector<unsigned char>& samples, int channels, int bits, int rate);
// A canonical 44-byte-header PCM WAV image around the given sample bytes.
std::vector<unsigned char> MakeWavImage(int channels, int bits, int rate,
                                        const std::vector<unsigned char>& samples);
// A WAV image of a quiet square tone lasting ms milliseconds.
std::vector<unsigned char> MakeToneWav(int channels, int bits, int rate, int ms);
// A Standard MIDI File (format 0, 96 ticks per quarter note) playing the notes one after
// another on a piano, each ticks long.
std::vector<unsigned char> MakeMidiFile(const std::vector<int>& notes, int ticks);
// A fresh empty folder under the system's temporary folder.
std::string MakeTempFolder();
bool WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes);
// The whole file; empty when it cannot be read.
std::vector<unsigned char> ReadFileBytes(const std::string& path);
