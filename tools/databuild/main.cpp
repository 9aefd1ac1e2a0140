/*
 * Checks the arguments, creates the data folder, then builds pictures, sounds and texts, stopping
 * at the first failure. The contact sheet comes last because it reads the written clips back. Exit
 * codes are 2 for wrong usage and 1 for a failed step.
 */
#include "tools/databuild/DataBuild.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

// Usage: qv_databuild <data-dir> [--preview <image>]
int main(int argc, char** argv)
{
    const bool preview = argc == 4 && std::strcmp(argv[2], "--preview") == 0;
    if (argc != 2 && !preview) {
        std::fprintf(stderr, "usage: %s <data-dir> [--preview <image>]\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    std::vector<std::string> clips;
    if (!BuildPictures(dir, &clips) || !BuildSounds(dir) || !BuildTexts(dir))
        return 1;
    if (preview && !WriteContactSheet(dir, clips, argv[3]))
        return 1;
    return 0;
}
