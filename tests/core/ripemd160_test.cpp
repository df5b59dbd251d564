// RIPEMD-160 against the published vectors, digests from an independent implementation at the
// padding edges, and feeding in pieces.
#include <gtest/gtest.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "core/core.h"

namespace {

// Hashes messages through a Ripemd160Context, which is set up by init, fed by update and finished
// by final, and compares the result with known digests or with a second context that got the same
// bytes differently. The table tests go through digest_hex, which feeds a message in one call,
// while the later tests drive the context themselves to check cuts between updates and the direct
// block call. Digests are compared as lowercase hex, so a failure prints readable text.
std::string hex_of(const uint8_t digest[20]) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (int i = 0; i < 20; i++) {
        // The high half goes first: a byte 0x9c becomes "9c".
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 15];
    }
    return hex;
}

std::string digest_hex(const std::string& message) {
    Ripemd160Context context;
    // The nesting relies on ripemd160_init returning the context it was given. The length is cast
    // to 32 bits, so one call can feed less than 4 GiB.
    ripemd160_update(ripemd160_init(&context), message.data(), (uint32_t)message.size());
    ripemd160_final(&context);
    return hex_of(context.digest);
}

struct Vector {
    std::string message;
    const char* digest;
};

TEST(Ripemd160, PublishedTestVectors) {
    const Vector vectors[] = {
        {"", "9c1185a5c5e9fc54612808977ee8f548b2258d31"},
        {"a", "0bdc9d2d256b3ee9daae347be6f4dc835a467ffe"},
        {"abc", "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"},
        {"message digest", "5d0689ef49d2fae572b881b123a85ffa21595f36"},
        {"abcdefghijklmnopqrstuvwxyz", "f71c27109c692c1b56bbdceb5b9d2865b3708dbc"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "12a053384a9c0c88e405a06c27dcf49ada62eb2b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "b0e20b6e3116640286ed3a87a5713079b21f5189"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "9b752e45573d4b39f4dbd3323cab82bf63326bfb"},
        {std::string(1000000, 'a'), "52783243c1697bdbe16d37f97f68f08325dc1528"},
    };
    // The label is cut to 40 characters to keep the million-letter message out of a failure
    // report.
    for (const Vector& v : vectors)
        EXPECT_EQ(digest_hex(v.message), v.digest) << v.message.substr(0, 40);
}

// 55 bytes leave room for the 0x80 byte and the bit count in one final block; 56 need two.
TEST(Ripemd160, PaddingEdges) {
    // Padding takes at least 9 bytes, so 55 + 9 = 64 fills one block and 119 + 9 = 128 fills two,
    // while 56 and 120 spill into another. At 63 only the 0x80 byte still fits, and at 64 all
    // padding lands in a second block.
    const Vector vectors[] = {
        {std::string(55, 'a'), "0d8a8c9063a48576a7c97e9f95253a6e53ff6765"},
        {std::string(56, 'a'), "e72334b46c83cc70bef979e15453706c95b888be"},
        {std::string(63, 'a'), "e640041293fe663b9bf3f8c21ffecac03819e6b2"},
        {std::string(64, 'a'), "9dfb7d374ad924f3f88de96291c33e9abed53e32"},
        {std::string(119, 'a'), "23e398ff2bac815aa1bbb57ca2a669c841872919"},
        {std::string(120, 'a'), "c476770a6dae31fcee8d25efe6559a05c8024595"},
    };
    for (const Vector& v : vectors)
        EXPECT_EQ(digest_hex(v.message), v.digest) << v.message.size() << " bytes";
}

TEST(Ripemd160, PiecesOfAnySizeGiveTheSameDigest) {
    std::mt19937 generator(20240601);
    std::vector<uint8_t> message(300000);
    for (uint8_t& byte : message) byte = (uint8_t)generator();
    Ripemd160Context whole;
    ripemd160_init(&whole);
    ripemd160_update(&whole, message.data(), (uint32_t)message.size());
    ripemd160_final(&whole);
    // The limits lie on both sides of the 64-byte block, so pieces end inside, on and beyond block
    // edges.
    for (int max_piece : {1, 3, 64, 65, 200, 5000}) {
        Ripemd160Context pieces;
        ripemd160_init(&pieces);
        size_t at = 0;
        while (at < message.size()) {
            // The remainder runs from 0 to max_piece, so empty updates occur too and must change
            // nothing; the minimum stops the last piece at the message's end.
            size_t piece = std::min(message.size() - at, (size_t)(generator() % (max_piece + 1)));
            ripemd160_update(&pieces, message.data() + at, (uint32_t)piece);
            at += piece;
        }
        ripemd160_final(&pieces);
        EXPECT_EQ(hex_of(pieces.digest), hex_of(whole.digest)) << "pieces up to " << max_piece;
        // The count covers message bytes only: it must still be 300000 after final has added its
        // padding.
        EXPECT_EQ(pieces.byte_count_low, message.size());
        EXPECT_EQ(pieces.byte_count_high, 0u);
    }
}

// A block folded in through the public compression call is the same as feeding its bytes.
TEST(Ripemd160, CompressTakesLittleEndianWords) {
    uint8_t bytes[64];
    uint32_t words[16];
    for (int i = 0; i < 64; i++) bytes[i] = (uint8_t)(i * 7 + 1);
    // The first byte is the lowest: bytes 1, 8, 15, 22 give 0x160F0801. The cast keeps a top byte
    // of 128 or more from being shifted into an int's sign bit.
    for (int i = 0; i < 16; i++)
        words[i] = bytes[4 * i] | bytes[4 * i + 1] << 8 | bytes[4 * i + 2] << 16 |
                   (uint32_t)bytes[4 * i + 3] << 24;
    Ripemd160Context fed, folded;
    ripemd160_init(&fed);
    // Exactly one block, so update must fold it at once: the chains are compared without a call to
    // final.
    ripemd160_update(&fed, bytes, 64);
    ripemd160_init(&folded);
    ripemd160_compress(&folded, words);
    EXPECT_EQ(memcmp(fed.chain, folded.chain, sizeof fed.chain), 0);
}

} // namespace
