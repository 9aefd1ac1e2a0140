#pragma once
// Small synthesis kit for the builder's sound effects: oscillators with pitch glides, noise,
// envelopes, filters and the finishing step that turns a float buffer into clean 16-bit PCM.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace snd {

constexpr int kRate = 22050;
using Buf = std::vector<float>;

enum Wave { kSine, kTriangle, kSquare, kSaw };

int Samples(double seconds);
double Seconds(const Buf& b);

// Adds src into dst starting at the given time, growing dst when needed.
void Mix(Buf& dst, const Buf& src, double at_seconds, double gain = 1.0);
void Gain(Buf& b, double gain);

// An oscillator whose frequency follows freq(t) (t in seconds from the start).
Buf Osc(double seconds, const std::function<double(double)>& freq, Wave wave, double phase = 0.0);
// An oscillator gliding exponentially from f0 to f1 over its length.
Buf Glide(double seconds, double f0, double f1, Wave wave);
// White noise in [-1, 1] from the project's generator (seed it first for a fixed result).
Buf Noise(double seconds);
// A bell-like FM tone: carrier f, modulator f * ratio, index decaying with time constant tau.
Buf Bell(double seconds, double f, double ratio, double index, double tau);

// Envelopes. Times in seconds.
void Attack(Buf& b, double attack);             // linear rise at the start
void Release(Buf& b, double release);           // raised-cosine fall at the end
void Decay(Buf& b, double attack, double tau);  // linear attack, then exp(-t/tau)
void Envelope(Buf& b, const std::function<double(double)>& amp);

// Filters (two-pole, the cut-off may move with time).
void LowPass(Buf& b, const std::function<double(double)>& cutoff, double q = 0.707);
void HighPass(Buf& b, const std::function<double(double)>& cutoff, double q = 0.707);
void BandPass(Buf& b, const std::function<double(double)>& centre, double q);
std::function<double(double)> Sweep(double f0, double f1, double seconds);
std::function<double(double)> Fixed(double f);

// Loudness measure shared by every sound: RMS of the loudest 50 ms window, in dBFS.
double LoudestWindowDb(const std::vector<int16_t>& pcm, int rate);
double PeakDb(const std::vector<int16_t>& pcm);

// Target loudness of every effect and voice, so that no sound jumps out of the mix.
constexpr double kTargetDb = -15.0;

// Removes DC, fades both ends to silence, matches the loudness target (soft-limiting peaks
// above -1 dBFS) and rounds to 16 bits. The first and last samples are exactly 0.
std::vector<int16_t> Finish(Buf b, double target_db = kTargetDb);

// A canonical PCM WAV file: "RIFF", "WAVE", a 16-byte "fmt " chunk, then "data" at offset 36.
bool WriteWav(const std::string& path, const std::vector<int16_t>& pcm, int rate);
// Reads the 16-bit mono PCM samples of a RIFF WAV file (any chunk order). False when the file
// is not such a file.
bool ReadWavPcm(const std::string& path, std::vector<int16_t>& pcm, int& rate);

}  // namespace snd
