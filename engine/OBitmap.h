#pragma once
#include <cstdint>

#include "engine/DibSection.h"
#include "engine/OBitmapData.h"
#include "engine/Rect.h"

// A 24-bit picture whose pixels live in a DibSection, possibly shared with other bitmaps.
// Pixel (x, y), y = 0 being the top row, lies at
//   m_bits + (height - 1 - y) * stride + (m_dib_x + x) * 3, bytes blue, green, red.
class OBitmap {
public:
    OBitmap();
    // Creates width x height white pixels (in the atlas when one is given); m_error on failure.
    OBitmap(int width, int height, DibSection* atlas = nullptr);
    // Shares the other bitmap's pixels.
    OBitmap(const OBitmap& other);
    OBitmap& operator=(const OBitmap&) = delete;
    virtual ~OBitmap();

    // Fresh empty data and default fields.
    void Reset();
    // Releases the current data and makes width x height pixels, filled with `fill`
    // (or with m_fill_color when fill is -1). False (and m_error) when no pixels could be made.
    bool Create(int width, int height, int fill = -1, DibSection* atlas = nullptr);
    // Takes over the other bitmap's pixel data (shared by reference count) with its
    // alpha, colour key and offset. False for none.
    bool Share(const OBitmap* other);
    void FreeAlphaMask();
    // Allocates a mask of width * (height + 1) + 1 bytes, all 255 (fully transparent),
    // replacing any previous one. Returns it, or none for an empty bitmap.
    uint8_t* AllocAlphaMask();
    // Holds the mask once with every other bitmap whose mask is byte for byte the same and was
    // handed here: animations repeat their outlines frame after frame and file after file. The
    // mask must not be written after this (AllocAlphaMask gives a new one of its own).
    void ShareEqualMask();

    // JPEG decoding into this bitmap (implemented with the JPEG loader). With refuse_damaged a
    // stream the library finds corrupt fails rather than showing what could be decoded.
    bool LoadJpegFile(const char* path, DibSection* atlas);
    bool LoadJpegMemory(const void* data, int size, DibSection* atlas, bool refuse_damaged = false);

    // Address of the first memory row (the bottom image row) at this bitmap's column.
    uint8_t* GetBits() const;
    // Bytes from one memory row to the next (0 for an empty bitmap).
    int GetStride() const;
    // Address of image row y (0 = top) at this bitmap's column; none when out of range.
    uint8_t* GetRow(int y) const;
    // 0xRRGGBB of pixel (x, y); -1 outside the bitmap.
    int GetPixel(int x, int y) const;
    void SetPixel(int x, int y, int color);

    int GetWidth() const { return m_data->m_width; }
    int GetHeight() const { return m_data->m_height; }
    bool HasPixels() const;
    const uint8_t* GetAlphaMask() const { return m_data->m_alpha_mask; }
    // Where drawing this bitmap by its mask at the given global alpha can change the target:
    // outside the rectangle every mask byte plus the alpha reaches 255 and keeps the target.
    // The whole bitmap without a mask; false when no pixel would be drawn. The mask must be
    // written right after AllocAlphaMask, before the bitmap is drawn.
    bool VisibleBounds(int alpha, RECT* bounds) const;
    // Whether the rectangle (bitmap coordinates) lies inside the bitmap and the mask, if any,
    // is 0 all over it. May say no for a rectangle whose mask is 0 but that shares a tile of
    // the mask with a byte that is not.
    bool MaskOpaqueOver(const RECT& r) const;

    // Fills the rectangle (all of the bitmap when none) with m_fill_color.
    void Fill(const RECT* rect = nullptr);
    // -1 takes the colour of the top-left pixel.
    void SetColorKey(int color);
    // Draws the source (or its part) with its top-left at (x, y), by the source's mask,
    // global alpha and colour key. mask_opaque says the caller has found the source's mask
    // opaque all over the part drawn (MaskOpaqueOver), so it is not asked again.
    void Draw(const OBitmap* source, int x, int y, const RECT* source_rect = nullptr, bool mask_opaque = false);
    // The same at a fractional position; only for a source with an alpha mask.
    void DrawSubpixel(const OBitmap* source, double x, double y, const RECT* source_rect = nullptr);
    // This bitmap holds an image drawn over black, the argument the same image over white:
    // builds this bitmap's mask and turns its colours back into unblended ones. False when
    // the sizes differ; the argument always stays the caller's.
    bool BuildAlphaMask(OBitmap* over_white);
    // Re-creates this bitmap one pixel larger than the source each way, filled with 2x2 averages.
    void Smooth(const OBitmap* source);

    // Text in g_text_style on an opaque box of its background colour. The position is in the
    // coordinates of the whole section, whose spare row lies above the image.
    void TextOut(const char* text, int x, int y);
    // Size of the text in g_text_style; outputs written only on success.
    bool GetTextExtent(const char* text, int* width, int* height);
    bool BeginDC();
    void EndDC();
    void SelectFont();
    void ReleaseFont();

    int m_offset_x = 0;
    int m_offset_y = 0;
    bool m_error = false;
    int m_fill_color = 0xFFFFFF;
    // 0 opaque, 1-255 blend, 256 or more erase with the target's fill colour.
    int m_alpha = 0;
    OBitmapData* m_data = nullptr;
    int m_action = 0;
    int m_action_param1 = 0;
    int m_action_param2 = 0;
    // -1 = none.
    int m_color_key = -1;

private:
    void ReleaseData();
};
