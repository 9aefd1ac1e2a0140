#pragma once
// Writes clip files: every record kind OClip::LoadFromFile reads. Used by the data-set builder
// and by test fixtures. It refuses what the loader would refuse, so a file it writes loads.
//
//   OClipWriter w;
//   int b = w.AddRawBitmap(16, 16, bgr, nullptr);
//   int s = w.AddSequence();
//   w.AddFrame(s, {0, 0, b, -1, kClipActionNext, 0, 0});
//   w.Save("clp/x.clp");
//
// Sequences: none -> every bitmap becomes a frame of the clip itself (keyed on its top-left
// pixel); one -> the frames of the clip; two or more -> one group each.

#include "engine/ClipFile.h"

#include <string>
#include <vector>

class OBitmap;

class OClipWriter {
public:
    // key: the picture key (8 characters); none means the program's clip key.
    explicit OClipWriter(const char* key = nullptr);

    // Raw pixels, top row first, blue-green-red, width * 3 bytes a row; mask (0 opaque,
    // 255 transparent) top row first or none. Result: the bitmap's index, or -1.
    int AddRawBitmap(int width, int height, const uint8_t* bgr, const uint8_t* mask);
    // A bitmap's pixels, and its alpha mask when it has one and with_mask is set.
    int AddRawBitmap(const OBitmap* bitmap, bool with_mask);
    // A JPEG stream stored enciphered; the mask must match the stream's own size.
    int AddJpegBitmap(const uint8_t* jpeg, size_t size, const uint8_t* mask);
    // Encodes the pixels (as for AddRawBitmap) as a JPEG of the given quality (1..100).
    int AddJpegPixels(int width, int height, const uint8_t* bgr, int quality, const uint8_t* mask);
    int AddJpegBitmap(const OBitmap* bitmap, int quality, bool with_mask);

    // A new frame sequence; result its index.
    int AddSequence();
    // False when the sequence does not exist. The bitmap index is checked when writing.
    bool AddFrame(int sequence, const ClipFrameRecord& frame);

    // Place the bitmaps side by side in one shared section (default on). When their widths add
    // up to more than 65535 the file is written without an atlas.
    void SetAtlas(bool on) { m_atlas = on; }

    // The whole file; false (and *error says why) when something would not load.
    bool Build(std::vector<uint8_t>* out, std::string* error) const;
    bool Save(const std::string& path, std::string* error = nullptr) const;

    int BitmapCount() const { return static_cast<int>(m_bitmaps.size()); }
    const std::string& LastError() const { return m_error; }

    // JPEG encoding of top-row-first blue-green-red pixels; empty on failure.
    static std::vector<uint8_t> EncodeJpeg(int width, int height, const uint8_t* bgr, int quality);

private:
    struct Bitmap {
        int m_width = 0;
        int m_height = 0;
        int m_type = 0;
        std::vector<uint8_t> m_data;  // raw pixels, or the plain JPEG stream
        std::vector<uint8_t> m_mask;
    };
    int Refuse(const std::string& why);
    int Push(Bitmap&& bitmap);

    char m_key[9] = {};
    bool m_atlas = true;
    std::vector<Bitmap> m_bitmaps;
    std::vector<std::vector<ClipFrameRecord>> m_sequences;
    std::string m_error;
};
