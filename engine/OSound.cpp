/*
 * Keeps a table of sounds by id and moves each one between two ways of playing. A loaded sound
 * starts as a file image; its first play in mode 0 turns that into a voice held by number in
 * m_image_voice, while mode 1 puts the samples into an OSoundData that owns its voice. A switch of
 * mode hands a voice from one holder to the other where the image is gone, so the sound survives.
 * A voice must have one holder at a time, because each holder destroys what it has.
 */
#include "engine/OSound.h"

#include <utility>

OSound::OSound(IAudio& audio) : m_volume_out(audio, 0), m_audio(audio)
{
    m_saved_volume = m_volume_out.GetVolume();
}

OSound::~OSound()
{
    ShutDown();
}

void OSound::ShutDown()
{
    Unload(-1);
    // A volume read as -1 at construction becomes 4294967295 here, which OVolumeOut::SetVolume
    // ignores, so an unknown volume is not written back.
    if (m_mode == 0)
        m_volume_out.SetVolume(static_cast<unsigned int>(m_saved_volume));
}

bool OSound::SetMode(OWindow*, int mode)
{
    if (mode == m_mode)
        return true;
    if (m_mode == 1) {
        ReleaseDirectSound();
        m_mode = 0;
        return true;
    }
    m_mode = 0;
    if (!m_audio.IsOpen())
        return false;
    // A sound whose own voice cannot be made keeps its image, and Play then falls back to the
    // program voice for it; the switch itself still succeeds.
    for (auto& entry : m_sounds)
        GiveOwnVoice(entry.second);
    m_mode = 1;
    return true;
}

bool OSound::Load(int id, const std::string& path)
{
    Unload(id);
    std::vector<unsigned char> image;
    if (!ReadWavFile(path, &image, nullptr, nullptr))
        return false;
    return LoadFromImage(id, path, std::move(image));
}

bool OSound::LoadFromImage(int id, const std::string& name, std::vector<unsigned char> image)
{
    Unload(id);
    if (!ParseWav(image.data(), image.size(), nullptr, nullptr))
        return false;
    WavInfoStruct& info = m_sounds[id];
    info.m_file_name = name;
    info.m_image = std::make_shared<const std::vector<unsigned char>>(std::move(image));
    if (m_mode == 1)
        GiveOwnVoice(info);
    return true;
}

void OSound::Play(int id, bool restart)
{
    auto it = m_sounds.find(id);
    if (it == m_sounds.end() || !m_enabled)
        return;
    WavInfoStruct& info = it->second;
    if (m_mode == 1 && m_audio.IsOpen() && info.m_sound_data) {
        // Every play uses the volume of this moment.
        info.m_sound_data->SetVolume(m_volume);
        info.m_sound_data->Play(restart);
        return;
    }
    if (info.m_image_voice < 0) {
        if (!m_audio.IsOpen())
            return;
        // Made on first use, so sounds loaded before the device opened play too.
        OSoundData data(m_audio);
        if (!data.MapFile(info.m_image) || !data.FillBuffer())
            return;
        info.m_image_voice = data.m_voice;
        // Without the -1 the local object's destructor would destroy the voice just stored in the
        // record.
        data.m_voice = -1;
    }
    m_audio.PlayOnProgramVoice(info.m_image_voice, restart);
}

void OSound::Stop(int) {}

void OSound::Unload(int id)
{
    auto free_record = [this](WavInfoStruct& info) {
        // The own voice goes with its OSoundData, but m_image_voice is a bare number and has to be
        // destroyed by hand.
        info.m_sound_data.reset();
        if (info.m_image_voice >= 0)
            m_audio.DestroyVoice(info.m_image_voice);
        info.m_image_voice = -1;
        info.m_image.reset();
    };
    if (id == -1) {
        for (auto& entry : m_sounds)
            free_record(entry.second);
        m_sounds.clear();
        return;
    }
    auto it = m_sounds.find(id);
    if (it == m_sounds.end())
        return;
    free_record(it->second);
    m_sounds.erase(it);
}

void OSound::SetVolume(int volume)
{
    // Kept in mode 0 as well, since the first play after a switch to mode 1 uses it.
    m_volume = volume;
    if (m_mode == 0) {
        m_volume_out.SetVolume(static_cast<unsigned int>(volume));
        return;
    }
    for (auto& entry : m_sounds)
        if (entry.second.m_sound_data)
            entry.second.m_sound_data->SetVolume(m_volume);
}

void OSound::ReleaseDirectSound()
{
    for (auto& entry : m_sounds) {
        WavInfoStruct& info = entry.second;
        // Without its file image the sound lives on in its voice, now played on the program voice.
        if (!info.m_image && info.m_sound_data && info.m_image_voice < 0) {
            info.m_image_voice = info.m_sound_data->m_voice;
            info.m_sound_data->m_voice = -1;
        }
        // Frees the own voice, unless it was moved above and m_voice is now -1.
        info.m_sound_data.reset();
    }
}

void OSound::GiveOwnVoice(WavInfoStruct& info)
{
    if (!info.m_image && info.m_image_voice >= 0) {
        info.m_sound_data = std::make_unique<OSoundData>(m_audio);
        info.m_sound_data->m_voice = info.m_image_voice;
        info.m_image_voice = -1;
        return;
    }
    info.m_sound_data = CreateSoundData(info.m_image);
    // The voice holds the samples: the file image is not needed again.
    if (info.m_sound_data)
        info.m_image.reset();
}

std::unique_ptr<OSoundData> OSound::CreateSoundData(const OSoundData::Image& image)
{
    auto data = std::make_unique<OSoundData>(m_audio);
    if (!data->CreateBuffer(image) || !data->FillBuffer())
        return nullptr;
    // Drops only this object's share of the image; the record keeps its own until GiveOwnVoice
    // sees that the voice was made.
    data->UnmapFile();
    return data;
}
