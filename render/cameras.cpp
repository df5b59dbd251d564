// The rider view and the TV view: the camera on the followed rider's body, a TV camera, or a
// flight through the camera keyframes; each renders the scene.
#include <math.h>
#include <stdio.h>

#include "race/race.h"
#include "render/render_internal.h"

// Each view comes down to one render_scene call with an eye, a 3x3 rotation whose columns are
// right, up and back, a field of view and a slot. The rider view derives these from the followed
// body and its settings; the TV view takes them from the keyframes, a listed track camera or the
// free camera, and passes slot -1. Each path stores scene_camera.velocity before it renders: the
// body's velocity for the rider, zero for the others.
void set_rider_camera(dBodyID body, int32_t slot) {
    // The eye slides from the chest toward the helmet with the height setting.
    const float a[3] = {0.0f, 0.5f, -0.4f}, b[3] = {0.0f, 1.058383f, -1.1933695f};
    float h = render_settings.first_person_height;
    dVector3 world;
    // Height 0 gives the point a and 1 gives b; 0.5 gives about (0, 0.779, -0.797) in body
    // coordinates.
    dBodyGetRelPointPos(body, a[0] + (b[0] - a[0]) * h, a[1] + (b[1] - a[1]) * h,
                        a[2] + (b[2] - a[2]) * h, world);
    float eye[3] = {(float)world[0], (float)world[1], (float)world[2]};
    BodyFrame frame;
    read_body_frame(body, &frame);
    float* r = frame.rotation;
    if (render_settings.print_orientation)
        printf("t=%f p0=%f p1=%f p2=%f x0=%f x1=%f x2=%f z0=%f z1=%f z2=%f\n",
               race_state.current_tick * RACE_TICK_LENGTH, eye[0], eye[1], eye[2], r[0], r[3], r[6],
               r[2], r[5], r[8]);
    float angle = render_settings.first_person_angle * 0.017453292519943295f;
    float c = cosf(angle), s = sinf(angle);
    float up[3], back[3], up1[3], back1[3];
    mat3_column(up, r, 1);
    mat3_column(back, r, 2);
    // Turns up and back about the right axis, so column 0 stays as it is. At 90 degrees back
    // becomes the old up, and the view, which looks along minus back, points straight down the
    // body.
    for (int i = 0; i < 3; i++) {
        up1[i] = up[i] * c - back[i] * s;
        back1[i] = up[i] * s + back[i] * c;
    }
    mat3_set_column(r, 1, up1);
    mat3_set_column(r, 2, back1);
    const dReal* v = dBodyGetLinearVel(body);
    vec3_set(scene_camera.velocity, (float)v[0], (float)v[1], (float)v[2]);
    render_scene(eye, r, render_settings.fov, slot);
}

static void play_camera_keyframes(void) {
    float position[3], quaternion[4], fov, rotation[9];
    sample_camera_keyframes((const CameraKeyframe*)camera_keyframes.data, camera_keyframes.count,
                            race_state.current_tick, position, quaternion, &fov);
    keyframe_rotation(quaternion, rotation);
    vec3_set(scene_camera.velocity, 0.0f, 0.0f, 0.0f);
    render_scene(position, rotation, fov, -1);
}

void draw_tv_view(void) {
    if (keycam_mode && camera_keyframes.count > 0) {
        play_camera_keyframes();
        return;
    }
    const TrackCamera* camera = &free_camera;
    int track = tv_camera_index >= 0 && tv_camera_index < track_cameras.count;
    // An index outside the list keeps the free camera chosen above.
    if (track) camera = (const TrackCamera*)track_cameras.data + tv_camera_index;
    float rotation[9];
    build_camera_matrix(rotation, camera->pitch, camera->yaw);
    const float position[3] = {camera->x, camera->y, camera->z};
    vec3_set(scene_camera.velocity, 0.0f, 0.0f, 0.0f);
    render_scene(position, rotation, camera->fov, -1);
    if (tv_camera_index >= 0) draw_tv_overlay();
}
