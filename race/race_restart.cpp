// The race restart: the old riders go, the chosen track is loaded when it changed, the robots'
// lines are read and the line-up stands behind the starting gate; and the race's end at exit.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "race/race_internal.h"
#include "terrain/terrain.h"

int32_t slot_kind[RIDER_SLOTS];
int32_t followed_slot;
int32_t time_trial_mode;
int32_t race_over;
int32_t practice_best_lap_ticks;
int32_t practice_last_lap_ticks;
int32_t loaded_lines_skill = -1;

static const char* const lines_files[3] = {"lines_novice", "lines_amateur", "lines_expert"};

// "@" + track folder + "/" + the riding-lines file of a skill.
static char* lines_path(int32_t skill) {
    return track_file_path(lines_files[skill < 0 ? 0 : (skill > 2 ? 2 : skill)]);
}

// Learned lines reach their file (the AI writes only while learning is on); then the table is
// empty for the next lines.
static void remember_lines(void) {
    if (!track_folder) return;
    if (loaded_lines_skill != -1) {
        char* path = lines_path(loaded_lines_skill);
        if (race_ai_hooks.write_lines) race_ai_hooks.write_lines(path);
        mem_free(path);
    }
    if (race_ai_hooks.clear_lines) race_ai_hooks.clear_lines();
}

void free_rider(int32_t slot) {
    if (race_sound_hooks.free_stream) race_sound_hooks.free_stream(slot);
    if (slot_bike[slot]) bike_free(slot_bike[slot]);
    slot_bike[slot] = NULL;
    slot_kind[slot] = SLOT_PLAYED_BACK;
    slot_rider_name[slot] = NULL;
}

static void free_all_riders(void) {
    kobl_log("Deallocating bikes\n");
    for (int32_t slot = 0; slot < RIDER_SLOTS; slot++) free_rider(slot);
    standings_count = 0;
    kobl_log("Finished deallocating bikes\n");
}

static void end_demos(void) {
    demo_close_playback();
    demo_stop_recording();
    playback_rider_count = 0;
}

// The track a restart rides: the demo's, the server's or the menus'; names from outside count
// only when the track list holds them. NULL when there is none to ride.
static const char* choose_track(int32_t play_demo, int* from_outside) {
    *from_outside = 0;
    const char* outside = NULL;
    if (play_demo && demo_open_playback())
        outside = demo_track_name;
    else if (net_session.online)
        outside = net_session.race_track;
    if (outside) {
        *from_outside = 1;
        const char* listed = find_listed_track(outside);
        if (!listed) race_printf("Track '%.60s' is not installed\n", outside);
        return listed;
    }
    int32_t selected = shell_selected_track();
    if (selected >= 0 && selected < shell_track_count()) return shell_track_folder(selected);
    return NULL;
}

// 1 when the chosen track is the loaded one (or has been loaded now).
static int make_track_ready(int32_t play_demo) {
    int from_outside;
    const char* chosen = choose_track(play_demo, &from_outside);
    // Without a track list (a headless run that loaded its track itself) the loaded one stays.
    if (!chosen && !from_outside && track_folder) chosen = track_folder;
    int changed = !track_folder || !chosen || strcmp(track_folder, chosen) != 0;
    int edited = net_session.online && current_terrain->modified != 0;
    if (!changed && !edited && !track_reload_requested) return 1;
    track_reload_requested = 0;
    if (track_folder) free_track();
    track_folder = NULL;
    if (!chosen) return 0;
    texture_generation++;
    model_generation++;
    texture_memory_bytes = 0;
    tune_working_set();
    track_folder = chosen;
    return load_track();
}

// The followed slot: the first slot with a rider, the player's when there is one; a line-up
// of nobody gets one robot in slot 0. Later players become empty slots.
static void choose_followed_slot(LineupEntry* copy) {
    int32_t k = 0;
    while (k < RIDER_SLOTS && copy[k] == LINEUP_EMPTY) k++;
    if (playback_rider_count > 0)
        followed_slot = k == RIDER_SLOTS ? 0 : k;
    else if (k == RIDER_SLOTS)
        copy[0] = LINEUP_ROBOT;
    else
        followed_slot = k;
    int player_seen = 0;
    for (int32_t s = 0; s < RIDER_SLOTS; s++) {
        if (copy[s] != LINEUP_PLAYER) continue;
        if (player_seen) copy[s] = LINEUP_EMPTY;
        if (!player_seen) followed_slot = s;
        player_seen = 1;
    }
}

static void read_riding_lines(int32_t lines_file) {
    loaded_lines_skill = lines_file < 0 ? 0 : (lines_file > 2 ? 2 : lines_file);
    char* path = lines_path(loaded_lines_skill);
    if (race_ai_hooks.load_lines) race_ai_hooks.load_lines(path);
    mem_free(path);
    begin_progress_step("Analyzing lines");
    if (race_ai_hooks.prune_lines) race_ai_hooks.prune_lines();
    if (race_ai_hooks.make_plans) race_ai_hooks.make_plans();
    show_progress_done("Analyzing lines");
}

// Online, the player stands at the place the server gave him; remote and playback riders fill
// the places after the starting gate's first row, around his.
static int32_t online_grid_place(int32_t slot, LineupEntry v, int32_t placed_riders) {
    int32_t local = net_session.local_rider_slot;
    int32_t player_place = local == NO_RIDER_SLOT ? 0 : local;
    if (v == LINEUP_PLAYER) return player_place;
    if (v != LINEUP_REMOTE && v != LINEUP_EMPTY) return slot;
    int32_t p = starting_spot_count + placed_riders;
    if (player_place >= starting_spot_count && p >= player_place) p++;
    return p;
}

static void load_bikes(const LineupEntry* copy, RosterOrder* order) {
    static const char step[] = "Loading bikes";
    begin_progress_step(step);
    int32_t placed_riders = 0;
    int online = net_session.online;
    for (int32_t slot = 0; slot < RIDER_SLOTS; slot++) {
        int32_t place = online ? online_grid_place(slot, copy[slot], placed_riders) : slot;
        float x, z, heading;
        grid_place(place, &x, &z, &heading);
        SlotRider rider;
        if (!choose_slot_rider(copy, slot, order, &placed_riders, &rider)) continue;
        build_rider(slot, &rider, x, z, heading);
        if (rider.kind == SLOT_ROBOT) order->cursor++;
        show_progress_spinner(step);
    }
    show_progress_done(step);
}

// The start of an offline race: 13 to 15 s after the restart (1664 to 1919 ticks).
static int32_t offline_start_tick(void) {
    double u = (double)(next_random() & 0x7fffffffu) * (1.0 / 2147483648.0);
    return (int32_t)((13.0 + 2.0 * u) / RACE_TICK_LENGTH);
}

static void set_race_clock(const LineupEntry* lineup, int32_t race_ticks, int32_t laps) {
    race_state.current_tick = 0;
    race_state.race_ticks = race_ticks;
    race_state.laps = laps;
    race_state.five_seconds = (int32_t)(5.0 / RACE_TICK_LENGTH);
    race_state.start_tick = net_session.online ? net_session.race_start_tick : offline_start_tick();
    time_trial_mode = lineup == NULL;
}

static void set_race_length(void) {
    if (race_state.race_ticks > 0) {
        race_state.halfway_lap = RACE_LAP_UNSET;
        race_state.finishing_lap = RACE_LAP_UNSET;
    } else {
        race_state.finishing_lap = race_state.laps;
        race_state.halfway_lap = (race_state.laps + 1) / 2;
    }
}

void restart_race(const LineupEntry* lineup, int32_t play_demo, int32_t record_demo,
                  int32_t race_ticks, int32_t laps, int32_t lines_file) {
    record_series_result();
    show_progress("Resetting...");
    kobl_log("Resetting\n");
    progress_restart();
    static RosterOrder order;
    seed_random((uint32_t)race_state.current_tick);
    shuffle_roster(&order);

    begin_progress_step("Remembering lines");
    remember_lines();
    end_demos();
    show_progress_done("Remembering lines");
    begin_progress_step("Cleaning up");
    free_all_riders();
    show_progress_done("Cleaning up");

    set_race_clock(lineup, race_ticks, laps);
    if (!net_session.online) {
        if (race_net_hooks.reset_race_tables) race_net_hooks.reset_race_tables();
        for (int32_t slot = 0; slot < RIDER_SLOTS; slot++) clear_rider_history(slot);
    }
    if (!make_track_ready(play_demo)) return;
    if (net_session.online) current_terrain->edit_lock = 1;

    LineupEntry copy[RIDER_SLOTS];
    if (lineup) {
        memcpy(copy, lineup, sizeof copy);
    } else {
        memset(copy, 0, sizeof copy);
        copy[0] = LINEUP_PLAYER;
        practice_best_lap_ticks = 0;
        practice_last_lap_ticks = 0;
        race_state.current_tick = 300 * 128;
    }
    choose_followed_slot(copy);
    read_riding_lines(lines_file);
    load_bikes(copy, &order);

    for (int32_t slot = 0; slot < RIDER_SLOTS; slot++) clear_rider_history(slot);
    if (record_demo) demo_start_recording();
    roost_pool_reset();
    if (race_ai_hooks.forget_line_picks) race_ai_hooks.forget_line_picks();
    race_printf("%d MB texture memory used\n", (int)(texture_memory_bytes / 1048576u));
    texture_purge(0);
    model_purge(0);
    set_race_length();
    for (int32_t i = 0; i < MAX_STARTING_SPOTS; i++) {
        gate_arm[i] = 1.0f;
        gate_arm_speed[i] = 0.0f;
    }
    if (time_trial_mode) reset_player_to_track();
    kobl_log("Max loading delay was %f (%s)\n", progress_state.slowest_duration,
             progress_state.slowest_message);
    demo_record_tick(1);
    demo_read_blocks();
    race_over = 0;
    update_standings();
    if (followed_slot < 0 || followed_slot >= RIDER_SLOTS || !slot_bike[followed_slot])
        if (standings_count > 0) followed_slot = standings[0].slot;
    dJointGroupEmpty(contact_joint_group);
    Bike* followed =
        followed_slot >= 0 && followed_slot < RIDER_SLOTS ? slot_bike[followed_slot] : NULL;
    if (followed && slot_kind[followed_slot] == SLOT_PLAYER) apply_bike_setup(followed);
    if (followed) {
        const dReal* p = dBodyGetPosition(bike_get_frame_body(followed));
        free_camera.x = (float)p[0];
        free_camera.y = (float)p[1] + 5.0f;
        free_camera.z = (float)p[2];
    }
    tune_working_set();
}

void free_race(void) {
    record_series_result();
    remember_lines();
    if (contact_joint_group) dJointGroupDestroy(contact_joint_group);
    contact_joint_group = 0;
    free_all_riders();
    end_demos();
    free_track();
    track_folder = NULL;
    if (physics_world) dWorldDestroy(physics_world);
    physics_world = 0;
}

void reset_player_to_track(void) {
    demo_close_playback();
    demo_record_tick(1);
    demo_stop_recording();
    playback_rider_count = 0;
    for (int32_t slot = 1; slot < RIDER_SLOTS; slot++) free_rider(slot);
    Bike* player = slot_bike[0];
    // Two entries before the end of the first lap: the next gate is the finish line.
    int32_t entry = first_lap_entry_count - 2 < 0 ? 0 : first_lap_entry_count - 2;
    if (player && timing_gate_count > 0) {
        const TimingGate* gate = &timing_gates[gate_sequence[entry] % PASS_THROUGH_ENTRY];
        float heading = atan2f(-gate->direction[0], -gate->direction[2]);
        place_bike_on_ground(player, gate->x, gate->z, heading);
    }
    dJointGroupEmpty(contact_joint_group);
    if (player) bike_set_gate_count(player, entry);
    practice_last_lap_ticks = 0;
    update_standings();
}
