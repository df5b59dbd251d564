// The terrain and statue contact passes of many bikes at once. Each bike's pass runs on a
// worker thread and touches only that bike; the joints it would make and the statues it
// touches wait in the bike's own sink and are made on the caller afterwards, bike by bike in
// the caller's order, so the physics world gets its joints in the order a serial pass makes.
#include <stdlib.h>
#include <string.h>

#include "bike/bike_internal.h"

struct PendingContact {
    dBodyID first;
    dBodyID second;
    dJointFeedback* feedback;
    dContact contact;
};

struct ContactSink {
    PendingContact* contacts;
    int32_t count;
    int32_t capacity;
    int32_t* touched; // statue indices, in the order touched
    int32_t touched_count;
    int32_t touched_capacity;
    int32_t failed; // a list could not grow
    int32_t result;
    GrowableArray merged[2];
};

thread_local ContactSink* contact_sink;

static const int32_t PARALLEL_PASSES_MIN = 16;

static ContactSink sinks[RIDER_SLOTS];

// Worker threads grow the lists with the C library's allocator, which threads may share (the
// game's allocation tracking may not); the lists live as long as the program.
static int grow(void** data, int32_t* capacity, size_t element_size) {
    int32_t wanted = *capacity < 64 ? 64 : *capacity * 2;
    void* bigger = realloc(*data, (size_t)wanted * element_size);
    if (!bigger) return 0;
    *data = bigger;
    *capacity = wanted;
    return 1;
}

void contact_sink_add(dBodyID first, dBodyID second, const dContact* contact,
                      dJointFeedback* feedback) {
    ContactSink* sink = contact_sink;
    if (sink->count == sink->capacity &&
        !grow((void**)&sink->contacts, &sink->capacity, sizeof(PendingContact))) {
        sink->failed = 1;
        return;
    }
    PendingContact* pending = &sink->contacts[sink->count++];
    pending->first = first;
    pending->second = second;
    pending->feedback = feedback;
    pending->contact = *contact;
}

void contact_sink_touch_statue(int32_t index) {
    ContactSink* sink = contact_sink;
    if (sink->touched_count == sink->touched_capacity &&
        !grow((void**)&sink->touched, &sink->touched_capacity, sizeof(int32_t))) {
        sink->failed = 1;
        return;
    }
    sink->touched[sink->touched_count++] = index;
}

GrowableArray* contact_sink_merged_lists(void) {
    return contact_sink->merged;
}

// Room in the merged statue lists for every statue, so the merge never grows them on a worker.
static void reserve_merged(GrowableArray* list, int32_t count) {
    if (list->element_size == 0) array_init(list, sizeof(int32_t));
    int32_t zero = 0;
    while (list->capacity < count && array_append(list, &zero)) {
    }
    list->count = 0;
}

// Statue shapes are shared by every bike's pass: placed here, on one thread, the passes find
// them placed and only read them.
static void place_statue_shapes(void) {
    static const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int32_t i = 0; i < statue_list.count; i++) {
        Statue* statue = statue_at(i);
        if (!statue->shape) continue;
        const float position[3] = {statue->x, statue->y, statue->z};
        shape_place(statue->shape, position, statue->scale_code != 0 ? identity : statue->rotation);
    }
}

static void run_pass(void* context, int32_t index, int32_t worker) {
    (void)worker;
    Bike* bike = ((Bike* const*)context)[index];
    ContactSink* sink = &sinks[bike->slot];
    contact_sink = sink;
    sink->result = bike_collide_terrain_and_statues(bike);
    contact_sink = NULL;
}

void bike_collide_terrain_and_statues_parallel(Bike* const* bikes, int32_t count) {
    place_statue_shapes();
    for (int32_t i = 0; i < count; i++) {
        ContactSink* sink = &sinks[bikes[i]->slot];
        sink->count = sink->touched_count = 0;
        sink->failed = 0;
        reserve_merged(&sink->merged[0], statue_list.count);
        reserve_merged(&sink->merged[1], statue_list.count);
    }
    // A few passes cost less than waking the pool.
    if (count < PARALLEL_PASSES_MIN)
        for (int32_t i = 0; i < count; i++) run_pass((void*)bikes, i, 0);
    else
        kobl_workers_run(run_pass, (void*)bikes, count);
}

int32_t bike_make_pending_contacts(Bike* bike) {
    ContactSink* sink = &sinks[bike->slot];
    if (sink->failed) fatal_out_of_memory();
    for (int32_t i = 0; i < sink->count; i++) {
        PendingContact* pending = &sink->contacts[i];
        dJointID joint = dJointCreateContact(physics_world, contact_joint_group, &pending->contact);
        dJointAttach(joint, pending->first, pending->second);
        if (pending->feedback) dJointSetFeedback(joint, pending->feedback);
    }
    for (int32_t i = 0; i < sink->touched_count; i++)
        statue_at(sink->touched[i])->last_touched = race_state.current_tick;
    sink->count = sink->touched_count = 0;
    return sink->result;
}
