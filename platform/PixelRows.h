#pragma once
#include <cstdint>

#include "platform/DirtyList.h"

// Turns count pixels of 24-bit blue-green-red memory into 0x00RRGGBB words. Reads only the
// count * 3 bytes of the row.
void ConvertBgrRow(const uint8_t* src, uint32_t* dst, int count);

// The other way: count 0x00RRGGBB words into 24-bit blue-green-red memory.
void WordsToBgrRow(const uint32_t* words, uint8_t* dst, int count);

// Brings a block of rows of 0x00RRGGBB words, word_step words apart, up to date with as many
// rows of 24-bit blue-green-red memory, src_step bytes apart, width pixels each: false when
// they were all equal already, otherwise *changed is the smallest rectangle of the block
// holding every pixel that differed. Words that were equal may be written with their own
// value. Reads only the width * 3 bytes of each row.
bool CopyChangedRows(const uint8_t* src, int64_t src_step, uint32_t* words, int64_t word_step, int width,
                     int height, PixelRect* changed);

// The instruction sets the row loops (these and the drawing's) come in, from the plainest.
enum class RowCode { kPlain, kSsse3, kAvx2 };
// The best one this processor runs.
RowCode BestRowCode();
// The one the row loops use: the best, unless a test chose another.
RowCode RowCodeInUse();
// For tests, which check each against the others: the row loops use `code`, or the best
// when the processor lacks it. Returns the one they use.
RowCode UseRowCode(RowCode code);
