#pragma once
// Cells of the ball grid and points on the screen as the game passes them around.

// A cell: column i (0 at the left), row j (0 at the top).
struct spoint {
    int i = 0;
    int j = 0;
    bool operator==(const spoint& o) const { return i == o.i && j == o.j; }
    bool operator!=(const spoint& o) const { return !(*this == o); }
};

// A screen point with depth, as clips hold their positions.
struct dpoint {
    double x = 0;
    double y = 0;
    double z = 0;
};
