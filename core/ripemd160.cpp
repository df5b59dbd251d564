// RIPEMD-160 as published: two parallel lines of five rounds over 64-byte blocks. It digests
// the game data, track files and shape files that must match the race server's.
#include <string.h>

#include <utility>

#include "core/core.h"

namespace {

// Turns a byte stream into a 20-byte digest through a context that is initialised once, updated
// any number of times and then finalised. Updating gathers bytes into 64-byte blocks, and each
// block is read as sixteen little-endian words and mixed into the five-word chain. The mixing runs
// two lines of 80 steps from the same chain value and adds both results back crosswise. These
// tables drive the steps: entry J names the word, of the block's sixteen, that step J adds.
// Finalising pads the last block, appends the message length and writes out the chain.
constexpr uint8_t left_word[80] = {0, 1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14, 15,
                                   7, 4,  13, 1,  10, 6,  15, 3,  12, 0, 9,  5,  2,  14, 11, 8,
                                   3, 10, 14, 4,  9,  15, 8,  1,  2,  7, 0,  6,  13, 11, 5,  12,
                                   1, 9,  11, 10, 0,  8,  12, 4,  13, 3, 7,  15, 14, 5,  6,  2,
                                   4, 0,  5,  9,  7,  12, 2,  10, 14, 1, 3,  8,  11, 6,  15, 13};
// As on the left, each row of sixteen is a permutation of 0 to 15, so a round uses each word of
// the block once.
constexpr uint8_t right_word[80] = {5,  14, 7,  0, 9, 2,  11, 4,  13, 6,  15, 8,  1,  10, 3,  12,
                                    6,  11, 3,  7, 0, 13, 5,  10, 14, 15, 8,  12, 4,  9,  1,  2,
                                    15, 5,  1,  3, 7, 14, 6,  9,  11, 8,  12, 2,  10, 0,  4,  13,
                                    8,  6,  4,  1, 3, 11, 15, 0,  5,  12, 2,  13, 9,  7,  10, 14,
                                    12, 15, 10, 4, 1, 5,  8,  7,  6,  2,  13, 14, 0,  3,  9,  11};
// The shifts in both tables lie between 5 and 15, which keeps them within what rotate_left can
// take.
constexpr uint8_t left_shift[80] = {11, 14, 15, 12, 5,  8,  7,  9,  11, 13, 14, 15, 6,  7,  9,  8,
                                    7,  6,  8,  13, 11, 9,  7,  15, 7,  12, 15, 9,  11, 7,  13, 12,
                                    11, 13, 6,  7,  14, 9,  13, 15, 14, 8,  13, 6,  5,  12, 7,  5,
                                    11, 12, 14, 15, 14, 15, 9,  8,  9,  14, 5,  6,  8,  6,  5,  12,
                                    9,  15, 5,  11, 6,  8,  13, 12, 5,  12, 13, 14, 11, 8,  5,  6};
constexpr uint8_t right_shift[80] = {
    8,  9,  9,  11, 13, 15, 15, 5, 7,  7,  8,  11, 14, 14, 12, 6,  9,  13, 15, 7,
    12, 8,  9,  11, 7,  7,  12, 7, 6,  15, 13, 11, 9,  7,  15, 11, 8,  6,  6,  14,
    12, 13, 5,  14, 13, 13, 7,  5, 15, 5,  8,  11, 14, 14, 6,  14, 6,  9,  12, 9,
    12, 5,  15, 8,  8,  5,  12, 9, 12, 5,  14, 6,  8,  13, 6,  5,  15, 13, 11, 11};
// One constant for each round of sixteen steps, picked by J / 16.
constexpr uint32_t left_constant[5] = {0x00000000u, 0x5A827999u, 0x6ED9EBA1u, 0x8F1BBCDCu,
                                       0xA953FD4Eu};
constexpr uint32_t right_constant[5] = {0x50A28BE6u, 0x5C4DD124u, 0x6D703EF3u, 0x7A6D76E9u,
                                        0x00000000u};

// n must be from 1 to 31: with 0 the right shift would be by 32, which is undefined for a 32-bit
// word.
inline uint32_t rotate_left(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

// F is fixed at compile time, so the choice costs no branch in the step.
template <int F> inline uint32_t round_function(uint32_t x, uint32_t y, uint32_t z) {
    if constexpr (F == 0) return x ^ y ^ z;
    if constexpr (F == 1) return (x & y) | (~x & z);
    if constexpr (F == 2) return (x | ~y) ^ z;
    if constexpr (F == 3) return (x & z) | (y & ~z);
    if constexpr (F == 4) return x ^ (y | ~z);
}

// One step of one line. The five working words take turns in each role, so instead of moving
// them, step j reads its roles at offsets j places back; the compiler keeps them in registers.
template <int J, int F>
inline void line_step(uint32_t* v, uint32_t x, uint32_t constant, int shift) {
    // Step 0 has a to e at 0, 1, 2, 3, 4; step 1 has them at 4, 0, 1, 2, 3. The word that was e
    // thus becomes a without being copied.
    constexpr int a = (5 - J % 5) % 5, b = (a + 1) % 5, c = (a + 2) % 5, d = (a + 3) % 5,
                  e = (a + 4) % 5;
    // The result lands in the slot that the next step reads as b.
    v[a] = rotate_left(v[a] + round_function<F>(v[b], v[c], v[d]) + x + constant, shift) + v[e];
    // The rotated word is the next step's d.
    v[c] = rotate_left(v[c], 10);
}

// The right line takes the round functions in reverse: at J = 20 the left uses function 1 and the
// right function 3.
template <int J> inline void both_steps(uint32_t* left, uint32_t* right, const uint32_t* words) {
    line_step<J, J / 16>(left, words[left_word[J]], left_constant[J / 16], left_shift[J]);
    line_step<J, 4 - J / 16>(right, words[right_word[J]], right_constant[J / 16], right_shift[J]);
}

// The comma fold runs the steps strictly in order from J = 0, as each one needs the words left by
// the one before.
template <size_t... J>
inline void all_steps(uint32_t* left, uint32_t* right, const uint32_t* words,
                      std::index_sequence<J...>) {
    (both_steps<(int)J>(left, right, words), ...);
}

void compress_chain(uint32_t chain[5], const uint32_t words[16]) {
    // Both lines work on copies, because the old chain is still needed for the sums at the end.
    uint32_t left[5] = {chain[0], chain[1], chain[2], chain[3], chain[4]};
    uint32_t right[5] = {chain[0], chain[1], chain[2], chain[3], chain[4]};
    all_steps(left, right, words, std::make_index_sequence<80>());
    // After 80 steps the roles have come round to their start again (80 is a multiple of 5).
    uint32_t t = chain[1] + left[2] + right[3];
    chain[1] = chain[2] + left[3] + right[4];
    chain[2] = chain[3] + left[4] + right[0];
    chain[3] = chain[4] + left[0] + right[1];
    chain[4] = chain[0] + left[1] + right[2];
    // Stored last: the sum for chain[4] still needs the old chain[0], while t had to be taken
    // before chain[1] was overwritten.
    chain[0] = t;
}

// Building words from single bytes makes the result independent of the host's byte order and of
// alignment: bytes 01 02 03 04 give 0x04030201.
void read_words(uint32_t words[16], const uint8_t* bytes) {
    for (int i = 0; i < 16; i++)
        words[i] = (uint32_t)bytes[4 * i] | (uint32_t)bytes[4 * i + 1] << 8 |
                   (uint32_t)bytes[4 * i + 2] << 16 | (uint32_t)bytes[4 * i + 3] << 24;
}

void compress_bytes(uint32_t chain[5], const uint8_t* bytes) {
    uint32_t words[16];
    read_words(words, bytes);
    compress_chain(chain, words);
}

} // namespace

// The block is left unset, since block_used = 0 means that none of its bytes count yet. Needed
// before each new message.
Ripemd160Context* ripemd160_init(Ripemd160Context* context) {
    context->chain[0] = 0x67452301u;
    context->chain[1] = 0xEFCDAB89u;
    context->chain[2] = 0x98BADCFEu;
    context->chain[3] = 0x10325476u;
    context->chain[4] = 0xC3D2E1F0u;
    memset(context->digest, 0, sizeof context->digest);
    context->byte_count_low = 0;
    context->byte_count_high = 0;
    context->block_used = 0;
    return context;
}

// Mixes one ready-made block straight into the chain. The byte counts and the partly filled block
// stay as they are, so these 64 bytes are not in the length that ripemd160_final appends.
void ripemd160_compress(Ripemd160Context* context, const uint32_t words[16]) {
    compress_chain(context->chain, words);
}

// Whole blocks of the input are compressed where they lie; only the ragged ends pass through
// the context's block. The digest is the same as feeding the bytes one at a time.
void ripemd160_update(Ripemd160Context* context, const void* bytes, uint32_t count) {
    const uint8_t* in = (const uint8_t*)bytes;
    uint32_t low = context->byte_count_low + count;
    // A sum smaller than before means the low count wrapped: 0xFFFFFFF0 + 0x20 gives 0x10 and
    // carries one into the high count.
    if (low < context->byte_count_low) context->byte_count_high++;
    context->byte_count_low = low;
    uint32_t used = (uint32_t)context->block_used;
    if (used) {
        // Takes just enough to fill the block: with 60 bytes held and 10 arriving, 4 complete it
        // and 6 remain for the code below.
        uint32_t take = 64 - used < count ? 64 - used : count;
        memcpy(context->block + used, in, take);
        used += take;
        in += take;
        count -= take;
        // Still short of a block, so the bytes wait for the next update or the final padding.
        if (used < 64) {
            context->block_used = (int32_t)used;
            return;
        }
        compress_bytes(context->chain, context->block);
    }
    for (; count >= 64; count -= 64, in += 64) compress_bytes(context->chain, in);
    // Fewer than 64 bytes remain here, so they fit at the start of the block.
    memcpy(context->block, in, count);
    context->block_used = (int32_t)count;
}

// Leaves the chain advanced past the padding, so the context must be initialised again before it
// takes another message.
void ripemd160_final(Ripemd160Context* context) {
    uint32_t words[16] = {};
    // Equals the number of bytes waiting in the block, since both counts grow together and 64
    // divides 2^32.
    uint32_t n = context->byte_count_low & 63;
    for (uint32_t i = 0; i < n; i++) words[i >> 2] ^= (uint32_t)context->block[i] << (8 * (i & 3));
    // The end mark follows the last byte: for n = 55 it fills the top byte of word 13.
    words[n >> 2] ^= 0x80u << (8 * (n & 3));
    // From n = 56 on, the mark falls in words 14 or 15, which the length needs, so this block goes
    // first and a zeroed one carries the length.
    if (n > 55) {
        compress_chain(context->chain, words);
        memset(words, 0, sizeof words);
    }
    // The length is in bits, low word first: 0x20000000 bytes give 0 here and 1 in words[15].
    words[14] = context->byte_count_low << 3;
    words[15] = (context->byte_count_high << 3) | (context->byte_count_low >> 29);
    compress_chain(context->chain, words);
    for (int i = 0; i < 5; i++)
        for (int b = 0; b < 4; b++)
            context->digest[4 * i + b] = (uint8_t)(context->chain[i] >> (8 * b));
}
