// Decoding a 2048 x 2048 RGB PNG with read_png_texture, which also builds its whole mip chain,
// set against netpbm's `pngtopnm` decoding the same file (libpng and a plain write, no levels).
// The counter vs_pngtopnm gives our time / pngtopnm's time; the second benchmark is the box
// filter alone, to show how much of the time the levels take.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/core.h"

enum { SIDE = 2048 };

// Smooth gradients with some noise, like a photographic texture: compresses, but not to nothing.
static std::vector<uint8_t> make_pixels(void) {
    std::vector<uint8_t> rgb((size_t)SIDE * SIDE * 3);
    uint32_t seed = 1;
    for (int y = 0; y < SIDE; y++)
        for (int x = 0; x < SIDE; x++) {
            seed = seed * 1103515245u + 12345u;
            uint8_t* p = &rgb[((size_t)y * SIDE + x) * 3];
            p[0] = (uint8_t)(x / 8 + (seed >> 28));
            p[1] = (uint8_t)(y / 8 + (seed >> 29));
            p[2] = (uint8_t)((x + y) / 16 + (seed >> 30));
        }
    return rgb;
}

static std::string make_png(void) {
    char pattern[] = "/tmp/vt_png_bench_XXXXXX";
    if (!mkdtemp(pattern)) abort();
    std::string path = std::string(pattern) + "/big.png";
    std::vector<uint8_t> rgb = make_pixels();
    if (!write_png_rgb(path.c_str(), rgb.data(), SIDE, SIDE)) abort();
    return path;
}

static double pngtopnm_seconds(const std::string& path) {
    double best = 1e30;
    for (int i = 0; i < 3; i++) {
        auto start = std::chrono::steady_clock::now();
        if (system(("pngtopnm " + path + " > /dev/null").c_str()) != 0) abort();
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (took.count() < best) best = took.count();
    }
    return best;
}

static void BM_ReadPngTextureWithMips(benchmark::State& state) {
    const std::string path = make_png();
    const double reference = pngtopnm_seconds(path);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        MipChainImage* pixels;
        int32_t w, h, bpp;
        char* info;
        if (!read_png_texture(path.c_str(), &pixels, &w, &h, &bpp, &info)) abort();
        benchmark::DoNotOptimize(pixels);
        mem_free(pixels);
        if (info) mem_free(info);
    }
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    double each = took.count() / (double)state.iterations();
    state.SetBytesProcessed((int64_t)state.iterations() * SIDE * SIDE * 3);
    state.counters["pngtopnm_ms"] = reference * 1000.0;
    state.counters["vs_pngtopnm"] = each / reference;
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_ReadPngTextureWithMips)->Unit(benchmark::kMillisecond)->Iterations(10);

static void BM_MakeMipsRgb(benchmark::State& state) {
    std::vector<uint8_t> chain(mip_chain_bytes(SIDE, SIDE, 3));
    std::vector<uint8_t> rgb = make_pixels();
    memcpy(chain.data(), rgb.data(), rgb.size());
    for (auto _ : state) {
        make_mips_rgb(chain.data(), SIDE, SIDE);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * SIDE * SIDE * 3);
}
BENCHMARK(BM_MakeMipsRgb)->Unit(benchmark::kMillisecond);
