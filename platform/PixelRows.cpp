#include "platform/PixelRows.h"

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

#ifdef QV_HAVE_SSSE3_ROWS
__attribute__((target("ssse3"))) void ConvertSsse3(const uint8_t* src, uint32_t* dst, int count)
{
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int i = 0;
    // Four pixels per step from a 16-byte load: the loop stops while 18 bytes are left, so
    // the load never reaches past the row.
    for (; i + 6 <= count; i += 4, src += 12, dst += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_shuffle_epi8(v, spread));
    }
    ConvertPlain(src, dst, count - i);
}

bool HaveSsse3()
{
    static const bool have = (__builtin_cpu_init(), __builtin_cpu_supports("ssse3") != 0);
    return have;
}
#endif

}  // namespace

void ConvertBgrRow(const uint8_t* src, uint32_t* dst, int count)
{
    if (count <= 0)
        return;
#ifdef QV_HAVE_SSSE3_ROWS
    if (HaveSsse3()) {
        ConvertSsse3(src, dst, count);
        return;
    }
#endif
    ConvertPlain(src, dst, count);
}
