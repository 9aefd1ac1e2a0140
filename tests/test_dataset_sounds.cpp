// Reads back the sounds, the sound list and the music of the built data set.

#include "DataKeys.h"
#include "engine/OConfig.h"
#include "engine/OSound.h"
#include "engine/WavFile.h"
#include "platform/fake/FakeAudio.h"
#include "platform/sdl/SdlAudio.h"
#include "tests/support/RealData.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Checks the audio in the data folder from two sides: small readers here parse the WAV and MIDI
// bytes directly, and the same files also go through OSound and an audio backend. The readers
// report layout faults as test failures and return a summary, and the tests then hold that summary
// to limits on length, level or key. The sound list is checked in both directions against the
// files in the wav folder. The tests share nothing but this path and read-only helpers, so they
// can run in any order.
const std::string kData = QV_TEST_DATA_DIR;

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    // A file that cannot be opened gives an empty vector, not an error, so callers check the size
    // before they index into the result.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t U32(const std::vector<uint8_t>& d, size_t at)
{
    // Little-endian, with no bounds check. Each byte is widened before its shift, because a top
    // byte of 0x80 or more shifted by 24 would not fit a signed int. Bytes 22 56 00 00 give
    // 0x5622, which is 22050.
    return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
}

uint16_t U16(const std::vector<uint8_t>& d, size_t at)
{
    return uint16_t(d[at] | d[at + 1] << 8);
}

std::vector<std::string> WavFilesIn(const std::string& folder)
{
    // Looks in this one folder and not below it, which lets the numbered subfolders be listed
    // separately. Directory order is unspecified, so the sort is what keeps the ids and the
    // failure output the same from run to run.
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file() && e.path().extension() == ".wav")
            out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The order matters: the sound list test treats indexes 1 to 4 as the faces.
const char* const kGroups[8] = {"cball", "face1", "face2", "face3", "face4", "bonus3", "bonus4", "bonuses"};

// ---- WAV files -------------------------------------------------------------------------

struct WavCheck {
    // These starting values are what a caller gets for a file too short to measure; the zero
    // length then fails the minimum duration too.
    double seconds = 0, loudness_db = -200, peak_db = -200;
    int first = 0, last = 0;
    int edge = 0;  // largest sample among the first and last 4
};

// Checks the canonical 44-byte layout that the sound loader relies on and measures the sound.
WavCheck CheckCanonicalWav(const std::string& path)
{
    SCOPED_TRACE(path);
    WavCheck r;
    std::vector<uint8_t> d = ReadBytes(path);
    // 44 header bytes plus one 16-bit sample. Past this check the sample vector cannot be empty,
    // which front() and back() below depend on.
    if (d.size() < 46) {
        ADD_FAILURE() << "too short";
        return r;
    }
    EXPECT_EQ(std::string(d.begin(), d.begin() + 4), "RIFF");
    // The RIFF size leaves out the 8 bytes of its own tag and length field.
    EXPECT_EQ(U32(d, 4), d.size() - 8);
    EXPECT_EQ(std::string(d.begin() + 8, d.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(U32(d, 16), 16u);
    EXPECT_EQ(U16(d, 20), 1) << "PCM";
    EXPECT_EQ(U16(d, 22), 1) << "mono";
    const uint32_t rate = U32(d, 24);
    EXPECT_EQ(rate, 22050u);
    EXPECT_EQ(U32(d, 28), rate * 2);
    EXPECT_EQ(U16(d, 32), 2);
    EXPECT_EQ(U16(d, 34), 16);
    EXPECT_EQ(std::string(d.begin() + 36, d.begin() + 40), "data");
    EXPECT_EQ(U32(d, 40), d.size() - 44) << "the samples must fill the file after the header";
    std::vector<int> s((d.size() - 44) / 2);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int16_t(U16(d, 44 + 2 * i));
    r.seconds = double(s.size()) / rate;
    r.first = std::abs(s.front());
    r.last = std::abs(s.back());
    // Walks inward from both ends at once. In a sound of fewer than 8 samples the two walks
    // overlap, and the second bound keeps the index from wrapping below zero.
    for (size_t i = 0; i < 4 && i < s.size(); ++i)
        r.edge = std::max({r.edge, std::abs(s[i]), std::abs(s[s.size() - 1 - i])});
    int peak = 0;
    for (int v : s)
        peak = std::max(peak, std::abs(v));
    // Pure silence is treated as a peak of 1, which gives about -90 dB instead of the logarithm of
    // zero.
    r.peak_db = 20 * std::log10(std::max(1, peak) / 32768.0);
    // A 50 ms window: 22050 / 20 gives 1102 samples.
    size_t w = rate / 20;
    double sum = 0, best = 0;
    // Keeps a running sum of squares over the last w samples, adding the newest and dropping the
    // one that leaves, and remembers the largest. The squares are whole numbers far below the
    // limit of a double's exact range, so the subtraction builds up no rounding error.
    for (size_t i = 0; i < s.size(); ++i) {
        sum += double(s[i]) * s[i];
        if (i >= w)
            sum -= double(s[i - w]) * s[i - w];
        best = std::max(best, sum);
    }
    // RMS of the loudest window. A sound shorter than the window is averaged over its own length;
    // at 0.02 s that is 441 samples, not 1102. The tiny addend keeps silence finite, at -240 dB.
    r.loudness_db = 20 * std::log10(std::sqrt(best / double(std::min(w, s.size()))) / 32768.0 + 1e-12);
    return r;
}

TEST(DatasetSounds, EveryWavIsCanonicalCleanAndLevelled)
{
    std::vector<std::string> effects = WavFilesIn(kData + "/wav");
    std::vector<std::string> voices;
    for (const char* f : {"/wav/1", "/wav/2", "/wav/3"}) {
        std::vector<std::string> v = WavFilesIn(kData + f);
        EXPECT_GE(v.size(), 3u) << f << " holds a few comments";
        voices.insert(voices.end(), v.begin(), v.end());
    }
    ASSERT_GE(effects.size(), 20u);
    // Each starts at the far end of the scale, so the first measured sound replaces both.
    double quietest = 0, loudest = -200;
    auto check = [&](const std::string& path, double min_s, double max_s) {
        WavCheck c = CheckCanonicalWav(path);
        SCOPED_TRACE(path);
        EXPECT_GE(c.seconds, min_s);
        EXPECT_LE(c.seconds, max_s);
        EXPECT_LE(std::max(c.first, c.last), 1) << "silence at both ends";
        EXPECT_LE(c.edge, 1638) << "the ends fade in and out, so they do not click";
        // 32767 comes out just under 0 dB and fails; the limit allows peaks up to about 32393.
        EXPECT_LE(c.peak_db, -0.1) << "no clipping";
        quietest = std::min(quietest, c.loudness_db);
        loudest = std::max(loudest, c.loudness_db);
    };
    for (const std::string& p : effects)
        check(p, 0.02, 1.0);
    for (const std::string& p : voices)
        check(p, 0.2, 2.0);
    // Levels are matched: the loudest 50 ms of every sound lie within a few dB of each other.
    EXPECT_GE(quietest, -21.0);
    EXPECT_LE(loudest, -12.0);
    // Narrower than the two limits above together: sounds at -20 and -13 dB each pass those, but
    // lie 7 dB apart and fail here.
    EXPECT_LE(loudest - quietest, 6.0);
}

std::vector<std::string> AllWavFiles()
{
    // Effects come first, then the three voice folders, each sorted. The tests number the sounds
    // by their place in this list.
    std::vector<std::string> all = WavFilesIn(kData + "/wav");
    for (const char* f : {"/wav/1", "/wav/2", "/wav/3"}) {
        std::vector<std::string> v = WavFilesIn(kData + f);
        all.insert(all.end(), v.begin(), v.end());
    }
    return all;
}

// Every sound goes through the program's own loader and gets a voice of its own.
TEST(DatasetSounds, EverySoundLoadsThroughTheSoundObject)
{
    // These names are not plain numbers, so the sound list test does not look for them; they are
    // required here by name.
    for (const char* f : {"/wav/i0.wav", "/wav/g5.wav", "/wav/g6.wav"})
        EXPECT_TRUE(fs::is_regular_file(kData + f)) << f;
    FakeAudio fake;
    OSound sound(fake);
    ASSERT_TRUE(sound.SetMode(nullptr, 1));
    int id = 0;
    for (const std::string& p : AllWavFiles()) {
        SCOPED_TRACE(p);
        std::vector<unsigned char> image;
        WavFormat format;
        std::string error;
        EXPECT_TRUE(ReadWavFile(p, &image, &format, &error)) << error;
        EXPECT_EQ(format.data_size + kWavHeaderSize, image.size()) << "nothing after the samples";
        // Ids count up from 1 with no gaps. The assertion stops the test before the voice pointer
        // is looked up for a sound that failed to load.
        ASSERT_TRUE(sound.Load(++id, p));
        ASSERT_TRUE(sound.m_sounds[id].m_sound_data != nullptr) << "the sound has a voice of its own";
        sound.Play(id, false);
    }
    // One play per file, so the number of recorded plays must equal the last id given out.
    EXPECT_EQ(fake.Plays().size(), size_t(id));
    for (const auto& play : fake.Plays())
        EXPECT_EQ(play.result, VoicePlay::Started);
}

// The real audio path with SDL's dummy driver: every sound plays to its end, mixed together,
// and the sequencer opens and starts every piece of music.
TEST(DatasetSounds, SoundsAndMusicPlayOnTheAudioDevice)
{
    // The final 0 leaves an existing value alone. This has to come before Open, since SDL reads
    // the variable when it starts its audio.
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // headless unless a driver was chosen
    SdlAudio audio;
    if (!audio.Open(DefaultSoundFont()))
        GTEST_SKIP() << "no audio device";
    {
        // The inner scope destroys the sound object, which works on this device, before the device
        // is closed at the end of the test.
        OSound sound(audio);
        ASSERT_TRUE(sound.SetMode(nullptr, 1));
        std::vector<int> voices;
        int id = 0;
        for (const std::string& p : AllWavFiles()) {
            ASSERT_TRUE(sound.Load(++id, p)) << p;
            // Started without waiting for the one before, which is what makes the sounds overlap.
            // The voice is kept so that its end can be polled.
            sound.Play(id, false);
            voices.push_back(sound.m_sounds[id].m_sound_data->m_voice);
        }
        // Every sound is a few seconds long at most; only a broken build waits a whole minute.
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        // Starts true so that the voices are polled at least once. Each round clears it and sets
        // it again if a voice is still playing; the loop ends on the first round that finds none,
        // or at the deadline.
        bool any = true;
        while (any && std::chrono::steady_clock::now() < end) {
            any = false;
            for (int v : voices)
                any = any || audio.IsVoicePlaying(v);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_FALSE(any) << "every sound ends";
    }
    // Takes every entry in the folder, whatever its extension, so a stray file that is not music
    // would fail here. Each piece is only started, not played through, and is closed before the
    // next one opens.
    for (const auto& e : fs::directory_iterator(kData + "/music")) {
        SCOPED_TRACE(e.path().string());
        ASSERT_TRUE(audio.MidiOpen(e.path().string()));
        ASSERT_TRUE(audio.MidiPlay());
        EXPECT_EQ(audio.MidiStatus(), MidiState::Playing);
        audio.MidiClose();
    }
    audio.Close();
}

// ---- the sound list --------------------------------------------------------------------

TEST(DatasetSounds, SoundListNamesExistingEffectsForEveryGroupAndAction)
{
    OConfig cfg;
    ASSERT_TRUE(real_data::ReadConfig("wav/sounds.cfg", QV_KEY_GAME, cfg));
    // Collects the ids of all groups, for the reverse check after the loops.
    std::set<int> listed;
    for (int g = 0; g < 8; ++g) {
        for (int a = 1; a <= 8; ++a) {
            const std::string key = std::string(kGroups[g]) + ".a" + std::to_string(a);
            SCOPED_TRACE(key);
            std::vector<int> ids = real_data::IntList(cfg, key);
            // Every action the game requests for this group has a sound: action 2 only for the
            // faces (the only balls that move on the launcher), action 6 is never requested.
            bool requested = a != 6 && (a != 2 || (g >= 1 && g <= 4));
            if (requested) {
                EXPECT_FALSE(ids.empty());
            } else {
                EXPECT_TRUE(ids.empty());
            }
            for (int id : ids) {
                EXPECT_GE(id, 1);
                EXPECT_LE(id, 999) << "0, 1005, 1006 and 5000 up belong to other sounds";
                EXPECT_TRUE(fs::is_regular_file(kData + "/wav/" + std::to_string(id) + ".wav")) << id;
                listed.insert(id);
            }
        }
    }
    // No numbered effect is left out of the list.
    for (const std::string& p : WavFilesIn(kData + "/wav")) {
        std::string stem = fs::path(p).stem().string();
        // Names such as i0 are skipped. With the range check above, this means a file with a
        // purely numeric name directly in wav has to be numbered from 1 to 999.
        if (std::all_of(stem.begin(), stem.end(), ::isdigit)) {
            EXPECT_TRUE(listed.count(std::stoi(stem))) << p;
        }
    }
}

// ---- music -----------------------------------------------------------------------------

struct MidiSummary {
    int tonic = -1;                            // pitch class of the key signature's tonic
    int last_bass = -1;                        // pitch class of the lowest note of the last chord
    std::vector<std::pair<long, int>> onsets;  // tick and key of every pitched note
    double seconds = 0;
    std::set<int> note_channels, program_channels;
    bool balanced = true;
};

// Walks every track of a Standard MIDI File, checking its chunks and events on the way.
MidiSummary ReadMidi(const std::string& path)
{
    SCOPED_TRACE(path);
    MidiSummary m;
    std::vector<uint8_t> d = ReadBytes(path);
    // MIDI files store numbers big-endian, unlike the WAV fields read by U32 and U16.
    auto be32 = [&](size_t at) {
        return uint32_t(d[at]) << 24 | uint32_t(d[at + 1]) << 16 | uint32_t(d[at + 2]) << 8 | d[at + 3];
    };
    auto be16 = [&](size_t at) { return uint16_t(d[at] << 8 | d[at + 1]); };
    if (d.size() < 14 || std::string(d.begin(), d.begin() + 4) != "MThd") {
        ADD_FAILURE() << "no header chunk";
        return m;
    }
    EXPECT_EQ(be32(4), 6u);
    EXPECT_EQ(be16(8), 1) << "format 1";
    const int tracks = be16(10), division = be16(12);
    EXPECT_GT(division, 0);
    EXPECT_LT(division, 0x8000) << "ticks per quarter, not SMPTE";
    EXPECT_GE(tracks, 4) << "meta, melody, harmony, bass and drums";
    std::vector<std::pair<long, uint32_t>> tempos;  // tick, microseconds per quarter
    long last_tick = 0;
    size_t pos = 14;
    int found = 0;
    // Each chunk needs 8 bytes for its tag and length. The next position comes from the declared
    // length, not from where the event walk stopped.
    while (pos + 8 <= d.size()) {
        EXPECT_EQ(std::string(d.begin() + long(pos), d.begin() + long(pos) + 4), "MTrk");
        const size_t end = pos + 8 + be32(pos + 4);
        if (end > d.size()) {
            ADD_FAILURE() << "track runs past the file";
            return m;
        }
        ++found;
        size_t i = pos + 8;
        long tick = 0;
        // Kept from event to event for running status, and reset for each track.
        uint8_t status = 0;
        bool ended = false;
        // Key 36 on channel index 9 is counted under 9 * 128 + 36 = 1188, so equal keys on
        // different channels stay apart.
        std::map<int, int> open;  // channel * 128 + key -> notes sounding
        // Reads 7 bits per byte while the high bit is set, and moves i past the number. Bytes 81
        // 48 give 1 * 128 + 72 = 200.
        auto varlen = [&]() {
            uint32_t v = 0;
            uint8_t b;
            do {
                b = d[i++];
                v = v << 7 | (b & 0x7F);
            } while ((b & 0x80) && i < end);
            return v;
        };
        while (i < end && !ended) {
            // Events store the time since the previous event, so the sum is the position within
            // the track.
            tick += long(varlen());
            uint8_t b = d[i];
            if (b == 0xFF) {
                uint8_t type = d[i + 1];
                i += 2;
                uint32_t len = varlen();
                if (type == 0x51 && len == 3)
                    tempos.push_back({tick, uint32_t(d[i]) << 16 | uint32_t(d[i + 1]) << 8 | d[i + 2]});
                if (type == 0x59 && len == 2) {
                    int sf = int8_t(d[i]);
                    // Each sharp moves the tonic up 7 semitones and each flat moves it down 7; the
                    // extra 12 brings C++'s negative remainder back into range. Three flats in
                    // minor: -21 % 12 is -9, plus 12 is 3, plus 9 is 12, which wraps to 0, or C. A
                    // later key signature replaces an earlier one.
                    m.tonic = ((sf * 7) % 12 + 12 + (d[i + 1] ? 9 : 0)) % 12;  // minor: a sixth up
                }
                if (type == 0x2F) {
                    ended = true;
                    EXPECT_EQ(i + len, end) << "end of track closes the chunk";
                }
                i += len;
                continue;
            }
            // Without the high bit, the byte is already the first data byte of an event that
            // repeats the last status, so i must stay where it is.
            if (b & 0x80) {
                status = b;
                ++i;
            }
            const int ch = status & 0x0F, kind = status & 0xF0;
            if (kind == 0x90 || kind == 0x80) {
                int key = d[i], vel = d[i + 1];
                i += 2;
                // A note-on with velocity 0 is a note-off, and falls through to the branch that
                // lowers the count.
                if (kind == 0x90 && vel > 0) {
                    ++open[ch * 128 + key];
                    m.note_channels.insert(ch);
                    // On the percussion channel the key selects a drum, not a pitch, so it must
                    // not be taken for the bass.
                    if (ch != 9)
                        m.onsets.push_back({tick, key});
                } else if (--open[ch * 128 + key] < 0) {
                    // A stop with no matching start. Notes that start and never stop are caught
                    // after the track.
                    m.balanced = false;
                }
            } else if (kind == 0xC0 || kind == 0xD0) {
                if (kind == 0xC0)
                    m.program_channels.insert(ch);
                i += 1;
            } else if (kind == 0xA0 || kind == 0xB0 || kind == 0xE0) {
                i += 2;
            } else {
                // Reached by system messages, or by a data byte before any status. The length of
                // such an event is not known here, so the walk cannot go on.
                ADD_FAILURE() << "unexpected status " << int(status);
                return m;
            }
        }
        EXPECT_TRUE(ended) << "every track ends with its end-of-track event";
        for (auto& [k, n] : open)
            if (n != 0)
                m.balanced = false;
        last_tick = std::max(last_tick, tick);
        pos = end;
    }
    EXPECT_EQ(found, tracks);
    if (!m.onsets.empty()) {
        // Latest tick first, and the lowest key first within a tick. From (480, 40), (960, 60) and
        // (960, 36) the front is (960, 36), pitch class 0. Only notes that start on the last tick
        // count, not a bass held from earlier.
        std::sort(m.onsets.begin(), m.onsets.end(), [](auto& a, auto& b) {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        });
        m.last_bass = m.onsets.front().second % 12;
    }
    // Length in seconds through the tempo map (120 per minute until the first tempo event).
    std::sort(tempos.begin(), tempos.end());
    long at = 0;
    uint32_t us = 500000;
    for (auto& [t, tempo] : tempos) {
        // Adds the stretch before this tempo change at the old tempo. With 480 ticks per quarter,
        // 960 ticks at 500000 microseconds make 1 second. Starting from a double keeps the product
        // from overflowing and the division from truncating.
        m.seconds += double(t - at) * us / division / 1e6;
        at = t;
        us = tempo;
    }
    // The stretch after the last tempo change runs to the end of the longest track, so silence
    // before its end event counts as well.
    m.seconds += double(last_tick - at) * us / division / 1e6;
    return m;
}

TEST(DatasetSounds, MusicIsAFewMinuteLongGeneralMidiPieces)
{
    std::vector<std::string> songs;
    for (const auto& e : fs::directory_iterator(kData + "/music"))
        if (e.path().extension() == ".mid")
            songs.push_back(e.path().string());
    EXPECT_GE(songs.size(), 3u);
    EXPECT_LE(songs.size(), 8u);
    for (const std::string& s : songs) {
        SCOPED_TRACE(s);
        MidiSummary m = ReadMidi(s);
        EXPECT_GE(m.seconds, 60.0);
        EXPECT_LE(m.seconds, 120.0);
        EXPECT_TRUE(m.balanced) << "every note that starts also stops";
        // Needed beside the next check: with neither a key signature nor a pitched note, both
        // values would be -1 and compare equal.
        EXPECT_GE(m.tonic, 0) << "a key signature";
        EXPECT_EQ(m.last_bass, m.tonic) << "the piece comes to rest on its tonic, ready for the next";
        EXPECT_TRUE(m.note_channels.count(9)) << "drums on the General MIDI percussion channel";
        EXPECT_GE(m.note_channels.size(), 4u) << "melody, harmony, bass and drums";
        for (int ch : m.note_channels) {
            if (ch != 9) {
                // Only the presence of a program change is checked, not that it comes before the
                // channel's first note.
                EXPECT_TRUE(m.program_channels.count(ch)) << "channel " << ch << " picks its instrument";
            }
        }
    }
}

// A second build's bytes are compared, for the whole data folder, by the determinism test of
// test_dataset_pictures.

}  // namespace
