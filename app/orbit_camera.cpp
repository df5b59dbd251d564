// The camera work the rider controls do while another rider is followed: steering, throttle and
// brake turn, zoom and raise the orbit view; in the TV view sit/dab switches the automatic
// cutting, steering and shifting aim the camera by hand, throttle and brake fly the free camera.
#include <math.h>
#include <ode/ode.h>

#include "app/app_internal.h"
#include "bike/bike.h"
#include "race/race.h"
#include "render/render.h"
#include "terrain/terrain.h"

void orbit_control(const float controls[CONTROL_COUNT]) {
    CameraControl* c = &camera_control;
    c->orbit_yaw += controls[CONTROL_STEER] * 0.006135923f;
    if (c->orbit_yaw > 3.1415927f) c->orbit_yaw -= 6.2831855f;
    if (c->orbit_yaw < -3.1415927f) c->orbit_yaw += 6.2831855f;
    if (controls[CONTROL_THROTTLE] > 0.5f) {
        c->orbit_distance -= 1.0f / 64.0f;
        if (c->orbit_distance < 0.25f) c->orbit_distance = 0.25f;
    }
    if (controls[CONTROL_FRONT_BRAKE] > 0.5f) c->orbit_distance += 1.0f / 64.0f;
    c->orbit_height += (float)frame_clock.dt * controls[CONTROL_SHIFT];
}

// The camera filming the gate the followed rider comes to next; -1 when none does.
static int32_t camera_of_next_gate(const Bike* bike) {
    int32_t g = bike_get_gate_count(bike);
    int32_t first = first_lap_entry_count, lap = normal_lap_entry_count;
    int32_t at = g < first ? g : first + (g - first) % lap;
    if (at < 0 || at >= first + lap) return -1;
    int32_t gate = gate_sequence[at];
    if (gate > 99999) gate -= PASS_THROUGH_ENTRY;
    return gate >= 0 && gate < MAX_TIMING_GATES ? gate_camera[gate] : -1;
}

static TrackCamera* current_tv_camera(void) {
    if (tv_camera_index == -1) return &free_camera;
    if (tv_camera_index >= 0 && tv_camera_index < track_cameras.count)
        return (TrackCamera*)track_cameras.data + tv_camera_index;
    return NULL;
}

static void aim_at_followed_rider(const float controls[CONTROL_COUNT]) {
    static int32_t aimed_index = -2;
    TrackCamera* camera = current_tv_camera();
    if (!camera) return;
    // The first tick on a camera starts it on the rider.
    if (tv_camera_index != aimed_index) camera_control.snap = 1;
    aimed_index = tv_camera_index;
    int32_t slot = followed_slot;
    Bike* bike = slot >= 0 && slot < RIDER_SLOTS ? slot_bike[slot] : NULL;
    float target[3], velocity[3] = {0.0f, 0.0f, 0.0f};
    if (bike) {
        dBodyID frame = bike_get_frame_body(bike);
        const dReal* p = dBodyGetPosition(frame);
        const dReal* v = dBodyGetLinearVel(frame);
        for (int k = 0; k < 3; k++) {
            target[k] = (float)p[k];
            if (!loop_state.paused) velocity[k] = (float)v[k];
        }
    } else {
        // Nobody to film: a point straight ahead keeps the camera where it looks.
        target[0] = camera->x + 100.0f * sinf(camera->yaw) * cosf(camera->pitch);
        target[1] = camera->y + 100.0f * sinf(camera->pitch);
        target[2] = camera->z + 100.0f * cosf(camera->yaw) * cosf(camera->pitch);
    }
    ControlVector v = to_control_vector(controls);
    aim_track_camera(camera, &v, target, velocity, camera_control.snap);
    camera_control.snap = 0;
}

static void fly_free_camera(const float controls[CONTROL_COUNT]) {
    CameraControl* c = &camera_control;
    float dt = (float)frame_clock.dt;
    if (controls[CONTROL_THROTTLE] > 0.5f)
        c->zoom_speed = fminf(c->zoom_speed + 80.0f * dt, 100.0f);
    if (controls[CONTROL_FRONT_BRAKE] > 0.5f)
        c->zoom_speed = fmaxf(c->zoom_speed - 80.0f * dt, -100.0f);
    if (c->zoom_speed > 0.0f)
        c->zoom_speed = fmaxf(c->zoom_speed - 60.0f * dt, 0.0f);
    else if (c->zoom_speed < 0.0f)
        c->zoom_speed = fminf(c->zoom_speed + 60.0f * dt, 0.0f);
    if (fabsf(c->zoom_speed) > 0.0001f) {
        TrackCamera* f = &free_camera;
        float step = c->zoom_speed * dt;
        f->x += sinf(f->yaw) * cosf(f->pitch) * step;
        f->y += sinf(f->pitch) * step;
        f->z += cosf(f->yaw) * cosf(f->pitch) * step;
        float floor = average_ground_height(current_terrain, f->x, f->z, 10.0f) + 2.0f;
        if (f->y < floor) f->y = floor;
    }
    free_camera.fov = (float)get_setting_number("fov");
}

void tv_control(const float controls[CONTROL_COUNT]) {
    CameraControl* c = &camera_control;
    float sit = controls[CONTROL_SIT];
    if (c->previous_sit < 0.5f && sit >= 0.5f) tv_auto_camera = !tv_auto_camera;
    c->previous_sit = sit;
    int32_t slot = followed_slot;
    Bike* bike = slot >= 0 && slot < RIDER_SLOTS ? slot_bike[slot] : NULL;
    if (tv_auto_camera && normal_lap_entry_count > 0 && bike) {
        int32_t camera = camera_of_next_gate(bike);
        // Cutting needs a track camera to be current: the free camera is never cut away from.
        if (camera != -1 && tv_camera_index != -1 && tv_camera_index != camera) {
            tv_camera_index = camera;
            c->snap = 1;
        }
    }
    aim_at_followed_rider(controls);
    fly_free_camera(controls);
}
