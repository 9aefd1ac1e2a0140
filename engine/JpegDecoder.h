#pragma once
// JPEG decoding through libjpeg into rows of R, G, B bytes. Only three-component (colour) pictures
// are accepted; anything else fails like corrupt data.

#include <cstdint>
#include <functional>

struct JpegTarget {
    // Called once the picture's size is known; false stops decoding with a failure.
    std::function<bool(int width, int height)> begin;
    // One decoded row, the top row first (y = 0): width R, G, B triples.
    std::function<void(int y, const uint8_t* rgb)> row;
    // A stream the library finds corrupt (it warns and decodes what it can) fails instead.
    bool refuse_damaged = false;
};

// False when the file cannot be opened or the picture does not decode. A stream cut off after its
// start decodes the rows it holds and succeeds.
bool DecodeJpegFile(const char* path, const JpegTarget& target);
// The same from a block in memory; an empty block fails.
bool DecodeJpegMemory(const void* data, int size, const JpegTarget& target);
