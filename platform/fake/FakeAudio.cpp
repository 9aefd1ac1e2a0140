/*
 * Keeps voices, a shared program slot, three output lines and one MIDI track in memory, and works
 * out what is playing by comparing start times with a clock that only Advance moves. CreateVoice
 * hands out the ids that the play calls take, and each play attempt is recorded with its outcome.
 * One mutex guards the whole state; the condition variable wakes threads waiting for a MIDI call,
 * a status query, the release of a held open or destruction.
 */
#include "platform/fake/FakeAudio.h"

#include <chrono>

namespace {

// The enum value is the array index, so the AudioLine values have to stay within 0 to 2.
int LineIndex(AudioLine line)
{
    return static_cast<int>(line);
}

}  // namespace

FakeAudio::FakeAudio(bool open) : m_open(false)
{
    SetOpen(open);
}

FakeAudio::~FakeAudio()
{
    // m_closing lets a held MidiOpen pass its wait, and m_inside falls to 0 only once that call
    // has finished with the members. Without this wait the mutex could be destroyed under a thread
    // still in MidiOpen; other methods are not counted.
    std::unique_lock<std::mutex> lk(m_lock);
    m_closing = true;
    m_changed.notify_all();
    m_changed.wait(lk, [this] { return m_inside == 0; });
}

void FakeAudio::SetOpen(bool open)
{
    std::lock_guard<std::mutex> lk(m_lock);
    m_open = open;
    // m_next_voice is not reset, so ids from before a close never match a voice created later. The
    // clock and the recorded calls survive too.
    m_voices.clear();
    m_program_voice = -1;
    m_track.clear();
    m_track_open = false;
    for (int i = 0; i < 3; ++i) {
        m_line_volume[i] = kAudioMaxVolume;
        m_line_muted[i] = false;
    }
}

bool FakeAudio::Open(const std::string&)
{
    // An output that is already open keeps its voices, volumes and track.
    if (!IsOpen())
        SetOpen(true);
    return true;
}

void FakeAudio::Close()
{
    SetOpen(false);
}

void FakeAudio::Advance(long long ms)
{
    std::lock_guard<std::mutex> lk(m_lock);
    m_now += ms;
}

long long FakeAudio::Now() const
{
    std::lock_guard<std::mutex> lk(m_lock);
    return m_now;
}

void FakeAudio::SetMidiLength(long long ms)
{
    std::lock_guard<std::mutex> lk(m_lock);
    m_midi_length = ms;
}

void FakeAudio::HoldMidiOpen(bool hold)
{
    std::lock_guard<std::mutex> lk(m_lock);
    m_hold_midi_open = hold;
    m_changed.notify_all();
}

bool FakeAudio::WaitMidiOpenHeld(int timeout_ms) const
{
    std::unique_lock<std::mutex> lk(m_lock);
    return m_changed.wait_for(lk, std::chrono::milliseconds(timeout_ms), [&] { return m_midi_opens_held > 0; });
}

void FakeAudio::SetMidiPlayFails(bool fails)
{
    std::lock_guard<std::mutex> lk(m_lock);
    m_midi_play_fails = fails;
}

std::vector<FakeAudio::PlayRecord> FakeAudio::Plays() const
{
    std::lock_guard<std::mutex> lk(m_lock);
    return m_plays;
}

std::vector<std::string> FakeAudio::MidiCalls() const
{
    std::lock_guard<std::mutex> lk(m_lock);
    return m_midi_calls;
}

int FakeAudio::MidiStatusCalls() const
{
    std::lock_guard<std::mutex> lk(m_lock);
    return m_midi_status_calls;
}

bool FakeAudio::WaitMidiCalls(size_t count, int timeout_ms) const
{
    std::unique_lock<std::mutex> lk(m_lock);
    // The condition is tested before sleeping, so a count already reached returns at once.
    return m_changed.wait_for(lk, std::chrono::milliseconds(timeout_ms),
                              [&] { return m_midi_calls.size() >= count; });
}

bool FakeAudio::WaitMidiStatusCalls(int count, int timeout_ms) const
{
    std::unique_lock<std::mutex> lk(m_lock);
    return m_changed.wait_for(lk, std::chrono::milliseconds(timeout_ms),
                              [&] { return m_midi_status_calls >= count; });
}

std::string FakeAudio::OpenTrack() const
{
    std::lock_guard<std::mutex> lk(m_lock);
    return m_track_open ? m_track : std::string();
}

int FakeAudio::VoiceCount() const
{
    std::lock_guard<std::mutex> lk(m_lock);
    return static_cast<int>(m_voices.size());
}

int FakeAudio::VoiceAttenuation(int voice) const
{
    std::lock_guard<std::mutex> lk(m_lock);
    auto it = m_voices.find(voice);
    // 1 lies outside the range -10000 to 0 that SetVoiceAttenuation accepts, so it cannot be
    // mistaken for a real setting.
    return it == m_voices.end() ? 1 : it->second.attenuation;
}

std::vector<unsigned char> FakeAudio::VoiceData(int voice) const
{
    std::lock_guard<std::mutex> lk(m_lock);
    auto it = m_voices.find(voice);
    return it == m_voices.end() ? std::vector<unsigned char>() : it->second.data;
}

int FakeAudio::VoiceBits(int voice) const
{
    std::lock_guard<std::mutex> lk(m_lock);
    auto it = m_voices.find(voice);
    return it == m_voices.end() ? 0 : it->second.bits;
}

bool FakeAudio::Abandoned() const
{
    std::lock_guard<std::mutex> lk(m_lock);
    return m_abandoned;
}

bool FakeAudio::LineMuted(AudioLine line) const
{
    std::lock_guard<std::mutex> lk(m_lock);
    return m_line_muted[LineIndex(line)];
}

bool FakeAudio::IsOpen() const
{
    std::lock_guard<std::mutex> lk(m_lock);
    return m_open;
}

int FakeAudio::CreateVoice(const AudioPcm& pcm)
{
    std::lock_guard<std::mutex> lk(m_lock);
    if (!m_open || !pcm.data || pcm.size == 0 || pcm.rate <= 0 || pcm.channels < 1 || pcm.channels > 2 ||
        (pcm.bits != 8 && pcm.bits != 16))
        return -1;
    const size_t frame = static_cast<size_t>(pcm.channels * pcm.bits / 8);
    Voice v;
    v.data.assign(pcm.data, pcm.data + pcm.size);
    v.bits = pcm.bits;
    // Whole frames divided by the rate: 88200 bytes of 16-bit stereo are 22050 frames, which at
    // 44100 Hz last 500 ms. The division rounds down, so very short samples get 1 ms and count as
    // playing until the clock moves.
    v.length_ms = static_cast<long long>((pcm.size / frame) * 1000 / static_cast<size_t>(pcm.rate));
    if (v.length_ms < 1)
        v.length_ms = 1;
    const int id = m_next_voice++;
    m_voices.emplace(id, std::move(v));
    return id;
}

void FakeAudio::DestroyVoice(int voice)
{
    std::lock_guard<std::mutex> lk(m_lock);
    m_voices.erase(voice);
    // Frees the program slot, so the next program play starts instead of being dropped.
    if (m_program_voice == voice)
        m_program_voice = -1;
}

// Callers must hold m_lock, which is not recursive. The end is exclusive: a 500 ms voice started
// at 1000 plays at 1499 and no longer at 1500. A start of -1 means never played.
bool FakeAudio::PlayingLocked(int voice) const
{
    auto it = m_voices.find(voice);
    return it != m_voices.end() && it->second.started_at >= 0 &&
           m_now < it->second.started_at + it->second.length_ms;
}

VoicePlay FakeAudio::PlayVoice(int voice, bool restart)
{
    std::lock_guard<std::mutex> lk(m_lock);
    auto it = m_voices.find(voice);
    VoicePlay result = VoicePlay::Failed;
    if (m_open && it != m_voices.end()) {
        const bool playing = PlayingLocked(voice);
        if (playing && !restart) {
            result = VoicePlay::Continued;
        } else {
            result = playing ? VoicePlay::Restarted : VoicePlay::Started;
            it->second.started_at = m_now;
        }
    }
    // Failed plays are recorded as well.
    m_plays.push_back({voice, false, result, m_now});
    return result;
}

// The slot keeps its own start time and leaves the voice's started_at alone, so IsVoicePlaying
// does not report program plays. With a 500 ms voice started at 0, a play at 200 is Dropped, or
// Cut when cut is set; at 500 it is Started.
VoicePlay FakeAudio::PlayOnProgramVoice(int voice, bool cut)
{
    std::lock_guard<std::mutex> lk(m_lock);
    auto it = m_voices.find(voice);
    VoicePlay result = VoicePlay::Failed;
    if (m_open && it != m_voices.end()) {
        bool busy = false;
        if (m_program_voice >= 0) {
            auto cur = m_voices.find(m_program_voice);
            busy = cur != m_voices.end() && m_now < m_program_started_at + cur->second.length_ms;
        }
        if (busy && !cut) {
            result = VoicePlay::Dropped;
        } else {
            result = busy ? VoicePlay::Cut : VoicePlay::Started;
            m_program_voice = voice;
            m_program_started_at = m_now;
        }
    }
    m_plays.push_back({voice, true, result, m_now});
    return result;
}

bool FakeAudio::IsVoicePlaying(int voice)
{
    std::lock_guard<std::mutex> lk(m_lock);
    return PlayingLocked(voice);
}

void FakeAudio::SetVoiceAttenuation(int voice, int hundredths_db)
{
    std::lock_guard<std::mutex> lk(m_lock);
    auto it = m_voices.find(voice);
    if (it != m_voices.end() && hundredths_db >= -10000 && hundredths_db <= 0)
        it->second.attenuation = hundredths_db;
}

int FakeAudio::GetLineVolume(AudioLine line)
{
    std::lock_guard<std::mutex> lk(m_lock);
    return m_open ? m_line_volume[LineIndex(line)] : -1;
}

bool FakeAudio::SetLineVolume(AudioLine line, int volume)
{
    std::lock_guard<std::mutex> lk(m_lock);
    if (!m_open || volume < 0 || volume > kAudioMaxVolume)
        return false;
    m_line_volume[LineIndex(line)] = volume;
    return true;
}

bool FakeAudio::SetLineMute(AudioLine line, bool mute)
{
    std::lock_guard<std::mutex> lk(m_lock);
    if (!m_open)
        return false;
    m_line_muted[LineIndex(line)] = mute;
    return true;
}

void FakeAudio::NoteMidiCallLocked(const std::string& call)
{
    m_midi_calls.push_back(call);
    m_changed.notify_all();
}

bool FakeAudio::MidiOpen(const std::string& path)
{
    std::unique_lock<std::mutex> lk(m_lock);
    // Counted before the first point that gives up the lock, so the destructor sees this call.
    ++m_inside;
    if (m_hold_midi_open) {
        ++m_midi_opens_held;
        m_changed.notify_all();
        m_changed.wait(lk, [this] { return !m_hold_midi_open || m_closing; });
        --m_midi_opens_held;
    }
    // The file check runs without the lock so that other threads can go on meanwhile. m_open is
    // read only afterwards, so a close during the hold or the check makes the open fail.
    lk.unlock();
    const bool midi = IsMidiFile(path);
    lk.lock();
    const bool ok = m_open && midi;
    NoteMidiCallLocked((ok ? "open " : "open! ") + path);
    // A failed open also drops the track that was open before.
    m_track = ok ? path : std::string();
    m_track_open = ok;
    m_track_started_at = -1;
    --m_inside;
    m_changed.notify_all();
    return ok;
}

bool FakeAudio::MidiPlay()
{
    std::lock_guard<std::mutex> lk(m_lock);
    // Logged before the checks, so failed plays appear in the list too.
    NoteMidiCallLocked("play");
    if (!m_track_open || m_midi_play_fails)
        return false;
    m_track_started_at = m_now;
    return true;
}

void FakeAudio::MidiClose()
{
    std::lock_guard<std::mutex> lk(m_lock);
    NoteMidiCallLocked("close");
    m_track_open = false;
    m_track.clear();
}

MidiState FakeAudio::MidiStatus()
{
    std::lock_guard<std::mutex> lk(m_lock);
    ++m_midi_status_calls;
    m_changed.notify_all();
    if (!m_track_open)
        return MidiState::Closed;
    // An opened track that has not been played has start -1 and reads as Stopped, as does one
    // whose length has run out.
    if (m_track_started_at >= 0 && m_now < m_track_started_at + m_midi_length)
        return MidiState::Playing;
    return MidiState::Stopped;
}

void FakeAudio::Abandon()
{
    std::lock_guard<std::mutex> lk(m_lock);
    m_abandoned = true;
}
