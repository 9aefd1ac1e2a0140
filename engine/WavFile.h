#pragma once
// Checks and reads the WAV files of the sound folders: RIFF/WAVE, PCM (format tag 1), 1 or 2
// channels, 8 or 16 bits per sample, and every sample inside the file. Most files have the
// canonical 44-byte header (a 16-byte "fmt " chunk, then "data"), but sound editors add chunks
// of their own (LIST, fact, cue ...) and a longer "fmt " chunk: chunks other than "fmt " and
// "data" are skipped, as long as each lies inside the file. Extra bytes after the samples are
// allowed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kWavHeaderSize = 44;

struct WavFormat {
    int format_tag = 0;
    int channels = 0;
    int rate = 0;         // samples per second
    int byte_rate = 0;    // bytes per second, as the header says (not checked)
    int block_align = 0;  // bytes per frame: channels * bits / 8
    int bits = 0;
    uint32_t data_size = 0;               // sample bytes, as the "data" chunk says
    size_t data_offset = kWavHeaderSize;  // where the samples start in the file
};

// Checks a whole file image. On failure *error (when given) says what is wrong.
bool ParseWav(const unsigned char* image, size_t size, WavFormat* format, std::string* error);

// Reads the whole file into *image and checks it. False when it cannot be opened, is not wholly
// read or is not a usable WAV file; *error (when given) says why.
bool ReadWavFile(const std::string& path, std::vector<unsigned char>* image, WavFormat* format,
                 std::string* error);
