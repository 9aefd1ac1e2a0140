#pragma once
// The aiming line of the sight bonus: semi-transparent dots in the launcher ball's colour
// along the path the shot would take, bouncing off the side walls, ending in the cell where
// the ball would settle. Every update simulates the path afresh on a light probe (a point
// and a size, no sprite); dot clips are kept and reused.

#include <vector>

class OClip;
class CBall;
class CGameNet;
class CSrcStorage;

class CSight {
public:
    // Dots at this transparency, drawn behind the balls.
    static constexpr int kDotTransparency = 130;
    static constexpr double kDotDepth = 1.0;
    // Dot groups past the six colours.
    static constexpr int kStoneGroup = 6;
    static constexpr int kFireballGroup = 7;

    CSight(OClip* dot_clip, CSrcStorage* params, CGameNet* net, int anchor_x, int anchor_y);
    virtual ~CSight();

    CSight(const CSight&) = delete;
    CSight& operator=(const CSight&) = delete;

    // Recomputes the path from the anchor towards (x, y) for the ball on the launcher.
    void Update(int x, int y, const CBall* ball);
    void HideDots();
    void SetVisible(bool visible);

    // The cell the last path ended in; false when it found none (a fireball's wall, a
    // back-off that ran out of grid).
    bool LandingCell(int* i, int* j) const;
    // Dots placed by the last Update (the others are hidden).
    int PlacedDots() const { return m_placed; }

    static int DotGroup(int code);

    int m_target_x = 300;
    int m_target_y = 200;
    OClip* m_dot_clip;
    CGameNet* m_net;
    CSrcStorage* m_params;
    int m_anchor_x;
    int m_anchor_y;
    std::vector<OClip*> m_dots;
    bool m_visible = true;

private:
    struct Probe {
        double x = 0, y = 0;
        int width = 0, height = 0;
    };

    // Places the next dot: centred on the probe, or one spacing on from the previous dot.
    OClip* PlaceDot(const Probe& probe, bool centred, int group, double ux, double uy);
    // The place of a dot centred on the probe.
    void CentredDot(const Probe& probe, double* x, double* y) const;
    // Whether the probe has drawn far enough from the last dot for another one.
    bool DotDue(const Probe& probe) const;
    // Steps (x, y) back by (dx, dy) until it lies in an empty cell; false when the walk
    // leaves the grid below or runs too long.
    bool BackOff(double x, double y, double dx, double dy, int* i, int* j) const;

    int m_placed = 0;
    bool m_landed = false;
    int m_land_i = -1;
    int m_land_j = -1;
};
