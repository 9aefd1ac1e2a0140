/*
 * A small software painter that works on float pixels whose colours are already multiplied by
 * their alpha. Shapes are functions giving the signed distance from a point to an edge, negative
 * inside, and paints are functions giving a colour for a point. The fill routine joins the two,
 * turning distance into edge coverage and blending the paint into the picture. A file-wide scale
 * lets the same drawing code fill larger or smaller pictures. Blurs, shadows, resizing, raised
 * lettering and repeatable noise work on the finished pixels or on masks.
 */
#include "tools/databuild/pictures/Paint.h"

#include <algorithm>
#include <cmath>

namespace {

float Clamp01(float v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

float Len(float x, float y)
{
    return std::sqrt(x * x + y * y);
}

}  // namespace

// Takes a plain colour and premultiplies it, the form that Blend, Mix and Blur expect.
Rgba ColF(float r, float g, float b, float alpha)
{
    return Rgba{r * alpha, g * alpha, b * alpha, alpha};
}

// rgb is 0xRRGGBB: 0xFF8000 at alpha 0.5 gives about (0.5, 0.25, 0, 0.5).
Rgba Col(int rgb, float alpha)
{
    return ColF(((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, alpha);
}

// Because the colours are premultiplied, a transparent end adds no tint of its own. t is not
// clamped here, so callers keep it within 0 to 1.
Rgba Mix(const Rgba& a, const Rgba& b, float t)
{
    return Rgba{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Positive t moves towards white, which at alpha c.a is c.a in each channel; negative t moves
// towards black, reached at -1. Alpha stays the same.
Rgba Shade(const Rgba& c, float t)
{
    if (t >= 0)
        return Rgba{c.r + (c.a - c.r) * t, c.g + (c.a - c.g) * t, c.b + (c.a - c.b) * t, c.a};
    const float k = 1 + t;
    return Rgba{c.r * k, c.g * k, c.b * k, c.a};
}

// A nearly transparent colour gives black, which avoids dividing by an alpha near zero.
void Unpremultiply(const Rgba& c, float* r, float* g, float* b)
{
    if (c.a <= 1e-6f) {
        *r = *g = *b = 0;
        return;
    }
    *r = Clamp01(c.r / c.a);
    *g = Clamp01(c.g / c.a);
    *b = Clamp01(c.b / c.a);
}

Image::Image(int width, int height, Rgba fill)
    : w(width), h(height), px(static_cast<size_t>(width) * height, fill)
{
}

// Bilinear lookup with pixel centres at half positions, so (0.5, 0.5) returns exactly the first
// pixel. Neighbours outside the picture count as the default colour, so values fade at the border.
Rgba Image::Sample(float x, float y) const
{
    x -= 0.5f;
    y -= 0.5f;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    auto get = [&](int xx, int yy) {
        if (xx < 0 || yy < 0 || xx >= w || yy >= h)
            return Rgba();
        return At(xx, yy);
    };
    return Mix(Mix(get(x0, y0), get(x0 + 1, y0), fx), Mix(get(x0, y0 + 1), get(x0 + 1, y0 + 1), fx), fy);
}

// Draws src over dst. Opaque white at coverage 0.25 over opaque black gives channels of 0.25 and
// alpha 0.25 + 0.75 = 1.
void Blend(Rgba& dst, const Rgba& src, float coverage)
{
    const float k = Clamp01(coverage);
    if (k <= 0)
        return;
    const float sa = src.a * k;
    const float inv = 1 - sa;
    dst.r = src.r * k + dst.r * inv;
    dst.g = src.g * k + dst.g * inv;
    dst.b = src.b * k + dst.b * inv;
    dst.a = sa + dst.a * inv;
}

Sdf SdfCircle(float cx, float cy, float r)
{
    return [=](float x, float y) { return Len(x - cx, y - cy) - r; };
}

// An estimate that is zero on the edge and close to the distance near it. With radii 4 and 2, the
// point 6 to the right of the centre has k0 = 1.5 and k1 = 0.375, giving 2. Both radii must be
// above zero.
Sdf SdfEllipse(float cx, float cy, float rx, float ry)
{
    return [=](float x, float y) {
        const float px = x - cx, py = y - cy;
        const float k0 = Len(px / rx, py / ry);
        const float k1 = Len(px / (rx * rx), py / (ry * ry));
        // At the centre k1 is zero and the division would fail, so the depth there is the smaller
        // radius.
        if (k1 < 1e-6f)
            return -std::min(rx, ry);
        return k0 * (k0 - 1) / k1;
    };
}

Sdf SdfRoundRect(float x0, float y0, float x1, float y1, float radius)
{
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // Half sizes of the inner box left after taking off the radius, which should not exceed half
    // the shorter side. A 10 by 6 box with radius 2 gives 3 and 1, and its centre measures -1 - 2
    // = -3, the distance to the nearest side.
    const float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
    return [=](float x, float y) {
        const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
        return Len(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}

Sdf SdfSegment(float ax, float ay, float bx, float by, float half_width)
{
    return [=](float x, float y) {
        const float pax = x - ax, pay = y - ay, bax = bx - ax, bay = by - ay;
        const float len2 = bax * bax + bay * bay;
        // The nearest point on the segment, held between the ends, which makes the ends round. A
        // segment of no length becomes a dot of radius half_width.
        const float t = len2 > 0 ? Clamp01((pax * bax + pay * bay) / len2) : 0;
        return Len(pax - bax * t, pay - bay * t) - half_width;
    };
}

// xy holds x, y pairs, and the last corner joins back to the first. Where edges cross, a point is
// inside if a ray from it meets an odd number of them.
Sdf SdfPolygon(std::vector<float> xy)
{
    return [xy](float x, float y) {
        const size_t n = xy.size() / 2;
        // With no corners this value is returned, which places every point far outside.
        float d = 1e30f;
        bool inside = false;
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
            const float ex = xj - xi, ey = yj - yi, wx = x - xi, wy = y - yi;
            const float len2 = ex * ex + ey * ey;
            const float t = len2 > 0 ? Clamp01((wx * ex + wy * ey) / len2) : 0;
            d = std::min(d, Len(wx - ex * t, wy - ey * t));
            // The first test fails for horizontal edges, so the division by yj - yi is never by
            // zero.
            if (((yi > y) != (yj > y)) && (x < (xj - xi) * (y - yi) / (yj - yi) + xi))
                inside = !inside;
        }
        return inside ? -d : d;
    };
}

Sdf SdfStar(float cx, float cy, float r_outer, float r_inner, int points, float rotation)
{
    std::vector<float> xy;
    for (int i = 0; i < points * 2; ++i) {
        // Taking off a quarter turn puts the first outer tip at the top, since y grows downwards.
        // Corners are half a point apart, 36 degrees for five points.
        const float a = rotation + static_cast<float>(M_PI) * i / points - static_cast<float>(M_PI) / 2;
        const float r = (i % 2) ? r_inner : r_outer;
        xy.push_back(cx + r * std::cos(a));
        xy.push_back(cy + r * std::sin(a));
    }
    return SdfPolygon(xy);
}

// Angles are in radians with a0 not above a1, and grow clockwise on screen because y grows
// downwards.
Sdf SdfArc(float cx, float cy, float r, float a0, float a1, float half_width)
{
    return [=](float x, float y) {
        const float px = x - cx, py = y - cy;
        // atan2 gives -pi to pi, while the sweep may start elsewhere. With a0 = 3, an angle of -3
        // becomes about 3.28 and can then be compared with a1.
        float a = std::atan2(py, px);
        // bring a into [a0, a0 + 2pi)
        while (a < a0)
            a += 2 * static_cast<float>(M_PI);
        while (a >= a0 + 2 * static_cast<float>(M_PI))
            a -= 2 * static_cast<float>(M_PI);
        if (a <= a1)
            return std::fabs(Len(px, py) - r) - half_width;
        // Outside the sweep the nearer end point counts, which gives round caps.
        const float e0 = Len(px - r * std::cos(a0), py - r * std::sin(a0));
        const float e1 = Len(px - r * std::cos(a1), py - r * std::sin(a1));
        return std::min(e0, e1) - half_width;
    };
}

Sdf SdfUnion(Sdf a, Sdf b)
{
    return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

// Negating b swaps its inside and outside. Near corners the maximum can be less than the true
// distance, so FillSdf may test more tiles but does not lose pixels through it.
Sdf SdfSubtract(Sdf a, Sdf b)
{
    return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

Sdf SdfIntersect(Sdf a, Sdf b)
{
    return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}

// A positive grow widens the shape by that many units on all sides, and a negative one shrinks it.
Sdf SdfOffset(Sdf a, float grow)
{
    return [=](float x, float y) { return a(x, y) - grow; };
}

namespace {
// Picture pixels per drawing unit. FillSdf applies it; DrawOver, Blur and the other pixel routines
// do not.
float g_scale = 1.0f;
}

// The scale holds for the life of the object, and the destructor restores the earlier one. Nested
// objects must therefore end in reverse order of creation, as local variables do.
PaintScale::PaintScale(float scale) : m_previous(g_scale)
{
    g_scale = scale;
}

PaintScale::~PaintScale()
{
    g_scale = m_previous;
}

// The box limits the work to part of the picture, in unscaled units. A negative bx1 or by1 stands
// for the picture's full width or height.
void FillSdf(Image& img, const Sdf& unscaled_shape, const Paint& unscaled_paint, int bx0, int by0, int bx1,
             int by1)
{
    Sdf shape = unscaled_shape;
    Paint paint = unscaled_paint;
    if (g_scale != 1.0f) {
        const float k = g_scale;
        // The distance is multiplied back by k because the edge tests below count in pixels. At
        // scale 2, a pixel whose point lies 2 units outside is 4 pixels outside. The wrapper
        // refers to the parameter, as referring to shape would make it call itself.
        shape = [&unscaled_shape, k](float x, float y) { return unscaled_shape(x / k, y / k) * k; };
        paint = [&unscaled_paint, k](float x, float y) { return unscaled_paint(x / k, y / k); };
        if (bx1 >= 0) {
            // Rounds outwards so that partly covered pixels at the border of the box are kept.
            bx0 = static_cast<int>(std::floor(bx0 * k)), by0 = static_cast<int>(std::floor(by0 * k));
            bx1 = static_cast<int>(std::ceil(bx1 * k)), by1 = static_cast<int>(std::ceil(by1 * k));
        }
    }
    if (bx1 < 0)
        bx1 = img.w;
    if (by1 < 0)
        by1 = img.h;
    bx0 = std::max(0, bx0);
    by0 = std::max(0, by0);
    bx1 = std::min(img.w, bx1);
    by1 = std::min(img.h, by1);
    // Tiles of 8 x 8 pixels whose centre lies well outside the shape are skipped.
    constexpr int kTile = 8;
    for (int ty = by0; ty < by1; ty += kTile)
        for (int tx = bx0; tx < bx1; tx += kTile) {
            const int tx1 = std::min(bx1, tx + kTile), ty1 = std::min(by1, ty + kTile);
            // From the centre of a tile its corners are at most about 5.7 pixels away, so a
            // distance above 8 leaves the whole tile more than 2 pixels outside.
            if (shape((tx + tx1) / 2.0f, (ty + ty1) / 2.0f) > kTile)
                continue;
            for (int y = ty; y < ty1; ++y)
                for (int x = tx; x < tx1; ++x) {
                    const float fx = x + 0.5f, fy = y + 0.5f;
                    const float d = shape(fx, fy);
                    if (d >= 1.0f)
                        continue;
                    // Stands only for pixels at least 1.5 inside, where it is 1; nearer the edge
                    // the sample count replaces it.
                    float cov = Clamp01(0.5f - d);
                    if (d > -1.5f && d < 1.5f) {
                        // Near the edge: 4x4 supersampling for thin and sharp features.
                        int inside = 0;
                        for (int sy = 0; sy < 4; ++sy)
                            for (int sx = 0; sx < 4; ++sx)
                                if (shape(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4) < 0)
                                    ++inside;
                        // Six of the 16 sample points inside give a coverage of 0.375.
                        cov = inside / 16.0f;
                    }
                    // The paint is asked once, at the pixel centre, even where the shape was
                    // sampled 16 times.
                    if (cov > 0)
                        Blend(img.At(x, y), paint(fx, fy), cov);
                }
        }
}

void FillSdf(Image& img, const Sdf& shape, const Rgba& colour)
{
    FillSdf(img, shape, Solid(colour));
}

// The line is centred on the edge: a width of 4 reaches 2 units to either side. The width follows
// the current PaintScale, since the new shape passes through FillSdf.
void StrokeSdf(Image& img, const Sdf& shape, float width, const Rgba& colour)
{
    const float hw = width / 2;
    FillSdf(
        img, [&](float x, float y) { return std::fabs(shape(x, y)) - hw; }, Solid(colour));
}

Paint Solid(const Rgba& c)
{
    return [c](float, float) { return c; };
}

Paint LinearGradient(float x0, float y0, const Rgba& c0, float x1, float y1, const Rgba& c1)
{
    const float dx = x1 - x0, dy = y1 - y0;
    // The lower limit avoids dividing by zero when both points coincide; the result is then c0
    // everywhere.
    const float len2 = std::max(1e-6f, dx * dx + dy * dy);
    return [=](float x, float y) { return Mix(c0, c1, Clamp01(((x - x0) * dx + (y - y0) * dy) / len2)); };
}

// Beyond r the outer colour continues. r must not be zero.
Paint RadialGradient(float cx, float cy, float r, const Rgba& inner, const Rgba& outer)
{
    return [=](float x, float y) { return Mix(inner, outer, Clamp01(Len(x - cx, y - cy) / r)); };
}

void PaintSphere(Image& img, float cx, float cy, float r, const Rgba& base, const SphereLook& look)
{
    // Light from the upper left and towards the viewer.
    float lx = -0.5f, ly = -0.62f, lz = 0.6f;
    float ll = std::sqrt(lx * lx + ly * ly + lz * lz);
    lx /= ll, ly /= ll, lz /= ll;
    // The direction halfway between the light and the viewer, who looks along z. The highlight is
    // brightest where the surface faces it.
    float hx = lx, hy = ly, hz = lz + 1;
    float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
    hx /= hl, hy /= hl, hz /= hl;
    float br, bg, bb;
    // Lighting works on the plain colour; ColF multiplies the alpha back in at the end.
    Unpremultiply(base, &br, &bg, &bb);
    const Sdf circle = SdfCircle(cx, cy, r);
    const Paint paint = [&](float x, float y) {
        float nx = (x - cx) / r, ny = (y - cy) / r;
        const float d2 = nx * nx + ny * ny;
        // Edge pixels can be partly covered while their centre lies outside the circle. They are
        // pulled back to the rim, where nz is 0.
        if (d2 > 1) {
            const float k = 1 / std::sqrt(d2);
            nx *= k, ny *= k;
        }
        const float nz = std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny));
        const float diff = std::max(0.0f, nx * lx + ny * ly + nz * lz);
        const float shine = std::pow(std::max(0.0f, nx * hx + ny * hy + nz * hz), look.shininess) *
                            look.specular;
        // Strongest at the rim, where nz nears 0, and absent from the upper part, where ny is
        // below -0.3.
        const float rim = std::pow(1 - nz, 3.0f) * look.rim * std::max(0.0f, ny + 0.3f);  // bounce light below
        float k = look.ambient + look.diffuse * diff;
        float rr = br * k + rim * br + shine, gg = bg * k + rim * bg + shine, b2 = bb * k + rim * bb + shine;
        if (look.outline > 0) {
            // Rises from 0 at 1.6 units inside the edge to 1 at the edge. With r = 20, a point
            // 19.2 from the centre gives 0.5.
            const float edge = Clamp01((std::sqrt(d2) * r - (r - 1.6f)) / 1.6f);
            const float o = 1 - look.outline * edge;
            rr *= o, gg *= o, b2 *= o;
        }
        return ColF(Clamp01(rr), Clamp01(gg), Clamp01(b2), base.a);
    };
    FillSdf(img, circle, paint, static_cast<int>(cx - r - 2), static_cast<int>(cy - r - 2),
            static_cast<int>(cx + r + 3), static_cast<int>(cy + r + 3));
}

// A white ellipse, up and to the left of the centre, that fades downwards. Its alpha is strength
// at the top, about 0.29 of that halfway down and 0.05 of it at the bottom.
void PaintGloss(Image& img, float cx, float cy, float r, float strength)
{
    const float gx = cx - r * 0.32f, gy = cy - r * 0.45f;
    const float rx = r * 0.52f, ry = r * 0.3f;
    const Sdf e = SdfEllipse(gx, gy, rx, ry);
    FillSdf(img, e, [&](float, float y) {
        const float t = Clamp01((y - (gy - ry)) / (2 * ry));
        return ColF(1, 1, 1, strength * (1 - t) * (1 - t) * 0.95f + 0.05f * strength);
    });
}

namespace {

// Averages 2 * r + 1 pixels around each one with a running sum, so the time does not depend on r.
// A stride of 1 walks along a row, and a stride of the picture width down a column.
void BoxBlurLine(Rgba* p, int n, int stride, int r, std::vector<Rgba>& tmp)
{
    if (r <= 0 || n <= 0)
        return;
    // The line is copied because p is overwritten while the old values are still needed. The
    // caller passes the same buffer for each line to save allocations.
    tmp.resize(n);
    for (int i = 0; i < n; ++i)
        tmp[i] = p[static_cast<size_t>(i) * stride];
    Rgba acc;
    // The divisor is the same at the ends of the line, where missing pixels count as nothing, so
    // borders fade out.
    const float norm = 1.0f / (2 * r + 1);
    auto get = [&](int i) { return (i < 0 || i >= n) ? Rgba() : tmp[i]; };
    for (int i = -r; i <= r; ++i) {
        const Rgba v = get(i);
        acc.r += v.r, acc.g += v.g, acc.b += v.b, acc.a += v.a;
    }
    for (int i = 0; i < n; ++i) {
        p[static_cast<size_t>(i) * stride] = Rgba{acc.r * norm, acc.g * norm, acc.b * norm, acc.a * norm};
        // With r = 1, stepping from pixel 4 to 5 adds pixel 6 and drops pixel 3.
        const Rgba add = get(i + r + 1), sub = get(i - r);
        acc.r += add.r - sub.r, acc.g += add.g - sub.g, acc.b += add.b - sub.b, acc.a += add.a - sub.a;
    }
}

}  // namespace

void Blur(Image& img, float radius)
{
    // Three box passes come close to a Gaussian blur. A radius of 5 gives r = 3, so boxes 7 pixels
    // wide; below about 0.85 the picture is left alone.
    const int r = std::max(0, static_cast<int>(std::lround(radius / 1.7f)));
    if (r == 0)
        return;
    std::vector<Rgba> tmp;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < img.h; ++y)
            BoxBlurLine(&img.At(0, y), img.w, 1, r, tmp);
        for (int x = 0; x < img.w; ++x)
            BoxBlurLine(&img.At(x, 0), img.h, img.w, r, tmp);
    }
}

// The result has the size of img, so a shadow reaching past its border is cut off and img needs
// enough empty margin. Offsets are rounded to whole pixels.
Image WithShadow(const Image& img, float dx, float dy, float radius, float darkness, int rgb)
{
    Image shadow(img.w, img.h);
    const Rgba c = Col(rgb);
    const int ix = static_cast<int>(std::lround(dx)), iy = static_cast<int>(std::lround(dy));
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            const int sx = x - ix, sy = y - iy;
            if (sx < 0 || sy < 0 || sx >= img.w || sy >= img.h)
                continue;
            const float a = img.At(sx, sy).a * darkness;
            shadow.At(x, y) = Rgba{c.r * a, c.g * a, c.b * a, a};
        }
    Blur(shadow, radius);
    // Comes after the blur so that the picture itself stays sharp.
    DrawOver(shadow, img, 0, 0);
    return shadow;
}

// x and y may be negative; whatever falls outside dst is skipped. opacity scales the alpha of src
// as a coverage.
void DrawOver(Image& dst, const Image& src, int x, int y, float opacity)
{
    for (int sy = 0; sy < src.h; ++sy) {
        const int ty = y + sy;
        if (ty < 0 || ty >= dst.h)
            continue;
        for (int sx = 0; sx < src.w; ++sx) {
            const int tx = x + sx;
            if (tx < 0 || tx >= dst.w)
                continue;
            Blend(dst.At(tx, ty), src.At(sx, sy), opacity);
        }
    }
}

void Fade(Image& img, float opacity)
{
    // The colour channels must shrink along with alpha, since they are premultiplied.
    for (Rgba& p : img.px)
        p = Rgba{p.r * opacity, p.g * opacity, p.b * opacity, p.a * opacity};
}

Image Resize(const Image& src, int w, int h)
{
    Image out(w, h);
    const float sx = static_cast<float>(src.w) / w, sy = static_cast<float>(src.h) / h;
    // Interpolates only if neither direction shrinks. If one does, both use the area average
    // below, since Sample reads just four pixels and would skip others. w and h must be above
    // zero.
    if (sx <= 1 && sy <= 1) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out.At(x, y) = src.Sample((x + 0.5f) * sx, (y + 0.5f) * sy);
        return out;
    }
    for (int y = 0; y < h; ++y) {
        const float y0 = y * sy, y1 = (y + 1) * sy;
        for (int x = 0; x < w; ++x) {
            const float x0 = x * sx, x1 = (x + 1) * sx;
            Rgba acc;
            float wsum = 0;
            for (int yy = static_cast<int>(y0); yy < std::min(src.h, static_cast<int>(std::ceil(y1))); ++yy) {
                // The part of the source row that lies inside this output pixel. Going from 3 to 2
                // pixels, the first output covers 0 to 1.5, so source pixel 0 weighs 1 and pixel 1
                // weighs 0.5.
                const float wy = std::min(y1, yy + 1.0f) - std::max(y0, static_cast<float>(yy));
                for (int xx = static_cast<int>(x0); xx < std::min(src.w, static_cast<int>(std::ceil(x1)));
                     ++xx) {
                    const float wx = std::min(x1, xx + 1.0f) - std::max(x0, static_cast<float>(xx));
                    const float wgt = wx * wy;
                    const Rgba& p = src.At(xx, yy);
                    acc.r += p.r * wgt, acc.g += p.g * wgt, acc.b += p.b * wgt, acc.a += p.a * wgt;
                    wsum += wgt;
                }
            }
            // Dividing by the weight actually collected keeps the brightness right when rounding
            // trims the span at the border.
            if (wsum > 0)
                acc = Rgba{acc.r / wsum, acc.g / wsum, acc.b / wsum, acc.a / wsum};
            out.At(x, y) = acc;
        }
    }
    return out;
}

// Treats the blurred mask as a height map and lights its slopes, so flat letters look raised. mask
// needs w * h values from 0 to 1.
Image Bubbleize(const std::vector<float>& mask, int w, int h, const Rgba& base, float softness)
{
    Image height(w, h);
    // Only alpha carries the height, which lets Blur be used unchanged.
    for (int i = 0; i < w * h; ++i)
        height.px[i] = Rgba{0, 0, 0, mask[i]};
    Blur(height, softness);
    float lx = -0.45f, ly = -0.65f, lz = 0.62f;
    const float ll = std::sqrt(lx * lx + ly * ly + lz * lz);
    lx /= ll, ly /= ll, lz /= ll;
    float hx = lx, hy = ly, hz = lz + 1;
    const float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
    hx /= hl, hy /= hl, hz /= hl;
    float br, bg, bb;
    Unpremultiply(base, &br, &bg, &bb);
    Image out(w, h);
    auto hgt = [&](int x, int y) {
        // Repeats the border pixels, so the neighbour lookups below stay inside the picture.
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return height.At(x, y).a;
    };
    const float bump = 2.2f * softness;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float a = mask[static_cast<size_t>(y) * w + x];
            // The blur spreads height beyond the letters, but nothing is painted there. The sharp
            // mask also sets the alpha, so edges keep their shape.
            if (a <= 0)
                continue;
            // The surface normal points downhill, from the height difference across the pixel in
            // each direction. A larger bump tilts it further, and bump grows with softness.
            float nx = -(hgt(x + 1, y) - hgt(x - 1, y)) * bump, ny = -(hgt(x, y + 1) - hgt(x, y - 1)) * bump,
                  nz = 1;
            const float nl = std::sqrt(nx * nx + ny * ny + nz * nz);
            nx /= nl, ny /= nl, nz /= nl;
            const float diff = std::max(0.0f, nx * lx + ny * ly + nz * lz);
            const float shine = std::pow(std::max(0.0f, nx * hx + ny * hy + nz * hz), 24.0f) * 0.75f;
            const float depth = hgt(x, y);
            const float k = 0.45f + 0.6f * diff + 0.15f * depth;
            out.At(x, y) = ColF(Clamp01(br * k + shine), Clamp01(bg * k + shine), Clamp01(bb * k + shine),
                                a * base.a);
        }
    return out;
}

// A repeatable value from 0 up to but not including 1 for each grid point and seed. Unsigned
// arithmetic makes overflow wrap in a defined way, negative coordinates included.
float Hash2(int x, int y, int seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // 24 bits fit a float exactly, so rounding cannot bring the result up to 1.
    return (h & 0xFFFFFF) / 16777216.0f;
}

// Blends the hashes of the four surrounding grid points; at whole coordinates it returns that
// point's own hash. floor keeps the cells even across zero, where a plain cast would make fx
// negative.
float ValueNoise(float x, float y, int seed)
{
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - x0, fy = y - y0;
    // Flattens the slope at grid points so that no creases show between cells: 0.25 becomes about
    // 0.16, while 0, 0.5 and 1 stay put.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    const float a = Hash2(x0, y0, seed), b = Hash2(x0 + 1, y0, seed), c = Hash2(x0, y0 + 1, seed),
                d = Hash2(x0 + 1, y0 + 1, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}
