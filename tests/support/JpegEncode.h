#pragma once
// Encodes test pictures with libjpeg.

#include <cstdint>
#include <functional>
#include <vector>

// A width x height picture whose pixel (x, y) is color(x, y) = 0xRRGGBB; with one component only
// the green channel is used (a grayscale picture). Empty on failure.
std::vector<uint8_t> EncodeJpeg(int width, int height, int components, int quality,
                                const std::function<int(int x, int y)>& color);
