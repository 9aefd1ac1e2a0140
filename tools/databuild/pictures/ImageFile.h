#pragma once
// Writes an RGB picture (top row first, R, G, B) as PNG, BMP or JPEG by the file's extension.

#include <cstdint>
#include <string>
#include <vector>

bool WriteImageFile(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb);
