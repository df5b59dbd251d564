// The time trial's lap end: every lap is timed from the first lap's last gate to the next lap's
// last gate; the fastest lap's recording becomes the ghost that starts when the player crosses
// the line.
#include "race/race_internal.h"

void note_time_trial_laps(TimeTrialLaps* laps) {
    laps->player = slot_bike[0] ? bike_get_lap(slot_bike[0]) : -1;
    laps->ghost = slot_bike[1] ? bike_get_lap(slot_bike[1]) : -1;
}

// A lap's ticks from gate F - 1 to gate F + N - 1; 0 when any gate between is unknown (a lap
// that skipped a gate is no lap).
static int32_t lap_ticks(const Bike* bike) {
    int32_t first = first_lap_entry_count - 1,
            last = first_lap_entry_count + normal_lap_entry_count - 1;
    for (int32_t gate = first; gate <= last; gate++)
        if (bike_get_gate_tick(bike, gate) == -1) return 0;
    return bike_get_gate_tick(bike, last) - bike_get_gate_tick(bike, first);
}

static void keep_best_lap(int32_t ticks) {
    if (ticks > 0 && (practice_best_lap_ticks == 0 || ticks < practice_best_lap_ticks))
        practice_best_lap_ticks = ticks;
}

static int track_file_exists(const char* file) {
    char* path = track_file_path(file);
    FileStream* stream = stream_open(path, "rb");
    mem_free(path);
    if (!stream) return 0;
    stream_close(stream);
    return 1;
}

// The last lap's recording becomes the ghost; written beside the old one and renamed over it.
static void copy_last_lap_to_ghost(void) {
    char* path = track_file_path("lastlap.vtdemo");
    FileStream* in = stream_open(path, "rb");
    mem_free(path);
    if (!in) return;
    FileStream* out = begin_track_file("fastlap.vtdemo");
    if (!out) {
        stream_close(in);
        return;
    }
    uint8_t chunk[1024];
    int32_t got;
    while ((got = stream_read(in, chunk, sizeof chunk)) > 0) stream_write(out, chunk, got);
    stream_close(in);
    finish_track_file(out, "fastlap.vtdemo");
}

static void start_ghost(int32_t last_first_lap_gate) {
    if (!demo_open_playback()) return;
    int32_t count = playback_rider_count < RIDER_SLOTS - 1 ? playback_rider_count : RIDER_SLOTS - 1;
    for (int32_t i = 0; i < count; i++) {
        const RiderDescription* d = &demo_riders[i];
        Bike* bike =
            bike_create(apply_bike_model_alias(d->model_name), i + 1, d->number, d->rider_texture,
                        d->helmet_texture, d->bike_texture, d->wheel_texture);
        slot_bike[i + 1] = bike;
        // The last ghost's states read ahead would win over the new lap's at the same ticks.
        clear_rider_history(i + 1);
        slot_kind[i + 1] = SLOT_PLAYED_BACK;
        if (race_sound_hooks.load) race_sound_hooks.load(i + 1, bike, d->bike_texture);
        bike_disable_physics(bike);
        bike_set_gate_count(bike, last_first_lap_gate);
        demo_rider_slot[i] = i + 1;
    }
}

void end_time_trial_lap(const TimeTrialLaps* before) {
    if (slot_bike[1] && bike_get_lap(slot_bike[1]) != before->ghost)
        keep_best_lap(lap_ticks(slot_bike[1]));
    if (!slot_bike[0] || bike_get_lap(slot_bike[0]) == before->player) return;

    int32_t g0 = slot_bike[0] ? bike_get_gate_count(slot_bike[0]) : -1;
    int32_t g1 = slot_bike[1] ? bike_get_gate_count(slot_bike[1]) : -1;
    demo_close_playback();
    demo_record_tick(1);
    demo_stop_recording();
    playback_rider_count = 0;
    for (int32_t slot = 1; slot < RIDER_SLOTS; slot++) free_rider(slot);
    if (timing_gate_count == 0) return;

    int ghost_exists = track_file_exists("fastlap.vtdemo");
    int32_t ticks = lap_ticks(slot_bike[0]);
    practice_last_lap_ticks = ticks;
    keep_best_lap(ticks);
    if (!ghost_exists || (g0 >= 0 && g0 > g1 && ticks > 0)) copy_last_lap_to_ghost();

    int32_t e = first_lap_entry_count - 1 < 0 ? 0 : first_lap_entry_count - 1;
    start_ghost(e);
    bike_set_gate_count(slot_bike[0], e);
    // The line is crossed again now, so the next lap is timed from this tick.
    if (race_ai_hooks.record_gates_and_lines) race_ai_hooks.record_gates_and_lines(slot_bike[0]);
    demo_start_recording();
    demo_record_tick(1);
    update_standings();
}
