// The list of built-in bike models: every record is put together once, before main runs, from
// the values all models share, the values of the model's group and the model's own row.
#include <string.h>

#include "bike/bike_internal.h"

namespace {

// The table below fills this struct by position and build_definition indexes it by BikeGroup. A
// field added or moved here shifts the numbers in every row without an error as long as the types
// fit, and the rows must stay in the order of the enum.
struct BikeGroupValues {
    float frame_mass;
    // Mass of one fork body, both legs together; the upper and the lower each get it.
    float fork_mass;
    // The ends of the setup range, at setting 0 and setting 1, in lbf/ft.
    float fork_spring_rate[2];
    float fork_rebound;
    // Mass of a single arm; the swingarm body gets two.
    float swingarm_arm_mass;
    float shock_spring_rate[2];
    float shock_rebound;
    float crank_inertia;
    float shift_down_rpm;
    float shift_up_rpm;
    // Used only for a model whose row gives no limit of its own.
    float rev_limit_rpm;
    // The whole rider, whom set_masses divides between the frame and rider bodies.
    float rider_mass;
    float driveline_stiffness;
    float driveline_damping;
};

// clang-format off
const BikeGroupValues group_values[] = {
    // BIKE_GROUP_450F
    {4.735f, 0.703125f, {376.3026f, 913.8778f}, 32, 0.5025f, {2486.2852f, 5174.161f}, 650,
     0.008850098f, 6000, 10500, 12000, 5.46875f, 7500, 0.75f},
    // BIKE_GROUP_350
    {4.735f, 0.703125f, {376.3026f, 913.8778f}, 32, 0.5025f, {2486.2852f, 5174.161f}, 650,
     0.0068359375f, 6000, 10500, 12000, 5.46875f, 7500, 0.75f},
    // BIKE_GROUP_250
    {4.365625f, 0.75375f, {322.5451f, 860.1203f}, 30, 0.589375f, {2083.1038f, 4770.9795f}, 600,
     0.0068359375f, 6000, 9000, 10500, 5.46875f, 7500, 0.75f},
    // BIKE_GROUP_250F
    {4.24f, 0.703125f, {335.9845f, 873.5597f}, 30, 0.504375f, {2217.4976f, 4905.3735f}, 600,
     0.0048828125f, 8000, 12500, 13250, 4.6875f, 7500, 0.75f},
    // BIKE_GROUP_125
    {3.65375f, 0.7396875f, {322.5451f, 860.1203f}, 30, 0.541875f, {1814.3163f, 4502.192f}, 600,
     0.0048828125f, 9400, 12000, 12750, 4.6875f, 7500, 0.75f},
    // BIKE_GROUP_50
    {3.34125f, 0.7396875f, {309.10574f, 846.6809f}, 30, 0.541875f, {1814.3163f, 4502.192f}, 600,
     0.0011935764f, 9400, 12000, 12750, 4.6875f, 1200, 1},
};
// clang-format on

// The skinned rider's rest pose (arms stretched sideways), shared by every model: elbows,
// shoulders, knees, hips (left before right each), pelvis.
const float bone_rest_positions[9][3] = {
    {-1.456f, 0.875f, 0.01f}, {1.456f, 0.875f, 0.01f},   {-0.556f, 0.875f, 0.01f},
    {0.556f, 0.875f, 0.01f},  {-0.269f, -2.208f, 0.01f}, {0.269f, -2.208f, 0.01f},
    {-0.269f, -0.88f, 0.01f}, {0.269f, -0.88f, 0.01f},   {0, -0.88f, 0.01f},
};

void copy3(float out[3], float x, float y, float z) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

void set_wheel(WheelSpec* wheel, float axle_y, float axle_z, float ring_radius, float ring_mass,
               float hub_mass) {
    // An x of 0 keeps the axle in the bike's middle plane.
    copy3(wheel->axle_position, 0, axle_y, axle_z);
    wheel->ring_radius = ring_radius;
    // The ring radius runs to the middle of the tube, so a tyre's outer radius is the sum of both.
    // The front has 0.833 + 0.333 = 1.167 ft and, with its axle at 1.09, reaches down to y =
    // -0.077 in the design pose.
    wheel->tube_radius = 0.33333334f;
    wheel->ring_mass = ring_mass;
    wheel->hub_radius = 0.5f;
    wheel->hub_mass = hub_mass;
}

void build_definition(BikeDefinition* d, const BikeModelRow* row) {
    const BikeGroupValues* g = &group_values[row->group];
    // Fields not assigned below read as zero or null.
    memset(d, 0, sizeof *d);
    d->model_name = row->model_name;
    d->class_name = row->class_name;
    // Design coordinates are in feet with y up and z growing toward the rear, so these axles lie 6
    // - 1.11 = 4.89 ft apart along z.
    set_wheel(&d->front_wheel, 1.09f, 1.11f, 0.8333333f, 0.40625f, 0.15625f);
    set_wheel(&d->rear_wheel, 1.04f, 6, 0.75f, 0.46875f, 0.3125f);
    copy3(d->frame_position, 0, 1.98f, 3.6f);
    d->frame_mass = g->frame_mass;
    copy3(d->frame_box, 0.8333333f, 1.6666666f, 1.6666666f);
    copy3(d->fork_upper_position, 0, 2.9f, 2.16f);
    copy3(d->swingarm_position, 0, 1.34f, 4.99f);
    // The swingarm's length and slope are derived from this point and the rear axle, so moving
    // either one also changes the swingarm's mass model.
    copy3(d->swingarm_pivot, 0, 1.6f, 4.08f);
    copy3(d->fork_lower_position, 0, 1.77f, 1.59f);
    d->fork_leg_spacing = 0.8333333f;
    d->fork_length = 3;
    d->fork_mass = g->fork_mass;
    d->fork_spring_rate[0] = g->fork_spring_rate[0];
    d->fork_spring_rate[1] = g->fork_spring_rate[1];
    d->fork_preload[0] = 0;
    d->fork_preload[1] = 0.083333336f;
    // This range runs downward: setting 0 gives 127 mm and setting 1 gives 76.2 mm. Code that
    // reads it must not assume that the first value is the smaller.
    d->fork_oil_level[0] = 0.41666666f;
    d->fork_oil_level[1] = 0.25f;
    d->fork_compression = 60;
    d->fork_slow_compression = 60;
    d->fork_rebound = g->fork_rebound;
    d->fork_slow_rebound = 30;
    d->fork_travel = 1;
    d->swingarm_arm_mass = g->swingarm_arm_mass;
    d->shock_spring_rate[0] = g->shock_spring_rate[0];
    d->shock_spring_rate[1] = g->shock_spring_rate[1];
    d->shock_preload[0] = 0;
    d->shock_preload[1] = 0.33333334f;
    d->shock_compression = 800;
    d->shock_slow_compression = 200;
    d->shock_rebound = g->shock_rebound;
    d->shock_slow_rebound = 150;
    d->linkage_knot_travel = 0.28365156f;
    d->linkage_full_travel = 0.41338584f;
    d->swingarm_limit = 0.5303041f;
    d->linkage_knot = 0.75f;
    copy3(d->linkage_slopes, 0.31503916f, 0.46047902f, 0.607049f);
    d->primary_ratio = row->primary_ratio;
    d->front_sprocket = row->front_sprocket;
    d->rear_sprocket = row->rear_sprocket;
    // The size is taken from the destination, so both arrays must keep the same number of gear
    // slots.
    memcpy(d->gear_ratios, row->gear_ratios, sizeof d->gear_ratios);
    d->crank_inertia = g->crank_inertia;
    d->driveline_stiffness = g->driveline_stiffness;
    d->driveline_damping = g->driveline_damping;
    // The closed curve depends on the class alone, while the open one also needs the row's peak
    // and zero entries.
    torque_curve_closed(row->class_name, d->closed_throttle_torque);
    torque_curve_open(row, d->open_throttle_torque);
    d->shift_down_rpm = g->shift_down_rpm;
    d->shift_up_rpm = g->shift_up_rpm;
    // A row with 0 takes the group's limit, for example 12000 for the 450F group.
    d->rev_limit_rpm = row->rev_limit_rpm > 0 ? row->rev_limit_rpm : g->rev_limit_rpm;
    copy3(d->rider_slide_axis, 0, 0.083333336f, 0.083333336f);
    // The seat is this point relative to frame_position, so changing either one moves the rider's
    // place on the frame.
    copy3(d->rider_position, 0, 4.5f, 4.12f);
    d->rider_slide_min = -0.6666667f;
    d->rider_slide_max = 0.5f;
    d->rider_mass = g->rider_mass;
    d->frame_model_name = row->art.frame_model;
    // Every model gets the same collision shapes whatever its art set, so models that look
    // different still collide alike.
    d->frame_shape_name = "@generic_frame.shp";
    d->bike_texture_name = row->art.bike_texture;
    d->fork_upper_model_name = row->art.fork_upper_model;
    d->fork_upper_shape_name = "@generic_fork_upper.shp";
    d->fork_lower_model_name = row->art.fork_lower_model;
    d->fork_lower_shape_name = "@generic_fork_lower.shp";
    d->swingarm_model_name = row->art.swingarm_model;
    d->swingarm_shape_name = "@generic_swingarm.shp";
    d->front_wheel_model_name = "@front_wheel.hm";
    d->front_wheel_shape_name = "@front_wheel.shp";
    d->rear_wheel_model_name = "@rear_wheel.hm";
    d->rear_wheel_shape_name = "@rear_wheel.shp";
    d->wheel_texture_name = "@wheels.png";
    d->head_model_name = "@rider_head.hm";
    d->helmet_texture_name = "@rider_head.png";
    d->body_model_name = "@rider_body.hm";
    d->body_model_first_person_name = "@rider_body_fp.hm";
    d->rider_shape_name = "@generic_rider.shp";
    d->gear_texture_name = "@rider_body.png";
    d->side_plates_model_name = row->art.side_plates_model;
    d->front_plate_model_name = row->art.front_plate_model;
    d->rider_plate_model_name = "@rider_plate.hm";
    copy3(d->head_point, 0, 0.808383f, -0.94336945f);
    // Index 0 is the side of negative x and index 1 its mirror image, here and in the hips, grips
    // and pegs below.
    copy3(d->shoulder_points[0], -0.556f, 0.5803751f, -0.65451413f);
    copy3(d->shoulder_points[1], 0.556f, 0.5803751f, -0.65451413f);
    copy3(d->hip_points[0], -0.269f, -0.57088673f, 0.67060673f);
    copy3(d->hip_points[1], 0.269f, -0.57088673f, 0.67060673f);
    copy3(d->grip_points[0], -1.097f, 1.145f, 0.753f);
    copy3(d->grip_points[1], 1.097f, 1.145f, 0.753f);
    copy3(d->peg_points[0], -0.6f, -0.557f, 0.584f);
    copy3(d->peg_points[1], 0.6f, -0.557f, 0.584f);
    // Limb lengths have to agree with the rest pose: shoulder to elbow is 1.456 - 0.556 = 0.9, and
    // hip to knee is 2.208 - 0.88 = 1.328.
    d->upper_arm_length = 0.9f;
    d->forearm_length = 1.15f;
    d->thigh_length = 1.328f;
    d->shin_length = 1.701f;
    // All definitions point to the one table; it is not copied.
    d->bone_rest_positions = bone_rest_positions;
}

// Static storage for the records that bike_definition_list points to, so those pointers hold for
// the whole run and nobody frees them.
BikeDefinition definitions[BIKE_DEFINITION_COUNT];

void place_rows(const BikeModelRow* rows, int32_t count) {
    for (int32_t i = 0; i < count; i++) {
        // List number 1 goes to slot 0, so the rows of a table may stand in any order. The numbers
        // must run from 1 to BIKE_DEFINITION_COUNT without a gap: a missing one would leave a null
        // that ends each walk over the list early, and a repeated one would overwrite the earlier
        // model.
        int32_t slot = rows[i].list_number - 1;
        build_definition(&definitions[slot], &rows[i]);
        bike_definition_list[slot] = &definitions[slot];
    }
}

int build_definition_list(void) {
    // This runs during static initialisation, when the order between source files is not fixed.
    // The row tables and the torque curve functions may therefore depend only on constant data.
    place_rows(bike_rows_four_stroke_open, bike_rows_four_stroke_open_count);
    place_rows(bike_rows_four_stroke_250, bike_rows_four_stroke_250_count);
    place_rows(bike_rows_two_stroke, bike_rows_two_stroke_count);
    bike_definition_list[BIKE_DEFINITION_COUNT] = NULL;
    // The value has no meaning of its own; it lets a static variable's initialiser make the call.
    return 1;
}

} // namespace

// The extra element holds the null that ends the list, which loops test instead of a count.
const BikeDefinition* bike_definition_list[BIKE_DEFINITION_COUNT + 1];

// Built during static initialisation, so the list is complete before anything can look at it.
static const int definition_list_built = build_definition_list();

const BikeDefinition* find_bike_definition(const char* name) {
    (void)definition_list_built;
    // Null is the answer both for a null name and for an unknown one. The match is exact,
    // including case; bike_create adds its own fall-back on top.
    if (!name) return NULL;
    for (int32_t i = 0; bike_definition_list[i]; i++)
        if (strcmp(bike_definition_list[i]->model_name, name) == 0) return bike_definition_list[i];
    return NULL;
}

float bike_interpolate_range(const float range[2], float setting) {
    if (!(setting >= 0)) setting = 0; // a NaN too
    if (setting > 1) setting = 1;
    // A falling range works too, since the difference is then negative: the oil level at 0.5 is
    // 0.4167 - 0.5 x 0.1667 = 0.3333 ft.
    return range[0] + setting * (range[1] - range[0]);
}

// Half of one lbf/ft in kgf/mm: the rate is for both fork legs, the menu shows one spring.
float bike_definition_fork_spring_kg_mm(const BikeDefinition* definition, float setting) {
    // For the 450F group a setting of 0.5 gives 645.09 lbf/ft, shown as 0.48 kg/mm.
    return (float)(bike_interpolate_range(definition->fork_spring_rate, setting) *
                   0.0007440819724087572);
}

float bike_definition_fork_preload_mm(const BikeDefinition* definition, float setting) {
    // A foot is 304.8 mm, so the full setting of 0.0833 ft shows as 25.4 mm.
    return (float)(bike_interpolate_range(definition->fork_preload, setting) * 304.8);
}

float bike_definition_fork_oil_level_mm(const BikeDefinition* definition, float setting) {
    return (float)(bike_interpolate_range(definition->fork_oil_level, setting) * 304.8);
}

float bike_definition_shock_spring_kg_mm(const BikeDefinition* definition, float setting) {
    // There is one shock, so the whole rate is converted and the factor is twice the fork's:
    // 2486.2852 lbf/ft becomes 3.7 kg/mm.
    return (float)(bike_interpolate_range(definition->shock_spring_rate, setting) *
                   0.0014881639448175144);
}

float bike_definition_shock_preload_mm(const BikeDefinition* definition, float setting) {
    // The full setting of 0.3333 ft shows as 101.6 mm.
    return (float)(bike_interpolate_range(definition->shock_preload, setting) * 304.8);
}

float bike_definition_front_sprocket(const BikeDefinition* definition) {
    // This is the value as the row gives it, without the rounding to whole teeth that
    // bike_init_tuning_defaults applies.
    return definition->front_sprocket;
}

float bike_definition_rear_sprocket(const BikeDefinition* definition) {
    return definition->rear_sprocket;
}
