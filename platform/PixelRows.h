#pragma once
#include <cstdint>

// Turns count pixels of 24-bit blue-green-red memory into 0x00RRGGBB words. Reads only the
// count * 3 bytes of the row.
void ConvertBgrRow(const uint8_t* src, uint32_t* dst, int count);
