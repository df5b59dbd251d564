// The third-person view: a chase camera behind the player's own bike that swings from the
// bike's heading to its direction of travel as it gathers speed, or an orbit camera around
// another rider; either way the eye never sinks into the ground.
#include <math.h>
#include <ode/ode.h>

#include "app/app_internal.h"
#include "bike/bike.h"
#include "race/race.h"
#include "render/render.h"
#include "terrain/terrain.h"

CameraControl camera_control = {0.0f, 10.0f, 5.0f, 0.0f, 0.0f, 0, {0.0f, 0.0f, -1.0f}};

void chase_direction(const float heading[3], const float velocity[3], int rigid,
                     const float previous[3], float direction[3]) {
    float f[3] = {heading[0], 0.0f, heading[2]};
    float v[3] = {velocity[0], 0.0f, velocity[2]};
    float speed2 = v[0] * v[0] + v[2] * v[2];
    float d[3];
    if (rigid) {
        d[0] = f[0], d[1] = 0.0f, d[2] = f[2];
    } else if (speed2 >= 900.0f) {
        d[0] = v[0], d[1] = 0.0f, d[2] = v[2];
    } else {
        float s = (sqrtf(speed2) - 10.0f) * 0.05f;
        s = s < 0.0f ? 0.0f : s > 1.0f ? 1.0f : s;
        d[0] = f[0] + s * (v[0] - f[0]);
        d[1] = 0.0f;
        d[2] = f[2] + s * (v[2] - f[2]);
    }
    // A bike standing on its tail or lying crashed has no horizontal heading; slow, it has no
    // travel either: the camera keeps the side it was on.
    if (d[0] * d[0] + d[2] * d[2] < 1e-12f) {
        for (int k = 0; k < 3; k++) direction[k] = previous[k];
        return;
    }
    for (int k = 0; k < 3; k++) direction[k] = d[k];
}

void third_person_eye(const float target[3], const float side[3], float distance, float height,
                      float eye[3]) {
    float length = sqrtf(side[0] * side[0] + side[1] * side[1] + side[2] * side[2]);
    for (int k = 0; k < 3; k++) eye[k] = target[k] + distance * side[k] / length;
    float above = target[1] + height;
    float ground = average_ground_height(current_terrain, eye[0], eye[2], 10.0f) + 5.0f;
    eye[1] = above > ground ? above : ground;
}

void draw_third_person_view(void) {
    int32_t slot = followed_slot;
    Bike* bike = slot >= 0 && slot < RIDER_SLOTS ? slot_bike[slot] : NULL;
    if (!bike) return;
    dBodyID frame = bike_get_frame_body(bike);
    const float* c = command_line_options.chase_center;
    dVector3 centre;
    dBodyGetRelPointPos(frame, c[0], c[1], c[2], centre);
    float target[3] = {(float)centre[0], (float)centre[1], (float)centre[2]};
    const dReal* velocity = dBodyGetLinearVel(frame);
    float side[3], distance, height;
    if (loop_state.followed_is_player) {
        height = (float)get_setting_number("third_person_height");
        distance = (float)get_setting_number("third_person_distance");
        const dReal* r = dBodyGetRotation(frame);
        float heading[3] = {(float)-r[2], 0.0f, (float)-r[10]};
        float travel[3] = {(float)velocity[0], 0.0f, (float)velocity[2]};
        chase_direction(heading, travel, get_setting_choice("rigid_camera") == 1,
                        camera_control.chase_direction, camera_control.chase_direction);
        for (int k = 0; k < 3; k++) side[k] = -camera_control.chase_direction[k];
    } else {
        height = camera_control.orbit_height;
        distance = camera_control.orbit_distance;
        side[0] = sinf(camera_control.orbit_yaw);
        side[1] = 0.0f;
        side[2] = cosf(camera_control.orbit_yaw);
    }
    float eye[3];
    third_person_eye(target, side, distance, height, eye);
    render_scene_from_to(eye, target);
    // The engine sound listens from the camera as if it rode along.
    for (int k = 0; k < 3; k++) scene_camera.velocity[k] = (float)velocity[k];
}

void draw_rider_view(int32_t slot) {
    Bike* bike = slot >= 0 && slot < RIDER_SLOTS ? slot_bike[slot] : NULL;
    if (bike) set_rider_camera(bike_get_rider_body(bike), slot);
}
