// The game's sound effects, synthesised from scratch. Every ball group has its own character:
// plain balls pop like soap bubbles, each face has a little voice of its own, the fireball
// crackles, the bomb booms and the other bonus balls sparkle like bells.

#include "tools/databuild/sounds/Sounds.h"
#include "tools/databuild/sounds/Synth.h"

#include "engine/Random.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

using namespace snd;

namespace {

double Hz(double midi_note)
{
    return 440.0 * std::pow(2.0, (midi_note - 69.0) / 12.0);
}

// ---- building blocks -------------------------------------------------------------------

// A soap-bubble pop: a sine whose pitch shoots up while it dies away, with a wet click.
Buf Pop(double f, double rise, double tau)
{
    double len = tau * 6;
    Buf b = Osc(
        len, [=](double t) { return f * (1 + rise * t / len); }, kSine);
    Decay(b, 0.002, tau);
    Buf n = Noise(0.02);
    BandPass(n, Fixed(f * 3), 2.0);
    Decay(n, 0.0005, 0.004);
    Mix(b, n, 0, 0.6);
    return b;
}

// A short knock of a ball on something: low sine thump plus a filtered tick.
Buf Knock(double f, double tau, double tick_hz)
{
    Buf b = Glide(tau * 6, f * 1.6, f, kSine);
    Decay(b, 0.001, tau);
    Buf n = Noise(0.03);
    BandPass(n, Fixed(tick_hz), 1.5);
    Decay(n, 0.0005, 0.006);
    Mix(b, n, 0, 0.5);
    return b;
}

// Air rushing past: band-passed noise whose centre sweeps, swelling then fading.
Buf Whoosh(double seconds, double f0, double f1, double q)
{
    Buf b = Noise(seconds);
    BandPass(b, Sweep(f0, f1, seconds), q);
    Envelope(b, [=](double t) {
        double x = t / seconds;
        return std::sin(3.14159265 * std::pow(x, 0.6));
    });
    return b;
}

// A chirpy "voice" syllable: a soft square through a low-pass, with vibrato and a glide.
Buf Chirp(double seconds, double f0, double f1, double vibrato_hz, double depth, double cutoff)
{
    Buf b = Osc(
        seconds,
        [=](double t) {
        double base = f0 * std::pow(f1 / f0, t / seconds);
        return base * (1 + depth * std::sin(2 * 3.14159265 * vibrato_hz * t));
        },
        kTriangle);
    Buf s = Osc(
        seconds, [=](double t) { return f0 * std::pow(f1 / f0, t / seconds); }, kSquare);
    LowPass(s, Fixed(cutoff));
    Mix(b, s, 0, 0.35);
    Attack(b, 0.008);
    Release(b, seconds * 0.45);
    return b;
}

// A bell: a few FM partials, bright at the strike and mellow as it rings.
Buf Chime(double f, double seconds)
{
    Buf b = Bell(seconds, f, 3.5, 2.2, seconds * 0.25);
    Decay(b, 0.002, seconds * 0.3);
    Buf h = Bell(seconds, f * 2.01, 1.41, 1.0, seconds * 0.1);
    Decay(h, 0.002, seconds * 0.15);
    Mix(b, h, 0, 0.35);
    return b;
}

// Crackle of fire: sparse random impulses through a band-pass, over a soft noise bed.
Buf Crackle(double seconds, double density, double centre)
{
    Buf b(size_t(Samples(seconds)), 0.0f);
    for (size_t i = 0; i < b.size(); ++i)
        if (Rand() / 32768.0 < density / kRate)
            b[i] = float((Rand() % 2 ? 1.0 : -1.0) * (0.3 + (Rand() % 700) / 1000.0));
    BandPass(b, Fixed(centre), 0.9);
    Buf bed = Noise(seconds);
    LowPass(bed, Fixed(centre * 0.4));
    Mix(b, bed, 0, 0.25);
    Release(b, 0.02);
    return b;
}

// An explosion: a falling sine thump under low-passed noise with a long tail.
Buf Boom(double seconds, double f, double bright)
{
    Buf b = Noise(seconds);
    LowPass(b, Sweep(bright, 150, seconds * 0.7), 0.9);
    Decay(b, 0.004, seconds * 0.22);
    Buf t = Glide(seconds, f * 2.2, f * 0.6, kSine);
    Decay(t, 0.003, seconds * 0.18);
    Mix(b, t, 0, 1.2);
    return b;
}

// ---- the effects -----------------------------------------------------------------------

struct Effect {
    std::string file;  // under wav/
    std::function<Buf()> make;
    double level_db;  // loudness target
};

std::map<int, Effect> NumberedEffects()
{
    std::map<int, Effect> e;
    auto add = [&](int id, std::function<Buf()> f, double db = kTargetDb) {
        e[id] = Effect{std::to_string(id) + ".wav", std::move(f), db};
    };

    // Plain balls: soap bubbles.
    add(1, [] {  // onto the launcher: a soft plop
        Buf b = Glide(0.12, 520, 260, kSine);
        Decay(b, 0.003, 0.03);
        Mix(b, Pop(900, 0.6, 0.012), 0.0, 0.3);
        return b;
    });
    add(2, [] {  // shot
        Buf b = Whoosh(0.26, 700, 2600, 1.4);
        Buf s = Glide(0.2, 300, 700, kSine);
        Decay(s, 0.01, 0.06);
        Mix(b, s, 0, 0.25);
        return b;
    });
    add(3, [] { return Whoosh(0.22, 900, 3200, 1.8); });
    add(4, [] { return Knock(170, 0.035, 1400); });  // landed without a group: a dull donk
    add(5, [] { return Pop(620, 2.2, 0.022); });     // bursts
    add(6, [] { return Pop(760, 2.0, 0.020); });
    add(7, [] { return Pop(540, 2.6, 0.024); });
    add(8, [] { return Knock(130, 0.03, 900); });  // a fallen ball lands
    add(
        9,
        [] {  // hover / idle: a gentle blip
        Buf b = Glide(0.09, 880, 1040, kSine);
        Decay(b, 0.004, 0.025);
        return b;
        },
        kTargetDb - 4);  // heard often, kept a little quieter

    // Face 1, the slider: a high, squeaky little voice with slide-whistle moves.
    add(10, [] {
        Buf b = Chirp(0.07, Hz(84), Hz(88), 0, 0, 3000);
        Mix(b, Chirp(0.09, Hz(88), Hz(91), 0, 0, 3000), 0.07);
        return b;
    });
    add(11, [] { return Chirp(0.22, Hz(79), Hz(91), 7, 0.01, 2500); });
    add(12, [] { return Chirp(0.22, Hz(91), Hz(79), 7, 0.01, 2500); });
    add(13, [] {  // uh-oh
        Buf b = Chirp(0.12, Hz(86), Hz(86), 6, 0.015, 2200);
        Mix(b, Chirp(0.2, Hz(81), Hz(79), 6, 0.02, 2200), 0.13);
        return b;
    });
    add(14, [] {
        Buf b = Pop(820, 2.0, 0.02);
        Mix(b, Chirp(0.1, Hz(91), Hz(96), 0, 0, 3000), 0.03, 0.5);
        return b;
    });
    add(15, [] {
        Buf b = Pop(900, 1.8, 0.02);
        Mix(b, Chirp(0.1, Hz(93), Hz(98), 0, 0, 3000), 0.03, 0.5);
        return b;
    });
    add(
        16,
        [] {  // giggle
        Buf b;
        for (int i = 0; i < 3; ++i)
            Mix(b, Chirp(0.05, Hz(88 + i), Hz(91 + i), 0, 0, 2800), i * 0.065);
        return b;
        },
        kTargetDb - 4);

    // Face 2, the jumper: a round, low voice and springy boings.
    add(20, [] { return Chirp(0.12, Hz(67), Hz(72), 0, 0, 1500); });
    add(21, [] {  // boing
        Buf b = Osc(
            0.3,
            [](double t) {
            return 260 * (1 + 0.35 * std::exp(-t / 0.1) * std::sin(2 * 3.14159 * 22 * t)) * (1 + t);
            },
            kSine);
        Decay(b, 0.003, 0.09);
        return b;
    });
    add(22, [] {
        Buf b = Osc(
            0.3,
            [](double t) {
            return 330 * (1 + 0.3 * std::exp(-t / 0.1) * std::sin(2 * 3.14159 * 25 * t)) * (1 + t);
            },
            kSine);
        Decay(b, 0.003, 0.09);
        return b;
    });
    add(23, [] {
        Buf b = Chirp(0.22, Hz(62), Hz(55), 5, 0.02, 1200);
        Mix(b, Knock(120, 0.03, 700), 0, 0.6);
        return b;
    });
    add(24, [] {
        Buf b = Pop(480, 2.4, 0.025);
        Mix(b, Chirp(0.12, Hz(64), Hz(60), 0, 0, 1400), 0.02, 0.5);
        return b;
    });
    add(25, [] {
        Buf b = Pop(430, 2.6, 0.026);
        Mix(b, Chirp(0.12, Hz(62), Hz(57), 0, 0, 1400), 0.02, 0.5);
        return b;
    });
    add(
        26,
        [] {  // hm-hm
        Buf b = Chirp(0.08, Hz(60), Hz(62), 0, 0, 1000);
        Mix(b, Chirp(0.1, Hz(62), Hz(60), 0, 0, 1000), 0.12);
        return b;
        },
        kTargetDb - 4);

    // Face 3, the hopper: quick, bright hops and a nasal grumble.
    add(30, [] { return Chirp(0.1, Hz(76), Hz(83), 0, 0, 2000); });
    add(31, [] { return Chirp(0.12, Hz(72), Hz(84), 0, 0, 2200); });
    add(32, [] { return Chirp(0.12, Hz(74), Hz(86), 0, 0, 2200); });
    add(33, [] {  // meh
        Buf b = Osc(
            0.28, [](double t) { return Hz(66) * (1 - 0.1 * t) * (1 + 0.03 * std::sin(2 * 3.14159 * 9 * t)); },
            kSaw);
        LowPass(b, Fixed(1400), 2.0);
        Attack(b, 0.01);
        Release(b, 0.12);
        return b;
    });
    add(34, [] {
        Buf b = Pop(700, 2.4, 0.02);
        Mix(b, Chirp(0.08, Hz(84), Hz(88), 0, 0, 2400), 0.025, 0.5);
        return b;
    });
    add(35, [] {
        Buf b = Pop(650, 2.8, 0.02);
        Mix(b, Chirp(0.08, Hz(81), Hz(86), 0, 0, 2400), 0.025, 0.5);
        return b;
    });
    add(
        36,
        [] {  // trill
        Buf b = Osc(
            0.22, [](double t) { return Hz(81) * (1.06 + 0.06 * std::sin(2 * 3.14159 * 14 * t)); }, kTriangle);
        Attack(b, 0.01);
        Release(b, 0.08);
        return b;
        },
        kTargetDb - 4);

    // Face 4, the restless one: zips and wobbles.
    add(40, [] {
        Buf b = Chirp(0.06, Hz(79), Hz(79), 0, 0, 2600);
        Mix(b, Chirp(0.08, Hz(86), Hz(86), 0, 0, 2600), 0.06);
        return b;
    });
    add(41, [] { return Chirp(0.16, Hz(70), Hz(94), 0, 0, 3500); });
    add(42, [] { return Chirp(0.16, Hz(94), Hz(70), 0, 0, 3500); });
    add(43, [] { return Chirp(0.35, Hz(74), Hz(67), 11, 0.05, 2000); });  // wobble
    add(44, [] {
        Buf b = Pop(560, 3.0, 0.022);
        Mix(b, Chirp(0.09, Hz(86), Hz(79), 0, 0, 2600), 0.02, 0.5);
        return b;
    });
    add(45, [] {
        Buf b = Pop(600, 2.7, 0.022);
        Mix(b, Chirp(0.09, Hz(88), Hz(81), 0, 0, 2600), 0.02, 0.5);
        return b;
    });
    add(
        46,
        [] {  // bubbly gurgle
        Buf b;
        for (int i = 0; i < 4; ++i)
            Mix(b, Pop(500 + 90 * (i % 3), 1.6, 0.012), i * 0.05);
        return b;
        },
        kTargetDb - 4);

    // Fireball: flames.
    add(50, [] {
        Buf b = Crackle(0.25, 90, 2500);
        Attack(b, 0.02);
        Release(b, 0.1);
        return b;
    });
    add(51, [] {
        Buf b = Whoosh(0.45, 300, 1400, 0.8);
        Buf c = Crackle(0.45, 120, 3000);
        Envelope(c, [](double t) { return std::exp(-t / 0.25); });
        Mix(b, c, 0, 0.8);
        return b;
    });
    add(52, [] {
        Buf b = Noise(0.4);
        HighPass(b, Sweep(5000, 1500, 0.4));
        Decay(b, 0.01, 0.12);
        return b;
    });  // sizzle
    add(53, [] {
        Buf b = Boom(0.35, 90, 2500);
        Mix(b, Crackle(0.3, 150, 3200), 0, 0.7);
        return b;
    });
    add(54, [] {
        Buf b = Boom(0.3, 110, 3000);
        Mix(b, Crackle(0.3, 180, 2800), 0, 0.7);
        return b;
    });
    add(55, [] {
        Buf b = Knock(120, 0.04, 800);
        Buf s = Noise(0.3);
        HighPass(s, Fixed(3000));
        Decay(s, 0.01, 0.08);
        Mix(b, s, 0.01, 0.4);
        return b;
    });
    add(
        56,
        [] {
        Buf b = Crackle(0.2, 60, 2800);
        Attack(b, 0.02);
        Release(b, 0.08);
        return b;
        },
        kTargetDb - 4);

    // Bomb: fuse, clank and boom.
    add(60, [] {  // fuse hiss
        Buf b = Noise(0.3);
        HighPass(b, Fixed(4000));
        Envelope(b, [](double t) { return 0.6 + 0.4 * std::sin(2 * 3.14159 * 18 * t); });
        Attack(b, 0.02);
        Release(b, 0.1);
        return b;
    });
    add(61, [] {
        Buf b = Whoosh(0.3, 300, 1200, 1.0);
        Buf t = Glide(0.25, 120, 80, kSine);
        Decay(t, 0.02, 0.08);
        Mix(b, t, 0, 0.3);
        return b;
    });
    add(62, [] {  // clank
        Buf b = Bell(0.25, 310, 2.76, 3.0, 0.03);
        Decay(b, 0.001, 0.05);
        Mix(b, Knock(140, 0.03, 2000), 0, 0.6);
        return b;
    });
    add(63, [] { return Boom(0.8, 70, 1800); });
    add(64, [] { return Boom(0.7, 60, 1400); });
    add(65, [] {
        Buf b = Knock(100, 0.045, 1200);
        Buf ring = Bell(0.15, 420, 2.76, 2.0, 0.02);
        Decay(ring, 0.001, 0.03);
        Mix(b, ring, 0, 0.25);
        return b;
    });
    add(
        66,
        [] {  // tick-tock
        Buf b = Knock(1800, 0.006, 4000);
        Mix(b, Knock(1300, 0.006, 3000), 0.16);
        return b;
        },
        kTargetDb - 4);

    // The other bonus balls: magic bells.
    add(70, [] {  // sparkle up
        Buf b;
        const int notes[] = {84, 88, 91, 96};
        for (int i = 0; i < 4; ++i)
            Mix(b, Chime(Hz(notes[i]), 0.35), i * 0.045, 0.8);
        return b;
    });
    add(71, [] {
        Buf b = Whoosh(0.3, 1200, 5000, 1.5);
        Mix(b, Chime(Hz(91), 0.3), 0.05, 0.4);
        return b;
    });
    add(72, [] { return Chime(Hz(67), 0.45); });
    add(73, [] {  // burst: a shimmering chord
        Buf b;
        const int notes[] = {79, 84, 88, 91};
        for (int i = 0; i < 4; ++i)
            Mix(b, Chime(Hz(notes[i]), 0.55), i * 0.02, 0.7);
        Mix(b, Pop(900, 2.0, 0.02), 0, 0.5);
        return b;
    });
    add(74, [] {
        Buf b;
        const int notes[] = {81, 86, 89, 93};
        for (int i = 0; i < 4; ++i)
            Mix(b, Chime(Hz(notes[i]), 0.55), i * 0.02, 0.7);
        Mix(b, Pop(950, 2.0, 0.02), 0, 0.5);
        return b;
    });
    add(75, [] {
        Buf b = Knock(150, 0.03, 1200);
        Mix(b, Chime(Hz(84), 0.25), 0, 0.5);
        return b;
    });
    add(
        76,
        [] {  // twinkle
        Buf b = Chime(Hz(96), 0.25);
        Mix(b, Chime(Hz(100), 0.25), 0.08, 0.8);
        return b;
        },
        kTargetDb - 4);
    return e;
}

// Effects outside the sound list.
std::map<std::string, Effect> FixedEffects()
{
    std::map<std::string, Effect> e;
    e["i0.wav"] = Effect{"i0.wav",
                         [] {  // the click of the screens' buttons
        Buf b = Noise(0.03);
        BandPass(b, Fixed(2400), 1.2);
        Decay(b, 0.0005, 0.004);
        Buf t = Glide(0.03, 1900, 1500, kSine);
        Decay(t, 0.0005, 0.006);
        Mix(b, t, 0, 0.7);
        return b;
                         },
                         kTargetDb - 3};
    e["g5.wav"] = Effect{"g5.wav",
                         [] {  // rows are pushed in: a descending rumble with a chord
        Buf b = Noise(0.55);
        LowPass(b, Sweep(900, 200, 0.55), 1.0);
        Envelope(b, [](double t) { return std::min(1.0, t / 0.05) * std::exp(-t / 0.25); });
        const double notes[] = {55, 59, 62};
        for (double n : notes) {
            Buf s = Glide(0.5, Hz(n + 5), Hz(n), kTriangle);
            Decay(s, 0.02, 0.18);
            Mix(b, s, 0, 0.25);
        }
        return b;
                         },
                         kTargetDb};
    e["g6.wav"] = Effect{"g6.wav",
                         [] {  // a shot bounces off a wall: a short rubbery tonk
        Buf b = Glide(0.1, 720, 480, kSine);
        Decay(b, 0.001, 0.025);
        Buf n = Noise(0.02);
        BandPass(n, Fixed(2000), 1.5);
        Decay(n, 0.0005, 0.003);
        Mix(b, n, 0, 0.4);
        return b;
                         },
                         kTargetDb - 2};
    return e;
}

bool WriteEffect(const std::string& wav_dir, const Effect& fx, unsigned seed)
{
    SeedRand(seed);  // each effect has its own fixed noise, whatever the order of building
    return WriteWav(wav_dir + "/" + fx.file, Finish(fx.make(), fx.level_db), kRate);
}

}  // namespace

std::vector<int> SoundEffectIds()
{
    std::vector<int> ids;
    for (const auto& [id, fx] : NumberedEffects())
        ids.push_back(id);
    return ids;
}

bool BuildSoundEffects(const std::string& dir)
{
    const std::string wav_dir = dir + "/wav";
    std::error_code ec;
    std::filesystem::create_directories(wav_dir, ec);
    if (ec) {
        std::fprintf(stderr, "cannot create %s: %s\n", wav_dir.c_str(), ec.message().c_str());
        return false;
    }
    for (const auto& [name, fx] : FixedEffects())
        if (!WriteEffect(wav_dir, fx, 1000 + unsigned(name[0]) * 7 + unsigned(name[1])))
            return false;
    for (const auto& [id, fx] : NumberedEffects())
        if (!WriteEffect(wav_dir, fx, 5000 + unsigned(id)))
            return false;
    return true;
}

// The sound list: per ball group and action, the effects to choose from at random.
// Action 2 belongs to face balls only (the others never move on the launcher); action 6 is
// never requested, so it stays empty.
std::string SoundListText()
{
    struct Group {
        const char* name;
        const char* actions[8];
    };
    const Group groups[] = {
        //           1 launcher  2 moves    3 shot    4 no group 5 burst      6     7 landed  8 hover/idle
        {"cball", {"[1]", "[]", "[2 3]", "[4]", "[5 6 7]", "[]", "[8]", "[9]"}},
        {"face1", {"[10]", "[11 12]", "[2 3]", "[13]", "[14 15]", "[]", "[8]", "[16]"}},
        {"face2", {"[20]", "[21 22]", "[2 3]", "[23]", "[24 25]", "[]", "[8]", "[26]"}},
        {"face3", {"[30]", "[31 32]", "[2 3]", "[33]", "[34 35]", "[]", "[8]", "[36]"}},
        {"face4", {"[40]", "[41 42]", "[2 3]", "[43]", "[44 45]", "[]", "[8]", "[46]"}},
        {"bonus3", {"[50]", "[]", "[51]", "[52]", "[53 54]", "[]", "[55]", "[56]"}},
        {"bonus4", {"[60]", "[]", "[61]", "[62]", "[63 64]", "[]", "[65]", "[66]"}},
        {"bonuses", {"[70]", "[]", "[71]", "[72]", "[73 74]", "[]", "[75]", "[76]"}},
    };
    std::string text = "// Sound list: ball group, action 1-8, sound ids (wav/N.wav)\n";
    for (const Group& g : groups) {
        text += std::string(g.name) + " = {\n";
        for (int a = 0; a < 8; ++a)
            text += "\ta" + std::to_string(a + 1) + "=" + g.actions[a] + "\n";
        text += "}\n";
    }
    return text;
}
