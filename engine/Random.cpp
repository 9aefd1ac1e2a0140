/*
 * Steps a per-thread generator and counts its draws; reseeding leaves the count running, so a
 * replay length is a difference of counts.
 */
#include "engine/Random.h"

#include <cstdint>

namespace {
thread_local uint32_t g_rand_state = 1;
thread_local unsigned long long g_rand_draws = 0;
}  // namespace

int Rand()
{
    ++g_rand_draws;
    g_rand_state = g_rand_state * 22695477u + 1u;
    return static_cast<int>((g_rand_state >> 16) & 0x7FFF);
}

void SeedRand(unsigned int seed)
{
    g_rand_state = seed;
}

unsigned long long RandDraws()
{
    return g_rand_draws;
}
