/*
 * Builds sounds as float buffers at kRate and converts finished ones to and from 16-bit WAV files.
 * Generators return a new buffer, while mixing, envelopes and filters change one in place, so the
 * order of those calls shapes the result. Frequencies, cut-offs and amplitudes are passed as
 * functions of seconds from the buffer's start. Finish comes last: it works on its own copy,
 * levels it and returns the PCM that WriteWav stores. The buffers carry all state between calls,
 * except that Noise draws from the project's shared generator.
 */
#include "tools/databuild/sounds/Synth.h"

#include "engine/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace snd {

namespace {

constexpr double kPi = 3.14159265358979323846;

// One sample of a band-limited waveform: only the harmonics below 0.45 of the sample rate are
// summed, so high notes do not fold back into harsh, off-key partials.
double WaveAt(Wave w, double phase, double freq)  // phase in cycles, [0, 1)
{
    if (w == kSine)
        return std::sin(2 * kPi * phase);
    // At 1000 Hz the limit is 9922.5 Hz, so top is 9. The maximum with 1 keeps the fundamental in
    // the loop for very high notes, where the taper silences it.
    int top = std::max(1, int(kRate * 0.45 / std::max(freq, 1.0)));
    double sum = 0;
    for (int n = 1; n <= top; ++n) {
        // Partials fade in and out near the top instead of switching, which would tick.
        double taper = std::clamp((kRate * 0.45 - n * freq) / (kRate * 0.1), 0.0, 1.0);
        double s = std::sin(2 * kPi * n * phase) * taper;
        switch (w) {
        case kTriangle:
            if (n % 2 == 1)
                sum += (n % 4 == 1 ? 1.0 : -1.0) * s / (double(n) * n) * 8 / (kPi * kPi);
            break;
        case kSquare:
            if (n % 2 == 1)
                sum += s / n * 4 / kPi * 0.8;
            break;
        // The minus sign makes the wave rise through each cycle, from -1 towards 1.
        case kSaw: sum -= s / n * 2 / kPi; break;
        case kSine: break;
        }
    }
    return sum;
}

enum FilterKind { kLow, kHigh, kBand };

// Two-pole filter of the audio cookbook; coefficients follow the cut-off every 16 samples.
void Biquad(Buf& b, FilterKind kind, const std::function<double(double)>& freq, double q)
{
    // The last two inputs and outputs survive each coefficient update, so a moving cut-off does
    // not restart the filter. q divides alpha and must not be zero.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    for (size_t n = 0; n < b.size(); ++n) {
        if (n % 16 == 0) {
            // The clamp keeps w0 strictly between 0 and pi, so alpha stays above zero for a
            // positive q whatever the caller's function returns.
            double f = std::clamp(freq(double(n) / kRate), 10.0, kRate * 0.45);
            double w0 = 2 * kPi * f / kRate;
            double alpha = std::sin(w0) / (2 * q);
            double c = std::cos(w0);
            double a0 = 1 + alpha;
            switch (kind) {
            case kLow:
                b0 = (1 - c) / 2;
                b1 = 1 - c;
                b2 = (1 - c) / 2;
                break;
            case kHigh:
                b0 = (1 + c) / 2;
                b1 = -(1 + c);
                b2 = (1 + c) / 2;
                break;
            case kBand:
                b0 = alpha;
                b1 = 0;
                b2 = -alpha;
                break;
            }
            a1 = -2 * c;
            a2 = 1 - alpha;
            // Dividing by a0 here lets the per-sample formula below leave it out.
            b0 /= a0;
            b1 /= a0;
            b2 /= a0;
            a1 /= a0;
            a2 /= a0;
        }
        double x = b[n];
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        b[n] = float(y);
    }
}

void PutU32(unsigned char* p, uint32_t v)
{
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
    p[2] = (v >> 16) & 0xFF;
    p[3] = (v >> 24) & 0xFF;
}

void PutU16(unsigned char* p, uint16_t v)
{
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
}

uint32_t GetU32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t GetU16(const unsigned char* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

}  // namespace

// Rounds to the nearest sample, so 0.003 s is 66.15 and gives 66. Negative times give 0, which
// makes the casts to size_t in the callers valid.
int Samples(double seconds)
{
    return std::max(0, int(std::lround(seconds * kRate)));
}

double Seconds(const Buf& b)
{
    return double(b.size()) / kRate;
}

void Mix(Buf& dst, const Buf& src, double at_seconds, double gain)
{
    size_t at = size_t(Samples(at_seconds));
    // A gap between the old end and the new sound is filled with silence. Mixing at 0.5 s starts
    // at sample 11025; samples already there are added to, not replaced, and the sum may pass 1.
    if (dst.size() < at + src.size())
        dst.resize(at + src.size(), 0.0f);
    for (size_t i = 0; i < src.size(); ++i)
        dst[at + i] += float(src[i] * gain);
}

void Gain(Buf& b, double gain)
{
    for (float& s : b)
        s = float(s * gain);
}

Buf Osc(double seconds, const std::function<double(double)>& freq, Wave wave, double phase)
{
    Buf b(size_t(Samples(seconds)));
    for (size_t n = 0; n < b.size(); ++n) {
        double f = freq(double(n) / kRate);
        b[n] = float(WaveAt(wave, phase, f));
        // Phase is accumulated step by step rather than computed as f * t, so a changing frequency
        // bends the wave without jumps. Dropping whole cycles keeps it in [0, 1).
        phase += f / kRate;
        phase -= std::floor(phase);
    }
    return b;
}

Buf Glide(double seconds, double f0, double f1, Wave wave)
{
    // Equal times give equal frequency ratios: from 200 to 800 Hz the midpoint is 400 Hz. Both
    // ends must be non-zero and of the same sign.
    return Osc(
        seconds, [=](double t) { return f0 * std::pow(f1 / f0, std::min(1.0, t / seconds)); }, wave);
}

// One Rand() draw per sample, so adding, lengthening or reordering noise calls changes all later
// noise from the same seed.
Buf Noise(double seconds)
{
    Buf b(size_t(Samples(seconds)));
    for (float& s : b)
        s = float(Rand() / double(QV_RAND_MAX) * 2 - 1);
    return b;
}

Buf Bell(double seconds, double f, double ratio, double index, double tau)
{
    Buf b(size_t(Samples(seconds)));
    double pc = 0, pm = 0;
    for (size_t n = 0; n < b.size(); ++n) {
        double t = double(n) / kRate;
        // The index sets how strongly the modulator bends the carrier's phase. It falls to about
        // 37 % after tau seconds, so the tone starts bright and ends near a plain sine; loudness
        // stays level until an envelope is applied.
        double i = index * std::exp(-t / tau);
        b[n] = float(std::sin(2 * kPi * pc + i * std::sin(2 * kPi * pm)));
        pc += f / kRate;
        pm += f * ratio / kRate;
        pc -= std::floor(pc);
        pm -= std::floor(pm);
    }
    return b;
}

void Attack(Buf& b, double attack)
{
    // Limited to the buffer's length, so a short sound just rises throughout. The first sample
    // becomes 0, and with n at 0 the loop and its division are skipped.
    size_t n = std::min(b.size(), size_t(Samples(attack)));
    for (size_t i = 0; i < n; ++i)
        b[i] = float(b[i] * double(i) / double(n));
}

void Release(Buf& b, double release)
{
    size_t n = std::min(b.size(), size_t(Samples(release)));
    for (size_t i = 0; i < n; ++i) {
        // Counts backwards from the end: i = 0 is the last sample with gain 0, and halfway through
        // the fade the gain is 0.5.
        double g = 0.5 - 0.5 * std::cos(kPi * double(i) / double(n));
        b[b.size() - 1 - i] = float(b[b.size() - 1 - i] * g);
    }
}

void Decay(Buf& b, double attack, double tau)
{
    // An attack of 0 goes straight to the exponential branch, so nothing is divided by zero.
    Envelope(b, [=](double t) { return t < attack ? t / attack : std::exp(-(t - attack) / tau); });
    Release(b, std::min(0.01, Seconds(b) / 4));  // whatever is left fades out, no click at the cut
}

void Envelope(Buf& b, const std::function<double(double)>& amp)
{
    for (size_t n = 0; n < b.size(); ++n)
        b[n] = float(b[n] * amp(double(n) / kRate));
}

void LowPass(Buf& b, const std::function<double(double)>& cutoff, double q)
{
    Biquad(b, kLow, cutoff, q);
}

void HighPass(Buf& b, const std::function<double(double)>& cutoff, double q)
{
    Biquad(b, kHigh, cutoff, q);
}

void BandPass(Buf& b, const std::function<double(double)>& centre, double q)
{
    Biquad(b, kBand, centre, q);
}

std::function<double(double)> Sweep(double f0, double f1, double seconds)
{
    // Follows the same curve as Glide and then holds f1 once the given seconds have passed, so a
    // sweep may be shorter than its buffer.
    return [=](double t) { return f0 * std::pow(f1 / f0, std::min(1.0, t / seconds)); };
}

std::function<double(double)> Fixed(double f)
{
    return [=](double) { return f; };
}

double LoudestWindowDb(const std::vector<int16_t>& pcm, int rate)
{
    // A running sum adds the newest square and drops the one leaving the window, so each sample is
    // handled once. At 22050 Hz the window is 1102 samples.
    size_t w = std::max<size_t>(1, size_t(rate / 20));
    double sum = 0, best = 0;
    for (size_t i = 0; i < pcm.size(); ++i) {
        sum += double(pcm[i]) * pcm[i];
        if (i >= w)
            sum -= double(pcm[i - w]) * pcm[i - w];
        best = std::max(best, sum);
    }
    // A sound shorter than the window is averaged over its own length. A steady 16384 gives 0.5,
    // about -6 dB; silence or no samples give -200 instead of the logarithm of zero.
    double rms = std::sqrt(best / double(std::min(w, std::max<size_t>(1, pcm.size())))) / 32768.0;
    return rms > 0 ? 20 * std::log10(rms) : -200.0;
}

double PeakDb(const std::vector<int16_t>& pcm)
{
    int peak = 0;
    // Widened to int because 32768, the magnitude of the lowest sample, does not fit in 16 bits.
    for (int16_t s : pcm)
        peak = std::max(peak, std::abs(int(s)));
    return peak > 0 ? 20 * std::log10(peak / 32768.0) : -200.0;
}

std::vector<int16_t> Finish(Buf b, double target_db)
{
    // A gentle high-pass keeps DC and sub-bass rumble out of small speakers.
    HighPass(b, Fixed(30.0));
    // The fades follow the filter because it changes the sample values at the ends; fading first
    // would not guarantee silent ends.
    Attack(b, 0.003);
    Release(b, 0.010);
    if (!b.empty()) {
        b.front() = 0;
        b.back() = 0;
    }
    // Loudness of the loudest 50 ms window, measured in floating point first.
    size_t w = size_t(kRate / 20);
    double sum = 0, best = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        sum += double(b[i]) * b[i];
        if (i >= w)
            sum -= double(b[i - w]) * b[i - w];
        best = std::max(best, sum);
    }
    double rms = std::sqrt(best / double(std::min(w, std::max<size_t>(1, b.size()))));
    // -15 dB is a level of about 0.178, so a measured 0.05 gives a gain of about 3.6. Silence gets
    // gain 0 and stays silent.
    double gain = rms > 0 ? std::pow(10.0, target_db / 20) / rms : 0.0;
    // Peaks above the knee are bent smoothly towards full scale instead of clipping.
    const double knee = 0.80, ceiling = 0.97;
    std::vector<int16_t> out(b.size());
    for (size_t i = 0; i < b.size(); ++i) {
        double x = b[i] * gain;
        double a = std::fabs(x);
        // The curve meets the straight part with equal value and slope, and stays within the
        // ceiling: 1.2 becomes about 0.967. It runs after the gain, so sounds with strong peaks
        // end somewhat below the target loudness.
        if (a > knee)
            a = knee + (ceiling - knee) * std::tanh((a - knee) / (ceiling - knee));
        x = std::copysign(a, x);
        out[i] = int16_t(std::lround(std::clamp(x, -1.0, 1.0) * 32767.0));
    }
    return out;
}

bool WriteWav(const std::string& path, const std::vector<int16_t>& pcm, int rate)
{
    unsigned char h[44];
    uint32_t data = uint32_t(pcm.size() * 2);
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 22050 samples make 44100 data bytes and a
    // value of 44136.
    PutU32(h + 4, 36 + data);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    PutU32(h + 16, 16);
    PutU16(h + 20, 1);  // PCM
    PutU16(h + 22, 1);  // mono
    PutU32(h + 24, uint32_t(rate));
    PutU32(h + 28, uint32_t(rate * 2));  // bytes per second
    PutU16(h + 32, 2);                   // block align
    PutU16(h + 34, 16);                  // bits per sample
    std::memcpy(h + 36, "data", 4);
    PutU32(h + 40, data);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    std::vector<unsigned char> body(pcm.size() * 2);
    for (size_t i = 0; i < pcm.size(); ++i)
        PutU16(&body[i * 2], uint16_t(pcm[i]));
    bool ok = std::fwrite(h, 1, 44, f) == 44 && std::fwrite(body.data(), 1, body.size(), f) == body.size();
    // The file is closed even after a failed write, and the close counts too, since buffered bytes
    // may only reach the disk then.
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return ok;
}

// Walks the chunks and returns at the first data chunk that follows a valid fmt chunk. pcm is left
// untouched on failure, but rate may already be set.
bool ReadWavPcm(const std::string& path, std::vector<int16_t>& pcm, int& rate)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::vector<unsigned char> d;
    unsigned char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        d.insert(d.end(), chunk, chunk + n);
    std::fclose(f);
    if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(d.data() + 8, "WAVE", 4) != 0)
        return false;
    bool have_fmt = false;
    size_t pos = 12;
    while (pos + 8 <= d.size()) {
        uint32_t size = GetU32(&d[pos + 4]);
        size_t body = pos + 8;
        // The loop condition guarantees body is within the file, so the subtraction cannot wrap,
        // and an oversized length is cut to the bytes present.
        size_t avail = std::min<size_t>(size, d.size() - body);  // writers that stream leave sizes open
        if (std::memcmp(&d[pos], "fmt ", 4) == 0 && avail >= 16) {
            // Offsets 0, 2 and 14 hold the format, channel count and bits per sample; anything but
            // mono 16-bit PCM is refused.
            if (GetU16(&d[body]) != 1 || GetU16(&d[body + 2]) != 1 || GetU16(&d[body + 14]) != 16)
                return false;
            rate = int(GetU32(&d[body + 4]));
            have_fmt = true;
        } else if (std::memcmp(&d[pos], "data", 4) == 0 && have_fmt) {
            pcm.resize(avail / 2);
            for (size_t i = 0; i < pcm.size(); ++i)
                pcm[i] = int16_t(GetU16(&d[body + i * 2]));
            return true;
        }
        // Chunks start at even offsets, so an odd one is followed by a pad byte: 5 bytes at 20 put
        // the next header at 26.
        pos = body + avail + (avail & 1);
    }
    return false;
}

}  // namespace snd
