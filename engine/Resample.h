#pragma once
// Resampling of 24-bit pixel blocks with fixed-point area weights (4096 = 1.0). Pixel blocks
// are bottom-up rows of blue-green-red triples; every routine takes each block's real row step,
// so a bitmap that sits in a wider shared section is read correctly.

#include <cstdint>
#include <vector>

class DibSection;
class OBitmap;

// One step of one axis: w0 for the current pixel of the other side, w1 for the next one;
// w1 = -1 marks an exact boundary. A non-zero w1 means: move on to the next pixel afterwards.
struct ResampleWeight {
    int m_w0 = 0;
    int m_w1 = 0;
};

// Shrinking: count is the source length, other the destination length (other <= count), one
// entry per source pixel. Enlarging: count is the destination length, other the source
// length, one entry per destination pixel.
std::vector<ResampleWeight> BuildResampleWeights(int count, int other, bool shrink);

// Area average; the destination is not larger than the source on either axis.
void ResampleShrink(const uint8_t* source, int source_stride, int source_width, int source_height,
                    uint8_t* destination, int destination_stride, int width, int height);
// Coverage-weighted; the destination is not smaller than the source on either axis.
void ResampleEnlarge(const uint8_t* source, int source_stride, int source_width, int source_height,
                     uint8_t* destination, int destination_stride, int width, int height);

// A new bitmap (own section, owned by the caller) of the given size, or none when a side is
// not in 1..65535 or the source has no pixels. The atlas argument is not used. When one axis
// grows and the other shrinks, it shrinks first and then enlarges.
OBitmap* ResizeBitmap(const OBitmap* source, int width, int height, DibSection* atlas);
