#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

int MixVolume(double gain)
{
    const long v = std::lround(gain * MIX_MAX_VOLUME);
    return v < 0 ? 0 : v > MIX_MAX_VOLUME ? MIX_MAX_VOLUME : static_cast<int>(v);
}

}  // namespace

SdlAudio::SdlAudio() = default;

SdlAudio::~SdlAudio()
{
    Close();
}

bool SdlAudio::Open(const std::string& sound_font)
{
    if (m_open)
        return true;
    if (m_abandoned)
        return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "audio: no audio output (%s); playing without sound\n", SDL_GetError());
        return false;
    }
    // Without the MIDI decoder only the music stays silent.
    Mix_Init(MIX_INIT_MID);
    if (sound_font.empty())
        std::fprintf(stderr, "audio: no General MIDI sound font found; music stays silent "
                             "(install timgm6mb-soundfont or set QV_SOUNDFONT)\n");
    else
        Mix_SetSoundFonts(sound_font.c_str());
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        std::fprintf(stderr, "audio: cannot open the audio device (%s); playing without sound\n",
                     Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Uint16 format = 0;
    Mix_QuerySpec(&m_device_rate, &format, &m_device_channels);
    m_device_format = format;
    Mix_AllocateChannels(1);
    Mix_Volume(0, MIX_MAX_VOLUME);
    for (int i = 0; i < 3; ++i) {
        m_line_volume[i] = kAudioMaxVolume;
        m_line_muted[i] = false;
    }
    m_open = true;
    ApplyLineGains();
    return true;
}

void SdlAudio::Close()
{
    if (!m_open || m_abandoned)
        return;
    {
        std::lock_guard<std::mutex> lk(m_music_lock);
        MidiCloseLocked();
        m_open = false;
    }
    Mix_HaltChannel(-1);
    for (Voice& v : m_voices)
        if (v.chunk)
            Mix_FreeChunk(v.chunk);
    m_voices.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::IsOpen() const
{
    return m_open;
}

SdlAudio::Voice* SdlAudio::Find(int voice)
{
    if (!m_open || voice < 0 || voice >= static_cast<int>(m_voices.size()) ||
        !m_voices[static_cast<size_t>(voice)].chunk)
        return nullptr;
    return &m_voices[static_cast<size_t>(voice)];
}

int SdlAudio::CreateVoice(const AudioPcm& pcm)
{
    if (!m_open || !pcm.data || pcm.size == 0 || (pcm.bits != 8 && pcm.bits != 16) || pcm.channels < 1 ||
        pcm.channels > 2 || pcm.rate <= 0 || pcm.size > 0x3FFFFFFF)
        return -1;
    SDL_AudioCVT cvt;
    const int built = SDL_BuildAudioCVT(&cvt, pcm.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB,
                                        static_cast<Uint8>(pcm.channels), pcm.rate, m_device_format,
                                        static_cast<Uint8>(m_device_channels), m_device_rate);
    if (built < 0)
        return -1;
    // SDL sizes the converted data as an int: a long sound at a low rate would overflow it.
    if (built > 0 && pcm.size > static_cast<size_t>(INT_MAX / cvt.len_mult))
        return -1;
    Voice v;
    if (built == 0) {
        v.samples.assign(pcm.data, pcm.data + pcm.size);
    } else {
        cvt.len = static_cast<int>(pcm.size);
        v.samples.resize(pcm.size * static_cast<size_t>(cvt.len_mult));
        std::memcpy(v.samples.data(), pcm.data, pcm.size);
        cvt.buf = v.samples.data();
        if (SDL_ConvertAudio(&cvt) != 0)
            return -1;
        v.samples.resize(static_cast<size_t>(cvt.len_cvt));
    }
    if (v.samples.empty())
        return -1;
    v.chunk = Mix_QuickLoad_RAW(v.samples.data(), static_cast<Uint32>(v.samples.size()));
    if (!v.chunk)
        return -1;

    size_t slot = 0;
    while (slot < m_voices.size() && m_voices[slot].chunk)
        ++slot;
    if (slot == m_voices.size())
        m_voices.emplace_back();
    const int channels_needed = static_cast<int>(m_voices.size()) + 1;
    if (Mix_AllocateChannels(-1) < channels_needed)
        Mix_AllocateChannels(channels_needed);
    // The chunk points into the vector's buffer, which a move keeps.
    m_voices[slot] = std::move(v);
    Mix_Volume(static_cast<int>(slot) + 1, MIX_MAX_VOLUME);
    return static_cast<int>(slot);
}

void SdlAudio::DestroyVoice(int voice)
{
    Voice* v = Find(voice);
    if (!v)
        return;
    Mix_HaltChannel(voice + 1);
    if (Mix_GetChunk(0) == v->chunk)
        Mix_HaltChannel(0);
    Mix_FreeChunk(v->chunk);
    *v = Voice();
}

VoicePlay SdlAudio::PlayVoice(int voice, bool restart)
{
    Voice* v = Find(voice);
    if (!v)
        return VoicePlay::Failed;
    const int channel = voice + 1;
    const bool playing = Mix_Playing(channel) != 0;
    if (playing && !restart)
        return VoicePlay::Continued;
    Mix_Volume(channel, MixVolume(v->gain));
    if (Mix_PlayChannel(channel, v->chunk, 0) < 0)
        return VoicePlay::Failed;
    return playing ? VoicePlay::Restarted : VoicePlay::Started;
}

VoicePlay SdlAudio::PlayOnProgramVoice(int voice, bool cut)
{
    Voice* v = Find(voice);
    if (!v)
        return VoicePlay::Failed;
    const bool busy = Mix_Playing(0) != 0;
    if (busy && !cut)
        return VoicePlay::Dropped;
    if (Mix_PlayChannel(0, v->chunk, 0) < 0)
        return VoicePlay::Failed;
    return busy ? VoicePlay::Cut : VoicePlay::Started;
}

bool SdlAudio::IsVoicePlaying(int voice)
{
    return Find(voice) && Mix_Playing(voice + 1) != 0;
}

void SdlAudio::SetVoiceAttenuation(int voice, int hundredths_db)
{
    Voice* v = Find(voice);
    if (!v || hundredths_db < -10000 || hundredths_db > 0)
        return;
    v->gain = std::pow(10.0, hundredths_db / 2000.0);
    Mix_Volume(voice + 1, MixVolume(v->gain));
}

int SdlAudio::GetLineVolume(AudioLine line)
{
    return m_open ? m_line_volume[static_cast<int>(line)] : -1;
}

bool SdlAudio::SetLineVolume(AudioLine line, int volume)
{
    if (!m_open || volume < 0 || volume > kAudioMaxVolume)
        return false;
    m_line_volume[static_cast<int>(line)] = volume;
    ApplyLineGains();
    return true;
}

bool SdlAudio::SetLineMute(AudioLine line, bool mute)
{
    if (!m_open)
        return false;
    m_line_muted[static_cast<int>(line)] = mute;
    ApplyLineGains();
    return true;
}

void SdlAudio::ApplyLineGains()
{
    auto gain = [this](AudioLine line) {
        const int i = static_cast<int>(line);
        return m_line_muted[i] ? 0.0 : m_line_volume[i] / static_cast<double>(kAudioMaxVolume);
    };
    const double speakers = gain(AudioLine::Speakers);
    Mix_MasterVolume(MixVolume(gain(AudioLine::Wave) * speakers));
    Mix_VolumeMusic(MixVolume(gain(AudioLine::Synth) * speakers));
}

bool SdlAudio::MidiOpen(const std::string& path)
{
    std::lock_guard<std::mutex> lk(m_music_lock);
    if (!m_open)
        return false;
    MidiCloseLocked();
    // Only Standard MIDI Files: the mixer would otherwise guess at other formats.
    if (!IsMidiFile(path))
        return false;
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw)
        return false;
    m_music = Mix_LoadMUSType_RW(rw, MUS_MID, 1);
    return m_music != nullptr;
}

bool SdlAudio::MidiPlay()
{
    std::lock_guard<std::mutex> lk(m_music_lock);
    if (!m_open || !m_music)
        return false;
    m_music_started = Mix_PlayMusic(m_music, 0) == 0;
    return m_music_started;
}

void SdlAudio::MidiClose()
{
    std::lock_guard<std::mutex> lk(m_music_lock);
    MidiCloseLocked();
}

void SdlAudio::MidiCloseLocked()
{
    if (!m_music)
        return;
    Mix_HaltMusic();
    Mix_FreeMusic(m_music);
    m_music = nullptr;
    m_music_started = false;
}

MidiState SdlAudio::MidiStatus()
{
    std::lock_guard<std::mutex> lk(m_music_lock);
    if (!m_open || !m_music)
        return MidiState::Closed;
    return m_music_started && Mix_PlayingMusic() ? MidiState::Playing : MidiState::Stopped;
}

void SdlAudio::Abandon()
{
    m_abandoned = true;
}

void SdlAudio::ThreadEnds()
{
    // SDL frees its per-thread data (the error text) only for threads it started itself.
    SDL_TLSCleanup();
}
