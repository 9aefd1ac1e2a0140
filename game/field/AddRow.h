#pragma once
// Pushes new rows into the grid from the top. Each pass glides every row that holds balls one
// row down (the lowest first, one more row starting every tick), then fills row 0 with new
// balls and, once nothing falls, counts the pass. After the last pass the balls no longer
// hanging from the top fall.

class CFieldLink;
class CGameNet;
class CSrcStorage;
class FallControl;
class FlyControl;
class OConfig;

class AddRow {
public:
    enum { kIdle = 0, kShifting = 1, kBuildingTopRow = 2, kFinishing = 3 };
    // Played at the start of every pass.
    static constexpr int kPassSoundId = 1005;

    AddRow(CSrcStorage* params, CGameNet* net, FallControl* fall_control, FlyControl* fly_control);

    void SetField(CFieldLink* field) { m_field = field; }
    // Begins adding n rows. Nothing happens while no colour is in play (there is nothing to
    // draw the new balls from) or for n below 1.
    void Start(int n);
    void Update();
    void Save(OConfig* config);
    void Load(OConfig* config);

    void ShiftRows();
    void BuildTopRow();
    void Finish();

    FallControl* m_fall_control;
    int m_status = kIdle;
    CSrcStorage* m_params;
    CGameNet* m_net;
    CFieldLink* m_field = nullptr;
    FlyControl* m_fly_control;
    int m_i = 0;
    int m_j = 0;
    int m_count = 0;

private:
    void StartPass();
    // Sets the lowest row not started yet that holds balls gliding one row down; empty rows
    // are passed over.
    void StartNextRow();
    // One step of every gliding ball; one that reaches the cell below takes it, or goes back
    // to its own when that cell never came free. False when no ball moved.
    bool MoveShiftingBalls();
};
