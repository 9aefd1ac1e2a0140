#pragma once
#include <cstdint>

// Turns count pixels of 24-bit blue-green-red memory into 0x00RRGGBB words. Reads only the
// count * 3 bytes of the row.
void ConvertBgrRow(const uint8_t* src, uint32_t* dst, int count);

// The other way: count 0x00RRGGBB words into 24-bit blue-green-red memory.
void WordsToBgrRow(const uint32_t* words, uint8_t* dst, int count);

// Compares count pixels of 24-bit blue-green-red memory with 0x00RRGGBB words: false when
// they are all equal, otherwise [*first, *end) is the smallest span holding every pixel that
// differs. Reads only the count * 3 bytes of the row.
bool FindChangedSpan(const uint8_t* src, const uint32_t* words, int count, int* first, int* end);
