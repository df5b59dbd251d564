// The bike and rider simulation: the built-in bike models, each rider's bike and body as rigid
// bodies, their contacts with the ground, the statues and each other, collision shapes, bike
// setups and packed rider states. This is the whole public contract of bike/.
#pragma once

#include <ode/ode.h>
#include <stdint.h>

// ---- Physics world --------------------------------------------------------------------------
// The one dynamics world (gravity (0, -32, 0) ft/s^2) and the one group of joints that live for
// a single physics step (contacts, motors, soft springs, tethers). The shell creates both at
// start-up before any track loads; the world step empties the group right after each step.
extern dWorldID physics_world;
extern dJointGroupID contact_joint_group;

// ---- Bike definitions -----------------------------------------------------------------------
// Design coordinates: feet, x to the rider's right, y up, z toward the rear (a bike faces -z),
// y = 0 the ground under the unloaded bike. Slugs, radians, lbf/ft, lbf ft, rpm.

enum { BIKE_DEFINITION_COUNT = 68, TORQUE_CURVE_ENTRIES = 50, BIKE_GEAR_SLOTS = 6 };

// One wheel: a torus of tube_radius around a ring of ring_radius, plus a hub sphere.
struct WheelSpec {
    float axle_position[3];
    float ring_radius;
    float tube_radius;
    float ring_mass;
    float hub_radius;
    float hub_mass;
};

// One built-in motorcycle model: everything that does not change while riding. Read-only;
// a Bike keeps its own copy.
struct BikeDefinition {
    const char* model_name;
    const char* class_name; // "450f", "250f", "250", "125" or "50"
    WheelSpec front_wheel;
    WheelSpec rear_wheel;
    float frame_position[3];
    float frame_mass;
    float frame_box[3];
    float fork_upper_position[3];
    float swingarm_position[3];
    float swingarm_pivot[3];
    float fork_lower_position[3];
    float fork_leg_spacing;
    float fork_length;
    float fork_mass;
    float fork_spring_rate[2];
    float fork_preload[2];
    float fork_oil_level[2];
    float fork_compression;
    float fork_slow_compression;
    float fork_rebound;
    float fork_slow_rebound;
    float fork_travel;
    float swingarm_arm_mass;
    float shock_spring_rate[2];
    float shock_preload[2];
    float shock_compression;
    float shock_slow_compression;
    float shock_rebound;
    float shock_slow_rebound;
    float linkage_knot_travel;
    float linkage_full_travel;
    float swingarm_limit;
    float linkage_knot;
    float linkage_slopes[3];
    float primary_ratio;
    float front_sprocket;
    float rear_sprocket;
    float gear_ratios[BIKE_GEAR_SLOTS]; // 0 or less: no such gear
    float crank_inertia;
    float driveline_stiffness;
    float driveline_damping;
    float closed_throttle_torque[TORQUE_CURVE_ENTRIES]; // entry i at 500 x i rpm
    float open_throttle_torque[TORQUE_CURVE_ENTRIES];
    float shift_down_rpm;
    float shift_up_rpm;
    float rev_limit_rpm;
    float rider_slide_axis[3];
    float rider_position[3];
    float rider_slide_min;
    float rider_slide_max;
    float rider_mass;
    const char* frame_model_name;
    const char* frame_shape_name;
    const char* bike_texture_name;
    const char* fork_upper_model_name;
    const char* fork_upper_shape_name;
    const char* fork_lower_model_name;
    const char* fork_lower_shape_name;
    const char* swingarm_model_name;
    const char* swingarm_shape_name;
    const char* front_wheel_model_name;
    const char* front_wheel_shape_name;
    const char* rear_wheel_model_name;
    const char* rear_wheel_shape_name;
    const char* wheel_texture_name;
    const char* head_model_name;
    const char* helmet_texture_name;
    const char* body_model_name;
    const char* body_model_first_person_name;
    const char* rider_shape_name;
    const char* gear_texture_name;
    const char* side_plates_model_name;
    const char* front_plate_model_name;
    const char* rider_plate_model_name;
    float head_point[3];         // rider body frame
    float shoulder_points[2][3]; // left, right; rider body frame
    float hip_points[2][3];      // left, right; rider body frame
    float grip_points[2][3];     // left, right; fork upper body frame
    float peg_points[2][3];      // left, right; frame body frame
    float upper_arm_length;
    float forearm_length;
    float thigh_length;
    float shin_length;
    const float (*bone_rest_positions)[3]; // nine bones, shared by every model
};

// The 68 built-in models in list order, closed by NULL.
extern const BikeDefinition* bike_definition_list[BIKE_DEFINITION_COUNT + 1];

// The model named exactly (case-sensitive) name, or NULL; callers map old names themselves.
const BikeDefinition* find_bike_definition(const char* name);
// Workshop units for the setup menus; setting is clamped to 0..1 first.
// One of the two fork springs in kgf/mm.
float bike_definition_fork_spring_kg_mm(const BikeDefinition* definition, float setting);
// Fork spring preload in mm.
float bike_definition_fork_preload_mm(const BikeDefinition* definition, float setting);
// Fork air gap above the oil in mm.
float bike_definition_fork_oil_level_mm(const BikeDefinition* definition, float setting);
// Shock spring in kgf/mm.
float bike_definition_shock_spring_kg_mm(const BikeDefinition* definition, float setting);
// Shock spring preload in mm.
float bike_definition_shock_preload_mm(const BikeDefinition* definition, float setting);
// Stock sprocket tooth counts, shown beside the gearing sliders.
float bike_definition_front_sprocket(const BikeDefinition* definition);
float bike_definition_rear_sprocket(const BikeDefinition* definition);

// ---- Collision shapes -----------------------------------------------------------------------
// A set of spheres fixed to a body, read from a ".shp" file and cached by name; every user
// (bike part, statue) holds its own instance.

struct ShapeSphere {
    float centre[3]; // body frame; in an instance, the world centre of the last contact test
    float radius;
    float friction;
    float spring;  // lbf/ft against other spheres
    float damping; // lbf s/ft against other spheres
};

// One block: this header, sphere_count spheres, then the name. Freed with mem_free.
struct CollisionShape {
    const char* name;
    int32_t sphere_count;
    ShapeSphere* spheres;
    CollisionShape* master; // the cached shape an instance was copied from; NULL when cached
    float bound_radius;     // largest |centre| + radius, body frame
};

// A new instance of the named shape for a part or statue (owner frees it); NULL when the file
// cannot be read.
CollisionShape* shape_instantiate(const char* name);
// The file name the shape was loaded from (statue files, track digest, editor).
const char* shape_get_name(const CollisionShape* shape);
// The radius of the sphere around the body origin that holds every sphere (statue grid).
float shape_get_bound_radius(const CollisionShape* shape);
// 1 and sphere index's body-frame centre and radius (editor drawing); 0 past the last sphere.
int shape_get_sphere(const CollisionShape* shape, int32_t index, float centre[3], float* radius);
// At shutdown: frees every cached shape and the cache; instances belong to their owners.
void shape_free_all(void);

// ---- Wheel contacts -------------------------------------------------------------------------
// The contact state of one wheel, two in every bike (front first). body, axle and the radii are
// set when the bike is built; the rest is rewritten every tick by the ground contact.
struct WheelContact {
    dBodyID body;
    float axle[3]; // axle direction in the body frame
    float ring_radius;
    float tube_radius;
    float point[3];          // world contact point of the last test
    float point_velocity[3]; // world velocity of the wheel's material at point
    float normal[3];         // unit, out of the ground toward the wheel
    float depth;             // 0: no contact
    dJointFeedback feedback; // forces of this tick's contact joint, filled by the world step
};
