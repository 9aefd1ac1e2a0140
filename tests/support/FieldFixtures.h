#pragma once
// A whole playing field on the game fixtures' store: the grid, the fall, burst and flight
// controls, row insertion and the strategy field wired as a level controller wires them, with
// plain-colour templates for every clip the field, the sight, the tank and the bonus balls copy.
//
// Pictures as in GameFixtures.h, with the real bonus balls: "S" stone, "F" fireball, and a
// letter with the colour for the others: "V3" sight, "J3" joker, "B3" bomb ("B3!" armed),
// "P3" painter, "D3" double score, "Q3" quadruple score, "L3" lonely-ball blast, "C3" colour
// blast. Plain balls "0"-"5" with a face letter a-d.

#include "tests/support/GameFixtures.h"

#include <string>
#include <vector>

class AddRow;
class CGameField;
class ExplodeControl;
class FallControl;
class FlyControl;

namespace game_test {

class FieldWorld {
public:
    // with_screen false: no engine and no templates (the demo's simulation).
    explicit FieldWorld(bool with_screen = true, const std::string& params = ParamText());
    ~FieldWorld();
    FieldWorld(const FieldWorld&) = delete;
    FieldWorld& operator=(const FieldWorld&) = delete;

    // A ball for a picture cell (none for "."), made by the field's factory.
    CBall* MakeBall(const std::string& token);
    void Load(const std::vector<std::string>& rows);
    std::vector<std::string> Picture() const;
    // FindBurst of the ball at (i, j), as the burst control asks it.
    std::vector<spoint> Burst(int i, int j, int* count = nullptr);
    // The landing of the ball at (i, j): the burst control's group burst, then every control
    // stepped until nothing bursts or falls any more.
    void Land(int i, int j);
    // Steps the controls (flight, burst, fall, rows) once, as the level controller does.
    void Tick();
    // Ticks until flight, burst, fall and row insertion are all idle (at most max_ticks).
    int Settle(int max_ticks = 2000);

    GameEnv m_env;
    CSrcStorage& m_store;
    CGameNet* m_net;
    FallControl* m_fall = nullptr;
    ExplodeControl* m_explode = nullptr;
    FlyControl* m_fly = nullptr;
    AddRow* m_add_row = nullptr;
    CGameField* m_field = nullptr;
};

// Plain-colour templates of every clip the field, the sight, the tank and the bonus balls copy;
// Free deletes the game screen's share of them (the store deletes the rest).
void AddFieldTemplates(CSrcStorage& store);
void FreeFieldTemplates(CSrcStorage& store);

// The token of a ball in FieldWorld pictures.
std::string FieldToken(const CBall* ball);

}  // namespace game_test
