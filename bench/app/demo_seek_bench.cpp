// Seeking in a long demo: ten minutes of 20 recorded riders on the default track "rabbithill",
// played back without a window. Back by 1 s and by 60 s (a walk back along the block chain, the
// histories read again and one world step) and forward by 1 s (128 world steps of the replay,
// without roost). Counters: seeks per second and, forward, simulated seconds per second.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>

#include "app/app.h"
#include "bench/bench_race_world.h"
#include "race/race_internal.h"
#include "terrain/terrain.h"

namespace {

const int32_t RIDERS = 20;
const int32_t DEMO_TICKS = 10 * 60 * 128;
std::string demo_path;
char* track_folders[1] = {(char*)"rabbithill"};
char* track_names[1] = {(char*)"Rabbit Hill"};

void put32(std::string* out, uint32_t v) {
    for (int k = 0; k < 4; k++) out->push_back((char)(uint8_t)(v >> (8 * k)));
}

// The demo as the recorder lays it out: a block every 16 ticks holding each rider's states of
// every fourth tick; every rider holds the pose one robot has on the grid.
void write_long_demo(const PackedRiderState& pose) {
    std::string file = "VT06 " + std::to_string(RIDERS) + " 0 30 1792\nrabbithill\n";
    for (int32_t r = 0; r < RIDERS; r++)
        file += "zv250f(2017)||||\n" + std::to_string(r) + "\n\n\n";
    uint32_t previous = 0;
    for (int32_t block = 0; block <= DEMO_TICKS; block += 16) {
        uint32_t length = (uint32_t)RIDERS * 4 * 44;
        put32(&file, length ^ previous);
        put32(&file, (uint32_t)block);
        file.push_back(1);
        for (int32_t r = 0; r < RIDERS; r++)
            for (int32_t t = block - 12; t <= block; t += 4) {
                file.push_back((char)r);
                put32(&file, (uint32_t)(t < 0 ? 0 : t));
                file.append((const char*)pose.bytes, PACKED_STATE_BYTES);
            }
        previous = length;
    }
    FILE* out = fopen(demo_path.c_str(), "wb");
    fwrite(file.data(), 1, file.size(), out);
    fclose(out);
}

// The data tree, the physics world, the track and the demo, once for the program.
int set_up(void) {
    static int ready = -1;
    if (ready >= 0) return ready;
    if (!set_up_bench_race_world()) return ready = 0;
    demo_path = bench_user_folder + "/long.vtdemo";
    // The demo names its track: the restart rides it only when the track list holds it.
    track_list = TrackList{track_folders, track_names, 1};
    LineupEntry lineup[RIDER_SLOTS] = {};
    lineup[0] = LINEUP_ROBOT;
    restart_race(lineup, 0, 0, 0, 3, 1);
    PackedRiderState pose;
    bike_pack_state(slot_bike[0], &pose);
    write_long_demo(pose);
    return ready = 1;
}

// The long demo replayed from its start.
int play(void) {
    if (!set_up()) return 0;
    LineupEntry none[RIDER_SLOTS] = {};
    demo_explicit_path = demo_path.c_str();
    restart_race(none, 1, 0, 0, 10, 1);
    demo_explicit_path = NULL;
    return playback_rider_count == RIDERS;
}

// The clock put at tick and the reader brought up to it, without stepping the world on the way
// (the poses do not matter to where the next seek starts).
void jump_reader_to(int32_t tick) {
    race_state.current_tick = tick;
    for (int32_t n = 0; n < 1000 && demo_playback.read_ahead_tick - 64 <= tick; n++)
        demo_read_blocks();
    step_world();
}

void BM_DemoSeekBack(benchmark::State& state) {
    float seconds = (float)state.range(0);
    if (!play()) {
        state.SkipWithError("the long demo does not play");
        return;
    }
    jump_reader_to(DEMO_TICKS - 128);
    int64_t seeks = 0;
    for (auto _ : state) {
        demo_seek(-seconds);
        seeks++;
        if (race_state.current_tick < (int32_t)(seconds * 128) + 128) {
            state.PauseTiming();
            jump_reader_to(DEMO_TICKS - 128);
            state.ResumeTiming();
        }
    }
    state.counters["seeks/s"] = benchmark::Counter((double)seeks, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DemoSeekBack)->Arg(1)->Arg(60)->Unit(benchmark::kMillisecond);

void BM_DemoSeekForward(benchmark::State& state) {
    if (!play()) {
        state.SkipWithError("the long demo does not play");
        return;
    }
    jump_reader_to(DEMO_TICKS / 2);
    int64_t seeks = 0;
    for (auto _ : state) {
        demo_seek(1.0f);
        seeks++;
        if (race_state.current_tick > DEMO_TICKS - 256) {
            state.PauseTiming();
            demo_seek(-300.0f);
            state.ResumeTiming();
        }
    }
    state.counters["seeks/s"] = benchmark::Counter((double)seeks, benchmark::Counter::kIsRate);
    state.counters["x real time"] = benchmark::Counter((double)seeks, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DemoSeekForward)->Unit(benchmark::kMillisecond);

} // namespace
