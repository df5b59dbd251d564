// Track load time without a window: the generated "rabbithill" (n = 9) and a made-up terrain of
// n = 10 (2049 x 2049 heights), each read from its files and freed again.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "bench/bench_game_folder.h"

#include "terrain/terrain.h"

namespace {

// Zeroed, so no pointer in the record holds garbage before a load or create fills it. The caller
// frees the record itself.
Heightfield* new_field() {
    return (Heightfield*)calloc(1, sizeof(Heightfield));
}

// One record serves every iteration: terrain_free releases its contents, and the record goes after
// the loop. Both loading and freeing are timed.
void load_and_free(benchmark::State& state, const std::string& folder) {
    Heightfield* hf = new_field();
    for (auto _ : state) {
        if (!terrain_load(hf, folder.c_str(), 1)) {
            state.SkipWithError("the track does not load");
            // SkipWithError only marks the run as failed; the loop has to be left by hand.
            break;
        }
        benchmark::DoNotOptimize(hf->heights);
        terrain_free(hf);
    }
    free(hf);
}

void BM_LoadRabbitHillHeadless(benchmark::State& state) {
    load_and_free(state, game_folder() + "/rabbithill");
}
BENCHMARK(BM_LoadRabbitHillHeadless)->Unit(benchmark::kMillisecond);

// Empty until the track is made, so it also tells make_large_track whether the work is done.
std::string large_folder;

void remove_large_track() {
    std::string command = "rm -rf '" + large_folder + "'";
    if (system(command.c_str()) != 0)
        fprintf(stderr, "could not remove %s\n", large_folder.c_str());
}

// A rolling n = 10 field written once by the terrain's own save, removed at exit.
std::string make_large_track() {
    std::string& folder = large_folder;
    // The library may call a benchmark function several times while settling the iteration count;
    // later calls reuse the folder.
    if (!folder.empty()) return folder;
    char pattern[] = "/tmp/vt_terrain_bench_XXXXXX";
    if (!mkdtemp(pattern)) return "";
    folder = pattern;
    // Registered as soon as the folder exists, and after large_folder was constructed, so the
    // handler runs before that string is destroyed.
    atexit(remove_large_track);
    Heightfield* hf = new_field();
    terrain_create_flat(hf, folder.c_str(), 10, 2.0f, 0.0f);
    for (int32_t j = 0; j < hf->grid_size; j++)
        for (int32_t i = 0; i < hf->grid_size; i++)
            hf->heights[(size_t)j * hf->grid_size + i] = 0.01f * (float)((i * 7 + j * 13) % 997);
    // The shading depends on the heights just written, so it is redone over the full grid, last
    // row and column included, before the save.
    terrain_update_shading(hf, 0, 0, hf->grid_size - 1, hf->grid_size - 1);
    terrain_save(hf);
    terrain_free(hf);
    free(hf);
    // Opened after the save, so this text replaces any tileinfo already there.
    FILE* info = fopen((folder + "/tileinfo").c_str(), "wb");
    if (info) {
        fputs("friction 0.9 1\naddtile\n", info);
        fclose(info);
    }
    return folder;
}

void BM_LoadTerrainN10Headless(benchmark::State& state) {
    // The track is made while the argument is evaluated, before the timed loop starts.
    load_and_free(state, make_large_track());
}
BENCHMARK(BM_LoadTerrainN10Headless)->Unit(benchmark::kMillisecond);

} // namespace
