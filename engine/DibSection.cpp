#include "engine/DibSection.h"

#include <new>

#include "engine/OBitmap.h"

namespace {
// Reads one sample past the last pixel of the spare row (subpixel drawing) must stay inside.
constexpr int kSpareBytes = 16;
// Sections beyond this size are refused rather than attempted.
constexpr int64_t kMaxSectionBytes = int64_t(1) << 30;
}  // namespace

DibSection::~DibSection()
{
    delete[] m_bits;
}

bool DibSection::Create(int width, int height)
{
    delete[] m_bits;
    m_bits = nullptr;
    m_size = 0;
    m_width = width;
    m_height = height;
    m_next_x = 0;
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) {
        m_stride = 0;
        return false;
    }
    m_stride = static_cast<int>(((int64_t(width) * 24 + 31) & ~int64_t(31)) / 8);
    int64_t size = (int64_t(height) + 1) * m_stride;
    if (size > kMaxSectionBytes)
        return false;
    // Zeroed like fresh section memory, so the spare row reads black.
    m_bits = new (std::nothrow) uint8_t[size + kSpareBytes]();
    if (!m_bits)
        return false;
    m_size = size + kSpareBytes;
    return true;
}

bool DibSection::CreateFor(const OBitmap* bitmap)
{
    if (!bitmap)
        return false;
    return Create(bitmap->m_data->m_width, bitmap->m_data->m_height);
}

bool DibSection::AddUser(OBitmap* bitmap)
{
    if (!bitmap || !m_bits)
        return false;
    OBitmapData* data = bitmap->m_data;
    if (data->m_width < 0 || data->m_height < 0 || data->m_height > m_height ||
        int64_t(m_next_x) + data->m_width > m_width)
        return false;
    data->m_dib_x = m_next_x;
    m_next_x += data->m_width;
    ++m_users;
    return true;
}

bool DibSection::RemoveUser(OBitmap* /*bitmap*/)
{
    if (m_users > 0)
        --m_users;
    return m_users == 0;
}
