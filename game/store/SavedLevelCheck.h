#pragma once
// Checks a saved level before anything of it is loaded. A saved text may come from an older
// version, from a grid of another size or from a hand edit; the loaders index templates and
// cells by what they read, so a text is either accepted whole or refused whole and the fresh
// level stays as it was.

#include <string>

class OConfig;

// What the running game looks like; a saved level must fit it.
struct SavedLevelShape {
    int width = 0;         // grid columns
    int height = 0;        // grid rows
    int colour_count = 0;  // ball colours (templates per colour)
    int x = 0, y = 0;      // grid left and top
    double cell_size = 0;  // horizontal pitch and ball size
};

// Key index of cell (i, j) under "ball%i.". Unique for every grid size; the same numbers as
// i + j * height whenever the grid has no more columns than rows.
int SavedCellIndex(int i, int j, int width, int height);

// True when a ball of this code can be made (plain colours, the bonus kinds that have a class,
// the fireball and the stone).
bool IsLoadableBallCode(int code, int colour_count);

// True when the configuration holds a complete saved level ("All_Saved" = 1) whose every value
// the loaders can rebuild. Otherwise false, with the first offending key and why in *reason.
bool CheckSavedLevel(OConfig& config, const SavedLevelShape& shape, std::string* reason);
