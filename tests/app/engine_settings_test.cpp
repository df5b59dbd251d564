// The engine settings derived from the menu values before the options override them.
#include <gtest/gtest.h>

#include "app/app_internal.h"
#include "test_settings.h"

namespace {

// Sets four numeric detail settings and one size choice, runs the derivation, and compares the
// results in the shared command_line_options. In these rows the texture levels come out as 10
// minus the detail, so 7 gives 3, and the size as 32 doubled once per choice step, so choice 3
// gives 256. The model scale is 2 * (1 - detail / 100) before cubing: 50 gives 1.0 and stays,
// while 20 gives 1.6 and is cubed.
TEST(EngineSettings, DerivedFromTheMenuValues) {
    TestNumberSetting ground_detail{"ground_detail", 70, 0, 100};
    TestNumberSetting ground_texture_detail{"ground_texture_detail", 9, 0, 10};
    TestNumberSetting model_detail{"model_detail", 50, 0, 100};
    TestNumberSetting model_texture_detail{"model_texture_detail", 9, 0, 10};
    TestChoiceSetting ground_texture_dim{"ground_texture_dim", 1, 6};
    struct Case {
        double ground_detail, ground_texture_detail, model_detail, model_texture_detail;
        int32_t dim;
        float detail;
        int32_t ground_levels, size;
        float lod_scale, lod_bias;
        int32_t texture_levels;
    } cases[] = {
        // The Compatibility preset.
        {70, 9, 50, 9, 1, 0.125f / 70, 1, 64, 1.0f, 0.0f, 1},
        // Low model detail: the scale is cubed once it passes 1.
        {50, 7, 10, 7, 0, 0.125f / 50, 3, 32, 1.8f * 1.8f * 1.8f, 50.0f, 3},
        {90, 10, 100, 10, 5, 0.125f / 90, 0, 1024, 0.0f, 0.0f, 0},
        {100, 0, 20, 0, 3, 0.00125f, 10, 256, 1.6f * 1.6f * 1.6f, 25.0f, 10},
    };
    for (const Case& c : cases) {
        set_setting_number("ground_detail", c.ground_detail);
        set_setting_number("ground_texture_detail", c.ground_texture_detail);
        set_setting_number("model_detail", c.model_detail);
        set_setting_number("model_texture_detail", c.model_texture_detail);
        set_setting_choice("ground_texture_dim", c.dim);
        // The reset has to come before the derivation, because both work on command_line_options:
        // done afterwards it would wipe the values about to be checked, and left out it would let
        // one row's results stand in for the next row's.
        reset_command_line_options();
        derive_engine_settings();
        const CommandLineOptions& o = command_line_options;
        EXPECT_FLOAT_EQ(o.detail, c.detail) << c.ground_detail;
        EXPECT_EQ(o.ground_texture_detail, c.ground_levels) << c.ground_texture_detail;
        EXPECT_EQ(o.ground_texture_size, c.size) << c.dim;
        EXPECT_NEAR(o.lod_scale, c.lod_scale, 1e-5) << c.model_detail;
        EXPECT_NEAR(o.lod_bias, c.lod_bias, 1e-5) << c.model_detail;
        EXPECT_EQ(o.texture_detail, c.texture_levels) << c.model_texture_detail;
    }
}

} // namespace
