// The one generator must give exactly the published MT19937 sequence, or recorded races and the
// AI would not repeat.
#include <gtest/gtest.h>

#include <random>

#include "core/core.h"

namespace {

TEST(Random, MatchesTheStandardMt19937) {
    for (uint32_t seed : {5489u, 0u, 1u, 19800u, 0xFFFFFFFFu}) {
        std::mt19937 reference(seed);
        seed_random(seed);
        for (int i = 0; i < 3000; i++) ASSERT_EQ(next_random(), reference()) << seed << " " << i;
    }
}

TEST(Random, TenThousandthOutputForTheDefaultSeed) {
    seed_random(5489);
    uint32_t value = 0;
    for (int i = 0; i < 10000; i++) value = next_random();
    EXPECT_EQ(value, 4123659995u);
}

TEST(Random, ReseedingStartsTheSequenceAgain) {
    seed_random(77);
    uint32_t first[5];
    for (uint32_t& v : first) v = next_random();
    for (int i = 0; i < 1000; i++) next_random();
    seed_random(77);
    for (uint32_t v : first) EXPECT_EQ(next_random(), v);
}

} // namespace
