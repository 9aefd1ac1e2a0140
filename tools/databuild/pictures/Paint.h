#pragma once
// A small procedural painting kit for the data-set builder: float RGBA canvases with
// premultiplied alpha, anti-aliased shapes from signed distances, shading, blur and shadows.

#include <cstdint>
#include <functional>
#include <vector>

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;  // premultiplied
};

// Straight colour from 0xRRGGBB and an opacity.
Rgba Col(int rgb, float alpha = 1.0f);
// Straight colour from float channels 0..1.
Rgba ColF(float r, float g, float b, float alpha = 1.0f);
Rgba Mix(const Rgba& a, const Rgba& b, float t);
// Lighter (t > 0, towards white) or darker (t < 0, towards black), keeping alpha.
Rgba Shade(const Rgba& c, float t);
// Straight channels of a premultiplied colour.
void Unpremultiply(const Rgba& c, float* r, float* g, float* b);

struct Image {
    int w = 0, h = 0;
    std::vector<Rgba> px;

    Image() = default;
    Image(int width, int height, Rgba fill = Rgba());
    Rgba& At(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
    const Rgba& At(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
    // Bilinear sample in pixel-centre coordinates; outside reads transparent.
    Rgba Sample(float x, float y) const;
};

// Source over destination at one pixel, with an extra coverage factor.
void Blend(Rgba& dst, const Rgba& src, float coverage = 1.0f);

// Signed distance (negative inside) of a point to a shape, in pixels.
using Sdf = std::function<float(float x, float y)>;
// Colour of the paint at a point.
using Paint = std::function<Rgba(float x, float y)>;

Sdf SdfCircle(float cx, float cy, float r);
Sdf SdfEllipse(float cx, float cy, float rx, float ry);
Sdf SdfRoundRect(float x0, float y0, float x1, float y1, float radius);
Sdf SdfSegment(float ax, float ay, float bx, float by, float half_width);
// Polygon with its corners in order (either winding).
Sdf SdfPolygon(std::vector<float> xy);
Sdf SdfStar(float cx, float cy, float r_outer, float r_inner, int points, float rotation);
// Arc of a circle (centre, radius, from angle a0 to a1 radians, clockwise on screen) as a band.
Sdf SdfArc(float cx, float cy, float r, float a0, float a1, float half_width);
Sdf SdfUnion(Sdf a, Sdf b);
Sdf SdfSubtract(Sdf a, Sdf b);
Sdf SdfIntersect(Sdf a, Sdf b);
Sdf SdfOffset(Sdf a, float grow);

// While one exists, shapes, paints and boxes given to FillSdf are in units of 1 / scale pixels:
// a picture designed at one size is drawn sharp at another.
class PaintScale {
public:
    explicit PaintScale(float scale);
    ~PaintScale();
    PaintScale(const PaintScale&) = delete;
    PaintScale& operator=(const PaintScale&) = delete;

private:
    float m_previous;
};

// Fills a shape with anti-aliased edges; only the bounding box given is visited (whole image when empty).
void FillSdf(Image& img, const Sdf& shape, const Paint& paint, int bx0 = 0, int by0 = 0, int bx1 = -1,
             int by1 = -1);
void FillSdf(Image& img, const Sdf& shape, const Rgba& colour);
// A band along the shape's outline.
void StrokeSdf(Image& img, const Sdf& shape, float width, const Rgba& colour);

// Paints.
Paint Solid(const Rgba& c);
Paint LinearGradient(float x0, float y0, const Rgba& c0, float x1, float y1, const Rgba& c1);
Paint RadialGradient(float cx, float cy, float r, const Rgba& inner, const Rgba& outer);

// A lit sphere: base colour, light from the upper left, soft specular highlight, rim light.
struct SphereLook {
    float ambient = 0.38f;
    float diffuse = 0.72f;
    float specular = 0.85f;
    float shininess = 28.0f;
    float rim = 0.25f;
    float outline = 0.0f;  // darkening of a thin outer ring
};
void PaintSphere(Image& img, float cx, float cy, float r, const Rgba& base,
                 const SphereLook& look = SphereLook());
// Glossy highlight: a soft white ellipse in the upper left of a ball.
void PaintGloss(Image& img, float cx, float cy, float r, float strength = 0.8f);

// Separable box blur repeated three times (close to a Gaussian of the given radius).
void Blur(Image& img, float radius);
// Soft shadow of the image's alpha under it: offset, blur radius and darkness.
Image WithShadow(const Image& img, float dx, float dy, float radius, float darkness, int rgb = 0x000000);
// Draws src over dst with src's top-left at (x, y).
void DrawOver(Image& dst, const Image& src, int x, int y, float opacity = 1.0f);
// Multiplies every pixel's alpha (and premultiplied colour).
void Fade(Image& img, float opacity);
// Scales an image by area averaging (shrink) or bilinear (grow).
Image Resize(const Image& src, int w, int h);

// A bubble look shaped by a coverage mask (0..1 per pixel, same size as the image): the mask is
// rounded into a height field and shaded like a glossy blob of the given colour.
Image Bubbleize(const std::vector<float>& mask, int w, int h, const Rgba& base, float softness);

// Deterministic noise in [0, 1) from integer coordinates and a seed.
float Hash2(int x, int y, int seed);
// Smooth value noise in [0, 1).
float ValueNoise(float x, float y, int seed);
