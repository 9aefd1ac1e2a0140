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

// The first and the last group of a row that held pixels that differed, with the bits of
// those pixels (bit k for the group's pixel k).
struct RowChanges {
    int first = -1;
    unsigned first_bits = 0;
    int last = 0;
    unsigned last_bits = 0;

    void Note(unsigned differ, int i)
    {
        if (!differ)
            return;
        if (first < 0) {
            first = i;
            first_bits = differ;
        }
        last = i;
        last_bits = differ;
    }
};

// The smallest rectangle holding the changes of the rows noted in it.
class ChangedBox {
public:
    explicit ChangedBox(int width) : m_x0(width) {}
    void Add(const RowChanges& row, int y)
    {
        if (row.first < 0)
            return;
        m_x0 = std::min(m_x0, row.first + __builtin_ctz(row.first_bits));
        m_x1 = std::max(m_x1, row.last + 32 - __builtin_clz(row.last_bits));
        if (m_y0 < 0)
            m_y0 = y;
        m_y1 = y + 1;
    }
    bool Result(PixelRect* changed) const
    {
        if (m_y0 < 0)
            return false;
        *changed = PixelRect{m_x0, m_y0, m_x1 - m_x0, m_y1 - m_y0};
        return true;
    }

private:
    int m_x0, m_x1 = 0, m_y0 = -1, m_y1 = 0;
};

// The rows of a block lie a page apart, beyond the processor's own prefetching: a row is
// asked for kRowsAhead rows before it is compared, as comparing one row takes less time than
// a fetch from far away (the window's memory was last read by the display).
constexpr int kRowsAhead = 4;

inline void PrefetchRow(const uint8_t* src, const uint32_t* words, int width)
{
    for (int k = 0; k < width; k += 16) {
        __builtin_prefetch(words + k);
        __builtin_prefetch(src + k * 3);
    }
}

void CopyChangedRowPlain(const uint8_t* src, uint32_t* words, int count, RowChanges* row)
{
    for (int i = 0; i < count; ++i, src += 3) {
        const uint32_t v = Pixel(src);
        if (v != words[i]) {
            words[i] = v;
            row->Note(1, i);
        }
    }
}

bool CopyChangedRowsPlain(const uint8_t* src, int64_t src_step, uint32_t* words, int64_t word_step, int width,
                          int height, PixelRect* changed)
{
    ChangedBox box(width);
    for (int y = 0; y < height; ++y, src += src_step, words += word_step) {
        RowChanges row;
        CopyChangedRowPlain(src, words, width, &row);
        box.Add(row, y);
    }
    return box.Result(changed);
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

// Writes the four words of v over those at words when any of them differs; bit k of the
// result is set when word k differed. A group written again after an overlapping one has
// nothing left to differ where that one wrote.
__attribute__((target("ssse3"))) inline unsigned StoreChangedFour(__m128i v, uint32_t* words)
{
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words));
    const unsigned differ = ~unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(v, w)))) & 0xFu;
    if (differ)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(words), v);
    return differ;
}

// Four pixels a step; a 16-byte load at pixel i stays inside the row while i + 6 <= count,
// and the last pixels come from a load that ends with the row.
__attribute__((target("ssse3"))) inline void CopyChangedRowSsse3(const uint8_t* src, uint32_t* words, int count,
                                                                 RowChanges* row)
{
    if (count < 6) {
        CopyChangedRowPlain(src, words, count, row);
        return;
    }
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int i = 0;
    for (; i + 6 <= count; i += 4) {
        const __m128i v = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 3)),
                                           spread);
        row->Note(StoreChangedFour(v, words + i), i);
    }
    if (i < count) {
        const __m128i last_five = _mm_setr_epi8(1, 2, 3, -1, 4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1);
        const __m128i last_four = _mm_setr_epi8(4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + count * 3 - 16));
        if (count - i == 5)
            row->Note(StoreChangedFour(_mm_shuffle_epi8(v, last_five), words + count - 5), count - 5);
        row->Note(StoreChangedFour(_mm_shuffle_epi8(v, last_four), words + count - 4), count - 4);
    }
}

__attribute__((target("ssse3"))) bool CopyChangedRowsSsse3(const uint8_t* src, int64_t src_step,
                                                           uint32_t* words, int64_t word_step, int width,
                                                           int height, PixelRect* changed)
{
    ChangedBox box(width);
    for (int y = 1; y < std::min(height, kRowsAhead); ++y)
        PrefetchRow(src + y * src_step, words + y * word_step, width);
    for (int y = 0; y < height; ++y, src += src_step, words += word_step) {
        if (y + kRowsAhead < height)
            PrefetchRow(src + kRowsAhead * src_step, words + kRowsAhead * word_step, width);
        RowChanges row;
        CopyChangedRowSsse3(src, words, width, &row);
        box.Add(row, y);
    }
    return box.Result(changed);
}

// Eight pixels, from two 16-byte loads that read exactly their 24 bytes: pixels 0-3 lie at
// the start of the first, pixels 4-7 at the end of the second.
__attribute__((target("avx2"))) inline __m256i LoadEight(const uint8_t* p)
{
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 4, 5, 6, -1,
                                            7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
    return _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1), spread);
}

// Eight pixels a step; a row that is not a multiple of eight ends with a step that overlaps
// the one before it.
__attribute__((target("avx2"))) void ConvertAvx2(const uint8_t* src, uint32_t* dst, int count)
{
    if (count < 8) {
        ConvertSsse3(src, dst, count);
        return;
    }
    int i = 0;
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), LoadEight(src + i * 3));
    if (i < count)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + count - 8), LoadEight(src + (count - 8) * 3));
}

// As StoreChangedFour, for eight words.
__attribute__((target("avx2"))) inline unsigned StoreChangedEight(__m256i v, uint32_t* words)
{
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words));
    const unsigned differ = ~unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(v, w)))) &
                            0xFFu;
    if (differ)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(words), v);
    return differ;
}

__attribute__((target("avx2"))) inline void CopyChangedRowAvx2(const uint8_t* src, uint32_t* words, int count,
                                                               RowChanges* row)
{
    if (count < 8) {
        CopyChangedRowSsse3(src, words, count, row);
        return;
    }
    int i = 0;
    for (; i + 8 <= count; i += 8)
        row->Note(StoreChangedEight(LoadEight(src + i * 3), words + i), i);
    if (i < count)
        row->Note(StoreChangedEight(LoadEight(src + (count - 8) * 3), words + count - 8), count - 8);
}

__attribute__((target("avx2"))) bool CopyChangedRowsAvx2(const uint8_t* src, int64_t src_step, uint32_t* words,
                                                         int64_t word_step, int width, int height,
                                                         PixelRect* changed)
{
    ChangedBox box(width);
    for (int y = 1; y < std::min(height, kRowsAhead); ++y)
        PrefetchRow(src + y * src_step, words + y * word_step, width);
    for (int y = 0; y < height; ++y, src += src_step, words += word_step) {
        if (y + kRowsAhead < height)
            PrefetchRow(src + kRowsAhead * src_step, words + kRowsAhead * word_step, width);
        RowChanges row;
        CopyChangedRowAvx2(src, words, width, &row);
        box.Add(row, y);
    }
    return box.Result(changed);
}
#endif

RowCode DetectRowCode()
{
#ifdef QV_HAVE_SSSE3_ROWS
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return RowCode::kAvx2;
    if (__builtin_cpu_supports("ssse3"))
        return RowCode::kSsse3;
#endif
    return RowCode::kPlain;
}

// -1 until the first question.
std::atomic<int> g_row_code{-1};

// The row functions are picked at the first call. A test in each call, or a guarded static,
// kept the plain functions' register saves in every call: about twenty instructions, for
// rows of a few dozen pixels.
using ConvertRow = void (*)(const uint8_t*, uint32_t*, int);
using CopyChanged = bool (*)(const uint8_t*, int64_t, uint32_t*, int64_t, int, int, PixelRect*);

void ConvertFirst(const uint8_t* src, uint32_t* dst, int count);
bool CopyChangedFirst(const uint8_t* src, int64_t src_step, uint32_t* words, int64_t word_step, int width,
                      int height, PixelRect* changed);
std::atomic<ConvertRow> g_convert{ConvertFirst};
std::atomic<CopyChanged> g_copy_changed{CopyChangedFirst};

void ConvertFirst(const uint8_t* src, uint32_t* dst, int count)
{
    ConvertRow convert = ConvertPlain;
#ifdef QV_HAVE_SSSE3_ROWS
    switch (RowCodeInUse()) {
    case RowCode::kAvx2: convert = ConvertAvx2; break;
    case RowCode::kSsse3: convert = ConvertSsse3; break;
    case RowCode::kPlain: break;
    }
#endif
    g_convert.store(convert, std::memory_order_relaxed);
    convert(src, dst, count);
}

bool CopyChangedFirst(const uint8_t* src, int64_t src_step, uint32_t* words, int64_t word_step, int width,
                      int height, PixelRect* changed)
{
    CopyChanged copy = CopyChangedRowsPlain;
#ifdef QV_HAVE_SSSE3_ROWS
    switch (RowCodeInUse()) {
    case RowCode::kAvx2: copy = CopyChangedRowsAvx2; break;
    case RowCode::kSsse3: copy = CopyChangedRowsSsse3; break;
    case RowCode::kPlain: break;
    }
#endif
    g_copy_changed.store(copy, std::memory_order_relaxed);
    return copy(src, src_step, words, word_step, width, height, changed);
}

}  // namespace

RowCode BestRowCode()
{
    static const RowCode best = DetectRowCode();
    return best;
}

RowCode RowCodeInUse()
{
    int code = g_row_code.load(std::memory_order_relaxed);
    if (code < 0) {
        code = static_cast<int>(BestRowCode());
        g_row_code.store(code, std::memory_order_relaxed);
    }
    return static_cast<RowCode>(code);
}

RowCode UseRowCode(RowCode code)
{
    code = std::min(code, BestRowCode());
    g_row_code.store(static_cast<int>(code), std::memory_order_relaxed);
    // Picked again at the next call.
    g_convert.store(ConvertFirst, std::memory_order_relaxed);
    g_copy_changed.store(CopyChangedFirst, std::memory_order_relaxed);
    return code;
}

void ConvertBgrRow(const uint8_t* src, uint32_t* dst, int count)
{
    if (count > 0)
        g_convert.load(std::memory_order_relaxed)(src, dst, count);
}

bool CopyChangedRows(const uint8_t* src, int64_t src_step, uint32_t* words, int64_t word_step, int width,
                     int height, PixelRect* changed)
{
    return width > 0 && height > 0 &&
           g_copy_changed.load(std::memory_order_relaxed)(src, src_step, words, word_step, width, height,
                                                          changed);
}

void WordsToBgrRow(const uint32_t* words, uint8_t* dst, int count)
{
    for (int i = 0; i < count; ++i, dst += 3) {
        dst[0] = uint8_t(words[i]);
        dst[1] = uint8_t(words[i] >> 8);
        dst[2] = uint8_t(words[i] >> 16);
    }
}
