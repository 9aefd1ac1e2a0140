/*
 * Pins the generator's known sequence from seed 1 and shows that a new thread draws from its own
 * state.
 */
#include "engine/Random.h"

#include <gtest/gtest.h>

#include <thread>

// Known values of this generator from seed 1.
TEST(Random, SequenceFromSeedOneAndReseed)
{
    SeedRand(1);
    const int expected[] = {346, 130, 10982, 1090, 11656};
    for (int e : expected)
        EXPECT_EQ(Rand(), e);
    SeedRand(1);
    EXPECT_EQ(Rand(), 346);
}

TEST(Random, EachThreadHasItsOwnStateStartingAtOne)
{
    // Seeds this thread differently, so shared state would show.
    SeedRand(12345);
    Rand();
    int first_in_thread = -1;
    std::thread t([&] { first_in_thread = Rand(); });
    t.join();
    EXPECT_EQ(first_in_thread, 346);
}
