#pragma once
// Background music: a playlist of MIDI files under integer keys, played by a worker thread that
// owns the playlist and the sequencer. The window thread hands it commands through a queue; when
// a track ends the worker starts a random one.

#include "engine/OVolumeOut.h"
#include "platform/Audio.h"
#include "platform/Clock.h"

#include <memory>
#include <string>
#include <thread>

constexpr int kMusicRandomTrack = -999999;  // Play: any track of the playlist
constexpr int kMusicAllTracks = -1;         // RemoveTrack: every track

// How long the worker and its callers wait. The poll runs in real time; the two time-outs run on
// the clock, the platform's unless another is given, so a test can move them by hand.
struct MusicTiming {
    int poll_ms = 1000;          // the worker waits this long for a command, then looks whether the track ended
    int add_timeout_ms = 3000;   // AddTrack waits this long for the worker: longer than any sequencer call
    int quit_timeout_ms = 1000;  // ShutDown waits this long for the worker to end
    IClock* clock = nullptr;     // null: Platform().clock
};

class OMusic {
public:
    explicit OMusic(IAudio& audio, const MusicTiming& timing = MusicTiming());
    ~OMusic();
    OMusic(const OMusic&) = delete;
    OMusic& operator=(const OMusic&) = delete;

    // False when the file cannot be opened, or when the worker has not taken the track within the
    // add time-out; true once the track is in the playlist.
    bool AddTrack(int key, const std::string& path);
    // kMusicRandomTrack plays a random track; a key not in the playlist leaves the music silent.
    void Play(int key);
    void Stop();
    void RemoveTrack(int key);
    // 0..65535 on the synthesizer line; other values are ignored.
    void SetVolume(int volume);
    // Ends the worker (waiting the quit time-out at most) and gives the synthesizer line back the
    // volume read at construction. The destructor does the same; a second call does nothing.
    void ShutDown();
    // True once a shut-down gave up waiting: the worker is still inside the sequencer, and what
    // it uses must never be freed.
    bool WorkerLeftRunning() const { return m_left_running; }

    bool m_playing = false;
    OVolumeOut m_volume_out;
    int m_saved_volume;

    struct Shared;

private:
    IClock& Clock() const;

    IAudio& m_audio;
    MusicTiming m_timing;
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
    bool m_shut_down = false;
    bool m_left_running = false;
};

// The program's music object (engine/OAudioSystem.cpp).
extern OMusic g_music;
