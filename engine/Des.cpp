// DES (FIPS 46) in CBC mode with a zero initial vector.
#include "engine/EncipheredFile.h"
#include "engine/Random.h"

#include <climits>
#include <cstring>

namespace {

// The tables in the rows of the standard.
// clang-format off
const uint8_t kIp[64] = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
    62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
    57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};

// The inverse of kIp: there output bit 1 comes from input bit 58, and here output bit 58 comes
// from input bit 1.
const uint8_t kFp[64] = {
    40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
    38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
    36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
    34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};

// Used just once, when SpTable is built; the rounds never look at it.
const uint8_t kP[32] = {
    16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
    2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

// No multiple of 8 appears, so the lowest bit of each key byte is dropped: two keys that differ
// only in those bits encipher alike.
const uint8_t kPc1[56] = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
    10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
    14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

// The first 24 entries pick from the upper 28-bit half and the last 24 from the lower, so S-boxes
// 0..3 draw their key bits from c and 4..7 from d.
const uint8_t kPc2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
    23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
    44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

// The shifts add up to 28, one full turn of each half.
const uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// Each box is four rows of sixteen values, looked up by the row and column worked out in SpTable.
const uint8_t kSBox[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7,
     0,  15, 7,  4, 14, 2,  13, 1,  10, 6,  12, 11, 9,  5,  3, 8,
     4,  1,  14, 8, 13, 6,  2,  11, 15, 12, 9,  7,  3,  10, 5, 0,
     15, 12, 8,  2, 4,  9,  1,  7,  5,  11, 3,  14, 10, 0,  6, 13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7, 2,  13, 12, 0, 5,  10,
     3,  13, 4,  7,  15, 2,  8,  14, 12, 0, 1,  10, 6,  9, 11, 5,
     0,  14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,  9,  3, 2,  15,
     13, 8,  10, 1,  3,  15, 4,  2,  11, 6, 7,  12, 0,  5, 14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,
     13, 7,  0,  9,  3, 4,  6,  10, 2,  8,  5,  14, 12, 11, 15, 1,
     13, 6,  4,  9,  8, 15, 3,  0,  11, 1,  2,  12, 5,  10, 14, 7,
     1,  10, 13, 0,  6, 9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3, 0,  6,  9,  10, 1,  2, 8, 5,  11, 12, 4,  15,
     13, 8,  11, 5, 6,  15, 0,  3,  4,  7, 2, 12, 1,  10, 14, 9,
     10, 6,  9,  0, 12, 11, 7,  13, 15, 1, 3, 14, 5,  2,  8,  4,
     3,  15, 0,  6, 10, 1,  13, 8,  9,  4, 5, 11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0, 14, 9,
     14, 11, 2,  12, 4,  7,  13, 1,  5,  0,  15, 10, 3,  9, 8,  6,
     4,  2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,  6,  3, 0,  14,
     11, 8,  12, 7,  1,  14, 2,  13, 6,  15, 0,  9,  10, 4, 5,  3},
    {12, 1,  10, 15, 9, 2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11,
     10, 15, 4,  2,  7, 12, 9,  5,  6,  1,  13, 14, 0,  11, 3,  8,
     9,  14, 15, 5,  2, 8,  12, 3,  7,  0,  4,  10, 1,  13, 11, 6,
     4,  3,  2,  12, 9, 5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0, 8,  13, 3,  12, 9, 7,  5,  10, 6, 1,
     13, 0,  11, 7,  4,  9, 1,  10, 14, 3,  5, 12, 2,  15, 8, 6,
     1,  4,  11, 13, 12, 3, 7,  14, 10, 15, 6, 8,  0,  5,  9, 2,
     6,  11, 13, 8,  1,  4, 10, 7,  9,  5,  0, 15, 14, 2,  3, 12},
    {13, 2,  8,  4, 6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,
     1,  15, 13, 8, 10, 3,  7,  4,  12, 5,  6,  11, 0,  14, 9,  2,
     7,  11, 4,  1, 9,  12, 14, 2,  0,  6,  10, 13, 15, 3,  5,  8,
     2,  1,  14, 7, 4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11}};
// clang-format on

// Bit 1 of a table is the most significant bit of an in_bits wide input.
uint64_t Permute(uint64_t in, int in_bits, const uint8_t* table, int out_bits)
{
    // The first table entry ends up as the top bit of the result. An entry of 1 shifts the input
    // by in_bits - 1, an entry equal to in_bits by 0.
    uint64_t out = 0;
    for (int i = 0; i < out_bits; ++i)
        out = (out << 1) | ((in >> (in_bits - table[i])) & 1u);
    return out;
}

// S-box lookups merged with the P permutation: kSp[box][six input bits].
struct SpTable {
    uint32_t v[8][64];
    SpTable()
    {
        for (int box = 0; box < 8; ++box) {
            for (int six = 0; six < 64; ++six) {
                // The outer two of the six bits choose the row and the inner four the column. For
                // six = 43 (101011) the row is 3 and the column 5, which in box 0 holds 9.
                const int row = ((six >> 4) & 2) | (six & 1);
                const int col = (six >> 1) & 15;
                // Box 0 fills the top four bits and box 7 the bottom four, the places the P
                // permutation expects them in.
                const uint32_t s = static_cast<uint32_t>(kSBox[box][row * 16 + col]) << (28 - 4 * box);
                v[box][six] = static_cast<uint32_t>(Permute(s, 32, kP, 32));
            }
        }
    }
};

// Built on the first call and shared from then on; C++ makes the initialisation of a local static
// happen once even with several threads.
const SpTable& Sp()
{
    static const SpTable table;
    return table;
}

// A 64-bit permutation looked up one input byte at a time.
struct BytePermutation {
    uint64_t v[8][256];
    explicit BytePermutation(const uint8_t* table)
    {
        // Each input bit lands on one output bit of its own, so permuting the eight bytes
        // separately and joining the results with OR equals permuting the whole word. That makes
        // eight lookups instead of 64 bit steps per block.
        for (int pos = 0; pos < 8; ++pos)
            for (int b = 0; b < 256; ++b)
                v[pos][b] = Permute(static_cast<uint64_t>(b) << (56 - 8 * pos), 64, table, 64);
    }
    uint64_t operator()(uint64_t in) const
    {
        uint64_t out = 0;
        for (int pos = 0; pos < 8; ++pos)
            out |= v[pos][(in >> (56 - 8 * pos)) & 0xFF];
        return out;
    }
};

const BytePermutation& Ip()
{
    static const BytePermutation table(kIp);
    return table;
}

const BytePermutation& Fp()
{
    static const BytePermutation table(kFp);
    return table;
}

struct KeySchedule {
    uint8_t sub[16][8];  // six bits per S-box, per round
};

// Works out all sixteen round keys up front, so that deciphering can walk them backwards. At most
// 8 characters of the key count and a shorter one is filled with zeros; strnlen stops at 8, so a
// key of that length needs no terminator.
void MakeKeySchedule(const char* key, KeySchedule& ks)
{
    uint8_t bytes[8] = {};
    const size_t len = strnlen(key, 8);
    std::memcpy(bytes, key, len);
    uint64_t k = 0;
    for (uint8_t b : bytes)
        k = (k << 8) | b;
    const uint64_t cd = Permute(k, 64, kPc1, 56);
    uint32_t c = static_cast<uint32_t>(cd >> 28) & 0x0FFFFFFF;
    uint32_t d = static_cast<uint32_t>(cd) & 0x0FFFFFFF;
    for (int round = 0; round < 16; ++round) {
        for (int s = 0; s < kShifts[round]; ++s) {
            // A rotation within 28 bits: the top bit, 27, comes back in at bit 0, and the mask
            // drops what was pushed past the edge.
            c = ((c << 1) | (c >> 27)) & 0x0FFFFFFF;
            d = ((d << 1) | (d >> 27)) & 0x0FFFFFFF;
        }
        const uint64_t sub = Permute((static_cast<uint64_t>(c) << 28) | d, 56, kPc2, 48);
        // Cuts the 48 bits into eight groups of six, the first box taking the topmost.
        for (int box = 0; box < 8; ++box)
            ks.sub[round][box] = static_cast<uint8_t>((sub >> (42 - 6 * box)) & 0x3F);
    }
}

// Does the expansion to 48 bits without a table. Neighbouring boxes share two bits, so after
// rotating r right by one, box 0 reads bits 32, 1, 2, 3, 4, 5 and each next box starts four bits
// further on.
uint32_t Feistel(uint32_t r, const uint8_t* sub, const SpTable& sp)
{
    const uint32_t x = (r >> 1) | (r << 31);  // bit 1 of x is bit 32 of r
    uint32_t out = 0;
    for (int box = 0; box < 7; ++box)
        out |= sp.v[box][((x >> (26 - 4 * box)) & 0x3F) ^ sub[box]];
    // The last box wraps around, taking bits 28 to 32 and then bit 1; its shift in the loop would
    // have been negative.
    out |= sp.v[7][(((r & 0x1F) << 1) | (r >> 31)) ^ sub[7]];
    return out;
}

// The same sixteen rounds serve both directions: taking the round keys in reverse order undoes the
// enciphering.
uint64_t DesBlock(uint64_t block, const KeySchedule& ks, bool decipher)
{
    const SpTable& sp = Sp();
    const uint64_t ip = Ip()(block);
    uint32_t l = static_cast<uint32_t>(ip >> 32);
    uint32_t r = static_cast<uint32_t>(ip);
    for (int round = 0; round < 16; ++round) {
        const uint32_t next = l ^ Feistel(r, ks.sub[decipher ? 15 - round : round], sp);
        l = r;
        r = next;
    }
    // The halves are joined with r first, undoing the swap of the last round. Without that,
    // running the rounds backwards would not give the text back.
    return Fp()((static_cast<uint64_t>(r) << 32) | l);
}

// The first byte becomes the most significant, matching the bit numbering of the tables;
// StoreBlock mirrors this.
uint64_t LoadBlock(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | p[i];
    return v;
}

void StoreBlock(uint64_t v, uint8_t* p)
{
    for (int i = 7; i >= 0; --i) {
        p[i] = static_cast<uint8_t>(v);
        v >>= 8;
    }
}

}  // namespace

// Returns the number of bytes written, or -1 on bad arguments or too small a buffer. The output is
// longer than the input by 1 to 8 bytes: 13 become 16, and 16 become 24. An empty text may come
// with a null plain and still makes one block.
int DesEncipherCbc(const void* plain, int n, void* out, int out_capacity, const char* key)
{
    if (n < 0 || n > INT_MAX - 8 || !key || !out || (n > 0 && !plain))
        return -1;
    const int blocks = n / 8 + 1;
    const int length = blocks * 8;
    if (out_capacity < length)
        return -1;
    KeySchedule ks;
    MakeKeySchedule(key, ks);
    const uint8_t* src = static_cast<const uint8_t*>(plain);
    uint8_t* dst = static_cast<uint8_t*>(out);
    uint64_t chain = 0;
    for (int b = 0; b < blocks; ++b) {
        uint8_t block[8] = {};
        const int rest = n - b * 8;
        if (rest >= 8) {
            std::memcpy(block, src + b * 8, 8);
        } else if (rest > 0) {
            // The count of text bytes rides in the last byte; the filler stays zero.
            std::memcpy(block, src + b * 8, static_cast<size_t>(rest));
            // With n = 13 the second block holds 5 text bytes, two zeros and the count 5. At most
            // 7 bytes remain here, so the last one is free.
            block[7] = static_cast<uint8_t>(rest);
        } else {
            // A text that fills its blocks exactly gets one more with count 0, so that the reader
            // finds a count at the end in this case as well. The other seven bytes are random and
            // carry nothing.
            for (int i = 0; i < 7; ++i)
                block[i] = static_cast<uint8_t>(Rand() & 0xFF);
            block[7] = 0;
        }
        chain = DesBlock(LoadBlock(block) ^ chain, ks, false);
        StoreBlock(chain, dst + b * 8);
    }
    return length;
}

// Returns the length of the text, or -1 on failure. Bytes beyond the last whole block are ignored,
// so n = 20 is read as 16, and less than one block gives 0 without touching the buffers.
int DesDecipherCbc(const void* cipher, int n, void* out, int out_capacity, const char* key)
{
    if (n < 0 || !key || (n >= 8 && (!cipher || !out)))
        return -1;
    const int length = n / 8 * 8;
    if (length < 8)
        return 0;
    // Whole blocks are written, the filler included, so the buffer has to hold more than the text
    // that is reported back.
    if (out_capacity < length)
        return -1;
    KeySchedule ks;
    MakeKeySchedule(key, ks);
    const uint8_t* src = static_cast<const uint8_t*>(cipher);
    uint8_t* dst = static_cast<uint8_t*>(out);
    uint64_t chain = 0;
    for (int off = 0; off < length; off += 8) {
        // Read before the store, since the next block needs this cipher value even when out and
        // cipher are the same buffer.
        const uint64_t c = LoadBlock(src + off);
        StoreBlock(DesBlock(c, ks, true) ^ chain, dst + off);
        chain = c;
    }
    const int count = dst[length - 1];
    // A last byte above 7 can't come from DesEncipherCbc and points to a wrong key or damaged
    // data; out has been overwritten by then. A count of 5 in 16 bytes means 13 bytes of text.
    if (count > 7)
        return -1;
    return length - 8 + count;
}
