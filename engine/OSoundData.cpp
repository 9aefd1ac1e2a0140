/*
 * Turns a WAV image into one device voice. MapFile checks the image and notes its format and
 * sample range, FillBuffer reads the samples through Read into a new voice, and volume and play
 * calls then go straight to that voice. The object owns the voice while m_voice is not negative;
 * setting it to -1 gives the voice away.
 */
#include "engine/OSoundData.h"

#include <cstring>

OSoundData::OSoundData(IAudio& device) : m_device(device) {}

OSoundData::~OSoundData()
{
    if (m_voice >= 0)
        m_device.DestroyVoice(m_voice);
    UnmapFile();
}

bool OSoundData::CreateBuffer(const Image& image)
{
    return MapFile(image) && m_device.IsOpen();
}

bool OSoundData::FillBuffer()
{
    if (!m_file_view)
        return false;
    // An earlier Read may have moved the position, and the voice needs the samples from the start.
    Rewind();
    std::vector<unsigned char> samples(GetDataSize());
    Read(samples.data(), static_cast<unsigned int>(samples.size()));
    // The old voice goes first, so a failed refill leaves the object with no voice.
    if (m_voice >= 0) {
        m_device.DestroyVoice(m_voice);
        m_voice = -1;
    }
    // The size is cut to a multiple of block_align: 1003 bytes with an alignment of 4 are passed
    // as 1000.
    AudioPcm pcm;
    pcm.channels = m_format.channels;
    pcm.bits = m_format.bits;
    pcm.rate = m_format.rate;
    pcm.data = samples.data();
    // Whole frames only.
    pcm.size = samples.size() - samples.size() % static_cast<size_t>(m_format.block_align);
    m_voice = m_device.CreateVoice(pcm);
    return m_voice >= 0;
}

int OSoundData::Attenuation(int volume)
{
    // For 32768 this is about 1500.02 - 3000 = -1499.98, and the cast cuts toward zero to -1499.
    return static_cast<int>(volume * (1.0 / 65535) * 3000 - 3000);
}

void OSoundData::SetVolume(int volume)
{
    if (m_voice >= 0)
        m_device.SetVoiceAttenuation(m_voice, Attenuation(volume));
}

void OSoundData::Play(bool restart)
{
    if (m_voice >= 0)
        m_device.PlayVoice(m_voice, restart);
}

bool OSoundData::MapFile(const Image& image)
{
    // Clearing first means a rejected image leaves nothing mapped.
    UnmapFile();
    WavFormat format;
    if (!image || !ParseWav(image->data(), image->size(), &format, nullptr))
        return false;
    m_file_view = image;
    m_format = format;
    m_read_pos = format.data_offset;
    m_data_size = format.data_size;
    return true;
}

void OSoundData::UnmapFile()
{
    m_file_view.reset();
    m_format = WavFormat();
    m_data_size = 0;
    m_read_pos = 0;
}

void OSoundData::Rewind()
{
    if (m_file_view)
        m_read_pos = m_format.data_offset;
}

unsigned int OSoundData::Read(unsigned char* dst, unsigned int length)
{
    // The image was checked: the samples lie inside it, computed without wrapping.
    const unsigned long long end = m_format.data_offset + static_cast<unsigned long long>(m_data_size);
    if (!m_file_view || m_read_pos >= end)
        return 0;
    const unsigned long long remaining = end - m_read_pos;
    unsigned int count = length;
    // With 10 bytes left and 16 asked for, 10 are copied, 6 are padded and 10 is returned.
    if (remaining < length) {
        count = static_cast<unsigned int>(remaining);
        std::memset(dst + count, m_format.bits == 8 ? 128 : 0, length - count);
    }
    std::memcpy(dst, m_file_view->data() + m_read_pos, count);
    m_read_pos += count;
    return count;
}

unsigned int OSoundData::GetDataSize() const
{
    return m_file_view ? m_data_size : 0;
}
