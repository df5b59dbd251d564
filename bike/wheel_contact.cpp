// A wheel on the ground: the deepest contact of its torus with the terrain's triangles becomes
// one soft contact joint per tick, with the friction of the tile under it and a stiffness that
// grows with the depth, and the tile's rolling resistance drags the wheel.
#include "bike/bike_internal.h"
#include "terrain/terrain.h"

namespace {

// The pose is read from the body once per query and then shared by each triangle test. The axle is
// not scaled to unit length, so the geometry divides by its length where that matters.
struct WheelPlace {
    Vec3 centre;
    Vec3 axle; // world, the length of the body-frame axle
    float ring_radius;
    float tube_radius;
};

WheelPlace wheel_place(const WheelContact* wheel) {
    WheelPlace place;
    place.centre = v3_from_dreal(dBodyGetPosition(wheel->body));
    // The centre must be filled in first, because the axle is found by subtracting it from the
    // world position of the axle's end.
    place.axle = wheel_world_axle(wheel, place.centre);
    place.ring_radius = wheel->ring_radius;
    place.tube_radius = wheel->tube_radius;
    return place;
}

// The edge test can hand over a normal that is not unit length or that points down. It is
// corrected here, so (0.6, -0.8, 0) is stored as (1, 0, 0).
void store_contact(float point[3], float normal[3], float* depth, Vec3 p, Vec3 n, float d) {
    v3_store(point, p);
    v3_store(normal, terrain_contact_normal(n));
    *depth = d;
}

// Where x falls on a curve of ascending keys ended by a key of 0: the two points to blend and
// the fraction between them. With squared set, x is a squared speed and the keys are squared.
float curve_place(const float keys[TERRAIN_CURVE_POINTS], float x, int squared, int* low,
                  int* high) {
    int i = 0;
    // The index is checked before the key is read, since a full curve has no closing 0. An x equal
    // to a key moves past it, so it takes that key's value.
    while (i < TERRAIN_CURVE_POINTS && keys[i] != 0) {
        float key = squared ? keys[i] * keys[i] : keys[i];
        if (x < key) break;
        i++;
    }
    // Below the first key the first value holds. An empty curve also ends here, so its entry 0 is
    // still read.
    if (i == 0) {
        *low = *high = 0;
        return 0;
    }
    // Past the last key its value holds, with no extrapolation.
    if (i == TERRAIN_CURVE_POINTS || keys[i] == 0) {
        *low = *high = i - 1;
        return 0;
    }
    float below = squared ? keys[i - 1] * keys[i - 1] : keys[i - 1];
    float above = squared ? keys[i] * keys[i] : keys[i];
    float t = (x - below) / (above - below);
    *low = i - 1;
    *high = i;
    return t < 0 ? 0 : (t > 1 ? 1 : t);
}

} // namespace

// A tile spans two grid spacings each way: with a spacing of 1, x = 5 gives 2.5 and so column 2.
// Clamping before the cast gives points off the map the border tile and keeps the index inside the
// tilemap.
int32_t tile_under(const Heightfield* hf, Vec3 point) {
    int32_t tiles = 1 << hf->log2_tiles;
    float last = (float)(tiles - 1);
    float fx = point.x * 0.5f / hf->grid_spacing;
    float fz = point.z * 0.5f / hf->grid_spacing;
    int32_t ix = (int32_t)(fx < 0 ? 0 : (fx > last ? last : fx));
    int32_t iz = (int32_t)(fz < 0 ? 0 : (fz > last ? last : fz));
    return hf->tilemap[iz * tiles + ix];
}

static float wheel_triangle_test(const void* body, const Vec3 triangle[3], Vec3* point,
                                 Vec3* normal) {
    const WheelPlace* place = (const WheelPlace*)body;
    return wheel_triangle_ground_depth(point, normal, place->centre, place->axle,
                                       place->ring_radius, place->tube_radius, triangle);
}

int wheel_terrain_deepest_contact(const Heightfield* hf, const WheelContact* wheel, float point[3],
                                  float normal[3], float* depth) {
    WheelPlace place = wheel_place(wheel);
    TerrainCellRange cells;
    // Ring plus tube radius is the furthest the torus reaches from its centre, whichever way the
    // wheel leans.
    terrain_cell_range(hf, place.centre, wheel->ring_radius + wheel->tube_radius, &cells);
    Vec3 p, n;
    float best = terrain_deepest_triangle(hf, &cells, wheel_triangle_test, &place, &p, &n);
    // Written as a negation so that a NaN depth also counts as no contact. The outputs are then
    // left untouched.
    if (!(best > 0)) return 0;
    store_contact(point, normal, depth, p, n, best);
    return 1;
}

// Stops at the first triangle with a positive depth, so the result depends on the visiting order
// and need not be the deepest contact. Contacts that only the edge and vertex test would find are
// missed.
int wheel_terrain_first_contact(const Heightfield* hf, const WheelContact* wheel, float point[3],
                                float normal[3], float* depth) {
    WheelPlace place = wheel_place(wheel);
    TerrainCellRange cells;
    terrain_cell_range(hf, place.centre, wheel->ring_radius + wheel->tube_radius, &cells);
    int32_t rows = cells.z1 - cells.z0, columns = cells.x1 - cells.x0;
    for (int32_t kz = 0; kz < rows; kz++) {
        int32_t z = middle_out_index(cells.z0, rows, kz);
        for (int32_t kx = 0; kx < columns; kx++) {
            int32_t x = middle_out_index(cells.x0, columns, kx);
            for (int second = 0; second < 2; second++) {
                Vec3 triangle[3], p, n;
                terrain_cell_triangle(hf, x, z, second, triangle);
                float d = wheel_triangle_first_hit_depth(&p, &n, place.centre, place.axle,
                                                         wheel->ring_radius, wheel->tube_radius,
                                                         triangle);
                if (d > 0) {
                    store_contact(point, normal, depth, p, n, d);
                    return 1;
                }
            }
        }
    }
    return 0;
}

// The blend is linear in the squared speed, not in the speed: between keys 10 and 20, a speed of
// 15 gives (225 - 100) / (400 - 100), about 0.42 rather than 0.5.
float wheel_tile_friction(const Heightfield* hf, int32_t tile, float speed_squared) {
    int low, high;
    float t = curve_place(hf->friction_speed[tile], speed_squared, 1, &low, &high);
    const float* value = hf->friction_value[tile];
    return low == high ? value[low] : value[low] + (value[high] - value[low]) * t;
}

// Takes the plain speed, unlike the friction lookup, and yields two drags for the caller to blend
// by depth.
void wheel_tile_rolling_resistance(const Heightfield* hf, int32_t tile, float speed,
                                   float drag[2]) {
    int low, high;
    float t = curve_place(hf->roll_resist_speed[tile], speed, 0, &low, &high);
    const float(*value)[2] = hf->roll_resist_value[tile];
    for (int k = 0; k < 2; k++)
        drag[k] =
            low == high ? value[low][k] : value[low][k] + (value[high][k] - value[low][k]) * t;
}

void wheel_contact_stiffness(float depth, float tube_radius, float* sigma, float* kp, float* kd) {
    // The tyre stiffens with the cube of how far it is pressed in, up to the tube radius.
    float s = depth / tube_radius;
    // The face test can report depths up to twice the ring radius. The clamp holds kp to 25000 and
    // kd to 2500; half a tube radius gives a cube of 0.125, so kp 4000 and kd 487.5.
    if (s > 1) s = 1;
    float cube = s * s * s;
    *sigma = s;
    *kp = 1000 + 24000 * cube;
    *kd = 200 + 2300 * cube;
}

int wheel_friction_direction(Vec3 normal, Vec3 slip, Vec3 world_axle, Vec3* direction) {
    // Across the sliding, or along the rolling direction when the contact barely slides.
    Vec3 across = v3_cross(normal, slip);
    // With a unit normal this length is the sliding speed along the surface, so the switch comes
    // at 1/32.
    if (v3_length_squared(across) < 0.0009765625f) // 2^-10
        across = v3_cross(normal, world_axle);
    float across_squared = v3_length_squared(across);
    // The normal lies along the axle, so no direction exists and the caller must do without one.
    if (!(across_squared > 0)) return 0;
    *direction = v3_scale(across, 1.0f / sqrtf(across_squared));
    return 1;
}

int wheel_ground_contact(const Heightfield* hf, WheelContact* wheel, float friction_scale) {
    if (!wheel_terrain_deepest_contact(hf, wheel, wheel->point, wheel->normal, &wheel->depth)) {
        // Only the depth is cleared; the point, normal and point velocity keep their values from
        // the last contact.
        wheel->depth = 0;
        return 0;
    }
    Vec3 point = v3_from(wheel->point), n = v3_from(wheel->normal);
    Vec3 slip = body_point_velocity(wheel->body, point);
    v3_store(wheel->point_velocity, slip);
    int32_t tile = tile_under(hf, point);
    float mu = wheel_tile_friction(hf, tile, v3_length_squared(slip)) * friction_scale;

    float sigma, kp, kd;
    wheel_contact_stiffness(wheel->depth, wheel->tube_radius, &sigma, &kp, &kd);
    dVector3 axle;
    dBodyVectorToWorld(wheel->body, wheel->axle[0], wheel->axle[1], wheel->axle[2], axle);
    Vec3 direction;
    int mode = CONTACT_MODE_FRICTION;
    float fdir1[3];
    if (wheel_friction_direction(n, slip, v3_from_dreal(axle), &direction)) {
        v3_store(fdir1, direction);
        mode = CONTACT_MODE_FRICTION_FDIR1;
    }
    contact_joint_add(wheel->body, 0, mode, wheel->point, wheel->normal, wheel->depth, mu, kp, kd,
                      mode == CONTACT_MODE_FRICTION_FDIR1 ? fdir1 : NULL, &wheel->feedback);

    // Rolling resistance along the ground, fading in below 1 ft/s.
    Vec3 velocity = v3_from_dreal(dBodyGetLinearVel(wheel->body));
    // Taking out the part along the normal keeps the drag from resisting bounce or sinking.
    Vec3 along = v3_sub(velocity, v3_scale(n, v3_dot(velocity, n)));
    float speed = v3_length(along);
    float drag[2];
    wheel_tile_rolling_resistance(hf, tile, speed, drag);
    // At a speed of 1 or less the vector keeps its own length, so 0.25 gives a quarter of the
    // force, and a standing wheel causes no division by zero.
    if (speed > 1) along = v3_scale(along, 1.0f / speed);
    // Sigma runs from 0 at first touch to 1 at a full tube radius: drags of 10 and 30 at 0.5 give
    // 20.
    float k = drag[0] + (drag[1] - drag[0]) * sigma;
    // The force acts at the centre of mass, so it slows the wheel's travel without adding a torque
    // of its own.
    dBodyAddForce(wheel->body, -k * along.x, -k * along.y, -k * along.z);
    return 1;
}
