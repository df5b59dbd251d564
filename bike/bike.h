// The bike and rider simulation: the built-in bike models, each rider's bike and body as rigid
// bodies, their contacts with the ground, the statues and each other, collision shapes, bike
// setups and packed rider states. This is the whole public contract of bike/.
#pragma once

#include <ode/ode.h>
#include <stdint.h>

#include "bike/world.h"
#include "core/core.h"

// ---- Physics world --------------------------------------------------------------------------
// The one dynamics world (gravity (0, -32, 0) ft/s^2) and the one group of joints that live for
// a single physics step (contacts, motors, soft springs, tethers). The shell creates both at
// start-up before any track loads; the world step empties the group right after each step.
extern dWorldID physics_world;
extern dJointGroupID contact_joint_group;
// Steps the physics world by step_length with its islands spread over the worker threads as
// far as the count of bikes in it is worth, each island whole on one thread: the bodies come
// out the same on any number of threads.
void bike_step_world(dReal step_length, int32_t bikes);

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
    // An instance's last placement (position, then rotation rows); a placement bit for bit the
    // same as the last leaves the spheres as they are (statues never move).
    float placed_pose[12];
    int32_t placed;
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

// ---- Bike record and lifecycle --------------------------------------------------------------
// One rider's motorcycle and body: seven rigid bodies joined by six joints in physics_world,
// with everything the simulation, drawing, timing, AI and network keep per rider. Other
// subsystems read it through the bike_get_ calls and change it through the bike_set_ calls.

enum BikeBody {
    BIKE_FRAME,
    BIKE_FRONT_WHEEL,
    BIKE_REAR_WHEEL,
    BIKE_FORK_UPPER,
    BIKE_FORK_LOWER,
    BIKE_SWINGARM,
    BIKE_RIDER,
    BIKE_BODY_COUNT,
};

enum BikeJoint {
    BIKE_FRONT_AXLE,     // hinge: fork lower, front wheel
    BIKE_REAR_AXLE,      // hinge: swingarm, rear wheel
    BIKE_STEERING,       // hinge: fork upper, frame
    BIKE_FORK,           // slider: fork upper, fork lower; 0 extended, negative compressed
    BIKE_SWINGARM_PIVOT, // hinge: swingarm, frame; 0 extended, negative compressed
    BIKE_RIDER_JOINT,    // hinge-2: rider, frame; detached while crashed
    BIKE_JOINT_COUNT,
};

// assist_flags bits.
enum {
    ASSIST_DIRECT_STEERING = 1,      // set at creation, never changed
    ASSIST_STOP_WHEELIES_ENGINE = 2, // bits 1-2: stop wheelies No 0, Yes 3, Front Only 2
    ASSIST_STOP_WHEELIES_BRAKE = 4,
    ASSIST_FRONT_ANTILOCK = 8,
    ASSIST_REAR_ANTILOCK = 16,
    ASSIST_AUTO_SHIFT = 32,
    ASSIST_AUTO_DAB = 64,
    ASSIST_AUTO_ALIGN = 128, // realign after a fall
};
// mode_flags bits.
enum { MODE_ARCADE = 1 };

enum { BIKE_WHEEL_MARKS = 1024, BIKE_NUMBER_BYTES = 8, AI_FOLLOWED_SECTIONS = 8 };

// The fork as set up: damping from the definition times the setup's factors and offsets.
struct ForkSettings {
    float compression;
    float slow_compression;
    float rebound;
    float slow_rebound;
    float spring_rate; // lbf/ft
    float preload;     // ft
    float oil_level;   // ft of air above the oil
};

struct ShockSettings {
    float compression;
    float slow_compression;
    float rebound;
    float slow_rebound;
    float spring_rate;
    float preload;
};

// One mark of a wheel on the ground, for ruts and roost.
struct WheelMark {
    float x, z;
    float push_x, push_z;
};

// One of the rider's feet, in the world.
struct BikeFoot {
    float position[3];
    float velocity[3];
};

struct Bike {
    BikeDefinition definition; // the bike's own copy of its model
    dBodyID bodies[BIKE_BODY_COUNT];
    dJointID joints[BIKE_JOINT_COUNT];
    dJointFeedback joint_feedback[BIKE_JOINT_COUNT];
    WheelContact front_contact;
    WheelContact rear_contact;
    // Rider inputs.
    float throttle;    // 0..1
    float clutch;      // 0..1 engagement
    float front_brake; // 0..1
    float rear_brake;  // 0..1
    float steer;       // -1..1, +1 left
    float sit;         // 0..1 sit / dab
    float dab_blend;   // 0..1 how far the dab pose is blended in
    float back_up;     // 0..1
    float lean;        // -1..1, -1 forward
    // Drive line.
    int32_t gear;       // 0 = first
    int32_t last_shift; // the last shift input seen: -1, 0, +1
    float crank_angle;  // engine side of the drive line at the rear wheel, (-pi, pi]
    float crank_speed;  // rad/s
    float crank_inertia;
    float final_drive; // rear over front sprocket teeth
    ForkSettings fork;
    ShockSettings shock;
    float rider_yspring, rider_ydamping, rider_zspring, rider_zdamping; // 0..1
    // Gate timing.
    int32_t gate_count;       // sequence positions passed
    GrowableArray gate_ticks; // int32 tick of each passed position, -1 none
    // The autopilot's working state (owned by the AI).
    GrowableArray ai_samples[2]; // 20-byte line points, alternating by gate parity
    int32_t ai_sample_parity;
    GrowableArray ai_line; // 20-byte line points
    int32_t ai_line_state;
    int32_t ai_line_point;
    int32_t ai_progress_tick;
    int32_t ai_recovery_state;
    int32_t autopilot_personality; // 0: a human rider
    float ai_random_factor;
    float ai_drive_level;
    int32_t ai_drive_tick; // -1000000: never
    // The side (-1 before, 1 past) of the next gate's plane the front wheel was on, for gate
    // count ai_plane_gate; and the gate count of a gate ridden past outside its reach, -1 none.
    int32_t ai_plane_gate;
    int32_t ai_plane_side;
    int32_t ai_missed_gate;
    // The lines a robot picked for the sections ahead, section k at k % AI_FOLLOWED_SECTIONS.
    // A section's line is scored one section late and a fast robot picks lines up to three
    // sections ahead of the one it rides, so four would let a pick overwrite the line still
    // waiting for its score.
    int32_t ai_section_lines[AI_FOLLOWED_SECTIONS];
    float total_mass; // of the seven bodies at creation, slugs
    // Stability and tuning (ranges at their setters).
    float roll_damping;
    float leveling;
    float roll_limit_factor;
    float roll_limit_angle;
    float steering_damping;
    float steering_strength;
    float max_steering_force;
    float direct_steering;
    float slow_damping_speed;
    float slow_damping_factor;
    float land_damping_falloff;
    float land_damping_factor;
    float auto_clutch_rpm;
    float brake_torque; // front
    float rear_brake_torque;
    float max_dab_speed;
    float full_lock_speed;
    float restricted_lock_speed;
    float restricted_lock; // radians
    // Models, collision shapes and pictures; 0 or NULL when absent. Without a window no
    // picture or model is loaded.
    Model* frame_model;
    CollisionShape* frame_shape;
    TextureId bike_texture;
    TextureId bike_normal_map;
    TextureId bike_spec_map;
    Model* fork_upper_model;
    CollisionShape* fork_upper_shape;
    Model* fork_lower_model;
    CollisionShape* fork_lower_shape;
    Model* swingarm_model;
    CollisionShape* swingarm_shape;
    Model* front_wheel_model;
    CollisionShape* front_wheel_shape;
    Model* rear_wheel_model;
    CollisionShape* rear_wheel_shape;
    TextureId wheel_texture;
    TextureId wheel_normal_map;
    TextureId wheel_spec_map;
    Model* head_model;
    Model* body_model;
    Model* body_model_first_person;
    CollisionShape* rider_shape;
    TextureId helmet_texture;
    TextureId helmet_normal_map;
    TextureId helmet_spec_map;
    TextureId gear_texture;
    TextureId gear_normal_map;
    TextureId gear_spec_map;
    Model* side_plates_model;
    Model* front_plate_model;
    Model* rider_plate_model;
    TextureId number_texture;
    // The picture names the bike was given (or fell back to), interned; kept also when no
    // picture is loaded, so the sound and the demos name them the same with or without a window.
    const char* bike_texture_name;
    const char* wheel_texture_name;
    const char* gear_texture_name;
    const char* helmet_texture_name;
    char number[BIKE_NUMBER_BYTES]; // rider number, at most 7 characters
    int32_t slot;                   // rider slot 0..159
    int32_t last_bike_contact_tick; // -1 none
    int32_t trouble;                // 0, 1 in trouble, 2 noted by the AI
    float land_damping_multiplier;  // at least 1
    int32_t fall_start_tick;
    int32_t land_tick;
    int32_t crash_timer; // above 0 while crashed
    int32_t crash_count;
    BikeFoot feet[2]; // left, right
    float rider_velocity_ring[4][3];
    int32_t finished;
    float crash_immunity;  // ticks: negative immune, positive just ran into a bike
    float front_lock_load; // 0..1
    float wake_level;      // above 0.25 simulated, else placed from played-back records
    WheelMark wheel_marks[BIKE_WHEEL_MARKS];
    int32_t wheel_mark_read;
    int32_t wheel_mark_write;
    uint8_t assist_flags;
    uint8_t mode_flags;
};

// A race's bike for the named model (an unknown name falls back to a similar model with a
// message) in rider slot 0..159, at its design pose at the origin; picture names may be NULL
// (the model's defaults). Never NULL.
Bike* bike_create(const char* model_name, int32_t slot, const char* number,
                  const char* rider_texture, const char* helmet_texture, const char* bike_texture,
                  const char* wheel_texture);
// Destroys the bike's bodies, joints, lists, number texture and shapes, and the record.
void bike_free(Bike* bike);
// Back to the design pose with the per-ride state cleared (race restart, back to the track);
// setup, assists, assets, number and slot stay.
void bike_reset_pose(Bike* bike);
// Moves all seven bodies by the offset.
void bike_move(Bike* bike, double dx, double dy, double dz);
// Sets every body's rotation to the one about the axis by angle and turns its position about
// the origin; used right after bike_reset_pose to face the start heading.
void bike_rotate(Bike* bike, double ax, double ay, double az, double angle);
// Wake level 1, bodies simulated: for bikes driven here (the player and robots).
void bike_enable_physics(Bike* bike);
// Wake level 0, bodies placed from played-back poses: for remote and replayed riders.
void bike_disable_physics(Bike* bike);
// A played-back bike was touched by another: asleep wakes up, cooling down stays placed.
void bike_wake_on_contact(Bike* bike);
// Every tick for a remote rider online: lowers the wake level by one tick.
void bike_decay_wake(Bike* bike);
// 1 when the wake level is above 0.25: the bodies are simulated this tick.
int bike_is_simulated(const Bike* bike);
// The lean of a body in radians: 0 upright, positive leaning left (steering, crashes, AI).
float body_lean_angle(dBodyID body);
// A horizontal force of up to k pulling the body's velocity toward target (backing up,
// stopping, the AI); nothing within 0.25 ft/s of it.
void body_drag_toward_velocity(dBodyID body, float k, const float target[3]);
// Bytes of one stored rider state in a demo of that version: 26 (4), 39 (5), else 0.
int32_t packed_state_size(int32_t version);

// ---- Accessors and setters ------------------------------------------------------------------
// Every setter clamps its value into a fixed range. The rider inputs read 0 while crashed
// where the rider cannot give them (throttle, sit, back up, lean).

// The frame body: position, velocity and orientation of the bike for everyone else.
dBodyID bike_get_frame_body(const Bike* bike);
// The rider body: the camera's eye, the head and the history's rider pose.
dBodyID bike_get_rider_body(const Bike* bike);
// The gear index (0 = first) for the HUD, the sound and the packed state.
int32_t bike_get_gear(const Bike* bike);
// The throttle input 0..1 the engine sound and the HUD follow.
float bike_get_throttle(const Bike* bike);
// The clutch input 0..1, for the controls that toggle it.
float bike_get_clutch(const Bike* bike);
// The model's name, as the demos, the network and the setup name the bike.
const char* bike_get_model_name(const Bike* bike);
// "450f", "250f", "250", "125" or "50": the engine sound's default engine.
const char* bike_get_class(const Bike* bike);
// The rider number text (at most 7 characters) for the HUD, results, demos and network.
const char* bike_get_rider_number(const Bike* bike);
// The picture names in use (riding gear, helmet, bike graphics, wheels), for the demo recorder
// and the engine sound (whose file is named after the bike picture); the same with or without
// a window.
const char* bike_get_rider_texture_name(const Bike* bike);
const char* bike_get_head_texture_name(const Bike* bike);
const char* bike_get_bike_texture_name(const Bike* bike);
const char* bike_get_wheel_texture_name(const Bike* bike);
// 1 when the rider is in trouble and has not finished: the flaggers wave at its next gate.
int bike_needs_flagging(const Bike* bike);

// Rider inputs, handed over every tick by the controls, the AI or the played-back record.
void bike_set_throttle(Bike* bike, float value);    // 0..1
void bike_set_clutch(Bike* bike, float value);      // 0..1
void bike_set_front_brake(Bike* bike, float value); // 0..1
void bike_set_rear_brake(Bike* bike, float value);  // 0..1
void bike_set_steer(Bike* bike, float value);       // -1..1, +1 left
void bike_set_sit(Bike* bike, float value);         // 0..1
void bike_set_back_up(Bike* bike, float value);     // 0..1
void bike_set_lean(Bike* bike, float value);        // -1 forward .. +1 backward
// The shift input (-1 down, +1 up, 0 none): only a change of the input shifts one gear.
void bike_shift(Bike* bike, int32_t direction);

// Riding aids; each takes the value's lowest bit (stop wheelies: 0 No, 3 Yes, 2 Front Only).
void bike_set_stop_wheelies(Bike* bike, int32_t mode);
void bike_set_front_antilock(Bike* bike, int32_t on);
void bike_set_rear_antilock(Bike* bike, int32_t on);
void bike_set_auto_shift(Bike* bike, int32_t on);
void bike_set_auto_dab(Bike* bike, int32_t on);
void bike_set_auto_align(Bike* bike, int32_t on);
void bike_set_arcade(Bike* bike, int32_t on);

// Stability and tuning values, from the setup, the stability menu and the race restart.
void bike_set_roll_damping(Bike* bike, float value);            // 0..100
void bike_set_leveling(Bike* bike, float value);                // 0..100
void bike_set_roll_limit_factor(Bike* bike, float value);       // 0..64
void bike_set_roll_limit_angle(Bike* bike, float radians);      // 0..pi
void bike_set_steering_damping(Bike* bike, float value);        // 0..100
void bike_set_steering_strength(Bike* bike, float value);       // 0..100
void bike_set_max_steering_force(Bike* bike, float value);      // 0..1000
void bike_set_direct_steering(Bike* bike, float value);         // 0..1
void bike_set_slow_damping_speed(Bike* bike, float value);      // 0..100 ft/s
void bike_set_slow_damping_factor(Bike* bike, float value);     // 1..10
void bike_set_land_damping_falloff(Bike* bike, float value);    // 0..0.5 s
void bike_set_land_damping_factor(Bike* bike, float value);     // 1..3
void bike_set_auto_clutch_rpm(Bike* bike, float value);         // 0..5000
void bike_set_front_brake_torque(Bike* bike, float value);      // 0..500
void bike_set_rear_brake_torque(Bike* bike, float value);       // 0..500
void bike_set_max_dab_speed(Bike* bike, float value);           // 7..100 ft/s
void bike_set_full_lock_speed(Bike* bike, float value);         // 1..100 ft/s
void bike_set_restricted_lock_speed(Bike* bike, float value);   // 1..100 ft/s
void bike_set_restricted_lock_angle(Bike* bike, float radians); // 0..pi/4

// Sprocket changes of -2..2 teeth each (the gearing menu).
void bike_set_sprockets(Bike* bike, float front_adjustment, float rear_adjustment);
// Damping factors 0.25..4 and offsets -1..1 of the model's damping, and positions 0..1 within
// the model's spring, preload and oil-level ranges.
void bike_set_fork(Bike* bike, float compression, float slow_compression, float rebound,
                   float slow_rebound, float spring, float preload, float oil_level);
void bike_set_shock(Bike* bike, float compression, float slow_compression, float rebound,
                    float slow_rebound, float spring, float preload);
// The rider's spring and damping settings, 0..1 each.
void bike_set_rider_springs(Bike* bike, float y_spring, float z_spring);
void bike_set_rider_damping(Bike* bike, float y_damping, float z_damping);
// The share 0.33..0.5 of the rider's mass carried by the rider body; the frame carries the rest.
void bike_set_rider_mass_distribution(Bike* bike, float share);

// ---- Engine and drive line ------------------------------------------------------------------
// Engine speed in rpm (HUD, engine sound).
float bike_get_rpm(const Bike* bike);
// Engine torque in lbf ft at the present speed and throttle, after the stop-wheelies rule.
float bike_get_engine_torque(const Bike* bike);

// ---- Suspension -----------------------------------------------------------------------------
// Telemetry of the suspension graphs, once per tick for the followed rider: travel as a
// fraction of the stroke, its speed, and the damping factor of the model's damping at it.
void bike_get_fork_state(const Bike* bike, float* travel, float* speed, float* damping);
void bike_get_shock_state(const Bike* bike, float* travel, float* speed, float* damping);

// ---- Steering -------------------------------------------------------------------------------
// The direction the front wheel travels relative to the fork, radians (negative to the
// right); 0 below 1 ft/s.
float bike_get_steering_angle(const Bike* bike);
// A steering input (-2/3..2/3) that turns the bars toward the target angle (arcade steering,
// the AI's driving).
float bike_steer_toward_angle(const Bike* bike, float target);

// ---- Gate timing ----------------------------------------------------------------------------
// How far along the race's gate sequence the rider has come and when it passed each position.
int32_t bike_get_gate_count(const Bike* bike);
// Sets the positions passed; cuts the ticks to that many, clears trouble, and clears finished
// when the count goes down (demo seeking, server gate messages, back to the track).
void bike_set_gate_count(Bike* bike, int32_t count);
// The tick at which position k was passed; -1 when not recorded.
int32_t bike_get_gate_tick(const Bike* bike, int32_t k);
// Records the tick of position k, filling the positions before it with -1; a k the race's laps
// cannot reach is ignored.
void bike_set_gate_tick(Bike* bike, int32_t k, int32_t tick);
// Laps completed.
int32_t bike_get_lap(const Bike* bike);
// Seconds of completed lap (1-based; negative: the last completed lap); 0 when not known.
float bike_get_lap_time(const Bike* bike, int32_t lap);
// 1 once the rider has finished; sets the finished flag when it finishes now.
int bike_check_finished(Bike* bike);
// Real timing gates among the first positions of the race sequence (the AI's sections).
int32_t count_timing_gates(int32_t positions);
// Where the gate the rider must pass next stands; the frame body's own position on a track
// without gates (the riding line's end, and the realign's aim when there is no line).
void bike_get_next_gate_position(const Bike* bike, float out[3]);

// ---- Rider feet -----------------------------------------------------------------------------
// Where the rider's feet belong in the bike's present pose: on the pegs, on the ground while
// dabbing, or following the loose feet while crashed. The weights (either may be NULL) tell how
// far each foot is in its dab pose (0 on the peg, 1 down; 1 while crashed): the leg drawing.
void compute_rider_foot_targets(const Bike* bike, float left[3], float* left_weight, float right[3],
                                float* right_weight);

// ---- Bike step ------------------------------------------------------------------------------
// Once per tick for every bike, after the tick's contact passes, the physics step and the
// emptying of the contact group: inputs, aids, engine, brakes, suspension, steering, rider
// springs, crashes and feet become the forces and short-lived joints of the next physics step.
void bike_step(Bike* bike);

// ---- Contact passes -------------------------------------------------------------------------
// The bike's wheels and parts against the ground as contact joints; non-zero when anything
// touched. Also used to place a rider: raise by 0.25 ft and empty the group until it gives 0.
int bike_collide_terrain(Bike* bike);
// The contact pass of a rider whose pose is played back: nothing touches; 0.
int bike_collide_nothing(void);
// The bike against a placed shape (a statue, the starting gate; body may be 0) as contact
// joints; a hard hit on the rider crashes him. The mask of the bike's parts touched.
int32_t bike_collide_placed_shape(Bike* bike, CollisionShape* shape, dBodyID body,
                                  const float position[3], const float rotation[9]);
// A's parts against B's: the first bike contact of a rider in a tick makes joints, later ones
// penalty forces; flag 1 (online, A the local rider) lets only A's front end push B. The mask
// of B's parts hit; sets the crash-immunity rules and both riders' contact ticks.
int32_t bike_collide_bike(Bike* a, Bike* b, int32_t flag);
// Every pair i < j of bikes (already sorted fastest first) as bike_collide_bike(i, j, 0), with
// each bike's bounds taken once: the offline bike-to-bike pass of the world step.
void bike_collide_bike_list(Bike* const* bikes, int32_t count);

// ---- Statue grid ----------------------------------------------------------------------------
// The 8 x 8 grid over the middle three quarters of the track (cell = z cell x 8 + x cell), each
// cell a GrowableArray of int32 statue indices in ascending order. The track load makes the
// cells before the statues and frees them with the track.
enum { STATUE_GRID_SIZE = 8, STATUE_GRID_CELLS = 64 };
extern GrowableArray statue_grid[STATUE_GRID_CELLS];
// The track load, once per statue in index order: lists it in every cell its shape reaches.
void statue_grid_insert(int32_t statue);
// After the statues changed (track load, editor): empties every cell and lists each statue
// again in index order.
void statue_grid_rebuild(void);
// The contact pass of a simulated rider for one tick: the terrain, then the statues near it
// (each touched statue's last-touched tick is stamped). The result of the last statue tested.
int32_t bike_collide_terrain_and_statues(Bike* bike);
// bike_collide_terrain_and_statues of every listed bike, worked out over the worker threads:
// each bike's joints and statue touches wait until bike_make_pending_contacts makes them.
void bike_collide_terrain_and_statues_parallel(Bike* const* bikes, int32_t count);
// Makes the joints and statue touches of the bike's pass from
// bike_collide_terrain_and_statues_parallel: called in the order the serial passes would run,
// it gives the same joints in the same order. The pass's result.
int32_t bike_make_pending_contacts(Bike* bike);

// ---- Roost and ruts -------------------------------------------------------------------------
// Dirt thrown by slipping wheels, drawn through a fixed pool of particles each tied to its own
// billboard of the track, and ruts the wheels dig into the ground.
enum { ROOST_PARTICLES = 2000 };
// Settings the shell hands over: particles per roost kind, wheel and tick in hundredths
// (0..1000, default 1000) and the rut depth (0..100, default 0: no ruts).
extern int32_t roost_density;
extern float rut_depth;
// Once per track load, after its billboards: one billboard for every particle of the pool.
void roost_pool_init(void);
// At every race restart: no particle is live and none is drawn.
void roost_pool_reset(void);
// Every tick after the contacts, for every bike present: dirt from both wheels.
// contacts_current is 1 when this tick's wheel contacts were made for the bike (local and
// computer-driven riders), 0 for played-back ones, whose wheels are tested here.
void bike_spawn_roost(Bike* bike, int32_t contacts_current);
// Once at the end of every world step: the live particles move, grow, fade and land.
void roost_update(void);
// Every tick after the physics step for each bike that is not played back, while rut_depth
// is above 0: the wheels' marks are recorded and the ones left behind dug into the ground.
void bike_make_ruts(Bike* bike);

// ---- Packed rider state ---------------------------------------------------------------------
// The 39-byte fixed-point pose and drive state of one rider: the one form in which rider states
// travel (rider history, demo files, the network). The bytes are a file and wire format, read
// and written field by field, multi-byte fields little-endian.
enum {
    PACKED_STATE_BYTES = 39,
    PACKED_STATE_V4_BYTES = 26, // the older layout of version-4 demo files
    PACKED_STATE_VERSION = 5,   // records made live: the history and the network
};
struct PackedRiderState {
    uint8_t bytes[PACKED_STATE_BYTES];
};

// Every 4th tick for each local and computer-driven rider, and for the network's state
// packets: the bike's present pose and drive state. Reads the bike only.
void bike_pack_state(const Bike* bike, PackedRiderState* out);
// Each tick for every played-back rider: target is the record for this tick, earlier and later
// the two history records around it and ticks_between the ticks that part them (1 when the
// history has a single record, which is then all three); version is that of the demo being
// played, 5 when none. A sleeping bike is placed on target, an awake one pulled toward it.
void bike_apply_packed_state(Bike* bike, const PackedRiderState* target,
                             const PackedRiderState* earlier, const PackedRiderState* later,
                             int32_t ticks_between, int32_t version);

// ---- Bike setup -----------------------------------------------------------------------------
// The player's bike and riding aids, 57 values in menu units (degrees, mph, clicks) in the
// widget records the setup pages draw: the menus edit them in place, the settings file and the
// setup files read and write them as "key=value" lines, apply_bike_setup hands them to a bike.
// The bike keeps them because the setup's reading, writing and applying live here, below the
// menus.
enum { BIKE_SETUP_VALUES = 57, BIKE_SETUP_MODELS = BIKE_DEFINITION_COUNT };
struct BikeSetup {
    UiChoice bike; // the 68 models in the menu's order
    UiTextField name;
    UiTextField number;
    UiChoice rider_texture; // picture choices: the display names of list_texture_choices
    UiChoice head_texture;
    UiChoice bike_texture; // rebuilt for the model whenever the model is read
    UiChoice wheel_texture;
    UiNumber stability;
    // The advanced stability values: derived from the level, then changeable one by one.
    UiNumber leveling, roll_damping, roll_limit_angle, roll_limit_factor, steering_damping,
        steering_strength, max_steering_force, direct_steering, slow_damping_speed,
        slow_damping_factor, land_damping_falloff, land_damping_factor, full_lock_speed,
        restricted_lock_speed, restricted_lock;
    UiChoice arcade, front_brake, rear_brake, stop_wheelies, auto_shift, auto_dab, auto_align;
    // Read by the controls and the HUD, never applied to the bike.
    UiChoice sticky_dab, reverse_steering, lean_indicator;
    UiNumber auto_clutch_rpms, brake_torque, rear_brake_torque, max_dab_speed;
    UiNumber front_sprocket_adjustment, rear_sprocket_adjustment;
    UiNumber fork_compression_adjustment, fork_slow_compression_adjustment, fork_rebound_adjustment,
        fork_slow_rebound_adjustment, fork_spring_rate_adjustment, fork_preload_adjustment,
        fork_oil_level_adjustment;
    UiNumber shock_compression_adjustment, shock_slow_compression_adjustment,
        shock_rebound_adjustment, shock_slow_rebound_adjustment, shock_spring_rate_adjustment,
        shock_preload_adjustment;
    UiNumber rider_yspring, rider_ydamping, rider_zspring, rider_zdamping, rider_mass_distribution;
};
extern BikeSetup bike_setup;

// Every "key=value" line of "@config" the settings reader does not know, and every line of a
// setup file: 1 when key is a setup key (the value has then been taken), 0 otherwise.
int read_bike_setup_key(const char* key, const char* value);
// The 57 setup lines in their fixed order, after the settings file's own keys and into setup
// files; 1 when every line was written.
int write_bike_setup(FileStream* stream);
// The fifteen advanced stability values of a level 0..100, each on a straight line between the
// values of the levels 0, 20, 40, 60, 80 and 100. The shell calls it once at start-up with the
// default level, before the settings file is read (so a first start rides the level's values,
// and a settings file's own values win over them); the setup page calls it whenever the
// stability level changes.
void apply_stability(int32_t level);
// After a setup change and at the race restart: the setup in the bike's own units through its
// setters; refused (and after a second refusal within 10 s reported) while the bike moves.
void apply_bike_setup(Bike* bike);
// The console's "readsetup" and "writesetup" (name "@setups/" + the name given): 1 on success.
// A setup file is replaced only by a complete new one.
int read_bike_setup_file(const char* name);
int write_bike_setup_file(const char* name);
// The bike-graphics picture prefix of the chosen model ("450uxfv2016-"), for the start-up's
// picture lists; "" when the model has no definition.
const char* bike_setup_graphics_prefix(void);
// The four picture choices of the setup, in the order the setup page lists them.
enum {
    BIKE_PICTURE_GEAR,
    BIKE_PICTURE_HELMET,
    BIKE_PICTURE_BIKE,
    BIKE_PICTURE_WHEELS,
    BIKE_PICTURE_LISTS
};
// At start-up (gear, helmet, wheels) and for every model chosen (bike graphics): a choice takes
// the display names and the "@" names behind them (paths may be NULL: no pictures to name); an
// empty list keeps what the choice had. The arrays stay the caller's.
void bike_setup_set_picture_list(int32_t list, const char** names, const char* const* paths,
                                 int32_t count);
// The chosen model's bike-graphics choice built again from the files (selection back to the
// first entry); a model without a definition keeps its pictures.
void bike_setup_list_bike_pictures(void);
// The "@" name of a choice's selected picture; NULL for "default" or a list without paths.
const char* bike_setup_chosen_picture(int32_t list);
// The setup's first values, as a player without a settings file starts (tests, a fresh start).
void bike_setup_reset(void);
