// Private to bike/: what the files of the bike subsystem share and no other subsystem may call.
#pragma once

#include <math.h>
#include <stddef.h>
#include <stdint.h>

#include "bike/bike.h"

// ---- Physics tick ---------------------------------------------------------------------------
// Every integration and softness conversion of the bike code uses the fixed physics tick.
constexpr double bike_tick_length = 0.0078125; // 1/128 s

// ---- Bike definitions -----------------------------------------------------------------------
// The models share most values; what differs by group of models comes from one group table,
// and what differs by model from one row per model.
enum BikeGroup {
    BIKE_GROUP_450F, // the "450" four-strokes
    BIKE_GROUP_350,  // the three "350uxf" models, whatever their class
    BIKE_GROUP_250,  // two-stroke 250s
    BIKE_GROUP_250F, // 250 four-strokes
    BIKE_GROUP_125,  // two-stroke 125s
    BIKE_GROUP_50,   // the minis
};

// The model-specific asset names, all formed from the model's art set.
struct BikeArtNames {
    const char* frame_model;
    const char* bike_texture;
    const char* fork_upper_model;
    const char* fork_lower_model;
    const char* swingarm_model;
    const char* side_plates_model;
    const char* front_plate_model;
};

#define BIKE_ART_WITH_PICTURE(set, picture)                                                        \
    {                                                                                              \
        "@" set "_frame.hm", picture, "@" set "_fork_upper.hm", "@" set "_fork_lower.hm",          \
            "@" set "_swingarm.hm", "@" set "_side_plates.hm", "@" set "_front_plate.hm"           \
    }
#define BIKE_ART(set) BIKE_ART_WITH_PICTURE(set, "@" set ".png")

// One model of the list: its place, names, group, gearing and full-throttle peak.
struct BikeModelRow {
    int32_t list_number; // 1-based place in the model list
    const char* model_name;
    const char* class_name;
    BikeGroup group;
    BikeArtNames art;
    float primary_ratio;
    float front_sprocket;
    float rear_sprocket;
    float gear_ratios[BIKE_GEAR_SLOTS];
    float peak_torque;   // largest full-throttle entry, lbf ft
    int32_t peak_entry;  // its index
    int32_t zero_entry;  // first entry after the peak at or below 0
    float rev_limit_rpm; // 0: the group's
};

// The rows, by kind of engine; together they hold every list number once.
extern const BikeModelRow bike_rows_four_stroke_open[];
extern const int32_t bike_rows_four_stroke_open_count;
extern const BikeModelRow bike_rows_four_stroke_250[];
extern const int32_t bike_rows_four_stroke_250_count;
extern const BikeModelRow bike_rows_two_stroke[];
extern const int32_t bike_rows_two_stroke_count;

// The engine-braking curve of a class (four-stroke, two-stroke or mini).
void torque_curve_closed(const char* class_name, float curve[TORQUE_CURVE_ENTRIES]);
// The full-throttle curve of a model: its class's form carried to the row's peak and zero.
void torque_curve_open(const BikeModelRow* row, float curve[TORQUE_CURVE_ENTRIES]);

// low + setting x (high - low) with setting clamped to 0..1 (the setup ranges).
float bike_interpolate_range(const float range[2], float setting);

// ---- Wheel mass -----------------------------------------------------------------------------
// Sets a wheel body's mass: the hub sphere and 16 tube spheres around the ring (about x).
void set_wheel_body_mass(dBodyID body, const WheelSpec* wheel);

// ---- Collision shapes -----------------------------------------------------------------------
// The cached shape of that file name, read on first use; NULL when it cannot be read (a failed
// file is tried again next time).
CollisionShape* shape_load(const char* name);

// ---- Contact joints -------------------------------------------------------------------------
// Contact modes, bit by bit. ODE 0.16's dContactApprox1 also sets the rolling-friction bit
// (dContactApprox1_N), which none of our contacts asks for, so it is not used here.
enum ContactMode {
    CONTACT_MODE_SOFT = dContactSoftERP | dContactSoftCFM,                             // 0x18
    CONTACT_MODE_FRICTION = dContactApprox1_1 | dContactApprox1_2 | CONTACT_MODE_SOFT, // 0x3018
    CONTACT_MODE_FRICTION_FDIR1 = CONTACT_MODE_FRICTION | dContactFDir1,               // 0x301A
};

// A soft contact's stiffness kp (lbf/ft) and damping kd (lbf s/ft) as the joint's ERP and CFM
// for one physics tick, in float.
void contact_softness(float kp, float kd, float* erp, float* cfm);
// A contact joint in contact_joint_group between first and second (either may be 0, the static
// world), pushing first along normal, the joint's forces written to feedback. fdir1 and
// feedback may be NULL. With the thread's contact sink set, the joint waits there instead.
void contact_joint_add(dBodyID first, dBodyID second, int mode, const float point[3],
                       const float normal[3], float depth, float mu, float kp, float kd,
                       const float* fdir1, dJointFeedback* feedback);

// ---- Contact sinks --------------------------------------------------------------------------
// While a thread's sink is set (a bike's pass on a worker thread), the joints and statue
// touches of the pass are kept in it, to be made later on one thread in a fixed order.
struct ContactSink;
extern thread_local ContactSink* contact_sink;
void contact_sink_add(dBodyID first, dBodyID second, const dContact* contact,
                      dJointFeedback* feedback);
void contact_sink_touch_statue(int32_t index);
// The sink's own two merged statue lists, big enough for every statue.
GrowableArray* contact_sink_merged_lists(void);

// ---- Geometry -------------------------------------------------------------------------------
// Contact geometry is single precision in the world frame; values from the dynamics library are
// rounded to float on the way in.
struct Vec3 {
    float x, y, z;
};

inline Vec3 v3(float x, float y, float z) {
    return Vec3{x, y, z};
}
inline Vec3 v3_from(const float* a) {
    return Vec3{a[0], a[1], a[2]};
}
inline Vec3 v3_from_dreal(const dReal* a) {
    return Vec3{(float)a[0], (float)a[1], (float)a[2]};
}
inline void v3_store(float* out, Vec3 a) {
    out[0] = a.x;
    out[1] = a.y;
    out[2] = a.z;
}
inline Vec3 v3_add(Vec3 a, Vec3 b) {
    return Vec3{a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 v3_sub(Vec3 a, Vec3 b) {
    return Vec3{a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 v3_scale(Vec3 a, float s) {
    return Vec3{a.x * s, a.y * s, a.z * s};
}
inline float v3_dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 v3_cross(Vec3 a, Vec3 b) {
    return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float v3_length_squared(Vec3 a) {
    return v3_dot(a, a);
}
inline float v3_length(Vec3 a) {
    return sqrtf(v3_dot(a, a));
}
// a / |a|; a itself when it has no length.
inline Vec3 v3_normalise(Vec3 a) {
    float length = v3_length(a);
    return length > 0 ? v3_scale(a, 1.0f / length) : a;
}

// The world velocity of body's material at a world point; zero without a body.
Vec3 body_point_velocity(dBodyID body, Vec3 point);

// ---- Terrain triangles ----------------------------------------------------------------------
struct Heightfield;

// Triangle `second` (0 or 1) of height cell (x, z), world coordinates, vertices in the order
// whose (V1 - V0) x (V2 - V0) points up. Indices outside the grid read the border heights.
void terrain_cell_triangle(const Heightfield* hf, int32_t x, int32_t z, int second,
                           Vec3 triangle[3]);
// The cells x0 <= x < x1, z0 <= z < z1 under a box of half side reach around centre.
struct TerrainCellRange {
    int32_t x0, x1, z0, z1;
};
void terrain_cell_range(const Heightfield* hf, Vec3 centre, float reach, TerrainCellRange* range);
// The depth of one body against one triangle, with contact point and normal.
typedef float (*TriangleDepthTest)(const void* body, const Vec3 triangle[3], Vec3* point,
                                   Vec3* normal);
// The deepest result of test over the cells' triangles (rows z from the low end, x within a
// row, each cell's first triangle before its second; on equal depths the earlier stays), 0
// when nothing reaches; point and normal are written only for a result above 0.
float terrain_deepest_triangle(const Heightfield* hf, const TerrainCellRange* cells,
                               TriangleDepthTest test, const void* body, Vec3* point, Vec3* normal);
// The k-th index of count indices from first, visited from the middle outward (2, 3, 1, 4, 0).
int32_t middle_out_index(int32_t first, int32_t count, int32_t k);
// Normal correction of a chosen terrain contact: a contact never pulls a body into the ground.
// A downward normal becomes horizontal, or straight up when nearly vertical; then unit length.
Vec3 terrain_contact_normal(Vec3 normal);

// ---- Wheel geometry -------------------------------------------------------------------------
// The point of the circle (centre, axis, radius) nearest to point; a point on the axis takes a
// fixed fall-back direction.
Vec3 nearest_point_on_circle(Vec3 centre, Vec3 axis, float radius, Vec3 point);
// |(point - base) . axis| / |axis|.
float distance_along_axis(Vec3 base, Vec3 axis, Vec3 point);
// 1 and *out = origin + t direction on the plane; 0 and the origin when direction . normal is 0.
int intersect_ray_plane(Vec3* out, Vec3 origin, Vec3 direction, Vec3 plane_point,
                        Vec3 plane_normal);
// Penetration depth (<= 0: none) of a wheel torus into a triangle, with contact point and
// normal; the edge and vertex case leaves the normal for the caller to make unit length.
float wheel_triangle_depth(Vec3* point, Vec3* normal, Vec3 centre, Vec3 axle, float ring_radius,
                           float tube_radius, const Vec3 triangle[3]);
// The same for the ground search, where only a depth above 0 counts: 0 without the edge and
// vertex test when the triangle lies beyond the tube's reach.
float wheel_triangle_ground_depth(Vec3* point, Vec3* normal, Vec3 centre, Vec3 axle,
                                  float ring_radius, float tube_radius, const Vec3 triangle[3]);
// The squared distance from p to the nearest point of the triangle.
float point_triangle_distance_squared(Vec3 p, const Vec3 triangle[3]);
// The same without the edge and vertex case (0 there, nothing written).
float wheel_triangle_first_hit_depth(Vec3* point, Vec3* normal, Vec3 centre, Vec3 axle,
                                     float ring_radius, float tube_radius, const Vec3 triangle[3]);
// The smallest distance from the ring to the triangle's edges and vertices, with the point and
// normal of that nearest feature; triangle_normal is (V1 - V0) x (V2 - V0).
float wheel_triangle_edge_depth(Vec3* point, Vec3* normal, Vec3 centre, Vec3 axle,
                                float ring_radius, float tube_radius, const Vec3 triangle[3],
                                Vec3 triangle_normal);
// The world axle of a wheel: its body-frame axle point in world coordinates minus the centre.
Vec3 wheel_world_axle(const WheelContact* wheel, Vec3 centre);

// ---- Wheel contacts -------------------------------------------------------------------------
// Once per tick and wheel before the world step: 1 when the wheel touches the ground (contact
// joint made, rolling resistance applied), else 0 with depth 0.
int wheel_ground_contact(const Heightfield* hf, WheelContact* wheel, float friction_scale);
// 1 and the deepest contact over every triangle under the wheel; 0 with the outputs untouched.
int wheel_terrain_deepest_contact(const Heightfield* hf, const WheelContact* wheel, float point[3],
                                  float normal[3], float* depth);
// 1 and the first contact found from the middle of the wheel outward (the roost spray's cheap
// test, without edges and vertices); 0 with the outputs untouched.
int wheel_terrain_first_contact(const Heightfield* hf, const WheelContact* wheel, float point[3],
                                float normal[3], float* depth);
// The soft contact of a tyre pressed depth in: sigma = min(depth / tube, 1) and the stiffness
// kp and damping kd that grow with its cube.
void wheel_contact_stiffness(float depth, float tube_radius, float* sigma, float* kp, float* kd);
// 1 and the contact's first friction direction (unit), or 0 when there is none.
int wheel_friction_direction(Vec3 normal, Vec3 slip, Vec3 world_axle, Vec3* direction);
// The tile of the tile map under a world point (x and z, clamped to the map).
int32_t tile_under(const Heightfield* hf, Vec3 point);
// The friction coefficient of a tile at a squared sliding speed.
float wheel_tile_friction(const Heightfield* hf, int32_t tile, float speed_squared);
// The rolling-resistance drags (light touch, full depth) of a tile at a speed along the ground.
void wheel_tile_rolling_resistance(const Heightfield* hf, int32_t tile, float speed, float drag[2]);

// ---- Shape contacts -------------------------------------------------------------------------
// Sphere-pair modes; a bike joint is a joint between the parts of two bikes, which grip each
// other less than a bike grips the ground or an object.
enum { SPHERE_REPORT = -1, SPHERE_JOINT = 0, SPHERE_PENALTY = 1, SPHERE_BIKE_JOINT = 2 };

// Depth (<= 0: none) of a sphere against one triangle, with contact point and normal.
float sphere_triangle_depth(Vec3* point, Vec3* normal, Vec3 centre, float radius,
                            const Vec3 triangle[3]);
// 1 and the deepest contact of a sphere with the terrain; 0 with the outputs untouched.
int sphere_terrain_deepest_contact(const Heightfield* hf, const float centre[3], float radius,
                                   float point[3], float normal[3], float* depth);
// 1 when any sphere of the shape touches the terrain; one contact joint per touching sphere
// when a body is given.
int shape_collide_terrain(CollisionShape* shape, dBodyID body, const float position[3],
                          const float rotation[9], const Heightfield* hf);
// Writes each sphere's world centre (rotation row-major, body frame to world) into an instance.
void shape_place(CollisionShape* shape, const float position[3], const float rotation[9]);
// 1 when the spheres overlap: reports, makes a contact joint or applies penalty forces by mode;
// fills record (may be NULL) with the contact.
int sphere_collide_sphere(const ShapeSphere* a, dBodyID body_a, const ShapeSphere* b,
                          dBodyID body_b, int mode, WheelContact* record);
// 1 when any sphere of a overlaps any sphere of b; every overlapping pair acts by mode.
int shape_collide_shape(CollisionShape* a, dBodyID body_a, const float position_a[3],
                        const float rotation_a[9], CollisionShape* b, dBodyID body_b,
                        const float position_b[3], const float rotation_b[9], int mode);
// 1 when any sphere of the shape touches the wheel's tube; the deepest touch is copied into the
// wheel's record when the wheel has no ground contact this tick.
int shape_collide_wheel(CollisionShape* shape, dBodyID body, const float position[3],
                        const float rotation[9], WheelContact* wheel, int mode);

// ---- Bike record and lifecycle --------------------------------------------------------------
// The design position of a body, from its definition (frame, axles, fork, swingarm, rider).
const float* bike_design_position(const BikeDefinition* definition, int32_t body);
// The seat: the rider's design position relative to the frame's (offset, in the frame body's
// coordinates), and where that point is now in the world (the rider springs pull toward it,
// and the rider is put there to be joined to the frame).
void bike_seat_offset(const Bike* bike, float offset[3]);
void bike_seat_point(const Bike* bike, dVector3 out);
// Frame body: a solid box of frame_total slugs with the definition's sides; rider body: a solid
// sphere of rider_total slugs, radius 1 ft.
void set_frame_body_mass(dBodyID body, const BikeDefinition* definition, float frame_total);
void set_rider_body_mass(dBodyID body, float rider_total);
// The two fork legs, leaning with the steering axis; both fork bodies get it.
void set_fork_body_mass(dBodyID body, const BikeDefinition* definition);
// The two swingarm arms, pointing from the pivot to the rear axle.
void set_swingarm_body_mass(dBodyID body, const BikeDefinition* definition);
// Every body at its design position, unrotated and at rest, in the order the joints expect.
void bike_place_bodies(Bike* bike);
// The six joints in physics_world, attached and set up in the design pose.
void bike_create_joints(Bike* bike);
// The default setup of a new bike.
void bike_init_tuning_defaults(Bike* bike);
// Zero force and torque on all seven bodies (before a played-back bike is placed or woken).
void bike_clear_forces(Bike* bike);

// ---- Appearance -----------------------------------------------------------------------------
// Pictures, part models, the number plate and the normal and specular maps of a new bike, and
// the picture names it keeps; with no window only the names and the number text.
void bike_load_appearance(Bike* bike, const BikeDefinition* definition, const char* number,
                          const char* rider_texture, const char* helmet_texture,
                          const char* bike_texture, const char* wheel_texture);
// Deletes the number texture (the pictures and models stay in their caches).
void bike_free_appearance(Bike* bike);
// base in the variant of picture (a picture "@set-team-red.png" has the variant "-team") with
// a new extension, as a new block for mem_free; NULL when either has no variant place.
char* make_variant_file_name(const char* base, const char* picture, const char* extension);
// The part model for a picture: its variant when the picture has one (also tried in the
// picture's folder), else the plain model; warn prints what failed to load.
Model* load_bike_part_model(const char* model_name, const char* picture_name, int warn);
// The normal and specular maps of a picture, its variant or the default picture's variant;
// 0 when not found, and nothing looked for while the shader programs are off.
void find_normal_and_spec_maps(TextureId* normal_out, TextureId* spec_out, const char* picture_name,
                               const char* default_picture_name);

// ---- Accessors and setters ------------------------------------------------------------------
// value held within low..high; a NaN (a broken input, a damaged file) becomes low, since ODE
// aborts on a NaN and a tile index cast from one is garbage.
inline float bike_clamp(float value, float low, float high) {
    if (!(value >= low)) return low;
    if (value > high) return high;
    return value;
}
// 1 while the rider is off the bike.
inline int bike_is_crashed(const Bike* bike) {
    return bike->crash_timer > 0;
}

// ---- Engine and drive line ------------------------------------------------------------------
// Radians per second to revolutions per minute.
constexpr double bike_rpm_per_rad_s = 9.549296585513721;
// Stages of the bike step, in this order, after the steering stage.
void bike_auto_shift_stage(Bike* bike);
void bike_engine_stage(Bike* bike);
void bike_brakes_stage(Bike* bike);
// The overall reduction from crank to rear wheel in the present gear.
float bike_overall_reduction(const Bike* bike);

// ---- Suspension -----------------------------------------------------------------------------
// The shock linkage at swingarm rotation fraction s (0..1): shock compression (ft) and its
// slope against s.
void linkage_curve(const BikeDefinition* definition, float s, float* value, float* slope);
// The damping force at speed u (negative compressing) of a damper with these four values.
float suspension_damping_force(float u, float compression, float slow_compression, float rebound,
                               float slow_rebound);
// Stage of the bike step: the fork's and shock's forces given to their joints' motors.
void bike_suspension_stage(Bike* bike);

// ---- Steering -------------------------------------------------------------------------------
// Speeds shared by the step, the steering controller, the foot-down support, the feet and the
// bike-to-bike contacts: walking pace and the speed below which the rider dabs.
constexpr float bike_walk_speed = 5.0f;
constexpr float bike_dab_speed = 15.0f;
struct Heightfield;
// The ground height under world (x, z) as the bike code takes it (steering, ruts, contacts).
float physics_terrain_height(const Heightfield* heightfield, float x, float z);
// The steering axis (unit, design coordinates): fork upper minus fork lower.
Vec3 bike_steering_axis(const BikeDefinition* definition);
// The first friction value of the tile under the front wheel at world (x, z), at least 0.125;
// a position off the map (or not a number) takes the nearest edge tile.
float front_grip(const Vec3 wheel);
// Turns the front end about the steering axis by torque, the frame taking the reaction.
void bike_apply_steering_torque(Bike* bike, float torque);
// Stage of the bike step outside arcade mode: the steering and stability controller.
void bike_steering_control(Bike* bike);
// Stage of the bike step in arcade mode while not crashed: lean motor, bars and tail damping.
void bike_arcade_steering(Bike* bike);
// Stage of the bike step in every mode: damps the front wheel's turning off its axle.
void bike_front_wheel_damping(Bike* bike);

// ---- Rider feet -----------------------------------------------------------------------------
// The foot step of every tick: on their targets while riding; falling, landing and held at
// leg's length from the hips while crashed.
void bike_update_feet(Bike* bike);
// Keeps a foot within distance of anchor (a world point on body); along the leg the foot then
// moves with the body.
void constrain_foot_distance(dBodyID body, const float anchor[3], float distance, float foot[3],
                             float velocity[3]);
// Keeps a foot on the side of the plane (point, unit normal) the normal points to.
void constrain_foot_plane(dBodyID body, const float point[3], const float normal[3], float foot[3],
                          float velocity[3]);

// ---- Crashes --------------------------------------------------------------------------------
// Throws the rider off: joint detached, feet loose at their targets, crash timer set from the
// crash count and the server's extra delays. Every crash begins here.
void bike_start_crash(Bike* bike);
// The step's own crash test: too fast against the bike or too hard a jolt.
void bike_check_crash(Bike* bike);
// The step's stage while crashed: hands on the bars while tumbling, the count-down at rest, the
// pull back to the seat and the remount at 0.
void bike_crashed_stage(Bike* bike);
// The pull of a resting crashed rider back onto the seat, and the upper foot onto its peg.
void bike_tether_crashed_rider(Bike* bike);
// A slack rope between a point of each body (body frames) that tightens at distance: one soft
// contact joint in the contact group while the points are farther apart.
void tether_bodies(dBodyID a, const float point_a[3], dBodyID b, const float point_b[3],
                   float distance);

// ---- Foot-down ------------------------------------------------------------------------------
// 1 when the rider should put a foot down at squared speed q (the stopped hold).
int bike_should_dab(const Bike* bike, float q);
// The step's foot-down stage: the dab pose, the push upright and the realign toward the line.
void bike_dab_support(Bike* bike);

// ---- Bike step ------------------------------------------------------------------------------
// A motor in the contact group turning body about the world's vertical at rate, up to fmax.
void bike_spin_about_vertical(dBodyID body, float rate, float fmax);
// The rider's position springs toward the seat and the rider joint's damping.
void bike_rider_springs_stage(Bike* bike);
// Takes the net force and moment of the bike's own joints of the last step out at the frame.
void bike_cancel_net_joint_force(Bike* bike);
// Every entry of the rider velocity ring set to the rider's present velocity: a bike that starts
// being simulated must not read old velocities as a jolt.
void bike_fill_velocity_ring(Bike* bike);

// ---- Contact passes -------------------------------------------------------------------------
// A body's pose as the contact tests take it: position and row-major rotation in float.
struct PartPose {
    float position[3];
    float rotation[9];
};
void part_pose(dBodyID body, PartPose* pose);
// The bike's parts touched by a shape (hit mask by part bit); flag 1 only reports the touches
// of the front end (front wheel, both fork parts).
int32_t bike_collide_parts_with_shape(Bike* bike, CollisionShape* shape, dBodyID body,
                                      const float position[3], const float rotation[9],
                                      int32_t mode, int32_t flag);
// An axis-aligned box holding every part shape's bounding sphere and both wheel tori, with a
// margin: bikes or shapes whose boxes are apart cannot touch.
struct ContactBox {
    float low[3];
    float high[3];
};
void bike_contact_box(const Bike* bike, ContactBox* box);
inline int contact_boxes_overlap(const ContactBox* a, const ContactBox* b) {
    for (int i = 0; i < 3; i++)
        if (!(a->low[i] <= b->high[i] && b->low[i] <= a->high[i])) return 0;
    return 1;
}

// ---- Statue grid ----------------------------------------------------------------------------
// The grid row or column of a world x or z.
int32_t statue_grid_cell(float v);
// The statues of every cell a square of half_side around (x, z) reaches, ascending, each once:
// a cell's own list, or a merged list kept for the next pass.
const GrowableArray* statues_near(float x, float z, float half_side);

// ---- Packed rider state ---------------------------------------------------------------------
// A record read into numbers, before anything is placed: the frame and rider poses, the joint
// positions, the drive byte and the engine speed. A version-4 record carries the rider's place
// on its slide instead of its own pose.
struct DecodedRiderState {
    double frame_position[3];
    double frame_quaternion[4]; // w, x, y, z as stored (not of unit length)
    double steering_angle;
    double swingarm_angle;
    double fork_travel; // 0 extended, -fork_travel fully compressed
    int32_t has_rider_pose;
    double rider_offset[3];     // rider minus frame position, world axes
    double rider_quaternion[4]; // w, x, y, z as stored
    double rider_slide;         // version 4: ft along the definition's slide axis
    double front_axle_angle;
    double rear_axle_angle;
    uint8_t drive;
    float crank_speed; // rad/s
};
// Drive byte: bits 0-2 the gear, 7 while crashed; bit 3 dabbing; bits 4-7 throttle or crash
// phase.
enum { DRIVE_CRASHED = 7, DRIVE_DAB_BIT = 8 };
inline int drive_shows_crash(uint8_t drive) {
    return (drive & 7) == DRIVE_CRASHED;
}

// The little-endian unsigned field of width bytes at offset.
uint32_t packed_read_field(const uint8_t* bytes, int32_t offset, int32_t width);
// What a stored joint or engine byte stands for; shared by both record layouts.
double packed_steering_angle(uint32_t byte);
double packed_axle_angle(uint32_t byte);
float packed_crank_speed(uint32_t value);
// The record in numbers: version 4 reads the 26-byte layout, every other version the 39-byte
// one. The terrain's extent and the bike's definition give the spans.
void packed_state_decode(const Bike* bike, const PackedRiderState* record, int32_t version,
                         DecodedRiderState* out);
void packed_state_decode_v4(const Bike* bike, const uint8_t* bytes, DecodedRiderState* out);

// Places the seven bodies on a record (poses only, velocities untouched) and takes its gear,
// throttle, engine speed, crash timer and rider attachment. Only the played-back posing calls
// it.
void bike_unpack_state(Bike* bike, const PackedRiderState* record, int32_t version);
// The awake branch of bike_apply_packed_state: the frame is pulled toward the record by a force
// and a torque whose stiffness rises as the wake level falls; the inputs follow the record.
void bike_drive_toward_state(Bike* bike, const PackedRiderState* target,
                             const PackedRiderState* earlier, const PackedRiderState* later,
                             int32_t ticks_between);
// The highest existing gear at or below the stored gear bits (never above the fifth index).
int32_t packed_gear(const Bike* bike, uint32_t bits);
// The crash timer a stored crash phase stands for.
inline int32_t packed_crash_timer(uint32_t phase) {
    return (int32_t)(phase * 127 / 15 + 1);
}
// Back on the bike after a record showed a crash: the rider joint is attached again with the
// rider at its seat, and the rider's present pose put back.
void bike_reattach_rider(Bike* bike);
// A crash begins in a record: both feet on their riding targets with the rider's velocity
// there, while the crash timer still reads 0.
void bike_place_feet_for_crash(Bike* bike);

// ---- Rotations between orientations ---------------------------------------------------------
// The rotation matrix (row-major) of a unit quaternion w, x, y, z, in single precision.
void quat_wxyz_to_matrix(float m[9], double w, double x, double y, double z);
// The rotation vector (unit axis times angle) about axis that turns v into v + d.
Vec3 axis_angle_between(Vec3 axis, Vec3 v, Vec3 d);
// The world angular velocity (rad/s) that turns orientation a into b within one physics tick;
// quaternions w, x, y, z.
void angular_velocity_between(float out[3], const double a[4], const double b[4]);

// ---- Bike setup -----------------------------------------------------------------------------
enum BikeSetupKind { SETUP_CHOICE, SETUP_TEXT, SETUP_NUMBER };
// One setup key: its text, the kind of its widget and where the widget sits in a BikeSetup.
struct BikeSetupKey {
    const char* key;
    int32_t kind;
    size_t offset;
};
// The 57 keys in the order the setup text is written.
extern const BikeSetupKey bike_setup_keys[BIKE_SETUP_VALUES];
// The setup as the program starts (entries, ranges and first values).
extern const BikeSetup bike_setup_defaults;
// The widget of a key within a setup record.
void* bike_setup_widget(BikeSetup* setup, const BikeSetupKey* key);

// The four picture choices back to their one "default" entry, with no names behind them.
void bike_setup_forget_picture_lists(void);

// ---- Roost and ruts -------------------------------------------------------------------------
struct RoostType;
// One thrown bit of dirt, on the pool's live list or its free list.
struct RoostParticle {
    float position[3];
    float velocity[3];
    int32_t billboard; // its billboard; -1 or out of the list's range: moves, shows nothing
    const RoostType* type;
    RoostParticle* next;
};
struct RoostPool {
    RoostParticle particles[ROOST_PARTICLES];
    RoostParticle* live;
    RoostParticle* free_list;
    int32_t linked; // 1 once a track load gave the particles their billboards
};
extern RoostPool roost_pool;

// A particle from the free list with its billboard showing the type's picture, size and
// colour; 0 when the pool is used up.
int roost_spawn(const float position[3], const float velocity[3], const RoostType* type);
// Dirt from one wheel for this tick: at most cap particles of each roost kind of the tile under
// it, spread by up to max_angle about the axle.
void wheel_spawn_roost(WheelContact* wheel, int32_t contacts_current, int32_t cap, float max_angle);
// The wheel's mark of this tick into the bike's ring, when it is on the ground and pushes hard
// enough.
void bike_add_wheel_mark(Bike* bike, const WheelContact* wheel);
// Where x lies from low (0) to high (1), clamped; a span of no length is a step at low.
float ramp_between(float x, float low, float high);
