// OBitmap's JPEG loaders: decoded rows go straight into the bitmap's section.
#include "engine/JpegDecoder.h"
#include "engine/OBitmap.h"

namespace {

JpegTarget TargetFor(OBitmap* bitmap, DibSection* atlas)
{
    JpegTarget target;
    target.begin = [bitmap, atlas](int width, int height) {
        // A bitmap already of the picture's size (a clip picture placed in its atlas) is decoded in place.
        if (bitmap->HasPixels() && bitmap->GetWidth() == width && bitmap->GetHeight() == height)
            return true;
        return bitmap->Create(width, height, -1, atlas);
    };
    target.row = [bitmap](int y, const uint8_t* rgb) {
        uint8_t* dst = bitmap->GetRow(y);
        if (!dst)
            return;
        const int width = bitmap->GetWidth();
        for (int x = 0; x < width; ++x) {
            dst[x * 3] = rgb[x * 3 + 2];
            dst[x * 3 + 1] = rgb[x * 3 + 1];
            dst[x * 3 + 2] = rgb[x * 3];
        }
    };
    return target;
}

}  // namespace

bool OBitmap::LoadJpegFile(const char* path, DibSection* atlas)
{
    return DecodeJpegFile(path, TargetFor(this, atlas));
}

bool OBitmap::LoadJpegMemory(const void* data, int size, DibSection* atlas, bool refuse_damaged)
{
    JpegTarget target = TargetFor(this, atlas);
    target.refuse_damaged = refuse_damaged;
    return DecodeJpegMemory(data, size, target);
}
