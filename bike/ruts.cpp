// Ruts: each wheel leaves a mark where it pushes hard sideways or along the ground, and once the
// bike has left a mark 10 ft behind it is dug into the terrain, a hollow at the mark and the
// displaced heap beside it.
#include "bike/bike_internal.h"
#include "terrain/terrain.h"

float rut_depth = 0;

namespace {

const float dig_distance_squared = 100; // ft^2: marks are dug 10 ft behind the bike
const int32_t digs_per_tick = 4;

int32_t next_mark(int32_t index) {
    return (index + 1) % BIKE_WHEEL_MARKS;
}

void dig_mark(const Heightfield* hf, const WheelMark* mark) {
    const float* e = hf->erosion[tile_under(hf, v3(mark->x, 0, mark->z))];
    float push = sqrtf(mark->push_x * mark->push_x + mark->push_z * mark->push_z);
    float c = ramp_between(push, e[EROSION_LOWER], e[EROSION_UPPER]);
    float displacement = c * e[EROSION_DISPLACEMENT];
    // The ground the wheel pushed away heaps up against the push.
    float heap_x = mark->x - mark->push_x / push * displacement;
    float heap_z = mark->z - mark->push_z / push * displacement;
    float rise =
        physics_terrain_height(hf, heap_x, heap_z) - physics_terrain_height(hf, mark->x, mark->z);
    // Dirt is not pushed up a steep bank.
    if (!(rise <= displacement * e[EROSION_MAX_SLOPE])) return;
    float depth = (float)(rut_depth * (1.0 / 2048)) * e[EROSION_DEPTH];
    Heightfield* ground = current_terrain;
    terrain_deform(ground, mark->x, mark->z, e[EROSION_RADIUS], -depth);
    terrain_deform(ground, heap_x, heap_z, e[EROSION_RADIUS], depth);
}

} // namespace

void bike_add_wheel_mark(Bike* bike, const WheelContact* wheel) {
    const Heightfield* hf = current_terrain;
    if (!(wheel->depth > 0) || !hf || !hf->heights) return;
    int32_t write = bike->wheel_mark_write;
    if (next_mark(write) == bike->wheel_mark_read) return; // full: 1023 marks wait
    const float* e = hf->erosion[tile_under(hf, v3_from(wheel->point))];
    float speed = v3_length(v3_from_dreal(dBodyGetLinearVel(wheel->body)));
    float u = ramp_between(speed, e[EROSION_OFF_SPEED], e[EROSION_ON_SPEED]);
    WheelMark* mark = &bike->wheel_marks[write];
    mark->x = wheel->point[0];
    mark->z = wheel->point[2];
    mark->push_x = u * (float)wheel->feedback.f1[0];
    mark->push_z = u * (float)wheel->feedback.f1[2];
    float push = mark->push_x * mark->push_x + mark->push_z * mark->push_z;
    float lower = e[EROSION_LOWER];
    // A weak push leaves no mark: the slot is taken by the next one.
    if (push > lower * lower && push > 1.0f / 1024) bike->wheel_mark_write = next_mark(write);
}

void bike_make_ruts(Bike* bike) {
    const Heightfield* hf = current_terrain;
    if (!(rut_depth > 0) || !hf || !hf->heights) return;
    bike_add_wheel_mark(bike, &bike->front_contact);
    bike_add_wheel_mark(bike, &bike->rear_contact);
    const dReal* frame = dBodyGetPosition(bike->bodies[BIKE_FRAME]);
    for (int32_t k = 0; k < digs_per_tick && bike->wheel_mark_read != bike->wheel_mark_write; k++) {
        const WheelMark* mark = &bike->wheel_marks[bike->wheel_mark_read];
        float dx = mark->x - (float)frame[0], dz = mark->z - (float)frame[2];
        if (dx * dx + dz * dz < dig_distance_squared) break;
        bike->wheel_mark_read = next_mark(bike->wheel_mark_read);
        dig_mark(hf, mark);
    }
}
