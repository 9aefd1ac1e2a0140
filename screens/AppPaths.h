#pragma once
// Where the program's files live. The data set is read-only and found in the folder "data"
// beside the executable, else in the working folder. What the program writes lives in the
// save folder: $QV_HOME when set, else $XDG_DATA_HOME/qorvanet, else ~/.local/share/qorvanet.
#include <string>

// The data folder in use; empty means the working folder.
extern std::string g_data_folder;

// "data" beside the executable when that is a folder, else empty (the working folder).
std::string FindDataFolder(const std::string& executable_path);
// The running program's path, or empty when it cannot be read.
std::string ExecutablePath();
// A file of the data set: the relative path inside g_data_folder.
std::string DataFile(const std::string& relative);

// The save folder for these environment values (any may be null); empty when there is none.
// A relative XDG_DATA_HOME is ignored, as the base directory rules ask.
std::string SaveFolderFor(const char* qv_home, const char* xdg_data_home, const char* home);
// The same from the environment.
std::string SaveFolder();
// The options file: options, score tables and the saved game.
constexpr const char* kOptionsFileName = "qorvanet.dat";
// Files the program writes are private to the user.
constexpr int kPrivateFileMode = 0600;
// A file of the save folder; empty when there is no save folder.
std::string SaveFile(const std::string& name);
// Creates the folder and any missing parents, private to the user (0700). True when it is a
// folder afterwards; a folder that already exists keeps its mode.
bool EnsureSaveFolder(const std::string& folder);
