#pragma once
// The playing grid as qorvanet.cfg sets it, shared with the painter of the game screen's
// background so the drawn well and the grid line up.

namespace geometry {

constexpr int kGridX = 12;       // left edge of the grid in pixels
constexpr int kGridY = 22;       // top edge
constexpr int kColumns = 12;     // grid width in cells
constexpr int kRows = 12;        // grid height in rows
constexpr int kCell = 46;        // cell pitch across and ball size
constexpr int kRowPitch = 40;    // row pitch (46 * sqrt(3) / 2, rounded)
constexpr int kLauncherY = 530;  // top of the launcher ball
// Right edge of the grid: odd rows are shifted by half a cell.
constexpr int kGridRight = kGridX + kColumns * kCell + kCell / 2;
// Bottom of the balls of the last row.
constexpr int kGridBottom = kGridY + (kRows - 1) * kRowPitch + kCell;

static_assert(kGridRight <= 600, "the grid must stay inside the playing area");
static_assert(kGridBottom < kLauncherY, "the last row must lie above the launcher");
static_assert(kColumns <= kRows, "saved levels number the cells by rows, so no more columns than rows");

}  // namespace geometry
