#pragma once
#include <cstdint>

class OBitmap;

// One block of 24-bit pixel memory that several bitmaps may share side by side (an atlas).
// Rows are bottom-up, three bytes per pixel in the order blue, green, red, padded to 4 bytes.
// The block has one spare row above the tallest image. It belongs to its users: the last
// bitmap that lets go of it deletes it.
class DibSection {
public:
    DibSection() = default;
    ~DibSection();
    DibSection(const DibSection&) = delete;
    DibSection& operator=(const DibSection&) = delete;

    // Allocates (height + 1) rows of the padded stride, zeroed, plus a few spare bytes so that
    // reads one sample past the last pixel stay inside. False when the size is unusable.
    bool Create(int width, int height);
    bool CreateFor(const OBitmap* bitmap);
    // Places the bitmap at the first free column. False (and nothing changes) when the section
    // has no memory or the bitmap does not fit into the columns and rows that are left.
    bool AddUser(OBitmap* bitmap);
    // Returns true when that was the last user (the caller then deletes the section).
    bool RemoveUser(OBitmap* bitmap);

    bool HasMemory() const { return m_bits != nullptr; }

    int m_next_x = 0;
    int m_width = 0;
    int m_height = 0;
    int m_users = 0;
    int m_stride = 0;
    uint8_t* m_bits = nullptr;
    // Bytes allocated at m_bits (section rows plus the spare bytes).
    int64_t m_size = 0;
};
