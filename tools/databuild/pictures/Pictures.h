#pragma once
// The builder's pictures, grouped by where the program uses them. Each Add* function appends the
// clip files it makes to the list.

#include <string>
#include <vector>

#include "tools/databuild/pictures/ClipPlan.h"
#include "tools/databuild/pictures/Paint.h"

constexpr int kBallSize = 46;
constexpr int kColourCount = 6;

// Base colour 0xRRGGBB of ball colour 0..5: red, yellow, blue, green, magenta, white. They differ in
// lightness as well as hue so that they stay apart for colour-blind players.
int BallRgb(int colour);

// How a face looks in one frame of an animation.
struct FacePose {
    float blink = 0;   // 0 eyes open, 1 closed
    float look = 0;    // pupils sideways, -1 .. 1
    float squash = 0;  // -1 .. 1: wider and lower, or narrower and taller
    float mouth = 0;   // 0 .. 1 extra opening
    float glint = -1;  // sweep of a highlight across sunglasses, 0 .. 1 (off below 0)
};

// A ball of the given colour and face (0 none, 1..4), on a transparent square canvas (46 pixels
// in the game; larger for pictures).
Image DrawBall(int colour, int face, const FacePose& pose = FacePose(), int size = kBallSize);

// Coverage mask of a text line drawn with a free TrueType face; the height of the mask is the line height.
std::vector<float> TextMask(const std::string& text, int pixel_size, bool bold, int* w, int* h,
                            const char* face = "DejaVu Sans");
// True once any text could not be drawn (no usable face): the pictures would lack their letters.
bool TextFailed();
// A text line as a glossy bubble-letter canvas (padding around it for the shading).
Image BubbleText(const std::string& text, int pixel_size, const Rgba& colour, float softness, int pad);
// Flat text with a dark outline, for labels on buttons.
Image OutlinedText(const std::string& text, int pixel_size, const Rgba& fill, const Rgba& outline,
                   float outline_w);

// Looks of a button, one group each, in this order.
enum Look { kNormal, kPressed, kHover };
// A glossy capsule or rounded box: body gradient, dark edge, top highlight; pressed is darker and
// one pixel lower, hover lighter.
void Candy(Image& img, float x0, float y0, float x1, float y1, float radius, const Rgba& base, Look look);
// A button clip: one group per look, each a masked frame keyed on the hole colour.
ClipPlan ThreeLooks(const std::string& path, const std::string& what, const std::function<Image(Look)>& draw);

void AddBallClips(std::vector<ClipPlan>& out);
void AddBonusClips(std::vector<ClipPlan>& out);
void AddEffectClips(std::vector<ClipPlan>& out);
void AddUiClips(std::vector<ClipPlan>& out);
void AddFontClips(std::vector<ClipPlan>& out);
void AddSceneClips(std::vector<ClipPlan>& out);
