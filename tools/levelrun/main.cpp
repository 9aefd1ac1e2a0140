// Plays levels headless with the demo player and prints how they went, for tuning the game
// parameters: qv_levelrun <data folder | plain parameter text> [levels] [seed] [last level]
// Every kind (strategy, arcade) and difficulty is played from the same seed. A lost level starts a
// new game; a game that has won the last level (20 unless given) starts afresh too, so that the
// figures describe the levels a player meets.

#include "DataKeys.h"
#include "engine/EncipheredFile.h"
#include "tools/levelrun/CLevelRunner.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <data folder | parameter text> [levels] [seed] [last level]\n",
                     argv[0]);
        return 2;
    }
    // A folder is a data set (its enciphered qorvanet.cfg); a file is a plain parameter text to try.
    std::string text;
    if (std::filesystem::is_directory(argv[1])) {
        const std::string path = std::string(argv[1]) + "/qorvanet.cfg";
        if (!ReadEncipheredFile(path.c_str(), text, QV_KEY_GAME, 8)) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
    } else {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", argv[1]);
            return 1;
        }
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    const int levels = argc > 2 ? std::atoi(argv[2]) : 200;
    const unsigned seed = argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 1;
    const int last_level = argc > 4 ? std::atoi(argv[4]) : 20;
    std::printf("%d levels a kind and difficulty, seed %u, games restart after level %d\n", levels, seed,
                last_level);
    std::printf("%-9s %-7s %6s %5s %5s %11s %11s %10s %8s %12s\n", "kind", "level", "played", "won", "lost",
                "shots/level", "shots/won", "score/game", "best", "ms/decision");
    int status = 0;
    for (const bool arcade : {false, true})
        for (const char* difficulty : {"easy", "medium", "hard"}) {
            LevelRunOptions options;
            options.params_text = text;
            options.difficulty = difficulty;
            options.arcade = arcade;
            options.seed = seed;
            options.levels = levels;
            options.max_level = last_level;
            LevelRunResult r;
            std::string error;
            if (!CLevelRunner::Run(options, &r, &error)) {
                std::fprintf(stderr, "%s %s: %s\n", arcade ? "arcade" : "strategy", difficulty, error.c_str());
                status = 1;
            }
            std::printf("%-9s %-7s %6d %5d %5d %11.1f %11.1f %10.0f %8d %12.2f\n",
                        arcade ? "arcade" : "strategy", difficulty, r.levels, r.won, r.lost,
                        r.levels ? static_cast<double>(r.shots) / r.levels : 0.0,
                        r.won ? static_cast<double>(r.won_shots) / r.won : 0.0,
                        r.games ? static_cast<double>(r.score) / r.games : 0.0, r.best_level,
                        r.decisions ? 1000.0 * r.decision_seconds / static_cast<double>(r.decisions) : 0.0);
            std::fflush(stdout);
        }
    return status;
}
