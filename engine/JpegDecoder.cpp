/*
 * Decodes colour JPEG pictures through libjpeg, from a file or a memory block, and passes them on
 * row by row. Both entry points lead to Decode, which installs the data source, reads the header,
 * offers the size to the target's begin and then delivers the rows. The library fetches its input
 * through the source callbacks, which refill one fixed buffer. A fatal library error jumps back
 * into Decode, which frees the decompressor and returns false.
 */
#include "engine/JpegDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

namespace {

constexpr size_t kJpegBufferSize = 4096;

struct JpegErrorManager {
    // Must stay the first member: the library knows only this part, and the error exit casts its
    // address back to the whole struct.
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// The library's data source fed from a FILE or from a block in memory.
struct JpegSource {
    // First for the same reason: the callbacks cast cinfo->src back to JpegSource.
    jpeg_source_mgr pub;
    FILE* file;
    JOCTET* buffer;
    bool start_of_file;
    size_t mem_size;  // 0 = file mode
    const JOCTET* mem_data;
    size_t mem_pos;
};

// Lets the library print its message, then returns control to the loader.
void JpegErrorExit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    JpegErrorManager* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    // The library does not expect error_exit to return, so control leaves by the jump.
    std::longjmp(err->jump, 1);
}

void JpegInitSource(j_decompress_ptr cinfo)
{
    reinterpret_cast<JpegSource*>(cinfo->src)->start_of_file = true;
}

boolean JpegFillInputBuffer(j_decompress_ptr cinfo)
{
    JpegSource* src = reinterpret_cast<JpegSource*>(cinfo->src);
    size_t n = 0;
    // The pointer chooses memory mode, even at size 0. A block of 10000 bytes arrives as 4096,
    // 4096 and 1808 bytes, then as the fake end marker.
    if (src->mem_data) {
        const size_t left = src->mem_size > src->mem_pos ? src->mem_size - src->mem_pos : 0;
        n = left < kJpegBufferSize ? left : kJpegBufferSize;
        if (n > 0)
            std::memcpy(src->buffer, src->mem_data + src->mem_pos, n);
        src->mem_pos += n;
    } else if (src->file) {
        n = std::fread(src->buffer, 1, kJpegBufferSize, src->file);
    }
    if (n == 0) {
        // Input that is empty from the start is a fatal error, and ERREXIT does not come back
        // here.
        if (src->start_of_file)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        // A cut-off stream ends with a fake end-of-image marker.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        n = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = n;
    src->start_of_file = false;
    return TRUE;
}

void JpegSkipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    JpegSource* src = reinterpret_cast<JpegSource*>(cinfo->src);
    // With 1000 bytes buffered, skipping 5000 uses them up, refills 4096 and steps over 4000,
    // leaving 96. Past the end of the input each refill still brings two bytes, so the loop ends.
    while (count > static_cast<long>(src->pub.bytes_in_buffer)) {
        count -= static_cast<long>(src->pub.bytes_in_buffer);
        JpegFillInputBuffer(cinfo);
    }
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= static_cast<size_t>(count);
}

// Nothing to release: the opener closes the file, and the buffer belongs to the library's pool.
void JpegTermSource(j_decompress_ptr) {}

JpegSource* InstallSource(j_decompress_ptr cinfo)
{
    // Allocated once per decompressor from the permanent pool, which lives until the decompressor
    // is destroyed.
    if (!cinfo->src) {
        JpegSource* src = static_cast<JpegSource*>(
            (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT,
                                       sizeof(JpegSource)));
        src->buffer = static_cast<JOCTET*>((*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo),
                                                                      JPOOL_PERMANENT, kJpegBufferSize));
        cinfo->src = &src->pub;
    }
    JpegSource* src = reinterpret_cast<JpegSource*>(cinfo->src);
    src->pub.init_source = JpegInitSource;
    src->pub.fill_input_buffer = JpegFillInputBuffer;
    src->pub.skip_input_data = JpegSkipInputData;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = JpegTermSource;
    // An empty buffer makes the library call the fill function at its first read.
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
    src->file = nullptr;
    src->start_of_file = true;
    src->mem_size = 0;
    src->mem_data = nullptr;
    src->mem_pos = 0;
    return src;
}

void JpegFileSource(j_decompress_ptr cinfo, FILE* file)
{
    InstallSource(cinfo)->file = file;
}

void JpegMemorySource(j_decompress_ptr cinfo, const void* data, int size)
{
    JpegSource* src = InstallSource(cinfo);
    // A null block gets a non-null pointer with size 0, so it ends in the empty-input error.
    static const JOCTET kNothing = 0;
    src->mem_data = data ? static_cast<const JOCTET*>(data) : &kNothing;
    src->mem_size = size > 0 && data ? static_cast<size_t>(size) : 0;
}

// No object with a destructor may live in this frame: the error exit jumps back into it.
bool Decode(FILE* file, const void* data, int size, const JpegTarget& target)
{
    jpeg_decompress_struct cinfo;
    JpegErrorManager err;
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = JpegErrorExit;
    // Set before the first library call that can fail. It returns 0 now and 1 when the error exit
    // jumps back.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    if (file)
        JpegFileSource(&cinfo, file);
    else
        JpegMemorySource(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    // One-component (or four-component) output would not fill a row of colour triples.
    if (cinfo.output_components != 3)
        ERREXIT(&cinfo, JERR_CONVERSION_NOTIMPL);
    // A missing begin counts as a refusal; no row is delivered before begin has accepted the size.
    if (!target.begin ||
        !target.begin(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height))) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // The row comes from the library's pool, so destroying the decompressor frees it after an
    // error jump too.
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                cinfo.output_width * 3, 1);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Taken before the read, which moves output_scanline on to the next row.
        const int y = static_cast<int>(cinfo.output_scanline);
        if (jpeg_read_scanlines(&cinfo, row, 1) != 1)
            break;
        if (target.row)
            target.row(y, row[0]);
    }
    jpeg_finish_decompress(&cinfo);
    // Counted after finishing, so warnings from the end of the stream are included. The rows have
    // been delivered by then, so a caller told false must discard them.
    const bool damaged = target.refuse_damaged && cinfo.err->num_warnings > 0;
    jpeg_destroy_decompress(&cinfo);
    return !damaged;
}

}  // namespace

bool DecodeJpegFile(const char* path, const JpegTarget& target)
{
    if (!path)
        return false;
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    // Library errors end inside Decode, so the file is closed on failure as well.
    const bool ok = Decode(file, nullptr, 0, target);
    std::fclose(file);
    return ok;
}

bool DecodeJpegMemory(const void* data, int size, const JpegTarget& target)
{
    return Decode(nullptr, data, size, target);
}
