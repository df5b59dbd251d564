// The ground mesh: the whole error pass over a rough field of exponent 9 and 10, and one frame
// of node activation and fan drawing into a counting sink.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "terrain/terrain_internal.h"

namespace {

// Builds by hand just the fields the mesh code is run on here, without tiles or decals. For n = 9
// the grid is 1025 samples a side and the field 2048 wide.
Heightfield* make_field(int32_t n) {
    Heightfield* hf = (Heightfield*)calloc(1, sizeof(Heightfield));
    int32_t g = (1 << (n + 1)) + 1;
    hf->log2_tiles = n, hf->grid_size = g, hf->grid_spacing = 2.0f;
    hf->field_size = (float)(1 << (n + 1)) * 2.0f;
    hf->heights = (float*)malloc(sizeof(float) * (size_t)g * g);
    uint32_t x = 7;
    for (size_t k = 0; k < (size_t)g * g; k++) {
        x = x * 1664525u + 1013904223u;
        // A ramp of 0.01 per sample along each row plus noise of 0 to 1.02 (255 x 0.004), so
        // neighbouring samples differ and the ground is nowhere flat for long.
        hf->heights[k] = (float)(k % (size_t)g) * 0.01f + (float)(x >> 24) * 0.004f;
    }
    int32_t nodes = terrain_lod_node_count(n);
    // One bit per node, rounded up to whole bytes: 9 nodes take 2 bytes.
    hf->lod_active = (uint8_t*)calloc((size_t)(nodes + 7) / 8, 1);
    hf->lod_errors = (float*)calloc((size_t)nodes, sizeof(float));
    hf->lod_errors_next = (float*)calloc((size_t)nodes, sizeof(float));
    hf->lod_tolerance = 0.02f;
    hf->lod_pass_level = n;
    hf->height_revision = 1;
    hf->min_height = 0.0f, hf->max_height = 20.0f;
    hf->viewer_cell_x = hf->viewer_cell_z = TERRAIN_NO_VIEWER_CELL;
    return hf;
}

void free_field(Heightfield* hf) {
    free(hf->heights);
    free(hf->lod_active);
    free(hf->lod_errors);
    free(hf->lod_errors_next);
    free(hf);
}

void BM_ErrorPass(benchmark::State& state) {
    Heightfield* hf = make_field((int32_t)state.range(0));
    for (auto _ : state) {
        // A new revision marks the heights as changed, so each iteration has a fresh pass to do.
        hf->height_revision++;
        terrain_update_lod_errors(hf, 2147483647);
    }
    // The cast comes first, so the whole product is worked out in double; at n = 10 one pass
    // already counts 2049 x 2049 = 4198401 samples.
    state.counters["samples/s"] =
        benchmark::Counter((double)hf->grid_size * hf->grid_size * (double)state.iterations(),
                           benchmark::Counter::kIsRate);
    free_field(hf);
}
BENCHMARK(BM_ErrorPass)->Arg(9)->Arg(10)->Unit(benchmark::kMillisecond);

// Totals over all iterations; BM_DrawGround divides them by the iteration count to get figures per
// frame.
struct Counts {
    long fans = 0, vertices = 0, binds = 0;
};

void count_bind(void* context, const Heightfield*, TextureId, TextureId, TextureId, int32_t) {
    ((Counts*)context)->binds++;
}
// The sink's context is the Counts record; the vertices are only counted, so no graphics work
// enters the timing.
void count_fan(void* context, const float*, const float*, int32_t count) {
    ((Counts*)context)->fans++;
    ((Counts*)context)->vertices += count;
}

void BM_DrawGround(benchmark::State& state) {
    Heightfield* hf = make_field((int32_t)state.range(0));
    // The errors are worked out once before the timed loop, because drawing chooses its nodes from
    // them.
    terrain_update_lod_errors(hf, 2147483647);
    float mid = hf->field_size / 2;
    // The viewer stands at the middle in x and 0.7 of the way to it in z, at height 30, looking
    // slightly down: 1024 and 716.8 for n = 9.
    hf->view_position[0] = mid, hf->view_position[1] = 30.0f, hf->view_position[2] = mid * 0.7f;
    hf->view_direction[0] = 0.6f, hf->view_direction[1] = -0.3f, hf->view_direction[2] = 0.74f;
    Counts counts;
    GroundFanSink sink = {&counts, count_bind, count_fan};
    for (auto _ : state) terrain_draw_ground(hf, &sink);
    double frames = (double)state.iterations();
    state.counters["fans/frame"] = (double)counts.fans / frames;
    state.counters["vertices/frame"] = (double)counts.vertices / frames;
    free_field(hf);
}
BENCHMARK(BM_DrawGround)->Arg(9)->Arg(10)->Unit(benchmark::kMicrosecond);

} // namespace
