/*
 * Compresses a picture computed pixel by pixel into an in-memory JPEG. Each row is sampled through
 * the colour callback into one reused scanline buffer, libjpeg compresses it into memory it
 * allocates itself, and the finished bytes are copied into the returned vector.
 */
#include "tests/support/JpegEncode.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

std::vector<uint8_t> EncodeJpeg(int width, int height, int components, int quality,
                                const std::function<int(int x, int y)>& color)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long out_size = 0;
    jpeg_mem_dest(&cinfo, &out, &out_size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Reads in_color_space, so it must come after that is set, and it resets the quality, so
    // jpeg_set_quality has to follow.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(width * components));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int c = color(x, y);
            if (components == 1) {
                // Gray takes bits 8 to 15: 0x102030 is stored as 0x20.
                row[static_cast<size_t>(x)] = static_cast<uint8_t>(c >> 8);
            } else {
                row[static_cast<size_t>(x * 3)] = static_cast<uint8_t>(c >> 16);
                row[static_cast<size_t>(x * 3 + 1)] = static_cast<uint8_t>(c >> 8);
                row[static_cast<size_t>(x * 3 + 2)] = static_cast<uint8_t>(c);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> result(out, out + out_size);
    // The buffer from jpeg_mem_dest belongs to the caller, so it is freed once copied.
    std::free(out);
    return result;
}
