#pragma once
// The playing field of the arcade game: the strategy field with time in place of missed
// shots. Every m_time_on_step milliseconds of play count as one step against the wave
// allowance, and the timed bonuses last a number of such steps instead of shots. A step that
// falls due while a shot flies or rows are being added waits for both, and is not made up for.

#include "game/field/CGameField.h"

class CTimeGameField : public CGameField {
public:
    CTimeGameField(CSrcStorage* params, FlyControl* fly_control, CGameNet* net, AddRow* add_row);
    ~CTimeGameField() override;

    void Reset() override;
    void Update(int elapsed_ms) override;
    void Shoot(int x, int y) override;
    void Load(OConfig* config) override;

    // Milliseconds since the last time step (not saved).
    int m_elapsed = 0;

private:
    void TimeStep();
};
