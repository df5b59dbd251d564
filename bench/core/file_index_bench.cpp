// Building the file index over a data tree of 10,000 loose files (100 folders of 100) and one
// archive, as start-up does once per run.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "core/core.h"

// Builds the tree under a fresh temporary folder, points the two environment variables at its game
// and share halves, and returns the base path so that the caller can delete it all.
static std::string make_tree(void) {
    char pattern[] = "/tmp/vt_index_bench_XXXXXX";
    if (!mkdtemp(pattern)) abort();
    std::string base = pattern;
    for (int folder = 0; folder < 100; folder++) {
        std::string dir = base + "/game/tracks/t" + std::to_string(folder);
        std::filesystem::create_directories(dir);
        for (int file = 0; file < 100; file++) {
            FILE* out = fopen((dir + "/file" + std::to_string(file) + ".png").c_str(), "wb");
            fputs("x", out);
            fclose(out);
        }
    }
    std::filesystem::create_directories(base + "/share/Vantrel");
    FILE* archive = fopen((base + "/game/zzzz.saf").c_str(), "wb");
    // The archive starts with a text listing of 500 entries, closed by a line holding only "-";
    // the data after it is 500 bytes, one per entry.
    for (int i = 0; i < 500; i++) fprintf(archive, "1 member/m%d\n", i);
    fputs("-\n", archive);
    for (int i = 0; i < 500; i++) fputc('m', archive);
    fclose(archive);
    setenv("XDG_DATA_HOME", (base + "/share").c_str(), 1);
    setenv("VT_HOME", (base + "/game").c_str(), 1);
    return base;
}

static void BM_BuildFileIndex(benchmark::State& state) {
    std::string base = make_tree();
    for (auto _ : state) {
        // Dropping the previous index first makes each pass a full build. The index of the last
        // pass stays for the name count below.
        free_file_index();
        benchmark::DoNotOptimize(build_file_index());
    }
    const char** names = list_all_files();
    // The name list ends at a null pointer, so it is walked before the index is freed.
    int64_t count = 0;
    while (names[count]) count++;
    state.counters["names"] = (double)count;
    state.SetItemsProcessed(state.iterations() * count);
    free_file_index();
    std::filesystem::remove_all(base);
}
BENCHMARK(BM_BuildFileIndex)->Unit(benchmark::kMillisecond);
