#pragma once
// game/grid: the ball grid and its balls. CGameNet holds the cells, CBall is the base of every
// ball (its clip, its flight step, its burst test), CSimpleBall the plain coloured ball, spoint
// the cell and point types. ShotFlight is the flight itself on a bare point, shared by the flying
// ball and the aiming line. CSoundStorage, the sound chooser, lives here too: it picks sounds
// by the kind of ball, and a ball plays its own bounce. Includes only the store.
//
// The grid of balls in the playing field: width columns by height rows, every odd row shifted
// right by half a cell. A ball put into a cell belongs to the grid until RemoveBall takes it
// out again.
//
// Every flood fill of the game visits the neighbours of (i, j) in this order: (i+1, j),
// (i-1, j), (i, j+1), (i, j-1), then for an odd row (i+1, j-1) and (i+1, j+1), for an even row
// (i-1, j-1) and (i-1, j+1); cells outside the grid are skipped.

#include "game/grid/spoint.h"

#include <cstddef>
#include <vector>

class CBall;
class CSrcStorage;
class OEngine;

class CGameNet {
public:
    explicit CGameNet(CSrcStorage* params);
    virtual ~CGameNet();
    CGameNet(const CGameNet&) = delete;
    CGameNet& operator=(const CGameNet&) = delete;

    // Deletes every ball with its clip (taking the clip off the screen first); cells empty.
    void DeleteAll();
    // Empties every cell without deleting anything.
    void Clear();
    // Balls in the grid, stones not counted.
    int CountBalls() const;
    // False, changing nothing, when the cell is taken or outside the grid. Otherwise the ball
    // goes into the cell, its clip to the cell's place (a fireball's clip stays where it is)
    // and its velocity to zero.
    bool PutBall(CBall* ball, int i, int j);
    // True for an empty cell inside the grid.
    bool IsEmpty(int i, int j) const
    {
        return IsInside(i, j) && !m_cells[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    }
    // Empties the cell; the ball is neither moved nor deleted.
    void RemoveBall(int i, int j);
    // The cell's ball; none for an empty cell or one outside the grid.
    CBall* GetBall(int i, int j) const
    {
        return IsInside(i, j) ? m_cells[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] : nullptr;
    }
    bool IsInside(int i, int j) const { return i >= 0 && j >= 0 && i < m_width && j < m_height; }
    // Top-left of a ball clip sitting in the cell.
    dpoint CellPosition(int i, int j) const;
    // Centre of the cell (depth 0).
    dpoint CellCentre(int i, int j) const;
    // The cell whose centre is nearest to the screen point; false outside the grid area.
    bool CellAt(int x, int y, int* i, int* j) const;
    // The neighbour cells inside the grid, in the flood-fill order; returns how many.
    int Neighbours(int i, int j, spoint out[6]) const;
    // The flood fill from the top row that decides which balls hang: take(i, j) is asked about
    // every top-row cell and every neighbour of a cell it took, and returns whether it takes
    // that cell (a ball not taken yet). The caller keeps the marks; stack is scratch space. Only
    // the set of cells taken counts, not the order.
    template <class Take> void WalkFromTop(Take take, std::vector<spoint>* stack) const
    {
        stack->clear();
        for (int i = 0; i < m_width; ++i)
            if (take(i, 0))
                stack->push_back({i, 0});
        while (!stack->empty()) {
            const spoint p = stack->back();
            stack->pop_back();
            spoint next[6];
            const int n = Neighbours(p.i, p.j, next);
            for (int k = 0; k < n; ++k)
                if (take(next[k].i, next[k].j))
                    stack->push_back(next[k]);
        }
    }
    // Clears the flood-fill mark of every ball.
    void ClearMarks();
    bool BottomRowOccupied() const;
    // The balls around a cell where a ball has just landed play their animation (only on a
    // screen).
    void ShakeNeighbours(int i, int j);
    void SetVisible(bool visible);

    std::vector<std::vector<CBall*>> m_cells;  // [column][row]
    OEngine* m_engine = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_x0 = 0;
    int m_y0 = 0;
    double m_cell_size = 0;
    CSrcStorage* m_params = nullptr;
};
