// Composing one 256 x 256 ground texture (a base block of 64 x 64 tile cells) on the processor
// with 0, 100 and 1000 decals over it, with the plain and with the packed-integer spans.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "terrain/terrain_internal.h"

namespace {

// A linear congruential step that wraps modulo 2^32; the callers' fixed seeds make every run build
// the same data.
uint32_t next(uint32_t* x) {
    return *x = *x * 1664525u + 1013904223u;
}

// Fills only the top level, side x side RGBA, with random bytes; the buffer is sized for the whole
// mip chain, which make_mips_rgba then completes. The caller frees it.
uint8_t* random_picture(int32_t side, uint32_t* seed, int with_alpha) {
    uint8_t* p = (uint8_t*)calloc(mip_chain_bytes(side, side, 4), 1);
    for (int32_t k = 0; k < side * side * 4; k++) p[k] = (uint8_t)(next(seed) >> 24);
    for (int32_t k = 0; k < side * side; k++) {
        uint8_t a = (uint8_t)(next(seed) >> 24);
        // The cut-offs leave about a quarter of the texels fully clear and a quarter fully opaque,
        // so decals have both extremes as well as blended texels: 63 becomes 0, 64 and 192 stay,
        // 193 becomes 255.
        p[4 * k + 3] = with_alpha ? (a < 64 ? 0 : a > 192 ? 255 : a) : 255;
    }
    make_mips_rgba(p, side, side);
    return p;
}

// pictures owns each pixel buffer exactly once. The tiles and decals in hf only borrow them, and
// all decals share one picture, so freeing through the decals would free it repeatedly.
struct Field {
    Heightfield* hf;
    std::vector<uint8_t*> pictures;
};

Field make_field(int32_t decals) {
    Field f;
    Heightfield* hf = f.hf = (Heightfield*)calloc(1, sizeof(Heightfield));
    // n = 7 gives 128 x 128 tile cells and g = 257 samples a side; at spacing 2 the field is 512
    // wide, so a cell covers 4.
    int32_t n = 7, g = (1 << (n + 1)) + 1;
    hf->log2_tiles = n, hf->grid_size = g, hf->grid_spacing = 2.0f;
    hf->field_size = (float)(1 << (n + 1)) * 2.0f;
    hf->block_texture_size = 256;
    uint32_t seed = 99;
    hf->shading = (uint8_t*)malloc((size_t)g * g * 3);
    for (size_t k = 0; k < (size_t)g * g * 3; k++)
        hf->shading[k] = (uint8_t)(80 + (next(&seed) >> 26));
    hf->tilemap = (uint8_t*)malloc(128 * 128);
    for (int32_t k = 0; k < 128 * 128; k++) hf->tilemap[k] = (uint8_t)(next(&seed) % 4);
    for (int32_t t = 0; t < 4; t++) {
        hf->tile_pixels[t] = random_picture(64, &seed, 0);
        hf->tile_width[t] = hf->tile_height[t] = 64;
        f.pictures.push_back(hf->tile_pixels[t]);
    }
    // The arrays need their element sizes before the decal loop below appends to them.
    array_init(&hf->decals, (int32_t)sizeof(Decal));
    for (int r = 0; r < 8; r++)
        for (int c = 0; c < 8; c++) array_init(&hf->decal_grid[r][c], (int32_t)sizeof(int32_t));
    for (int k = 0; k < 2; k++) array_init(&hf->decal_scratch[k], (int32_t)sizeof(int32_t));
    uint8_t* picture = random_picture(64, &seed, 1);
    f.pictures.push_back(picture);
    for (int32_t k = 0; k < decals; k++) {
        Decal d;
        memset(&d, 0, sizeof d);
        // Whole positions 0..255 put every decal's centre inside the composed block, whose 64
        // cells of 4 units span 256.
        d.x = (float)(next(&seed) % 256), d.z = (float)(next(&seed) % 256);
        d.angle = (float)(next(&seed) % 628) / 100.0f;
        d.sin_angle = sinf(d.angle), d.cos_angle = cosf(d.angle);
        d.size = 2.0f + (float)(next(&seed) % 28),
        d.aspect = 0.5f + (float)(next(&seed) % 3) * 0.5f;
        d.pixels = picture, d.width = d.height = 64;
        array_append(&hf->decals, &d);
        // The grid is given the decal's index, so decal k has to be in hf->decals first.
        terrain_decal_grid_add(hf, k);
    }
    return f;
}

// Everything is reached through f.hf, so the record itself goes last.
void free_field(Field& f) {
    for (uint8_t* p : f.pictures) free(p);
    array_free(&f.hf->decals);
    for (int r = 0; r < 8; r++)
        for (int c = 0; c < 8; c++) array_free(&f.hf->decal_grid[r][c]);
    for (int k = 0; k < 2; k++) array_free(&f.hf->decal_scratch[k]);
    free(f.hf->shading);
    free(f.hf->tilemap);
    free(f.hf);
}

void BM_ComposeBlock(benchmark::State& state, int32_t packed) {
    Field f = make_field((int32_t)state.range(0));
    // A global switch picks the span code; it is cleared after the loop so that a packed run does
    // not carry over into the next benchmark.
    mmx_available = packed;
    for (auto _ : state) {
        terrain_soft_compose_block(f.hf, 0, 0, 64);
        benchmark::DoNotOptimize(f.hf->scratch_pixels);
    }
    mmx_available = 0;
    state.counters["texels/s"] =
        benchmark::Counter(256.0 * 256.0 * (double)state.iterations(), benchmark::Counter::kIsRate);
    free_field(f);
}

void BM_ComposeBlockPlain(benchmark::State& state) {
    BM_ComposeBlock(state, 0);
}
void BM_ComposeBlockPacked(benchmark::State& state) {
    BM_ComposeBlock(state, 1);
}

BENCHMARK(BM_ComposeBlockPlain)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComposeBlockPacked)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
