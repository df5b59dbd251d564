// One second of mixed output with a full field of 160 engine voices (looping 32768-byte rings
// at engine-like rates, volumes and pans) and the default budget of 16 audible channels.
// The "core_%" counter is the share of one core that mixing in real time would take.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "platform/platform_internal.h"

namespace {

void BM_MixOneSecond160Voices(benchmark::State& state) {
    int32_t rate = (int32_t)state.range(0);
    int32_t block = rate / 64;
    std::vector<int32_t> left((size_t)block), right((size_t)block);
    std::vector<uint8_t> output((size_t)block * 2);
    MixerOutput out = {output.data(), left.data(), right.data(), 16, 1, rate, block, 0};

    std::vector<uint8_t> ring(32768);
    uint32_t x = 12345;
    for (uint8_t& b : ring) b = (uint8_t)((x = x * 1664525u + 1013904223u) >> 24);
    std::vector<MixerVoice*> voices;
    for (int i = 0; i < 160; i++) {
        MixerVoice* v = voice_create(&out, (int32_t)ring.size(), ring.data(), 0);
        voice_set_loop(v, 1);
        voice_set_rate(v, 44100 * (50 + (i * 37) % 150) / 100);
        voice_set_volume(v, 0x7FFF * (1 + (i * 13) % 40) / 40);
        voice_set_pan(v, -0x8000 + (i * 409) % 0x10000);
        voice_play(v);
        voices.push_back(v);
    }

    double seconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int b = 0; b < 64; b++) mixer_mix_block(&out);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(output.data());
    }
    state.counters["core_%"] = 100.0 * seconds / (double)state.iterations();
    for (MixerVoice* v : voices) voice_free(v);
}
BENCHMARK(BM_MixOneSecond160Voices)
    ->Arg(22050)
    ->Arg(44100)
    ->Arg(88320)
    ->Unit(benchmark::kMicrosecond);

} // namespace
