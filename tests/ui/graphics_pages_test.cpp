// The graphics/sound and advanced graphics pages: which setting each key reaches, the presets
// and the label that names them, the live settings, and the video-mode switch.
#include <string>
#include <vector>

#include "bike/bike.h"
#include "menu_script.h"

namespace {

// Replays key scripts such as "dde" on a page, then reads the global numbers and choices,
// menu_page and selected_item to see where the keys landed. Each d moves the selection down one
// item until the last, so the count of d's is the item index, and r, l or e then acts on that
// item. The state is global, so the fixture sets known values before a test and puts shared ones
// back after it. Video-mode requests pass through the menu_request_video_mode hook into
// mode_requests, where the switching test reads them.
struct ModeRequest {
    int32_t width, height;
    uint32_t flags;
};
// Filled in call order. The switching test empties it before each case, so that entry 0 is that
// case's request.
std::vector<ModeRequest> mode_requests;

// Takes the place of kobl_request_video_mode, so no window changes. The window pointer is ignored
// and every request is answered with 1.
int record_mode_request(KoblWindow*, int32_t width, int32_t height, uint32_t flags) {
    mode_requests.push_back({width, height, flags});
    return 1;
}

class GraphicsPagesTest : public ::testing::Test {
  protected:
    // Also called by hand between table rows. Each call takes the saved copies afresh, so a
    // display list or capability record changed before a second call would become what TearDown
    // restores.
    void SetUp() override {
        reset_menus_for_test();
        // Gives the base the tables count from, such as ground detail 70, texture levels 9 and
        // model detail 50.
        apply_graphics_preset(0);
        // Set by hand because a preset changes the menu's numbers and choices but not these two
        // live values.
        roost_density = 1000;
        reflections = 1;
        mode_requests.clear();
        menu_request_video_mode = record_mode_request;
        saved_modes = display_mode_list;
        saved_mode_in_use = video_mode_in_use;
        memset(&saved_caps, 0, sizeof saved_caps);
        saved_caps = gl_capabilities;
    }
    void TearDown() override {
        // The hook is global: left on the recorder, later tests in the same program would record
        // requests instead of making them.
        menu_request_video_mode = kobl_request_video_mode;
        display_mode_list = saved_modes;
        video_mode_in_use = saved_mode_in_use;
        gl_capabilities = saved_caps;
        roost_density = 1000;
        reflections = 1;
    }
    DisplayModeList saved_modes;
    int32_t saved_mode_in_use;
    GlCapabilities saved_caps;
};

struct NumberCase {
    int32_t page;
    const char* script;
    // Points at the global object itself, so the value is read after the script has run.
    UiNumber* number;
    double expected;
};

TEST_F(GraphicsPagesTest, KeysReachTheirNumbers) {
    // Ten d's select item 10, where fov starts at 110: r gives 111 and ll gives 108. First-person
    // height moves by 0.03125, so rrr from 0 gives 0.09375, while l at 0 stays at 0. The
    // comp_volume row has more d's than the page has items and relies on the selection stopping at
    // item 16.
    const NumberCase cases[] = {
        {MENU_GRAPHICS_SOUND, "ddddddddddr", &fov_number, 111},
        {MENU_GRAPHICS_SOUND, "ddddddddddll", &fov_number, 108},
        {MENU_GRAPHICS_SOUND, "dddddddddddrrr", &first_person_height_number, 0.09375},
        {MENU_GRAPHICS_SOUND, "dddddddddddl", &first_person_height_number, 0},
        {MENU_GRAPHICS_SOUND, "ddddddddddddr", &first_person_angle_number, 1},
        {MENU_GRAPHICS_SOUND, "dddddddddddddl", &third_person_height_number, 4},
        {MENU_GRAPHICS_SOUND, "ddddddddddddddr", &third_person_distance_number, 11},
        {MENU_GRAPHICS_SOUND, "dddddddddddddddl", &volume_number, 9},
        {MENU_GRAPHICS_SOUND, "ddddddddddddddddddddr", &comp_volume_number, 9},
        {MENU_ADVANCED_GRAPHICS, "dl", &ground_detail_number, 69},
        {MENU_ADVANCED_GRAPHICS, "ddr", &ground_texture_detail_number, 10},
        {MENU_ADVANCED_GRAPHICS, "ddddddddrr", &model_detail_number, 52},
        {MENU_ADVANCED_GRAPHICS, "dddddddddl", &model_texture_detail_number, 8},
        {MENU_ADVANCED_GRAPHICS, "ddddddddddll", &roost_density_number, 980},
    };
    for (const NumberCase& c : cases) {
        // Rows share numbers, so each needs a fresh start: without this, fov would still be 111
        // when the ll row ran and would end at 109, not 108.
        SetUp();
        run_page_script(c.page, c.script);
        EXPECT_DOUBLE_EQ(c.number->value, c.expected) << c.page << " " << c.script;
        EXPECT_EQ(menu_page, c.page) << c.script;
    }
}

struct ChoiceCase {
    int32_t page;
    const char* script;
    UiChoice* choice;
    int32_t expected;
};

TEST_F(GraphicsPagesTest, KeysReachTheirChoices) {
    // Right steps forward and wraps: ground mipmaps start at 1, so one r gives 0. The hide_rider
    // row shows that e steps a choice as well.
    const ChoiceCase cases[] = {
        {MENU_GRAPHICS_SOUND, "ddddddr", &video_mode_choice, 1},
        {MENU_GRAPHICS_SOUND, "dddddddde", &hide_rider_choice, 1},
        {MENU_GRAPHICS_SOUND, "dddddddddr", &rigid_camera_choice, 1},
        {MENU_ADVANCED_GRAPHICS, "dddrr", &ground_texture_dim_choice, 3},
        {MENU_ADVANCED_GRAPHICS, "ddddr", &ground_mipmaps_choice, 0},
        {MENU_ADVANCED_GRAPHICS, "dddddrr", &texture_compress_choice, 2},
        {MENU_ADVANCED_GRAPHICS, "ddddddrrrr", &render_texture_choice, 4},
        {MENU_ADVANCED_GRAPHICS, "dddddddr", &use_shader_choice, 0},
        {MENU_ADVANCED_GRAPHICS, "dddddddddddr", &lens_flare_choice, 0},
        {MENU_ADVANCED_GRAPHICS, "ddddddddddddr", &reflections_choice, 0},
    };
    for (const ChoiceCase& c : cases) {
        SetUp();
        run_page_script(c.page, c.script);
        EXPECT_EQ(c.choice->selected, c.expected) << c.page << " " << c.script;
    }
}

TEST_F(GraphicsPagesTest, ButtonsChangePages) {
    // Up at item 0 stays there, so "uuuue" still presses the first button. The "dr" row moves a
    // slider instead of pressing a button and must stay on its page.
    struct Case {
        int32_t page;
        const char* script;
        int32_t expected;
    } cases[] = {
        {MENU_GRAPHICS_SOUND, "e", MENU_MAIN},
        {MENU_GRAPHICS_SOUND, "dk", MENU_ADVANCED_GRAPHICS},
        {MENU_GRAPHICS_SOUND, "d ", MENU_ADVANCED_GRAPHICS},
        {MENU_GRAPHICS_SOUND, "uuuue", MENU_MAIN},
        {MENU_ADVANCED_GRAPHICS, "e", MENU_GRAPHICS_SOUND},
        {MENU_ADVANCED_GRAPHICS, "dr", MENU_ADVANCED_GRAPHICS},
    };
    for (const Case& c : cases) {
        run_page_script(c.page, c.script);
        EXPECT_EQ(menu_page, c.expected) << c.script;
        // A page change puts the selection on item 0. The "dr" row keeps its page with item 1
        // selected, so it is exempt.
        if (menu_page != c.page) {
            EXPECT_EQ(selected_item, 0);
        }
    }
}

// Both scripts hold more downs than the page has items; 16 and 12 are the last indices of 17 and
// 13 items.
TEST_F(GraphicsPagesTest, SelectionStaysOnThePage) {
    run_page_script(MENU_GRAPHICS_SOUND, "dddddddddddddddddddddddddd");
    EXPECT_EQ(selected_item, 16);
    run_page_script(MENU_ADVANCED_GRAPHICS, "uddddddddddddddddddddd");
    EXPECT_EQ(selected_item, 12);
}

TEST_F(GraphicsPagesTest, PresetsSetTheirColumnAndTheLabelNamesIt) {
    // Items 2 to 5 are the preset buttons, so "dde" presses the first. Mipmaps have no column
    // because every preset is expected to turn them on.
    struct Case {
        const char* script;
        float ground, levels;
        int32_t dim, compress, method, shader;
        float model, model_texture;
        int32_t flares, reflect;
        float roost;
        const char* label;
    } cases[] = {
        {"dde", 70, 9, 1, 0, 0, 1, 50, 9, 1, 1, 1000, "Current Settings: Compatibility"},
        {"ddde", 50, 7, 1, 1, 2, 0, 25, 7, 0, 0, 0, "Current Settings: High FPS"},
        {"dddde", 70, 9, 2, 1, 4, 1, 50, 9, 1, 1, 1000, "Current Settings: Normal"},
        {"ddddde", 90, 10, 3, 0, 4, 1, 75, 10, 1, 1, 1000, "Current Settings: High Detail"},
    };
    for (const Case& c : cases) {
        // Starting from preset 1 with mipmaps off keeps values left by the previous row from
        // satisfying the checks.
        apply_graphics_preset(1);
        ground_mipmaps_choice.selected = 0;
        run_page_script(MENU_GRAPHICS_SOUND, c.script);
        EXPECT_EQ(menu_page, MENU_GRAPHICS_SOUND);
        EXPECT_EQ((float)ground_detail_number.value, c.ground) << c.script;
        EXPECT_EQ((float)ground_texture_detail_number.value, c.levels) << c.script;
        EXPECT_EQ(ground_texture_dim_choice.selected, c.dim) << c.script;
        EXPECT_EQ(ground_mipmaps_choice.selected, 1) << c.script;
        EXPECT_EQ(texture_compress_choice.selected, c.compress) << c.script;
        EXPECT_EQ(render_texture_choice.selected, c.method) << c.script;
        EXPECT_EQ(use_shader_choice.selected, c.shader) << c.script;
        EXPECT_EQ((float)model_detail_number.value, c.model) << c.script;
        EXPECT_EQ((float)model_texture_detail_number.value, c.model_texture) << c.script;
        EXPECT_EQ(lens_flare_choice.selected, c.flares) << c.script;
        EXPECT_EQ(reflections_choice.selected, c.reflect) << c.script;
        EXPECT_EQ((float)roost_density_number.value, c.roost) << c.script;
        EXPECT_STREQ(graphics_preset_label(), c.label);
    }
}

TEST_F(GraphicsPagesTest, AnyChangeAfterAPresetIsCustom) {
    run_page_script(MENU_GRAPHICS_SOUND, "dddde");
    EXPECT_STREQ(graphics_preset_label(), "Current Settings: Normal");
    // A setting outside the twelve leaves the preset standing.
    press_keys("ddddddr");
    // The keys went on from item 4, so six d's reached item 10, the field of view.
    EXPECT_STREQ(graphics_preset_label(), "Current Settings: Normal");
    // Item 8 is model detail: r takes it from 50 to 51, and the l further down takes it back. The
    // label must return with the value, so it has to follow the current settings, not the last
    // button pressed.
    run_page_script(MENU_ADVANCED_GRAPHICS, "ddddddddr");
    EXPECT_STREQ(graphics_preset_label(), "Current Settings: Custom");
    press_keys("l");
    EXPECT_STREQ(graphics_preset_label(), "Current Settings: Normal");
    // Compared as floats: a value a hair off the preset is not it.
    ground_detail_number.value = 70.0000001;
    EXPECT_STREQ(graphics_preset_label(), "Current Settings: Normal");
    // Floats near 70 lie about 0.0000076 apart, so 70.0000001 rounds to exactly 70, while 70.001
    // is over a hundred steps away.
    ground_detail_number.value = 70.001;
    EXPECT_STREQ(graphics_preset_label(), "Current Settings: Custom");
}

TEST_F(GraphicsPagesTest, PresetsLeaveTheLiveSettingsAndTheSlidersSetThem) {
    run_page_script(MENU_GRAPHICS_SOUND, "ddde");
    // The preset has moved the page's objects to 0, while the live globals keep the 1000 and 1
    // from SetUp.
    EXPECT_EQ(roost_density_number.value, 0);
    EXPECT_EQ(reflections_choice.selected, 0);
    EXPECT_EQ(roost_density, 1000);
    EXPECT_EQ(reflections, 1);
    run_page_script(MENU_ADVANCED_GRAPHICS, "ddddddddddrrr");
    // Three steps of 10 from the preset's 0, written through to the live value.
    EXPECT_EQ(roost_density, 30);
    press_keys("ddr");
    // Two d's went from item 10 to 12. This first r turns the choice from 0 to 1, which the live
    // value already was; the second r gives 0 and proves the write.
    EXPECT_EQ(reflections_choice.selected, 1);
    EXPECT_EQ(reflections, 1);
    press_keys("r");
    EXPECT_EQ(reflections, 0);
}

TEST_F(GraphicsPagesTest, SwitchingTheVideoMode) {
    // Static because display_mode_list keeps pointers to these arrays.
    static int32_t sizes[4][2] = {{0, 0}, {0, 0}, {800, 600}, {1024, 768}};
    static char* names[4] = {(char*)"Default Fullscreen", (char*)"Windowed", (char*)"800x600",
                             (char*)"1024x768"};
    display_mode_list = {4, sizes, names};
    attach_setting_lists();
    command_line_options.window_width = 720;
    command_line_options.window_height = 400;
    struct Case {
        int32_t mode;
        int32_t width, height;
        uint32_t flags;
    } cases[] = {{1, 720, 400, 0}, {3, 1024, 768, 0x200}, {2, 800, 600, 0x200}, {0, 0, 0, 0x200}};
    for (const Case& c : cases) {
        mode_requests.clear();
        video_mode_choice.selected = c.mode;
        // Item 7 is the button that applies the mode chosen on item 6.
        run_page_script(MENU_GRAPHICS_SOUND, "ddddddde");
        ASSERT_EQ(mode_requests.size(), 1u) << c.mode;
        EXPECT_EQ(mode_requests[0].width, c.width) << c.mode;
        EXPECT_EQ(mode_requests[0].height, c.height) << c.mode;
        EXPECT_EQ(mode_requests[0].flags, c.flags) << c.mode;
        EXPECT_EQ(video_mode_in_use, c.mode);
    }
    // Stepping the choice alone switches nothing.
    mode_requests.clear();
    run_page_script(MENU_GRAPHICS_SOUND, "ddddddr");
    EXPECT_TRUE(mode_requests.empty());
}

TEST_F(GraphicsPagesTest, WhatTheDriverOffers) {
    // Writing the capability record directly tests both answers whatever the driver has; TearDown
    // puts the saved record back.
    gl_capabilities.has_framebuffer_object = 0;
    for (int32_t method = 0; method < 5; method++)
        EXPECT_EQ(terrain_method_available(method), method != 2) << method;
    gl_capabilities.has_framebuffer_object = 1;
    for (int32_t method = 0; method < 5; method++) EXPECT_TRUE(terrain_method_available(method));
    // Both a fragment shader and at least 4 texture units are needed: 4 units pass and 3 fail, and
    // 8 units without the shader fail too.
    struct Case {
        int32_t fragment, units, available;
    } cases[] = {{1, 4, 1}, {1, 3, 0}, {0, 8, 0}, {1, 8, 1}};
    for (const Case& c : cases) {
        gl_capabilities.has_fragment_shader = c.fragment;
        gl_capabilities.texture_units = c.units;
        EXPECT_EQ(shader_programs_available(), c.available) << c.fragment << " " << c.units;
    }
}

} // namespace
