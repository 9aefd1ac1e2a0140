/*
 * Stores ball pointers by column and row and converts between cells and screen points. PutBall
 * hands a ball to the grid and RemoveBall hands it back; balls still in their cells are deleted
 * with the grid. Position and centre come from one pair of helpers, which CellAt also uses for its
 * distances, so placing and picking agree. Neighbours fixes the adjacency of the shifted rows for
 * the flood fills, which keep their marks on the balls until ClearMarks.
 */
#include "game/grid/CGameNet.h"

#include "engine/OClip.h"
#include "engine/OEngine.h"
#include "game/grid/CBall.h"
#include "game/store/CSrcStorage.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Negative sizes become 0, as the casts to size_t below would turn them into huge ones. Origin,
// size and engine are copied here, while the conversions read cell_size and cell_size_v from the
// parameters on each call.
CGameNet::CGameNet(CSrcStorage* params)
    : m_engine(params->m_engine), m_width(std::max(params->width, 0)), m_height(std::max(params->height, 0)),
      m_x0(params->x), m_y0(params->y), m_cell_size(params->cell_size), m_params(params)
{
    m_cells.assign(static_cast<size_t>(m_width), std::vector<CBall*>(static_cast<size_t>(m_height), nullptr));
}

CGameNet::~CGameNet()
{
    DeleteAll();
}

void CGameNet::DeleteAll()
{
    for (auto& column : m_cells)
        for (CBall*& ball : column) {
            if (!ball)
                continue;
            DeleteClip(m_engine, ball->m_clp);
            ball->m_clp = nullptr;
            delete ball;
            // With the cell emptied, a second pass, such as the one from the destructor, finds
            // nothing to delete.
            ball = nullptr;
        }
}

// Whoever calls this must already hold the pointers to the balls, since the grid will no longer
// delete them.
void CGameNet::Clear()
{
    for (auto& column : m_cells)
        std::fill(column.begin(), column.end(), nullptr);
}

int CGameNet::CountBalls() const
{
    int n = 0;
    for (const auto& column : m_cells)
        for (const CBall* ball : column)
            if (ball && ball->m_color != kStoneCode)
                ++n;
    return n;
}

bool CGameNet::PutBall(CBall* ball, int i, int j)
{
    // On false the ball still belongs to the caller.
    if (!ball || !IsInside(i, j) || m_cells[static_cast<size_t>(i)][static_cast<size_t>(j)])
        return false;
    m_cells[static_cast<size_t>(i)][static_cast<size_t>(j)] = ball;
    if (OClip* clip = ball->m_clp) {
        if (ball->m_color != kFireballCode) {
            const dpoint p = CellPosition(i, j);
            clip->m_pos[0] = p.x;
            clip->m_pos[1] = p.y;
        }
        // Stops the fireball too, although its clip keeps its position.
        clip->m_vel[0] = clip->m_vel[1] = clip->m_vel[2] = 0;
    }
    return true;
}

void CGameNet::RemoveBall(int i, int j)
{
    // The pointer is dropped without being returned, so fetch it with GetBall first if the ball is
    // still needed.
    if (IsInside(i, j))
        m_cells[static_cast<size_t>(i)][static_cast<size_t>(j)] = nullptr;
}

namespace {

// Top-left of a ball sitting in the cell, for a grid at (x0, y0) with cells c wide and rows v
// apart; one place for the arithmetic, so that every caller gets the same bits.
inline dpoint PositionOf(int x0, int y0, double c, double v, int i, int j)
{
    dpoint p;
    // With x0 = 100 and c = 32, cell (2, 1) starts at 100 + 64 + 16 = 180, and cell (2, 0) at 164.
    p.x = x0 + i * c + (j % 2 != 0 ? c / 2 : 0);
    p.y = y0 + j * v;
    return p;
}

inline dpoint CentreOf(int x0, int y0, double c, double v, int i, int j)
{
    dpoint p = PositionOf(x0, y0, c, v, i, j);
    p.x += c / 2;
    // Half of c, not of v: a ball is as tall as it is wide, while rows may lie closer together
    // than that.
    p.y += c / 2;
    return p;
}

}  // namespace

dpoint CGameNet::CellPosition(int i, int j) const
{
    return PositionOf(m_x0, m_y0, m_params->cell_size, m_params->cell_size_v, i, j);
}

dpoint CGameNet::CellCentre(int i, int j) const
{
    return CentreOf(m_x0, m_y0, m_params->cell_size, m_params->cell_size_v, i, j);
}

bool CGameNet::CellAt(int x, int y, int* out_i, int* out_j) const
{
    const double c = m_params->cell_size;
    const double v = m_params->cell_size_v;
    // Written as !(c > 0) so that a NaN size is refused as well as zero or a negative one, before
    // the divisions.
    if (m_width < 1 || m_height < 1 || !(c > 0) || !(v > 0))
        return false;
    // The extra c / 2 on the right takes in the overhang of the odd rows.
    if (x < m_x0 || y < m_y0 || x > m_x0 + m_width * c + c / 2 || y > m_y0 + m_height * v)
        return false;
    const int j0 = static_cast<int>((y - m_y0) / v);
    // The cast cuts toward zero, so a point in the gap left of an odd row gives column 0: 10
    // pixels in with c = 32 is -6 / 32, hence 0.
    const int i0 = static_cast<int>((x - m_x0 - (j0 % 2 != 0 ? c / 2 : 0)) / c);
    const int is = i0 > 0 ? i0 - 1 : i0;
    // Rows overlap when v is less than c, so the row above is tried too. With c = 32 and v = 28, a
    // point 29 down falls in row 1, yet row 0's centre line at 16 is nearer than row 1's at 44.
    const int js = j0 > 0 ? j0 - 1 : j0;
    const int ie = std::min(is + 2, m_width);
    const int je = std::min(js + 2, m_height);
    // The nearest by hypot, the earlier cell on a tie. Squares of the distances pass over the
    // cells that are clearly farther than the nearest; hypot decides among the rest as always.
    double dxs[2][2], dys[2][2], squares[2][2];
    double least = std::numeric_limits<double>::infinity();
    for (int i = is; i < ie; ++i)
        for (int j = js; j < je; ++j) {
            const dpoint p = CentreOf(m_x0, m_y0, c, v, i, j);
            const double dx = x - p.x, dy = y - p.y;
            dxs[i - is][j - js] = dx;
            dys[i - is][j - js] = dy;
            squares[i - is][j - js] = dx * dx + dy * dy;
            least = std::min(least, squares[i - is][j - js]);
        }
    // The small margin covers rounding in the squares, so a cell that hypot might rank as equal or
    // nearer is not passed over.
    const double bound = least * (1 + 1e-9);
    int near = 0, near_i = is, near_j = js;
    for (int i = is; i < ie; ++i)
        for (int j = js; j < je; ++j)
            if (squares[i - is][j - js] <= bound) {
                ++near;
                near_i = i;
                near_j = j;
            }
    // A lone cell within the bound is the nearest by hypot as well.
    if (near == 1) {
        *out_i = near_i;
        *out_j = near_j;
        return true;
    }
    int best_i = is;
    int best_j = js;
    double best = std::numeric_limits<double>::infinity();
    for (int i = is; i < ie; ++i)
        for (int j = js; j < je; ++j) {
            if (squares[i - is][j - js] > bound)
                continue;
            const double d = std::hypot(dxs[i - is][j - js], dys[i - is][j - js]);
            // Strictly less keeps the first cell on a tie: the lower column, then the lower row.
            if (d < best) {
                best = d;
                best_i = i;
                best_j = j;
            }
        }
    *out_i = best_i;
    *out_j = best_j;
    return true;
}

int CGameNet::Neighbours(int i, int j, spoint out[6]) const
{
    // An odd row sits half a cell to the right, so its slanted neighbours are in columns i and i +
    // 1: (2, 1) touches (2, 0) and (3, 0), while (2, 2) touches (1, 1) and (2, 1).
    const bool odd = j % 2 != 0;
    const spoint all[6] = {
        {i + 1, j},
        {i - 1, j},
        {i, j + 1},
        {i, j - 1},
        {odd ? i + 1 : i - 1, j - 1},
        {odd ? i + 1 : i - 1, j + 1},
    };
    int n = 0;
    for (const spoint& p : all)
        if (IsInside(p.i, p.j))
            out[n++] = p;
    return n;
}

void CGameNet::ClearMarks()
{
    for (auto& column : m_cells)
        for (CBall* ball : column)
            if (ball)
                ball->m_is_check = 0;
}

bool CGameNet::BottomRowOccupied() const
{
    // Guards the index m_height - 1 below.
    if (m_height < 1)
        return false;
    // Stones count here, unlike in CountBalls.
    for (const auto& column : m_cells)
        if (column[static_cast<size_t>(m_height - 1)])
            return true;
    return false;
}

void CGameNet::ShakeNeighbours(int i, int j)
{
    if (!m_engine)
        return;
    spoint cells[6];
    const int n = Neighbours(i, j, cells);
    for (int k = 0; k < n; ++k)
        if (CBall* ball = GetBall(cells[k].i, cells[k].j))
            ball->Animate(true);
}

void CGameNet::SetVisible(bool visible)
{
    // Only the balls' own clips are switched; a fuse overlay has its own flag, set through
    // ShowFuse.
    for (auto& column : m_cells)
        for (CBall* ball : column)
            if (ball && ball->m_clp)
                ball->m_clp->m_Visible = visible;
}
