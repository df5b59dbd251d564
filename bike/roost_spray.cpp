// Roost: the dirt a wheel throws where it slips on loose ground, and the splash jets of wet
// ground, as the roost kinds of the tile under the wheel describe them. Every random number is
// drawn in a fixed order, so a race repeats throw for throw.
#include <math.h>

#include "bike/bike_internal.h"
#include "terrain/terrain.h"

int32_t roost_density = 1000;

namespace {

const float tick = (float)bike_tick_length;
const float half_sqrt2 = 0.7071067811865476f;
const float slide_spread = (float)(M_PI / 64);

// Uniform in [0, 1] from the low 24 bits, and in [0, 1) from the low 31 bits.
float random24(void) {
    return (float)(next_random() & 0xFFFFFFu) / 16777215.0f;
}
double random31(void) {
    return (double)(next_random() & 0x7FFFFFFFu) * (1.0 / 2147483648.0);
}

// The particles of one kind this tick: the whole part of its count, one more as often as the
// fraction says, never more than the cap.
int32_t particles_of(const RoostType* type, int32_t cap) {
    double chance = random31();
    double count = type->count;
    if (!(count >= 0)) return 0;
    double whole = floor(count);
    if (whole >= cap) return cap;
    int32_t n = (int32_t)whole + (chance < count - whole ? 1 : 0);
    return n < cap ? n : cap;
}

// A velocity shaken by the kind's randomness, component by component.
Vec3 shaken(Vec3 velocity, float randomize) {
    float rx = random24();
    float ry = random24();
    float rz = random24();
    return v3_add(velocity,
                  v3(randomize * (rx - 0.5f), randomize * (ry - 0.5f), randomize * (rz - 0.5f)));
}

// v turned by angle about the unit axis (right-handed).
Vec3 turned_about(Vec3 v, Vec3 axis, float angle) {
    float c = cosf(angle), s = sinf(angle);
    Vec3 along = v3_scale(axis, v3_dot(axis, v) * (1 - c));
    return v3_add(v3_add(v3_scale(v, c), v3_scale(v3_cross(axis, v), s)), along);
}

struct WheelState {
    dBodyID body;
    Vec3 centre;
    Vec3 velocity;
    Vec3 spin;
    Vec3 axle; // the body's x axis in the world
    Vec3 point;
    Vec3 point_velocity;
    Vec3 normal;
};

// Two jets 45 degrees up to either side of the way the wheel goes, alternating by tick.
void splash(const WheelState* w, const RoostType* type, int32_t count) {
    Vec3 n = w->normal;
    Vec3 t = v3_sub(w->velocity, v3_scale(n, v3_dot(w->velocity, n)));
    float speed = v3_length(t);
    // A wheel that does not move along the ground gives the jets no direction: no splash.
    if (!(speed > 0)) return;
    Vec3 side = v3_cross(n, v3_scale(t, 1 / speed));
    float length = speed * half_sqrt2;
    Vec3 jets[2] = {v3_scale(v3_add(n, side), length), v3_scale(v3_sub(n, side), length)};
    int32_t now = race_state.current_tick;
    for (int32_t j = 0; j < count; j++) {
        Vec3 d = jets[(j ^ now) & 1];
        Vec3 position = v3_add(w->point, v3_scale(d, tick * (float)j / (float)count));
        Vec3 velocity = shaken(d, type->randomize);
        float scale = (float)random31() * type->vscale;
        float p[3], v[3];
        v3_store(p, position);
        v3_store(v, v3_scale(velocity, scale));
        roost_spawn(p, v, type);
    }
}

// Dirt flung off the tyre behind the contact: a wide fan while the tyre spins against the
// ground, a narrow one while it slides along with it.
void dirt(const WheelState* w, const RoostType* type, int32_t count, float max_angle) {
    if (!(v3_length(w->point_velocity) >= type->slip_threshold)) return;
    float spread = slide_spread;
    if (v3_dot(w->velocity, w->point_velocity) < 0) {
        float slow = type->slow_speed * type->slow_speed;
        float fast = type->fast_speed * type->fast_speed;
        float e = ramp_between(v3_length_squared(w->spin), slow, fast);
        spread = type->slow_angle + e * (type->fast_angle - type->slow_angle);
        if (spread > max_angle) spread = max_angle;
    }
    Vec3 arm = v3_sub(w->point, w->centre);
    for (int32_t j = 0; j < count; j++) {
        float theta = random24() * spread;
        Vec3 start = v3_add(w->centre, turned_about(arm, w->axle, -theta));
        Vec3 velocity = body_point_velocity(w->body, start);
        Vec3 position = v3_add(start, v3_scale(velocity, tick * (float)j / (float)count));
        velocity = v3_scale(shaken(velocity, type->randomize), type->vscale);
        float p[3], v[3];
        v3_store(p, position);
        v3_store(v, velocity);
        roost_spawn(p, v, type);
    }
}

// 1 when the wheel is on the ground this tick; a played-back wheel is tested here.
int wheel_touches(const Heightfield* hf, WheelContact* wheel, int32_t contacts_current) {
    if (!contacts_current) {
        float point[3], normal[3], depth;
        if (wheel_terrain_first_contact(hf, wheel, point, normal, &depth)) {
            v3_store(wheel->point, v3_from(point));
            v3_store(wheel->normal, v3_from(normal));
            wheel->depth = depth;
            v3_store(wheel->point_velocity, body_point_velocity(wheel->body, v3_from(point)));
        } else {
            wheel->depth = 0;
        }
    }
    return wheel->depth > 0;
}

} // namespace

float ramp_between(float x, float low, float high) {
    float span = high - low;
    if (span == 0) return x >= low ? 1.0f : 0.0f;
    float t = (x - low) / span;
    if (!(t > 0)) return 0;
    return t < 1 ? t : 1;
}

void wheel_spawn_roost(WheelContact* wheel, int32_t contacts_current, int32_t cap,
                       float max_angle) {
    const Heightfield* hf = current_terrain;
    if (!hf || !hf->heights || !wheel_touches(hf, wheel, contacts_current)) return;
    const RoostType* types = hf->roost_types[tile_under(hf, v3_from(wheel->point))];
    if (types[0].kind == 0) return;
    WheelState w;
    w.body = wheel->body;
    w.centre = v3_from_dreal(dBodyGetPosition(wheel->body));
    w.velocity = v3_from_dreal(dBodyGetLinearVel(wheel->body));
    w.spin = v3_from_dreal(dBodyGetAngularVel(wheel->body));
    const dReal* r = dBodyGetRotation(wheel->body);
    w.axle = v3((float)r[0], (float)r[4], (float)r[8]);
    w.point = v3_from(wheel->point);
    w.point_velocity = v3_from(wheel->point_velocity);
    w.normal = v3_from(wheel->normal);
    for (int32_t k = 0; k < TERRAIN_ROOST_TYPES && types[k].kind != 0; k++) {
        int32_t count = particles_of(&types[k], cap);
        if (types[k].kind == 2)
            splash(&w, &types[k], count);
        else
            dirt(&w, &types[k], count, max_angle);
    }
}

void bike_spawn_roost(Bike* bike, int32_t contacts_current) {
    int32_t density = roost_density;
    uint32_t chance = next_random() % 100;
    int32_t cap = density / 100 + ((int64_t)chance < density % 100 ? 1 : 0);
    if (cap <= 0) return;
    wheel_spawn_roost(&bike->front_contact, contacts_current, cap, (float)(M_PI / 8));
    wheel_spawn_roost(&bike->rear_contact, contacts_current, cap, (float)(2 * M_PI));
}
