/*
 * Removes loose balls from a simulated grid within one call, and skips the search when the grid
 * the shot started from proves that nothing can fall. Occupancy and AllHeld describe that start
 * grid, SetStart hands the description over, and StartFall consults it through NothingCanFall
 * before turning to the base class.
 */
#include "game/demo/CDemoFallControl.h"

#include "game/grid/CBall.h"
#include "game/grid/CGameNet.h"

CDemoFallControl::CDemoFallControl(CSrcStorage* params, CGameNet* net) : FallControl(params, net) {}

CDemoFallControl::~CDemoFallControl() = default;

void CDemoFallControl::SetStart(const std::vector<uint8_t>* cells, bool all_held)
{
    // Only the pointer is kept, so the caller's vector must stay alive and unchanged while this
    // control is used.
    m_start_cells = cells;
    m_start_held = all_held;
}

void CDemoFallControl::Occupancy(const CGameNet& net, std::vector<uint8_t>* cells)
{
    cells->resize(static_cast<size_t>(net.m_width) * net.m_height);
    size_t k = 0;
    for (int i = 0; i < net.m_width; ++i)
        for (int j = 0; j < net.m_height; ++j)
            (*cells)[k++] = net.m_cells[static_cast<size_t>(i)][static_cast<size_t>(j)] != nullptr;
}

bool CDemoFallControl::AllHeld(const CGameNet& net, const std::vector<uint8_t>& cells)
{
    const size_t h = static_cast<size_t>(net.m_height);
    if (cells.size() != static_cast<size_t>(net.m_width) * h)
        return false;
    // The fall's own walk, with its marks on a copy of the cells instead of on the balls.
    std::vector<uint8_t> held(cells.size(), 0);
    auto mark = [&](int i, int j) {
        const size_t c = static_cast<size_t>(i) * h + static_cast<size_t>(j);
        // True only on the first visit to an occupied cell, so no ball is marked twice.
        if (!cells[c] || held[c])
            return false;
        held[c] = 1;
        return true;
    };
    std::vector<spoint> stack;
    net.WalkFromTop(mark, &stack);
    // Equal only if the walk reached every ball; an empty grid counts as held.
    return held == cells;
}

bool CDemoFallControl::NothingCanFall() const
{
    if (!m_start_cells || !m_start_held)
        return false;
    const CGameNet& net = *m_net;
    const int h = net.m_height;
    if (m_start_cells->size() != static_cast<size_t>(net.m_width) * h)
        return false;
    int added_i = -1, added_j = -1;
    size_t k = 0;
    for (int i = 0; i < net.m_width; ++i)
        for (int j = 0; j < h; ++j, ++k) {
            const bool now = net.m_cells[static_cast<size_t>(i)][static_cast<size_t>(j)] != nullptr;
            if (now == ((*m_start_cells)[k] != 0))
                continue;
            // A ball gone, or more than one new: the whole search decides.
            if (!now || added_i >= 0)
                return false;
            added_i = i;
            added_j = j;
        }
    // Nothing was added, or the new ball sits in the top row and hangs by itself.
    if (added_i < 0 || added_j == 0)
        return true;
    // Every start ball is held, so a single one beside the new ball is enough to carry it.
    spoint next[6];
    const int n = net.Neighbours(added_i, added_j, next);
    for (int m = 0; m < n; ++m)
        if ((*m_start_cells)[static_cast<size_t>(next[m].i) * h + static_cast<size_t>(next[m].j)])
            return true;
    return false;
}

void CDemoFallControl::StartFall()
{
    if (NothingCanFall()) {
        m_status = kIdle;
        return;
    }
    FallControl::StartFall();
    for (CBall* b : m_falling)
        CBall::DeleteWithClip(b);
    // The balls are deleted, so their pointers must not stay in the list.
    m_falling.clear();
    m_status = kIdle;
}
