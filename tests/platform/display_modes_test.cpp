// The display-mode list and the fullscreen choice, over mode lists made by the tests.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "platform/platform_internal.h"

namespace {

// Checks how a mode list is built from raw modes and how the mode for a wanted size is picked from
// such a list. Lists end with an all-zero entry and so travel without a length, except in the
// duplicate check, which takes a count. The helper below fixes the desktop at 1920x1080 and
// gathers the return value and both outputs here, so a test needs just a list, a wanted size and
// the expected choice.
struct Choice {
    // 1 when a size has to be asked for, 0 when the desktop's own mode serves.
    int sized;
    int32_t width, height;
};

Choice choose(const KoblDisplayMode* list, int32_t width, int32_t height, int desktop_known = 1) {
    Choice c;
    c.sized =
        display_mode_choose(list, width, height, 1920, 1080, desktop_known, &c.width, &c.height);
    return c;
}

// Excess is the sum of both overshoots, among modes large enough both ways: 1024x768 has 224 + 168
// = 392 and beats 1280x720 with 480 + 120 = 600.
TEST(DisplayModes, LeastExcessWins) {
    const KoblDisplayMode modes[] = {{640, 480, 32}, {1024, 768, 32}, {1280, 720, 32}, {0, 0, 0}};
    Choice c = choose(modes, 800, 600);
    EXPECT_EQ(c.width, 1024);
    EXPECT_EQ(c.height, 768);
    EXPECT_EQ(c.sized, 1);

    const KoblDisplayMode exact[] = {{1024, 768, 32}, {800, 600, 32}, {0, 0, 0}};
    c = choose(exact, 800, 600);
    EXPECT_EQ(c.width, 800);
    EXPECT_EQ(c.height, 600);

    const KoblDisplayMode tie[] = {{1000, 600, 32}, {900, 700, 32}, {0, 0, 0}};
    c = choose(tie, 800, 600);
    EXPECT_EQ(c.width, 1000); // equal excess: the earlier entry
}

// 800x500 is wide enough but too low, so both dimensions have to fit. A null list acts like one
// without a fitting mode.
TEST(DisplayModes, WithoutALargeEnoughModeTheDesktop) {
    const KoblDisplayMode small[] = {{640, 480, 32}, {800, 500, 32}, {0, 0, 0}};
    Choice c = choose(small, 800, 600);
    EXPECT_EQ(c.width, 1920);
    EXPECT_EQ(c.height, 1080);
    EXPECT_EQ(c.sized, 0); // the desktop's own mode
    c = choose(NULL, 800, 600);
    EXPECT_EQ(c.width, 1920);
    EXPECT_EQ(c.sized, 0);
    c = choose(NULL, 800, 600, 0);
    EXPECT_EQ(c.sized, 1); // the desktop size unknown: ask for the size
}

// A zero in one dimension is enough, and the listed 640x480 is then not considered.
TEST(DisplayModes, ZeroSizeMeansTheDesktopMode) {
    const KoblDisplayMode modes[] = {{640, 480, 32}, {0, 0, 0}};
    for (auto size : {std::pair{0, 0}, std::pair{800, 0}, std::pair{0, 600}}) {
        Choice c = choose(modes, size.first, size.second);
        EXPECT_EQ(c.sized, 0);
        EXPECT_EQ(c.width, 1920);
        EXPECT_EQ(c.height, 1080);
    }
    const KoblDisplayMode desktop[] = {{1920, 1080, 32}, {0, 0, 0}};
    EXPECT_EQ(choose(desktop, 1600, 900).sized, 0); // the choice is the desktop's size
}

// The refresh rate does not count when modes are compared, so 60 and 75 Hz merge into one entry.
// The 4-bit mode is dropped, and the rest keep the order in which they were found.
TEST(DisplayModes, RegistryModeFirstAndNoRepeats) {
    const RawDisplayMode registry = {1920, 1080, 32, 60};
    const RawDisplayMode found[] = {
        {1920, 1080, 32, 60}, {1920, 1080, 32, 75}, {1280, 1024, 4, 60}, {1280, 1024, 16, 60},
        {1280, 1024, 16, 85}, {800, 600, 24, 60},   {640, 480, 8, 60},   {640, 480, 15, 60},
    };
    KoblDisplayMode* list = display_modes_build(&registry, found, 8);
    ASSERT_NE(list, nullptr);
    const KoblDisplayMode expected[] = {{1920, 1080, 32}, {1280, 1024, 16}, {800, 600, 24},
                                        {640, 480, 8},    {640, 480, 15},   {0, 0, 0}};
    for (size_t i = 0; i < sizeof expected / sizeof expected[0]; i++) {
        EXPECT_EQ(list[i].width, expected[i].width) << i;
        EXPECT_EQ(list[i].height, expected[i].height) << i;
        EXPECT_EQ(list[i].bits_per_pixel, expected[i].bits_per_pixel) << i;
    }
    free(list);
}

// With the registry mode left out, the found ones start the list. No input at all still gives an
// allocated list, holding just the end entry, which the caller frees.
TEST(DisplayModes, UnlistedRegistryDepthIsNotFirst) {
    const RawDisplayMode registry = {1920, 1080, 12, 60};
    const RawDisplayMode found[] = {{1024, 768, 32, 60}};
    KoblDisplayMode* list = display_modes_build(&registry, found, 1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[0].width, 1024);
    EXPECT_EQ(list[1].width, 0);
    free(list);
    list = display_modes_build(NULL, NULL, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[0].width, 0);
    free(list);
}

TEST(DisplayModes, DuplicateMeansSameSizeAndDepth) {
    const KoblDisplayMode list[] = {{800, 600, 32}, {1024, 768, 16}};
    const KoblDisplayMode same = {1024, 768, 16}, deeper = {1024, 768, 32};
    EXPECT_TRUE(display_mode_is_duplicate(list, 2, &same));
    EXPECT_FALSE(display_mode_is_duplicate(list, 2, &deeper));
    // The count limits the search to the first entry, and the match is the second.
    EXPECT_FALSE(display_mode_is_duplicate(list, 1, &same));
}

} // namespace
