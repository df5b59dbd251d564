// Drawing the default track: whole frames from the first rider's eyes with 1 and 40 riders on
// the grid, on the X display of the environment (run under xvfb-run; Mesa's software renderer
// with LIBGL_ALWAYS_SOFTWARE=1). Each frame reports the time spent issuing it (the game's own
// code plus the driver's front end) against the time the driver needs to finish drawing it; the
// renderer's pure work (rider skeletons, billboard order) is measured on its own beside them.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>
#include <vector>

#include "app/app_internal.h"
#include "bench/bench_game_folder.h"
#include "bike/bike.h"
#include "race/race.h"
#include "render/render_internal.h"
#include "terrain/terrain.h"
#include "ui/ui.h"

namespace {

double now_seconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// The game as far as a race: data, window, physics world, track list; once per process.
bool set_up_game() {
    static int ready = -1;
    if (ready >= 0) return ready == 1;
    ready = 0;
    if (!getenv("DISPLAY")) return false;
    static std::string home = "/tmp/vt_render_bench_home";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("VT_HOME", game_folder().c_str(), 1);
    setenv("KOBL_OPTIONS", "[nomsgbox:on]", 1);
    if (!check_game_data()) return false;
    main_window = kobl_open_gl_window("render bench", 640, 480, 24, 0, 16, 0, 0);
    if (!main_window) return false;
    KoblFrame* frame = NULL;
    for (int tries = 0; tries < 100 && !(frame = kobl_begin_frame(main_window)); tries++)
        kobl_sleep(0, 20000);
    if (!frame) return false;
    gl_detect_capabilities();
    glEnable(GL_CULL_FACE);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    kobl_end_frame(main_window);
    dInitODE2(0);
    physics_world = dWorldCreate();
    dWorldSetGravity(physics_world, 0, -32, 0);
    contact_joint_group = dJointGroupCreate(0);
    if (!build_track_list(list_all_files())) return false;
    int32_t track = find_track_folder("rabbithill");
    if (track < 0) return false;
    set_setting_choice("track", track);
    screen_width = 640;
    screen_height = 480;
    ready = 1;
    return true;
}

// A race of n robots standing on the grid (no world step runs: nobody moves).
bool start_race(int32_t riders) {
    LineupEntry lineup[RIDER_SLOTS] = {};
    for (int32_t i = 0; i < riders; i++) lineup[i] = LINEUP_ROBOT;
    restart_race(lineup, 0, 0, 0, 5, 0);
    int32_t count = 0;
    for (Bike* bike : slot_bike) count += bike != NULL;
    return track_folder && count == riders;
}

double thread_seconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

void draw_frames(benchmark::State& state) {
    int32_t riders = (int32_t)state.range(0);
    if (!set_up_game()) {
        state.SkipWithError("needs an X display and the generated game data (run under xvfb-run)");
        return;
    }
    if (!start_race(riders)) {
        state.SkipWithError("the race did not start with every rider");
        return;
    }
    publish_render_settings();
    render_settings.window_width = 640;
    render_settings.window_height = 480;
    dBodyID eyes = bike_get_rider_body(slot_bike[0]);
    double issue = 0, issue_cpu = 0, finish = 0;
    for (auto _ : state) {
        KoblFrame* frame = kobl_begin_frame(main_window);
        if (!frame) continue;
        double t0 = now_seconds(), c0 = thread_seconds();
        set_rider_camera(eyes, 0);
        double t1 = now_seconds(), c1 = thread_seconds();
        glFinish();
        double t2 = now_seconds();
        kobl_end_frame(main_window);
        issue += t1 - t0;
        issue_cpu += c1 - c0;
        finish += t2 - t1;
    }
    double n = (double)state.iterations();
    state.counters["fps"] =
        benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    state.counters["issue_ms"] = 1000.0 * issue / n;
    state.counters["issue_cpu_ms"] = 1000.0 * issue_cpu / n;
    state.counters["gl_finish_ms"] = 1000.0 * finish / n;
    state.counters["triangles"] = render_stats.model_triangles;
}

void BM_RiderViewFrame(benchmark::State& state) {
    draw_frames(state);
}
BENCHMARK(BM_RiderViewFrame)->Arg(1)->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime();

// The skeleton of every rider of a 40-rider grid: the game's own arithmetic of a frame's bikes.
void BM_RiderSkeletons(benchmark::State& state) {
    if (!set_up_game() || !start_race(40)) {
        state.SkipWithError("needs an X display and the generated game data");
        return;
    }
    float origins[RIDER_BONES][3], rotations[RIDER_BONES][9], head[3], basis[9];
    for (auto _ : state) {
        for (Bike* bike : slot_bike) {
            if (!bike) continue;
            compute_rider_upper_body_pose(bike, origins, rotations);
            compute_rider_lower_body_pose(bike, origins, rotations);
            compute_rider_head_pose(bike, head, basis);
            benchmark::DoNotOptimize(origins);
            benchmark::DoNotOptimize(basis);
        }
    }
    state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_RiderSkeletons)->Unit(benchmark::kMicrosecond);

// Ordering n billboards far to near and batching their textures, without any drawing.
struct Board {
    float x, z;
    uint32_t texture;
    int32_t key;
};

void span_of(int32_t index, BillboardSpan* span, void* context) {
    const Board* b = (const Board*)context + index;
    vec3_set(span->left, b->x + 1.0f, 0.0f, b->z);
    vec3_set(span->right, b->x - 1.0f, 0.0f, b->z);
    span->texture = b->texture;
}

void BM_BillboardOrder(benchmark::State& state) {
    int32_t n = (int32_t)state.range(0);
    std::vector<Board> boards((size_t)n);
    uint32_t x = 1;
    const float back[3] = {0.0f, 0.0f, -1.0f};
    for (Board& b : boards) {
        x = x * 1103515245u + 12345u;
        b.x = (float)(x >> 20) - 2048.0f;
        b.z = (float)((x >> 8) & 4095);
        b.texture = (x >> 4) % 12;
        const float p[3] = {b.x, 0.0f, b.z};
        b.key = billboard_depth_key(back, p, 0.0f);
    }
    std::vector<int32_t> work(2 * (size_t)n + 1);
    for (auto _ : state) {
        for (int32_t i = 0; i < n; i++) work[i] = i;
        radix_sort_billboard_indices(&boards[0].key, (int32_t)sizeof(Board), work.data(), n);
        batch_billboards_by_texture(work.data(), 8, span_of, boards.data());
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BillboardOrder)->Arg(2500)->Arg(20000)->Unit(benchmark::kMicrosecond);

} // namespace
