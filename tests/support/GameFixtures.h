#pragma once
// Headless game fixtures: a parameter text for a small grid, a store with plain-colour clip
// templates on a windowless screen (or none, as the demo's simulation has), and grids drawn as
// ASCII pictures.
//
// A picture has one line per row from row 0, cells separated by blanks; odd rows may be
// indented to look hexagonal. Cells: "." empty; "0"-"5" a plain ball of that colour, with a
// face letter a-d for faces 1-4 ("2c"); "S" the stone; "F" the fireball; "J3" a joker, "B3" a
// bomb ("B3!" armed), "X3" a bonus whose effect bursts its whole row, "Y3" one whose effect
// bursts its whole column, each of colour 3.

#include "engine/OSound.h"
#include "game/grid/CBall.h"
#include "game/grid/CSoundStorage.h"
#include "game/shot/CFieldLink.h"
#include "game/grid/CGameNet.h"
#include "game/store/CSrcStorage.h"
#include "game/shot/ExplodeControl.h"
#include "game/shot/FallControl.h"
#include "game/shot/FlyControl.h"
#include "platform/fake/FakeAudio.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class OEngine;

namespace game_test {

constexpr int kGridX = 12;
constexpr int kGridY = 22;
constexpr int kCell = 46;
constexpr int kRowPitch = 40;
constexpr int kColumns = 8;
constexpr int kRows = 10;

// The parameter text of the fixtures; changes replace values ("medium.waves" -> "[1 2]") and
// an empty value removes the key.
std::string ParamText(const std::map<std::string, std::string>& changes = {});

// A test bonus ball: any code, face 5; records its animations; "X" balls list their row and
// "Y" balls their column when caught in a burst; an armed bomb that goes off turns plain and
// bursts alone.
class TestBonus : public CBall {
public:
    TestBonus(int code, OClip* clip, CSrcStorage* params, CGameNet* net);
    void FindBurst(int i, int j, int* count, std::vector<spoint>* cells) override;
    void Activate(int i, int j, int* count, std::vector<spoint>* cells) override;
    void Animate(bool on) override;
    bool IsArmed() const override { return m_armed; }
    void Arm() override;
    bool TickFuse() override;

    bool m_armed = false;
    int m_fuse_left = 0;
    int m_animations = 0;
    int m_activations = 0;
};

class GameEnv {
public:
    // with_screen false: no engine and no templates, like the simulation copy.
    explicit GameEnv(bool with_screen = true, const std::string& params = ParamText());
    ~GameEnv();
    GameEnv(const GameEnv&) = delete;
    GameEnv& operator=(const GameEnv&) = delete;

    // A ball for a picture cell (none for "."), its clip on the screen when there is one.
    CBall* MakeBall(const std::string& token);
    // Empties the grid and fills it from the picture.
    void Load(const std::vector<std::string>& rows);
    // The grid as a picture in canonical form (odd rows indented by one blank, trailing empty
    // rows left out).
    std::vector<std::string> Picture() const;

    std::unique_ptr<OEngine> m_engine;
    CSrcStorage m_store;
    std::unique_ptr<CGameNet> m_net;
};

// The playing field as the controls see it.
class FakeField : public CFieldLink {
public:
    explicit FakeField(GameEnv* env) : m_env(env) {}
    CBall* CreateBallByCode(int code) override;
    bool UpdateColours() override;
    bool HasMasterBall() const override { return m_has_master_ball; }
    bool IsAddingRows() const override { return m_adding_rows; }
    int CountColours() const override;
    // A plain ball of the colour.
    CBall* CreateRowBall(int colour) override { return CreateBallByCode(colour); }
    // There is no next ball: the ball is dropped.
    void ReplaceNextBall(CBall* ball) override;

    GameEnv* m_env;
    bool m_has_master_ball = true;
    bool m_adding_rows = false;
    int m_censuses = 0;
};

// A level's controls on a fixture grid, stepped in the level controller's order; the screen then
// moves and animates the clips as the game screen's tick does.
class LevelRig {
public:
    explicit LevelRig(bool with_screen = true, const std::string& params = ParamText());
    // One 30 ms tick: the chooser's pump (when there is one), flight, burst, fall, the screen.
    void Tick();
    // Ticks until nothing flies, bursts or falls and no splinter is left; false after max_ticks.
    bool RunUntilQuiet(int max_ticks = 2000);
    // A ball of the token on the launcher (x = grid centre, y 530), shot towards the point at
    // the store's speed.
    CBall* Shoot(const std::string& token, double to_x, double to_y);

    GameEnv m_env;
    FakeField m_field;
    FallControl m_fall;
    ExplodeControl m_explode;
    FlyControl m_fly;
};

// A sound chooser on a temporary folder: the sound list text, a short tone for every id it
// names and for the given voice files ("wav/1/a.wav"), played through a recording fake.
// Ids of the sounds played on the fake after the first *seen plays, in order; *seen moves past them.
std::vector<int> HeardSince(const FakeAudio& fake, const OSound& sound, size_t* seen);

class TempSounds {
public:
    TempSounds(const std::string& list, const std::vector<int>& ids,
               const std::vector<std::string>& voices = {});
    ~TempSounds();
    // Ids played since the last call, in order (comments and fixed effects included).
    std::vector<int> Heard();

    FakeAudio m_fake;
    OSound m_sound{m_fake};
    std::unique_ptr<CSoundStorage> m_chooser;
    std::string m_root;
    size_t m_seen = 0;
};

// A ball owned with its clip.
struct BallDeleter {
    void operator()(CBall* ball) const { CBall::DeleteWithClip(ball); }
};
using BallPtr = std::unique_ptr<CBall, BallDeleter>;

// A picture in the canonical form of GameEnv::Picture.
std::vector<std::string> Canon(const std::vector<std::string>& rows);
// The cell token of a ball.
std::string Token(const CBall* ball);
// The grid's rows, odd ones shifted by a blank, each cell by token, the empty rows at the bottom
// left out.
std::vector<std::string> NetPicture(const CGameNet& net, std::string (*token)(const CBall*));
// Cells as "(i,j) (i,j) ...".
std::string CellsText(const std::vector<spoint>& cells);

}  // namespace game_test
