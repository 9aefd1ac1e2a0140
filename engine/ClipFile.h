#pragma once
// The clip file's byte layout (little-endian, 32-bit fields): a 28-byte header, a table of
// bitmap records (raw 24-bit pixels or an enciphered JPEG stream, each optionally followed by
// an 8-bit mask), then frame sequences of 28-byte frame records.
//
// ParseClipFile checks a whole file image before anything is built from it, so that a damaged
// or hostile file is refused without allocating pixels for it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr char kClipSignature[12] = {'z', 'v', 'e', 'k', 'm', 'o', 'r', 'a', ' ', 'c', 'l', 'p'};
constexpr int kClipHeaderSize = 28;
constexpr int kClipBitmapRecordSize = 12;
constexpr int kClipFrameRecordSize = 28;
constexpr int kClipMaxBitmaps = 1000;
constexpr int kClipMaxSide = 65535;

// Bitmap record types. 4, 5 and 6 are raw with a mask, 10 a picture, 26 a picture with a
// mask; any other value is raw without a mask.
enum {
    kClipTypeRaw = 0,
    kClipTypeRawMask = 4,
    kClipTypePicture = 10,
    kClipTypePictureMask = 26,
};

inline bool ClipTypeIsPicture(int type)
{
    return type == 10 || type == 26;
}
inline bool ClipTypeHasMask(int type)
{
    return type == 4 || type == 5 || type == 6 || type == 26;
}

// A colour key of -1 or above 0xFFFFFF in a frame record takes the bitmap's top-left pixel.
inline bool ClipKeyMeansTopLeft(int key)
{
    return key == -1 || key > 0xFFFFFF;
}

struct ClipFrameRecord {
    int m_offset_x = 0;
    int m_offset_y = 0;
    int m_bitmap = 0;
    int m_color_key = -1;
    int m_action = 0;
    int m_param1 = 0;
    int m_param2 = 0;
};

// One bitmap of a parsed file. Pointers refer into the file image.
struct ClipBitmapEntry {
    int m_type = 0;
    int m_width = 0;   // size of the bitmap as it stands after its pixel data
    int m_height = 0;  // (for a picture, the stream's own size)
    int m_record_width = 0;
    int m_record_height = 0;
    bool m_in_atlas = false;
    const uint8_t* m_pixels = nullptr;  // raw: top row first, blue-green-red
    std::vector<uint8_t> m_jpeg;        // picture: the deciphered stream
    const uint8_t* m_mask = nullptr;    // top row first, m_width bytes a row; none without a mask
};

struct ClipFileImage {
    int m_atlas_width = 0;  // as asked by the header; 0 = no atlas
    int m_atlas_height = 0;
    int m_atlas_used_width = 0;  // what the bitmaps placed in the atlas really take
    int m_atlas_used_height = 0;
    std::vector<ClipBitmapEntry> m_bitmaps;
    std::vector<std::vector<ClipFrameRecord>> m_sequences;
};

// Checks and splits a clip file image. Every size is checked against the bytes left, widths
// and heights lie in 1..65535, a picture must decipher to exactly its stated length and carry
// a colour JPEG frame header, the atlas must hold the bitmaps placed in it and every frame
// must name an existing bitmap. On failure *error says why and *image is unspecified.
bool ParseClipFile(const uint8_t* data, size_t size, const char* key, ClipFileImage* image, std::string* error);

// Width and height from a JPEG stream's frame header; false when there is none or it is not
// a three-component colour picture.
bool ProbeJpegSize(const uint8_t* data, size_t size, int* width, int* height);

// Little-endian helpers shared with the writer.
inline int32_t ReadLe32(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
inline void AppendLe32(std::vector<uint8_t>* out, uint32_t v)
{
    out->push_back(static_cast<uint8_t>(v));
    out->push_back(static_cast<uint8_t>(v >> 8));
    out->push_back(static_cast<uint8_t>(v >> 16));
    out->push_back(static_cast<uint8_t>(v >> 24));
}
