/*
 * Paints the full-screen pictures, promotion buttons, tank parts, bubbles and next-colour
 * indicator as float canvases and appends each to the caller's list as a clip plan. Every painter
 * works from back to front on its own image, so the order of its calls decides what covers what.
 * Full pictures become opaque bitmaps; shapes with empty surroundings become masked ones keyed on
 * the hole colour. Positions in the game background come partly from the grid geometry and partly
 * from fixed pixels, and both have to agree with where the program places its clips.
 */
#include <cmath>
#include <cstdio>

#include "tools/databuild/pictures/Pictures.h"
#include "tools/databuild/texts/GridGeometry.h"

namespace {

const float kPi = static_cast<float>(M_PI);

// A recessed, rounded well in a panel.
void Recess(Image& img, float x0, float y0, float x1, float y1, float r, int rgb)
{
    const Sdf s = SdfRoundRect(x0, y0, x1, y1, r);
    // The well itself covers all but the outer 1.5 pixels of this, which leaves a thin light rim.
    FillSdf(img, SdfOffset(s, 1.5f), Col(0xFFFFFF, 0.35f));
    FillSdf(img, s, LinearGradient(0, y0, Shade(Col(rgb), -0.35f), 0, y1, Col(rgb)));
    Image shade(img.w, img.h);
    // The shape grown by 6 minus the shape moved by (2, 4) leaves a dark band that reaches 2
    // pixels into the well on the left and 4 at the top, as if lit from the upper left. The part
    // outside the well keeps the blur from thinning the shadow right at the edge.
    FillSdf(shade, SdfSubtract(SdfOffset(s, 6), SdfRoundRect(x0 + 2, y0 + 4, x1 + 2, y1 + 4, r)),
            Col(0x000000, 0.6f));
    Blur(shade, 3);
    // Blends by hand instead of with DrawOver, because the blurred shadow also lies outside the
    // well and must not darken the panel or the light rim there.
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            if (s(x + 0.5f, y + 0.5f) < 0)
                Blend(img.At(x, y), shade.At(x, y));
}

// Scatters faint light discs whose centres lie inside the rectangle; the discs themselves may
// reach almost 36 pixels beyond it. Hash2 depends only on the index and the seed, so a seed gives
// the same pattern in each build.
void Bokeh(Image& img, int x0, int y0, int x1, int y1, int count, int seed, float alpha)
{
    for (int i = 0; i < count; ++i) {
        const float x = x0 + Hash2(i, 1, seed) * (x1 - x0), y = y0 + Hash2(i, 2, seed) * (y1 - y0);
        const float r = 6 + Hash2(i, 3, seed) * 30;
        // Discs are fainter in the middle than at the rim: an alpha of 0.05 gives 0.015 at the
        // centre, 0.05 at the edge and 0.075 for the outline.
        FillSdf(img, SdfCircle(x, y, r),
                RadialGradient(x, y, r, Col(0xFFFFFF, alpha * 0.3f), Col(0xFFFFFF, alpha)));
        StrokeSdf(img, SdfCircle(x, y, r), 1.2f, Col(0xFFFFFF, alpha * 1.5f));
    }
}

// Paints the playing area first, then the walls and side panel over its borders, then the wells
// into the panel. The order matters because the lower layers run past their own regions.
Image GameBackground()
{
    Image img(800, 600);
    // Playing area: a dark well between golden walls that meet the grid's edges.
    using namespace geometry;
    FillSdf(img, SdfRoundRect(0, 0, 600, 600, 0), LinearGradient(0, 0, Col(0x2A2F5E), 0, 600, Col(0x1A1D3C)));
    // This glow reaches x 720 and the discs after it can pass x 590; the opaque side panel painted
    // later hides both overruns.
    FillSdf(img, SdfCircle(300, 260, 420),
            RadialGradient(300, 260, 420, Col(0x5060A8, 0.35f), Col(0x5060A8, 0)));
    Bokeh(img, 10, 10, 590, 520, 26, 3, 0.05f);
    // The lowest row of the grid: a ball resting there ends the level.
    for (int x = kGridX + 4; x < kGridRight - 4; x += 14)
        FillSdf(img, SdfSegment(static_cast<float>(x), kGridBottom + 2.0f, x + 7.0f, kGridBottom + 2.0f, 1.1f),
                Col(0xFF8080, 0.35f));
    // Launcher pad under the launcher ball, whose clip stands at grid left + half the grid's
    // columns, so its centre lies half a cell further right.
    const float lx = kGridX + (kColumns + 1) * kCell / 2.0f, ly = kLauncherY + kCell + 4.0f;
    // The gradient is circular with the ellipse's long radius, so the light fades out towards the
    // left and right tips, while the ellipse's edge cuts it off above and below.
    FillSdf(img, SdfEllipse(lx, ly, 90, 16),
            RadialGradient(lx, ly, 90, Col(0x8AA0FF, 0.35f), Col(0x8AA0FF, 0)));
    StrokeSdf(img, SdfEllipse(lx, ly - 2, 30, 8), 2, Col(0xB8C8FF, 0.45f));
    // Ceiling and the left wall.
    auto wall = [&](float x0, float y0, float x1, float y1, bool vertical) {
        FillSdf(img, SdfRoundRect(x0, y0, x1, y1, 0),
                vertical ? LinearGradient(x0, 0, Col(0xFFE27A), x1, 0, Col(0xC87A10))
                         : LinearGradient(0, y0, Col(0xFFE27A), 0, y1, Col(0xC87A10)));
        StrokeSdf(img, SdfRoundRect(x0, y0, x1, y1, 0), 1.2f, Col(0x7A4A08));
    };
    // Starting at -2 and ending at 602 puts the outlines of the outer sides beyond the canvas, so
    // that only the side facing the playing area shows its dark line. The ceiling comes second and
    // therefore covers the corner.
    wall(-2, -2, kGridX - 2.0f, 602, true);
    wall(-2, -2, 602, kGridY - 4.0f, false);
    // Side panel.
    FillSdf(img, SdfRoundRect(590, 0, 800, 600, 0), LinearGradient(0, 0, Col(0x46A6F6), 0, 600, Col(0x1E5EC0)));
    Bokeh(img, 600, 0, 800, 600, 10, 9, 0.05f);
    // The right wall ends where the panel's link button (x 595) begins, so the button lies on the panel.
    wall(kGridRight + 1.0f, -2, 595, 602, true);
    // The wells are fixed in screen pixels and match the clips shown in them, so a clip that moves
    // or changes size needs its well changed too.
    Recess(img, 604, 8, 796, 56, 14, 0x163C84);     // the five small buttons
    Recess(img, 610, 224, 792, 268, 10, 0x0C1E44);  // score digits
    Recess(img, 607, 324, 677, 410, 8, 0x0C2A5A);   // small tank
    Recess(img, 692, 353, 788, 407, 12, 0x163C84);  // next-colour indicator
    Recess(img, 704, 411, 788, 533, 8, 0x0C2A5A);   // large tank
    FillSdf(img, SdfRoundRect(595, 560, 800, 600, 0), Col(0x000000, 0.15f));
    return img;
}

Image IntroPicture()
{
    Image img(400, 400);
    FillSdf(img, SdfRoundRect(0, 0, 400, 400, 0), RadialGradient(200, 150, 330, Col(0x6CC8FF), Col(0x1E4EB8)));
    for (int i = 0; i < 12; ++i) {  // sun rays
        // A ray starts every 30 degrees and is about 13 degrees wide. Its length of 600 is well
        // past the farthest corner, about 320 pixels from the centre at (200, 150), so no ray end
        // is visible.
        const float a0 = i * kPi / 6, a1 = a0 + kPi / 14;
        FillSdf(img,
                SdfPolygon({200, 150, 200 + 600 * std::cos(a0), 150 + 600 * std::sin(a0),
                            200 + 600 * std::cos(a1), 150 + 600 * std::sin(a1)}),
                Col(0xFFFFFF, 0.07f));
    }
    Bokeh(img, 0, 0, 400, 340, 14, 21, 0.06f);
    // A heap of balls with faces.
    struct B {
        float x, y, s;
        int colour, face;
    };
    // x and y are ball centres and s scales the 46-pixel ball. The array order is the drawing
    // order: the first five form the back row, and the last four lie lower and overlap them.
    const B balls[] = {{60, 250, 1.5f, 0, 1},  {130, 235, 1.7f, 2, 3}, {205, 228, 1.9f, 1, 1},
                       {280, 236, 1.7f, 3, 2}, {345, 252, 1.5f, 4, 4}, {95, 300, 1.5f, 5, 2},
                       {168, 292, 1.6f, 4, 0}, {245, 290, 1.6f, 0, 4}, {318, 300, 1.5f, 2, 1}};
    for (const B& b : balls) {
        // The size is cut to whole pixels: 46 * 1.7 = 78.2 gives a ball of 78, which then starts
        // 39 pixels left of and above its centre.
        const Image ball = DrawBall(b.colour, b.face, FacePose(), static_cast<int>(46 * b.s));
        const Image shadowed = WithShadow(ball, 3, 5, 5, 0.45f);
        DrawOver(img, shadowed, static_cast<int>(b.x - ball.w / 2), static_cast<int>(b.y - ball.h / 2));
    }
    const Image title = BubbleText("Qorvanet", 66, Col(0xFFC21E), 3.5f, 8);
    Image outlined(title.w, title.h);
    {
        int w, h;
        // The outline is grown from the plain letter mask, so text and pixel size must equal those
        // given to BubbleText above, or the outline would not sit behind the letters.
        std::vector<float> m = TextMask("Qorvanet", 66, true, &w, &h);
        for (int y = 0; y < outlined.h; ++y)
            for (int x = 0; x < outlined.w; ++x) {
                float a = 0;
                // Each pixel takes the strongest coverage found within about 3 pixels, which
                // thickens the letters and keeps their soft edges. The limit of 10 rounds the
                // brush: offset (3, 1) gives 10 and counts, (3, 2) gives 13 and is skipped.
                for (int dy = -3; dy <= 3; ++dy)
                    for (int dx = -3; dx <= 3; ++dx) {
                        if (dx * dx + dy * dy > 10)
                            continue;
                        // The 8 is the padding passed to BubbleText, which shifts the letters
                        // inside the canvas; it also leaves room for the 3-pixel outline.
                        // Positions outside the mask count as empty.
                        const int sx = x - 8 + dx, sy = y - 8 + dy;
                        if (sx >= 0 && sy >= 0 && sx < w && sy < h)
                            a = std::max(a, m[static_cast<size_t>(sy) * w + sx]);
                    }
                outlined.At(x, y) = Col(0x142040, a);
            }
        DrawOver(outlined, title, 0, 0);
    }
    // The shadow is made after outline and letters are joined, so it follows the outer edge of
    // both.
    const Image t2 = WithShadow(outlined, 4, 6, 6, 0.5f);
    DrawOver(img, t2, (400 - t2.w) / 2, 40);
    // A darker band under the version line.
    FillSdf(img, SdfRoundRect(0, 352, 400, 400, 0),
            LinearGradient(0, 352, Col(0x0C1838, 0.0f), 0, 372, Col(0x0C1838, 0.75f)));
    return img;
}

// Paints four tiles in two columns, each with a shadow, a light inner border, an emblem and a
// title.
Image PromotionBackground()
{
    Image img(800, 600, Col(0x1E4EB8));
    FillSdf(img, SdfRoundRect(0, 0, 800, 600, 0), LinearGradient(0, 0, Col(0x3FA0F4), 0, 600, Col(0x1E4EB8)));
    const char* titles[4] = {"Puzzle", "Arcade", "Cards", "Words"};
    // Tiles 300 wide around the screen's middle: each holds its two buttons in its bottom strip,
    // and the close button at x 725 stays on the bare background right of the last tile.
    const int tile_x[4] = {92, 92, 408, 408}, tile_y[4] = {0, 300, 0, 300};
    const int hues[4] = {0xFF8A3A, 0x3CC878, 0xD050D0, 0x2AA8B8};
    for (int i = 0; i < 4; ++i) {
        // The insets of 12 and 296 leave 16 pixels between the rows, equal to the gap between the
        // columns: the upper tiles span y 12 to 296 and the lower ones start at 312, just as the
        // left tiles end at x 392 and the right ones start at 408.
        const float x0 = tile_x[i], y0 = tile_y[i] + 12, x1 = tile_x[i] + 300, y1 = tile_y[i] + 296;
        const Sdf tile = SdfRoundRect(x0, y0, x1, y1, 18);
        // A separate transparent canvas per tile lets WithShadow see this tile's alpha alone; on
        // the opaque background there would be no shape to take a shadow from. Being screen-sized,
        // it uses the same coordinates as img.
        Image panel(800, 600);
        FillSdf(panel, tile,
                LinearGradient(0, y0, Shade(Col(hues[i]), 0.35f), 0, y1, Shade(Col(hues[i]), -0.35f)));
        DrawOver(img, WithShadow(panel, 3, 5, 6, 0.5f), 0, 0);
        StrokeSdf(img, SdfOffset(tile, -2), 2, Col(0xFFFFFF, 0.6f));
        // An emblem for each kind of game.
        const float cx = (x0 + x1) / 2, cy = y0 + 120;
        switch (i) {
        case 0:
            for (int k = 0; k < 9; ++k) {
                // Boxes of 38 at steps of 42 leave gaps of 4. For k = 5 the column is 2 and the
                // row 1, so the box starts at (cx + 24, cy - 13). The third row repeats the
                // colours of the first.
                const float bx = cx - 60 + (k % 3) * 42, by = cy - 55 + (k / 3) * 42;
                Candy(img, bx, by, bx + 38, by + 38, 8, Col(BallRgb(k % 6)), kNormal);
            }
            break;
        case 1:
            // The larger dark star stays visible around the gold one as its outline.
            FillSdf(img, SdfStar(cx, cy, 70, 30, 5, 0), Col(0x142040));
            FillSdf(img, SdfStar(cx, cy, 64, 26, 5, 0),
                    LinearGradient(0, cy - 64, Col(0xFFF2A0), 0, cy + 50, Col(0xF09010)));
            break;
        case 2:
            for (int k = 0; k < 3; ++k) {
                // The cards turn by -0.35, 0 and 0.35 radians, about 20 degrees each way, which
                // spreads them like a hand. Being 68 wide but 40 apart they overlap, with the
                // rightmost on top.
                const float a = (k - 1) * 0.35f;
                const float ca = std::cos(a), sa = std::sin(a);
                std::vector<float> pts;
                const float hw = 34, hh = 50;
                const float corners[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
                for (auto& c : corners) {
                    // Turns each corner about the card's own centre before moving it into place.
                    // With y pointing down, a positive angle leans the top to the right. The
                    // corners go round the card in order, as SdfPolygon needs.
                    pts.push_back(cx + (k - 1) * 40 + c[0] * ca - c[1] * sa);
                    pts.push_back(cy + 10 + c[0] * sa + c[1] * ca);
                }
                const Sdf card = SdfPolygon(pts);
                FillSdf(img, SdfOffset(card, 2), Col(0x142040));
                FillSdf(img, card, Col(0xFFFFFF));
                FillSdf(img, SdfStar(cx + (k - 1) * 40 - sa * 0, cy + 10, 14, 6, 4, a), Col(BallRgb(k * 2)));
            }
            break;
        default: {
            const char* letters = "ABC";
            for (int k = 0; k < 3; ++k) {
                const float bx = cx - 75 + k * 52, by = cy - 26;
                Candy(img, bx, by, bx + 48, by + 52, 8, Col(0xF5F0E0), kNormal);
                // An outline colour with zero opacity leaves the plain letter.
                const Image l = OutlinedText(std::string(1, letters[k]), 30, Col(0x142040), Col(0x142040, 0),
                                             0.5f);
                DrawOver(img, l, static_cast<int>(bx + (48 - l.w) / 2), static_cast<int>(by + (52 - l.h) / 2));
            }
        }
        }
        const Image t = BubbleText(titles[i], 30, Col(0xFFFFFF), 2.5f, 4);
        DrawOver(img, WithShadow(t, 2, 3, 3, 0.6f), static_cast<int>(cx - t.w / 2), static_cast<int>(y0 + 4));
    }
    return img;
}

// Wraps one image as a clip with a single sequence of one masked frame. The frame is copied into
// the plan, so its bitmap and key have to be set before it is pushed.
ClipPlan Single(const std::string& path, const std::string& what, const Image& img)
{
    ClipPlan s;
    s.path = path;
    s.what = what;
    PlanFrame f;
    f.bitmap = s.Add(MaskedBitmap(img));
    f.key = kHoleColour;
    s.sequences.push_back({f});
    return s;
}

// Draws one step of the indicator for pos 0 to 15: a label, a ring of six coloured arcs and a ball
// in the blended colour. The clip's description repeats the key frames and must change along with
// the order table.
Image Indicator(float pos)
{
    // Key frames of the colours: frame 0, 3, 6, 9, 12, 15 show colours 0, 1, 2, 4, 5, 3.
    static const int order[6] = {0, 1, 2, 4, 5, 3};
    // Two key colours are 3 steps apart. For pos 7 the segment is 2 and t is 1/3, a third of the
    // way from colour 2 to colour 4. At pos 15 the cap of 4 keeps seg + 1 inside the table, and
    // the blend ends fully on colour 3.
    const int seg = std::min(4, static_cast<int>(pos / 3));
    const float t = (pos - seg * 3) / 3;
    const Rgba c = Mix(Col(BallRgb(order[seg])), Col(BallRgb(order[seg + 1])), pos >= 15 ? 1 : t);
    Image img(90, 50);
    const Image label = OutlinedText("NEXT", 12, Col(0xFFFFFF), Col(0x0C1838, 0.9f), 1.2f);
    DrawOver(img, label, 6, (50 - label.h) / 2);
    const float cx = 64, cy = 25;
    // Sixteen steps make one full turn, 22.5 degrees each, so step 16 would equal step 0 and the
    // ring turns on without a jump when the frames repeat.
    const float spin = pos * 2 * kPi / 16;
    for (int i = 0; i < 6; ++i) {
        // The 0.15 radians taken off each arc separate neighbouring colours.
        const float a0 = spin + i * kPi / 3, a1 = a0 + kPi / 3 - 0.15f;
        FillSdf(img, SdfArc(cx, cy, 20, a0, a1, 2.4f), Col(BallRgb(i), 0.9f));
    }
    SphereLook look;
    look.outline = 0.4f;
    look.ambient = 0.5f;
    float r, g, b;
    Unpremultiply(c, &r, &g, &b);
    PaintSphere(img, cx, cy, 15, ColF(r, g, b), look);
    PaintGloss(img, cx, cy, 15, 0.8f);
    return img;
}

// Draws a tank front as a nearly clear pane inside a 3.5-pixel glass wall, with highlights on top.
// The outer shape is inset by half a pixel on each side.
Image Glass(int w, int h)
{
    Image img(w, h);
    const Sdf outer = SdfRoundRect(0.5f, 0.5f, w - 0.5f, h - 0.5f, 9);
    const Sdf inner = SdfOffset(outer, -3.5f);
    FillSdf(img, inner, Col(0xC8E8FF, 0.06f));
    FillSdf(img, SdfSubtract(outer, inner),
            LinearGradient(0, 0, Col(0xE8F6FF, 0.85f), w, h, Col(0x7AA8D8, 0.85f)));
    StrokeSdf(img, outer, 1, Col(0x0C1838, 0.7f));
    StrokeSdf(img, inner, 1, Col(0x0C1838, 0.35f));
    // The intersection keeps the bright streak inside the wall, whatever tank size is passed.
    FillSdf(img, SdfIntersect(inner, SdfRoundRect(7, 8, 14, h - 12, 3.5f)),
            LinearGradient(7, 0, Col(0xFFFFFF, 0.45f), 14, 0, Col(0xFFFFFF, 0.1f)));
    FillSdf(img, SdfIntersect(inner, SdfRoundRect(18, 8, 21, h * 0.55f, 1.5f)), Col(0xFFFFFF, 0.2f));
    FillSdf(img, SdfEllipse(w - 14, 12, 5, 3), Col(0xFFFFFF, 0.6f));
    return img;
}

// Without a surface all rows are alike, so segments can be stacked without a seam. With one, the
// rows below the crest look exactly like a segment, so the surface joins the water under it.
Image Water(int w, int h, bool surface)
{
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float a = 0.55f, light = 0;
            if (surface) {
                // The crest waves between y 2.2 and 4.8. At x = 0 it is 3.5: rows 0 to 2 are
                // empty, row 3 gets half of 0.85, row 4 the full 0.85, and row 5 is plain water at
                // 0.55.
                const float crest = 3.5f + std::sin(x * 0.35f) * 1.3f;
                if (y < crest - 1) {
                    a = 0;
                } else if (y < crest + 1.2f) {
                    a = 0.85f * std::min(1.0f, y - (crest - 1)), light = 0.75f;
                }
            }
            // Brightens the two outermost columns on each side; with the crest's 0.75 the sum is
            // at most 0.9, so the mix stays below pure white.
            const float edge = std::min(x, w - 1 - x) < 2 ? 0.15f : 0;
            Rgba c = Mix(Col(0x2AA8F0), Col(0xFFFFFF), light + edge);
            // The canvas holds premultiplied colour, so the opaque mix is multiplied by the alpha
            // here.
            img.At(x, y) = Rgba{c.r * a, c.g * a, c.b * a, a};
        }
    return img;
}

Image Bubble(int size)
{
    Image img(size, size);
    // The margin keeps the outline on the canvas: size 14 gives c = 7 and r = 6.2, and the stroke
    // ends at 6.3.
    const float c = size / 2.0f, r = c - 0.8f;
    FillSdf(img, SdfCircle(c, c, r), Col(0xC8F0FF, 0.18f));
    StrokeSdf(img, SdfCircle(c, c, r - 0.5f), 1.2f, Col(0xFFFFFF, 0.75f));
    FillSdf(img, SdfCircle(c - r * 0.4f, c - r * 0.4f, std::max(0.8f, r * 0.25f)), Col(0xFFFFFF, 0.9f));
    return img;
}

}  // namespace

// Appends the clips in a fixed order, which is also the order in which they are written. The
// backgrounds fill their canvas and stay opaque; the rest are keyed on the hole colour.
void AddSceneClips(std::vector<ClipPlan>& out)
{
    {
        ClipPlan s;
        s.path = "clp/10.clp";
        s.what = "game screen background: playing area left, side panel right";
        s.sequences.push_back({PlanFrame{s.Add(OpaqueBitmap(GameBackground(), 0x000000, true))}});
        out.push_back(s);
    }
    {
        ClipPlan s;
        s.path = "clp/i1.clp";
        s.what = "intro picture (400 x 400 shown)";
        s.sequences.push_back({PlanFrame{s.Add(OpaqueBitmap(IntroPicture(), 0x000000, true))}});
        out.push_back(s);
    }
    {
        ClipPlan s;
        s.path = "clp/bck.clp";
        s.what = "promotion screen: four product tiles";
        s.sequences.push_back({PlanFrame{s.Add(OpaqueBitmap(PromotionBackground(), 0x000000, true))}});
        out.push_back(s);
    }
    out.push_back(ThreeLooks("clp/bd.clp", "promotion picture button", [](Look l) {
        Image img(120, 36);
        Candy(img, 1, 1, 119, 34, 16, Col(0xF29A1E), l);
        // Candy draws a pressed body one pixel lower, so symbol and text move by the same pixel;
        // otherwise they would seem to slide on the button.
        const float d = l == kPressed ? 1 : 0;
        FillSdf(img, SdfPolygon({18, 9 + d, 18, 27 + d, 33, 18 + d}), Col(0xFFFFFF));
        const Image t = OutlinedText("Play", 16, Col(0xFFFFFF), Col(0x5A2A00, 0.8f), 1.2f);
        DrawOver(img, t, 42, static_cast<int>((35 - t.h) / 2 + d));
        return img;
    }));
    out.push_back(ThreeLooks("clp/ba.clp", "promotion caption button", [](Look l) {
        Image img(140, 36);
        Candy(img, 1, 1, 139, 34, 16, Col(0x2F7FE0), l);
        const Image t = OutlinedText("More info", 15, Col(0xFFFFFF), Col(0x0C1838, 0.8f), 1.2f);
        // The body spans y 1 to 34, so halving 35 centres the text on the body, not on the
        // 36-pixel canvas. The comparison adds 1 when pressed.
        DrawOver(img, t, (140 - t.w) / 2, (35 - t.h) / 2 + (l == kPressed));
        return img;
    }));
    out.push_back(ThreeLooks("clp/bc.clp", "promotion close button", [](Look l) {
        Image img(40, 40);
        Candy(img, 1, 1, 39, 39, 19, Col(0xD83A2A), l);
        const float d = l == kPressed ? 1 : 0;
        const Sdf x = SdfUnion(SdfSegment(13, 13 + d, 27, 27 + d, 2.6f),
                               SdfSegment(27, 13 + d, 13, 27 + d, 2.6f));
        FillSdf(img, SdfOffset(x, 1), Col(0x4A0A00, 0.8f));
        FillSdf(img, x, Col(0xFFFFFF));
        return img;
    }));
    out.push_back(MaskedAtlas("clp/1t.clp",
                              "next-colour indicator: colours 0,1,2,4,5,3 at frames 0,3,6,9,12,15", 1, 16,
                              kHoleColour, [](int, int k) { return Indicator(static_cast<float>(k)); }));
    // Both glass fronts are slightly larger than the wells GameBackground paints for them: 88 x
    // 126 against 84 x 122, and 72 x 90 against 70 x 86.
    out.push_back(Single("clp/1g.clp", "glass front of the large water tank", Glass(88, 126)));
    out.push_back(Single("clp/1gb.clp", "glass front of the small water tank", Glass(72, 90)));
    out.push_back(Single("clp/1w.clp", "large tank water segment", Water(76, 6, false)));
    out.push_back(Single("clp/1ws.clp", "large tank water surface", Water(76, 10, true)));
    out.push_back(Single("clp/1wb.clp", "small tank water segment", Water(66, 6, false)));
    out.push_back(Single("clp/1wsb.clp", "small tank water surface", Water(66, 10, true)));
    out.push_back(Single("clp/b1.clp", "rising bubble, small", Bubble(8)));
    out.push_back(Single("clp/b2.clp", "rising bubble, middle", Bubble(11)));
    out.push_back(Single("clp/b3.clp", "rising bubble, large", Bubble(14)));
}
