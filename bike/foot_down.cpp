// Foot-down: when a slow rider puts a foot down, the push that keeps a slow bike upright, and
// the realign that pivots a fallen, nearly stopped bike back toward the riding line.
#include <math.h>

#include "bike/bike_internal.h"
#include "terrain/terrain.h"

static const float pi = (float)M_PI;

// A crash-immune rider (just knocked about by another) may dab up to 75 ft/s.
static float dab_top_speed(const Bike* bike) {
    float top = bike->max_dab_speed;
    if (bike->crash_immunity <= -512 && top < 75) top = 75;
    return top;
}

static int both_wheels_down(const Bike* bike) {
    return bike->front_contact.depth > 0 && bike->rear_contact.depth > 0;
}

int bike_should_dab(const Bike* bike, float q) {
    if (!(bike->assist_flags & ASSIST_AUTO_DAB)) return 0;
    float top = dab_top_speed(bike);
    if (q > top * top) return 0;
    float lean = fabsf(body_lean_angle(bike->bodies[BIKE_FRAME]));
    if (q > bike_dab_speed * bike_dab_speed) {
        // The faster, the further the bike must lean before a foot goes down.
        float h = bike_clamp((sqrtf(q) - bike_dab_speed) / bike_dab_speed, 0, 1);
        if (lean < h * pi / 4) return 0;
    }
    if (bike->throttle == 0 || bike->clutch == 0) return 1;
    if (q < bike_walk_speed * bike_walk_speed) return 1;
    return lean > pi / 16;
}

// The lean the rider lets the bike have before the foot pushes: none standing, up to the roll
// limit at dabbing speed, all the way round at the top dab speed.
static float allowed_lean(const Bike* bike, float q) {
    float m = bike->max_dab_speed;
    float limit = bike->roll_limit_angle;
    float allowed;
    if (q == 0)
        allowed = 0;
    else if (q >= m * m)
        allowed = 2 * pi;
    else if (q <= bike_dab_speed * bike_dab_speed)
        allowed = limit * (1 - powf(1 - bike_clamp(q / (m * m), 0, 1), 32));
    else
        allowed = limit + bike_clamp((q - 225) / (m * m - 225), 0, 1) * (2 * pi - limit);
    return 1.25f * allowed;
}

// The foot's push on the frame toward upright, 4 ft up the frame.
static void dab_push(Bike* bike, float q, float lean) {
    dBodyID frame = bike->bodies[BIKE_FRAME];
    dVector3 spin;
    const dReal* w = dBodyGetAngularVel(frame);
    dBodyVectorFromWorld(frame, w[0], w[1], w[2], spin);
    float roll_rate = (float)spin[2];
    float magnitude = fabsf(lean);

    float b = lean >= 0 ? -pi / 8 : pi / 8;
    if ((bike->assist_flags & ASSIST_AUTO_DAB) && bike->crash_immunity < 0) b *= 3;
    if (magnitude < pi / 16) b *= magnitude * 16 / pi;
    float push = 0;
    if (b > 0 && b > roll_rate)
        push = -400;
    else if (b < 0 && b < roll_rate)
        push = 400;
    if (magnitude < pi / 32) push *= magnitude * 32 / pi;

    if (bike->back_up < 0.125f || q > 25) {
        float allowed = allowed_lean(bike, q);
        // Steering toward the lean past half input adds to the push.
        float c = b >= 0 ? -bike->steer : bike->steer;
        float e = bike_clamp(2 * (c - 0.5f), 0, 1);
        float a = bike_clamp((magnitude - allowed) / 0.25f, 0, 1);
        push *= a + e * (1 - a);
        // Moving, the foot only pushes as far as the front end is against its lock.
        if (q > 25) push *= bike->front_lock_load;
    }
    if (push == 0) return;

    const dReal* r = dBodyGetRotation(frame);
    if ((float)r[5] >= 0.707f) {
        dBodyAddForceAtRelPos(frame, 0, fabsf(push) / 8, 0, 0, 4, 0);
        dBodyAddRelForceAtRelPos(frame, push, 0, 0, 0, 4, 0);
    } else {
        dBodyAddForceAtRelPos(frame, 0, fabsf(push), 0, 0, 4, 0);
    }
}

// Pivots a leaning, nearly stopped bike toward the riding line. 1 when the bike pivots with its
// weight taken off the wheels and gets no push this tick.
static int realign(Bike* bike, float turn_rate) {
    dBodyID frame = bike->bodies[BIKE_FRAME];
    Vec3 position = v3_from_dreal(dBodyGetPosition(frame));
    // Without the AI there is no riding line, and the aim is the next gate, as on a section
    // no line has been learned for.
    float target[3];
    if (bike_ai_hooks.line_target)
        bike_ai_hooks.line_target(bike, target);
    else
        bike_get_next_gate_position(bike, target);
    Vec3 d = v3_sub(v3_from(target), position);
    const dReal* r = dBodyGetRotation(frame);
    float kx = (float)r[2], kz = (float)r[10];
    float squared = kx * kx + kz * kz;
    // Lying with its long axis upright the bike has no heading to turn.
    if (squared <= 1.0f / 1024) return 0;
    float length = sqrtf(squared);
    kx /= length;
    kz /= length;
    float behind = d.x * kx + d.z * kz;
    float side = d.x * kz - d.z * kx;
    float mass = bike->total_mass;
    float rate = side >= 0 ? -turn_rate : turn_rate;
    if (behind >= 0 || fabsf(side) >= -0.25f * behind) {
        bike_spin_about_vertical(frame, rate, 320 * mass);
        if (bike->rear_contact.depth > 0)
            dBodyAddForce(bike->bodies[BIKE_REAR_WHEEL], 0, 32 * mass, 0);
        if (bike->front_contact.depth > 0)
            dBodyAddForce(bike->bodies[BIKE_FRONT_WHEEL], 0, 32 * mass, 0);
        return 1;
    }
    // Nearly in line ahead: turn the rest of the way, softly.
    bike_spin_about_vertical(frame, rate, fabsf(side / (0.25f * behind)) * 320 * mass);
    return 0;
}

void bike_dab_support(Bike* bike) {
    const float dt = (float)bike_tick_length;
    if (bike_is_crashed(bike)) {
        bike->dab_blend = fminf(1, bike->dab_blend + 8 * dt);
        return;
    }
    if (bike->sit == 0) return;
    dBodyID frame = bike->bodies[BIKE_FRAME];
    if (bike->front_contact.depth <= 0) {
        // In the air only when the rider is near the ground.
        float centre[3], point[3], normal[3], depth;
        v3_store(centre, v3_from_dreal(dBodyGetPosition(bike->bodies[BIKE_RIDER])));
        float reach = bike->definition.rider_position[1] + 1;
        if (!sphere_terrain_deepest_contact(current_terrain, centre, reach, point, normal, &depth))
            return;
    }
    float q = v3_length_squared(v3_from_dreal(dBodyGetLinearVel(frame)));
    float top = dab_top_speed(bike);
    if (q > top * top) return;
    float lean = body_lean_angle(frame);
    if (q > 225 && !(both_wheels_down(bike) && fabsf(lean) >= 0.5890486f)) return;

    bike->dab_blend = fminf(1, bike->dab_blend + 8 * dt);
    if (bike->mode_flags & MODE_ARCADE) return;

    if (q >= 25) {
        if (bike->crash_immunity > 0) return;
    } else if (fabsf(lean) > pi / 8 && fabsf(lean) < 1.0995574f) {
        float turn_rate = bike->crash_immunity >= 0 ? pi / 2 : pi;
        // Only a rider with gates still to ride is turned back toward the line.
        int racing = timing_gate_count > 0 && bike->gate_count >= 1 && !bike->finished;
        if (racing) bike_check_finished(bike);
        if (racing && !bike->finished && (bike->assist_flags & ASSIST_AUTO_ALIGN) &&
            bike->back_up <= 0.125f && realign(bike, turn_rate))
            return;
    }
    dab_push(bike, q, lean);
}
