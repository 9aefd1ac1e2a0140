#pragma once
// The data-set builder writes every data file the program loads, from code and deterministically.

#include <string>

// Every clip file under dir/clp. False when a file cannot be written.
bool BuildPictures(const std::string& dir);
// Sounds, music, the game parameters, the sound list and the help text under dir. False on a failure.
bool BuildSoundsMusicAndTexts(const std::string& dir);
// One contact-sheet image of every clip and frame written so far under dir/clp.
bool WriteContactSheet(const std::string& dir, const std::string& image_path);
