// The SDL scancode table: each key has one scan code and back.
#include <gtest/gtest.h>

#include <set>

#include "platform/platform_internal.h"

namespace {

TEST(Scancodes, EveryRowRoundTripsAndNoCodeIsShared) {
    std::set<int32_t> scan_codes;
    std::set<int> scancodes;
    for (int32_t i = 0; i < scancode_table_size(); i++) {
        SDL_Scancode scancode;
        int32_t scan_code = scancode_table_entry(i, &scancode);
        // insert().second is false for a value already in the set, so a code used by two rows
        // fails here even if each lookup finds some row.
        EXPECT_TRUE(scan_codes.insert(scan_code).second) << std::hex << scan_code;
        EXPECT_TRUE(scancodes.insert(scancode).second) << scancode;
        // Codes lie between 1 and 0x1FF. The 0x100 bit keeps apart keys that share their low byte,
        // such as Pause at 0x45 and Num Lock at 0x145.
        EXPECT_GT(scan_code, 0);
        EXPECT_LT(scan_code, 0x200);
        EXPECT_EQ(scancode_from_sdl(scancode), scan_code);
        EXPECT_EQ(scancode_to_sdl(scan_code), scancode);
        EXPECT_NE(scancode_keyboard_name(scan_code), nullptr);
    }
}

TEST(Scancodes, KnownKeys) {
    const struct {
        SDL_Scancode scancode;
        int32_t scan_code;
    } cases[] = {
        {SDL_SCANCODE_A, 0x1E},          {SDL_SCANCODE_M, 0x32},
        {SDL_SCANCODE_N, 0x31},          {SDL_SCANCODE_ESCAPE, 0x01},
        {SDL_SCANCODE_RCTRL, 0x11D},     {SDL_SCANCODE_KP_ENTER, 0x11C},
        {SDL_SCANCODE_PAUSE, 0x45},      {SDL_SCANCODE_NUMLOCKCLEAR, 0x145},
        {SDL_SCANCODE_KP_DIVIDE, 0x135}, {SDL_SCANCODE_DELETE, 0x153},
        {SDL_SCANCODE_F12, 0x58},
    };
    for (const auto& c : cases) EXPECT_EQ(scancode_from_sdl(c.scancode), c.scan_code);
    // A key without a row gives -1, which can't be mistaken for a code since those start at 1. In
    // the other direction 0x1FF is in range but has no row.
    EXPECT_EQ(scancode_from_sdl(SDL_SCANCODE_UNKNOWN), -1);
    EXPECT_EQ(scancode_to_sdl(0x1FF), SDL_SCANCODE_UNKNOWN);
}

} // namespace
