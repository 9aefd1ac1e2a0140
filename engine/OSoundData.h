#pragma once
// One sound's own voice on the audio device, filled once from its WAV image, with its own volume.

#include "engine/WavFile.h"
#include "platform/Audio.h"

#include <memory>
#include <vector>

class OSoundData {
public:
    using Image = std::shared_ptr<const std::vector<unsigned char>>;

    explicit OSoundData(IAudio& device);
    ~OSoundData();
    OSoundData(const OSoundData&) = delete;
    OSoundData& operator=(const OSoundData&) = delete;

    // Takes the image (MapFile) and checks that the device is open.
    bool CreateBuffer(const Image& image);
    // Makes the voice from the whole sample data.
    bool FillBuffer();
    // 0..65535, applied as attenuation (see Attenuation).
    void SetVolume(int volume);
    void Play(bool restart);

    bool MapFile(const Image& image);
    void UnmapFile();
    void Rewind();
    // Copies samples from the read position; asked for more than remain, copies the rest, pads
    // dst with silence (128 for 8-bit data, 0 otherwise) and counts only the copied bytes.
    unsigned int Read(unsigned char* dst, unsigned int length);
    unsigned int GetDataSize() const;

    // Hundredths of a decibel for a volume 0..65535: 0 gives -3000, 32768 -1499, 65535 0.
    static int Attenuation(int volume);

    Image m_file_view;
    WavFormat m_format;
    unsigned long long m_read_pos = 0;  // 64 bits: data offset + data size must not wrap
    unsigned int m_data_size = 0;
    int m_voice = -1;
    IAudio& m_device;
};
