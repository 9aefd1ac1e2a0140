#pragma once
// game/field: the playing fields and what stands around the launcher. CGameField is the
// strategy field and CTimeGameField the arcade one; AddRow pushes rows in, CMoveMasterBall
// animates the launcher ball, CNextControl shows the next colour, CWaterControl is the water
// tank and CSight the aiming line. Includes bonus and the rooms below it.
//
// The playing field of the strategy game: the launcher ball (shot next) and the next ball
// (floating in the tank). It aims and shoots, and between two shots decides what comes next:
// a shot that removed nothing is a miss, misses count against an allowance that shrinks from
// wave to wave, and when it runs out -- or a colour disappears from play -- rows are pushed in;
// otherwise a new ball is made and the next ball moves onto the launcher. It also runs the
// idle and hover animations, the aiming sight, the launcher ball's movement, the next-colour
// indicator and the water-tank panel.

#include "game/bonus/CBonusDraw.h"
#include "game/field/CMoveMasterBall.h"
#include "game/field/CNextControl.h"
#include "game/field/CWaterControl.h"
#include "game/shot/CFieldLink.h"

#include <string>

class AddRow;
class CBall;
class CGameNet;
class CSight;
class CSrcStorage;
class FlyControl;
class OConfig;
class OEngine;

// A colour disappeared from play and rows are owed. Program-wide; a new level controller and
// a restored level clear it.
extern bool g_colour_lost;

class CGameField : public CFieldLink {
public:
    // m_balls_before_shoot of a shot that must not count as a miss.
    static constexpr int kNoMiss = 1000;
    static constexpr int kLauncherY = CMoveMasterBall::kLauncherY;
    static constexpr int kNextBallX = 720;
    // The ball under the mouse is looked for no lower than this far above the launcher ball.
    static constexpr int kHoverClamp = 12;

    // Gives a launcher ball's clip the shot's velocity towards (x, y) (AimVelocity); the demo
    // aims its simulated shots through it too.
    static void AimClip(OClip* clip, int x, int y, double cell_size, double speed);

    CGameField(CSrcStorage* params, FlyControl* fly_control, CGameNet* net, AddRow* add_row);
    ~CGameField() override;

    CGameField(const CGameField&) = delete;
    CGameField& operator=(const CGameField&) = delete;

    virtual void Reset();
    virtual void Update(int elapsed_ms);
    virtual void Shoot(int x, int y);
    virtual void Save(OConfig* config);
    virtual void Load(OConfig* config);
    virtual void Show(bool visible);

    void Aim(int x, int y);
    // The aiming line drawn afresh for the launcher ball and the mouse point it last had: the
    // ball, the grid under the line or the speed may have changed. Without a launcher ball it
    // keeps the path of the shot in flight, or shows nothing once the shot is over.
    void RefreshSight();
    // The ball becomes the next ball; the old next ball, if any, the launcher ball.
    void AdvanceBalls(CBall* ball);
    // The joker's effect: the ball (its clip already on the screen) replaces the next ball.
    void ReplaceNextBall(CBall* ball) override;
    // Colour census; true while the grid holds a ball of a colour in play.
    bool UpdateColours() override;
    int CountColours() const override;
    // A random colour not in play; -1 when none is in play or all are.
    int RandomAbsentColour();
    // Face 0-4 for a new plain ball, advancing the face cycle.
    int ChooseFace();
    CBall* CreateBallByCode(int code) override;
    // draw_face false gives a plain ball face 0 without touching the face cycle (for loaders,
    // which overwrite the face anyway).
    CBall* CreateBallByCode(int code, bool draw_face);
    // Loaders make their balls without drawing a face: a restore must not move the face cycle.
    CBall* CreateBallForLoad(int code) override { return CreateBallByCode(code, false); }
    bool HasMasterBall() const override { return m_master_ball != nullptr; }
    bool IsAddingRows() const override;
    void RemoveBalls();

    // A new ball of the colour as the field, an added row or the level start makes it: the
    // bonus chance, the bonus kind draw of that variant and the joker rule; a plain ball when
    // no bonus is drawn. Its clip is on the screen, visible and not moving by itself.
    CBall* MakeDrawnBall(BonusDrawVariant variant, int colour);
    CBall* CreateRowBall(int colour) override { return MakeDrawnBall(BonusDrawVariant::kAddedRow, colour); }

    // The launcher's place (top-left of the clip).
    double LauncherX() const;
    // Whether the last census found a ball of a colour in play in the grid (what UpdateColours
    // returned). The level controller ends a level on its own count of the grid
    // (CGame::GridHoldsColour), whatever the waiting balls' colours.
    bool ColourInGrid() const { return m_colour_in_grid; }

    AddRow* m_add_row;
    bool m_ignore_mouse = false;
    CBall* m_master_ball = nullptr;
    CBall* m_next_ball = nullptr;
    OEngine* m_engine;
    CSrcStorage* m_params;
    FlyControl* m_fly_control;
    CGameNet* m_net;
    int m_grid_x;
    double m_cell_size;
    int m_current_wave = 0;
    int m_current_step = 0;
    int m_balls_before_shoot = kNoMiss;
    int m_faces[4] = {1, 2, 3, 4};
    int m_smile_count = 1;
    int m_ncurrent_step = 0;
    int m_face_curr = 0;
    CSight* m_sight = nullptr;
    int m_anim_timer = 0;
    CNextControl m_next_control;
    CMoveMasterBall m_mover;
    CWaterControl m_water;

protected:
    // The idle animation of a face or bonus ball (its sound only when with_sound); the
    // arcade field plays it without.
    void IdleAnimation(bool with_sound);
    // The ball plays its animation; its new clip is sorted into the drawing order.
    void AnimateInPlace(CBall* ball);
    // True when a hover or idle sound may play now, and the next one then waits
    // m_sound_cooldown_period.
    bool TakeSoundTurn();
    // The part of a tick both fields share: the indicator, the launcher ball, idle animations
    // and the sight once the bottom row is reached.
    void UpdateLauncher(int elapsed_ms, bool idle_sound);
    // Counts a miss (or, in the arcade game, a time step) against the wave allowance.
    void AdvanceWave();
    // The sight, the cursor and a new ball once the shot is over and no rows are being added;
    // false when no ball of a colour in play is left (no new ball is made).
    bool PrepareNextShot(bool use_mouse, bool present);
    void MakeNewBall();
    // Sends the launcher ball off towards (x, y), aimed no lower than AimVelocity allows: the
    // sight shows this shot's path, the shot sound plays and the grid's ball count is kept to
    // tell a miss. False without a launcher ball.
    bool LaunchMasterBall(int x, int y);
    // One shot (or, in the arcade game, one time step) off the double, quadruple and sight
    // counters; the multiplier drops back to 1 with the last of its shots.
    void CountTimedBonuses();
    void DeleteSight();
    void FloatNextBall();
    // A bonus ball of the kind; none for a kind without a class.
    CBall* MakeBonusBall(int kind, int colour);
    // The joker rule: a joker of a colour out of play, or a plain ball of the drawn colour when
    // the grid holds that colour (checked only when check_grid); none when no colour is out of
    // play (or none is in play).
    CBall* MakeJoker(int colour, bool check_grid);
    CBall* MakePlainBall(int colour, int face);
    // Visible, not moving by itself, on the screen.
    void Present(CBall* ball);
    void PlaceNextBall(CBall* ball);
    // A saved ball under the prefix, made from its code (no face drawn) and loaded; none when
    // its "exist" key is 0 or its code names no ball.
    CBall* LoadBall(OConfig* config, const std::string& prefix);
    // The launcher ball, the next ball and the grid's balls in place of the present ones.
    void LoadBalls(OConfig* config);

    bool m_colour_in_grid = true;
};
