#pragma once
// The program's own C-library-style random generator: state := state * 22695477 + 1,
// result = bits 16 to 30 of the state. One state per thread, each starting from seed 1.

constexpr int QV_RAND_MAX = 0x7FFF;

// Next number in [0, QV_RAND_MAX].
int Rand();
// Restarts this thread's sequence from the given seed.
void SeedRand(unsigned int seed);
// How many numbers this thread has drawn so far, so that a known number of draws can be
// repeated without what uses them.
unsigned long long RandDraws();
