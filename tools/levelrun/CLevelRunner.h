#pragma once
// Plays whole levels headless with the demo player and checks the game's invariants every
// tick: the level tests and the balance command (main.cpp beside it) use it. Nothing is drawn
// and nothing sounds; the generator is seeded, so a run repeats exactly.

#include <string>

struct LevelRunOptions {
    std::string params_text;  // the game-parameter text (qorvanet.cfg)
    std::string difficulty = "easy";
    bool arcade = false;
    unsigned int seed = 1;
    int levels = 10;                   // levels to play
    int max_ticks_per_level = 400000;  // a level that runs longer fails the run
    int max_level = 0;                 // when > 0: a game that has won this level starts afresh
};

struct LevelRunResult {
    int levels = 0;
    int won = 0;
    int lost = 0;
    long long shots = 0;      // all levels
    long long won_shots = 0;  // levels won
    long long ticks = 0;
    long long score = 0;  // sum of the final scores of the games (one still running counts)
    int games = 0;
    int best_level = 0;
    long long decisions = 0;
    double decision_seconds = 0;  // time spent choosing shots
};

class CLevelRunner {
public:
    // False, with *error naming the first broken invariant, the level and the tick.
    static bool Run(const LevelRunOptions& options, LevelRunResult* result, std::string* error);
};
