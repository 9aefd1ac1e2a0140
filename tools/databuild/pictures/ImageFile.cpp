/*
 * Turns a packed RGB picture into the bytes of a picture file and then writes them to disk in one
 * go. The encoders work in memory: PNG and BMP are built here by hand, while JPEG goes to the clip
 * writer. For PNG, the rows are filtered, packed by a small compressor that feeds a bit writer,
 * and wrapped in checksummed chunks. Because encoding ends before the file is opened, a picture
 * that cannot be encoded leaves an existing file as it was.
 */
#include "tools/databuild/pictures/ImageFile.h"

#include "engine/OClipWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <algorithm>

namespace {

// The running value starts at all ones and is returned without the final inversion, so the caller
// must XOR it with 0xFFFFFFFF, as Chunk does.
uint32_t Crc32Png(const uint8_t* p, size_t n, uint32_t crc = 0xFFFFFFFFu)
{
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    for (size_t i = 0; i < n; ++i)
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

// Big-endian, as PNG and the zlib trailer need: 0x01020304 is appended as 01 02 03 04.
void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    v.push_back(static_cast<uint8_t>(x >> 24));
    v.push_back(static_cast<uint8_t>(x >> 16));
    v.push_back(static_cast<uint8_t>(x >> 8));
    v.push_back(static_cast<uint8_t>(x));
}

// The length field counts the data alone, but the checksum covers type and data, which is why the
// two are joined in body first. Empty data still gives 12 bytes: length, type and checksum. type
// must have at least four characters.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    Put32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    Put32(out, Crc32Png(body.data(), body.size()) ^ 0xFFFFFFFFu);
}

// Deflate with the fixed Huffman codes and greedy LZ77 matching (RFC 1951): no library needed,
// and the large flat areas of a contact sheet shrink well.
class BitWriter {
public:
    std::vector<uint8_t>& out;
    // Holds bits not yet written, the oldest lowest. Between calls n stays below 8.
    uint32_t acc = 0;
    int n = 0;
    explicit BitWriter(std::vector<uint8_t>& o) : out(o) {}
    // value must have no bits set above count, or they would spoil the bits that follow. With at
    // most 7 bits waiting, up to 25 more fit into acc.
    void Bits(uint32_t value, int count)  // least significant bit first
    {
        acc |= value << n;
        n += count;
        while (n >= 8) {
            out.push_back(static_cast<uint8_t>(acc));
            acc >>= 8;
            n -= 8;
        }
    }
    // Reverses the code so that Bits sends its top bit first: the 8-bit code 00110000 goes out as
    // the value 00001100.
    void Code(uint32_t code, int count)  // Huffman codes go most significant bit first
    {
        uint32_t r = 0;
        for (int i = 0; i < count; ++i)
            r |= ((code >> i) & 1) << (count - 1 - i);
        Bits(r, count);
    }
    // Pads the last partial byte with zero bits. Whole bytes can be appended to out only after
    // this.
    void Flush()
    {
        if (n > 0)
            out.push_back(static_cast<uint8_t>(acc));
        acc = 0;
        n = 0;
    }
};

// The four ranges are those of the fixed code table, with lengths of 8, 9, 7 and 8 bits. Literal
// 65 becomes 0x71 in 8 bits, and the end mark 256 becomes seven zero bits.
void Symbol(BitWriter& w, int sym)
{
    if (sym < 144)
        w.Code(0x30 + sym, 8);
    else if (sym < 256)
        w.Code(0x190 + sym - 144, 9);
    else if (sym < 280)
        w.Code(sym - 256, 7);
    else
        w.Code(0xC0 + sym - 280, 8);
}

// Needs a length of 3 to 258 and a distance of 1 to 32768. Length 20 picks base 19, so symbol 269
// and 2 extra bits holding 1; distance 100 picks base 97, so code 13 and 5 extra bits holding 3.
void Match(BitWriter& w, int length, int distance)
{
    static const int len_base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                     31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int len_extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const int dist_base[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                      33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                      1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    // Searching down from the top gives length 258 its own entry without extra bits.
    int i = 28;
    while (len_base[i] > length)
        --i;
    Symbol(w, 257 + i);
    w.Bits(length - len_base[i], len_extra[i]);
    int d = 29;
    while (dist_base[d] > distance)
        --d;
    w.Code(d, 5);
    w.Bits(distance - dist_base[d], d < 4 ? 0 : d / 2 - 1);
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data)
{
    // The two-byte zlib header, which PNG expects in front of the deflate data.
    std::vector<uint8_t> out = {0x78, 0x01};
    BitWriter w(out);
    w.Bits(1, 1);  // final block
    w.Bits(1, 2);  // fixed Huffman codes
    constexpr int kWindow = 32768, kHashSize = 1 << 15, kChain = 24;
    // head has the newest position for each hash, and prev links each position to the one before
    // it with the same hash; -1 ends a chain.
    std::vector<int> head(kHashSize, -1), prev(data.size(), -1);
    auto hash = [&](size_t i) {
        // Reads three bytes, so callers check that i + 2 is inside the data. Different triples can
        // share a hash, hence the byte comparison in the search.
        return ((data[i] << 10) ^ (data[i + 1] << 5) ^ data[i + 2]) & (kHashSize - 1);
    };
    size_t i = 0;
    const size_t n = data.size();
    auto insert = [&](size_t at) {
        if (at + 2 < n) {
            const int h = hash(at);
            prev[at] = head[h];
            head[h] = static_cast<int>(at);
        }
    };
    while (i < n) {
        int best_len = 0, best_dist = 0;
        if (i + 2 < n) {
            int cand = head[hash(i)];
            // Chains run from new to old, so the first candidate beyond the window ends the
            // search. The limit of 24 candidates bounds the time spent on repetitive data.
            for (int chain = 0; cand >= 0 && chain < kChain && static_cast<int>(i) - cand <= kWindow; ++chain) {
                int len = 0;
                // The match may run past i into the bytes it is itself producing. For 100 zeros,
                // one literal is followed by a match of length 99 at distance 1.
                while (len < 258 && i + len < n && data[cand + len] == data[i + len])
                    ++len;
                // A tie keeps the earlier candidate, which is nearer and never needs more distance
                // bits.
                if (len > best_len) {
                    best_len = len;
                    best_dist = static_cast<int>(i) - cand;
                    if (len == 258)
                        break;
                }
                cand = prev[cand];
            }
        }
        if (best_len >= 3) {
            Match(w, best_len, best_dist);
            // Positions inside the match are entered too, so that later matches can start there.
            for (int k = 0; k < best_len; ++k)
                insert(i + k);
            i += best_len;
        } else {
            Symbol(w, data[i]);
            insert(i);
            ++i;
        }
    }
    Symbol(w, 256);
    w.Flush();
    // Adler-32 of the uncompressed data, stored after the flushed bits. A single byte 1 gives a =
    // 2 and b = 2, so 0x00020002.
    uint32_t a = 1, b = 0;
    for (uint8_t c : data) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    Put32(out, (b << 16) | a);
    return out;
}

std::vector<uint8_t> EncodePng(int w, int h, const std::vector<uint8_t>& rgb)
{
    // Each row with the "up" filter: unchanged rows become runs of zeros.
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(h) * (w * 3 + 1));
    const size_t stride = static_cast<size_t>(w) * 3;
    for (int y = 0; y < h; ++y) {
        raw.push_back(2);
        for (size_t x = 0; x < stride; ++x) {
            // The row above the first one counts as zero. The difference wraps modulo 256, so 10
            // below 20 is stored as 246 and the reader's addition wraps back to 10.
            const uint8_t above = y > 0 ? rgb[(y - 1) * stride + x] : 0;
            raw.push_back(static_cast<uint8_t>(rgb[y * stride + x] - above));
        }
    }
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    Put32(ihdr, w);
    Put32(ihdr, h);
    // 8 bits per channel, RGB without alpha, then the standard compression and filter methods and
    // no interlacing.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    Chunk(out, "IHDR", ihdr);
    Chunk(out, "IDAT", Deflate(raw));
    Chunk(out, "IEND", {});
    return out;
}

std::vector<uint8_t> EncodeBmp(int w, int h, const std::vector<uint8_t>& rgb)
{
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 and takes 16. The
    // padding keeps the zeros out was filled with.
    const int stride = (w * 3 + 3) & ~3;
    const uint32_t size = 54 + stride * h;
    std::vector<uint8_t> out(size, 0);
    auto le32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    out[0] = 'B', out[1] = 'M';
    le32(2, size);
    le32(10, 54);
    le32(14, 40);
    le32(18, w);
    // A positive height means the bottom row is stored first, so the loop below writes row y at h
    // - 1 - y.
    le32(22, h);
    out[26] = 1;
    out[28] = 24;
    le32(34, stride * h);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = &out[54 + static_cast<size_t>(h - 1 - y) * stride];
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            row[x * 3] = p[2], row[x * 3 + 1] = p[1], row[x * 3 + 2] = p[0];
        }
    }
    return out;
}

}  // namespace

bool WriteImageFile(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb)
{
    // Four characters cover ".png" with its dot, but ".jpeg" only as "jpeg". A shorter path gives
    // an empty ext and is refused as unknown.
    std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : "";
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::vector<uint8_t> bytes;
    if (ext == ".png")
        bytes = EncodePng(w, h, rgb);
    else if (ext == ".bmp")
        bytes = EncodeBmp(w, h, rgb);
    else if (ext == ".jpg" || ext == "jpeg") {
        // The clip writer's encoder takes blue first.
        std::vector<uint8_t> bgr(rgb);
        for (size_t i = 0; i + 2 < bgr.size(); i += 3)
            std::swap(bgr[i], bgr[i + 2]);
        bytes = OClipWriter::EncodeJpeg(w, h, bgr.data(), 92);
        if (bytes.empty()) {
            std::fprintf(stderr, "cannot encode %s\n", path.c_str());
            return false;
        }
    } else {
        std::fprintf(stderr, "unknown picture type: %s (use .png, .bmp or .jpg)\n", path.c_str());
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write. It also reports
    // errors that appear when buffered bytes are flushed.
    return std::fclose(f) == 0 && ok;
}
