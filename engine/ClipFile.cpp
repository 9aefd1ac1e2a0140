/*
 * Splits a clip file image into bitmap entries and frame sequences, checking counts and lengths
 * before they are used to read or allocate. One Reader walks the image from front to back, so the
 * order of the reads is the file layout itself. Raw pixels and masks remain pointers into the
 * caller's data, which must outlive the ClipFileImage; pictures are deciphered into buffers of
 * their own. ProbeJpegSize then gives a picture's real size, on which the length of its mask and
 * its place in the atlas depend.
 */
#include "engine/ClipFile.h"

#include "engine/EncipheredFile.h"

#include <cstring>

namespace {

// A cursor over the file image that never reads past its end.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    size_t Left() const { return m_size - m_pos; }
    size_t Pos() const { return m_pos; }
    // On a short file neither *v nor the cursor changes.
    bool Int(int32_t* v)
    {
        if (Left() < 4)
            return false;
        *v = ReadLe32(m_data + m_pos);
        m_pos += 4;
        return true;
    }
    // The length is 64 bits wide because a raw bitmap of 65535 x 65535 asks for about 12.9 billion
    // bytes, which would wrap in 32. Comparing it with Left(), rather than adding it to m_pos
    // first, leaves no sum that could overflow.
    const uint8_t* Take(uint64_t n)
    {
        if (n > Left())
            return nullptr;
        const uint8_t* p = m_data + m_pos;
        m_pos += static_cast<size_t>(n);
        return p;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Returns false so that a caller can record the reason and give up in one statement; error may be
// null.
bool Fail(std::string* error, const std::string& why)
{
    if (error)
        *error = why;
    return false;
}

// C4, C8 and CC lie inside the range of frame headers but mark Huffman tables, a reserved
// extension and arithmetic coding conditions.
bool IsFrameHeaderMarker(uint8_t m)
{
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

}  // namespace

// Hops from marker to marker by segment length until a frame header turns up. *width and *height
// are written only on success.
bool ProbeJpegSize(const uint8_t* data, size_t size, int* width, int* height)
{
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return false;
    size_t pos = 2;
    while (pos < size) {
        if (data[pos] != 0xFF)
            return false;
        // A marker may be preceded by any number of FF fill bytes.
        while (pos < size && data[pos] == 0xFF)
            ++pos;
        if (pos >= size)
            return false;
        const uint8_t marker = data[pos++];
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;  // markers without a length
        if (marker == 0xD9 || marker == 0xDA)
            return false;  // end of image or scan data before any frame header
        if (size - pos < 2)
            return false;
        // The length counts its own two bytes, which is why less than 2 is malformed and why
        // adding len to pos lands on the next marker.
        const size_t len = static_cast<size_t>(data[pos]) << 8 | data[pos + 1];
        if (len < 2 || len > size - pos)
            return false;
        if (IsFrameHeaderMarker(marker)) {
            // Only three-component colour pictures decode into a bitmap.
            if (len < 8 || data[pos + 7] != 3)
                return false;
            // From the length field on, a frame header holds two bytes of length, one of sample
            // precision, two of height, two of width and the component count. Both sizes are
            // big-endian: 01 E0 is 480.
            const int h = data[pos + 3] << 8 | data[pos + 4];
            const int w = data[pos + 5] << 8 | data[pos + 6];
            if (w <= 0 || h <= 0)
                return false;
            *width = w;
            *height = h;
            return true;
        }
        pos += len;
    }
    return false;
}

bool ParseClipFile(const uint8_t* data, size_t size, const char* key, ClipFileImage* image, std::string* error)
{
    *image = ClipFileImage();
    Reader in(data, size);
    const uint8_t* header = in.Take(kClipHeaderSize);
    if (!header)
        return Fail(error, "file shorter than its header");
    if (std::memcmp(header, kClipSignature, sizeof kClipSignature) != 0)
        return Fail(error, "not a clip file (wrong signature)");
    // The three fields follow the 12-byte signature. The header's last four bytes are not looked
    // at.
    const int32_t bitmap_count = ReadLe32(header + 12);
    const int32_t sequence_count = ReadLe32(header + 16);
    const uint32_t atlas = static_cast<uint32_t>(ReadLe32(header + 20));
    if (bitmap_count < 0 || bitmap_count > kClipMaxBitmaps)
        return Fail(error, "bitmap count " + std::to_string(bitmap_count) + " outside 0..1000");
    if (sequence_count < 0)
        return Fail(error, "negative sequence count");
    if (atlas != 0) {
        // Width sits in the upper half and height in the lower: 0x04000200 asks for 1024 x 512.
        image->m_atlas_width = static_cast<int>(atlas >> 16);
        image->m_atlas_height = static_cast<int>(atlas & 0xFFFF);
        if (image->m_atlas_width == 0 || image->m_atlas_height == 0)
            return Fail(error, "atlas with a zero side");
    }

    image->m_bitmaps.resize(static_cast<size_t>(bitmap_count));
    // Atlas bitmaps are counted as standing side by side in a single row, so widths add up and the
    // tallest sets the height: 100x40 and 60x80 take 160x80.
    int64_t atlas_used_width = 0;
    for (int i = 0; i < bitmap_count; ++i) {
        ClipBitmapEntry& b = image->m_bitmaps[static_cast<size_t>(i)];
        const std::string which = "bitmap " + std::to_string(i) + ": ";
        const uint8_t* rec = in.Take(kClipBitmapRecordSize);
        if (!rec)
            return Fail(error, which + "record cut short");
        const int32_t w = ReadLe32(rec);
        const int32_t h = ReadLe32(rec + 4);
        b.m_type = ReadLe32(rec + 8);
        if (w < 1 || w > kClipMaxSide || h < 1 || h > kClipMaxSide)
            return Fail(error,
                        which + "size " + std::to_string(w) + "x" + std::to_string(h) + " outside 1..65535");
        b.m_record_width = b.m_width = w;
        b.m_record_height = b.m_height = h;
        const uint64_t area = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);

        if (ClipTypeIsPicture(b.m_type)) {
            int32_t plain = 0, stored = 0;
            if (!in.Int(&plain) || !in.Int(&stored))
                return Fail(error, which + "picture lengths cut short");
            if (stored < 8 || stored % 8 != 0)
                return Fail(error, which + "stored length " + std::to_string(stored) +
                                       " is not a positive multiple of 8");
            // The cipher's last block carries 0 to 7 bytes of text, so a stored length of 24 can
            // only hold 16 to 23 plain bytes.
            if (plain < 1 || plain < stored - 8 || plain > stored - 1)
                return Fail(error, which + "plain length " + std::to_string(plain) +
                                       " does not fit stored length " + std::to_string(stored));
            const uint8_t* cipher = in.Take(static_cast<uint64_t>(stored));
            if (!cipher)
                return Fail(error, which + "picture data cut short");
            // Deciphering writes whole blocks, so the buffer must hold the stored length at first;
            // it is cut to the plain length afterwards.
            b.m_jpeg.resize(static_cast<size_t>(stored) + 10);
            const int n = DesDecipherCbc(cipher, stored, b.m_jpeg.data(), static_cast<int>(b.m_jpeg.size()),
                                         key);
            // A failed decipher returns -1, and plain is at least 1 here, so this one comparison
            // catches both a failure and a wrong length.
            if (n != plain)
                return Fail(error, which + "picture does not decipher to its stated length");
            b.m_jpeg.resize(static_cast<size_t>(plain));
            int jw = 0, jh = 0;
            if (!ProbeJpegSize(b.m_jpeg.data(), b.m_jpeg.size(), &jw, &jh))
                return Fail(error, which + "picture has no colour JPEG frame header");
            b.m_width = jw;
            b.m_height = jh;
            // A picture of another size than its record gets a section of its own.
            b.m_in_atlas = atlas != 0 && jw == w && jh == h;
        } else {
            b.m_pixels = in.Take(area * 3);
            if (!b.m_pixels)
                return Fail(error, which + "pixels cut short");
            b.m_in_atlas = atlas != 0;
        }
        if (ClipTypeHasMask(b.m_type)) {
            // Taken from the bitmap's final size, not the record's. For a picture that is the
            // stream's own size, so the mask can't be read before the probe.
            const uint64_t mask_size = static_cast<uint64_t>(b.m_width) * static_cast<uint64_t>(b.m_height);
            b.m_mask = in.Take(mask_size);
            if (!b.m_mask)
                return Fail(error, which + "mask cut short");
        }
        if (b.m_in_atlas) {
            atlas_used_width += w;
            if (atlas_used_width > image->m_atlas_width || h > image->m_atlas_height)
                return Fail(error, which + "does not fit into the atlas");
            if (h > image->m_atlas_used_height)
                image->m_atlas_used_height = h;
        }
    }
    image->m_atlas_used_width = static_cast<int>(atlas_used_width);

    // Each sequence takes at least its 4-byte count.
    if (static_cast<uint64_t>(sequence_count) * 4 > in.Left())
        return Fail(error, "sequence count " + std::to_string(sequence_count) + " larger than the file holds");
    // The count has no fixed limit of its own; the check against the bytes left is what bounds
    // this allocation.
    image->m_sequences.resize(static_cast<size_t>(sequence_count));
    for (int s = 0; s < sequence_count; ++s) {
        const std::string which = "sequence " + std::to_string(s) + ": ";
        int32_t frames = 0;
        if (!in.Int(&frames))
            return Fail(error, which + "frame count cut short");
        if (frames < 0)
            return Fail(error, which + "negative frame count");
        // The records are claimed before the vector grows, so an inflated frame count fails
        // without allocating. Zero frames take zero bytes and give an empty sequence.
        const uint8_t* recs = in.Take(static_cast<uint64_t>(frames) * kClipFrameRecordSize);
        if (!recs)
            return Fail(error, which + "frame records cut short");
        std::vector<ClipFrameRecord>& seq = image->m_sequences[static_cast<size_t>(s)];
        seq.resize(static_cast<size_t>(frames));
        for (int f = 0; f < frames; ++f) {
            const uint8_t* r = recs + static_cast<size_t>(f) * kClipFrameRecordSize;
            ClipFrameRecord& fr = seq[static_cast<size_t>(f)];
            fr.m_offset_x = ReadLe32(r);
            fr.m_offset_y = ReadLe32(r + 4);
            fr.m_bitmap = ReadLe32(r + 8);
            fr.m_color_key = ReadLe32(r + 12);
            fr.m_action = ReadLe32(r + 16);
            fr.m_param1 = ReadLe32(r + 20);
            fr.m_param2 = ReadLe32(r + 24);
            // With no bitmaps in the file, any frame at all is refused here.
            if (fr.m_bitmap < 0 || fr.m_bitmap >= bitmap_count)
                return Fail(error, which + "frame " + std::to_string(f) + " names bitmap " +
                                       std::to_string(fr.m_bitmap) + " of " + std::to_string(bitmap_count));
        }
    }
    // Bytes left over after the last sequence are ignored.
    return true;
}
