// The program's one pseudo-random generator, MT19937. Restarts reseed it, so a race draws the
// same numbers every time it is ridden from the same seed.
#include "core/core.h"

enum { MT_WORDS = 624, MT_SHIFT = 397 };

static struct {
    uint32_t words[MT_WORDS];
    int32_t index;
} random_state;

static const uint32_t mt_magic[2] = {0, 0x9908B0DFu};

void seed_random(uint32_t seed) {
    random_state.words[0] = seed;
    for (uint32_t i = 1; i < MT_WORDS; i++) {
        uint32_t previous = random_state.words[i - 1];
        random_state.words[i] = 1812433253u * (previous ^ (previous >> 30)) + i;
    }
    random_state.index = MT_WORDS;
}

// One word is twisted per call; in that order it gives exactly the published sequence.
uint32_t next_random(void) {
    if (random_state.index > MT_WORDS - 1) random_state.index = 0;
    int32_t i = random_state.index;
    uint32_t* w = random_state.words;
    uint32_t y = (w[i] & 0x80000000u) | (w[(i + 1) % MT_WORDS] & 0x7FFFFFFFu);
    w[i] = w[(i + MT_SHIFT) % MT_WORDS] ^ (y >> 1) ^ mt_magic[y & 1];
    random_state.index++;
    uint32_t z = w[i];
    z ^= z >> 11;
    z ^= (z << 7) & 0x9D2C5680u;
    z ^= (z << 15) & 0xEFC60000u;
    z ^= z >> 18;
    return z;
}
