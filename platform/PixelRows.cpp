#include "platform/PixelRows.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QV_HAVE_SSSE3_ROWS 1
#endif

namespace {

inline uint32_t Pixel(const uint8_t* s)
{
    return uint32_t(s[0]) | (uint32_t(s[1]) << 8) | (uint32_t(s[2]) << 16);
}

void ConvertPlain(const uint8_t* src, uint32_t* dst, int count)
{
    int i = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // One word load per pixel; the last pixel is read bytewise so nothing past the row is touched.
    for (; i + 1 < count; ++i, src += 3) {
        uint32_t v;
        std::memcpy(&v, src, 4);
        dst[i] = v & 0xFFFFFF;
    }
#endif
    for (; i < count; ++i, src += 3)
        dst[i] = Pixel(src);
}

// The first pixel from i on (below count) that differs, or count.
int FirstChangedPlain(const uint8_t* src, const uint32_t* words, int i, int count)
{
    while (i < count && Pixel(src + i * 3) == words[i])
        ++i;
    return i;
}

// One past the last pixel below end (and from first on) that differs, or first.
int EndChangedPlain(const uint8_t* src, const uint32_t* words, int first, int end)
{
    while (end > first && Pixel(src + (end - 1) * 3) == words[end - 1])
        --end;
    return end;
}

#ifdef QV_HAVE_SSSE3_ROWS
__attribute__((target("ssse3"))) void ConvertSsse3(const uint8_t* src, uint32_t* dst, int count)
{
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int i = 0;
    // Four pixels per step from a 16-byte load: the loop stops while 18 bytes are left, so
    // the load never reaches past the row.
    for (; i + 6 <= count; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_shuffle_epi8(v, spread));
    }
    if (i == count)
        return;
    if (count < 6) {
        ConvertPlain(src + i * 3, dst + i, count - i);
        return;
    }
    // The last five pixels or fewer from a load that ends with the row (its first byte
    // belongs to the pixel before them).
    const __m128i last_five = _mm_setr_epi8(1, 2, 3, -1, 4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1);
    const __m128i last_four = _mm_setr_epi8(4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + count * 3 - 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + count - 5), _mm_shuffle_epi8(v, last_five));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + count - 4), _mm_shuffle_epi8(v, last_four));
}

// Bit 4k of the result is set when pixel k of the four differs.
__attribute__((target("ssse3"))) inline unsigned DifferingFour(const uint8_t* src, const uint32_t* words)
{
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i v = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)), spread);
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words));
    return ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi32(v, w))) & 0x1111u;
}

// As the plain search, four pixels a step; a 16-byte load at pixel i stays inside the row
// while i + 6 <= count.
__attribute__((target("ssse3"))) bool FindChangedSsse3(const uint8_t* src, const uint32_t* words, int count,
                                                       int* first, int* end)
{
    int i = 0;
    for (; i + 6 <= count; i += 4) {
        if (const unsigned d = DifferingFour(src + i * 3, words + i)) {
            i += __builtin_ctz(d) / 4;
            break;
        }
    }
    if (i + 6 > count)
        i = FirstChangedPlain(src, words, i, count);
    if (i == count)
        return false;
    *first = i;
    // From the back: the last two pixels alone, then four at a time down to the first change.
    int e = EndChangedPlain(src, words, std::max(count - 2, i), count);
    if (e == std::max(count - 2, i)) {
        for (; e - 4 >= i; e -= 4) {
            if (const unsigned d = DifferingFour(src + (e - 4) * 3, words + e - 4)) {
                e = e - 4 + (31 - __builtin_clz(d)) / 4 + 1;
                *end = e;
                return true;
            }
        }
        e = EndChangedPlain(src, words, i, e);
    }
    *end = e;
    return true;
}

bool HaveSsse3()
{
    static const bool have = (__builtin_cpu_init(), __builtin_cpu_supports("ssse3") != 0);
    return have;
}
#endif

bool FindChangedPlain(const uint8_t* src, const uint32_t* words, int count, int* first, int* end)
{
    const int i = FirstChangedPlain(src, words, 0, count);
    if (i == count)
        return false;
    *first = i;
    *end = EndChangedPlain(src, words, i, count);
    return true;
}

// The row functions are picked at the first call. A test in each call, or a guarded static,
// kept the plain functions' register saves in every call: about twenty instructions, for
// rows of a few dozen pixels.
using ConvertRow = void (*)(const uint8_t*, uint32_t*, int);
using FindChanged = bool (*)(const uint8_t*, const uint32_t*, int, int*, int*);

void ConvertFirst(const uint8_t* src, uint32_t* dst, int count);
bool FindChangedFirst(const uint8_t* src, const uint32_t* words, int count, int* first, int* end);
std::atomic<ConvertRow> g_convert{ConvertFirst};
std::atomic<FindChanged> g_find_changed{FindChangedFirst};

void ConvertFirst(const uint8_t* src, uint32_t* dst, int count)
{
    ConvertRow convert = ConvertPlain;
#ifdef QV_HAVE_SSSE3_ROWS
    if (HaveSsse3())
        convert = ConvertSsse3;
#endif
    g_convert.store(convert, std::memory_order_relaxed);
    convert(src, dst, count);
}

bool FindChangedFirst(const uint8_t* src, const uint32_t* words, int count, int* first, int* end)
{
    FindChanged find = FindChangedPlain;
#ifdef QV_HAVE_SSSE3_ROWS
    if (HaveSsse3())
        find = FindChangedSsse3;
#endif
    g_find_changed.store(find, std::memory_order_relaxed);
    return find(src, words, count, first, end);
}

}  // namespace

void ConvertBgrRow(const uint8_t* src, uint32_t* dst, int count)
{
    if (count > 0)
        g_convert.load(std::memory_order_relaxed)(src, dst, count);
}

bool FindChangedSpan(const uint8_t* src, const uint32_t* words, int count, int* first, int* end)
{
    return count > 0 && g_find_changed.load(std::memory_order_relaxed)(src, words, count, first, end);
}

void WordsToBgrRow(const uint32_t* words, uint8_t* dst, int count)
{
    for (int i = 0; i < count; ++i, dst += 3) {
        dst[0] = uint8_t(words[i]);
        dst[1] = uint8_t(words[i] >> 8);
        dst[2] = uint8_t(words[i] >> 16);
    }
}
