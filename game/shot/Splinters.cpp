/*
 * Creates the splinter clips of a bursting ball and moves them until they vanish. MakeSplinters
 * copies the colour's template, places each copy inside the ball and aims it away from the centre.
 * AdvanceSplinters then moves a whole group each tick and steps its frames back on a shared
 * countdown. Spent splinters are only hidden; whoever holds the list deletes them.
 */
#include "game/shot/Splinters.h"

#include "engine/OClip.h"
#include "engine/OEngine.h"
#include "engine/Random.h"
#include "game/grid/CBall.h"
#include "game/store/CSrcStorage.h"

#include <cmath>

namespace {

// Placements tried before a splinter that keeps landing on the ball's centre is sent upwards.
constexpr int kPlacementTries = 64;

// Puts the splinter at a random place inside the ball, away from its centre; (*dx, *dy) is the
// way out from the centre.
void PlaceInside(OClip* s, const OClip* b, double* dx, double* dy)
{
    const double bcx = b->m_pos[0] + b->m_width / 2;
    const double bcy = b->m_pos[1] + b->m_height / 2;
    *dx = 0;
    *dy = 0;
    for (int tries = 0; tries < kPlacementTries; ++tries) {
        // The ball must be larger than the splinter, or the remainder has no valid divisor;
        // SplinterFits sees to that. A 32 pixel ball and a 12 pixel splinter give offsets 0 to 19,
        // so the splinter stays within the ball's box.
        s->m_pos[0] = b->m_pos[0] + Rand() % (b->m_width - s->m_width);
        s->m_pos[1] = b->m_pos[1] + Rand() % (b->m_height - s->m_height);
        *dx = s->m_pos[0] + s->m_width / 2 - bcx;
        *dy = s->m_pos[1] + s->m_height / 2 - bcy;
        if (std::hypot(*dx, *dy) >= 0.1)
            break;
    }
    // A unit vector replaces the near-zero one, since MakeSplinters divides by its length.
    if (std::hypot(*dx, *dy) < 0.1) {
        *dx = 0;
        *dy = -1;
    }
}

// A splinter's speed in pixels per frame step, before the speed factor.
double SpeedOf(const CSrcStorage& params, SplinterSpeed speed)
{
    double v;
    // The slow speed runs from 0.3 to 19 * 0.05 + 0.3 = 1.25. The other draw is 1 to 20, so it
    // reaches explode_max but stays above explode_min when the two differ.
    if (speed == SplinterSpeed::kSlow)
        v = (Rand() % 20) * 0.05 + 0.3;
    else
        v = (Rand() % 20 + 1) * (params.explode_max - params.explode_min) * 0.05 + params.explode_min;
    if (speed == SplinterSpeed::kFall)
        v *= 1.5;
    return v;
}

}  // namespace

bool SplinterFits(const OClip* splinter, const OClip* ball)
{
    return splinter && ball && ClipFrameCount(splinter) >= 4 && splinter->m_width < ball->m_width &&
           splinter->m_height < ball->m_height;
}

void MakeSplinters(CSrcStorage* params, const CBall* ball, SplinterSpeed speed, std::vector<OClip*>* out)
{
    OEngine* engine = params->m_engine;
    if (!engine || !ball || !ball->m_clp)
        return;
    const int colour = ball->Colour();
    if (colour < 0 || colour >= kBallColours)
        return;
    const OClip* tmpl = params->m_splinter_clips[colour];
    const OClip* b = ball->m_clp;
    if (!SplinterFits(tmpl, b))
        return;
    for (int k = 0; k < 3; ++k) {
        OClip* s = new OClip(tmpl, 0);
        s->m_Stop = true;
        s->m_subpixel = true;
        if (speed == SplinterSpeed::kFall)
            s->m_AutoMove = false;
        // With 10 frames this picks 2 to 8, with the minimum of 4 it is 2. A splinter starting at
        // frame 2 shows 1, then 0, and is hidden on the third step back.
        s->SetFrame(Rand() % (ClipFrameCount(s) - 3) + 2, -1);
        double dx, dy;
        PlaceInside(s, b, &dx, &dy);
        s->m_pos[2] = b->m_pos[2];
        const double v = SpeedOf(*params, speed);
        const double len = std::hypot(dx, dy);
        // Dividing by len leaves only the direction: an offset of (3, 4) at speed 2 gives (1.2,
        // 1.6), before m_k_speed.
        s->m_vel[0] = dx / len * v * params->m_k_speed;
        s->m_vel[1] = dy / len * v * params->m_k_speed;
        s->m_vel[2] = 0;
        out->push_back(s);
        engine->AddClip(s);
    }
}

void MoveSplinters(const std::vector<OClip*>& splinters, double gravity)
{
    for (OClip* s : splinters) {
        s->m_vel[1] += gravity;
        for (int k = 0; k < 3; ++k)
            s->m_pos[k] += s->m_vel[k];
    }
}

void StepSplintersBack(const std::vector<OClip*>& splinters)
{
    for (OClip* s : splinters) {
        if (s->m_cFrame <= 0)
            s->m_Visible = false;
        else
            s->SetFrame(s->m_cFrame - 1, -1);
    }
}

bool AdvanceSplinters(const std::vector<OClip*>& splinters, double gravity, int frame_ticks, int* ticks_left)
{
    --*ticks_left;
    MoveSplinters(splinters, gravity);
    if (*ticks_left > 0)
        return false;
    *ticks_left = frame_ticks;
    StepSplintersBack(splinters);
    return true;
}
