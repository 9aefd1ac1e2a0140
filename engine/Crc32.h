#pragma once

#include <cstdint>

// CRC with the given polynomial, MSB first, initial value and final XOR 0xFFFFFFFF; 0 for no data.
uint32_t Crc32(const void* data, int length, int polynomial);
