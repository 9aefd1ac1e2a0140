#include "engine/Random.h"

#include <cstdint>

namespace {
thread_local uint32_t g_rand_state = 1;
}

int Rand()
{
    g_rand_state = g_rand_state * 22695477u + 1u;
    return static_cast<int>((g_rand_state >> 16) & 0x7FFF);
}

void SeedRand(unsigned int seed)
{
    g_rand_state = seed;
}
