#pragma once
// The opening of every level: the grid is emptied, the score multiplier and the timed bonuses
// reset, "LEVEL <n>" rises slowly in bubble letters for two seconds, and then the first cells
// of the grid fill with random balls, two at a time, favouring the later cells of the range.

class CBubleButton;
class CGameField;
class CGameNet;
class CSrcStorage;
class OConfig;
class OEngine;

class CNewGame {
public:
    static constexpr int kCellsToFill = 60;
    static constexpr int kLabelTime = 2000;  // ms, counted down by kFixedTickMs a tick

    // engine may be none: then no label is shown, but its time still runs.
    CNewGame(CGameNet* net, CGameField* field, CSrcStorage* params, OEngine* engine);
    ~CNewGame();
    CNewGame(const CNewGame&) = delete;
    CNewGame& operator=(const CNewGame&) = delete;

    void Update(int elapsed_ms);
    // The label rises one pixel a tick until its time is up.
    void MoveLabel();
    void Save(OConfig* config);
    // False when the text holds no level start (the caller then drops this one).
    bool Load(OConfig* config);

    CGameNet* m_net = nullptr;
    OEngine* m_engine = nullptr;
    CGameField* m_field = nullptr;
    bool m_is_finished = false;
    CSrcStorage* m_params = nullptr;
    int m_add = kCellsToFill;
    int m_skip_before_adding = 0;
    int m_level_number = 1;
    bool m_label_on = true;
    int m_label_time = kLabelTime;
    CBubleButton* m_label = nullptr;

private:
    // Places one ball; false when the range has no empty cell left.
    bool AddBall();
    bool RangeFull() const;
    void CellOf(int k, int* i, int* j) const;
};
