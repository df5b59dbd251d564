// A digest against its hexadecimal text, and file-name suffix swaps.
#include <gtest/gtest.h>

#include "core/core.h"

namespace {

// Compares a fixed 20-byte digest with hexadecimal texts, then tries suffix swaps on file names.
// Both tests walk a table of cases, and each case stands alone.
const uint8_t digest[20] = {0x9c, 0x11, 0x85, 0xa5, 0xc5, 0xe9, 0xfc, 0x54, 0x61, 0x28,
                            0x08, 0x97, 0x7e, 0xe8, 0xf5, 0x48, 0xb2, 0x25, 0x8d, 0x31};

// A match needs all 40 digits, in upper, lower or mixed case. A text of 38 correct digits fails,
// and so does one whose last two characters are not hexadecimal.
TEST(DigestEqualsHex, ComparesEveryByteInEitherCase) {
    struct Case {
        const char* hex;
        int expected;
    } cases[] = {
        {"9c1185a5c5e9fc54612808977ee8f548b2258d31", 1},
        {"9C1185A5C5E9FC54612808977EE8F548B2258D31", 1},
        {"9c1185A5c5e9FC54612808977ee8f548B2258d31", 1},
        {"9c1185a5c5e9fc54612808977ee8f548b2258d30", 0}, // last digit
        {"8c1185a5c5e9fc54612808977ee8f548b2258d31", 0}, // first digit
        {"9c1185a5c5e9fc54612808977ee8f548b2258d", 0},   // short text
        {"", 0},
        {"9c1185a5c5e9fc54612808977ee8f548b2258dxz", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(digest_equals_hex(c.hex, digest), c.expected) << c.hex;
}

// The ending is compared with case, so ".PNG" does not match ".png". An empty old suffix matches
// any name and appends; an empty new one just strips.
TEST(ReplaceSuffix, SwapsOnlyAnExactEnding) {
    struct Case {
        const char* name;
        const char* old_suffix;
        const char* new_suffix;
        const char* expected; // NULL: no result
    } cases[] = {
        {"a.png", ".png", "_tnorm.png", "a_tnorm.png"},
        {"a.png", ".ppm", "_tnorm.png", NULL},
        {"png", ".png", "_tnorm.png", NULL},
        {".png", ".png", "_norm.png", "_norm.png"},
        {"bike/seat.PNG", ".png", "_spec.png", NULL},
        {"bike/seat.png", ".png", "", "bike/seat"},
        {"x", "", "_y", "x_y"},
    };
    for (const Case& c : cases) {
        char* result = replace_suffix(c.name, c.old_suffix, c.new_suffix);
        if (c.expected) {
            ASSERT_NE(result, nullptr) << c.name;
            EXPECT_STREQ(result, c.expected);
        } else {
            EXPECT_EQ(result, nullptr) << c.name << " " << c.old_suffix;
        }
        // The caller owns the result. It is null in the cases without a match, so mem_free is also
        // called with null here.
        mem_free(result);
    }
}

} // namespace
