// A computer rider's tick: riding aids on, the look-ahead point moved, the next line picked,
// then the inputs from the scripted start (revving, gate hold, reaction, launch), from the
// recovery mode of a rider that makes no progress, or from the driving controller.
#include <math.h>

#include "ai/ai_internal.h"

// Leaning further than this (63 degrees) a bike lies on its side: the foot that rights a
// stopped bike pushes it up, but no realign turns it.
static const float LYING_LEAN = 1.0995574f;

static int crashed(const Bike* bike) {
    return bike->crash_timer > 0;
}

// Waiting at the gate: seated, brakes on, clutch out, in the gear the launch wants.
static void hold(Bike* bike, float throttle) {
    bike_set_sit(bike, crashed(bike) ? 0.0f : 1.0f);
    bike_set_clutch(bike, 0);
    bike_set_front_brake(bike, 1);
    bike_set_rear_brake(bike, 1);
    bike_set_steer(bike, 0);
    bike_set_auto_shift(bike, 0);
    bike->gear = bike->definition.gear_ratios[1] > 0 ? 1 : 0;
    bike_set_throttle(bike, crashed(bike) ? 0.0f : throttle);
}

void autopilot_launch_inputs(Bike* bike, float x) {
    float a = clampf(4 * x, 0, 1);
    bike_set_auto_shift(bike, a >= 0.75f);
    if (a < 0.75f) bike->gear = bike->definition.gear_ratios[1] > 0 ? 1 : 0;
    bike_set_throttle(bike, crashed(bike) ? 0.0f : 1.0f);
    bike_set_sit(bike, crashed(bike) ? 0.0f : 1 - a);
    bike_set_clutch(bike, a);
    bike_set_front_brake(bike, 0);
    bike_set_rear_brake(bike, 0);
    bike_set_steer(bike, 0);
}

// The start procedure; 1 while it gives the inputs, 0 once the rider drives.
static int start_procedure(Bike* bike, float t, float ts, float t5) {
    if (bike->ai_random_factor == 0) bike->ai_random_factor = 2 * autopilot_uniform();
    float* launch = &bike->ai_random_factor;
    if (t < t5) {
        // Revving on the grid: bursts of 0.25 to 0.75 s every 2 to 2.5 s.
        float throttle = 0;
        if (*launch < 0) {
            throttle = 1;
            if (t > -*launch) *launch = fminf(t + 2 + 0.5f * autopilot_uniform(), t5);
        } else if (t > *launch) {
            *launch = -(t + 0.25f + 0.5f * autopilot_uniform());
        }
        hold(bike, throttle);
        return 1;
    }
    if (*launch <= t5) *launch = t5 + 0.125f + 0.375f * autopilot_uniform();
    if (*launch < ts) {
        if (t < *launch) {
            hold(bike, 0);
            return 1;
        }
        const AutopilotPersonality* who = autopilot_personality_record(bike->autopilot_personality);
        *launch =
            ts + who->reaction_low + autopilot_uniform() * (who->reaction_high - who->reaction_low);
    }
    if (t < *launch) {
        hold(bike, 1);
        return 1;
    }
    if (t < *launch + 2) {
        autopilot_launch_inputs(bike, t - *launch);
        return 1;
    }
    return 0;
}

static void stand_still(Bike* bike) {
    bike_set_throttle(bike, 0);
    bike_set_clutch(bike, 0);
    bike_set_front_brake(bike, 1);
    bike_set_rear_brake(bike, 1);
    bike_set_steer(bike, 0);
    bike_set_sit(bike, 1);
}

void autopilot_update(Bike* bike) {
    if (bike->autopilot_personality == 0) return;
    bike_set_stop_wheelies(bike, 3);
    bike_set_front_antilock(bike, 1);
    bike_set_rear_antilock(bike, 1);
    bike_set_auto_shift(bike, 1);
    // A robot that stops (behind a rider down in its way, where its lines end) puts a foot
    // down as a player's rider does with the default setup; without it every stop of a robot
    // ended with its bike on its side.
    bike_set_auto_dab(bike, 1);
    if (!autopilot_fetch_missed_gate(bike)) autopilot_advance_target(bike);
    autopilot_pick_next_line(bike);
    if (bike->ai_line_point >= bike->ai_line.count) {
        stand_still(bike);
        return;
    }
    float t = (float)(race_state.current_tick * RACE_TICK_LENGTH);
    float ts = (float)(race_state.start_tick * RACE_TICK_LENGTH);
    float t5 = (float)(race_state.five_seconds * RACE_TICK_LENGTH);
    if (t < ts + 5 && start_procedure(bike, t, ts, t5)) return;
    if (bike->ai_recovery_state == 0)
        autopilot_drive(bike);
    else
        autopilot_recover(bike);
}

// The first point from j0 within the next 20 with it and the next one airborne; -1 none.
static int32_t jump_ahead(const LinePoint* points, int32_t n, int32_t j0) {
    int32_t end = n < j0 + 20 ? n : j0 + 20;
    for (int32_t j = j0 < 0 ? 0 : j0; j < end && j + 1 < n; j++)
        if (points[j].speed < 0 && points[j + 1].speed < 0) return j;
    return -1;
}

void autopilot_recover(Bike* bike) {
    int32_t now = race_state.current_tick;
    int32_t n = bike->ai_line.count;
    if (n <= 0) return;
    if ((now - bike->ai_progress_tick) * RACE_TICK_LENGTH > 40) {
        // Somewhere else on the line may be reachable.
        bike->ai_recovery_state = 3;
        bike->ai_line_point = now % n;
        bike->ai_progress_tick = now;
    }
    const LinePoint* points = (const LinePoint*)bike->ai_line.data;
    int32_t target = bike->ai_line_point < 0    ? 0
                     : bike->ai_line_point >= n ? n - 1
                                                : bike->ai_line_point;
    const LinePoint* x = &points[target];
    int32_t j0 = (int32_t)autopilot_line_index(bike);
    int32_t jump = jump_ahead(points, n, j0);
    dBodyID frame = bike_get_frame_body(bike);
    const dReal* r = dBodyGetRotation(frame);
    const dReal* w = dBodyGetAngularVel(frame);
    float omega_z = (float)(w[0] * r[2] + w[1] * r[6] + w[2] * r[10]);
    if ((now - bike->ai_progress_tick) * RACE_TICK_LENGTH > 19) {
        // Stuck for long: the front wheel is pulled toward the point, the frame half lifted.
        dBodyID wheel = bike->bodies[BIKE_FRONT_WHEEL];
        const dReal* wp = dBodyGetPosition(wheel);
        float d[3] = {x->x - (float)wp[0], x->y - (float)wp[1], x->z - (float)wp[2]};
        float len = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        float velocity[3] = {0, 0, 0};
        if (len > 0)
            for (int k = 0; k < 3; k++) velocity[k] = 5 * d[k] / len;
        body_drag_toward_velocity(wheel, 2000, velocity);
        dBodyAddForce(frame, 0, 16 * bike->total_mass, 0);
        float angle = (float)dJointGetHingeAngle(bike->joints[BIKE_STEERING]);
        float speed = (float)dJointGetHingeAngleRate(bike->joints[BIKE_STEERING]);
        bike_set_steer(bike, clampf(-(angle + speed) * 0.25f, -1, 1));
        bike_set_sit(bike, crashed(bike) ? 0.0f : 1.0f);
        bike_set_throttle(bike, 0);
        bike_set_clutch(bike, 0);
        bike_set_front_brake(bike, 0);
        bike_set_rear_brake(bike, 0);
        return;
    }
    float lean = body_lean_angle(frame);
    if (fabsf(lean) > LYING_LEAN) {
        // A bike on its side is stood up before it is ridden on: with the throttle open it
        // only slides about on its side, too fast for the rider's foot to push it upright.
        stand_still(bike);
        return;
    }
    const dReal* vel = dBodyGetLinearVel(frame);
    float v = (float)sqrt(vel[0] * vel[0] + vel[1] * vel[1] + vel[2] * vel[2]);
    float sit = 0, target_speed, limit;
    dVector3 local;
    dBodyGetPosRelPoint(frame, x->x, x->y, x->z, local);
    float lx = (float)local[0], lz = (float)local[2];
    if (v >= 10) {
        target_speed = 15;
        limit = v >= 20 ? 0.5f : 0.5f * (1.0f / 3 + (2.0f / 3) * 0.1f * (v - 10));
    } else {
        limit = 1.0f / 6;
        sit = 1;
        target_speed = fabsf(lean) > 1.0f / 6 ? 5.0f : 15.0f;
    }
    bike_set_sit(bike, sit);
    float aim;
    if (lz == 0 && lx == 0)
        aim = 0; // standing on the point: no side to lean to
    else if (fabsf(lx) <= -lz)
        aim = clampf(0.5f * lx / lz, -limit, limit);
    else
        aim = lx < 0 ? limit : -limit;
    if (-lz < 4 * fabsf(lx) || (jump >= j0 && jump <= j0 + 8)) bike->ai_recovery_state = 3;
    bike_set_steer(bike, clampf(2 * (omega_z - clampf(4 * (aim - lean), -4, 4)), -1, 1));
    autopilot_speed_control(bike, v, target_speed);
}
