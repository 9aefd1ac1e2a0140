#pragma once
// The aiming line of the sight bonus: semi-transparent dots in the launcher ball's colour
// along the path the shot would take, bouncing off the side walls, ending in the cell where
// the ball would settle (the fireball's line ends where it first touches a ball). The path is
// the shot's own flight, run on a bare probe from the ball's place at the game's speed, so
// the line and the shot cannot disagree. Dot clips are kept and reused.

#include "game/grid/ShotFlight.h"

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

    CSight(OClip* dot_clip, CSrcStorage* params, CGameNet* net);
    virtual ~CSight();

    CSight(const CSight&) = delete;
    CSight& operator=(const CSight&) = delete;

    // The mouse point (x, y) becomes the target; the path is drawn for the ball on the
    // launcher (none hides the line until a ball comes).
    void Update(int x, int y, const CBall* ball);
    // The path again for the same target: the ball, the grid or the speed may have changed.
    void Refresh(const CBall* ball) { Update(m_target_x, m_target_y, ball); }
    void HideDots();
    void SetVisible(bool visible);

    // The cell the last path ended in; false when it found none (a shot with no free cell
    // behind its catch point, a fireball that never was over a cell).
    bool LandingCell(int* i, int* j) const;
    // Dots placed by the last Update (the others are hidden).
    int PlacedDots() const { return m_placed; }

    static int DotGroup(int code);

    int m_target_x = 300;
    int m_target_y = 200;
    OClip* m_dot_clip;
    CGameNet* m_net;
    CSrcStorage* m_params;
    std::vector<OClip*> m_dots;
    bool m_visible = true;

private:
    // A dot centred on the ball whose top-left is (x, y).
    void PlaceDot(double x, double y, int group);
    // Dots along the path, one spacing apart; the spacing starts afresh where the shot turned
    // at a wall, and the last dot sits where the path ends.
    void PlaceDots(int group);

    ShotPath m_path;
    int m_placed = 0;
};
