#include "platform/sdl/SdlAudio.h"

#include "platform/FileFault.h"
#include "platform/SoundFontSubset.h"
#include "platform/sdl/SoundFontFiles.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fluidsynth.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <set>

namespace {

int MixVolume(double gain)
{
    const long v = std::lround(gain * MIX_MAX_VOLUME);
    return v < 0 ? 0 : v > MIX_MAX_VOLUME ? MIX_MAX_VOLUME : static_cast<int>(v);
}

// The device runs at the rate of the sound effects, which are all 22050 Hz: converting them to a
// higher rate adds nothing but samples to mix and hold. Chunks of 1024 frames wake the audio
// thread 21 times a second and keep the latency of an effect at 46 ms.
constexpr int kDeviceRate = 22050;
constexpr int kDeviceChunkFrames = 1024;
// With nothing heard for this long the device's thread rests until a sound starts: the stream
// a real device plays out ends on silence.
constexpr int kRestAfterMs = 500;

// The synthesiser for a few General MIDI pieces under a game: the device's rate (the sound
// font's samples hold little above it), no reverb or chorus, a polyphony the pieces never reach,
// one core with no worker threads, rendering driven by the mixer (the player keeps time by the
// samples rendered, so it needs no timer thread) and only the instruments the pieces choose read
// from the font, which also keeps the sound font loader from starting its thread pool. Of the
// font's presets it is given only those the pieces' program changes can choose.
constexpr int kSynthRate = kDeviceRate;
constexpr int kSynthPolyphony = 64;
// Frames rendered at a time: a few of the synthesiser's own 64-frame blocks.
constexpr int kSynthFrames = 512;
// The music line at full volume: the gain the mixer used to give the synthesiser.
constexpr double kSynthFullGain = 1.2;

// Converts samples with SDL into out, which holds only what the conversion gave; false when SDL
// cannot, or when the conversion would not fit SDL's int sizes.
bool ConvertSamples(const unsigned char* data, size_t size, SDL_AudioFormat from, int from_channels,
                    int from_rate, SDL_AudioFormat to, int to_channels, int to_rate,
                    std::vector<unsigned char>* out)
{
    SDL_AudioCVT cvt;
    const int built = SDL_BuildAudioCVT(&cvt, from, static_cast<Uint8>(from_channels), from_rate, to,
                                        static_cast<Uint8>(to_channels), to_rate);
    if (built < 0)
        return false;
    if (built == 0) {
        out->assign(data, data + size);
        return true;
    }
    // A long sound at a low rate would overflow the converted size.
    if (size > static_cast<size_t>(INT_MAX / cvt.len_mult))
        return false;
    // SDL converts in place in a buffer len_mult times the input.
    cvt.len = static_cast<int>(size);
    std::unique_ptr<Uint8[]> work(new (std::nothrow) Uint8[size * static_cast<size_t>(cvt.len_mult)]);
    if (!work)
        return false;
    std::memcpy(work.get(), data, size);
    cvt.buf = work.get();
    if (SDL_ConvertAudio(&cvt) != 0 || cvt.len_cvt < 0)
        return false;
    out->assign(work.get(), work.get() + cvt.len_cvt);
    return true;
}

// Whether every frame of 2-channel samples holds the same sample twice.
bool SameOnBothChannels(const std::vector<unsigned char>& samples, size_t sample_bytes)
{
    if (sample_bytes == 0 || samples.size() % (2 * sample_bytes) != 0)
        return false;
    for (size_t i = 0; i < samples.size(); i += 2 * sample_bytes)
        if (std::memcmp(&samples[i], &samples[i + sample_bytes], sample_bytes) != 0)
            return false;
    return true;
}

// Keeps the first sample of each 2-channel frame, in a buffer of just that size.
void KeepOneChannel(std::vector<unsigned char>* samples, size_t sample_bytes)
{
    std::vector<unsigned char> one(samples->size() / 2);
    for (size_t from = 0, to = 0; to < one.size(); from += 2 * sample_bytes, to += sample_bytes)
        std::memcpy(&one[to], &(*samples)[from], sample_bytes);
    samples->swap(one);
}

// The synthesiser is given program 0 only when a piece plays on it, yet every reset selects it
// on every channel: the warning that it is missing says nothing wrong. Other messages go out.
void LogSynthWarning(int level, const char* message, void* data)
{
    int channel = 0, bank = 0, program = -1;
    char close = 0;
    if (std::sscanf(message, "No preset found on channel %d [bank=%d prog=%d%c", &channel, &bank, &program,
                    &close) == 4 &&
        program == 0 && close == ']')
        return;
    fluid_default_log_function(level, message, data);
}

// A piece is a few kilobytes: a file far larger is damaged and is not read.
constexpr size_t kMaxPieceBytes = 4 << 20;

// The whole of a piece's file; false for anything but a plain file of a piece's size. The read
// does not wait, so a pipe in the file's place cannot hold the music worker.
bool ReadPiece(const std::string& path, std::string* bytes)
{
    std::vector<uint8_t> read;
    FileFault fault = kFileFine;
    if (ReadWholeFile(path.c_str(), read, kMaxPieceBytes, &fault, nullptr)) {
        bytes->assign(read.begin(), read.end());
        return true;
    }
    if (fault == kFileDamaged)
        std::fprintf(stderr, "audio: %s is too large for a piece; not played\n", path.c_str());
    return false;
}

}  // namespace

namespace {

// The one device the mixer plays on, while it is open.
std::atomic<SdlAudio*> g_open_audio{nullptr};

}  // namespace

SdlAudio::SdlAudio() = default;

SdlAudio::~SdlAudio()
{
    m_rest.Stop();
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
    if (sound_font.empty())
        std::fprintf(stderr, "audio: no General MIDI sound font found; music stays silent "
                             "(install timgm6mb-soundfont or set QV_SOUNDFONT)\n");
    m_sound_font = sound_font;
    if (Mix_OpenAudio(kDeviceRate, AUDIO_S16SYS, 2, kDeviceChunkFrames) != 0) {
        std::fprintf(stderr, "audio: cannot open the audio device (%s); playing without sound\n",
                     Mix_GetError());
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
    m_rest.Start(static_cast<size_t>(m_device_rate) * kRestAfterMs / 1000);
    m_mixed_frames = 0;
    Mix_HookMusic(&SdlAudio::RenderMusic, this);
    g_open_audio = this;
    return true;
}

void SdlAudio::Close()
{
    if (!m_open || m_abandoned)
        return;
    g_open_audio = nullptr;
    // A resting device thread holds the mixer's lock until told to run on.
    m_rest.Stop();
    // The hook is taken out under the mixer's lock, so no rendering runs past this line.
    Mix_HookMusic(nullptr, nullptr);
    {
        std::lock_guard<std::mutex> lk(m_music_lock);
        MidiCloseLocked();
        m_open = false;
    }
    FreeSynth();
    Mix_HaltChannel(-1);
    for (Voice& v : m_voices)
        if (v.chunk)
            Mix_FreeChunk(v.chunk);
    m_voices.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::IsOpen() const
{
    return m_open;
}

SdlAudio::Voice* SdlAudio::Find(int voice)
{
    if (!m_open || voice < 0 || voice >= static_cast<int>(m_voices.size()) ||
        m_voices[static_cast<size_t>(voice)].samples.empty())
        return nullptr;
    return &m_voices[static_cast<size_t>(voice)];
}

int SdlAudio::CreateVoice(const AudioPcm& pcm)
{
    if (!m_open || !pcm.data || pcm.size == 0 || (pcm.bits != 8 && pcm.bits != 16) || pcm.channels < 1 ||
        pcm.channels > 2 || pcm.rate <= 0 || pcm.size > 0x3FFFFFFF)
        return -1;
    // A chunk is mixed as it is: the samples go to the device's format, mono to stereo.
    Voice v;
    if (!ConvertSamples(pcm.data, pcm.size, pcm.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB, pcm.channels, pcm.rate,
                        m_device_format, m_device_channels, m_device_rate, &v.samples) ||
        v.samples.empty())
        return -1;
    // A mono effect comes out the same on both channels: it is held once and doubled only
    // while it plays.
    const size_t sample_bytes = SDL_AUDIO_BITSIZE(m_device_format) / 8;
    if (m_device_channels == 2 && pcm.channels == 1 && SameOnBothChannels(v.samples, sample_bytes)) {
        KeepOneChannel(&v.samples, sample_bytes);
        v.one_channel = true;
    } else {
        v.chunk = Mix_QuickLoad_RAW(v.samples.data(), static_cast<Uint32>(v.samples.size()));
        if (!v.chunk)
            return -1;
    }

    size_t slot = 0;
    while (slot < m_voices.size() && !m_voices[slot].samples.empty())
        ++slot;
    if (slot == m_voices.size())
        m_voices.emplace_back();
    const int channels_needed = static_cast<int>(m_voices.size()) + 1;
    m_rest.Run([channels_needed] {
        if (Mix_AllocateChannels(-1) < channels_needed)
            Mix_AllocateChannels(channels_needed);
    });
    // The chunk points into the vector's buffer, which a move keeps.
    m_voices[slot] = std::move(v);
    Mix_Volume(static_cast<int>(slot) + 1, MIX_MAX_VOLUME);
    return static_cast<int>(slot);
}

Mix_Chunk* SdlAudio::ChunkOf(Voice* v)
{
    if (v->chunk)
        return v->chunk;
    const size_t sample_bytes = SDL_AUDIO_BITSIZE(m_device_format) / 8;
    try {
        v->playing.resize(v->samples.size() * 2);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    for (size_t from = 0, to = 0; from < v->samples.size(); from += sample_bytes, to += 2 * sample_bytes) {
        std::memcpy(&v->playing[to], &v->samples[from], sample_bytes);
        std::memcpy(&v->playing[to + sample_bytes], &v->samples[from], sample_bytes);
    }
    v->chunk = Mix_QuickLoad_RAW(v->playing.data(), static_cast<Uint32>(v->playing.size()));
    if (!v->chunk)
        std::vector<unsigned char>().swap(v->playing);
    return v->chunk;
}

void SdlAudio::DropSilentCopies()
{
    const Mix_Chunk* program = Mix_Playing(0) ? Mix_GetChunk(0) : nullptr;
    for (size_t i = 0; i < m_voices.size(); ++i) {
        Voice& v = m_voices[i];
        if (!v.one_channel || !v.chunk || v.chunk == program || Mix_Playing(static_cast<int>(i) + 1))
            continue;
        Mix_FreeChunk(v.chunk);
        v.chunk = nullptr;
        std::vector<unsigned char>().swap(v.playing);
    }
}

void SdlAudio::DestroyVoice(int voice)
{
    Voice* v = Find(voice);
    if (!v)
        return;
    m_rest.Run([v, voice] {
        Mix_HaltChannel(voice + 1);
        if (v->chunk) {
            if (Mix_GetChunk(0) == v->chunk)
                Mix_HaltChannel(0);
            Mix_FreeChunk(v->chunk);
        }
    });
    *v = Voice();
}

VoicePlay SdlAudio::PlayVoice(int voice, bool restart)
{
    return m_rest.Run([&] { return StartVoice(voice, restart); });
}

VoicePlay SdlAudio::StartVoice(int voice, bool restart)
{
    Voice* v = Find(voice);
    if (!v)
        return VoicePlay::Failed;
    const int channel = voice + 1;
    const bool playing = Mix_Playing(channel) != 0;
    if (playing && !restart)
        return VoicePlay::Continued;
    DropSilentCopies();
    Mix_Chunk* chunk = ChunkOf(v);
    Mix_Volume(channel, MixVolume(v->gain));
    if (!chunk || Mix_PlayChannel(channel, chunk, 0) < 0)
        return VoicePlay::Failed;
    return playing ? VoicePlay::Restarted : VoicePlay::Started;
}

VoicePlay SdlAudio::PlayOnProgramVoice(int voice, bool cut)
{
    return m_rest.Run([&] { return StartOnProgramVoice(voice, cut); });
}

VoicePlay SdlAudio::StartOnProgramVoice(int voice, bool cut)
{
    Voice* v = Find(voice);
    if (!v)
        return VoicePlay::Failed;
    const bool busy = Mix_Playing(0) != 0;
    if (busy && !cut)
        return VoicePlay::Dropped;
    DropSilentCopies();
    Mix_Chunk* chunk = ChunkOf(v);
    if (!chunk || Mix_PlayChannel(0, chunk, 0) < 0)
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
    std::lock_guard<std::mutex> lk(m_music_lock);
    // In the mixer's volume steps, as when the mixer set it.
    m_music_gain = MixVolume(gain(AudioLine::Synth) * speakers) / static_cast<double>(MIX_MAX_VOLUME);
    if (m_synth)
        fluid_synth_set_gain(m_synth, static_cast<float>(kSynthFullGain * m_music_gain));
}

fluid_settings_t* NewMidiSynthSettings()
{
    fluid_settings_t* settings = new_fluid_settings();
    if (!settings)
        return nullptr;
    fluid_settings_setnum(settings, "synth.sample-rate", kSynthRate);
    fluid_settings_setint(settings, "synth.polyphony", kSynthPolyphony);
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    fluid_settings_setint(settings, "synth.reverb.active", 0);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
    fluid_settings_setint(settings, "synth.lock-memory", 0);
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    return settings;
}

bool SdlAudio::MakeSynth(const std::string& midi)
{
    std::string font;
    {
        std::lock_guard<std::mutex> lk(m_music_lock);
        font = m_sound_font;
    }
    if (font.empty())
        return false;
    fluid_settings_t* settings = NewMidiSynthSettings();
    if (!settings)
        return false;
    fluid_set_log_function(FLUID_WARN, LogSynthWarning, nullptr);
    fluid_synth_t* synth = new_fluid_synth(settings);
    fluid_sfloader_t* loader = synth ? NewSoundFontLoader(settings) : nullptr;
    if (loader)
        fluid_synth_add_sfloader(synth, loader);  // the synthesiser frees it
    {
        std::lock_guard<std::mutex> lk(m_music_lock);
        m_synth = synth;
    }
    bool loaded = loader && LoadPresetsFor(midi, font);
    // A device that took another rate or format gets the music through a converter.
    SDL_AudioStream* stream = nullptr;
    if (loaded && (m_device_rate != kSynthRate || m_device_format != AUDIO_S16SYS || m_device_channels != 2)) {
        stream = SDL_NewAudioStream(AUDIO_S16SYS, 2, kSynthRate, m_device_format,
                                    static_cast<Uint8>(m_device_channels), m_device_rate);
        loaded = stream != nullptr;
    }
    if (!loaded) {
        std::fprintf(stderr, "audio: cannot load the sound font %s; music stays silent\n", font.c_str());
        {
            std::lock_guard<std::mutex> lk(m_music_lock);
            m_synth = nullptr;
            m_sound_font.clear();  // not tried again for every track
        }
        if (synth)
            delete_fluid_synth(synth);
        ForgetFonts();
        delete_fluid_settings(settings);
        return false;
    }
    std::lock_guard<std::mutex> lk(m_music_lock);
    fluid_synth_set_gain(synth, static_cast<float>(kSynthFullGain * m_music_gain));
    m_fluid_settings = settings;
    m_music_stream = stream;
    return true;
}

bool SdlAudio::LoadPresetsFor(const std::string& midi, const std::string& font)
{
    if (m_whole_font)
        return true;
    std::set<int> programs;
    const bool readable = ReadMidiPrograms(midi, &programs);
    if (!readable) {
        // A track we cannot read may choose any program: every one, still from a copy, which
        // holds the font open for the samples it reads later.
        for (int program = 0; program < 128; ++program)
            programs.insert(program);
        programs.insert(kPercussionDefault);
    }
    std::set<int> missing;
    for (int program : programs)
        if (!m_font_programs.count(program))
            missing.insert(program);
    if (missing.empty()) {
        m_whole_font = !readable;
        return true;
    }
    // The first font gives every channel its first preset.
    const int reset = m_font_names.empty() && m_font_programs.empty() ? 1 : 0;
    // Opened once: every later piece reads the same font, whatever lies at its path by then.
    if (!m_font_file)
        m_font_file = OpenSoundFont(font);
    if (!m_font_file)
        return false;
    auto subset = std::make_shared<SoundFontSubset>();
    if (MakeSoundFontSubset(m_font_file, font, missing, subset.get())) {
        // Another font on top of those loaded: their programs differ, so each preset is found
        // where it was in the whole font.
        const std::string name = RegisterSoundFontSubset(subset);
        if (fluid_synth_sfload(m_synth, name.c_str(), reset) != FLUID_FAILED) {
            m_font_names.push_back(name);
            m_font_programs.insert(missing.begin(), missing.end());
            m_whole_font = !readable;
            return true;
        }
        ForgetSoundFontSubset(name);
    }
    // A font laid out otherwise: the whole font, read from the same open file.
    auto whole = std::make_shared<SoundFontSubset>();
    if (!MakeWholeSoundFont(m_font_file, font, whole.get()))
        return false;
    const std::string name = RegisterSoundFontSubset(whole);
    if (fluid_synth_sfload(m_synth, name.c_str(), reset) == FLUID_FAILED) {
        ForgetSoundFontSubset(name);
        return false;
    }
    m_font_names.push_back(name);
    m_whole_font = true;
    return true;
}

void SdlAudio::ForgetFonts()
{
    for (const std::string& name : m_font_names)
        ForgetSoundFontSubset(name);
    m_font_names.clear();
    m_font_programs.clear();
    m_whole_font = false;
    m_font_file.reset();
}

void SdlAudio::FreeSynth()
{
    std::lock_guard<std::mutex> lk(m_music_lock);
    if (m_music_stream)
        SDL_FreeAudioStream(m_music_stream);
    if (m_synth)
        delete_fluid_synth(m_synth);
    if (m_fluid_settings)
        delete_fluid_settings(m_fluid_settings);
    m_music_stream = nullptr;
    m_synth = nullptr;
    m_fluid_settings = nullptr;
    ForgetFonts();
}

bool SdlAudio::GetMidiSynthConfig(MidiSynthConfig* config)
{
    std::lock_guard<std::mutex> lk(m_music_lock);
    if (!m_fluid_settings)
        return false;
    double rate = 0;
    int reverb = 0, chorus = 0, dynamic = 0;
    fluid_settings_getnum(m_fluid_settings, "synth.sample-rate", &rate);
    fluid_settings_getint(m_fluid_settings, "synth.polyphony", &config->polyphony);
    fluid_settings_getint(m_fluid_settings, "synth.cpu-cores", &config->cpu_cores);
    fluid_settings_getint(m_fluid_settings, "synth.reverb.active", &reverb);
    fluid_settings_getint(m_fluid_settings, "synth.chorus.active", &chorus);
    fluid_settings_getint(m_fluid_settings, "synth.dynamic-sample-loading", &dynamic);
    config->sample_rate = static_cast<int>(rate);
    config->reverb = reverb != 0;
    config->chorus = chorus != 0;
    config->dynamic_samples = dynamic != 0;
    config->presets = 0;
    for (int i = 0; i < fluid_synth_sfcount(m_synth); ++i) {
        fluid_sfont_t* font = fluid_synth_get_sfont(m_synth, static_cast<unsigned>(i));
        fluid_sfont_iteration_start(font);
        while (fluid_sfont_iteration_next(font))
            ++config->presets;
    }
    return true;
}

void SdlAudio::RenderMusic(void* self, unsigned char* stream, int length)
{
    auto* audio = static_cast<SdlAudio*>(self);
    const bool music = audio->MixMusic(stream, length);
    const int frame_bytes = audio->m_device_channels *
                            static_cast<int>(SDL_AUDIO_BITSIZE(audio->m_device_format)) / 8;
    // The mixer adds the voices after this hook, so a voice started while resting is heard in
    // this stream.
    const bool rested = audio->m_rest.Mixed(static_cast<size_t>(length / frame_bytes),
                                            music || Mix_Playing(-1) > 0,
                                            [audio] { return audio->MusicSounds() || Mix_Playing(-1) > 0; });
    if (rested)
        audio->MixMusic(stream, length);
    audio->m_mixed_frames += static_cast<size_t>(length / frame_bytes);
}

bool SdlAudio::MusicSounds()
{
    std::lock_guard<std::mutex> lk(m_music_lock);
    return m_player && m_music_started &&
           (fluid_player_get_status(m_player) == FLUID_PLAYER_PLAYING ||
            (m_music_stream && SDL_AudioStreamAvailable(m_music_stream) > 0));
}

bool SdlAudio::MixMusic(unsigned char* stream, int length)
{
    std::lock_guard<std::mutex> lk(m_music_lock);
    if (!m_player || !m_music_started)
        return false;  // the mixer handed a silent stream
    if (!m_music_stream) {
        // The device's own format: straight into the stream, silence once the track is over.
        if (fluid_player_get_status(m_player) != FLUID_PLAYER_PLAYING)
            return false;
        fluid_synth_write_s16(m_synth, length / 4, stream, 0, 2, stream, 1, 2);
        return true;
    }
    Sint16 block[kSynthFrames * 2];
    int filled = 0;
    while (filled < length) {
        const int got = SDL_AudioStreamGet(m_music_stream, stream + filled, length - filled);
        if (got < 0)
            break;
        filled += got;
        if (filled >= length)
            break;
        if (fluid_player_get_status(m_player) != FLUID_PLAYER_PLAYING) {
            // The track is over: what the resampler still holds goes out, then silence.
            SDL_AudioStreamFlush(m_music_stream);
            if (SDL_AudioStreamAvailable(m_music_stream) == 0)
                break;
            continue;
        }
        if (fluid_synth_write_s16(m_synth, kSynthFrames, block, 0, 2, block, 1, 2) != FLUID_OK ||
            SDL_AudioStreamPut(m_music_stream, block, sizeof block) != 0)
            break;
    }
    return filled > 0;
}

bool SdlAudio::MidiOpen(const std::string& path)
{
    MidiClose();
    if (!m_open)
        return false;
    std::string bytes;
    // Only Standard MIDI Files: the player would otherwise guess at other formats.
    if (!ReadPiece(path, &bytes) || bytes.compare(0, 4, "MThd") != 0)
        return false;
    // Made on the first track, on this thread (the only one that makes it): a run without music
    // never reads the sound font.
    if (!m_synth) {
        if (!MakeSynth(bytes))
            return false;
    } else {
        std::string font;
        {
            std::lock_guard<std::mutex> lk(m_music_lock);
            font = m_sound_font;
        }
        if (!LoadPresetsFor(bytes, font)) {
            std::fprintf(stderr, "audio: cannot load the sound font %s for %s\n", font.c_str(), path.c_str());
            return false;
        }
    }
    std::lock_guard<std::mutex> lk(m_music_lock);
    if (!m_open)
        return false;
    fluid_player_t* player = new_fluid_player(m_synth);
    if (!player)
        return false;
    // The player copies the bytes.
    if (fluid_player_add_mem(player, bytes.data(), bytes.size()) != FLUID_OK) {
        delete_fluid_player(player);
        return false;
    }
    m_player = player;
    return true;
}

bool SdlAudio::MidiPlay()
{
    bool started = false;
    {
        std::lock_guard<std::mutex> lk(m_music_lock);
        if (!m_open || !m_player)
            return false;
        started = m_music_started = fluid_player_play(m_player) == FLUID_OK;
    }
    if (started)
        m_rest.Wake();
    return started;
}

void SdlAudio::MidiClose()
{
    std::lock_guard<std::mutex> lk(m_music_lock);
    MidiCloseLocked();
}

void SdlAudio::MidiCloseLocked()
{
    if (!m_player)
        return;
    fluid_player_stop(m_player);
    delete_fluid_player(m_player);
    m_player = nullptr;
    m_music_started = false;
    // The next track starts from a quiet synthesiser with every channel as new, and nothing of
    // this one waits in the resampler.
    fluid_synth_system_reset(m_synth);
    if (m_music_stream)
        SDL_AudioStreamClear(m_music_stream);
}

MidiState SdlAudio::MidiStatus()
{
    std::lock_guard<std::mutex> lk(m_music_lock);
    if (!m_open || !m_player)
        return MidiState::Closed;
    return m_music_started && fluid_player_get_status(m_player) == FLUID_PLAYER_PLAYING ? MidiState::Playing
                                                                                        : MidiState::Stopped;
}

void SdlAudio::Abandon()
{
    m_abandoned = true;
}

int SdlAudio::DeviceRate() const
{
    return m_open ? m_device_rate : 0;
}

int SdlAudio::DeviceChannels() const
{
    return m_open ? m_device_channels : 0;
}

size_t SdlAudio::VoiceBytes(int voice) const
{
    if (voice < 0 || voice >= static_cast<int>(m_voices.size()))
        return 0;
    const Voice& v = m_voices[static_cast<size_t>(voice)];
    return v.samples.capacity() + v.playing.capacity();
}

bool SdlAudio::Resting()
{
    return m_rest.Resting();
}

size_t SdlAudio::MixedFrames() const
{
    return m_mixed_frames;
}

void SdlAudio::HoldRunning(bool hold)
{
    SdlAudio* audio = g_open_audio;
    if (!audio)
        return;
    if (hold)
        audio->m_rest.Hold();
    else
        audio->m_rest.Release();
}

void SdlAudio::ThreadEnds()
{
    // SDL frees its per-thread data (the error text) only for threads it started itself.
    SDL_TLSCleanup();
}
