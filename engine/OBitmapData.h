#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class DibSection;

// Pixel data that one or more OBitmap objects share.
struct OBitmapData {
    // How many further bitmaps share this data (0 = a single owner).
    int m_extra_refs = 0;
    // One byte per pixel, 0 = opaque, 255 = fully transparent; bottom-up rows of m_width bytes,
    // m_width * (m_height + 1) + 1 bytes in all (see OBitmap::AllocAlphaMask). The block is
    // m_mask_block's: a mask equal to another may be held once for both (OBitmap::ShareEqualMask).
    uint8_t* m_alpha_mask = nullptr;
    std::shared_ptr<uint8_t> m_mask_block;
    // The smallest mask byte of each image row (top first), then of each column: made when
    // first asked for, dropped with the mask.
    std::vector<uint8_t> m_mask_minima;
    // Square tiles of the mask (kOpaqueTile pixels a side, rows top first) that hold a byte
    // other than 0, summed over every tile above and left of each corner, so that a
    // rectangle's count takes four look-ups. Made when first asked for, dropped with the mask.
    static constexpr int kOpaqueTile = 8;
    std::vector<uint32_t> m_open_tile_sums;
    // The last answer of OBitmap::VisibleBounds and the alpha it was for (-1: none yet); the
    // screen engine asks every frame for every masked clip, mostly with the same alpha.
    int m_bounds_alpha = -1;
    bool m_bounds_shows = false;
    int m_bounds[4] = {0, 0, 0, 0};
    int m_width = 0;
    int m_height = 0;
    // Column at which this bitmap's pixels begin in its section.
    int m_dib_x = 0;
    DibSection* m_dib = nullptr;
};
