/*
 * Paints bonus balls, burst shards, firework sparks, sight dots and the bomb's fuse, and hands
 * them to the clip list as plans. Bonus balls depend on a phase t and the small effects on a frame
 * number, so still and animated bonus clips share one routine, with t = 0 as the still. Shapes are
 * signed distances, negative inside, filled from back to front, so the order of fills decides what
 * covers what. Score emblems take a longer path: TextMask gives coverage, Edt turns it into
 * distances, and TextSdf wraps them as a shape. Ball geometry assumes a centre near (23, 23).
 */
#include <cmath>
#include <cstdio>
#include <memory>

#include "tools/databuild/pictures/Pictures.h"

namespace {

const float kPi = static_cast<float>(M_PI);
const Rgba kInk = Col(0x1C0E22);
// The kinds that are drawn once per colour. Kinds 3 and 6, the fireball and the stone, have no
// colour and are added separately.
const int kKinds[] = {1, 2, 4, 5, 7, 8, 10, 13};

// White emblem with a dark edge, so it reads on every ball colour.
void Emblem(Image& img, const Sdf& shape, float glow = 0)
{
    // The glow is widest and goes down first, so the dark edge and the white shape cover its
    // middle. At full glow it reaches 4.5 beyond the shape.
    if (glow > 0)
        FillSdf(img, SdfOffset(shape, 2.5f + glow * 2), Col(0xFFFFFF, 0.25f + 0.35f * glow));
    FillSdf(img, SdfOffset(shape, 1.1f), Col(0x1C0E22, 0.8f));
    FillSdf(img, shape, Col(0xFFFFFF));
}

Image PlainSphere(int rgb, float r = 21.6f)
{
    Image img(kBallSize, kBallSize);
    SphereLook look;
    look.outline = 0.45f;
    PaintSphere(img, 23, 23, r, Col(rgb), look);
    PaintGloss(img, 23, 23, r, 0.7f);
    return img;
}

// Squared distances to the nearest set cell along one line (Felzenszwalb and Huttenlocher).
void Edt1d(const std::vector<float>& f, std::vector<float>& d, int n)
{
    // Each cell q carries a parabola of height f[q], and the result is their lower envelope. v
    // lists the cells whose parabolas form it, and the one at v[k] is lowest between z[k] and z[k
    // + 1]. n must be at least 1.
    std::vector<int> v(n);
    std::vector<float> z(n + 1);
    int k = 0;
    v[0] = 0;
    z[0] = -1e20f, z[1] = 1e20f;
    for (int q = 1; q < n; ++q) {
        float s;
        while (true) {
            // The place where the parabolas of q and v[k] cross. For cells 0 and 4, both with f =
            // 0, it is 16 / 8 = 2, the midpoint.
            s = ((f[q] + q * q) - (f[v[k]] + v[k] * v[k])) / (2.0f * q - 2.0f * v[k]);
            if (s > z[k] || k == 0)
                break;
            // The new parabola wins before the range of the last one even starts, so that one is
            // dropped and the one before it is tried.
            --k;
        }
        // Reached with k at 0, since the loop otherwise ends with s above z[k]. The new parabola
        // then replaces the first.
        if (s <= z[k]) {
            v[k] = q;
            z[k + 1] = 1e20f;
            continue;
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = 1e20f;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        // k moves forward along with q, which keeps the pass linear. The closing boundary of 1e20
        // stops it at the last parabola.
        while (z[k + 1] < q)
            ++k;
        d[q] = (q - v[k]) * (q - v[k]) + f[v[k]];
    }
}

// Gives the distance from each cell to the nearest set one. Columns are done first and rows
// second, and the root is left to the end because the row pass needs squares. For a set cell 3
// columns and 4 rows away, the column pass leaves 16, the row pass makes it 25, and the result is
// 5.
std::vector<float> Edt(const std::vector<bool>& set, int w, int h)
{
    std::vector<float> g(static_cast<size_t>(w) * h);
    // 1e20 stands for no set cell yet. If the whole grid has none, the results come out near 1e10.
    for (size_t i = 0; i < g.size(); ++i)
        g[i] = set[i] ? 0 : 1e20f;
    std::vector<float> f(std::max(w, h)), d(std::max(w, h));
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y)
            f[y] = g[static_cast<size_t>(y) * w + x];
        Edt1d(f, d, h);
        for (int y = 0; y < h; ++y)
            g[static_cast<size_t>(y) * w + x] = d[y];
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            f[x] = g[static_cast<size_t>(y) * w + x];
        Edt1d(f, d, w);
        for (int x = 0; x < w; ++x)
            g[static_cast<size_t>(y) * w + x] = std::sqrt(d[x]);
    }
    return g;
}

// Signed distance of a text line drawn four times larger, centred on (cx, cy).
Sdf TextSdf(const std::string& text, int size, float cx, float cy)
{
    constexpr int kScale = 4;
    int w, h;
    std::vector<float> mask = TextMask(text, size * kScale, true, &w, &h);
    // A margin of 8 picture units on each side, room enough for the widest glow of Emblem, 4.5.
    const int pad = 8 * kScale;
    const int W = w + 2 * pad, H = h + 2 * pad;
    std::vector<bool> in(static_cast<size_t>(W) * H, false), out(static_cast<size_t>(W) * H, true);
    // The box of inked cells starts inside out, so the first inked cell sets all four sides.
    int x0 = W, x1 = -1, y0 = H, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (mask[static_cast<size_t>(y) * w + x] >= 0.5f) {
                const size_t i = static_cast<size_t>(y + pad) * W + x + pad;
                in[i] = true, out[i] = false;
                x0 = std::min(x0, x + pad), x1 = std::max(x1, x + pad), y0 = std::min(y0, y + pad),
                y1 = std::max(y1, y + pad);
            }
    // The two grids are complements, so one of the distances is zero in any cell once both kinds
    // of cell exist.
    const std::vector<float> d_out = Edt(in, W, H), d_in = Edt(out, W, H);
    auto field = std::make_shared<std::vector<float>>(d_out.size());
    // Positive outside the letters and negative inside, in picture units: a cell 8 away from the
    // ink gets 2. For an empty mask the field is huge and positive, so no emblem appears.
    for (size_t i = 0; i < d_out.size(); ++i)
        (*field)[i] = (d_out[i] - d_in[i]) / kScale;
    // Centres the inked cells and not the text surface, whose blank borders would push it off. Ink
    // from cell 40 to 79 has its middle at 120 / 8 = 15, so with cx = 23 the grid starts at 8.
    const float ox = cx - (x0 + x1 + 1) / (2.0f * kScale), oy = cy - (y0 + y1 + 1) / (2.0f * kScale);
    // The shared pointer is captured by value, so the field outlives this call and copies of the
    // shape share it. Points off the grid get 8, the width of the margin.
    return [=](float x, float y) {
        const int ix = static_cast<int>(std::floor((x - ox) * kScale)),
                  iy = static_cast<int>(std::floor((y - oy) * kScale));
        if (ix < 0 || iy < 0 || ix >= W || iy >= H)
            return 8.0f;
        return (*field)[static_cast<size_t>(iy) * W + ix];
    };
}

// A bonus ball of a kind and colour in one animation phase t (0 .. 1; the still picture is t = 0).
Image DrawBonus(int kind, int colour, float t)
{
    // Rises from 0 at t = 0 to 1 at t = 0.5 and falls back, so the still picture has no glow or
    // swelling.
    const float pulse = std::sin(t * kPi);
    const int rgb = BallRgb(colour);
    switch (kind) {
    case 1: {  // sight: a reticle
        Image img = PlainSphere(rgb);
        // A quarter turn over the whole phase, after which a four-armed cross looks as it did at
        // the start.
        const float a = t * kPi / 2;
        Sdf s = SdfArc(23, 23, 9.5f + pulse * 1.5f, 0, 2 * kPi - 0.01f, 1.6f);
        for (int i = 0; i < 4; ++i) {
            const float ang = a + i * kPi / 2;
            s = SdfUnion(s, SdfSegment(23 + std::cos(ang) * 5, 23 + std::sin(ang) * 5, 23 + std::cos(ang) * 15,
                                       23 + std::sin(ang) * 15, 1.4f));
        }
        s = SdfUnion(s, SdfCircle(23, 23, 1.8f));
        Emblem(img, s, pulse);
        return img;
    }
    case 2: {  // joker: a star in a ring of all six colours
        Image img = PlainSphere(rgb);
        // A fifth of a turn brings the five-pointed star back onto itself; the ring turns twice as
        // far.
        const float spin = t * 2 * kPi / 5;
        for (int i = 0; i < 6; ++i) {
            // Each colour takes a sixth of the ring, starting at the top, less a gap of 0.12
            // radians.
            const float a0 = -kPi / 2 + spin * 2 + i * kPi / 3, a1 = a0 + kPi / 3 - 0.12f;
            FillSdf(img, SdfArc(23, 23, 15.5f, a0, a1, 2.6f), Col(BallRgb(i)));
        }
        Emblem(img, SdfStar(23, 23.5f, 10 + pulse * 2, 4.4f + pulse, 5, spin), pulse);
        return img;
    }
    case 4: {  // bomb: a dark shell with a coloured band and a fuse cap at the upper right
        // The bomb ignores t and looks the same in any phase.
        Image img(kBallSize, kBallSize);
        SphereLook look;
        look.outline = 0.4f;
        look.specular = 0.6f;
        PaintSphere(img, 23, 24, 20.5f, Mix(Col(rgb), Col(0x202028), 0.55f), look);
        // The band spans the full width and is cut to the shell's circle. It goes on before the
        // gloss, which then shines over it.
        FillSdf(img, SdfIntersect(SdfCircle(23, 24, 20.5f), SdfRoundRect(0, 20, 46, 28, 0)),
                LinearGradient(0, 20, Shade(Col(rgb), 0.25f), 0, 28, Shade(Col(rgb), -0.35f)));
        PaintGloss(img, 23, 24, 20.5f, 0.6f);
        FillSdf(img, SdfRoundRect(32, 3, 41, 11, 2),
                LinearGradient(32, 0, Col(0xD8D8E0), 41, 0, Col(0x6A6A78)));
        StrokeSdf(img, SdfRoundRect(32, 3, 41, 11, 2), 1, Col(0x1C0E22, 0.8f));
        return img;
    }
    case 5: {  // painter: a brush with a drop of fresh paint
        Image img = PlainSphere(rgb);
        const float sway = std::sin(t * 2 * kPi) * 0.25f;
        // The negative angle lifts the handle to the upper right, as y grows downwards. Without
        // sway, u = 14 lands near (32.8, 13.0). The sway turns the whole brush about (23, 23) by
        // up to 0.25 radians either way.
        const float ca = std::cos(-0.8f + sway), sa = std::sin(-0.8f + sway);
        auto P = [&](float u, float v, float* x, float* y) {  // brush frame: u along the handle
            *x = 23 + u * ca - v * sa;
            *y = 23 + u * sa + v * ca;
        };
        float ax, ay, bx, by;
        P(-4, 0, &ax, &ay);
        P(14, 0, &bx, &by);
        Emblem(img, SdfSegment(ax, ay, bx, by, 2.2f));
        float fx0, fy0, fx1, fy1;
        P(-9, 0, &fx0, &fy0);
        P(-4, 0, &fx1, &fy1);
        FillSdf(img, SdfSegment(fx0, fy0, fx1, fy1, 3.2f), Col(0xB8B8C8));
        float tx, ty;
        P(-15, 0, &tx, &ty);
        const Sdf tip = SdfUnion(SdfSegment(fx0, fy0, tx, ty, 2.6f), SdfCircle(tx, ty, 2.8f));
        FillSdf(img, SdfOffset(tip, 1), kInk);
        // The paint is three places further on in the colour table, so it contrasts with the ball:
        // red, 0, gets green, 3.
        FillSdf(img, tip, Col(BallRgb((colour + 3) % kColourCount)));
        // The drop sinks by 3 at the height of the pulse and returns.
        FillSdf(img, SdfCircle(tx + 2, ty + 5 + pulse * 3, 2.2f), Col(BallRgb((colour + 3) % kColourCount)));
        return img;
    }
    case 7:
    case 8: {  // double and quadruple score
        Image img = PlainSphere(rgb);
        // The text size goes from 19 to 24, the rounded value of 23.75. Each whole size is
        // rendered anew, so the letters stay crisp.
        const float s = 1 + 0.25f * pulse;
        Emblem(img, TextSdf(kind == 7 ? "x2" : "x4", static_cast<int>(std::lround(19 * s)), 23, 24), pulse);
        return img;
    }
    case 10: {  // lonely-ball blast: a single dot with rays
        Image img = PlainSphere(rgb);
        Sdf s = SdfCircle(23, 23, 4.2f);
        const float len = 12 + pulse * 4;
        for (int i = 0; i < 8; ++i) {
            // Eight rays 45 degrees apart, offset by half a step so that none points straight up
            // or sideways. They grow outwards from 7.5 while their inner ends stay fixed.
            const float a = i * kPi / 4 + kPi / 8;
            s = SdfUnion(s, SdfSegment(23 + std::cos(a) * 7.5f, 23 + std::sin(a) * 7.5f, 23 + std::cos(a) * len,
                                       23 + std::sin(a) * len, 1.3f));
        }
        Emblem(img, s, pulse);
        return img;
    }
    case 13: {  // colour blast: a lightning bolt
        Image img = PlainSphere(rgb);
        const float k = 1 + 0.15f * pulse;
        std::vector<float> bolt = {27, 8, 15, 25, 22, 25, 18, 38, 31, 19, 24, 19, 29, 8};
        for (size_t i = 0; i < bolt.size(); i += 2) {
            // Corners are x, y pairs scaled about the ball's centre: at k = 1.15, (27, 8) moves to
            // (27.6, 5.75).
            bolt[i] = 23 + (bolt[i] - 23) * k;
            bolt[i + 1] = 23 + (bolt[i + 1] - 23) * k;
        }
        Emblem(img, SdfPolygon(bolt), pulse);
        return img;
    }
    default: return PlainSphere(rgb);
    }
}

Image DrawFireball(float t)
{
    Image img(kBallSize, kBallSize);
    // Flames: a noisy radial shape, yellow in the middle, red at the tips.
    const float phase = t * 6;
    FillSdf(
        img,
        [&](float x, float y) {
        const float dx = x - 23, dy = y - 24;
        const float a = std::atan2(dy, dx);
        // 1 straight up and 0 over the lower half, so the flames reach 3.5 further at the top.
        const float up = std::max(0.0f, -std::sin(a));
        const float wob = ValueNoise(a * 2.2f + 10, phase, 7) * 4 + up * 3.5f;
        // Distance to the centre less a radius that varies with the angle. This is no exact
        // distance away from the edge, but its sign is right for filling.
        return std::sqrt(dx * dx + dy * dy) - (16.5f + wob);
        },
        RadialGradient(23, 25, 22, Col(0xFFF2A0), Col(0xE02A08)));
    SphereLook look;
    look.outline = 0.2f;
    look.ambient = 0.65f;
    // The core is painted over the flames and leaves just their outer ring in sight.
    PaintSphere(img, 23, 24, 14.5f, Col(0xFF9A1A), look);
    FillSdf(img, SdfCircle(23, 25, 8 + std::sin(t * kPi) * 1.5f),
            RadialGradient(23, 25, 9, Col(0xFFFBD0, 0.9f), Col(0xFFC040, 0.0f)));
    PaintGloss(img, 23, 24, 14.5f, 0.55f);
    return img;
}

Image DrawStone(float t)
{
    Image img(kBallSize, kBallSize);
    // Two shakes sideways, of less than 1.2, under an envelope that is zero at both ends of the
    // phase.
    const float dx = std::sin(t * 4 * kPi) * 1.2f * std::sin(t * kPi);
    const float cx = 23 + dx, cy = 23;
    const Sdf body = [&](float x, float y) {
        const float a = std::atan2(y - cy, x - cx);
        return std::hypot(x - cx, y - cy) - (19.5f + (ValueNoise(a * 2.5f + 3, 0, 11) - 0.5f) * 3.5f);
    };
    FillSdf(img, body, [&](float x, float y) {
        // Taking dx off makes the speckles travel with the stone; otherwise it would slide beneath
        // a fixed pattern. Coarse noise weighs 0.6 and fine noise 0.4.
        const float n = ValueNoise((x - dx) * 0.35f, y * 0.35f, 5) * 0.6f +
                        ValueNoise((x - dx) * 0.9f, y * 0.9f, 6) * 0.4f;
        // Brightness falls from 1.15 at a point up and left of the centre to 0.65 at 24 units from
        // it.
        const float light = 1.15f - 0.5f * std::hypot(x - (cx - 6), y - (cy - 7)) / 24;
        const float v = (0.42f + 0.3f * n) * light;
        return ColF(v, v * 0.98f, v * 1.04f);
    });
    StrokeSdf(img, body, 1.4f, Col(0x202028, 0.7f));
    const Sdf crack = SdfUnion(SdfSegment(cx - 8, cy - 9, cx - 2, cy - 1, 0.8f),
                               SdfUnion(SdfSegment(cx - 2, cy - 1, cx + 1, cy + 9, 0.7f),
                                        SdfSegment(cx - 2, cy - 1, cx + 8, cy + 2, 0.6f)));
    FillSdf(img, crack, Col(0x1A1A22, 0.8f));
    FillSdf(img, SdfEllipse(cx - 7, cy - 9, 5, 2.5f), Col(0xFFFFFF, 0.22f));
    return img;
}

// A shard of a burst ball: size grows with the frame, frame 0 the smallest.
Image DrawSplinter(int colour, int frame, int size)
{
    Image img(size, size);
    const float c = size / 2.0f;
    // Frame 0 has a radius of 1.6 and frame 5 one of 8.35, close to half of the 18-pixel cell in
    // use.
    const float r = 1.6f + frame * 1.35f;
    std::vector<float> poly;
    const int n = 5;
    for (int i = 0; i < n; ++i) {
        const float a = i * 2 * kPi / n + frame * 0.7f;
        // The corner jitter is keyed by corner, frame and colour, so shards differ between frames
        // and between colours.
        const float rr = r * (0.7f + 0.3f * Hash2(i, frame, colour + 3));
        poly.push_back(c + std::cos(a) * rr);
        poly.push_back(c + std::sin(a) * rr);
    }
    const Sdf s = SdfPolygon(poly);
    const Rgba base = Col(BallRgb(colour));
    FillSdf(img, SdfOffset(s, 0.7f), Shade(base, -0.55f));
    FillSdf(img, s, LinearGradient(c - r, c - r, Shade(base, 0.55f), c + r, c + r, Shade(base, -0.2f)));
    // Smaller shards have no room for a highlight.
    if (frame >= 2)
        FillSdf(img, SdfCircle(c - r * 0.3f, c - r * 0.3f, r * 0.25f), Col(0xFFFFFF, 0.8f));
    return img;
}

// A glowing spark of the fireworks in the splinters' cell: a white-hot core in a halo of the
// colour, rays from the middle frames on; frame 0 the faintest, the last the rocket's head.
Image DrawSpark(int colour, int frame, int size)
{
    Image img(size, size);
    const float c = size / 2.0f;
    const Rgba base = Shade(Col(BallRgb(colour)), 0.15f);
    // From 3.4 in frame 0 to 8.9 in frame 5, just inside the half cell of 9.
    const float glow = 3.4f + frame * 1.1f;
    // The outer stop keeps the ball's colour at zero alpha, so the halo fades out without
    // darkening.
    FillSdf(img, SdfCircle(c, c, glow), RadialGradient(c, c, glow, base, Col(BallRgb(colour), 0)));
    if (frame >= 2) {
        const float reach = glow + 0.8f;
        const Sdf rays = SdfUnion(SdfSegment(c - reach, c, c + reach, c, 0.6f),
                                  SdfSegment(c, c - reach, c, c + reach, 0.6f));
        FillSdf(img, rays, Shade(base, 0.35f));
    }
    const float core = 0.9f + frame * 0.3f;
    FillSdf(img, SdfCircle(c, c, core + 0.9f), Shade(base, 0.45f));
    FillSdf(img, SdfCircle(c, c, core), Col(0xFFFFF4));
    return img;
}

Image DrawDot(const Rgba& colour)
{
    Image img(10, 10);
    // The disc of 4.2 shows as a dark rim of 0.8 around the inner one. The gradient's centre, up
    // and left of the middle, makes the dot look round.
    FillSdf(img, SdfCircle(5, 5, 4.2f), Shade(colour, -0.5f));
    FillSdf(img, SdfCircle(5, 5, 3.4f), RadialGradient(4, 4, 4, Shade(colour, 0.6f), colour));
    return img;
}

Image DrawFuse(int frame)
{
    Image img(22, 22);
    // A short cord from the bomb's cap (it sits under the lower middle of this picture) curling up
    // to a spark.
    const Sdf cord = SdfUnion(SdfSegment(13, 21, 10, 15, 1.5f), SdfSegment(10, 15, 13, 10, 1.5f));
    FillSdf(img, SdfOffset(cord, 0.8f), Col(0x2A1A0A, 0.8f));
    FillSdf(img, cord, Col(0x8A6A3A));
    const float cx = 13, cy = 9;
    // The spark's size changes from frame to frame through the hash, and the star alternates
    // between 6 and 7 points while turning, which reads as flicker.
    const float k = 0.8f + 0.35f * Hash2(frame, 1, 9);
    Sdf star = SdfStar(cx, cy, 7.5f * k, 2.5f, 6 + frame % 2, frame * 0.6f);
    FillSdf(img, SdfCircle(cx, cy, 8 * k),
            RadialGradient(cx, cy, 8 * k, Col(0xFFD040, 0.7f), Col(0xFF4000, 0)));
    FillSdf(img, star, Col(0xFFE060));
    FillSdf(img, SdfCircle(cx, cy, 2.4f), Col(0xFFFFFF));
    // Three loose sparks per frame, with angle and distance keyed by frame and index, so they jump
    // about instead of drifting.
    for (int i = 0; i < 3; ++i) {
        const float a = Hash2(frame, i, 4) * 2 * kPi, d = 5 + Hash2(i, frame, 5) * 5;
        FillSdf(img, SdfCircle(cx + std::cos(a) * d, cy + std::sin(a) * d, 0.9f), Col(0xFFF0A0));
    }
    return img;
}

}  // namespace

void AddBonusClips(std::vector<ClipPlan>& out)
{
    // Indexed by kind - 1, since kinds count from 1; kinds without a picture here hold an empty
    // name.
    static const char* names[14] = {
        "sight",           "joker", "fireball",          "bomb", "painter", "stone",        "double score",
        "quadruple score", "",      "lonely-ball blast", "",     "",        "colour blast", ""};
    for (int kind : kKinds)
        for (int c = 0; c < kColourCount; ++c) {
            char path[32];
            // Kind first, then colour: kind 10 in colour 2 becomes clp/b1/102.clp.
            std::snprintf(path, sizeof path, "clp/b1/%d%d.clp", kind, c);
            out.push_back(BallPairPlan(path, DrawBonus(kind, c, 0),
                                       std::string(names[kind - 1]) + " ball, colour " + std::to_string(c) +
                                           ": over black, over white"));
        }
    out.push_back(BallPairPlan("clp/b1/3.clp", DrawFireball(0), "fireball: over black, over white"));
    out.push_back(BallPairPlan("clp/b1/6.clp", DrawStone(0), "stone: over black, over white"));

    // Animations: the emblem pulses; the last frame is the still picture and stops.
    const int n = 8;
    // Kind 4 is absent because the bomb does not change with t; its movement is the separate fuse
    // clip.
    for (int kind : {1, 2, 3, 5, 6, 7, 8, 10, 13}) {
        char path[32];
        std::snprintf(path, sizeof path, "clp/b1/%da.clp", kind);
        // The fireball and the stone have one group, as colour means nothing to them.
        const bool single = kind == 3 || kind == 6;
        const std::string what = std::string(names[kind - 1]) + " animation" +
                                 (single ? "" : ", one group per colour");
        out.push_back(
            StopOnLastFrame(MaskedAtlas(path, what, single ? 1 : kColourCount, n, kNoKey, [&](int c, int k) {
                // Frames 0 to 6 run from 1/8 to 7/8, with the peak of the pulse at frame 3, and
                // frame 7 returns to the still at t = 0.
                const float t = k == n - 1 ? 0 : static_cast<float>(k + 1) / n;
                return kind == 3 ? DrawFireball(t) : kind == 6 ? DrawStone(t) : DrawBonus(kind, c, t);
            })));
    }
}

void AddEffectClips(std::vector<ClipPlan>& out)
{
    // One clip per colour with two groups of six frames: group 0 holds the splinters and group 1
    // the sparks, both in 18-pixel cells.
    for (int c = 0; c < kColourCount; ++c)
        out.push_back(MaskedAtlas("clp/b0/" + std::to_string(c) + "e.clp",
                                  "splinters of colour " + std::to_string(c) +
                                      ", smallest first; then firework sparks, faintest first",
                                  2, 6, kNoKey, [c](int g, int k) {
                                      return g == 0 ? DrawSplinter(c, k, 18) : DrawSpark(c, k, 18);
                                  }));
    // The group number selects the dot: 0 to 5 are the ball colours, 6 the stone's grey and 7 the
    // fireball's orange.
    out.push_back(MaskedAtlas("clp/b1/1_s.clp", "sight dots: colours 0-5, stone, fireball", 8, 1, kNoKey,
                              [](int g, int) {
        return DrawDot(g < 6 ? Col(BallRgb(g)) : g == 6 ? Col(0x8A8A94) : Col(0xFF8A1A));
    }));
    // StopOnLastFrame is not applied here, so the last frame keeps action 0 and the fuse can go on
    // burning.
    out.push_back(MaskedAtlas("clp/b1/1f.clp", "burning bomb fuse, cycling", 1, 6, kNoKey,
                              [](int, int k) { return DrawFuse(k); }));
}
