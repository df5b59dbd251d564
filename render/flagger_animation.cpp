// The flaggers come alive before every scene: the starter shows his boards around the start
// and walks off, the finish flagger shows the race phase, and the course flaggers wave at the
// gates where a rider in trouble comes next.
#include <math.h>

#include "bike/bike.h"
#include "race/race.h"
#include "render/render_internal.h"
#include "terrain/terrain.h"

// Race time alone decides the starter: one function gives how far he has walked, another which
// picture he shows, and both count from the same t0. The finish flagger's picture follows the
// leader's lap. For the course flaggers, the gate flags are cleared and rebuilt from the standings
// first, and then each flagger looks at its own gates, so that order must stay. A flagger whose
// billboard index is out of range is skipped.
float starter_walk_fraction(double t, double t0, float duration) {
    double start = t - (t0 + 1.0);
    // A walk of no duration is a step: there is nothing to divide the way into.
    if (!(duration > 0.0f)) return start >= 0.0 ? 1.0f : 0.0f;
    double p = start / duration;
    if (p < 0.0) p = 0.0;
    if (p > 1.0) p = 1.0;
    return (float)p;
}

// Picture 3 lasts exactly as long as the walk in starter_walk_fraction. With t0 = 5 and a duration
// of 4, picture 1 starts at 5.1, 2 at 5.4, 3 at 6.0 and 4 at 10.0.
int32_t starter_picture_index(double t, double t0, float duration) {
    if (t < t0 + 0.1) return 0;
    if (t < t0 + 0.4) return 1;
    if (t < t0 + 1.0) return 2;
    if (t < t0 + 1.0 + duration) return 3;
    return 4;
}

// The order of the tests settles overlaps: with a finishing lap of 2 and a halfway lap of 1, lap 1
// gives picture 2, not 1.
int32_t finish_picture_index(int32_t leader_lap, int32_t finishing_lap, int32_t halfway_lap) {
    if (leader_lap >= finishing_lap) return 3;
    if (leader_lap == finishing_lap - 1) return 2;
    if (leader_lap == halfway_lap) return 1;
    return 0;
}

static Billboard* flagger_billboard(int32_t index) {
    if (index < 0 || index >= billboard_list.count) return NULL;
    return billboard_at(index);
}

// A picture change restarts the new picture's animation from this tick.
static void show_animated_picture(Billboard* billboard, TextureId picture) {
    // Without this return the animation would restart at every call and never get past its
    // beginning.
    if (billboard->texture == picture) return;
    texture_stop_animation(billboard->texture);
    texture_start_animation(picture, race_state.current_tick);
    billboard->texture = picture;
}

static void animate_starter(double t, double t0) {
    Billboard* b = flagger_billboard(flaggers.starter_billboard);
    if (!b) return;
    const float* a = flaggers.starter_start;
    const float* e = flaggers.starter_end;
    float p = starter_walk_fraction(t, t0, flaggers.starter_duration);
    b->x = a[0] + p * (e[0] - a[0]);
    b->z = a[2] + p * (e[2] - a[2]);
    // The y values of start and end are heights above the ground, so x and z must be set before
    // the terrain is sampled.
    b->y = terrain_height_at(current_terrain, b->x, b->z) + a[1] + p * (e[1] - a[1]);
    int32_t picture = starter_picture_index(t, t0, flaggers.starter_duration);
    show_animated_picture(b, flaggers.starter_pictures[picture]);
}

static void animate_finish_flagger(void) {
    Billboard* b = flagger_billboard(flaggers.finish_billboard);
    if (!b) return;
    // Counting one gate ahead changes the lap early: with 10 first-lap and 8 normal entries, the
    // leader reaches lap 1 here after 9 gates and lap 2 after 17.
    int32_t n = (standings_count > 0 ? standings[0].gates_passed : 0) + 1;
    int32_t lap = 0;
    if (n >= first_lap_entry_count)
        lap = normal_lap_entry_count > 0 ? (n - first_lap_entry_count) / normal_lap_entry_count + 1
                                         : 1;
    int32_t picture = finish_picture_index(lap, race_state.finishing_lap, race_state.halfway_lap);
    show_animated_picture(b, flaggers.finish_pictures[picture]);
}

// Online a remote rider whose states stopped coming is not flagged: its place is not known.
static int remote_rider_is_stale(int32_t slot) {
    if (!net_session.online || slot_kind[slot] != SLOT_PLAYED_BACK ||
        slot == net_session.local_rider_slot)
        return 0;
    return rider_state_is_stale(slot);
}

static void flag_gates_of_riders_in_trouble(void) {
    for (int32_t g = 0; g < timing_gate_count; g++) timing_gates[g].flag = 0;
    for (int32_t row = 0; row < standings_count; row++) {
        int32_t slot = standings[row].slot;
        if (slot < 0 || slot >= RIDER_SLOTS || remote_rider_is_stale(slot)) continue;
        Bike* bike = slot_bike[slot];
        if (!bike || !bike_needs_flagging(bike)) continue;
        int32_t p = standings[row].gates_passed;
        // Later laps fold back onto the one normal lap stored after the first: with 10 and 8
        // entries, 27 gates passed gives 10 + 17 % 8 = 11.
        if (p >= first_lap_entry_count && normal_lap_entry_count > 0)
            p = first_lap_entry_count + (p - first_lap_entry_count) % normal_lap_entry_count;
        if (p < 0 || p >= first_lap_entry_count + normal_lap_entry_count) continue;
        int32_t gate = gate_sequence[p];
        // An entry at or above PASS_THROUGH_ENTRY holds the gate number plus that offset, which
        // must come off before the range check.
        if (gate >= PASS_THROUGH_ENTRY) gate -= PASS_THROUGH_ENTRY;
        if (gate >= 0 && gate < timing_gate_count) timing_gates[gate].flag = 1;
    }
}

static void animate_section_flaggers(void) {
    flag_gates_of_riders_in_trouble();
    const SectionFlagger* list = (const SectionFlagger*)flaggers.section_flaggers.data;
    for (int32_t i = 0; i < flaggers.section_flaggers.count; i++) {
        const SectionFlagger* f = &list[i];
        Billboard* b = flagger_billboard(f->billboard);
        if (!b) continue;
        int waving = 0;
        // One flagged gate of the four is enough; a negative or out-of-range entry is ignored.
        for (int k = 0; k < 4; k++)
            if (f->gates[k] >= 0 && f->gates[k] < timing_gate_count &&
                timing_gates[f->gates[k]].flag)
                waving = 1;
        b->texture = waving ? f->waving_picture : f->idle_picture;
    }
}

void animate_flaggers(void) {
    if (first_lap_entry_count + normal_lap_entry_count <= 0) return;
    double t = race_state.current_tick * RACE_TICK_LENGTH;
    // The start reference is rounded down to a whole second, so 5.7 becomes 5.0.
    double t0 = floor(race_state.five_seconds * RACE_TICK_LENGTH);
    animate_starter(t, t0);
    animate_finish_flagger();
    animate_section_flaggers();
}
