#pragma once
// An audio output for tests: nothing sounds. It records plays, drops, cuts, restarts, gains and
// the sequencer's calls, and runs on a clock the test moves by hand: a voice plays for the length
// of its samples, a MIDI track for the length the test gives it. Safe to call from two threads.

#include "platform/Audio.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class FakeAudio : public IAudio {
public:
    struct PlayRecord {
        int voice;
        bool program;  // on the shared program voice
        VoicePlay result;
        long long at_ms;
    };

    explicit FakeAudio(bool open = true);
    // Releases a blocked MidiOpen and waits until no other thread is inside this object.
    ~FakeAudio() override;

    // Opening resets every line to 65535, unmuted; closing forgets the voices and the track.
    void SetOpen(bool open);
    void Advance(long long ms);
    long long Now() const;

    // How long every track opened from now on plays before it ends (default 60 s).
    void SetMidiLength(long long ms);
    // While held, MidiOpen blocks (a sequencer stuck in a call) until released or this object ends.
    void HoldMidiOpen(bool hold);
    // Waits up to timeout_ms of real time until a MidiOpen is blocked by the hold.
    bool WaitMidiOpenHeld(int timeout_ms) const;
    void SetMidiPlayFails(bool fails);

    std::vector<PlayRecord> Plays() const;
    // "open <path>", "play", "close" in call order; failed opens read "open! <path>".
    std::vector<std::string> MidiCalls() const;
    int MidiStatusCalls() const;
    // Waits up to timeout_ms of real time until at least count sequencer calls were made.
    bool WaitMidiCalls(size_t count, int timeout_ms) const;
    // Waits up to timeout_ms of real time until the sequencer has been asked for its status
    // at least count times.
    bool WaitMidiStatusCalls(int count, int timeout_ms) const;
    std::string OpenTrack() const;

    int VoiceCount() const;
    // Last attenuation set on the voice (0 at creation); 1 for an unknown voice.
    int VoiceAttenuation(int voice) const;
    std::vector<unsigned char> VoiceData(int voice) const;
    int VoiceBits(int voice) const;
    bool Abandoned() const;
    bool LineMuted(AudioLine line) const;

    // Open always succeeds (the sound font is not read); Close is SetOpen(false).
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

private:
    struct Voice {
        std::vector<unsigned char> data;
        int bits = 0;
        long long length_ms = 0;
        long long started_at = -1;
        int attenuation = 0;
    };

    bool PlayingLocked(int voice) const;
    void NoteMidiCallLocked(const std::string& call);

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    bool m_open;
    bool m_abandoned = false;
    bool m_closing = false;
    int m_inside = 0;
    long long m_now = 0;
    int m_next_voice = 1;
    std::map<int, Voice> m_voices;
    int m_program_voice = -1;
    long long m_program_started_at = 0;
    std::vector<PlayRecord> m_plays;
    int m_line_volume[3];
    bool m_line_muted[3];

    long long m_midi_length = 60000;
    bool m_hold_midi_open = false;
    int m_midi_opens_held = 0;
    bool m_midi_play_fails = false;
    std::string m_track;
    bool m_track_open = false;
    long long m_track_started_at = -1;
    std::vector<std::string> m_midi_calls;
    int m_midi_status_calls = 0;
};
