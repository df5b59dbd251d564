// The renderer and HUD: cameras, the 3-D scene, the in-race HUD and the results overlay. This is
// the whole public contract of render/.
#pragma once

#include <ode/ode.h>
#include <stddef.h>
#include <stdint.h>

#include "core/core.h"

struct Bike;
struct Statue;
struct TrackCamera;
struct ControlVector;
struct Heightfield;

// ---- Scene rendering --------------------------------------------------------------------------
// The camera of the scene being drawn: position (ft), rotation (row-major 3x3, columns right, up
// and back; the view looks along minus the third column) and velocity (ft/s). Written by the
// camera drivers and render_scene; the engine sound listens from it.
struct SceneCamera {
    float position[3];
    float rotation[9];
    float velocity[3];
};
extern SceneCamera scene_camera;

// What the scene asks of the AI beside it: the riding-line debug view (--super-debug) draws every
// learned line. The shell fills this when it starts; empty, the view draws nothing.
// visit_lines calls strip once for every line slot holding points: count points of stride
// floats each, x, y and z first.
typedef void (*SceneLineStrip)(const float* points, int32_t count, int32_t stride, void* context);
struct SceneLineHooks {
    void (*visit_lines)(SceneLineStrip strip, void* context);
};
extern SceneLineHooks scene_line_hooks;

// Five per-frame counters of the last scene, for the results overlay.
struct RenderStats {
    int32_t program_switches;
    int32_t texture_binds;
    int32_t billboards_drawn;
    int32_t model_vertices;
    int32_t model_triangles;
};
extern RenderStats render_stats;

// 1.0 except while a see-through rider is drawn: the alpha of the lit material of statues and
// bikes.
extern float draw_alpha;

// The settings the renderer and its cameras read, filled by the shell every frame from the menus
// and the command line.
struct RenderSettings {
    float fov;                            // "fov", degrees
    int32_t hide_rider;                   // "hide_rider" is "Yes"
    float ghost_fade_distance;            // "ghost_fade_distance", ft
    int32_t billboard_optimize_lookahead; // "billboard_optimize_lookahead"
    int32_t lens_flare;                   // "lens_flare" is "Yes"
    float first_person_height;            // "first_person_height", 0..1
    float first_person_angle;             // "first_person_angle", degrees
    float model_detail;                   // "model_detail"
    int32_t fugly;                        // --fugly: no sky, flat colours
    int32_t shaders;                      // the shader programs draw
    int32_t print_orientation;            // --print-orientation
    int32_t window_width;                 // the frame being drawn, pixels
    int32_t window_height;
};
extern RenderSettings render_settings;

// One frame of the 3-D world from a camera (eye in ft, row-major rotation, fov in degrees),
// following a slot's rider (-1 none); the flaggers are animated first.
void render_scene(const float eye[3], const float rotation[9], float fov, int32_t followed);
// The look-at camera from eye to target with world up, at the "fov" setting, no followed rider.
void render_scene_from_to(const float eye[3], const float target[3]);
// The camera rotation for a yaw and a pitch (radians): yaw 0 looks along +z, positive pitch up.
void build_camera_matrix(float matrix[9], float pitch, float yaw);
// The row-major rotation of a unit quaternion.
void quat_to_matrix(float matrix[9], float w, float x, float y, float z);
// Every statue of the track, lit and then reflective; also the editor's view.
void draw_statues(const float eye[3]);
// One statue's ordinary parts (reflective 0) or reflective parts (1).
void draw_statue_instance(Statue* statue, const float eye[3], int reflective);
// Tests the lens flares against the frame drawn and draws them; after the scene, identity
// model-view.
void draw_lens_flare(const float eye[3], const float rotation[9]);
// A depth-buffer value as linear depth between the lighting's near and far planes (0..1).
float depth_to_linear(float depth);

// ---- Bike and rider drawing -------------------------------------------------------------------
// Rider poses: per bone a world origin and a rotation (images of the model's x, y, z axes).
enum { RIDER_BONES = 9 };
// One bike and rider with the draw alpha. mode 0 any rider, 1 the followed rider hidden, 2 the
// followed rider shown; eye for the level of detail.
void draw_bike(Bike* bike, int32_t mode, const float eye[3]);
// Pushes the GL matrix with the body's transform and gives its position and row-major rotation.
void gl_push_body_transform(dBodyID body, float position[3], float rotation[9]);
// The middle joint of a two-bone limb (lengths a and b) reaching from root toward target, bent
// toward the pole; joint may be the pole's storage.
void solve_two_bone_ik(float joint[3], const float root[3], float a, const float target[3], float b,
                       const float pole[3]);
// The arms (bones 0 to 3) of the rider on the grips.
void compute_rider_upper_body_pose(const Bike* bike, float origins[RIDER_BONES][3],
                                   float rotations[RIDER_BONES][9]);
// The legs (bones 4 to 7) toward the foot targets.
void compute_rider_lower_body_pose(const Bike* bike, float origins[RIDER_BONES][3],
                                   float rotations[RIDER_BONES][9]);
// The helmet's position and basis (row-major, columns side, up, forward), aimed by the neck.
void compute_rider_head_pose(const Bike* bike, float position[3], float basis[9]);
// The head basis from the rider body's rotation (row-major) and velocity.
void compute_head_basis(const float body_rotation[9], const float velocity[3], float basis[9]);
// Texture set-up of the lit pass: base, normal and specular map (0 none).
void bind_bike_textures(TextureId base, TextureId normal_map, TextureId spec_map);
// Texture set-up of the reflective pass.
void bind_bike_env_normal_map(TextureId normal_map);
// Inside an open quad batch: a riding-line point marker of the debug view.
void draw_debug_marker(const float point[3], const float colour[3], float size);

// ---- Cameras and views ------------------------------------------------------------------------
// A camera keyframe: position (ft), quaternion x, y, z, w, fov (degrees) and tick.
struct CameraKeyframe {
    float position[3];
    float quaternion[4];
    float fov;
    int32_t tick;
};
// The keyframes in ascending tick order (CameraKeyframe elements; start-up creates the list)
// and the console's keycam switch.
extern GrowableArray camera_keyframes;
extern int32_t keycam_mode;
// Adds a keyframe for a camera at yaw and pitch, before the first one with a later tick.
void add_camera_keyframe(const float position[3], float yaw, float pitch, float fov, int32_t tick);
// The TV view's automatic cutting to the camera of the followed rider's gate; toggled by the
// shell's controls, read by the aiming.
extern int32_t tv_auto_camera;
// The current TV camera: -1 the free camera, else an index into the track cameras; set by the
// digit keys, the console and the automatic cutting.
extern int32_t tv_camera_index;

// The rider view on a body (the followed bike's rider body); renders the scene.
void set_rider_camera(dBodyID body, int32_t slot);
// The TV view from the track cameras or the camera keyframes; renders the scene.
void draw_tv_view(void);
// One tick of a TV camera turning toward a target (position, velocity): steering and shifting
// turn it by hand; snap on the first tick after a cut.
void aim_track_camera(TrackCamera* camera, const ControlVector* controls, const float target[3],
                      const float velocity[3], int snap);
// The ground height averaged over a disc of radius r with a soft edge (ft).
float average_ground_height(const Heightfield* heightfield, float x, float z, float r);

// ---- HUD and results overlay --------------------------------------------------------------------
// The in-race HUD of a slot, over the rider and third-person views.
void draw_hud(int32_t slot);
// Over the TV view while the HUD shows: the name of the followed rider near the bottom, when
// the cameras cut by themselves and that rider is replayed or remote.
void draw_tv_rider_name(int32_t slot);
// The pitboard of a slot (number, place, lap, gap, lap times) and the blue-flag line.
void draw_position_panel(int32_t slot);
// The standings, lap times and counters over every view while the HUD is shown.
void draw_results_overlay(int32_t slot);
// The race length as the start banner words it, into a buffer of size bytes.
void format_race_length(char* text, size_t size);
// The console's "renderstats": the running maxima of the render counters start over.
void reset_render_stat_maxima(void);
