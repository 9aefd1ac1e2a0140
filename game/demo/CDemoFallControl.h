#pragma once
// The demo's fall control: loose balls leave the grid and are deleted at once.

#include "game/shot/FallControl.h"

#include <cstdint>
#include <vector>

class CDemoFallControl : public FallControl {
public:
    CDemoFallControl(CSrcStorage* params, CGameNet* net);
    virtual ~CDemoFallControl();

    void StartFall() override;

    // The grid a simulated shot starts from: which cells hold a ball ([i * height + j], from
    // Occupancy) and whether every ball of it hangs from the top row (AllHeld). A landing that
    // takes no ball away then only has to hang the new one on another for nothing to fall;
    // the search over the whole grid is left out. None (the default) always searches.
    void SetStart(const std::vector<uint8_t>* cells, bool all_held);

    // Which cells of the grid hold a ball, as SetStart takes them.
    static void Occupancy(const CGameNet& net, std::vector<uint8_t>* cells);
    // Whether every ball of the cells hangs from the top row through neighbouring balls.
    static bool AllHeld(const CGameNet& net, const std::vector<uint8_t>& cells);

private:
    // True when the grid is the start one plus at most one ball hung on it, all held then.
    bool NothingCanFall() const;

    const std::vector<uint8_t>* m_start_cells = nullptr;
    bool m_start_held = false;
};
