// Reading "HM" models: the parse of a skinned and an unskinned model of 20,000 triangles
// through the game's own streams and formatted reading (no GL work).
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "core/core.h"

namespace {

// A grid of (n + 1)^2 vertices and 2 n^2 triangles, skinned over bones when bones > 0.
std::string grid_model_file(int32_t n, int32_t bones) {
    int32_t side = n + 1;
    Model* part = model_alloc_part("grid", side * side, 2 * n * n, bones);
    // A skinned part gets its positions and normals in a second block behind the first side * side
    // vertices. With n = 100 that is 10201 vertices, so the positions start at float 30603.
    // Texture coordinates, weights and bone indices are not shifted.
    int32_t copy = bones > 0 ? side * side : 0;
    for (int32_t y = 0; y < side; y++)
        for (int32_t x = 0; x < side; x++) {
            int32_t v = y * side + x;
            float* p = part->positions + (copy + v) * 3;
            p[0] = (float)x;
            p[1] = (float)((x * 7 + y * 3) % 5) * 0.1f;
            p[2] = (float)y;
            part->normals[(copy + v) * 3 + 1] = 1.0f;
            part->uvs[v * 2] = (float)x / n;
            part->uvs[v * 2 + 1] = (float)y / n;
            // Four equal weights add up to 1. Indices wrap round the bone count: vertex 7 with 9
            // bones gets 7, 8, 0, 1. Without bones the loop must not run, as the modulo would
            // divide by zero.
            for (int32_t k = 0; k < 4 && bones > 0; k++) {
                part->bone_weights[v * 4 + k] = 0.25f;
                part->bone_indices[v * 4 + k] = (v + k) % bones;
            }
        }
    for (int32_t y = 0, t = 0; y < n; y++)
        for (int32_t x = 0; x < n; x++, t += 2) {
            // Corners of one grid square, split along b-c into two triangles of the same winding.
            // For n = 100 the first square has corners 0, 1, 101, 102 and gives (0, 101, 1) and
            // (1, 101, 102).
            int32_t a = y * side + x, b = a + 1, c = a + side, d = c + 1;
            int32_t* tri = part->triangles + t * 3;
            tri[0] = a, tri[1] = c, tri[2] = b, tri[3] = b, tri[4] = c, tri[5] = d;
        }
    char path[] = "/tmp/vt_model_bench_XXXXXX";
    // mkstemp creates the file to reserve a unique name; its descriptor is closed because
    // stream_open opens the file again by path.
    close(mkstemp(path));
    FileStream* out = stream_open(path, "wb");
    model_write_hm(part, out);
    stream_close(out);
    mem_free(part);
    return path;
}

void read_model(benchmark::State& state, int32_t bones) {
    std::string path = grid_model_file(100, bones);
    for (auto _ : state) {
        Model* model = model_read_file(path.c_str());
        benchmark::DoNotOptimize(model);
        model_free(model);
    }
    // 20000 is 2 * 100 * 100, so it has to follow the grid size passed above.
    state.SetItemsProcessed(state.iterations() * 20000);
    remove(path.c_str());
}

void BM_ReadModelUnskinned(benchmark::State& state) {
    read_model(state, 0);
}
void BM_ReadModelSkinned(benchmark::State& state) {
    read_model(state, 9);
}
BENCHMARK(BM_ReadModelUnskinned)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadModelSkinned)->Unit(benchmark::kMillisecond);

} // namespace
