#pragma once
// Three splinters of a bursting ball: copies of the splinter template of its colour, placed at
// random inside the ball and sent outwards from its centre.

#include <vector>

class CBall;
class CSrcStorage;
class OClip;

// Splinters step one frame back every this many ticks.
constexpr int kSplinterFrameTicks = 4;

enum class SplinterSpeed {
    kBurst,  // a group burst or a bonus effect
    kSlow,   // a ball that bursts alone
    kFall,   // a fallen ball that lands: 1.5 times the burst speed, not moved by the screen
};

// Appends the ball's three splinters to out (and adds them to the screen). Makes none
// without a screen or without a usable template for the ball's colour, and then draws no
// random numbers. Random draws per splinter: frame, place (again while it is the centre),
// speed.
void MakeSplinters(CSrcStorage* params, const CBall* ball, SplinterSpeed speed, std::vector<OClip*>* out);

// A splinter template fit for MakeSplinters next to a ball clip: at least 4 frames in its
// current group and smaller than the ball in both directions.
bool SplinterFits(const OClip* splinter, const OClip* ball);

// One tick of splinter motion: gravity on the vertical velocity, then a move by the velocity.
void MoveSplinters(const std::vector<OClip*>& splinters, double gravity);
// Every splinter steps one frame back, or is hidden when it shows frame 0.
void StepSplintersBack(const std::vector<OClip*>& splinters);
// One tick of a group of splinters: their motion, then *ticks_left counted down; when it runs
// out it starts again at frame_ticks and the splinters step a frame back. True on that step.
bool AdvanceSplinters(const std::vector<OClip*>& splinters, double gravity, int frame_ticks, int* ticks_left);
