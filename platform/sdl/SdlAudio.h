#pragma once
// The audio output over SDL2_mixer: one mixer channel per voice, channel 0 for the program voice,
// MIDI through FluidSynth with a General MIDI sound font. The wave line is the mixer's master
// volume for every channel, the synthesizer line the music volume; speakers scale both.

#include "platform/Audio.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

class SdlAudio : public IAudio {
public:
    SdlAudio();  // touches no SDL: safe for static objects
    // Closes the device unless a thread was left inside it (Abandon).
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens SDL's audio subsystem and the mixer at 44100 Hz, 16-bit stereo.
    bool Open(const std::string& sound_font) override;
    void Close() override;

    bool IsOpen() const override;
    int CreateVoice(const AudioPcm& pcm) override;
    void DestroyVoice(int voice) override;
    VoicePlay PlayVoice(int voice, bool restart) override;
    VoicePlay PlayOnProgramVoice(int voice, bool cut) override;
    bool IsVoicePlaying(int voice) override;
    void SetVoiceAttenuation(int voice, int hundredths_db) override;
    int GetLineVolume(AudioLine line) override;
    bool SetLineVolume(AudioLine line, int volume) override;
    bool SetLineMute(AudioLine line, bool mute) override;
    bool MidiOpen(const std::string& path) override;
    bool MidiPlay() override;
    void MidiClose() override;
    MidiState MidiStatus() override;
    void Abandon() override;
    void ThreadEnds() override;

private:
    struct Voice {
        Mix_Chunk* chunk = nullptr;
        std::vector<unsigned char> samples;  // device format; the chunk points into it
        double gain = 1.0;
    };

    Voice* Find(int voice);
    void ApplyLineGains();
    void MidiCloseLocked();

    std::atomic<bool> m_open{false};
    std::atomic<bool> m_abandoned{false};
    int m_device_rate = 0;
    unsigned short m_device_format = 0;
    int m_device_channels = 0;
    std::vector<Voice> m_voices;  // voice v plays on mixer channel v + 1
    int m_line_volume[3] = {kAudioMaxVolume, kAudioMaxVolume, kAudioMaxVolume};
    bool m_line_muted[3] = {false, false, false};

    // Guards the track; the music worker loads MIDI files while the window thread plays sounds.
    std::mutex m_music_lock;
    Mix_Music* m_music = nullptr;
    bool m_music_started = false;
};
