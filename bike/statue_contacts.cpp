// Each simulated bike's contact pass of a tick: the ground, then the statues listed in the grid
// cells around it, each once, in index order.
#include "bike/bike_internal.h"

// The merged statue list of a pass covering several cells; kept from pass to pass so nothing is
// allocated once they have grown.
static GrowableArray merged_lists[2];

static void make_merged_lists(void) {
    for (int k = 0; k < 2; k++)
        if (merged_lists[k].element_size == 0) array_init(&merged_lists[k], sizeof(int32_t));
}

// out = the union of two ascending lists, each index once.
static void merge_ascending(const GrowableArray* a, const GrowableArray* b, GrowableArray* out) {
    const int32_t* x = (const int32_t*)a->data;
    const int32_t* y = (const int32_t*)b->data;
    int32_t i = 0, j = 0;
    out->count = 0;
    while (i < a->count || j < b->count) {
        int32_t next;
        if (j >= b->count || (i < a->count && x[i] < y[j]))
            next = x[i++];
        else if (i >= a->count || y[j] < x[i])
            next = y[j++];
        else {
            next = x[i++];
            j++;
        }
        array_append(out, &next);
    }
}

const GrowableArray* statues_near(float x, float z, float half_side) {
    int32_t x0 = statue_grid_cell(x - half_side), x1 = statue_grid_cell(x + half_side);
    int32_t z0 = statue_grid_cell(z - half_side), z1 = statue_grid_cell(z + half_side);
    if (x0 == x1 && z0 == z1) return &statue_grid[z0 * STATUE_GRID_SIZE + x0];
    GrowableArray* lists = merged_lists;
    if (contact_sink)
        lists = contact_sink_merged_lists();
    else
        make_merged_lists();
    lists[0].count = lists[1].count = 0;
    int written = 0;
    for (int32_t row = z0; row <= z1; row++) {
        for (int32_t column = x0; column <= x1; column++) {
            const GrowableArray* cell = &statue_grid[row * STATUE_GRID_SIZE + column];
            merge_ascending(&lists[written], cell, &lists[1 - written]);
            written = 1 - written;
        }
    }
    return &lists[written];
}

int32_t bike_collide_terrain_and_statues(Bike* bike) {
    static const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    bike_collide_terrain(bike);
    const dReal* p = dBodyGetPosition(bike->bodies[BIKE_FRAME]);
    const GrowableArray* listed = statues_near((float)p[0], (float)p[2], 6);
    if (listed->count == 0) return 0;
    ContactBox bike_box;
    bike_contact_box(bike, &bike_box);
    int32_t result = 0;
    const int32_t* index = (const int32_t*)listed->data;
    for (int32_t k = 0; k < listed->count; k++) {
        Statue* statue = index[k] >= 0 && index[k] < statue_list.count ? statue_at(index[k]) : 0;
        if (!statue || !statue->shape) {
            result = 0;
            continue;
        }
        const float position[3] = {statue->x, statue->y, statue->z};
        // Out of reach of every part: the part tests would all say so.
        float reach = statue->shape->bound_radius;
        ContactBox statue_box = {{position[0] - reach, position[1] - reach, position[2] - reach},
                                 {position[0] + reach, position[1] + reach, position[2] + reach}};
        if (!contact_boxes_overlap(&bike_box, &statue_box)) {
            result = 0;
            continue;
        }
        const float* rotation = statue->scale_code != 0 ? identity : statue->rotation;
        result = bike_collide_placed_shape(bike, statue->shape, 0, position, rotation);
        if (result && contact_sink)
            contact_sink_touch_statue(index[k]);
        else if (result)
            statue->last_touched = race_state.current_tick;
    }
    return result;
}
