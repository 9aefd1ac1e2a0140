#pragma once
// The data-set builder writes every data file the program loads, from code and deterministically.
// pictures/ makes the clip files, sounds/ the effects, voices and music, texts/ the game parameters
// and the help text.

#include <string>
#include <vector>

// Every clip file under dir/clp; their paths relative to dir, in the order they were made, are
// appended to *written when it is given. False when a file cannot be written.
bool BuildPictures(const std::string& dir, std::vector<std::string>* written = nullptr);
// Sound effects, their list (wav/sounds.cfg), the spoken comments and the music under dir.
bool BuildSounds(const std::string& dir);
// The game parameters (qorvanet.cfg) and the help text (qorvanet.hhh) under dir.
bool BuildTexts(const std::string& dir);
// One contact-sheet image of every frame of the listed clip files, read back from dir through the
// program's own loader.
bool WriteContactSheet(const std::string& dir, const std::vector<std::string>& clips,
                       const std::string& image_path);

// Writes a configuration or mark-up text enciphered with key. False when configuration text does not
// parse or the file cannot be written.
bool WriteText(const std::string& path, const std::string& text, const char* key, bool is_config);
