// The engine settings the renderer, terrain and texture code read: derived from the menu values
// first, then overridden by the command line, then handed to the subsystems that read them.
#include "ai/ai.h"
#include "app/app_internal.h"
#include "bike/bike.h"
#include "terrain/terrain.h"

// Settings travel through command_line_options in two steps. derive_engine_settings turns the menu
// values into fields of it, and publish_engine_settings copies those fields, along with others the
// menus don't derive, into the globals the subsystems read. Deriving again overwrites an override
// of a derived field, and a change reaches the globals only with the next publish.
int32_t shaders_available;

static double clamp_range(double v, double lo, double hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

void derive_engine_settings(void) {
    CommandLineOptions* o = &command_line_options;
    // A reciprocal, so more detail means a smaller ground tolerance: 1 gives 0.125, 2 gives
    // 0.0625.
    o->detail = (float)(0.125 / get_setting_number("ground_detail"));
    o->ground_texture_detail =
        (int32_t)clamp_range(10.0 - get_setting_number("ground_texture_detail"), 0, 10);
    // The clamp bounds the shift, so sizes run from 32 (choice 0) to 1024 (choice 5).
    o->ground_texture_size =
        32 << (int32_t)clamp_range(get_setting_choice("ground_texture_dim"), 0, 5);
    double model_detail = get_setting_number("model_detail");
    double s = clamp_range(100.0 - model_detail, 0, 100) * 0.02;
    // Linear down to model detail 50, where s is 1, then cubic: detail 0 gives s = 2 and a scale
    // of 8.
    o->lod_scale = (float)(s <= 1.0 ? s : s * s * s);
    // Falls from 50 at model detail 10 or less to 0 at 30 or more; detail 20 gives 25.
    o->lod_bias = (float)(50.0 - 50.0 * clamp_range((model_detail - 10.0) * 0.05, 0, 1));
    o->texture_detail =
        (int32_t)clamp_range(10.0 - get_setting_number("model_texture_detail"), 0, 10);
    o->texture_compression = get_setting_choice("texture_compress");
    o->roost_frequency = (int32_t)get_setting_number("roost_density");
    o->reflections = get_setting_choice("reflections");
}

void publish_engine_settings(void) {
    const CommandLineOptions* o = &command_line_options;
    lod_bias = o->lod_bias;
    lod_scale = o->lod_scale;
    no_vertex_arrays = o->no_vertex_arrays;
    reflections = o->reflections;
    ground_texture_size = o->ground_texture_size;
    debug_level = o->debug_level;
    autopilot_learning = o->learn;
    texture_detail_levels = o->texture_detail;
    texture_compress = o->texture_compression;
    shaders_in_use = o->shaders;
    shader_terrain_normals = o->terrain_shaders;
    first_detail_level = o->ground_texture_detail;
    ground_lod_tolerance = o->detail;
    mmx_available = o->mmx;
    ground_mipmaps_enabled = o->ground_mipmaps;
    roost_density = o->roost_frequency;
    rut_depth = o->erode;
}
