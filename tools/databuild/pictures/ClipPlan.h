#pragma once
// In-memory description of one clip file as the builder makes it, and its conversion from painted
// canvases. Written to disk by WriteClipPlan.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/databuild/pictures/Paint.h"

// Colour that fully transparent pixels get, so that colour-key hit tests see them as holes.
constexpr int kHoleColour = 0xFF00FF;
// Frame key that matches no pixel.
constexpr int kNoKey = -2;

struct PlanBitmap {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;   // top row first, 3 bytes per pixel in the order R, G, B
    std::vector<uint8_t> mask;  // empty, or one byte per pixel: 0 opaque, 255 transparent
    bool jpeg = false;          // stored as an enciphered JPEG record
};

struct PlanFrame {
    int bitmap = 0;
    int x = 0, y = 0;
    int key = kNoKey;
    int action = 0, param1 = 0, param2 = 0;
};

struct ClipPlan {
    std::string path;  // relative to the data folder, e.g. "clp/b0/03.clp"
    std::vector<PlanBitmap> bitmaps;
    std::vector<std::vector<PlanFrame>> sequences;  // one: frames of the clip; several: groups
    bool atlas = false;                             // place every bitmap in one shared section
    std::string what;                               // one line for the contact sheet's index

    // Appends a bitmap and returns its index.
    int Add(PlanBitmap b);
};

// Unblended colours plus a mask from the canvas's alpha; fully transparent pixels get kHoleColour.
PlanBitmap MaskedBitmap(const Image& img);
// Opaque pixels: the canvas over a background colour.
PlanBitmap OpaqueBitmap(const Image& img, int background_rgb, bool jpeg = false);

// A ball picture for a scaled sprite set: one sequence of two opaque frames, the canvas over black
// and over white.
ClipPlan BallPairPlan(const std::string& path, const Image& img, const std::string& what);

// An atlas clip of masked canvases, groups x frames: frame k of group g is draw(g, k), every frame with
// the given key. A single group makes a clip of plain frames.
ClipPlan MaskedAtlas(const std::string& path, const std::string& what, int groups, int frames, int key,
                     const std::function<Image(int group, int frame)>& draw);
// The plan with the last frame of each sequence stopping the animation.
ClipPlan StopOnLastFrame(ClipPlan plan);

// Writes the clip file under dir. False with a message on stderr when it cannot.
bool WriteClipPlan(const std::string& dir, const ClipPlan& plan);
