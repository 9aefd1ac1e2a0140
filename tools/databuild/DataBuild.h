#pragma once
// The data-set builder writes every data file the program loads, from code and deterministically.

#include <string>
#include <vector>

// Every clip file under dir/clp; their paths relative to dir, in the order they were made, are
// appended to *written when it is given. False when a file cannot be written.
bool BuildPictures(const std::string& dir, std::vector<std::string>* written = nullptr);
// Sounds, music, the game parameters, the sound list and the help text under dir. False on a failure.
bool BuildSoundsMusicAndTexts(const std::string& dir);
// One contact-sheet image of every frame of the listed clip files, read back from dir through the
// program's own loader.
bool WriteContactSheet(const std::string& dir, const std::vector<std::string>& clips, const std::string& image_path);
