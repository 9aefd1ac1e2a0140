// The real sounds, music and enciphered texts of the data set through the program's own
// loaders: OSound and OMusic on the fake audio output, the folders as the program lists them,
// the enciphered files with the build's keys and OConfig.
#include "DataKeys.h"
#include "engine/EncipheredFile.h"
#include "engine/OConfig.h"
#include "engine/OMusic.h"
#include "engine/OSound.h"
#include "engine/Random.h"
#include "platform/fake/FakeAudio.h"
#include "platform/AudioFolder.h"
#include "tests/support/AudioFiles.h"
#include "tests/support/RealData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using real_data::DataPath;

namespace {

// Every sound of the data set: the effects in wav/ and the voice comments in wav/1..3.
std::vector<std::string> AllSoundPaths()
{
    std::vector<std::string> paths;
    for (const std::string folder : {"wav", "wav/1", "wav/2", "wav/3"}) {
        const auto names = ListAudioFiles(DataPath(folder), ".wav");
        EXPECT_FALSE(names.empty()) << folder;
        for (const auto& n : names)
            paths.push_back(DataPath(folder + "/" + n));
    }
    return paths;
}

}  // namespace

TEST(IntegrationAudio, EverySoundLoadsAndPlaysItsOwnSamplesInBothModes)
{
    const auto paths = AllSoundPaths();
    ASSERT_GE(paths.size(), 70u);
    for (int mode : {0, 1}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        FakeAudio fake;
        OSound sound(fake);
        ASSERT_TRUE(sound.SetMode(nullptr, mode));
        for (size_t id = 0; id < paths.size(); ++id) {
            ASSERT_TRUE(sound.Load(int(id), paths[id])) << paths[id];
            sound.Play(int(id), false);
            const auto plays = fake.Plays();
            ASSERT_EQ(plays.size(), id + 1) << paths[id];
            EXPECT_EQ(plays.back().result, VoicePlay::Started) << paths[id];
            EXPECT_EQ(plays.back().program, mode == 0) << paths[id];
            // The device gets the file's samples: everything after the 44-byte header.
            const auto file = ReadFileBytes(paths[id]);
            const std::vector<unsigned char> samples(file.begin() + 44, file.end());
            EXPECT_EQ(fake.VoiceData(plays.back().voice), samples) << paths[id];
            EXPECT_EQ(fake.VoiceBits(plays.back().voice), 16) << paths[id];
            fake.Advance(5000);  // let it end before the next one
        }
        // The click sound of the screens is id 0 from "wav/i0.wav".
        EXPECT_TRUE(sound.Load(0, DataPath("wav/i0.wav")));
    }
}

TEST(IntegrationAudio, MusicFolderBuildsAPlaylistOfTracksTheSequencerAccepts)
{
    const std::string folder = DataPath("music/");
    const auto names = ListAudioFiles(folder, ".mid");
    ASSERT_GE(names.size(), 5u);
    // A file that is not MIDI is refused by the same check, so the accepts below mean something.
    FakeAudio fake;
    EXPECT_FALSE(fake.MidiOpen(DataPath("wav/i0.wav")));
    {
        OMusic music(fake, MusicTiming{40});
        music.Stop();
        music.RemoveTrack(kMusicAllTracks);
        for (size_t k = 0; k < names.size(); ++k)
            ASSERT_TRUE(music.AddTrack(int(k), folder + names[k])) << names[k];
        for (size_t k = 0; k < names.size(); ++k) {
            const size_t before = fake.MidiCalls().size();
            music.Play(int(k));
            ASSERT_TRUE(fake.WaitMidiCalls(before + 3, 3000)) << names[k];
            const auto calls = fake.MidiCalls();
            EXPECT_EQ(calls[before + 1], "open " + folder + names[k]);
            EXPECT_EQ(calls[before + 2], "play");
        }
        // A random track: one of the folder's.
        const size_t before = fake.MidiCalls().size();
        music.Play(kMusicRandomTrack);
        ASSERT_TRUE(fake.WaitMidiCalls(before + 3, 3000));
        const std::string open = fake.MidiCalls()[before + 1];
        ASSERT_EQ(open.rfind("open " + folder, 0), 0u) << open;
        const std::string name = open.substr(5 + folder.size());
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << open;
    }
}

TEST(IntegrationAudio, EncipheredTextsReadWithTheBuildKeysAndSurviveTheWriter)
{
    const struct {
        const char* file;
        const char* key;
        bool config;
    } files[] = {
        {"qorvanet.cfg", QV_KEY_GAME, true},
        {"wav/sounds.cfg", QV_KEY_GAME, true},
        {"qorvanet.hhh", QV_KEY_HELP, false},
    };
    const std::string temp = MakeTempFolder();
    ASSERT_FALSE(temp.empty());
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        const int key_length = int(std::strlen(f.key));
        std::string text;
        ASSERT_TRUE(ReadEncipheredFile(DataPath(f.file).c_str(), text, f.key, key_length));
        ASSERT_GT(text.size(), 100u);
        // Written back the way the program saves its files, it reads back the same.
        const std::string copy = temp + "/copy";
        SeedRand(3);
        ASSERT_TRUE(WriteEncipheredFile(copy.c_str(), text, f.key, key_length));
        std::string again;
        ASSERT_TRUE(ReadEncipheredFile(copy.c_str(), again, f.key, key_length));
        EXPECT_EQ(again, text);
        if (!f.config)
            continue;
        // Configuration text parses whole, and the writer's text of it parses to the same map.
        OConfig cfg;
        ASSERT_EQ(cfg.LoadFromString(text), 0);
        ASSERT_GT(cfg.m_values.size(), 5u);
        OConfig reread;
        ASSERT_EQ(reread.LoadFromString(cfg.ToText()), 0);
        EXPECT_EQ(reread.m_values, cfg.m_values);
    }
    std::filesystem::remove_all(temp);
}
