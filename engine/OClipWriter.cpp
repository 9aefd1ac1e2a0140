/*
 * Collects bitmaps and frame sequences in memory and lays them out as the bytes of one clip file.
 * The add calls copy what they are given and hand back an index, and frames refer to bitmaps by
 * that index. A refused bitmap gives -1 and leaves the reason in m_error, which a later success
 * does not clear, so test the result first. Build checks the frames against the bitmaps and is
 * also where JPEG streams get enciphered; until then they are held plain. Save runs Build before
 * it touches the disk.
 */
#include "engine/OClipWriter.h"

#include "DataKeys.h"
#include "engine/EncipheredFile.h"
#include "engine/OBitmap.h"

#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>

namespace {

// m_mgr has to stay the first member: libjpeg hands back a pointer to it, and EncodeErrorExit
// casts that pointer to the whole struct to reach m_jump.
struct EncodeError {
    jpeg_error_mgr m_mgr;
    std::jmp_buf m_jump;
};

// libjpeg requires that error_exit does not return, so this jumps back to the setjmp in
// EncodeJpeg.
void EncodeErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<EncodeError*>(cinfo->err)->m_jump, 1);
}

// Replaces the default handler, which prints libjpeg's messages to stderr.
void SilentMessage(j_common_ptr) {}

// Top-row-first blue-green-red pixels of a bitmap, read through its real stride.
std::vector<uint8_t> BitmapPixels(const OBitmap* bitmap)
{
    const int w = bitmap->GetWidth();
    const int h = bitmap->GetHeight();
    const size_t row = static_cast<size_t>(w) * 3;
    std::vector<uint8_t> out(row * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        std::memcpy(&out[row * static_cast<size_t>(y)], bitmap->GetRow(y), row);
    return out;
}

// The mask of a bitmap, top row first; empty when it has none.
std::vector<uint8_t> BitmapMask(const OBitmap* bitmap)
{
    const uint8_t* mask = bitmap->GetAlphaMask();
    if (!mask)
        return {};
    const size_t w = static_cast<size_t>(bitmap->GetWidth());
    const int h = bitmap->GetHeight();
    std::vector<uint8_t> out(w * static_cast<size_t>(h));
    // The mask is held bottom row first, so the rows are turned over: with h = 4, output row 0
    // comes from source row 3.
    for (int y = 0; y < h; ++y)
        std::memcpy(&out[static_cast<size_t>(y) * w], mask + static_cast<size_t>(h - 1 - y) * w, w);
    return out;
}

bool HasPixels(const OBitmap* bitmap)
{
    return bitmap && bitmap->HasPixels();
}

}  // namespace

OClipWriter::OClipWriter(const char* key)
{
    const char* k = key ? key : QV_KEY_CLIP;
    // Copies at most 8 characters; a shorter key leaves the remaining bytes zero, as m_key starts
    // zeroed.
    for (int i = 0; i < 8 && k[i]; ++i)
        m_key[i] = k[i];
}

int OClipWriter::Refuse(const std::string& why)
{
    m_error = why;
    return -1;
}

// Both kinds of bitmap end up here. Entries are only appended, so an index once returned keeps
// naming the same bitmap.
int OClipWriter::Push(Bitmap&& bitmap)
{
    if (m_bitmaps.size() >= static_cast<size_t>(kClipMaxBitmaps))
        return Refuse("more than 1000 bitmaps");
    m_bitmaps.push_back(std::move(bitmap));
    return static_cast<int>(m_bitmaps.size()) - 1;
}

int OClipWriter::AddRawBitmap(int width, int height, const uint8_t* bgr, const uint8_t* mask)
{
    if (width < 1 || width > kClipMaxSide || height < 1 || height > kClipMaxSide)
        return Refuse("bitmap size outside 1..65535");
    if (!bgr)
        return Refuse("no pixels");
    Bitmap b;
    b.m_width = width;
    b.m_height = height;
    b.m_type = mask ? kClipTypeRawMask : kClipTypeRaw;
    // The cast comes before the product because 65535 * 65535 does not fit an int.
    const size_t area = static_cast<size_t>(width) * height;
    b.m_data.assign(bgr, bgr + area * 3);
    if (mask)
        b.m_mask.assign(mask, mask + area);
    return Push(std::move(b));
}

int OClipWriter::AddRawBitmap(const OBitmap* bitmap, bool with_mask)
{
    if (!HasPixels(bitmap))
        return Refuse("empty bitmap");
    const std::vector<uint8_t> pixels = BitmapPixels(bitmap);
    // A bitmap without a mask gives an empty vector here, which is passed on as null, so the
    // record gets the type without a mask even when with_mask is set.
    const std::vector<uint8_t> mask = with_mask ? BitmapMask(bitmap) : std::vector<uint8_t>();
    return AddRawBitmap(bitmap->GetWidth(), bitmap->GetHeight(), pixels.data(),
                        mask.empty() ? nullptr : mask.data());
}

int OClipWriter::AddJpegBitmap(const uint8_t* jpeg, size_t size, const uint8_t* mask)
{
    int w = 0, h = 0;
    if (!jpeg || size == 0)
        return Refuse("empty JPEG stream");
    // Build keeps the lengths in int and rounds up to the next multiple of 8. The largest size let
    // through, 2147483632, becomes 2147483640, still below INT_MAX.
    if (size > 0x7FFFFFF0u)
        return Refuse("JPEG stream too long");
    // The size comes from the stream itself, and w * h bytes are then read from the mask, so a
    // mask made for a smaller picture would be read past its end.
    if (!ProbeJpegSize(jpeg, size, &w, &h))
        return Refuse("not a colour JPEG stream");
    Bitmap b;
    b.m_width = w;
    b.m_height = h;
    b.m_type = mask ? kClipTypePictureMask : kClipTypePicture;
    b.m_data.assign(jpeg, jpeg + size);
    if (mask)
        b.m_mask.assign(mask, mask + static_cast<size_t>(w) * h);
    return Push(std::move(b));
}

int OClipWriter::AddJpegPixels(int width, int height, const uint8_t* bgr, int quality, const uint8_t* mask)
{
    if (width < 1 || width > kClipMaxSide || height < 1 || height > kClipMaxSide || !bgr)
        return Refuse("bitmap size outside 1..65535");
    // EncodeJpeg stops at 65500 a side, so a side of 65501 to 65535 passes the check above and is
    // refused here.
    const std::vector<uint8_t> jpeg = EncodeJpeg(width, height, bgr, quality);
    if (jpeg.empty())
        return Refuse("JPEG encoding failed");
    return AddJpegBitmap(jpeg.data(), jpeg.size(), mask);
}

int OClipWriter::AddJpegBitmap(const OBitmap* bitmap, int quality, bool with_mask)
{
    if (!HasPixels(bitmap))
        return Refuse("empty bitmap");
    const std::vector<uint8_t> pixels = BitmapPixels(bitmap);
    const std::vector<uint8_t> mask = with_mask ? BitmapMask(bitmap) : std::vector<uint8_t>();
    return AddJpegPixels(bitmap->GetWidth(), bitmap->GetHeight(), pixels.data(), quality,
                         mask.empty() ? nullptr : mask.data());
}

int OClipWriter::AddSequence()
{
    m_sequences.emplace_back();
    return static_cast<int>(m_sequences.size()) - 1;
}

bool OClipWriter::AddFrame(int sequence, const ClipFrameRecord& frame)
{
    if (sequence < 0 || sequence >= static_cast<int>(m_sequences.size())) {
        m_error = "no sequence " + std::to_string(sequence);
        return false;
    }
    m_sequences[static_cast<size_t>(sequence)].push_back(frame);
    return true;
}

// Use *out only after a true result: a bad frame index leaves it as it was, but a failure while
// enciphering leaves a partial file in it.
bool OClipWriter::Build(std::vector<uint8_t>* out, std::string* error) const
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    // Indexes are checked here and not in AddFrame, so a frame may be added before the bitmap it
    // names.
    const int count = static_cast<int>(m_bitmaps.size());
    for (size_t s = 0; s < m_sequences.size(); ++s)
        for (const ClipFrameRecord& f : m_sequences[s])
            if (f.m_bitmap < 0 || f.m_bitmap >= count)
                return fail("sequence " + std::to_string(s) + " names bitmap " + std::to_string(f.m_bitmap) +
                            " of " + std::to_string(count));

    // The atlas field packs the summed width into the high 16 bits and the tallest height into the
    // low 16. Bitmaps of 16x16 and 32x20 give 48 and 20, stored as 0x00300014. Zero means no
    // atlas, which is also the result when the sum is too wide for its half.
    uint32_t atlas = 0;
    if (m_atlas && count > 0) {
        int64_t width = 0;
        int height = 0;
        for (const Bitmap& b : m_bitmaps) {
            width += b.m_width;
            if (b.m_height > height)
                height = b.m_height;
        }
        if (width <= kClipMaxSide)
            atlas = static_cast<uint32_t>(width) << 16 | static_cast<uint32_t>(height);
    }

    out->assign(sizeof kClipSignature, 0);
    std::memcpy(out->data(), kClipSignature, sizeof kClipSignature);
    AppendLe32(out, static_cast<uint32_t>(count));
    AppendLe32(out, static_cast<uint32_t>(m_sequences.size()));
    AppendLe32(out, atlas);
    AppendLe32(out, 0);
    for (const Bitmap& b : m_bitmaps) {
        AppendLe32(out, static_cast<uint32_t>(b.m_width));
        AppendLe32(out, static_cast<uint32_t>(b.m_height));
        AppendLe32(out, static_cast<uint32_t>(b.m_type));
        if (ClipTypeIsPicture(b.m_type)) {
            const int plain = static_cast<int>(b.m_data.size());
            // There is at least one byte of padding, so a full last block still grows by 8: 13
            // bytes become 16, and 16 become 24.
            const int stored = 8 * (plain / 8 + 1);
            std::vector<uint8_t> cipher(static_cast<size_t>(stored));
            if (DesEncipherCbc(b.m_data.data(), plain, cipher.data(), stored, m_key) != stored)
                return fail("enciphering a picture failed");
            // Pictures carry both lengths, plain then stored. Raw pixels carry none, as width *
            // height * 3 gives their size.
            AppendLe32(out, static_cast<uint32_t>(plain));
            AppendLe32(out, static_cast<uint32_t>(stored));
            out->insert(out->end(), cipher.begin(), cipher.end());
        } else {
            out->insert(out->end(), b.m_data.begin(), b.m_data.end());
        }
        // The mask is written plain even after an enciphered picture, and an empty one adds
        // nothing.
        out->insert(out->end(), b.m_mask.begin(), b.m_mask.end());
    }
    for (const std::vector<ClipFrameRecord>& seq : m_sequences) {
        AppendLe32(out, static_cast<uint32_t>(seq.size()));
        for (const ClipFrameRecord& f : seq) {
            // The order of this list is the file layout of a frame. Negative values keep their bit
            // pattern, so -1 is written as 0xFFFFFFFF.
            for (int v :
                 {f.m_offset_x, f.m_offset_y, f.m_bitmap, f.m_color_key, f.m_action, f.m_param1, f.m_param2})
                AppendLe32(out, static_cast<uint32_t>(v));
        }
    }
    return true;
}

bool OClipWriter::Save(const std::string& path, std::string* error) const
{
    std::vector<uint8_t> bytes;
    if (!Build(&bytes, error))
        return false;
    // Opening with "wb" empties an existing file, so it waits until Build has succeeded; a refused
    // build leaves the old file alone.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        if (error)
            *error = "cannot create " + path;
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed after a short write too. Its result counts
    // because buffered bytes may fail to reach the disk only then.
    if (std::fclose(f) != 0 || !ok) {
        if (error)
            *error = "cannot write " + path;
        return false;
    }
    return true;
}

std::vector<uint8_t> OClipWriter::EncodeJpeg(int width, int height, const uint8_t* bgr, int quality)
{
    // 65500 is libjpeg's own limit for a side, a little below what a clip record allows.
    if (width < 1 || width > 65500 || height < 1 || height > 65500 || !bgr)
        return {};
    jpeg_compress_struct cinfo;
    EncodeError err;
    cinfo.err = jpeg_std_error(&err.m_mgr);
    err.m_mgr.error_exit = EncodeErrorExit;
    err.m_mgr.output_message = SilentMessage;
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    // Created before setjmp on purpose: a longjmp runs no destructors, so a vector made between
    // setjmp and the failing call would not be released properly.
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    // Reached a second time, with a nonzero result, when a libjpeg call below fails. It must
    // precede jpeg_create_compress, which can already report an error.
    if (setjmp(err.m_jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &length);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint8_t* src = bgr + static_cast<size_t>(cinfo.next_scanline) * width * 3;
        // The input is blue-green-red while the encoder was told JCS_RGB, so the outer bytes
        // change places: 10, 20, 30 becomes 30, 20, 10.
        for (int x = 0; x < width; ++x) {
            row[x * 3] = src[x * 3 + 2];
            row[x * 3 + 1] = src[x * 3 + 1];
            row[x * 3 + 2] = src[x * 3];
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    // length is final only after jpeg_finish_compress. The buffer was allocated by libjpeg's
    // memory destination and belongs to the caller, hence the copy and the free.
    std::vector<uint8_t> out(buffer, buffer + length);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}
