#pragma once
// The flight of a shot on a bare point and velocity: the aim, the frames of the flight, the
// glide into the target cell and the fireball's straight run. The flying ball and the aiming
// line both step through these, so the line ends where the shot settles.

#include "game/grid/CBall.h"
#include "game/grid/CGameNet.h"

#include <cmath>
#include <cstdint>
#include <vector>

class CSrcStorage;

// A shot in flight: the top-left of the ball, its velocity per frame and, once it is caught,
// the cell it glides into (-1 / -1: no free cell behind the catch point).
struct FlightProbe {
    double x = 0;
    double y = 0;
    double vx = 0;
    double vy = 0;
    int end_i = -1;
    int end_j = -1;
};

// A place the shot passed: its top-left after a sub-step; turned is set when the shot turned
// at a side wall just before that sub-step.
struct FlightPoint {
    double x = 0;
    double y = 0;
    bool turned = false;
};

// Shots aim no lower than this far above the launcher ball's top.
constexpr int kShootClamp = 10;

// The velocity of a shot from a ball whose top-left is (ball_x, ball_y) towards the screen
// point (x, y), the point raised to kShootClamp above the ball's top when it lies lower.
void AimVelocity(double ball_x, double ball_y, int x, int y, double cell_size, double speed, double* vx,
                 double* vy);

// Where a shot flying over a grid can be caught: discs around each ball and each taken cell
// holding every look-ahead point that could catch it there, kept as blocks they touch. For a
// grid that stays as it is while shots fly over it.
struct CatchZones {
    // Takes the zones of the grid's balls as they are, for flights with these parameters.
    void Take(const CSrcStorage& params, const CGameNet& net);
    // Whether the zones were taken with the measures of these parameters and this grid.
    bool Fits(const CSrcStorage& params, const CGameNet& net) const;
    // Whether the look-ahead point (truncated) lies in a zone; true when no zones were taken.
    bool Near(int x, int y) const
    {
        if (!usable)
            return true;
        const long bx = long(x) - left, by = long(y) - top;
        if (bx < 0 || by < 0 || bx >= long(columns) * kBlock || by >= long(rows) * kBlock)
            return false;
        return blocks[size_t(by / kBlock) * size_t(columns) + size_t(bx / kBlock)] != 0;
    }

    static constexpr int kBlock = 8;  // pixels a side
    bool usable = false;
    int left = 0, top = 0, columns = 0, rows = 0;
    std::vector<uint8_t> blocks;  // by rows of blocks; 1: in a zone
    // The measures the zones were taken with.
    double cell_size = 0, k_catch = 0, net_cell_size = 0, net_row_pitch = 0;
    int net_x0 = 0, net_y0 = 0, net_width = 0, net_height = 0;
};

// One frame of a shot in three sub-steps: it turns at the side walls and is caught near a ball
// or past the top; true when caught (the target cell is then in the probe). Wall turns are
// added to *turns; the place after each sub-step is appended to trail when there is one.
// still: the zones of the grid, which has not changed since they were taken; sub-steps whose
// look-ahead point lies below the top and outside every zone then skip the look-ups.
bool FlyFrame(FlightProbe* probe, const CSrcStorage& params, const CGameNet& net, int* turns,
              std::vector<FlightPoint>* trail, const CatchZones* still = nullptr);

// Flies a shot over a grid that has not changed since its zones were taken, frame by frame as
// FlyFrame does, up to the frame in which it is caught, which is left unflown. Returns the
// frames flown: max_frames when no frame of that many catches it.
int FlyUntilCaught(FlightProbe* probe, const CSrcStorage& params, const CGameNet& net, const CatchZones& zones,
                   int max_frames);

// One frame of the glide into the target cell; true on arrival (or without a target cell).
bool GlideFrame(FlightProbe* probe, const CSrcStorage& params, const CGameNet& net,
                std::vector<FlightPoint>* trail);

// One sub-step of the fireball, which flies straight: false when it would leave the field past
// a side wall or the top (it is then not moved). Otherwise it moves, and *over_cell tells
// whether its centre lies over a cell, which goes into the probe's target.
bool FireballSubStep(FlightProbe* probe, const CSrcStorage& params, const CGameNet& net, bool* over_cell);

// The balls a fireball centred on (cx, cy) over the cell (i, j) touches, in the order its flight
// looks at them: touch(ball, i, j) for each until it returns true. The grid is read afresh for
// every cell, so touch may take balls out of it.
template <class Touch>
void ForEachTouchedBall(const CGameNet& net, double cell_size, int i, int j, double cx, double cy, Touch touch)
{
    for (int bi = i - 1; bi <= i + 1; ++bi)
        for (int bj = j - 2; bj <= j + 1; ++bj) {
            CBall* ball = net.GetBall(bi, bj);
            if (!ball)
                continue;
            const dpoint centre = ball->Centre();
            if (std::hypot(centre.x - cx, centre.y - cy) < cell_size && touch(ball, bi, bj))
                return;
        }
}

// The path of a shot from a ball at rest to where it settles: the places it passes, and the
// cell it settles in (or, for the fireball, the cell over which it first touches a ball or
// ends its flight).
struct ShotPath {
    std::vector<FlightPoint> points;
    bool landed = false;
    int end_i = -1;
    int end_j = -1;
};

// Flies the ball's shot towards (x, y) at the store's speed and speed factor, without touching
// the ball, the grid or the sound.
void TraceShot(const CBall& ball, int x, int y, const CSrcStorage& params, const CGameNet& net, ShotPath* path);
