// The spoken comments: a few short words per folder, spoken by espeak-ng at build time and
// then trimmed, faded and levelled like every other sound. espeak-ng gives the same samples
// for the same text and settings, so the build stays repeatable.

#include "tools/databuild/sounds/Sounds.h"
#include "tools/databuild/sounds/Synth.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace snd;

namespace {

struct Line {
    const char* file;
    const char* words;
};

// A bright, friendly voice, a little quicker than normal speech so a comment never lags the game.
const char* const kVoice = "en-us+f4";
const char* const kSpeed = "165";
const char* const kPitch = "68";

constexpr int kEspeakMissing = 127;

// Runs espeak-ng without a shell (the words are passed as one argument). Returns its exit
// status, kEspeakMissing when it could not be started.
int Speak(const std::string& words, const std::string& out_path)
{
    pid_t pid = fork();
    if (pid < 0)
        return kEspeakMissing;
    if (pid == 0) {
        const char* argv[] = {"espeak-ng", "-v", kVoice,           "-s",          kSpeed, "-p",
                              kPitch,      "-w", out_path.c_str(), words.c_str(), nullptr};
        execvp(argv[0], const_cast<char* const*>(argv));
        _exit(kEspeakMissing);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Cuts the silence espeak-ng leaves around the words (keeping a few milliseconds of room).
Buf Trimmed(const std::vector<int16_t>& pcm)
{
    const int threshold = 300;
    size_t first = 0, last = pcm.size();
    while (first < pcm.size() && std::abs(int(pcm[first])) < threshold)
        ++first;
    while (last > first && std::abs(int(pcm[last - 1])) < threshold)
        --last;
    size_t pad = size_t(Samples(0.01));
    first = first > pad ? first - pad : 0;
    last = std::min(pcm.size(), last + pad);
    Buf b;
    for (size_t i = first; i < last; ++i)
        b.push_back(float(pcm[i] / 32768.0));
    return b;
}

bool SpeakInto(const std::string& folder, const Line& line)
{
    const std::string raw = folder + "/.espeak.tmp";
    int rc = Speak(line.words, raw);
    if (rc == kEspeakMissing) {
        std::fprintf(stderr, "espeak-ng could not be run: it speaks the voice comments of the data set.\n"
                             "Install it (scripts/deps.sh lists it) and build again.\n");
        return false;
    }
    std::vector<int16_t> pcm;
    int rate = 0;
    bool ok = rc == 0 && ReadWavPcm(raw, pcm, rate) && rate == kRate && !pcm.empty();
    std::error_code ec;
    std::filesystem::remove(raw, ec);
    if (!ok) {
        std::fprintf(stderr, "espeak-ng failed to speak \"%s\" (exit %d, or not 16-bit mono at %d Hz)\n",
                     line.words, rc, kRate);
        return false;
    }
    return WriteWav(folder + "/" + line.file, Finish(Trimmed(pcm)), kRate);
}

}  // namespace

bool BuildVoices(const std::string& dir)
{
    // wav/1: praise for a normal group; wav/2: a shot that removed nothing; wav/3: a big score.
    const std::vector<Line> folders[3] = {
        {{"nice.wav", "Nice!"},
         {"good.wav", "Good one!"},
         {"welldone.wav", "Well done!"},
         {"greatshot.wav", "Great shot!"},
         {"yes.wav", "Yes!"}},
        {{"oops.wav", "Oops!"},
         {"missed.wav", "Missed!"},
         {"ohno.wav", "Oh no!"},
         {"tryagain.wav", "Try again!"}},
        {{"excellent.wav", "Excellent!"},
         {"fantastic.wav", "Fantastic!"},
         {"wow.wav", "Wow!"},
         {"amazing.wav", "Amazing!"},
         {"super.wav", "Super!"}},
    };
    for (int f = 0; f < 3; ++f) {
        const std::string folder = dir + "/wav/" + std::to_string(f + 1);
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            std::fprintf(stderr, "cannot create %s: %s\n", folder.c_str(), ec.message().c_str());
            return false;
        }
        for (const Line& line : folders[f])
            if (!SpeakInto(folder, line))
                return false;
    }
    return true;
}
