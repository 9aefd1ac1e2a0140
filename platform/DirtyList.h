#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// A rectangle of window pixels: left, top, width, height.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// The parts of a picture changed since it was last drawn, as rectangles that do not overlap,
// so that no pixel is drawn or sent twice. Overlapping rectangles become their union only
// when that adds little area to the pixels added, so that a cloud of small changes does not
// grow into one box by unions of unions; otherwise the newer one is cut around the older. Past
// kMaxRects pieces the list turns into a grid of tiles, made coarser while its rectangles
// would still be too many: what is covered stays close to what changed, and many small
// changes far apart never become one box around all of them.
class DirtyList {
public:
    static constexpr int kMaxRects = 256;
    static constexpr int kFirstTile = 16;

    // The picture's size: every rectangle is cut to it. Empties the list.
    void SetBounds(int width, int height);
    void Add(const PixelRect& r);
    // Adds both, as one union when they overlap and that is cheap: the old and the new place
    // of something that moved a little.
    void Add(const PixelRect& a, const PixelRect& b);
    void Clear();
    bool Empty() const { return m_live == 0 && !m_any_tile; }
    // The covered parts: disjoint, inside the bounds, at most kMaxRects of them.
    const std::vector<PixelRect>& Rects() const;
    // Pixels covered.
    int64_t Area() const;
    // The side of the tiles once the list has turned into tiles, else 0.
    int TileSize() const;

private:
    struct Box {
        int x0, y0, x1, y1;
        int64_t real;  // changed pixels inside: the box's area, but for unions and their parts
    };
    // r cut to the bounds (possibly empty); its `real` is left 0.
    Box Cut(const PixelRect& r) const;
    // Adds a box inside the bounds holding `real` changed pixels.
    void AddBox(Box b, int64_t real);
    // Places a box that lies inside the bounds; false when the work grew too long.
    bool Place(Box b);
    // Into m_candidates: the list entries that may overlap b.
    void Candidates(const Box& b);
    void Register(size_t index);
    void ToTiles();
    void MarkTiles(const Box& b);
    void BuildRectsFromTiles() const;
    void Coarsen() const;

    int m_width = 0;
    int m_height = 0;
    // The list, while it is one. An entry that leaves it becomes an empty box until the list
    // is cleared, so that the others keep their places.
    std::vector<Box> m_boxes;
    size_t m_live = 0;
    std::vector<Box> m_pending;  // pieces still to place
    // Which entries lie in each cell of a coarse grid, so that a new piece meets only its
    // neighbours and not the whole list.
    int m_cell_cols = 0;
    int m_cell_rows = 0;
    std::vector<std::vector<uint32_t>> m_cells;
    std::vector<uint32_t> m_used_cells;
    std::vector<uint32_t> m_seen;  // per entry: the last search that met it
    uint32_t m_search = 0;
    std::vector<uint32_t> m_candidates;
    // The tile grid, once the list has turned into one (m_tile > 0). Rects() may make it
    // coarser; that changes what is covered only by growing it.
    mutable int m_tile = 0;
    mutable int m_cols = 0;
    mutable int m_rows = 0;
    mutable std::vector<uint8_t> m_tiles;
    bool m_any_tile = false;
    mutable std::vector<PixelRect> m_rects;
    mutable bool m_rects_stale = false;
};
