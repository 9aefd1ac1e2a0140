// Blits, fills, subpixel drawing, smoothing and mask building with arbitrary sizes,
// positions, rectangles, atlases and alpha values, in every instruction set of the row loops:
// every access must stay inside the pixels.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/OBitmap.h"
#include "platform/PixelRows.h"

namespace {

class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    int Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    int Int16() { return static_cast<int16_t>(Byte() | (Byte() << 8)); }
    int Int32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(Byte()) << (8 * i);
        return static_cast<int32_t>(v);
    }
    // Mostly small coordinates, sometimes extreme ones.
    int Coord() { return (Byte() & 7) == 0 ? Int32() : Int16() % 80; }
    RECT Rect() { return RECT{Coord(), Coord(), Coord(), Coord()}; }
    bool Done() const { return m_pos >= m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

OBitmap* MakeBitmap(Input* in, DibSection* atlas)
{
    const int w = in->Byte() % 40;
    const int h = in->Byte() % 40;
    auto* b = new OBitmap(w, h, (in->Byte() & 1) ? atlas : nullptr);
    if (b->HasPixels()) {
        for (int i = 0; i < 6; ++i)
            b->SetPixel(in->Byte() % w, in->Byte() % h, in->Int32() & 0xFFFFFF);
        if (in->Byte() & 1) {
            uint8_t* mask = b->AllocAlphaMask();
            for (int i = 0; i < 6 && mask; ++i)
                mask[in->Byte() % (w * h)] = uint8_t(in->Byte());
        }
    }
    b->m_alpha = (in->Byte() & 3) == 0 ? in->Int16() : in->Byte();
    b->m_color_key = (in->Byte() & 1) ? -1 : in->Int32();
    b->m_fill_color = in->Int32() & 0xFFFFFF;
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The last byte picks the instruction set of the row loops, so that each of them is fuzzed
    // (one the processor lacks falls back to the best it has).
    UseRowCode(static_cast<RowCode>(size > 0 ? data[size - 1] % 3 : 0));
    Input in(data, size);
    auto* atlas = new DibSection;
    const bool atlas_ok = atlas->Create(1 + in.Byte() % 100, 1 + in.Byte() % 50);
    OBitmap* a = MakeBitmap(&in, atlas);
    OBitmap* b = MakeBitmap(&in, atlas);
    OBitmap* c = new OBitmap(*a);
    // The atlas belongs to its users (the last one to leave deletes it); without any it is
    // ours. Nothing is placed in it after this point.
    const bool atlas_unused = !atlas_ok || atlas->m_users == 0;
    for (int step = 0; step < 12 && !in.Done(); ++step) {
        OBitmap* target = (in.Byte() & 1) ? a : b;
        OBitmap* source = (in.Byte() & 1) ? b : c;
        RECT r = in.Rect();
        const bool with_rect = in.Byte() & 1;
        switch (in.Byte() % 6) {
        case 0: target->Draw(source, in.Coord(), in.Coord(), with_rect ? &r : nullptr); break;
        case 1: {
            double x = in.Coord() + in.Byte() / 256.0;
            double y = in.Coord() + in.Byte() / 256.0;
            if (in.Byte() == 255)
                x = std::nan("");
            target->DrawSubpixel(source, x, y, with_rect ? &r : nullptr);
            break;
        }
        case 2: target->Fill(with_rect ? &r : nullptr); break;
        case 3: target->BuildAlphaMask(source); break;
        case 4: target->Smooth(source); break;
        case 5: target->SetColorKey(in.Byte() & 1 ? -1 : in.Int32()); break;
        }
    }
    delete c;
    delete b;
    delete a;
    if (atlas_unused)
        delete atlas;
    return 0;
}
