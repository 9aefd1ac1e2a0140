#include "platform/DirtyList.h"

#include <algorithm>

namespace {

// A union is cheap when the pixels it adds beyond the two rectangles are at most a quarter
// of theirs, or a few dozen: drawing a little more costs less than another piece.
constexpr int64_t kMergeSlack = 64;
// Cutting pieces around pieces is bounded; past this many steps the list turns into tiles.
constexpr int kMaxSteps = 4096;
// The side of the cells of the grid that finds an entry's neighbours.
constexpr int kCell = 64;

inline int64_t BoxArea(int x0, int y0, int x1, int y1)
{
    return int64_t(x1 - x0) * (y1 - y0);
}

// The pixels that change inside the union of two overlapping rectangles, of which real_a
// and real_b pixels change: their sum less the part both hold, which is counted as if each
// one's changed pixels were spread evenly over it (exact for two rectangles changed whole).
inline int64_t UnionReal(int ax0, int ay0, int ax1, int ay1, int64_t real_a, int bx0, int by0, int bx1, int by1,
                         int64_t real_b)
{
    const double shared = double(
        BoxArea(std::max(ax0, bx0), std::max(ay0, by0), std::min(ax1, bx1), std::min(ay1, by1)));
    const double both = shared * (double(real_a) / double(BoxArea(ax0, ay0, ax1, ay1))) *
                        (double(real_b) / double(BoxArea(bx0, by0, bx1, by1)));
    return real_a + real_b - static_cast<int64_t>(both + 0.5);
}

// Whether a union of `area` pixels, `real` of which change, adds little. Counting only the
// changed pixels keeps unions of unions from growing by a quarter at every step.
inline bool CheapUnion(int64_t area, int64_t real)
{
    return area - real <= std::max(real / 4, kMergeSlack);
}

}  // namespace

void DirtyList::SetBounds(int width, int height)
{
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_cell_cols = (m_width + kCell - 1) / kCell;
    m_cell_rows = (m_height + kCell - 1) / kCell;
    m_cells.assign(size_t(m_cell_cols) * m_cell_rows, {});
    m_used_cells.clear();
    Clear();
}

void DirtyList::Clear()
{
    m_boxes.clear();
    m_live = 0;
    m_pending.clear();
    for (uint32_t c : m_used_cells)
        m_cells[c].clear();
    m_used_cells.clear();
    m_seen.clear();
    m_tile = 0;
    m_tiles.clear();
    m_any_tile = false;
    m_rects.clear();
    m_rects_stale = false;
}

int DirtyList::TileSize() const
{
    if (m_rects_stale)
        Rects();  // settles the tile size
    return m_tile;
}

DirtyList::Box DirtyList::Cut(const PixelRect& r) const
{
    return Box{std::max(r.x, 0), std::max(r.y, 0),
               static_cast<int>(std::min<int64_t>(int64_t(r.x) + r.w, m_width)),
               static_cast<int>(std::min<int64_t>(int64_t(r.y) + r.h, m_height)), 0};
}

void DirtyList::Add(const PixelRect& r)
{
    const Box b = Cut(r);
    if (b.x0 >= b.x1 || b.y0 >= b.y1)
        return;
    AddBox(b, BoxArea(b.x0, b.y0, b.x1, b.y1));
}

void DirtyList::AddBox(Box b, int64_t real)
{
    b.real = std::clamp<int64_t>(real, 0, BoxArea(b.x0, b.y0, b.x1, b.y1));
    m_rects_stale = true;
    if (m_tile > 0) {
        MarkTiles(b);
        return;
    }
    if (!Place(b) || m_live > size_t(kMaxRects))
        ToTiles();
}

void DirtyList::Add(const PixelRect& a, const PixelRect& b)
{
    const bool overlap = a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.y < b.y + b.h && b.x < a.x + a.w &&
                         b.y < a.y + a.h && a.x < b.x + b.w;
    if (overlap) {
        const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
        const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
        const int64_t real = UnionReal(a.x, a.y, a.x + a.w, a.y + a.h, int64_t(a.w) * a.h, b.x, b.y, b.x + b.w,
                                       b.y + b.h, int64_t(b.w) * b.h);
        if (CheapUnion(BoxArea(x0, y0, x1, y1), real)) {
            // Cut to the picture, the union keeps its share of the changed pixels.
            const Box u = Cut(PixelRect{x0, y0, x1 - x0, y1 - y0});
            if (u.x0 < u.x1 && u.y0 < u.y1)
                AddBox(u, real * BoxArea(u.x0, u.y0, u.x1, u.y1) / BoxArea(x0, y0, x1, y1));
            return;
        }
    }
    Add(a);
    Add(b);
}

void DirtyList::Register(size_t index)
{
    const Box& b = m_boxes[index];
    for (int row = b.y0 / kCell; row <= (b.y1 - 1) / kCell; ++row)
        for (int col = b.x0 / kCell; col <= (b.x1 - 1) / kCell; ++col) {
            const uint32_t c = uint32_t(row * m_cell_cols + col);
            if (m_cells[c].empty())
                m_used_cells.push_back(c);
            m_cells[c].push_back(uint32_t(index));
        }
}

void DirtyList::Candidates(const Box& b)
{
    m_candidates.clear();
    if (++m_search == 0) {  // the stamps wrapped round
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_search = 1;
    }
    for (int row = b.y0 / kCell; row <= (b.y1 - 1) / kCell; ++row)
        for (int col = b.x0 / kCell; col <= (b.x1 - 1) / kCell; ++col)
            for (uint32_t index : m_cells[size_t(row) * m_cell_cols + col])
                if (m_seen[index] != m_search) {
                    m_seen[index] = m_search;
                    m_candidates.push_back(index);
                }
}

bool DirtyList::Place(Box b)
{
    m_pending.assign(1, b);
    int steps = 0;
    while (!m_pending.empty()) {
        Box p = m_pending.back();
        m_pending.pop_back();
        Candidates(p);
        bool placed = false;
        for (size_t k = 0; k < m_candidates.size(); ++k) {
            if (++steps > kMaxSteps) {
                m_pending.push_back(p);
                return false;
            }
            const size_t i = m_candidates[k];
            const Box e = m_boxes[i];
            // Only rectangles that overlap are looked at; touching ones stay apart.
            if (!(p.y0 < e.y1 && e.x0 < p.x1 && e.y0 < p.y1 && p.x0 < e.x1))
                continue;
            if (e.x0 <= p.x0 && e.y0 <= p.y0 && p.x1 <= e.x1 && p.y1 <= e.y1) {
                m_boxes[i].real = std::max(e.real, p.real);  // already covered
                placed = true;
                break;
            }
            const int iy0 = std::max(p.y0, e.y0), iy1 = std::min(p.y1, e.y1);
            const Box u{std::min(p.x0, e.x0), std::min(p.y0, e.y0), std::max(p.x1, e.x1), std::max(p.y1, e.y1),
                        UnionReal(p.x0, p.y0, p.x1, p.y1, p.real, e.x0, e.y0, e.x1, e.y1, e.real)};
            if (CheapUnion(BoxArea(u.x0, u.y0, u.x1, u.y1), u.real)) {
                // e leaves the list (this includes e inside p); p grows and meets the list afresh.
                m_boxes[i] = Box{0, 0, 0, 0, 0};
                --m_live;
                p = u;
                Candidates(p);
                k = size_t(-1);
                continue;
            }
            // A small shared part is drawn twice rather than cut out: every piece costs a
            // call per row in each step from the drawing to the display.
            const int64_t shared = BoxArea(std::max(p.x0, e.x0), iy0, std::min(p.x1, e.x1), iy1);
            if (shared * 4 < std::min(BoxArea(p.x0, p.y0, p.x1, p.y1), BoxArea(e.x0, e.y0, e.x1, e.y1)))
                continue;
            // p is cut around e: the bands above and below it, then the parts beside it, each
            // taking its share of p's changed pixels.
            const int64_t p_area = BoxArea(p.x0, p.y0, p.x1, p.y1);
            auto piece = [&](int x0, int y0, int x1, int y1) {
                m_pending.push_back(Box{x0, y0, x1, y1, p.real * BoxArea(x0, y0, x1, y1) / p_area});
            };
            if (p.y0 < e.y0)
                piece(p.x0, p.y0, p.x1, e.y0);
            if (e.y1 < p.y1)
                piece(p.x0, e.y1, p.x1, p.y1);
            if (p.x0 < e.x0)
                piece(p.x0, iy0, e.x0, iy1);
            if (e.x1 < p.x1)
                piece(e.x1, iy0, p.x1, iy1);
            placed = true;
            break;
        }
        if (!placed) {
            m_boxes.push_back(p);
            m_seen.push_back(0);
            ++m_live;
            Register(m_boxes.size() - 1);
        }
    }
    return true;
}

void DirtyList::ToTiles()
{
    m_tile = kFirstTile;
    m_cols = (m_width + m_tile - 1) / m_tile;
    m_rows = (m_height + m_tile - 1) / m_tile;
    m_tiles.assign(size_t(m_cols) * m_rows, 0);
    for (const Box& b : m_boxes)
        if (b.x0 < b.x1)
            MarkTiles(b);
    for (const Box& b : m_pending)
        MarkTiles(b);
    m_boxes.clear();
    m_live = 0;
    m_pending.clear();
    m_rects_stale = true;
}

void DirtyList::MarkTiles(const Box& b)
{
    const int c0 = b.x0 / m_tile, c1 = (b.x1 - 1) / m_tile;
    const int r0 = b.y0 / m_tile, r1 = (b.y1 - 1) / m_tile;
    for (int row = r0; row <= r1; ++row)
        std::fill_n(m_tiles.begin() + size_t(row) * m_cols + c0, c1 - c0 + 1, uint8_t(1));
    m_any_tile = true;
}

void DirtyList::Coarsen() const
{
    const int cols = (m_cols + 1) / 2, rows = (m_rows + 1) / 2;
    std::vector<uint8_t> tiles(size_t(cols) * rows, 0);
    for (int row = 0; row < m_rows; ++row)
        for (int col = 0; col < m_cols; ++col)
            tiles[size_t(row / 2) * cols + col / 2] |= m_tiles[size_t(row) * m_cols + col];
    m_tiles.swap(tiles);
    m_cols = cols;
    m_rows = rows;
    m_tile *= 2;
}

void DirtyList::BuildRectsFromTiles() const
{
    // Runs of marked tiles in each row; a run with the same columns as one in the row above
    // lengthens that rectangle downwards.
    struct Run {
        int c0, c1, row0;
    };
    std::vector<Run> open, next;
    m_rects.clear();
    auto finish = [&](const Run& run, int row_end) {
        const int x0 = run.c0 * m_tile, y0 = run.row0 * m_tile;
        const int x1 = std::min(run.c1 * m_tile, m_width), y1 = std::min(row_end * m_tile, m_height);
        m_rects.push_back(PixelRect{x0, y0, x1 - x0, y1 - y0});
    };
    for (int row = 0; row <= m_rows; ++row) {
        next.clear();
        size_t k = 0;
        const uint8_t* t = row < m_rows ? m_tiles.data() + size_t(row) * m_cols : nullptr;
        for (int c = 0; t && c < m_cols;) {
            if (!t[c]) {
                ++c;
                continue;
            }
            const int c0 = c;
            while (c < m_cols && t[c])
                ++c;
            // Runs of the row above that end before this one are finished.
            while (k < open.size() && open[k].c0 < c0)
                finish(open[k++], row);
            if (k < open.size() && open[k].c0 == c0 && open[k].c1 == c)
                next.push_back(open[k++]);
            else
                next.push_back(Run{c0, c, row});
        }
        while (k < open.size())
            finish(open[k++], row);
        open.swap(next);
    }
}

const std::vector<PixelRect>& DirtyList::Rects() const
{
    if (!m_rects_stale)
        return m_rects;
    m_rects_stale = false;
    if (m_tile == 0) {
        m_rects.clear();
        for (const Box& b : m_boxes)
            if (b.x0 < b.x1)
                m_rects.push_back(PixelRect{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0});
        // Top to bottom: the pieces are then drawn and copied through memory in order.
        std::sort(m_rects.begin(), m_rects.end(),
                  [](const PixelRect& a, const PixelRect& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        return m_rects;
    }
    BuildRectsFromTiles();
    while (m_rects.size() > size_t(kMaxRects)) {
        Coarsen();
        BuildRectsFromTiles();
    }
    return m_rects;
}

int64_t DirtyList::Area() const
{
    int64_t area = 0;
    for (const PixelRect& r : Rects())
        area += int64_t(r.w) * r.h;
    return area;
}
