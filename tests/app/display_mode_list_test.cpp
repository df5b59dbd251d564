// The "Video Mode" entries from the platform's display modes, and the screenshot numbering.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_internal.h"

namespace {

// Checks the global display_mode_list, which build_display_mode_list_from fills and
// free_display_mode_list empties, and separately next_screenshot_number. The list tests share that
// one global, so each build is paired with a free before the next. The rows made here let one
// comparison cover names, sizes, order and count.
std::vector<std::string> entries() {
    std::vector<std::string> rows;
    for (int32_t i = 0; i < display_mode_list.count; i++)
        rows.push_back(std::string(display_mode_list.names[i]) + " " +
                       std::to_string(display_mode_list.sizes[i][0]) + "x" +
                       std::to_string(display_mode_list.sizes[i][1]));
    return rows;
}

TEST(DisplayModeList, OnlyTheDesktopDepthAfterTheTwoFixedEntries) {
    // 1280x720 comes at both depths and must be listed once; 640x480 comes only at 16 and must
    // vanish. The array is passed without a length, so the all-zero row marks its end.
    const KoblDisplayMode modes[] = {{1920, 1080, 32}, {1280, 720, 16}, {1280, 720, 32},
                                     {800, 600, 32},   {640, 480, 16},  {0, 0, 0}};
    build_display_mode_list_from(modes);
    EXPECT_EQ(entries(), (std::vector<std::string>{"Default Fullscreen 0x0", "Windowed 0x0",
                                                   "1920x1080 1920x1080", "1280x720 1280x720",
                                                   "800x600 800x600"}));
    free_display_mode_list();
    EXPECT_EQ(display_mode_list.count, 0);
}

TEST(DisplayModeList, NoPlatformModesLeavesTheFixedEntries) {
    build_display_mode_list_from(nullptr);
    EXPECT_EQ(entries(), (std::vector<std::string>{"Default Fullscreen 0x0", "Windowed 0x0"}));
    free_display_mode_list();
    const KoblDisplayMode none[] = {{0, 0, 0}};
    build_display_mode_list_from(none);
    EXPECT_EQ(display_mode_list.count, 2);
    free_display_mode_list();
}

TEST(DisplayModeList, HugeSizesStayWithinTheirNameRoom) {
    const KoblDisplayMode modes[] = {{2000000000, 2000000000, 32}, {640, 480, 32}, {0, 0, 0}};
    build_display_mode_list_from(modes);
    // Stops the test here on a wrong count, since entries 2 and 3 are read next.
    ASSERT_EQ(display_mode_list.count, 4);
    // Ten digits, the "x" and ten digits make 21 characters, which with the terminator fill 22
    // bytes exactly.
    EXPECT_EQ(std::string(display_mode_list.names[2]).size(), 21u); // cut to its 22 bytes
    EXPECT_STREQ(display_mode_list.names[3], "640x480");
    free_display_mode_list();
}

TEST(ScreenshotNumber, TheLargestNumberOfAnyScreenshotPlusOne) {
    // Names in a folder or without digits after "screenshot" don't count, while the extension is
    // irrelevant: 12 and 009 give 13.
    struct Case {
        std::vector<const char*> names;
        int32_t number;
    } cases[] = {
        {{}, 1},
        {{"screenshot007.png", "screenshot2.ppm", "track/terrain.hf"}, 8},
        {{"screenshot.png", "screenshotx.png", "demos/screenshot050.png"}, 1},
        {{"screenshot12.ppm.bak", "screenshot009"}, 13},
    };
    for (Case& c : cases) {
        // The null ends the list, so it is added before data() is taken; the empty case becomes a
        // lone null.
        c.names.push_back(nullptr);
        EXPECT_EQ(next_screenshot_number(c.names.data()), c.number);
    }
}

} // namespace
