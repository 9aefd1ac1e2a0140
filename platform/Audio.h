#pragma once
// The audio output under the engine: voices for sound effects, the one program voice, the
// volume lines of our own mixer and a MIDI sequencer. Two implementations: SdlAudio (SDL2_mixer,
// FluidSynth for MIDI) and FakeAudio (tests).

#include <cstddef>
#include <string>

// PCM samples as WAV files carry them: unsigned 8-bit or signed 16-bit little-endian, interleaved.
struct AudioPcm {
    int channels = 0;                     // 1 or 2
    int bits = 0;                         // 8 or 16
    int rate = 0;                         // frames per second
    const unsigned char* data = nullptr;  // not owned; copied by CreateVoice
    size_t size = 0;                      // bytes
};

// Lines of our own mixer. Volumes run from 0 to 65535 and are applied as linear gains:
// Wave scales every sound effect, Synth the music, Speakers both.
enum class AudioLine { Wave = 0, Synth = 1, Speakers = 2 };

constexpr int kAudioMaxVolume = 65535;

// What a play request did.
enum class VoicePlay {
    Started,    // was silent, now plays from the start
    Continued,  // was playing and goes on undisturbed
    Restarted,  // was playing and starts over
    Dropped,    // the program voice was busy; the new sound is not played
    Cut,        // the program voice was busy; the playing sound stopped and the new one plays
    Failed      // unknown voice or device closed
};

enum class MidiState { Closed, Playing, Stopped };

class IAudio {
public:
    virtual ~IAudio() = default;

    // Opens the output; the sound font is used for MIDI, and an empty or missing one leaves the
    // music silent. False when there is no audio output: then everything stays silent.
    virtual bool Open(const std::string& sound_font) = 0;
    // Frees every voice and the track and closes the output; nothing after Abandon.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    // A voice holds one sound's samples and has its own channel and gain. -1 when the device is
    // closed or the data cannot be used. Voices are made and played on the window thread only.
    virtual int CreateVoice(const AudioPcm& pcm) = 0;
    virtual void DestroyVoice(int voice) = 0;
    // Plays a voice on its own channel: a playing voice goes on unless restart is set.
    virtual VoicePlay PlayVoice(int voice, bool restart) = 0;
    // Plays a voice on the one channel shared by the whole program: while that channel is busy
    // the new sound is dropped, or with cut the playing sound is stopped for it.
    virtual VoicePlay PlayOnProgramVoice(int voice, bool cut) = 0;
    virtual bool IsVoicePlaying(int voice) = 0;
    // Attenuation of the voice's own channel in hundredths of a decibel, -10000..0; other values
    // are ignored.
    virtual void SetVoiceAttenuation(int voice, int hundredths_db) = 0;

    // -1 while the device is closed.
    virtual int GetLineVolume(AudioLine line) = 0;
    // False (and nothing changes) while closed or when the volume is outside 0..65535.
    virtual bool SetLineVolume(AudioLine line, int volume) = 0;
    virtual bool SetLineMute(AudioLine line, bool mute) = 0;

    // The sequencer: one MIDI file at a time. Called from the music worker thread.
    // MidiOpen fails for a file that does not start with "MThd".
    virtual bool MidiOpen(const std::string& path) = 0;
    virtual bool MidiPlay() = 0;
    virtual void MidiClose() = 0;
    virtual MidiState MidiStatus() = 0;

    // Another thread may still be inside the sequencer: from now on the device is never closed.
    virtual void Abandon() = 0;
    // The calling thread, which used the sequencer, is about to end: frees what the library
    // keeps for it.
    virtual void ThreadEnds() {}
};

// True when the file exists and begins with the Standard MIDI File tag "MThd".
bool IsMidiFile(const std::string& path);

// The General MIDI sound font: $QV_SOUNDFONT when set, else Debian's default GM font
// (timgm6mb-soundfont), else an empty string.
std::string DefaultSoundFont();
