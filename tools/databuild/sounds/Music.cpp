// The background music: a few Standard MIDI Files composed here from chord progressions,
// with a melody built from short motifs that follow the chords, a harmony part (pad, arpeggio
// or comping), a bass line and a drum kit, all with General MIDI instruments. Each piece runs
// intro, A, A', B, A'' and a closing bar on the tonic, so it ends at rest and the next random
// track can follow it without a jolt.

#include "tools/databuild/sounds/Sounds.h"

#include "engine/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kPpq = 480;  // ticks per quarter note
constexpr int kSixteenth = kPpq / 4;
constexpr int kBar = kPpq * 4;  // 4/4 throughout

int RandRange(int lo, int hi)  // inclusive
{
    return lo + Rand() % (hi - lo + 1);
}

// ---- the file --------------------------------------------------------------------------

struct Event {
    int tick;
    int order;  // at equal ticks: 0 meta/setup, 1 note off, 2 note on
    std::vector<uint8_t> bytes;
};

struct Track {
    std::string name;
    std::vector<Event> events;

    void Add(int tick, int order, std::vector<uint8_t> b) { events.push_back({tick, order, std::move(b)}); }
    void Note(int ch, int tick, int len, int key, int vel)
    {
        key = std::clamp(key, 0, 127);
        vel = std::clamp(vel, 1, 127);
        Add(tick, 2, {uint8_t(0x90 | ch), uint8_t(key), uint8_t(vel)});
        Add(tick + std::max(1, len), 1, {uint8_t(0x80 | ch), uint8_t(key), 64});
    }
    void Program(int ch, int program) { Add(0, 0, {uint8_t(0xC0 | ch), uint8_t(program)}); }
    void Control(int ch, int tick, int cc, int value)
    {
        Add(tick, 0, {uint8_t(0xB0 | ch), uint8_t(cc), uint8_t(value)});
    }
};

void PutVarLen(std::vector<uint8_t>& out, uint32_t v)
{
    uint8_t buf[5];
    int n = 0;
    buf[n++] = v & 0x7F;
    while ((v >>= 7) != 0)
        buf[n++] = uint8_t(0x80 | (v & 0x7F));
    while (n > 0)
        out.push_back(buf[--n]);
}

void PutBE(std::vector<uint8_t>& out, uint32_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void PutMeta(std::vector<uint8_t>& out, uint8_t type, const std::vector<uint8_t>& data)
{
    out.push_back(0xFF);
    out.push_back(type);
    PutVarLen(out, uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

std::vector<uint8_t> TrackChunk(Track t, int end_tick)
{
    std::stable_sort(t.events.begin(), t.events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::vector<uint8_t> body;
    PutVarLen(body, 0);
    PutMeta(body, 0x03, std::vector<uint8_t>(t.name.begin(), t.name.end()));
    int now = 0;
    for (const Event& e : t.events) {
        PutVarLen(body, uint32_t(e.tick - now));
        now = e.tick;
        body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    }
    PutVarLen(body, uint32_t(std::max(0, end_tick - now)));
    PutMeta(body, 0x2F, {});
    std::vector<uint8_t> chunk = {'M', 'T', 'r', 'k'};
    PutBE(chunk, uint32_t(body.size()), 4);
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

// ---- harmony ---------------------------------------------------------------------------

const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};

struct Key {
    int tonic;  // MIDI note of the tonic around middle C
    const int* scale;

    // Pitch of a scale degree (0 = tonic; may be negative or above 6).
    int Pitch(int degree) const
    {
        int oct = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
        int d = degree - oct * 7;
        return tonic + scale[d] + 12 * oct;
    }
};

// A chord is the triad on a scale degree; sevenths colour some of them.
struct Chord {
    int degree;
    bool seventh;
};

std::vector<int> ChordDegrees(const Chord& c)
{
    std::vector<int> d = {c.degree, c.degree + 2, c.degree + 4};
    if (c.seventh)
        d.push_back(c.degree + 6);
    return d;
}

bool IsChordTone(const Key& k, const Chord& c, int pitch)
{
    for (int d : ChordDegrees(c))
        if ((k.Pitch(d) - pitch) % 12 == 0)
            return true;
    return false;
}

// Degree (in the key's scale, unbounded) nearest to a pitch, preferring chord tones when asked.
int NearestDegree(const Key& k, int pitch, const Chord* chord)
{
    int best = 0, best_dist = 1000;
    for (int d = -14; d < 35; ++d) {
        int p = k.Pitch(d);
        if (chord && !IsChordTone(k, *chord, p))
            continue;
        int dist = std::abs(p - pitch);
        if (dist < best_dist) {
            best_dist = dist;
            best = d;
        }
    }
    return best;
}

// ---- the song description --------------------------------------------------------------

enum HarmonyStyle { kPad, kArpeggio, kComping };
enum BassStyle { kRootFifth, kWalking, kPulse };
enum DrumStyle { kPop, kSoft, kDrive };

struct Song {
    const char* file;
    const char* title;
    unsigned seed;
    int bpm;
    double gain_db;  // evens out the loudness of the pieces
    Key key;
    int melody_program, harmony_program, bass_program;
    HarmonyStyle harmony;
    BassStyle bass;
    DrumStyle drums;
    std::vector<Chord> intro, a, b;  // one chord per bar; a and b are 8 bars
};

// Melody rhythms of one bar as onset / length pairs in sixteenths.
const std::vector<std::vector<std::pair<int, int>>> kRhythms = {
    {{0, 4}, {4, 2}, {6, 2}, {8, 4}, {12, 4}},          {{0, 6}, {6, 2}, {8, 4}, {12, 2}, {14, 2}},
    {{0, 2}, {2, 2}, {4, 4}, {8, 2}, {10, 2}, {12, 4}}, {{0, 3}, {3, 3}, {6, 2}, {8, 4}, {12, 4}},
    {{2, 2}, {4, 2}, {6, 2}, {8, 6}, {14, 2}},          {{0, 4}, {4, 4}, {8, 2}, {10, 2}, {12, 4}},
};
const std::vector<std::vector<std::pair<int, int>>> kCadences = {
    {{0, 4}, {4, 4}, {8, 8}},
    {{0, 2}, {2, 2}, {4, 12}},
    {{0, 6}, {6, 2}, {8, 8}},
};

struct Note {
    int tick, len, pitch, vel;
};

// One 8-bar melody section. The first two bars make a motif, kept as degree offsets from each
// bar's chord root; bars 3-6 repeat it over their own chords (a sequence), bar 7 varies it and
// bar 8 is a cadence ending on a chord tone.
std::vector<Note> MelodySection(const Song& s, const std::vector<Chord>& chords, int start_tick,
                                int& last_pitch)
{
    const Key& k = s.key;
    const int low = k.tonic + 9, high = k.tonic + 26;
    std::vector<Note> out;
    const auto& r1 = kRhythms[size_t(Rand()) % kRhythms.size()];
    const auto& r2 = kRhythms[size_t(Rand()) % kRhythms.size()];
    const auto& r3 = kRhythms[size_t(Rand()) % kRhythms.size()];
    const auto& cad = kCadences[size_t(Rand()) % kCadences.size()];
    std::vector<int> motif[2];  // degree offsets from the chord root, per note
    int root = 0;               // chord root degree of the bar in hand

    for (int bar = 0; bar < 8; ++bar) {
        const Chord& c = chords[size_t(bar)];
        const auto& rhythm = bar == 7 ? cad : bar == 6 ? r3 : (bar % 2 == 0 ? r1 : r2);
        bool reuse = bar >= 2 && bar <= 5;
        for (size_t n = 0; n < rhythm.size(); ++n) {
            int onset = rhythm[n].first, len = rhythm[n].second;
            bool strong = onset % 8 == 0;
            int degree;
            if (reuse) {
                // The motif again on this bar's chord, in the octave that joins it most smoothly
                // to the note before.
                const std::vector<int>& m = motif[bar % 2];
                int off = m[std::min(n, m.size() - 1)];
                if (n == 0) {
                    int best = 1 << 20;
                    for (int r = c.degree - 14; r <= c.degree + 21; r += 7) {
                        int outside = 0;  // notes of the motif that would leave the range
                        for (int o : m)
                            outside += k.Pitch(r + o) < low || k.Pitch(r + o) > high;
                        int cost = outside * 100 + std::abs(k.Pitch(r + off) - last_pitch);
                        if (cost < best) {
                            best = cost;
                            root = r;
                        }
                    }
                }
                degree = root + off;
            } else if (strong) {
                degree = NearestDegree(k, last_pitch + RandRange(-4, 4), &c);
            } else {
                int step = RandRange(0, 9);
                int prev = NearestDegree(k, last_pitch, nullptr);
                degree = prev + (step < 4 ? 1 : step < 8 ? -1 : step == 8 ? 2 : 0);
            }
            int pitch = k.Pitch(degree);
            while (pitch < low) {
                degree += 7;
                pitch = k.Pitch(degree);
            }
            while (pitch > high) {
                degree -= 7;
                pitch = k.Pitch(degree);
            }
            if (bar < 2) {
                // Offsets count from the chord root at or below the bar's first note.
                if (n == 0)
                    root = degree - (((degree - c.degree) % 7) + 7) % 7;
                motif[bar].push_back(degree - root);
            }
            int vel = (strong ? 96 : 80) + RandRange(-6, 6);
            // Notes are slightly detached, except the long ones, which sing.
            int ticks = len * kSixteenth;
            out.push_back({start_tick + bar * kBar + onset * kSixteenth, len >= 8 ? ticks - 20 : ticks * 7 / 8,
                           pitch, vel});
            last_pitch = pitch;
        }
    }
    return out;
}

// Chord voicing in the middle register, moving as little as possible from the last one.
std::vector<int> Voice(const Key& k, const Chord& c, const std::vector<int>& previous)
{
    std::vector<int> best;
    int best_cost = 1 << 30;
    std::vector<int> degrees = ChordDegrees(c);
    for (int inversion = 0; inversion < int(degrees.size()); ++inversion) {
        for (int base = -7; base <= 7; base += 7) {
            std::vector<int> v;
            for (size_t i = 0; i < degrees.size(); ++i) {
                int d = degrees[(size_t(inversion) + i) % degrees.size()] + base;
                if (i + size_t(inversion) >= degrees.size())
                    d += 7;
                v.push_back(k.Pitch(d));
            }
            if (v.front() < k.tonic - 8 || v.back() > k.tonic + 12)
                continue;
            int cost = 0;
            if (previous.empty())
                cost = std::abs(v.front() - (k.tonic - 3));
            else
                for (size_t i = 0; i < v.size(); ++i)
                    cost += std::abs(v[i] - previous[std::min(i, previous.size() - 1)]);
            if (cost < best_cost) {
                best_cost = cost;
                best = v;
            }
        }
    }
    return best;
}

void HarmonyBar(Track& t, int ch, const Song& s, const std::vector<int>& v, int bar_tick, bool soft)
{
    int base_vel = soft ? 48 : 60;
    switch (s.harmony) {
    case kPad:
        for (int p : v)
            t.Note(ch, bar_tick, kBar - 10, p, base_vel + RandRange(-3, 3));
        break;
    case kArpeggio: {
        const int order[8] = {0, 1, 2, 3, 2, 1, 0, 1};
        for (int i = 0; i < 8; ++i) {
            int idx = order[i] % int(v.size());
            int p = v[size_t(idx)] + (order[i] >= int(v.size()) ? 12 : 0);
            t.Note(ch, bar_tick + i * kPpq / 2, kPpq / 2 - 10, p,
                   base_vel + (i % 2 == 0 ? 6 : 0) + RandRange(-3, 3));
        }
        break;
    }
    case kComping: {
        const int hits[3][2] = {{0, 6}, {6, 2}, {12, 3}};  // onset, length in sixteenths
        for (const auto& h : hits)
            for (int p : v)
                t.Note(ch, bar_tick + h[0] * kSixteenth, h[1] * kSixteenth - 20, p,
                       base_vel + RandRange(-4, 4));
        break;
    }
    }
}

void BassBar(Track& t, int ch, const Song& s, const Chord& c, const Chord& next, int bar_tick)
{
    const Key& k = s.key;
    int root = k.Pitch(c.degree % 7) - 24;
    if (root < 33)
        root += 12;
    int fifth = k.Pitch(c.degree % 7 + 4) - 24;
    if (fifth < root)
        fifth += 12;
    int next_root = k.Pitch(next.degree % 7) - 24;
    if (next_root < 33)
        next_root += 12;
    switch (s.bass) {
    case kRootFifth:
        t.Note(ch, bar_tick, kPpq * 3 / 2 - 20, root, 98);
        t.Note(ch, bar_tick + kPpq * 3 / 2, kPpq / 2 - 20, root, 84);
        t.Note(ch, bar_tick + kPpq * 2, kPpq - 20, fifth, 92);
        t.Note(ch, bar_tick + kPpq * 3, kPpq - 20, root + 12, 84);
        break;
    case kWalking: {
        int third = k.Pitch(c.degree % 7 + 2) - 24;
        if (third < root)
            third += 12;
        int approach = next_root + (next_root > fifth ? -1 : 1);
        const int line[4] = {root, third, fifth, approach};
        for (int i = 0; i < 4; ++i)
            t.Note(ch, bar_tick + i * kPpq, kPpq - 30, line[i], i == 0 ? 98 : 86);
        break;
    }
    case kPulse:
        for (int i = 0; i < 8; ++i)
            t.Note(ch, bar_tick + i * kPpq / 2, kPpq / 2 - 40, i == 7 ? root + 12 : root, i % 2 == 0 ? 96 : 80);
        break;
    }
}

enum Drum {
    kKick = 36,
    kSideStick = 37,
    kSnare = 38,
    kClosedHat = 42,
    kLowTom = 45,
    kOpenHat = 46,
    kMidTom = 47,
    kCrash = 49,
    kHighTom = 50,
    kRide = 51,
    kTambourine = 54,
    kShaker = 70
};

void DrumBar(Track& t, const Song& s, int bar_tick, bool fill, bool crash, bool sparse)
{
    const int ch = 9;
    auto hit = [&](int sixteenth, int key, int vel) {
        t.Note(ch, bar_tick + sixteenth * kSixteenth, kSixteenth, key, vel + RandRange(-5, 5));
    };
    if (crash)
        hit(0, kCrash, 96);
    int end = fill ? 12 : 16;
    for (int i = 0; i < end; ++i) {
        switch (s.drums) {
        case kPop:
            if (i == 0 || i == 8 || (i == 10 && !sparse))
                hit(i, kKick, 100);
            if (!sparse && (i == 4 || i == 12))
                hit(i, kSnare, 92);
            if (i % 2 == 0)
                hit(i, kClosedHat, i % 4 == 0 ? 74 : 58);
            break;
        case kSoft:
            if (i == 0 || i == 10)
                hit(i, kKick, 88);
            if (!sparse && (i == 4 || i == 12))
                hit(i, kSideStick, 78);
            if (i % 2 == 0)
                hit(i, kShaker, i % 4 == 0 ? 62 : 48);
            if (!sparse && i % 4 == 0)
                hit(i, kRide, 58);
            break;
        case kDrive:
            if (i == 0 || i == 6 || i == 8)
                hit(i, kKick, 102);
            if (!sparse && (i == 4 || i == 12))
                hit(i, kSnare, 96);
            if (i == 14 && !sparse)
                hit(i, kOpenHat, 66);
            else
                hit(i, kClosedHat, i % 4 == 0 ? 76 : i % 2 == 0 ? 62 : 48);
            if (!sparse && (i == 4 || i == 12))
                hit(i, kTambourine, 60);
            break;
        }
    }
    if (fill) {
        const int toms[4] = {kHighTom, kHighTom, kMidTom, kLowTom};
        for (int i = 0; i < 4; ++i)
            hit(12 + i, i == 0 ? kSnare : toms[i], 84 + 4 * i);
    }
}

// Sharps (positive) or flats (negative) of the key, as the key-signature event gives them.
int KeySignature(const Key& k)
{
    // Major keys by tonic pitch class, C to B; a minor key reads like its relative major.
    static const int sharps[12] = {0, -5, 2, -3, 4, -1, 6, 1, -4, 3, -2, 5};
    int pc = (k.tonic + (k.scale == kMinor ? 3 : 0)) % 12;
    return sharps[pc];
}

// Writes one song. Tracks: 0 tempo and meta, 1 melody, 2 harmony, 3 bass, 4 drums.
bool WriteSong(const std::string& path, const Song& s)
{
    SeedRand(s.seed);
    Track meta{"Qorvanet - " + std::string(s.title), {}};
    Track melody{"Melody", {}}, harmony{"Harmony", {}}, bass{"Bass", {}}, drums{"Drums", {}};
    const uint32_t tempo = uint32_t(60000000 / s.bpm);
    meta.Add(0, 0, {0xFF, 0x51, 0x03, uint8_t(tempo >> 16), uint8_t(tempo >> 8), uint8_t(tempo)});
    meta.Add(0, 0, {0xFF, 0x58, 0x04, 4, 2, 24, 8});
    meta.Add(0, 0, {0xFF, 0x59, 0x02, uint8_t(KeySignature(s.key)), uint8_t(s.key.scale == kMinor ? 1 : 0)});

    const int mel = 0, har = 1, bas = 2;
    melody.Program(mel, s.melody_program);
    harmony.Program(har, s.harmony_program);
    bass.Program(bas, s.bass_program);
    // Levels and a little space: melody in front, harmony wide and behind, bass centred.
    // Channel volume is roughly 40 log10(v / 127) dB, so the song's gain scales it by 10^(dB/40).
    auto vol = [&](int v) { return std::min(127, int(std::lround(v * std::pow(10.0, s.gain_db / 40)))); };
    melody.Control(mel, 0, 7, vol(100));
    melody.Control(mel, 0, 10, 72);
    melody.Control(mel, 0, 91, 50);
    harmony.Control(har, 0, 7, vol(78));
    harmony.Control(har, 0, 10, 48);
    harmony.Control(har, 0, 91, 64);
    bass.Control(bas, 0, 7, vol(98));
    bass.Control(bas, 0, 10, 64);
    bass.Control(bas, 0, 91, 20);
    drums.Control(9, 0, 7, vol(84));
    drums.Control(9, 0, 10, 64);
    drums.Control(9, 0, 91, 36);

    // Form: intro (4 bars), A, A', B, A'' (8 bars each), one closing bar on the tonic.
    struct Part {
        const std::vector<Chord>* chords;
        bool melody;
        bool final;
    };
    const Part form[] = {{&s.intro, false, false},
                         {&s.a, true, false},
                         {&s.a, true, false},
                         {&s.b, true, false},
                         {&s.a, true, true}};
    int tick = 0;
    int last_pitch = s.key.tonic + 16;
    std::vector<int> voicing;
    std::vector<Chord> all;
    for (const Part& p : form)
        all.insert(all.end(), p.chords->begin(), p.chords->end());
    all.push_back({0, false});
    size_t bar_index = 0;
    std::vector<Note> a_melody;
    int a_start = 0;
    for (size_t pi = 0; pi < std::size(form); ++pi) {
        const Part& p = form[pi];
        if (p.melody) {
            // A' repeats A note for note; A'' repeats it too and then resolves on the tonic.
            std::vector<Note> notes;
            if (p.chords == &s.a && !a_melody.empty()) {
                for (Note n : a_melody) {
                    n.tick += tick - a_start;
                    notes.push_back(n);
                }
                if (p.final) {
                    // The melody comes home on the tonic in the closing bar.
                    const Key& k = s.key;
                    int from = notes.back().pitch;
                    int d = NearestDegree(k, from, nullptr);
                    int tonic = d - ((d % 7) + 7) % 7;
                    if (k.Pitch(tonic + 7) - from < from - k.Pitch(tonic))
                        tonic += 7;
                    notes.push_back({tick + 8 * kBar, kBar + kPpq, k.Pitch(tonic), 88});
                }
            } else {
                notes = MelodySection(s, *p.chords, tick, last_pitch);
                if (p.chords == &s.a) {
                    a_melody = notes;
                    a_start = tick;
                }
            }
            for (const Note& n : notes)
                melody.Note(mel, n.tick, n.len, n.pitch, n.vel);
        }
        for (size_t b = 0; b < p.chords->size(); ++b, ++bar_index) {
            int bar_tick = tick + int(b) * kBar;
            const Chord& c = (*p.chords)[b];
            voicing = Voice(s.key, c, voicing);
            bool intro = pi == 0;
            HarmonyBar(harmony, har, s, voicing, bar_tick, intro);
            if (!(intro && b < 2))
                BassBar(bass, bas, s, c, all[bar_index + 1], bar_tick);
            bool last_of_part = b + 1 == p.chords->size();
            DrumBar(drums, s, bar_tick, last_of_part, b == 0 && !intro, intro);
        }
        tick += int(p.chords->size()) * kBar;
    }
    // Closing bar: the tonic chord rings out over a last kick and cymbal, then half a bar of
    // rest so the sound dies away before the track ends.
    voicing = Voice(s.key, {0, false}, voicing);
    for (int p : voicing)
        harmony.Note(har, tick, kBar * 3 / 2, p, 58);
    int root = s.key.Pitch(0) - 24;
    if (root < 33)
        root += 12;
    bass.Note(bas, tick, kBar, root, 96);
    drums.Note(9, tick, kSixteenth, kKick, 96);
    drums.Note(9, tick, kSixteenth, kCrash, 80);
    const int end_tick = tick + kBar * 3 / 2 + kPpq;

    std::vector<uint8_t> file = {'M', 'T', 'h', 'd'};
    PutBE(file, 6, 4);
    PutBE(file, 1, 2);  // format 1: simultaneous tracks
    PutBE(file, 5, 2);
    PutBE(file, kPpq, 2);
    for (Track* t : {&meta, &melody, &harmony, &bass, &drums}) {
        std::vector<uint8_t> chunk = TrackChunk(*t, end_tick);
        file.insert(file.end(), chunk.begin(), chunk.end());
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(file.data(), 1, file.size(), f) == file.size();
    if (f)
        ok = std::fclose(f) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return ok;
}

std::vector<Chord> Chords(std::initializer_list<int> degrees, std::initializer_list<int> sevenths = {})
{
    std::vector<Chord> out;
    for (int d : degrees)
        out.push_back({d, false});
    for (int i : sevenths)
        out[size_t(i)].seventh = true;
    return out;
}

}  // namespace

bool BuildMusic(const std::string& dir)
{
    const std::string music = dir + "/music";
    std::error_code ec;
    std::filesystem::create_directories(music, ec);
    if (ec) {
        std::fprintf(stderr, "cannot create %s: %s\n", music.c_str(), ec.message().c_str());
        return false;
    }
    // Degrees: 0 I, 1 ii, 2 iii, 3 IV, 4 V, 5 vi, 6 vii (of the song's scale).
    const Song songs[] = {
        {"bubbles.mid",
         "Bubbles",
         11,
         116,
         2.2,
         {60, kMajor},
         12 /*marimba*/,
         4 /*e-piano*/,
         33 /*finger bass*/,
         kArpeggio,
         kRootFifth,
         kPop,
         Chords({0, 3, 0, 4}),
         Chords({0, 4, 5, 3, 0, 4, 3, 4}),
         Chords({3, 4, 2, 5, 1, 4, 0, 4}, {1, 4, 7})},
        {"lagoon.mid",
         "Lagoon",
         23,
         98,
         -4.0,
         {65, kMajor},
         73 /*flute*/,
         48 /*strings*/,
         35 /*fretless*/,
         kPad,
         kWalking,
         kSoft,
         Chords({0, 5, 3, 4}),
         Chords({0, 5, 3, 4, 0, 5, 1, 4}, {6, 7}),
         Chords({3, 0, 3, 4, 5, 2, 1, 4}, {6, 7})},
        {"sunny.mid",
         "Sunny Side",
         37,
         126,
         3.7,
         {67, kMajor},
         13 /*xylophone*/,
         24 /*nylon guitar*/,
         34 /*picked bass*/,
         kComping,
         kPulse,
         kDrive,
         Chords({0, 0, 3, 4}),
         Chords({0, 3, 4, 0, 5, 3, 1, 4}),
         Chords({3, 4, 0, 5, 3, 4, 1, 4})},
        {"twilight.mid",
         "Twilight",
         41,
         94,
         0.4,
         {57, kMinor},
         71 /*clarinet*/,
         89 /*warm pad*/,
         32 /*acoustic bass*/,
         kPad,
         kRootFifth,
         kSoft,
         Chords({0, 5, 3, 4}),
         Chords({0, 5, 2, 6, 0, 5, 3, 4}),
         Chords({5, 2, 3, 0, 5, 2, 3, 4})},
        {"seaside.mid",
         "Seaside",
         53,
         108,
         -2.3,
         {62, kMajor},
         79 /*ocarina*/,
         46 /*harp*/,
         32 /*acoustic bass*/,
         kArpeggio,
         kWalking,
         kPop,
         Chords({0, 3, 5, 4}),
         Chords({0, 2, 3, 4, 0, 2, 1, 4}, {6}),
         Chords({5, 3, 0, 4, 5, 3, 1, 4}, {6, 7})},
    };
    for (const Song& s : songs)
        if (!WriteSong(music + "/" + s.file, s))
            return false;
    return true;
}
