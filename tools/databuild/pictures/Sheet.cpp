/*
 * Loads clip files back from disk and paints their frames onto one captioned picture, so the
 * stored result can be checked by eye. WriteSheet first turns each clip into a block of plain
 * images with a measured width and height. One layout routine then runs over the blocks twice,
 * first to find the sheet's height and then to draw. Last, the pixels are flattened to RGB bytes
 * and passed to WriteImageFile. A clip that fails to load ends the run before any picture is
 * written.
 */
#include "tools/databuild/pictures/Sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/OBitmap.h"
#include "engine/OClip.h"
#include "tools/databuild/pictures/Pictures.h"
#include "tools/databuild/pictures/ImageFile.h"

namespace {

constexpr int kSheetWidth = 1800;
constexpr int kMargin = 8;
// Caption size. At 10 to 12 pixels the face's "_" lies below the line's descent, and the text
// renderer cuts it off ("1_s.clp" read "1 s.clp"); from 13 pixels on it is inside the line.
constexpr int kCaptionPx = 13;

// One loaded frame as the program draws it: alpha from its mask, or holes where its key matches.
Image FrameImage(const OBitmap* b)
{
    // The mask is stored bottom row first and holds transparency, hence the flipped row and the
    // inversion: 255 gives alpha 0, and 0 gives alpha 1. When a mask exists the colour key is
    // ignored, and a negative key means no key.
    const int w = b->GetWidth(), h = b->GetHeight();
    Image img(w, h);
    const uint8_t* mask = b->GetAlphaMask();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int rgb = b->GetPixel(x, y);
            float a = 1;
            if (mask)
                a = 1 - mask[(h - 1 - y) * w + x] / 255.0f;
            else if (b->m_color_key >= 0 && rgb == b->m_color_key)
                a = 0;
            img.At(x, y) = Col(rgb, a);
        }
    return img;
}

void Checker(Image& img, int x0, int y0, int w, int h)
{
    // The bounds are clamped to the image, but the 6-pixel squares count from x0, y0, so the
    // pattern starts alike under each frame.
    for (int y = std::max(0, y0); y < std::min(img.h, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(img.w, x0 + w); ++x)
            img.At(x, y) = (((x - x0) / 6 + (y - y0) / 6) % 2) ? Col(0x9A9AA6) : Col(0x6E6E7A);
}

struct Row {
    std::string caption;
    std::vector<std::vector<Image>> groups;
};

}  // namespace

bool WriteSheet(const std::string& dir, const std::vector<std::string>& clips, const std::string& image_path)
{
    // Each clip is a block: its file name, then one line of frames per group. Blocks flow left to
    // right and wrap at the sheet's width.
    struct Block {
        std::string caption;
        std::vector<std::vector<Image>> groups;
        int w = 0, h = 0;
    };
    std::vector<Block> blocks;
    for (const std::string& path : clips) {
        Block b;
        // Drops the leading folder. Without a slash, find gives npos, and npos + 1 wraps to 0,
        // which keeps the whole path.
        b.caption = path.substr(path.find('/') + 1);
        OClip clip(nullptr);
        if (!clip.LoadFromFile((dir + "/" + path).c_str())) {
            std::fprintf(stderr, "cannot read back %s\n", path.c_str());
            return false;
        }
        // These pointers are borrowed from clip, which dies at the end of this pass, so the block
        // keeps converted Images instead.
        std::vector<std::vector<const OBitmap*>> lines;
        if (clip.m_groups.empty()) {
            lines.emplace_back(clip.m_frames.begin(), clip.m_frames.end());
        } else {
            bool singles = true;
            for (const OClip* g : clip.m_groups)
                singles = singles && g->m_frames.size() == 1;
            if (singles)  // one frame per group: show the groups side by side
                lines.emplace_back();
            for (const OClip* g : clip.m_groups) {
                if (!singles)
                    lines.emplace_back();
                lines.back().insert(lines.back().end(), g->m_frames.begin(), g->m_frames.end());
            }
        }
        const bool half = clip.m_width > 420;
        if (half)
            b.caption += " (half size)";
        // Measured after the suffix is added, so that the block is wide enough for the full
        // caption.
        int tw, th;
        TextMask(b.caption, kCaptionPx, false, &tw, &th);
        b.w = tw;
        b.h = th + 2;
        for (const auto& line : lines) {
            std::vector<Image> frames;
            int lw = 0, lh = 0;
            for (const OBitmap* f : line) {
                Image im = FrameImage(f);
                if (half)
                    im = Resize(im, im.w / 2, im.h / 2);
                // The usable width is 1784. Frames 200 wide take 202 each, so eight fill 1616 and
                // the ninth starts a new line. The empty check lets an overwide frame stand alone
                // without pushing an empty group before it.
                if (lw + im.w + 2 > kSheetWidth - 2 * kMargin && !frames.empty()) {  // wrap a long line
                    b.w = std::max(b.w, lw);
                    b.h += lh + 2;
                    b.groups.push_back(frames);
                    frames.clear();
                    lw = lh = 0;
                }
                lw += im.w + 2;
                lh = std::max(lh, im.h);
                frames.push_back(im);
            }
            b.w = std::max(b.w, lw);
            b.h += lh + 2;
            b.groups.push_back(frames);
        }
        blocks.push_back(b);
    }
    // With a null sheet this only measures. Both passes must take the same steps, or drawing would
    // run past the height found first.
    auto layout = [&](Image* sheet) {
        int x = kMargin, y = kMargin, row_h = 0;
        for (const Block& b : blocks) {
            if (x + b.w + kMargin > kSheetWidth) {
                x = kMargin;
                y += row_h + 10;
                row_h = 0;
            }
            if (sheet) {
                int tw, th;
                std::vector<float> m = TextMask(b.caption, kCaptionPx, false, &tw, &th);
                for (int yy = 0; yy < th; ++yy)
                    for (int xx = 0; xx < tw; ++xx)
                        Blend(sheet->At(x + xx, y + yy), Col(0xFFFFFF), m[static_cast<size_t>(yy) * tw + xx]);
                // These steps mirror the sums behind b.h: caption height plus 2, then each line's
                // tallest frame plus 2.
                int gy = y + th + 2;
                for (const auto& g : b.groups) {
                    int gx = x, lh = 0;
                    for (const Image& f : g) {
                        Checker(*sheet, gx, gy, f.w, f.h);
                        DrawOver(*sheet, f, gx, gy);
                        gx += f.w + 2;
                        lh = std::max(lh, f.h);
                    }
                    gy += lh + 2;
                }
            }
            x += b.w + 14;
            row_h = std::max(row_h, b.h);
        }
        // row_h still holds the last row here, which no wrap has added to y.
        return y + row_h + kMargin;
    };
    const int height = layout(nullptr);
    Image sheet(kSheetWidth, height, Col(0x2A2A36));
    layout(&sheet);
    std::vector<uint8_t> rgb(static_cast<size_t>(sheet.w) * sheet.h * 3);
    for (size_t i = 0; i < sheet.px.size(); ++i) {
        float r, g, b;
        Unpremultiply(sheet.px[i], &r, &g, &b);
        rgb[i * 3] = static_cast<uint8_t>(std::lround(r * 255));
        rgb[i * 3 + 1] = static_cast<uint8_t>(std::lround(g * 255));
        rgb[i * 3 + 2] = static_cast<uint8_t>(std::lround(b * 255));
    }
    return WriteImageFile(image_path, sheet.w, sheet.h, rgb);
}
