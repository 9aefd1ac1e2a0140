#pragma once
// The built data set as the program loads it: paths, the bubble fonts (one single-frame
// clip per glyph, sharing the file's pixels) and the scaled ball sprites.

#include <string>
#include <vector>

class OClip;
class OConfig;

namespace real_data {

constexpr int kFontGlyphs = 44;

// Path of a file of the data set.
std::string DataPath(const std::string& relative);

// Font 1 or 2 ("clp/a1.clp", "clp/a2.clp") into glyphs; false when the file does not load.
bool LoadFont(int number, OClip* glyphs[kFontGlyphs]);
void FreeFont(OClip* glyphs[kFontGlyphs]);

// The sprite of a ball colour: one group per look 0..4, each with the look's picture at the
// sizes 14, 22, 30, 38 and 46, stopping on the last; none when a look does not load.
OClip* LoadBallSprite(int color);

// Reads an enciphered configuration file of the data set into cfg; false when it does not read or parse.
bool ReadConfig(const std::string& relative, const char* key, OConfig& cfg);
// The integer list under key, empty when missing (*found tells the two apart when given).
std::vector<int> IntList(OConfig& cfg, const std::string& key, bool* found = nullptr);

}  // namespace real_data
