#include "engine/OBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <mutex>
#include <new>
#include <string_view>
#include <unordered_map>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "engine/TextStyle.h"
#include "platform/PixelRows.h"
#include "platform/Platform.h"

namespace {

// The one open drawing context and its font (text drawing is not reentrant).
OBitmap* g_dc_bitmap = nullptr;
FontRequest g_dc_font;

// floor(v / 256): the arithmetic shift rounds towards minus infinity.
inline int FloorDiv256(int v)
{
    static_assert((-1 >> 8) == -1, "right shift of a negative value must be arithmetic");
    return v >> 8;
}

// s + floor(n * (t - s) / 256): lies between s and t for n in 0..256.
inline uint8_t Blend(int s, int t, int n)
{
    return static_cast<uint8_t>(s + FloorDiv256(n * (t - s)));
}

// Bytes of a bitmap's mask: a spare row above the image and one byte more, as a draw at a
// fractional position reads them.
size_t MaskSize(const OBitmapData* d)
{
    return size_t(d->m_width) * (size_t(d->m_height) + 1) + 1;
}

// Masks handed to ShareEqualMask, by the hash of their bytes; an entry does not keep its mask.
struct MaskPool {
    struct Entry {
        size_t size;
        std::weak_ptr<uint8_t> block;
    };
    std::mutex lock;
    std::unordered_multimap<size_t, Entry> masks;
    unsigned added = 0;
};

MaskPool& Masks()
{
    static MaskPool pool;
    return pool;
}

inline int ReadColor(const uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16);
}

// ReadColor with one word load. Only for pixels inside a section: every pixel there is
// followed by at least one more byte (the next pixel, row padding, the next memory row, the
// spare row or the section's spare bytes).
inline int ReadSectionColor(const uint8_t* p)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint32_t v;
    std::memcpy(&v, p, 4);
    return static_cast<int>(v & 0xFFFFFF);
#else
    return ReadColor(p);
#endif
}

// Finds pixels of one key colour in a row.
class KeyFinder {
public:
    // A key of -1 makes an unusable finder, for rules that do not look for the key.
    explicit KeyFinder(int key) : m_key(key)
    {
#ifdef __SSE2__
        if (key < 0)
            return;
        alignas(16) uint8_t pattern[48];
        for (int i = 0; i < 48; ++i)
            pattern[i] = static_cast<uint8_t>(key >> (8 * (i % 3)));
        m_p0 = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern));
        m_p1 = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern + 16));
        m_p2 = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern + 32));
#endif
    }

    // The first pixel from i on (below n) whose colour is the key, or n.
    int SkipNonKey(const uint8_t* row, int i, int n) const
    {
        return Find(row, i, n, true);
    }
    // The first pixel from i on (below n) whose colour is not the key, or n.
    int SkipKey(const uint8_t* row, int i, int n) const
    {
        return Find(row, i, n, false);
    }

private:
    int Find(const uint8_t* row, int i, int n, bool want_key) const
    {
#ifdef __SSE2__
        // Sixteen pixels (48 bytes) at a time, never reading past pixel n - 1: a row too
        // short for the next block looks at its last sixteen pixels, ignoring those before i.
        if (n >= 16) {
            for (; i < n; i += 16) {
                const int base = i + 16 <= n ? i : n - 16;
                uint64_t hits = KeyPixels(row + base * 3);
                if (!want_key)
                    hits ^= kPixelBits;
                hits &= ~uint64_t(0) << ((i - base) * 3);
                if (hits)
                    return base + __builtin_ctzll(hits) / 3;
            }
            return n;
        }
#endif
        while (i < n && (ReadSectionColor(row + i * 3) == m_key) != want_key)
            ++i;
        return i;
    }

#ifdef __SSE2__
    // Bit 3k is the first bit of pixel k.
    static constexpr uint64_t kPixelBits = 0x249249249249ull;

    static uint64_t Match(const uint8_t* p, __m128i pattern)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, pattern)));
    }

    // Bit 3k set when pixel k of the sixteen at p has the key colour.
    uint64_t KeyPixels(const uint8_t* p) const
    {
        const uint64_t m = Match(p, m_p0) | (Match(p + 16, m_p1) << 16) | (Match(p + 32, m_p2) << 32);
        return m & (m >> 1) & (m >> 2) & kPixelBits;
    }
    __m128i m_p0, m_p1, m_p2;
#endif
    int m_key;
};

inline void CopyPixels(uint8_t* t, const uint8_t* s, int count)
{
    std::memcpy(t, s, size_t(count) * 3);
}

inline void WriteColor(uint8_t* p, int color)
{
    p[0] = static_cast<uint8_t>(color);
    p[1] = static_cast<uint8_t>(color >> 8);
    p[2] = static_cast<uint8_t>(color >> 16);
}

inline void FillPixels(uint8_t* t, int count, int color)
{
    for (int i = 0; i < count; ++i, t += 3)
        WriteColor(t, color);
}

// Blend over a run of bytes (all channels alike), written so that it vectorises.
inline void BlendBytes(uint8_t* t, const uint8_t* s, int bytes, int n)
{
    for (int i = 0; i < bytes; ++i)
        t[i] = Blend(s[i], t[i], n);
}

// The drawing rules of Draw, one row of n pixels at a time from sp to tp. "In order" rules read
// every pixel after the ones before it were written, for a source that may overlap the target.
enum class DrawRule { kMaskInOrder, kMask, kCopy, kKeyInOrder, kKey };

// Mask rule: a mask byte plus the bitmap's alpha of 0 copies the pixel, 255 or more keeps the
// target, anything between blends.
inline void DrawMaskRowInOrder(uint8_t* tp, const uint8_t* sp, const uint8_t* mp, int n, int alpha)
{
    for (int i = 0; i < n; ++i, sp += 3, tp += 3) {
        int a = mp[i] + alpha;
        if (a == 0) {
            tp[0] = sp[0];
            tp[1] = sp[1];
            tp[2] = sp[2];
        } else if (a < 255) {
            tp[0] = Blend(sp[0], tp[0], a);
            tp[1] = Blend(sp[1], tp[1], a);
            tp[2] = Blend(sp[2], tp[2], a);
        }
    }
}

// Masks are mostly long runs of opaque or transparent pixels: opaque runs are copied whole,
// transparent ones skipped.
inline void DrawMaskRow(uint8_t* tp, const uint8_t* sp, const uint8_t* mp, int n, int alpha)
{
    for (int i = 0; i < n;) {
        int a = mp[i] + alpha;
        if (a == 0) {
            int end = i + 1;
            while (end < n && mp[end] + alpha == 0)
                ++end;
            CopyPixels(tp + i * 3, sp + i * 3, end - i);
            i = end;
        } else {
            if (a < 255) {
                uint8_t* t = tp + i * 3;
                const uint8_t* p = sp + i * 3;
                t[0] = Blend(p[0], t[0], a);
                t[1] = Blend(p[1], t[1], a);
                t[2] = Blend(p[2], t[2], a);
            }
            ++i;
        }
    }
}

// Rows of a blit lie far apart, beyond the processor's own prefetching: the row loops ask for
// the bytes of a row kRowsAhead rows before they draw it, as drawing one row takes less time
// than a fetch from far away.
constexpr int kRowsAhead = 4;

inline void PrefetchRow(const uint8_t* target, const uint8_t* source, int bytes)
{
    for (int k = 0; k < bytes; k += 64) {
        __builtin_prefetch(target + k, 1);
        if (source)
            __builtin_prefetch(source + k);
    }
}

inline void PrefetchMaskRow(const uint8_t* target, const uint8_t* source, const uint8_t* mask, int n)
{
    PrefetchRow(target, source, n * 3);
    for (int k = 0; k < n; k += 64)
        __builtin_prefetch(mask + k);
}

#if defined(__x86_64__) || defined(__i386__)
#define QV_HAVE_SSSE3_MASK 1

// s + floor(n * (t - s) / 256) on eight 16-bit lanes: (t - s) * 128 times n * 2 fits in 16
// bits each, and the high half of their product is exactly the floored quotient.
__attribute__((target("ssse3"))) inline __m128i BlendLanes(__m128i s, __m128i t, __m128i n)
{
    const __m128i d = _mm_slli_epi16(_mm_sub_epi16(t, s), 7);
    return _mm_add_epi16(s, _mm_mulhi_epi16(d, _mm_slli_epi16(n, 1)));
}

// Sixteen channel bytes with their weights; a weight of 255 keeps the target byte.
__attribute__((target("ssse3"))) inline void BlendBytes16(uint8_t* tp, const uint8_t* sp, __m128i n)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sp));
    const __m128i tv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tp));
    const __m128i lo = BlendLanes(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(tv, zero),
                                  _mm_unpacklo_epi8(n, zero));
    const __m128i hi = BlendLanes(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(tv, zero),
                                  _mm_unpackhi_epi8(n, zero));
    const __m128i keep = _mm_cmpeq_epi8(n, _mm_set1_epi8(-1));
    const __m128i r = _mm_or_si128(_mm_and_si128(keep, tv), _mm_andnot_si128(keep, _mm_packus_epi16(lo, hi)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(tp), r);
}

// Sixteen pixels of the mask rule, one weight a pixel (saturated at 255, which keeps the
// target); a weight of 0 blends to the source colour.
__attribute__((target("ssse3"))) inline void BlendSixteen(uint8_t* tp, const uint8_t* sp, __m128i w)
{
    const __m128i spread0 = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
    const __m128i spread1 = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
    const __m128i spread2 = _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
    BlendBytes16(tp, sp, _mm_shuffle_epi8(w, spread0));
    BlendBytes16(tp + 16, sp + 16, _mm_shuffle_epi8(w, spread1));
    BlendBytes16(tp + 32, sp + 32, _mm_shuffle_epi8(w, spread2));
}

// Sixteen mask bytes from mp plus the global alpha, saturated at 255 (which keeps the target).
__attribute__((target("ssse3"))) inline __m128i LoadWeights(const uint8_t* mp, __m128i alpha)
{
    return _mm_adds_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mp)), alpha);
}

__attribute__((target("ssse3"))) inline bool AllKept(__m128i w)
{
    return _mm_movemask_epi8(_mm_cmpeq_epi8(w, _mm_set1_epi8(-1))) == 0xFFFF;
}

__attribute__((target("ssse3"))) inline bool AllCopied(__m128i w)
{
    return _mm_movemask_epi8(_mm_cmpeq_epi8(w, _mm_setzero_si128())) == 0xFFFF;
}

// Lanes of a row's last block that the block before it already drew, for a row of n >= 16
// pixels: the last block overlaps the one before it.
__attribute__((target("ssse3"))) inline __m128i DoneLanes(int n)
{
    const __m128i lane = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm_cmplt_epi8(lane, _mm_set1_epi8(static_cast<char>(16 - n % 16)));
}

// Lanes of a short row's block (n < 16 pixels, beginning lead pixels before the row) that lie
// outside the row.
__attribute__((target("ssse3"))) inline __m128i OutsideLanes(int n, int lead)
{
    const __m128i lane = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm_or_si128(_mm_cmplt_epi8(lane, _mm_set1_epi8(static_cast<char>(lead))),
                        _mm_cmpgt_epi8(lane, _mm_set1_epi8(static_cast<char>(lead + n - 1))));
}

using BlendBlock = void (*)(uint8_t* tp, const uint8_t* sp, __m128i w);

// Rows shorter than a block with no room beside them go through copies of their pixels.
__attribute__((target("ssse3"))) void DrawShortRowsThroughCopies(uint8_t* tp, int64_t t_step, const uint8_t* sp,
                                                                 int64_t s_step, const uint8_t* mp,
                                                                 int64_t m_step, int rows, int n, int alpha,
                                                                 BlendBlock blend)
{
    const __m128i av = _mm_set1_epi8(static_cast<char>(alpha));
    for (int row = 0; row < rows; ++row, tp += t_step, sp += s_step, mp += m_step) {
        alignas(16) uint8_t m[16];
        uint8_t sb[48] = {}, tb[48] = {};
        std::memset(m, 255, sizeof m);
        std::memcpy(m, mp, size_t(n));
        std::memcpy(sb, sp, size_t(n) * 3);
        std::memcpy(tb, tp, size_t(n) * 3);
        blend(tb, sb, LoadWeights(m, av));
        std::memcpy(tp, tb, size_t(n) * 3);
    }
}

// One block of the mask rule: a wholly transparent one is skipped, a wholly opaque one copied.
__attribute__((target("ssse3"))) inline void MaskBlockSsse3(uint8_t* tp, const uint8_t* sp, __m128i w)
{
    if (AllKept(w))
        return;
    if (AllCopied(w))
        std::memcpy(tp, sp, 48);
    else
        BlendSixteen(tp, sp, w);
}

// The mask rule sixteen pixels at a time, for a global alpha of 0 to 254, over rows that step
// by the given byte counts. The last block of a row overlaps the one before it, with the
// pixels already drawn kept. A row shorter than a block is drawn as one block that begins
// `lead` pixels before it, with the pixels outside the row kept; the caller makes sure the
// block's bytes lie in the memory of the target, the source and the mask. Without such room
// (lead < 0) it goes through copies of its pixels.
// Blend draws a block whatever its weights, Block skips or copies it when it can. Written once
// for both instruction sets: each caller is flattened, so the loop and its block functions are
// compiled inline in the caller's.
template <BlendBlock Blend, BlendBlock Block>
inline void DrawMaskRows(uint8_t* tp, int64_t t_step, const uint8_t* sp, int64_t s_step, const uint8_t* mp,
                         int64_t m_step, int rows, int n, int alpha, int lead)
{
    const __m128i av = _mm_set1_epi8(static_cast<char>(alpha));
    if (n < 16 && lead < 0) {
        DrawShortRowsThroughCopies(tp, t_step, sp, s_step, mp, m_step, rows, n, alpha, Blend);
        return;
    }
    if (n < 16) {
        const __m128i outside = OutsideLanes(n, lead);
        tp -= lead * 3;
        sp -= lead * 3;
        mp -= lead;
        for (int row = 0; row < rows; ++row, tp += t_step, sp += s_step, mp += m_step) {
            const __m128i w = _mm_or_si128(LoadWeights(mp, av), outside);
            if (!AllKept(w))
                Blend(tp, sp, w);
        }
        return;
    }
    const __m128i done = DoneLanes(n);
    for (int row = 1; row < std::min(rows, kRowsAhead); ++row)
        PrefetchMaskRow(tp + row * t_step, sp + row * s_step, mp + row * m_step, n);
    for (int row = 0; row < rows; ++row, tp += t_step, sp += s_step, mp += m_step) {
        if (row + kRowsAhead < rows)
            PrefetchMaskRow(tp + kRowsAhead * t_step, sp + kRowsAhead * s_step, mp + kRowsAhead * m_step, n);
        int i = 0;
        for (; i + 16 <= n; i += 16)
            Block(tp + i * 3, sp + i * 3, LoadWeights(mp + i, av));
        if (i < n)
            Block(tp + (n - 16) * 3, sp + (n - 16) * 3, _mm_or_si128(LoadWeights(mp + n - 16, av), done));
    }
}

__attribute__((target("ssse3"), flatten)) void DrawMaskRowsSsse3(uint8_t* tp, int64_t t_step, const uint8_t* sp,
                                                                 int64_t s_step, const uint8_t* mp,
                                                                 int64_t m_step, int rows, int n, int alpha,
                                                                 int lead)
{
    DrawMaskRows<BlendSixteen, MaskBlockSsse3>(tp, t_step, sp, s_step, mp, m_step, rows, n, alpha, lead);
}

// The mask rule on sixteen channel bytes widened to 16-bit lanes, with the weights doubled;
// a doubled weight of 512 gives t itself, so that a weight of 255 keeps the target with no
// separate choice.
__attribute__((target("avx2"))) inline __m256i BlendLanesAvx2(__m256i s, __m256i t, __m256i n2)
{
    const __m256i d = _mm256_slli_epi16(_mm256_sub_epi16(t, s), 7);
    return _mm256_add_epi16(s, _mm256_mulhi_epi16(d, n2));
}

// Sixteen weight bytes, 255 keeping the target, as doubled 16-bit weights (255 becomes 512).
__attribute__((target("avx2"))) inline __m256i DoubledWeights(__m128i w)
{
    const __m256i n = _mm256_cvtepu8_epi16(w);
    const __m256i n256 = _mm256_sub_epi16(n, _mm256_cmpeq_epi16(n, _mm256_set1_epi16(255)));
    return _mm256_add_epi16(n256, n256);
}

__attribute__((target("avx2"))) inline __m256i WidenSixteen(const uint8_t* p)
{
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Sixteen 16-bit lanes of 0 to 255 as sixteen bytes, in order.
__attribute__((target("avx2"))) inline __m128i NarrowSixteen(__m256i v)
{
    return _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
}

// BlendSixteen with the 48 source bytes given as three lanes of sixteen 16-bit channels, and
// the blend in 256-bit lanes.
__attribute__((target("avx2"))) inline void BlendWideSixteen(uint8_t* tp, __m256i s0, __m256i s1, __m256i s2,
                                                             __m128i w)
{
    const __m128i spread0 = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
    const __m128i spread1 = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
    const __m128i spread2 = _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
    const __m256i r0 = BlendLanesAvx2(s0, WidenSixteen(tp), DoubledWeights(_mm_shuffle_epi8(w, spread0)));
    const __m256i r1 = BlendLanesAvx2(s1, WidenSixteen(tp + 16), DoubledWeights(_mm_shuffle_epi8(w, spread1)));
    const __m256i r2 = BlendLanesAvx2(s2, WidenSixteen(tp + 32), DoubledWeights(_mm_shuffle_epi8(w, spread2)));
    // The packs work within 128-bit halves: the quarters are put back in order.
    const __m256i r01 = _mm256_permute4x64_epi64(_mm256_packus_epi16(r0, r1), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(tp), r01);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(tp + 32), NarrowSixteen(r2));
}

__attribute__((target("avx2"))) inline void BlendSixteenAvx2(uint8_t* tp, const uint8_t* sp, __m128i w)
{
    BlendWideSixteen(tp, WidenSixteen(sp), WidenSixteen(sp + 16), WidenSixteen(sp + 32), w);
}

__attribute__((target("avx2"))) inline void MaskBlockAvx2(uint8_t* tp, const uint8_t* sp, __m128i w)
{
    if (AllKept(w))
        return;
    if (AllCopied(w))
        std::memcpy(tp, sp, 48);
    else
        BlendSixteenAvx2(tp, sp, w);
}

// DrawMaskRowsSsse3 with the blend in 256-bit lanes.
__attribute__((target("avx2"), flatten)) void DrawMaskRowsAvx2(uint8_t* tp, int64_t t_step, const uint8_t* sp,
                                                               int64_t s_step, const uint8_t* mp,
                                                               int64_t m_step, int rows, int n, int alpha,
                                                               int lead)
{
    DrawMaskRows<BlendSixteenAvx2, MaskBlockAvx2>(tp, t_step, sp, s_step, mp, m_step, rows, n, alpha, lead);
}

// Four samples of eight bytes, widened and weighted: the same products and sums as the
// sub-pixel rule takes one byte at a time. They fit in 16 bits, as the weights add up to at
// most 257 and the bytes to at most 255.
__attribute__((target("ssse3"))) inline __m128i WeighEight(__m128i a, __m128i b, __m128i c, __m128i d,
                                                           const __m128i w[4])
{
    const __m128i zero = _mm_setzero_si128();
    __m128i sum = _mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), w[0]);
    sum = _mm_add_epi16(sum, _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), w[1]));
    sum = _mm_add_epi16(sum, _mm_mullo_epi16(_mm_unpacklo_epi8(c, zero), w[2]));
    sum = _mm_add_epi16(sum, _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), w[3]));
    return _mm_srli_epi16(sum, 8);
}

__attribute__((target("ssse3"))) inline __m128i LoadEight(const uint8_t* p)
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

// Sixteen pixels of the sub-pixel rule. Reads the same bytes one pixel at a time would: 51
// of each colour row and 17 of each mask row.
__attribute__((target("ssse3"))) void SubpixelSixteen(uint8_t* tp, const uint8_t* row, const uint8_t* row_up,
                                                      const uint8_t* mrow, const uint8_t* mrow_up,
                                                      const __m128i w[4], __m128i av, __m128i keep)
{
    const __m128i m0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mrow));
    const __m128i m1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mrow + 1));
    const __m128i u0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mrow_up));
    const __m128i u1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mrow_up + 1));
    const __m128i lo = WeighEight(m0, m1, u0, u1, w);
    const __m128i hi = WeighEight(_mm_srli_si128(m0, 8), _mm_srli_si128(m1, 8), _mm_srli_si128(u0, 8),
                                  _mm_srli_si128(u1, 8), w);
    // Past 254 the pixel is left alone, as is a weight of 255 in the blend.
    const __m128i weight = _mm_or_si128(_mm_adds_epu8(_mm_packus_epi16(lo, hi), av), keep);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(weight, _mm_set1_epi8(-1))) == 0xFFFF)
        return;
    alignas(16) uint8_t colours[48];
    for (int k = 0; k < 48; k += 16) {
        const __m128i a = WeighEight(LoadEight(row + k), LoadEight(row + k + 3), LoadEight(row_up + k),
                                     LoadEight(row_up + k + 3), w);
        const __m128i b = WeighEight(LoadEight(row + k + 8), LoadEight(row + k + 11), LoadEight(row_up + k + 8),
                                     LoadEight(row_up + k + 11), w);
        _mm_store_si128(reinterpret_cast<__m128i*>(colours + k), _mm_packus_epi16(a, b));
    }
    BlendSixteen(tp, colours, weight);
}

// The sub-pixel rule over n pixels of a row, sixteen at a time. A row shorter than a block
// goes through padded copies, so that nothing outside what the rule reads is touched.
__attribute__((target("ssse3"))) void DrawSubpixelRowSsse3(uint8_t* tp, const uint8_t* row,
                                                           const uint8_t* row_up, const uint8_t* mrow,
                                                           const uint8_t* mrow_up, int n, const int weights[4],
                                                           int alpha)
{
    const __m128i w[4] = {_mm_set1_epi16(static_cast<short>(weights[0])),
                          _mm_set1_epi16(static_cast<short>(weights[1])),
                          _mm_set1_epi16(static_cast<short>(weights[2])),
                          _mm_set1_epi16(static_cast<short>(weights[3]))};
    const __m128i av = _mm_set1_epi8(static_cast<char>(alpha));
    const __m128i none = _mm_setzero_si128();
    int i = 0;
    for (; i + 16 <= n; i += 16)
        SubpixelSixteen(tp + i * 3, row + i * 3, row_up + i * 3, mrow + i, mrow_up + i, w, av, none);
    const int rest = n - i;
    if (rest == 0)
        return;
    if (n >= 16) {
        // The last block overlaps the one before it; the pixels that one drew are kept.
        const __m128i lane = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        const __m128i done = _mm_cmplt_epi8(lane, _mm_set1_epi8(static_cast<char>(16 - rest)));
        i = n - 16;
        SubpixelSixteen(tp + i * 3, row + i * 3, row_up + i * 3, mrow + i, mrow_up + i, w, av, done);
        return;
    }
    uint8_t r[64] = {}, u[64] = {}, t[48] = {}, m[32] = {}, mu[32] = {};
    std::memcpy(r, row + i * 3, size_t(rest) * 3 + 3);
    std::memcpy(u, row_up + i * 3, size_t(rest) * 3 + 3);
    std::memcpy(m, mrow + i, size_t(rest) + 1);
    std::memcpy(mu, mrow_up + i, size_t(rest) + 1);
    std::memcpy(t, tp + i * 3, size_t(rest) * 3);
    SubpixelSixteen(t, r, u, m, mu, w, av, none);
    std::memcpy(tp + i * 3, t, size_t(rest) * 3);
}

// WeighEight on sixteen bytes of each sample.
__attribute__((target("avx2"))) inline __m256i
WeighSixteen(const uint8_t* a, const uint8_t* b, const uint8_t* c, const uint8_t* d, const __m256i w[4])
{
    __m256i sum = _mm256_mullo_epi16(WidenSixteen(a), w[0]);
    sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(WidenSixteen(b), w[1]));
    sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(WidenSixteen(c), w[2]));
    sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(WidenSixteen(d), w[3]));
    return _mm256_srli_epi16(sum, 8);
}

// SubpixelSixteen in 256-bit lanes; the weighed colours go to the blend as they are, without
// a round trip through bytes (they are 255 at most, so packing them changed nothing).
__attribute__((target("avx2"))) void SubpixelSixteenAvx2(uint8_t* tp, const uint8_t* row, const uint8_t* row_up,
                                                         const uint8_t* mrow, const uint8_t* mrow_up,
                                                         const __m256i w[4], __m128i av, __m128i keep)
{
    const __m128i mask = NarrowSixteen(WeighSixteen(mrow, mrow + 1, mrow_up, mrow_up + 1, w));
    const __m128i weight = _mm_or_si128(_mm_adds_epu8(mask, av), keep);
    if (AllKept(weight))
        return;
    BlendWideSixteen(tp, WeighSixteen(row, row + 3, row_up, row_up + 3, w),
                     WeighSixteen(row + 16, row + 19, row_up + 16, row_up + 19, w),
                     WeighSixteen(row + 32, row + 35, row_up + 32, row_up + 35, w), weight);
}

// DrawSubpixelRowSsse3 with the AVX2 blocks.
__attribute__((target("avx2"))) void DrawSubpixelRowAvx2(uint8_t* tp, const uint8_t* row, const uint8_t* row_up,
                                                         const uint8_t* mrow, const uint8_t* mrow_up, int n,
                                                         const int weights[4], int alpha)
{
    const __m256i w[4] = {_mm256_set1_epi16(static_cast<short>(weights[0])),
                          _mm256_set1_epi16(static_cast<short>(weights[1])),
                          _mm256_set1_epi16(static_cast<short>(weights[2])),
                          _mm256_set1_epi16(static_cast<short>(weights[3]))};
    const __m128i av = _mm_set1_epi8(static_cast<char>(alpha));
    const __m128i none = _mm_setzero_si128();
    int i = 0;
    for (; i + 16 <= n; i += 16)
        SubpixelSixteenAvx2(tp + i * 3, row + i * 3, row_up + i * 3, mrow + i, mrow_up + i, w, av, none);
    if (i == n)
        return;
    if (n >= 16) {
        i = n - 16;
        SubpixelSixteenAvx2(tp + i * 3, row + i * 3, row_up + i * 3, mrow + i, mrow_up + i, w, av,
                            DoneLanes(n));
        return;
    }
    uint8_t r[64] = {}, u[64] = {}, t[48] = {}, m[32] = {}, mu[32] = {};
    std::memcpy(r, row, size_t(n) * 3 + 3);
    std::memcpy(u, row_up, size_t(n) * 3 + 3);
    std::memcpy(m, mrow, size_t(n) + 1);
    std::memcpy(mu, mrow_up, size_t(n) + 1);
    std::memcpy(t, tp, size_t(n) * 3);
    SubpixelSixteenAvx2(t, r, u, m, mu, w, av, none);
    std::memcpy(tp, t, size_t(n) * 3);
}
#endif

// Key rule: pixels of the key colour are skipped; the others are copied (alpha 0), painted in
// the fill colour (alpha 256 and above) or blended.
inline void DrawKeyRowInOrder(uint8_t* tp, const uint8_t* sp, int n, int key, int alpha, int fill)
{
    for (int i = 0; i < n; ++i, sp += 3, tp += 3) {
        if (ReadColor(sp) == key)
            continue;
        if (alpha == 0) {
            tp[0] = sp[0];
            tp[1] = sp[1];
            tp[2] = sp[2];
        } else if (alpha >= 256) {
            WriteColor(tp, fill);
        } else {
            tp[0] = Blend(sp[0], tp[0], alpha);
            tp[1] = Blend(sp[1], tp[1], alpha);
            tp[2] = Blend(sp[2], tp[2], alpha);
        }
    }
}

// The key rule applied to whole runs of pixels that are not of the key colour.
inline void DrawKeyRow(uint8_t* tp, const uint8_t* sp, int n, const KeyFinder& finder, bool key_can_match,
                       int alpha, int fill)
{
    for (int i = 0; i < n;) {
        int start = 0, end = n;
        if (key_can_match) {
            start = finder.SkipKey(sp, i, n);
            end = finder.SkipNonKey(sp, start, n);
        }
        i = end;
        if (end <= start)
            continue;
        uint8_t* t = tp + start * 3;
        const uint8_t* p = sp + start * 3;
        if (alpha == 0)
            CopyPixels(t, p, end - start);
        else if (alpha >= 256)
            FillPixels(t, end - start, fill);
        else
            BlendBytes(t, p, (end - start) * 3, alpha);
    }
}

inline uint8_t* PixelAt(const OBitmapData* d, int x, int y)
{
    return d->m_dib->m_bits + int64_t(d->m_height - 1 - y) * d->m_dib->m_stride + (int64_t(d->m_dib_x) + x) * 3;
}

// The source range of a blit cut to the source: false when it is empty.
bool CutSourceRect(const OBitmapData* s, const RECT* r, int* x0, int* y0, int* x1, int* y1)
{
    if (r) {
        *x0 = std::max(r->left, 0);
        *y0 = std::max(r->top, 0);
        // right - 1 would wrap round at the smallest int; an edge at or left of 0 holds nothing.
        *x1 = r->right > 0 ? std::min(s->m_width, r->right) - 1 : -1;
        *y1 = r->bottom > 0 ? std::min(s->m_height, r->bottom) - 1 : -1;
    } else {
        *x0 = 0;
        *y0 = 0;
        *x1 = s->m_width - 1;
        *y1 = s->m_height - 1;
    }
    return *x1 >= *x0 && *y1 >= *y0;
}

// Target range of a blit of source range [x0,x1]x[y0,y1] placed at offset (x, y).
bool CutTargetRange(const OBitmapData* t, int64_t x, int64_t y, int x0, int y0, int x1, int y1, int* tx0,
                    int* ty0, int* tx1, int* ty1)
{
    if (x >= t->m_width || y >= t->m_height)
        return false;
    int64_t a0 = std::max<int64_t>(x0 + x, 0);
    int64_t a1 = std::min<int64_t>(x1 + x, t->m_width - 1);
    int64_t b0 = std::max<int64_t>(y0 + y, 0);
    int64_t b1 = std::min<int64_t>(y1 + y, t->m_height - 1);
    if (a1 < a0 || b1 < b0)
        return false;
    *tx0 = static_cast<int>(a0);
    *tx1 = static_cast<int>(a1);
    *ty0 = static_cast<int>(b0);
    *ty1 = static_cast<int>(b1);
    return true;
}

FontRequest FontFromStyle(const TextStyle& style)
{
    FontRequest f;
    f.face = std::string(style.m_face, strnlen(style.m_face, sizeof(style.m_face)));
    // Points to pixels at 96 per inch, rounded half away from zero.
    int64_t num = int64_t(style.m_size) * 96;
    int64_t em = num >= 0 ? (num + 36) / 72 : -((-num + 36) / 72);
    if (em < 0)
        em = -em;
    if (em == 0)
        em = 16;
    if (em > 1000)
        em = 1000;
    f.em_height = static_cast<int>(em);
    f.bold = (style.m_flags & TextStyle::kBold) != 0;
    f.italic = (style.m_flags & TextStyle::kItalic) != 0;
    f.underline = (style.m_flags & TextStyle::kUnderline) != 0;
    return f;
}

}  // namespace

OBitmap::OBitmap() : m_data(new OBitmapData) {}

OBitmap::OBitmap(int width, int height, DibSection* atlas) : m_data(new OBitmapData)
{
    if (!Create(width, height, -1, atlas))
        m_error = true;
}

OBitmap::OBitmap(const OBitmap& other)
{
    // Starts without data of its own: Share takes the other's, nothing is made and dropped.
    Share(&other);
}

OBitmap::~OBitmap()
{
    if (g_dc_bitmap == this)
        EndDC();
    ReleaseData();
}

void OBitmap::ReleaseData()
{
    if (!m_data)
        return;
    if (m_data->m_extra_refs > 0) {
        --m_data->m_extra_refs;
        m_data = nullptr;
        return;
    }
    if (g_dc_bitmap == this)
        EndDC();
    if (m_data->m_dib && m_data->m_dib->RemoveUser(this))
        delete m_data->m_dib;
    delete m_data;
    m_data = nullptr;
}

void OBitmap::Reset()
{
    ReleaseData();
    m_data = new OBitmapData;
    m_offset_x = 0;
    m_offset_y = 0;
    m_error = false;
    m_fill_color = 0xFFFFFF;
    m_alpha = 0;
    m_action = 0;
    m_action_param1 = 0;
    m_action_param2 = 0;
    m_color_key = -1;
}

bool OBitmap::Create(int width, int height, int fill, DibSection* atlas)
{
    // The atlas may be the section this bitmap leaves: the release must not delete it. If
    // nobody ends up placed in it, it is the caller's again, like a fresh atlas.
    if (atlas)
        ++atlas->m_users;
    ReleaseData();
    if (atlas)
        --atlas->m_users;
    m_data = new OBitmapData;
    m_error = false;
    m_data->m_width = width;
    m_data->m_height = height;
    DibSection* dib = atlas;
    bool own = false;
    bool ok = width > 0 && height > 0;
    if (ok && !dib) {
        dib = new DibSection;
        own = true;
        ok = dib->CreateFor(this);
    }
    if (ok)
        ok = dib->AddUser(this);
    if (!ok) {
        if (own)
            delete dib;
        m_data->m_width = 0;
        m_data->m_height = 0;
        m_data->m_dib_x = 0;
        m_error = true;
        return false;
    }
    m_data->m_dib = dib;
    if (fill != -1)
        m_fill_color = fill;
    Fill(nullptr);
    return true;
}

bool OBitmap::Share(const OBitmap* other)
{
    if (!other)
        return false;
    if (other->m_data != m_data) {
        ReleaseData();
        m_data = other->m_data;
        ++m_data->m_extra_refs;
    }
    m_alpha = other->m_alpha;
    m_color_key = other->m_color_key;
    m_offset_x = other->m_offset_x;
    m_offset_y = other->m_offset_y;
    return true;
}

void OBitmap::FreeAlphaMask()
{
    m_data->m_mask_block.reset();
    m_data->m_alpha_mask = nullptr;
    m_data->m_mask_minima.clear();
    m_data->m_open_tile_sums.clear();
    m_data->m_bounds_alpha = -1;
}

uint8_t* OBitmap::AllocAlphaMask()
{
    FreeAlphaMask();
    if (!HasPixels())
        return nullptr;
    const size_t size = MaskSize(m_data);
    uint8_t* mask = new (std::nothrow) uint8_t[size];
    if (!mask)
        return nullptr;
    try {
        m_data->m_mask_block.reset(mask, std::default_delete<uint8_t[]>());
    } catch (const std::bad_alloc&) {
        return nullptr;  // the block was deleted
    }
    std::memset(mask, 255, size);
    m_data->m_alpha_mask = mask;
    return mask;
}

void OBitmap::ShareEqualMask()
{
    OBitmapData* d = m_data;
    if (!d || !d->m_alpha_mask || !d->m_mask_block)
        return;
    const size_t size = MaskSize(d);
    const std::string_view bytes(reinterpret_cast<const char*>(d->m_alpha_mask), size);
    const size_t key = std::hash<std::string_view>()(bytes);
    MaskPool& pool = Masks();
    std::lock_guard<std::mutex> lk(pool.lock);
    auto range = pool.masks.equal_range(key);
    for (auto it = range.first; it != range.second;) {
        std::shared_ptr<uint8_t> held = it->second.block.lock();
        if (!held) {
            it = pool.masks.erase(it);
            continue;
        }
        if (held == d->m_mask_block)
            return;
        if (it->second.size == size && std::memcmp(held.get(), d->m_alpha_mask, size) == 0) {
            d->m_mask_block = std::move(held);
            d->m_alpha_mask = d->m_mask_block.get();
            return;
        }
        ++it;
    }
    try {
        pool.masks.emplace(key, MaskPool::Entry{size, d->m_mask_block});
    } catch (const std::bad_alloc&) {
        return;  // the mask stays this bitmap's alone
    }
    // Masks let go of leave their entries behind: clear them out now and then.
    if (++pool.added % 256 == 0) {
        for (auto it = pool.masks.begin(); it != pool.masks.end();)
            it = it->second.block.expired() ? pool.masks.erase(it) : std::next(it);
    }
}

bool OBitmap::HasPixels() const
{
    return m_data && m_data->m_dib && m_data->m_dib->m_bits && m_data->m_width > 0 && m_data->m_height > 0;
}

uint8_t* OBitmap::GetBits() const
{
    if (!HasPixels())
        return nullptr;
    return m_data->m_dib->m_bits + int64_t(m_data->m_dib_x) * 3;
}

int OBitmap::GetStride() const
{
    return HasPixels() ? m_data->m_dib->m_stride : 0;
}

uint8_t* OBitmap::GetRow(int y) const
{
    if (!HasPixels() || y < 0 || y >= m_data->m_height)
        return nullptr;
    return PixelAt(m_data, 0, y);
}

int OBitmap::GetPixel(int x, int y) const
{
    if (!HasPixels() || x < 0 || y < 0 || x >= m_data->m_width || y >= m_data->m_height)
        return -1;
    return ReadColor(PixelAt(m_data, x, y));
}

void OBitmap::SetPixel(int x, int y, int color)
{
    if (!HasPixels() || x < 0 || y < 0 || x >= m_data->m_width || y >= m_data->m_height)
        return;
    WriteColor(PixelAt(m_data, x, y), color);
}

void OBitmap::Fill(const RECT* rect)
{
    if (!HasPixels())
        return;
    int x0, y0, x1, y1;
    if (!CutSourceRect(m_data, rect, &x0, &y0, &x1, &y1))
        return;
    int n = x1 - x0 + 1;
    uint8_t* first = PixelAt(m_data, x0, y0);
    for (int i = 0; i < n; ++i)
        WriteColor(first + i * 3, m_fill_color);
    for (int y = y0 + 1; y <= y1; ++y) {
        uint8_t* row = PixelAt(m_data, x0, y);
        if (y < y1)
            PrefetchRow(row - m_data->m_dib->m_stride, nullptr, n * 3);
        std::memmove(row, first, size_t(n) * 3);
    }
}

bool OBitmap::VisibleBounds(int alpha, RECT* bounds) const
{
    if (!HasPixels())
        return false;
    const int w = m_data->m_width, h = m_data->m_height;
    const uint8_t* mask = m_data->m_alpha_mask;
    if (!mask) {
        *bounds = RECT{0, 0, w, h};
        return true;
    }
    OBitmapData& d = *m_data;
    if (d.m_bounds_alpha == alpha && alpha >= 0) {
        if (d.m_bounds_shows)
            *bounds = RECT{d.m_bounds[0], d.m_bounds[1], d.m_bounds[2], d.m_bounds[3]};
        return d.m_bounds_shows;
    }
    std::vector<uint8_t>& minima = m_data->m_mask_minima;
    if (minima.empty()) {
        minima.assign(size_t(h) + w, 255);
        uint8_t* cols = minima.data() + h;
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = mask + int64_t(h - 1 - y) * w;
            uint8_t least = 255;
            for (int x = 0; x < w; ++x) {
                least = std::min(least, row[x]);
                cols[x] = std::min(cols[x], row[x]);
            }
            minima[size_t(y)] = least;
        }
    }
    // A pixel shows where its mask byte plus the alpha stays below 255.
    auto shows = [alpha](uint8_t m) { return int64_t(m) + alpha < 255; };
    const uint8_t* rows = minima.data();
    const uint8_t* cols = rows + h;
    int y0 = 0, y1 = h, x0 = 0, x1 = w;
    while (y0 < h && !shows(rows[y0]))
        ++y0;
    d.m_bounds_alpha = alpha;
    d.m_bounds_shows = y0 < h;
    if (y0 == h)
        return false;
    while (!shows(rows[y1 - 1]))
        --y1;
    while (!shows(cols[x0]))
        ++x0;
    while (!shows(cols[x1 - 1]))
        --x1;
    *bounds = RECT{x0, y0, x1, y1};
    d.m_bounds[0] = x0;
    d.m_bounds[1] = y0;
    d.m_bounds[2] = x1;
    d.m_bounds[3] = y1;
    return true;
}

bool OBitmap::MaskOpaqueOver(const RECT& r) const
{
    if (!HasPixels())
        return false;
    const int w = m_data->m_width, h = m_data->m_height;
    if (r.left < 0 || r.top < 0 || r.right > w || r.bottom > h || r.left >= r.right || r.top >= r.bottom)
        return false;
    const uint8_t* mask = m_data->m_alpha_mask;
    if (!mask)
        return true;
    constexpr int kTile = OBitmapData::kOpaqueTile;
    const int cols = (w + kTile - 1) / kTile, rows = (h + kTile - 1) / kTile;
    const size_t stride = size_t(cols) + 1;
    std::vector<uint32_t>& sums = m_data->m_open_tile_sums;
    if (sums.empty()) {
        std::vector<uint8_t> open(size_t(cols) * rows, 0);
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = mask + int64_t(h - 1 - y) * w;
            uint8_t* t = open.data() + size_t(y / kTile) * cols;
            for (int x = 0; x < w; ++x)
                t[x / kTile] |= row[x] != 0;
        }
        sums.assign(stride * (size_t(rows) + 1), 0);
        for (int ty = 0; ty < rows; ++ty)
            for (int tx = 0; tx < cols; ++tx)
                sums[(ty + 1) * stride + tx + 1] = open[size_t(ty) * cols + tx] + sums[ty * stride + tx + 1] +
                                                   sums[(ty + 1) * stride + tx] - sums[ty * stride + tx];
    }
    const size_t x0 = size_t(r.left / kTile), x1 = size_t((r.right - 1) / kTile) + 1;
    const size_t y0 = size_t(r.top / kTile), y1 = size_t((r.bottom - 1) / kTile) + 1;
    return sums[y1 * stride + x1] - sums[y0 * stride + x1] - sums[y1 * stride + x0] + sums[y0 * stride + x0] ==
           0;
}

void OBitmap::SetColorKey(int color)
{
    m_color_key = color == -1 ? GetPixel(0, 0) : color;
}

void OBitmap::Draw(const OBitmap* source, int x, int y, const RECT* source_rect, bool mask_opaque)
{
    if (!source || !HasPixels() || !source->HasPixels())
        return;
    const OBitmapData* s = source->m_data;
    int x0, y0, x1, y1;
    if (!CutSourceRect(s, source_rect, &x0, &y0, &x1, &y1))
        return;
    int tx0, ty0, tx1, ty1;
    if (!CutTargetRange(m_data, x, y, x0, y0, x1, y1, &tx0, &ty0, &tx1, &ty1))
        return;
    const int n = tx1 - tx0 + 1;
    const int key = source->m_color_key;
    const int alpha = source->m_alpha;
    const uint8_t* mask = s->m_alpha_mask;
    const bool key_can_match = key >= 0 && key <= 0xFFFFFF;
    // A source in the target's own section may overlap it: then every pixel is read after
    // the ones before it were written, as a pixel-by-pixel copy does.
    const bool may_overlap = s->m_dib == m_data->m_dib;
    // Where the mask is opaque all over the part drawn, the mask rule is a plain copy (a
    // framed screen's frame under the pieces of a redraw).
    const bool opaque = mask && alpha == 0 && !may_overlap &&
                        (mask_opaque ||
                         source->MaskOpaqueOver(RECT{tx0 - x, ty0 - y, tx1 - x + 1, ty1 - y + 1}));
    const DrawRule rule = opaque ? DrawRule::kCopy
                          : mask ? (may_overlap ? DrawRule::kMaskInOrder : DrawRule::kMask)
                          : alpha == 0 && !key_can_match ? DrawRule::kCopy
                          : may_overlap                  ? DrawRule::kKeyInOrder
                                                         : DrawRule::kKey;
    // Only the keyed rule by runs needs the finder.
    const KeyFinder finder(rule == DrawRule::kKey && key_can_match ? key : -1);
    const int fill = m_fill_color;
    // Rows lie bottom-up: the next row down is one stride lower in memory. The steps are
    // taken once, here: as far as the compiler knows, a row's drawing may write anywhere.
    const int sx0 = tx0 - x;
    uint8_t* const t_first = PixelAt(m_data, tx0, ty0);
    const uint8_t* const s_first = PixelAt(s, sx0, ty0 - y);
    const int64_t t_step = -int64_t(m_data->m_dib->m_stride);
    const int64_t s_step = -int64_t(s->m_dib->m_stride);
    const uint8_t* const m_first = mask ? mask + int64_t(s->m_height - 1 - (ty0 - y)) * s->m_width + sx0
                                        : nullptr;
    const int64_t m_step = mask ? -int64_t(s->m_width) : 0;
    const int rows = ty1 - ty0 + 1;
    // Each rule gets its own row loop.
    auto each_row = [&](auto draw_row) {
        uint8_t* tp = t_first;
        const uint8_t* sp = s_first;
        const uint8_t* mp = m_first;
        for (int row = 1; row < std::min(rows, kRowsAhead); ++row)
            PrefetchRow(tp + row * t_step, sp + row * s_step, n * 3);
        for (int row = 0; row < rows; ++row, tp += t_step, sp += s_step) {
            if (row + kRowsAhead < rows)
                PrefetchRow(tp + kRowsAhead * t_step, sp + kRowsAhead * s_step, n * 3);
            draw_row(tp, sp, mp);
            if (mp)
                mp += m_step;
        }
    };
    switch (rule) {
    case DrawRule::kMaskInOrder:
        each_row([&](uint8_t* tp, const uint8_t* sp, const uint8_t* mp) {
            DrawMaskRowInOrder(tp, sp, mp, n, alpha);
        });
        break;
    case DrawRule::kMask:
#ifdef QV_HAVE_SSSE3_MASK
        if (alpha >= 0 && alpha < 255 && RowCodeInUse() != RowCode::kPlain) {
            // A short row's block reaches right of the row, or else left of it, where the bytes
            // it reads and writes back unchanged lie in the memory of the target, the source and
            // the mask. The top row lies highest in memory, the bottom row lowest.
            int lead = -1;
            if (n < 16) {
                const int64_t down = rows - 1;
                const int64_t t_at = t_first - m_data->m_dib->m_bits, s_at = s_first - s->m_dib->m_bits;
                const int64_t m_at = m_first - mask;
                if (t_at + 48 <= m_data->m_dib->m_size && s_at + 48 <= s->m_dib->m_size &&
                    m_at + 16 <= int64_t(MaskSize(s)))
                    lead = 0;
                else if (t_at + down * t_step >= (16 - n) * 3 && s_at + down * s_step >= (16 - n) * 3 &&
                         m_at + down * m_step >= 16 - n)
                    lead = 16 - n;
            }
            const auto draw_rows = RowCodeInUse() == RowCode::kAvx2 ? DrawMaskRowsAvx2 : DrawMaskRowsSsse3;
            draw_rows(t_first, t_step, s_first, s_step, m_first, m_step, rows, n, alpha, lead);
            break;
        }
#endif
        each_row([&](uint8_t* tp, const uint8_t* sp, const uint8_t* mp) { DrawMaskRow(tp, sp, mp, n, alpha); });
        break;
    case DrawRule::kCopy:
        each_row([&](uint8_t* tp, const uint8_t* sp, const uint8_t*) { std::memmove(tp, sp, size_t(n) * 3); });
        break;
    case DrawRule::kKeyInOrder:
        each_row([&](uint8_t* tp, const uint8_t* sp, const uint8_t*) {
            DrawKeyRowInOrder(tp, sp, n, key, alpha, fill);
        });
        break;
    case DrawRule::kKey:
        each_row([&](uint8_t* tp, const uint8_t* sp, const uint8_t*) {
            DrawKeyRow(tp, sp, n, finder, key_can_match, alpha, fill);
        });
        break;
    }
}

void OBitmap::DrawSubpixel(const OBitmap* source, double x, double y, const RECT* source_rect)
{
    if (!source || !HasPixels() || !source->HasPixels() || !source->m_data->m_alpha_mask)
        return;
    // Also refuses NaN and positions no bitmap could reach.
    if (!(x < m_data->m_width) || !(y < m_data->m_height) || !(x > -1e9) || !(y > -1e9))
        return;
    const OBitmapData* s = source->m_data;
    int x0, y0, x1, y1;
    if (!CutSourceRect(s, source_rect, &x0, &y0, &x1, &y1))
        return;
    const double fxd = std::floor(x);
    const double fyd = std::floor(y);
    const int ix = static_cast<int>(fxd);
    const int iy = static_cast<int>(fyd);
    const double fx = x - fxd;
    const double fy = y - fyd;
    int tx0, ty0, tx1, ty1;
    if (!CutTargetRange(m_data, ix, iy, x0, y0, x1, y1, &tx0, &ty0, &tx1, &ty1))
        return;
    const int wa = static_cast<int>(256 * (fx * (1 - fy)));
    const int wb = static_cast<int>(256 * ((1 - fx) * (1 - fy)));
    const int wc = static_cast<int>(256 * (fx * fy));
    const int wd = static_cast<int>(256 * ((1 - fx) * fy));
    const int alpha = source->m_alpha;
    const int stride = s->m_dib->m_stride;
    const uint8_t* mask = s->m_alpha_mask;
    const int sw = s->m_width;
#ifdef QV_HAVE_SSSE3_MASK
    // A source in the target's own section keeps the pixel-by-pixel order.
    if (alpha >= 0 && alpha < 255 && wa + wb + wc + wd <= 257 && s->m_dib != m_data->m_dib &&
        RowCodeInUse() != RowCode::kPlain) {
        const int weights[4] = {wa, wb, wc, wd};
        const auto draw_row = RowCodeInUse() == RowCode::kAvx2 ? DrawSubpixelRowAvx2 : DrawSubpixelRowSsse3;
        for (int ty = ty0; ty <= ty1; ++ty) {
            const int sy = ty - iy;
            const uint8_t* row = PixelAt(s, tx0 - ix, sy);
            const uint8_t* mrow = mask + int64_t(s->m_height - 1 - sy) * sw + (tx0 - ix);
            draw_row(PixelAt(m_data, tx0, ty), row, row + stride, mrow, mrow + sw, tx1 - tx0 + 1, weights,
                     alpha);
        }
        return;
    }
#endif
    for (int ty = ty0; ty <= ty1; ++ty) {
        const int sy = ty - iy;
        // Row sy - 1 may be the row above the image: the section's spare row and the
        // mask's spare bytes.
        const uint8_t* row = PixelAt(s, tx0 - ix, sy);
        const uint8_t* row_up = row + stride;
        const uint8_t* mrow = mask + int64_t(s->m_height - 1 - sy) * sw + (tx0 - ix);
        const uint8_t* mrow_up = mrow + sw;
        uint8_t* tp = PixelAt(m_data, tx0, ty);
        for (int tx = tx0; tx <= tx1; ++tx, row += 3, row_up += 3, ++mrow, ++mrow_up, tp += 3) {
            int m = ((mrow[0] * wa + mrow[1] * wb + mrow_up[0] * wc + mrow_up[1] * wd) >> 8) & 255;
            m += alpha;
            if (m >= 255)
                continue;
            for (int c = 0; c < 3; ++c) {
                int v = (row[c] * wa + row[c + 3] * wb + row_up[c] * wc + row_up[c + 3] * wd) >> 8;
                tp[c] = m == 0 ? static_cast<uint8_t>(v) : Blend(v, tp[c], m);
            }
        }
    }
}

bool OBitmap::BuildAlphaMask(OBitmap* over_white)
{
    if (!over_white || !HasPixels() || !over_white->HasPixels())
        return false;
    const int w = m_data->m_width;
    const int h = m_data->m_height;
    if (over_white->m_data->m_width != w || over_white->m_data->m_height != h)
        return false;
    uint8_t* mask = AllocAlphaMask();
    if (!mask)
        return false;
    for (int y = 0; y < h; ++y) {
        uint8_t* bp = PixelAt(m_data, 0, y);
        const uint8_t* wp = PixelAt(over_white->m_data, 0, y);
        uint8_t* mp = mask + int64_t(h - 1 - y) * w;
        for (int x = 0; x < w; ++x, bp += 3, wp += 3) {
            int d = 255;
            for (int c = 0; c < 3; ++c)
                d = std::min(d, std::abs(int(wp[c]) - int(bp[c])));
            mp[x] = static_cast<uint8_t>(d);
            if (d > 0 && d < 255) {
                // Noisy pairs can give more than 255: keep the brightest colour, not a wrapped one.
                for (int c = 0; c < 3; ++c)
                    bp[c] = static_cast<uint8_t>(std::min(255, bp[c] * 255 / (255 - d)));
            }
        }
    }
    return true;
}

void OBitmap::Smooth(const OBitmap* source)
{
    if (!source)
        return;
    const int sw = source->GetWidth();
    const int sh = source->GetHeight();
    OBitmap result;
    if (!result.Create(sw + 1, sh + 1, source->m_fill_color, nullptr)) {
        ReleaseData();
        m_data = new OBitmapData;
        m_error = true;
        return;
    }
    if (source->HasPixels()) {
        const OBitmapData* s = source->m_data;
        for (int y = 1; y < sh; ++y) {
            const uint8_t* up = PixelAt(s, 0, y - 1);
            const uint8_t* cur = PixelAt(s, 0, y);
            uint8_t* tp = PixelAt(result.m_data, 1, y);
            for (int x = 1; x < sw; ++x, up += 3, cur += 3, tp += 3) {
                for (int c = 0; c < 3; ++c)
                    tp[c] = static_cast<uint8_t>((up[c] + up[c + 3] + cur[c] + cur[c + 3]) >> 2);
            }
        }
    }
    // Take over the result's data (the source may be this bitmap itself).
    ReleaseData();
    m_data = result.m_data;
    result.m_data = new OBitmapData;
    m_fill_color = source->m_fill_color;
    m_error = false;
}

bool OBitmap::BeginDC()
{
    if (g_dc_bitmap)
        g_dc_bitmap->EndDC();
    if (!HasPixels())
        return false;
    g_dc_bitmap = this;
    return true;
}

void OBitmap::EndDC()
{
    if (g_dc_bitmap == this)
        g_dc_bitmap = nullptr;
}

void OBitmap::SelectFont()
{
    g_dc_font = FontFromStyle(g_text_style);
}

void OBitmap::ReleaseFont()
{
    // The renderer keeps its fonts cached: nothing to free here.
}

void OBitmap::TextOut(const char* text, int x, int y)
{
    if (!text || !BeginDC())
        return;
    SelectFont();
    TextImage image;
    ITextRenderer* renderer = Platform().text;
    if (renderer &&
        renderer->Render(g_dc_font, text, g_text_style.m_text_color & 0xFFFFFF,
                         g_text_style.m_background_color & 0xFFFFFF, &image) &&
        image.width > 0 && image.height > 0) {
        // Section coordinates: row 0 is the spare row at the top of the whole section.
        const DibSection* dib = m_data->m_dib;
        const int64_t left = int64_t(x) + m_data->m_dib_x;
        const int64_t c0 = std::max<int64_t>(left, 0);
        const int64_t c1 = std::min<int64_t>(left + image.width, dib->m_width);
        const int64_t r0 = std::max<int64_t>(y, 0);
        const int64_t r1 = std::min<int64_t>(int64_t(y) + image.height, int64_t(dib->m_height) + 1);
        for (int64_t r = r0; r < r1 && c0 < c1; ++r) {
            uint8_t* dst = dib->m_bits + (dib->m_height - r) * dib->m_stride + c0 * 3;
            const uint8_t* src = image.pixels.data() + ((r - y) * image.width + (c0 - left)) * 3;
            std::memcpy(dst, src, size_t(c1 - c0) * 3);
        }
    }
    ReleaseFont();
    EndDC();
}

bool OBitmap::GetTextExtent(const char* text, int* width, int* height)
{
    if (!text || !BeginDC())
        return false;
    SelectFont();
    int w = 0, h = 0;
    ITextRenderer* renderer = Platform().text;
    bool ok = renderer && renderer->Measure(g_dc_font, text, &w, &h);
    ReleaseFont();
    EndDC();
    if (!ok)
        return false;
    if (width)
        *width = w;
    if (height)
        *height = h;
    return true;
}
