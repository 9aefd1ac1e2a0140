#include "engine/OMusic.h"

#include "engine/Random.h"
#include "platform/Platform.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <iterator>
#include <map>
#include <mutex>
#include <system_error>

namespace {

enum class CommandKind { Play, Stop, Remove, Add };

struct Command {
    CommandKind kind;
    int key;
    std::string path;
    unsigned long long seq;
};

// The longest nap between two looks at the clock while a time-out runs, so that a clock moved by
// hand is seen soon.
constexpr int kClockLookMs = 10;

// Waits on cv until done() holds or timeout_ms have passed on the clock; false on time-out.
template <class Done>
bool WaitOnClock(std::condition_variable& cv, std::unique_lock<std::mutex>& lk, IClock& clock, int timeout_ms,
                 Done done)
{
    const uint32_t timeout = static_cast<uint32_t>(std::max(timeout_ms, 0));
    const uint32_t start = clock.NowMs();
    while (!done()) {
        const uint32_t waited = clock.NowMs() - start;
        if (waited >= timeout)
            return false;
        cv.wait_for(lk, std::chrono::milliseconds(std::min<uint32_t>(timeout - waited, kClockLookMs)));
    }
    return true;
}

}  // namespace

// Everything the window thread and the worker share. The worker holds its own reference, so a
// worker left behind at shut-down never touches freed memory.
struct OMusic::Shared {
    std::mutex lock;
    std::condition_variable wake;      // the worker waits here for commands
    std::condition_variable answered;  // the window thread waits here for acknowledgements
    std::deque<Command> queue;
    unsigned long long next_seq = 0;
    unsigned long long acked_seq = 0;  // the last add the worker took
    bool auto_next = true;
    bool quit = false;
    bool finished = false;
    bool abandoned = false;  // shut-down gave up waiting: the worker must not touch the device
    bool in_call = false;    // the worker is inside a sequencer call
};

namespace {

// Marks the worker as inside a sequencer call, unless it must not make one any more.
bool EnterCall(OMusic::Shared& s, bool quitting_call)
{
    std::lock_guard<std::mutex> lk(s.lock);
    if (s.abandoned || (s.quit && !quitting_call))
        return false;
    s.in_call = true;
    return true;
}

void LeaveCall(OMusic::Shared& s)
{
    std::lock_guard<std::mutex> lk(s.lock);
    s.in_call = false;
}

void Close(OMusic::Shared& s, IAudio& audio, bool quitting_call = false)
{
    if (EnterCall(s, quitting_call)) {
        audio.MidiClose();
        LeaveCall(s);
    }
}

void PlayTrack(OMusic::Shared& s, IAudio& audio, const std::map<int, std::string>& playlist, int key)
{
    Close(s, audio);
    if (key == kMusicRandomTrack) {
        if (playlist.empty())
            return;
        auto it = playlist.begin();
        std::advance(it, Rand() % static_cast<int>(playlist.size()));
        key = it->first;
    }
    auto it = playlist.find(key);
    if (it == playlist.end())
        return;
    if (!EnterCall(s, false))
        return;
    const bool opened = audio.MidiOpen(it->second);
    LeaveCall(s);
    if (!opened || !EnterCall(s, false))
        return;
    const bool playing = audio.MidiPlay();
    LeaveCall(s);
    // A track that cannot play is closed, so the next poll does not take it for an ended one.
    if (!playing)
        Close(s, audio);
}

void MusicThreadProc(std::shared_ptr<OMusic::Shared> shared, IAudio* audio, int poll_ms)
{
    OMusic::Shared& s = *shared;
    SeedRand(static_cast<unsigned int>(std::time(nullptr)));
    std::map<int, std::string> playlist;

    std::unique_lock<std::mutex> lk(s.lock);
    for (;;) {
        const bool woken = s.wake.wait_for(lk, std::chrono::milliseconds(poll_ms),
                                           [&s] { return s.quit || !s.queue.empty(); });
        if (s.quit)
            break;
        if (!woken) {
            // Nothing to do for a while: has the track ended?
            const bool auto_next = s.auto_next;
            lk.unlock();
            MidiState state = MidiState::Closed;
            if (EnterCall(s, false)) {
                state = audio->MidiStatus();
                LeaveCall(s);
            }
            if (state == MidiState::Stopped && auto_next)
                PlayTrack(s, *audio, playlist, kMusicRandomTrack);
            lk.lock();
            continue;
        }
        Command c = std::move(s.queue.front());
        s.queue.pop_front();
        if (c.kind == CommandKind::Add) {
            // Taken under the lock, so AddTrack's time-out never races with it.
            playlist[c.key] = c.path;
            s.acked_seq = c.seq;
            s.answered.notify_all();
            continue;
        }
        lk.unlock();
        switch (c.kind) {
        case CommandKind::Play: PlayTrack(s, *audio, playlist, c.key); break;
        case CommandKind::Stop: Close(s, *audio); break;
        case CommandKind::Remove:
            if (c.key == kMusicAllTracks)
                playlist.clear();
            else
                playlist.erase(c.key);
            break;
        case CommandKind::Add: break;
        }
        lk.lock();
    }
    lk.unlock();
    Close(s, *audio, true);
    if (EnterCall(s, true)) {
        audio->ThreadEnds();
        LeaveCall(s);
    }
    lk.lock();
    s.finished = true;
    s.answered.notify_all();
}

// Hands a command to the worker, unless it is not running or has been told to quit.
void Post(bool running, OMusic::Shared& s, Command c)
{
    if (!running)
        return;
    std::lock_guard<std::mutex> lk(s.lock);
    if (s.quit)
        return;
    s.queue.push_back(std::move(c));
    s.wake.notify_all();
}

}  // namespace

OMusic::OMusic(IAudio& audio, const MusicTiming& timing)
    : m_volume_out(audio, 1), m_audio(audio), m_timing(timing), m_shared(std::make_shared<Shared>())
{
    m_saved_volume = m_volume_out.GetVolume();
    try {
        m_thread = std::thread(MusicThreadProc, m_shared, &m_audio, m_timing.poll_ms);
    } catch (const std::system_error& e) {
        std::fprintf(stderr, "music: cannot start the music thread (%s); no music\n", e.what());
    }
}

OMusic::~OMusic()
{
    ShutDown();
}

IClock& OMusic::Clock() const
{
    return m_timing.clock ? *m_timing.clock : *Platform().clock;
}

bool OMusic::AddTrack(int key, const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::fclose(f);
    if (!m_thread.joinable())
        return false;
    Shared& s = *m_shared;
    std::unique_lock<std::mutex> lk(s.lock);
    if (s.quit)
        return false;
    const unsigned long long seq = ++s.next_seq;
    s.queue.push_back({CommandKind::Add, key, path, seq});
    s.wake.notify_all();
    if (WaitOnClock(s.answered, lk, Clock(), m_timing.add_timeout_ms, [&] { return s.acked_seq >= seq; }))
        return true;
    // Not taken in time: withdraw it, so it is not added behind the caller's back.
    for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
        if (it->kind == CommandKind::Add && it->seq == seq) {
            s.queue.erase(it);
            break;
        }
    }
    return false;
}

void OMusic::Play(int key)
{
    m_playing = true;
    Post(m_thread.joinable(), *m_shared, {CommandKind::Play, key, std::string(), 0});
}

void OMusic::Stop()
{
    m_playing = false;
    Post(m_thread.joinable(), *m_shared, {CommandKind::Stop, 0, std::string(), 0});
}

void OMusic::RemoveTrack(int key)
{
    Post(m_thread.joinable(), *m_shared, {CommandKind::Remove, key, std::string(), 0});
}

void OMusic::SetVolume(int volume)
{
    m_volume_out.SetVolume(static_cast<unsigned int>(volume));
}

void OMusic::ShutDown()
{
    if (m_shut_down)
        return;
    m_shut_down = true;
    if (m_thread.joinable()) {
        Shared& s = *m_shared;
        std::unique_lock<std::mutex> lk(s.lock);
        s.quit = true;
        s.wake.notify_all();
        const bool ended = WaitOnClock(s.answered, lk, Clock(), m_timing.quit_timeout_ms,
                                       [&s] { return s.finished; });
        bool inside = false;
        if (!ended) {
            s.abandoned = true;
            inside = s.in_call;
        }
        lk.unlock();
        if (ended) {
            m_thread.join();
        } else {
            // The worker is stuck in the sequencer: leave the library alone rather than tear it
            // down under it. It ends by itself when the call returns.
            std::fprintf(stderr, "music: the music thread did not end in time; left running\n");
            m_left_running = true;
            if (inside)
                m_audio.Abandon();
            m_thread.detach();
        }
    }
    m_volume_out.SetVolume(static_cast<unsigned int>(m_saved_volume));
}
