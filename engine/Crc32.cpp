// The table-driven CRC-32 of the enciphered data files.
#include "engine/Crc32.h"

namespace {

// Built for one polynomial on first use and rebuilt when another one is asked for.
thread_local uint32_t g_crc_table[256];
thread_local uint32_t g_crc_table_poly = 0;
thread_local bool g_crc_table_ready = false;

void BuildCrcTable(uint32_t poly)
{
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 0x80000000u) ? (c << 1) ^ poly : c << 1;
        g_crc_table[i] = c;
    }
    g_crc_table_poly = poly;
    g_crc_table_ready = true;
}

}  // namespace

uint32_t Crc32(const void* data, int length, int polynomial)
{
    const uint32_t poly = static_cast<uint32_t>(polynomial);
    if (!g_crc_table_ready || g_crc_table_poly != poly)
        BuildCrcTable(poly);
    if (length <= 0 || !data)
        return 0;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint32_t crc = 0xFFFFFFFFu;
    for (int i = 0; i < length; ++i)
        crc = (crc << 8) ^ g_crc_table[((crc >> 24) ^ p[i]) & 0xFF];
    return crc ^ 0xFFFFFFFFu;
}
