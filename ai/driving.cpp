// The driving controller: a computer rider follows its driven line like a motorcycle rider.
// It aims a little ahead, leans for the circle through the aim point within what the ground
// holds, slows for that lean, for traffic and for sliding, keeps calm before jumps and steers
// by the error of the roll rate; the speed controller works throttle, brakes and clutch.
#include <math.h>

#include "ai/ai_internal.h"
#include "terrain/terrain.h"

static const float pi = (float)M_PI;

// A turn radius beyond this is straight ahead; it keeps an upright rider's radius finite.
static const float straight_radius = 1.0e6f;

static int crashed(const Bike* bike) {
    return bike->crash_timer > 0;
}

static float vector_length(const float* v) {
    return sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The frame's angular velocity about one of its own axes (0 x, 2 z).
static float own_axis_rate(dBodyID frame, int axis) {
    const dReal* r = dBodyGetRotation(frame);
    const dReal* w = dBodyGetAngularVel(frame);
    return (float)(w[0] * r[axis] + w[1] * r[4 + axis] + w[2] * r[8 + axis]);
}

void autopilot_speed_control(Bike* bike, float speed, float target) {
    float throttle = 0, front = 0, rear = 0, clutch;
    if (bike->rear_contact.depth > 0) {
        float m = target - 1;
        if (speed < m)
            throttle = 1;
        else if (speed < target)
            throttle = 1 - (speed - m);
        else
            front = rear = clampf(speed - target, 0, 1);
        clutch = 1;
        if (bike->gear == 0) {
            float rpm = bike->crank_speed * 60 / (2 * pi);
            clutch = clampf((rpm - (bike->definition.shift_down_rpm - 1000)) / 1000, 0, 1);
        }
    } else {
        // In the air: the wheel spins free; throttle lifts a dropping nose, the brake a rising one.
        clutch = 0.125f;
        dBodyID frame = bike_get_frame_body(bike);
        float pitch = own_axis_rate(frame, 0);
        float front_y = (float)dBodyGetPosition(bike->bodies[BIKE_FRONT_WHEEL])[1];
        float rear_y = (float)dBodyGetPosition(bike->bodies[BIKE_REAR_WHEEL])[1];
        if (pitch < -pi / 4 || (front_y < rear_y && pitch < 0)) {
            throttle = 1;
        } else if (front_y > rear_y + 1 && pitch >= -pi / 8) {
            rear = 1;
            clutch = 0;
        }
    }
    bike_set_throttle(bike, crashed(bike) ? 0.0f : throttle);
    bike_set_front_brake(bike, front);
    bike_set_rear_brake(bike, rear);
    bike_set_clutch(bike, clutch);
}

float autopilot_aim_radius(const Bike* bike, const float aim[3], float current,
                           const DriveAxes* axes) {
    const dReal* p = dBodyGetPosition(bike_get_frame_body(bike));
    double d[3] = {aim[0] - p[0], aim[1] - p[1], aim[2] - p[2]};
    double forward = -(d[0] * axes->back[0] + d[1] * axes->back[1] + d[2] * axes->back[2]);
    double side = d[0] * axes->side[0] + d[1] * axes->side[1] + d[2] * axes->side[2];
    if (forward <= 0) return side >= 0 ? 10.0f : -10.0f;
    double a = current;
    double h = 1 / sqrt(forward * forward + (a - side) * (a - side));
    double q_side = a + fabs(a) * (side - a) * h;
    double q_forward = fabs(a) * forward * h;
    double l = side + 2 * (side - q_side);
    double m = forward + 2 * (forward - q_forward);
    // An aim well inside the current circle is pushed past its centre to behind the rider:
    // the circle through that point would be wider than the current one and turn him away
    // from the aim, so he takes the tightest turn toward it, as for any aim behind.
    if (m <= 0) return side >= 0 ? 10.0f : -10.0f;
    if (fabs(l) < 1e-6) l = l < 0 ? -1e-6 : 1e-6;
    return (float)((l * l + m * m) / (2 * l));
}

// The grip angle of the tile under (x, z): tile cells are twice the grid spacing.
static float grip_angle(float x, float z) {
    const Heightfield* hf = current_terrain;
    float grip = 1;
    if (hf && hf->tilemap && hf->grid_spacing > 0) {
        int32_t tiles = 1 << hf->log2_tiles;
        float last = (float)(tiles - 1);
        int32_t ix = (int32_t)clampf(x * 0.5f / hf->grid_spacing, 0, last);
        int32_t iz = (int32_t)clampf(z * 0.5f / hf->grid_spacing, 0, last);
        grip = hf->friction_value[hf->tilemap[iz * tiles + ix]][0];
    }
    float angle = atanf(grip);
    return angle < 1.1780972f ? angle : 1.1780972f;
}

// Keeps the lean within what the ground at (x, z) holds: its bank plus or minus the grip.
static float limit_lean_on_ground(dBodyID frame, float theta, float lean, float x, float z) {
    if (!current_terrain || !current_terrain->heights) return lean;
    float n[3];
    terrain_normal_at(current_terrain, x, z, n);
    const dReal* r = dBodyGetRotation(frame);
    float nx = (float)(r[0] * n[0] + r[4] * n[1] + r[8] * n[2]);
    float ny = (float)(r[1] * n[0] + r[5] * n[1] + r[9] * n[2]);
    float bank = theta - atan2f(nx, ny);
    float grip = grip_angle(x, z);
    return clampf(lean, bank - grip, bank + grip);
}

static const LinePoint* point_at(const LinePoint* points, int32_t n, int32_t i) {
    return &points[i < 0 ? 0 : i >= n ? n - 1 : i];
}

// The line position at fractional index x.
static void line_position(const LinePoint* points, int32_t n, float x, float out[3]) {
    int32_t c = (int32_t)x;
    const LinePoint* a = point_at(points, n, c);
    const LinePoint* b = point_at(points, n, c + 1);
    float u = x - (float)c;
    out[0] = a->x + u * (b->x - a->x);
    out[1] = a->y + u * (b->y - a->y);
    out[2] = a->z + u * (b->z - a->z);
}

// Load on the wheels in g beyond the rider's weight, at least 1.
static float ground_load(const Bike* bike) {
    float force = 0;
    if (bike->front_contact.depth > 0) force += (float)bike->front_contact.feedback.f1[1];
    if (bike->rear_contact.depth > 0) force += (float)bike->rear_contact.feedback.f1[1];
    float g = bike->total_mass > 0 ? force / (32 * bike->total_mass) - 1 : 1;
    return g > 1 ? g : 1;
}

// Without progress along the line for this long a robot is stuck and recovers; one waiting
// behind a rider in its way (a pile-up round a rider who is down) is given longer, since the
// recovery mode rides toward the line without regard to traffic: into the riders who are down.
static const float STALL_SECONDS = 3;
static const float WAIT_SECONDS = 10;

void autopilot_drive(Bike* bike) {
    int32_t now = race_state.current_tick;
    float stalled = (float)((now - bike->ai_progress_tick) * RACE_TICK_LENGTH);
    if (stalled > STALL_SECONDS &&
        (stalled > WAIT_SECONDS || !autopilot_held_up_by_traffic(bike))) {
        bike->ai_recovery_state = 3;
        return;
    }
    int32_t n = bike->ai_line.count;
    if (n <= 0) return;
    const LinePoint* P = (const LinePoint*)bike->ai_line.data;
    dBodyID frame = bike_get_frame_body(bike);
    const dReal* pos = dBodyGetPosition(frame);
    float frame_at[3] = {(float)pos[0], (float)pos[1], (float)pos[2]};
    DriveAxes axes;
    float v;
    autopilot_drive_axes(bike, &axes, &v);
    float theta = body_lean_angle(frame);
    float jf = autopilot_line_index(bike);
    int32_t ji = (int32_t)jf;
    bike_set_sit(bike, 0);
    float s_here = fabsf(point_at(P, n, ji)->speed);
    float target = s_here + (jf - (float)ji) * (fabsf(point_at(P, n, ji + 1)->speed) - s_here);

    // A jump ahead: two airborne samples in a row.
    int32_t jump = -1;
    int32_t end = n < ji + 20 ? n : ji + 20;
    for (int32_t i = ji; i < end; i++)
        if (point_at(P, n, i)->speed < 0 && point_at(P, n, i + 1)->speed < 0) {
            jump = i;
            break;
        }
    float to_jump = 1000000;
    if (jump >= 0) {
        const LinePoint* q = point_at(P, n, ji);
        float d[3] = {q->x - frame_at[0], q->y - frame_at[1], q->z - frame_at[2]};
        to_jump = (v > 0 ? vector_length(d) / v : 1000000.0f) + (float)(jump - ji) * 0.25f;
    }

    float g = ground_load(bike);
    float roll_limit = pi / g, gain = 4;
    float tan_theta = tanf(theta);
    float current = tan_theta != 0 ? -v * v / (32 * g * tan_theta) : straight_radius;
    if (!(fabsf(current) <= straight_radius))
        current = current < 0 ? -straight_radius : straight_radius;

    Bike* traffic = autopilot_traffic_rider(bike, &axes, v);
    float line_target = target;
    if (traffic) target = autopilot_traffic_speed(bike, current, &axes, v, target, traffic);
    float traffic_target = target;

    float aim[3];
    if (bike->gate_count == 0) {
        line_position(P, n, jf + 4, aim);
    } else {
        int32_t i = ji + 1;
        int32_t stop = n < ji + 7 ? n : ji + 7;
        for (; i < stop; i++) {
            const LinePoint* q = point_at(P, n, i);
            float dx = q->x - frame_at[0], dz = q->z - frame_at[2];
            float behind = dx * axes.back[0] + dz * axes.back[2];
            float across = dx * axes.side[0] + dz * axes.side[2];
            if (!(behind < 0) || fabsf(across) > 0.125f * -behind) break;
        }
        int32_t k = i - ji - 1;
        float calm = clampf((20.0f - (float)k) / 17.0f, 0, 1);
        gain *= calm;
        roll_limit *= calm;
        if (to_jump < 2) {
            float w = clampf((2 - to_jump) * 2, 0, 1);
            const LinePoint* a = point_at(P, n, ji + 3);
            const LinePoint* j0 = point_at(P, n, jump);
            const LinePoint* j3 = point_at(P, n, jump + 3);
            aim[0] = a->x + w * ((frame_at[0] + j3->x - j0->x) - a->x);
            aim[1] = a->y + w * ((frame_at[1] + j3->y - j0->y) - a->y);
            aim[2] = a->z + w * ((frame_at[2] + j3->z - j0->z) - a->z);
        } else if (k < 5 || fabsf(theta) >= pi / 8) {
            line_position(P, n, jf + 2, aim);
        } else {
            line_position(P, n, jf + 3, aim);
        }
    }

    float radius = autopilot_aim_radius(bike, aim, current, &axes);
    float wanted = atan2f(-v * v / radius, 32 * g);
    float lean = wanted;
    for (int32_t i = ji + 4; i >= ji; i--) {
        const LinePoint* q = point_at(P, n, i);
        lean = limit_lean_on_ground(frame, theta, lean, q->x, q->z);
    }
    const dReal* wheel = dBodyGetPosition(bike->bodies[BIKE_FRONT_WHEEL]);
    const dReal* wheel_v = dBodyGetLinearVel(bike->bodies[BIKE_FRONT_WHEEL]);
    lean = limit_lean_on_ground(frame, theta, lean, (float)(wheel[0] + 0.25 * wheel_v[0]),
                                (float)(wheel[2] + 0.25 * wheel_v[2]));
    if (lean != wanted) {
        float hold = sqrtf(tanf(fabsf(lean)) * g * fabsf(radius) * 32);
        if (hold < target) target = hold;
        bike->ai_drive_tick = now;
    }

    float throttle_factor = 1;
    float slip = vector_length(bike->front_contact.point_velocity);
    if (bike->front_contact.depth >= 0) throttle_factor = clampf((16 - slip) / 16, 0, 1);
    if (v < 7.5f) {
        lean = 0;
        throttle_factor = 1;
    } else if (v < 10) {
        float a = (v - 7.5f) * 0.4f;
        lean *= a;
        throttle_factor = 1 - a * (1 - throttle_factor);
    }
    if (to_jump < 3) {
        // No slowing and no leaning into the take-off.
        float a = clampf((3 - to_jump) * 0.5f, 0, 1);
        throttle_factor += a * (1 - throttle_factor);
        float floor_speed = s_here + 2 > v ? s_here + 2 : v;
        target += a * (floor_speed - target);
        float most = pi / 2 - 1.3744469f * a;
        lean = clampf(lean, -most, most);
        float c = clampf((3 - to_jump) / 3, 0, 1);
        roll_limit += c * (pi / 8 - roll_limit);
        // Except behind traffic: holding speed into a take-off with a rider ahead (in a rhythm
        // section a take-off is always less than a second away) runs into him.
        if (traffic_target < line_target && traffic_target < target) target = traffic_target;
    }

    float rate = (lean - theta) * gain;
    if ((rate < 0 && theta >= 0) || (rate >= 0 && theta < 0)) roll_limit *= 2;
    float wanted_rate = clampf(rate, -roll_limit, roll_limit);

    bike_set_full_lock_speed(bike, 1);
    bike_set_restricted_lock_speed(bike, 50);
    float lock = (1 + 4 * fminf(fabsf(wanted_rate) / pi, 1)) * pi / 180;
    bike_set_restricted_lock_angle(bike, clampf(lock, 0, pi / 4));

    float roll = own_axis_rate(frame, 2);
    float error = 4 * (roll - clampf(roll, wanted_rate - 0.125f, wanted_rate + 0.125f));
    float steer = bike_steer_toward_angle(bike, bike_get_steering_angle(bike));
    // A sliding front wheel hands the steering back to the bike.
    if (bike->front_contact.depth > 0) steer += (error - steer) * clampf((4 - slip) / 4, 0, 1);
    bike_set_steer(bike, clampf(steer, -1, 1));

    autopilot_speed_control(bike, v, target);

    float x = bike->throttle * throttle_factor;
    float memory = bike->ai_drive_level;
    float f;
    if ((now - bike->ai_drive_tick) * RACE_TICK_LENGTH < 0.125)
        f = clampf(x, 0, memory + 1.0f / 32);
    else
        f = clampf(x, memory - 1.0f / 32, 1);
    bike->ai_drive_level = f;
    bike_set_throttle(bike, crashed(bike) ? 0.0f : f);
}
