#pragma once
// The audio output over SDL2_mixer: one mixer channel per voice, channel 0 for the program voice.
// MIDI plays through our own FluidSynth synthesiser, rendered into the mixer's music slot: one
// synthesiser and one sound font for the whole run, set up for a small soundtrack (see
// MidiSynthConfig). The wave line is the mixer's master volume for every channel, the
// synthesizer line the music volume; speakers scale both.

#include "platform/Audio.h"
#include "platform/MixerRest.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

struct Mix_Chunk;
struct _SDL_AudioStream;
typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_player_t fluid_player_t;

// How the synthesiser is set up, as read back from it.
struct MidiSynthConfig {
    int sample_rate = 0;  // frames per second it renders; resampled when the device has another
    int polyphony = 0;
    int cpu_cores = 0;
    bool reverb = false;
    bool chorus = false;
    bool dynamic_samples = false;  // samples are read when an instrument is first chosen
    int presets = 0;               // presets it was given, in every font loaded
};

// New settings for the synthesiser as the program sets it up, for the caller to delete; null
// when FluidSynth cannot make them.
fluid_settings_t* NewMidiSynthSettings();

class SdlAudio : public IAudio {
public:
    SdlAudio();  // touches no SDL: safe for static objects
    // Closes the device unless a thread was left inside it (Abandon).
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens SDL's audio subsystem and the mixer at 22050 Hz, 16-bit stereo.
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

    // Frames per second the device plays; 0 while closed.
    int DeviceRate() const;
    // Channels the device plays; 0 while closed.
    int DeviceChannels() const;
    // Bytes of converted samples the voice holds (its buffers' capacity), a mono effect once
    // while it rests and both channels' worth more while it plays; 0 for none.
    size_t VoiceBytes(int voice) const;
    // False while no synthesiser has been made (before the first MidiOpen).
    bool GetMidiSynthConfig(MidiSynthConfig* config);
    // Whether the device's thread rests because nothing has sounded for a while.
    bool Resting();
    // Frames the device has mixed since it opened; a resting device's period is not counted yet.
    size_t MixedFrames() const;
    // Keeps the open device's thread from resting while held: for a test that takes the device's
    // lock itself, which a resting thread holds.
    static void HoldRunning(bool hold);

private:
    struct Voice {
        // Over samples, or over playing for a voice held in one channel; none while it rests.
        Mix_Chunk* chunk = nullptr;
        // The device's rate and sample format; with one_channel only the left of each frame,
        // which the right repeats. Empty for a free slot.
        std::vector<unsigned char> samples;
        bool one_channel = false;
        std::vector<unsigned char> playing;  // both channels, while the voice may be playing
        double gain = 1.0;
    };

    Voice* Find(int voice);
    // PlayVoice and PlayOnProgramVoice, where the mixer's lock may be taken.
    VoicePlay StartVoice(int voice, bool restart);
    VoicePlay StartOnProgramVoice(int voice, bool cut);
    // The voice's chunk, made from its samples when it has none; null when that fails.
    Mix_Chunk* ChunkOf(Voice* v);
    // Lets go of the both-channel copies of voices that no channel plays any more.
    void DropSilentCopies();
    void ApplyLineGains();
    void MidiCloseLocked();
    // Makes the synthesiser with the presets the first track needs.
    bool MakeSynth(const std::string& midi);
    // Gives the synthesiser the presets of the font the track's program changes can choose and
    // it does not have yet, in a copy of the font with only those (SoundFontSubset); the whole
    // font when the track or the font cannot be read that way. On the music worker, which alone
    // loads fonts.
    bool LoadPresetsFor(const std::string& midi, const std::string& font);
    void ForgetFonts();
    void FreeSynth();
    // The mixer's music hook, on the audio thread: renders the track into the silent stream,
    // and rests there once nothing has sounded for a while.
    static void RenderMusic(void* self, unsigned char* stream, int length);
    // Renders the track into the stream; false when no music went into it.
    bool MixMusic(unsigned char* stream, int length);
    bool MusicSounds();

    std::atomic<bool> m_open{false};
    std::atomic<bool> m_abandoned{false};
    int m_device_rate = 0;
    unsigned short m_device_format = 0;
    int m_device_channels = 0;
    // Voices start through it: it takes the mixer's lock, which a resting device holds.
    MixerRest m_rest;
    std::atomic<size_t> m_mixed_frames{0};
    std::vector<Voice> m_voices;  // voice v plays on mixer channel v + 1
    int m_line_volume[3] = {kAudioMaxVolume, kAudioMaxVolume, kAudioMaxVolume};
    bool m_line_muted[3] = {false, false, false};

    std::string m_sound_font;
    double m_music_gain = 1.0;  // synthesizer line times speakers

    // Guards the synthesiser and the track: the music worker opens tracks, the audio thread
    // renders them, the window thread sets the volume.
    std::mutex m_music_lock;
    fluid_settings_t* m_fluid_settings = nullptr;
    fluid_synth_t* m_synth = nullptr;
    _SDL_AudioStream* m_music_stream = nullptr;  // synthesiser rate to device rate
    fluid_player_t* m_player = nullptr;
    bool m_music_started = false;
    std::vector<std::string> m_font_names;  // the copies loaded (SoundFontFiles names)
    std::set<int> m_font_programs;          // the programs they hold
    bool m_whole_font = false;
    std::shared_ptr<std::FILE> m_font_file;  // the font, opened for the first piece
};
