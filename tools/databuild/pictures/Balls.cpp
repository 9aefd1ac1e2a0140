/*
 * Paints the plain balls and the balls with faces, and plans their still and animated clips. A
 * FacePose holds the blink, look, mouth, glint and squash of one frame; DrawBall turns it into a
 * squashed sphere, then lays gloss and features over that. Features picks the face by number and
 * maps each point through FaceFrame, so that the face deforms with the ball. AddBallClips computes
 * the poses once per animation and reuses them for each colour. Face coordinates assume a ball
 * centred at x = 23.
 */
#include <cmath>
#include <cstdio>

#include "tools/databuild/pictures/Pictures.h"

namespace {

// The order is shared with the names in AddBallClips and with the colour digit in the clip paths,
// so reordering one means reordering the others.
constexpr int kColours[kColourCount] = {0xC41E1E, 0xF8D838, 0x1A3AA8, 0x40C878, 0xD050D0, 0xF5F5F5};
const Rgba kInk = Col(0x1C0E22);
const Rgba kWhite = Col(0xFFFFFF);

// The features are drawn in a frame squashed with the ball: (x, y) of the unsquashed face.
struct FaceFrame {
    // Points are scaled about (cx, cy), which itself stays put: with cx = 23 and sx = 1.07, x = 30
    // lands at 30.49.
    float cx, cy, sx, sy;
    float X(float x) const { return cx + (x - cx) * sx; }
    float Y(float y) const { return cy + (y - cy) * sy; }
};

void Eye(Image& img, const FaceFrame& f, float x, float y, float rx, float ry, float blink, float look)
{
    // blink runs from 0, open, to 1, shut. The floor of 0.08 leaves a thin slit: a height radius
    // of 4.3 shrinks to 0.344 and not to nothing.
    const float open = std::max(0.08f, 1 - blink);
    const float ery = ry * open;
    FillSdf(img, SdfEllipse(f.X(x), f.Y(y), rx * f.sx + 0.9f, ery * f.sy + 0.9f), Col(0x1C0E22, 0.85f));
    FillSdf(img, SdfEllipse(f.X(x), f.Y(y), rx * f.sx, ery * f.sy), kWhite);
    // From a blink of 0.7 on, the pupil is left out.
    if (open > 0.3f) {
        // The shift leaves the pupil inside the white at full look. For rx = ry = 4.3, pr is 2.365
        // and the shift 1.548, together 3.913.
        const float pr = std::min(rx, ery) * 0.55f;
        const float px = f.X(x + look * (rx - pr) * 0.8f), py = f.Y(y + ry * 0.15f * open);
        // The pupil does not shrink with the blink, so it is cut to the eye's ellipse, as if the
        // lids covered it.
        FillSdf(img, SdfIntersect(SdfCircle(px, py, pr), SdfEllipse(f.X(x), f.Y(y), rx * f.sx, ery * f.sy)),
                kInk);
        FillSdf(img, SdfCircle(px - pr * 0.35f, py - pr * 0.35f, pr * 0.32f), kWhite);
    }
}

// Each mark is filled twice, first widened by 0.9 in the pale halo and then in its own colour, so
// it stays readable on dark balls. Face 0 reaches the default case and adds nothing.
void Features(Image& img, int face, const FacePose& p, const FaceFrame& f)
{
    const Rgba halo = Col(0xFFFFFF, 0.35f);
    switch (face) {
    case 1: {  // round eyes and a wide smile
        Eye(img, f, 16, 18.5f, 4.3f, 4.3f, p.blink, p.look);
        Eye(img, f, 30, 18.5f, 4.3f, 4.3f, p.blink, p.look);
        const float r = 9.5f + p.mouth * 1.0f;
        // With y growing downwards, the angles 0.45 to 2.69 pass through the lowest point of the
        // circle, which makes the curve a smile. An open mouth raises the radius from 9.5 to 10.5
        // and thickens the line.
        const Sdf smile = SdfArc(f.X(23), f.Y(22.5f), r * f.sx, 0.45f, 2.69f, 1.7f + p.mouth * 1.2f);
        FillSdf(img, SdfOffset(smile, 0.9f), halo);
        FillSdf(img, smile, kInk);
        break;
    }
    case 2: {  // tall eyes and a round open mouth
        Eye(img, f, 16.5f, 17, 3.4f, 5.8f, p.blink, p.look);
        Eye(img, f, 29.5f, 17, 3.4f, 5.8f, p.blink, p.look);
        const Sdf mouth = SdfEllipse(f.X(23), f.Y(32), (3.6f + p.mouth * 1.5f) * f.sx,
                                     (4.4f + p.mouth * 1.5f) * f.sy);
        FillSdf(img, SdfOffset(mouth, 0.9f), halo);
        FillSdf(img, mouth, kInk);
        // Intersecting with the mouth keeps the pink disc from spilling over the lip.
        FillSdf(img, SdfIntersect(mouth, SdfCircle(f.X(23), f.Y(37), 3.2f)), Col(0xE2506A));
        break;
    }
    case 3: {  // dark glasses and a sideways grin
        const Sdf glasses = SdfUnion(SdfUnion(SdfRoundRect(f.X(9.5f), f.Y(14), f.X(21.5f), f.Y(22.5f), 3.2f),
                                              SdfRoundRect(f.X(24.5f), f.Y(14), f.X(36.5f), f.Y(22.5f), 3.2f)),
                                     SdfSegment(f.X(20), f.Y(16), f.X(26), f.Y(16), 1.2f));
        FillSdf(img, SdfOffset(glasses, 0.9f), halo);
        FillSdf(img, glasses, LinearGradient(0, f.Y(14), Col(0x3A3F5C), 0, f.Y(22.5f), Col(0x0E0B18)));
        // A glint from 0 to 1 moves the streak's lower end from x = 6 to x = 40, past lenses that
        // span 9.5 to 36.5, and the intersection trims it to the glass. A negative glint means no
        // sweep and gives two fixed highlights.
        if (p.glint >= 0) {
            const float gx = 6 + p.glint * 34;
            FillSdf(img, SdfIntersect(glasses, SdfSegment(f.X(gx), f.Y(22), f.X(gx + 4), f.Y(14), 1.3f)),
                    Col(0xFFFFFF, 0.85f));
        } else {
            FillSdf(img, SdfSegment(f.X(12), f.Y(16.5f), f.X(14.5f), f.Y(16.5f), 0.8f), Col(0xFFFFFF, 0.7f));
            FillSdf(img, SdfSegment(f.X(27), f.Y(16.5f), f.X(29.5f), f.Y(16.5f), 0.8f), Col(0xFFFFFF, 0.7f));
        }
        const Sdf grin = SdfUnion(SdfSegment(f.X(16), f.Y(31.5f), f.X(28), f.Y(30.5f - p.mouth * 2), 1.5f),
                                  SdfSegment(f.X(28), f.Y(30.5f - p.mouth * 2), f.X(31),
                                             f.Y(27.5f - p.mouth * 2), 1.5f));
        FillSdf(img, SdfOffset(grin, 0.9f), halo);
        FillSdf(img, grin, kInk);
        break;
    }
    case 4: {  // frowning brows, narrow eyes and a down-turned mouth
        Eye(img, f, 16, 20, 3.8f, 3.0f, p.blink, p.look);
        Eye(img, f, 30, 20, 3.8f, 3.0f, p.blink, p.look);
        const Sdf brows = SdfUnion(SdfSegment(f.X(11), f.Y(13), f.X(20), f.Y(16.5f), 1.6f),
                                   SdfSegment(f.X(35), f.Y(13), f.X(26), f.Y(16.5f), 1.6f));
        FillSdf(img, SdfOffset(brows, 0.9f), halo);
        FillSdf(img, brows, kInk);
        // These angles pass through the top of the circle, so the curve bends down at its ends.
        const Sdf frown = SdfArc(f.X(23), f.Y(38 - p.mouth * 2), 7.5f * f.sx, 3.85f, 5.58f, 1.6f);
        FillSdf(img, SdfOffset(frown, 0.9f), halo);
        FillSdf(img, frown, kInk);
        break;
    }
    default: break;
    }
}

}  // namespace

int BallRgb(int colour)
{
    // Colours past the table wrap round; colour must not be negative, as the remainder would be
    // too.
    return kColours[colour % kColourCount];
}

Image DrawBall(int colour, int face, const FacePose& pose, int size)
{
    Image img(size, size);
    // Geometry is in units of kBallSize while the image is size pixels wide; k converts between
    // them.
    const float k = static_cast<float>(size) / kBallSize;
    const PaintScale scale(k);
    const float c = kBallSize / 2.0f;
    // A squash of 1 gives 1.07 x 0.93 and a negative squash stretches the ball upwards.
    const float sx = 1 + 0.07f * pose.squash, sy = 1 - 0.07f * pose.squash;
    const float r = 21.6f;
    // At squash 1 the centre drops by 0.07 * 21.6 = 1.512, and the reduced half height of 20.088
    // brings the bottom back to c + 21.6.
    const float cy = c + (1 - sy) * r;  // squashed balls keep their bottom
    SphereLook look;
    look.outline = 0.45f;
    if (colour == 5)
        look.ambient = 0.3f, look.diffuse = 0.72f;  // keep shape on the white ball
    // An unsquashed ball is painted directly, which spares it the softening of a resample.
    if (std::fabs(pose.squash) < 1e-3f) {
        PaintSphere(img, c, cy, r, Col(BallRgb(colour)), look);
    } else {
        // Squashed sphere: paint a round one and resample it into the ellipse (in pixels).
        Image round(size, size);
        PaintSphere(round, c, c, r, Col(BallRgb(colour)), look);
        // Runs backwards from each target pixel to its source: at sx = 1.07, a pixel 10.7 right of
        // the centre reads the round ball 10 right of it. The source centre is c on both axes,
        // since only the target is lowered.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                img.At(x, y) = round.Sample(c * k + (x + 0.5f - c * k) / sx, c * k + (y + 0.5f - cy * k) / sy);
    }
    // The smaller scale keeps the round gloss within the ellipse. Gloss and features come after
    // the resampling and stay sharp.
    PaintGloss(img, c, cy, r * std::min(sx, sy), 0.75f);
    Features(img, face, pose, FaceFrame{c, cy, sx, sy});
    return img;
}

void AddBallClips(std::vector<ClipPlan>& out)
{
    static const char* names[kColourCount] = {"red", "yellow", "blue", "green", "magenta", "white"};
    static const char* faces[5] = {"plain", "smiling face", "surprised face", "face with dark glasses",
                                   "frowning face"};
    for (int v = 0; v < 5; ++v)
        for (int c = 0; c < kColourCount; ++c) {
            char path[32];
            // The face digit comes before the colour digit, the reverse of DrawBall's arguments:
            // 03 is the plain green ball.
            std::snprintf(path, sizeof path, "clp/b0/%d%d.clp", v, c);
            out.push_back(
                BallPairPlan(path, DrawBall(c, v),
                             std::string(names[c]) + " ball, " + faces[v] + ": over black, over white"));
        }

    // Face animations: one group per colour; the last frame stops on the resting face.
    for (int face = 1; face <= 4; ++face)
        for (int variant = 1; variant <= 2; ++variant) {
            std::vector<FacePose> poses;
            const int n = 9;
            for (int k = 0; k < n; ++k) {
                // Nine frames give t = 0, 1/8 and so on to 1.
                const float t = static_cast<float>(k) / (n - 1);
                const float wave = std::sin(t * 2 * static_cast<float>(M_PI));
                const float bump = std::sin(t * static_cast<float>(M_PI));
                FacePose p;
                if (variant == 1) {  // blink (a glint sweeps across dark glasses) with a little hop
                    // The blink peaks near t = 0.45: frame 3 gives 0.66, frame 4 gives 0.775, and
                    // from frame 6 on it is clamped to 0.
                    if (face == 3)
                        p.glint = k == n - 1 ? -1 : t;
                    else
                        p.blink = std::max(0.0f, 1 - std::fabs(t - 0.45f) * 4.5f);
                    p.squash = 0.6f * wave;
                } else {  // look around, squash and open the mouth
                    p.look = wave;
                    // Two full swings under a half-sine envelope, so the motion grows from rest
                    // and dies away again.
                    p.squash = -0.9f * std::sin(t * 4 * static_cast<float>(M_PI)) * bump;
                    p.mouth = bump;
                }
                // At t = 1 rounding leaves the sines near zero, not at it, so the default pose
                // replaces the result.
                if (k == n - 1)
                    p = FacePose();
                poses.push_back(p);
            }
            char path[32];
            std::snprintf(path, sizeof path, "clp/b0/%d%da.clp", face, variant);
            const std::string what = std::string(faces[face]) +
                                     (variant == 1 ? ": blink and hop" : ": look around and squash") +
                                     ", one group per colour";
            // Capturing poses by reference works because MaskedAtlas calls the function for all
            // frames before it returns.
            out.push_back(StopOnLastFrame(MaskedAtlas(path, what, kColourCount, n, kNoKey, [&](int c, int k) {
                return DrawBall(c, face, poses[k]);
            })));
        }
}
