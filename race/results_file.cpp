// "@results.txt": the finished riders of the last race in final order, with their laps, total
// and best lap times, then every gate time of each, one lap a line.
#include <math.h>
#include <time.h>

#include "race/race_internal.h"

static const char results_name[] = "@results.txt";
static const char results_temp_name[] = "@results.txt.new";

// Minutes, seconds and milliseconds of a time in seconds, as "%3d:%02d.%03d" prints them. Any
// tick a server can name gives a time whose milliseconds fit 64 bits (32 would not); what is
// not a number prints as 0.
static void print_time(FileStream* stream, float seconds) {
    float product = seconds * 1000.0f;
    int64_t ms = isfinite(product) && fabsf(product) < 1e18f ? (int64_t)product : 0;
    stream_printf(stream, "%3lld:%02d.%03d", (long long)(ms / 60000), (int)(ms / 1000 % 60),
                  (int)(ms % 1000));
}

static int32_t lap_of_gate(int32_t gate) {
    if (gate < first_lap_entry_count || normal_lap_entry_count <= 0) return 0;
    return (gate - first_lap_entry_count) / normal_lap_entry_count + 1;
}

static void write_summary_line(FileStream* stream, const StandingsEntry* row, Bike* bike) {
    stream_printf(stream, "%4s | %12s | %4d | ", bike_get_rider_number(bike),
                  bike_get_model_name(bike), laps_for_gate_count(row->gates_passed));
    print_time(stream,
               (float)(((double)row->last_gate_tick - race_state.start_tick) * RACE_TICK_LENGTH));
    int32_t best = best_lap(bike);
    stream_printf(stream, " | %4d | ", best);
    print_time(stream, best > 0 ? bike_get_lap_time(bike, best) : 0.0f);
    stream_puts(stream, "\r\n");
}

static void write_gate_times(FileStream* stream, Bike* bike) {
    int32_t count = bike_get_gate_count(bike);
    stream_printf(stream, "\r\n%d\r\n", count);
    for (int32_t i = 0; i < count; i++) {
        int32_t tick = bike_get_gate_tick(bike, i);
        if (tick == -1)
            stream_printf(stream, "%8d", -1);
        else
            stream_printf(stream, "%8.3f",
                          ((double)tick - race_state.start_tick) * RACE_TICK_LENGTH);
        int same_lap = i + 1 < count && lap_of_gate(i + 1) == lap_of_gate(i);
        stream_puts(stream, same_lap ? " " : "\r\n");
    }
}

int write_results_file(void) {
    FileStream* stream = stream_open(results_temp_name, "wb");
    if (!stream) return 0;
    stream_printf(stream, "Time=%.2f|Laps=%d|Track=%s|Date=%ld\r\n",
                  (double)race_state.race_ticks * RACE_TICK_LENGTH, race_state.laps,
                  track_folder ? track_folder : "", (long)time(NULL));
    stream_printf(stream, "%4s | %12s | %4s | %10s | %4s | %10s\r\n", "No.", "Bike", "Laps",
                  "Total Time", "BLap", "Best Time");
    for (int32_t r = 0; r < standings_count; r++) {
        Bike* bike = slot_bike[final_standings[r].slot];
        if (bike && bike_check_finished(bike))
            write_summary_line(stream, &final_standings[r], bike);
    }
    for (int32_t r = 0; r < standings_count; r++) {
        Bike* bike = slot_bike[final_standings[r].slot];
        if (bike && bike_check_finished(bike)) write_gate_times(stream, bike);
    }
    // The old results stay until the new ones are complete on disk.
    int flushed = stream_flush(stream) == 0;
    stream_close(stream);
    return flushed && replace_file(results_temp_name, results_name);
}
