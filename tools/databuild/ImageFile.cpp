/*
 * Encodes tightly packed, top-down RGB rows as PNG, BMP or JPEG and writes the result to disk.
 * WriteImageFile picks the encoder from the path's ending, and each encoder fills a byte vector,
 * so the file is opened only after encoding has succeeded. PNG and BMP are assembled by hand; JPEG
 * goes through libjpeg, whose errors are turned into a false return by a long jump. The caller
 * must supply w * h * 3 bytes.
 */
#include "tools/databuild/ImageFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>

namespace {

// Table-driven CRC-32, with the table built on the first call. The result lacks the final
// inversion, which Chunk applies; this lets a running value be passed back in as crc.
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

// PNG stores its numbers with the high byte first, unlike BMP below.
void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    v.push_back(static_cast<uint8_t>(x >> 24));
    v.push_back(static_cast<uint8_t>(x >> 16));
    v.push_back(static_cast<uint8_t>(x >> 8));
    v.push_back(static_cast<uint8_t>(x));
}

// The length counts the data alone, while the checksum covers the type and the data but not the
// length.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    Put32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    Put32(out, Crc32Png(body.data(), body.size()) ^ 0xFFFFFFFFu);
}

// PNG with a zlib stream of stored (uncompressed) deflate blocks: no library needed.
std::vector<uint8_t> EncodePng(int w, int h, const std::vector<uint8_t>& rgb)
{
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(h) * (w * 3 + 1));
    for (int y = 0; y < h; ++y) {
        // Each PNG row starts with a filter type; 0 means the bytes are stored as they are.
        raw.push_back(0);
        raw.insert(raw.end(), rgb.begin() + static_cast<size_t>(y) * w * 3,
                   rgb.begin() + static_cast<size_t>(y + 1) * w * 3);
    }
    // The zlib header: deflate with a 32K window. Read as one big-endian number the two bytes must
    // be a multiple of 31, and 0x7801 is 31 * 991.
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t pos = 0;
    // A stored block has a 16-bit length, hence the 65535 limit. A 300 x 200 picture has 200 * 901
    // = 180200 raw bytes and takes three blocks, the last of 49130. The loop tests at its end so
    // that even empty data gets a final block.
    do {
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        const bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        // The length is repeated with its bits inverted, as the deflate format demands for stored
        // blocks.
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
        pos += n;
    } while (pos < raw.size());
    // Adler-32 over the raw bytes, not the blocks. Reducing at every step keeps both sums below
    // 65521, so they pack into 16 bits each.
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    Put32(z, (b << 16) | a);
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    Put32(ihdr, w);
    Put32(ihdr, h);
    // Eight bits per channel, RGB, then the standard compression and filter methods and no
    // interlacing.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    Chunk(out, "IHDR", ihdr);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    return out;
}

std::vector<uint8_t> EncodeBmp(int w, int h, const std::vector<uint8_t>& rgb)
{
    // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and get a stride of
    // 16.
    const int stride = (w * 3 + 3) & ~3;
    const uint32_t size = 54 + stride * h;
    // The 54 bytes are the 14-byte file header and the 40-byte info header. Zero filling also
    // supplies the row padding and the header fields not set below.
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
    le32(22, h);
    out[26] = 1;
    out[28] = 24;
    le32(34, stride * h);
    for (int y = 0; y < h; ++y) {
        // A positive height in the header means the bottom row comes first, so rows are written in
        // reverse.
        uint8_t* row = &out[54 + static_cast<size_t>(h - 1 - y) * stride];
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            row[x * 3] = p[2], row[x * 3 + 1] = p[1], row[x * 3 + 2] = p[0];
        }
    }
    return out;
}

// mgr must stay the first member, because JpegFail casts the library's pointer to it back to the
// whole struct.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// The library's default handler ends the program, and a replacement must not return, so this jumps
// back into EncodeJpeg.
void JpegFail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

}  // namespace

bool EncodeJpeg(int w, int h, const std::vector<uint8_t>& rgb, int quality, std::vector<uint8_t>* out)
{
    jpeg_compress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegFail;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Set before the first library call that can fail, so that the handler has somewhere to jump
    // to.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = w;
    info.image_height = h;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; quality and sampling follow
    // because this call would overwrite them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // Full-resolution chroma: the pictures have sharp coloured edges.
    for (int i = 0; i < 3; ++i)
        info.comp_info[i].h_samp_factor = info.comp_info[i].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // The library advances next_scanline with each row written, which is what ends the loop.
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[static_cast<size_t>(info.next_scanline) * w * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // Only after finishing are the last bytes flushed and size final, so the copy cannot come
    // earlier.
    out->assign(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return true;
}

bool WriteImageFile(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb)
{
    // Four characters are compared, so a name ending in .jpeg shows up here as "jpeg" without its
    // dot. Shorter paths give an empty ending and are refused.
    std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : "";
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::vector<uint8_t> bytes;
    if (ext == ".png")
        bytes = EncodePng(w, h, rgb);
    else if (ext == ".bmp")
        bytes = EncodeBmp(w, h, rgb);
    else if (ext == ".jpg" || ext == "jpeg") {
        if (!EncodeJpeg(w, h, rgb, 92, &bytes)) {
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
    return std::fclose(f) == 0 && ok;
}
