#pragma once
// A rectangle in pixels; right and bottom are exclusive.
struct RECT {
    int left;
    int top;
    int right;
    int bottom;
};
