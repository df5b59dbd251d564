// RIPEMD-160 throughput over 1 MiB, the size of the game-data check, beside librhash's
// optimised implementation of the same digest.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/core.h"

#if VT_HAVE_RHASH
#include <rhash.h>
#endif

namespace {

constexpr size_t MIB = 1 << 20;

std::vector<uint8_t> make_message() {
    std::vector<uint8_t> message(MIB);
    uint32_t x = 12345;
    // Takes the top byte of each 32-bit state, since the low bits of such a generator repeat after
    // short periods. The seed is fixed, so every benchmark here hashes the same message.
    for (uint8_t& byte : message) byte = (uint8_t)((x = x * 1664525u + 1013904223u) >> 24);
    return message;
}

void BM_Ripemd160OneMiB(benchmark::State& state) {
    std::vector<uint8_t> message = make_message();
    for (auto _ : state) {
        // A new context per pass, because finishing a digest uses up the running state.
        Ripemd160Context context;
        ripemd160_init(&context);
        ripemd160_update(&context, message.data(), (uint32_t)message.size());
        ripemd160_final(&context);
        benchmark::DoNotOptimize(context.digest);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)MIB);
}
BENCHMARK(BM_Ripemd160OneMiB);

// The way the game-data check feeds it: 256-byte pieces.
void BM_Ripemd160OneMiBIn256BytePieces(benchmark::State& state) {
    std::vector<uint8_t> message = make_message();
    for (auto _ : state) {
        Ripemd160Context context;
        ripemd160_init(&context);
        // 1 MiB makes exactly 4096 pieces, so the last one ends at the end of the message. Each
        // piece is four whole 64-byte RIPEMD-160 blocks, which leaves no partial block to carry
        // into the next call.
        for (size_t at = 0; at < MIB; at += 256) ripemd160_update(&context, &message[at], 256);
        ripemd160_final(&context);
        benchmark::DoNotOptimize(context.digest);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)MIB);
}
BENCHMARK(BM_Ripemd160OneMiBIn256BytePieces);

#if VT_HAVE_RHASH
void BM_LibrhashRipemd160OneMiB(benchmark::State& state) {
    // librhash needs this call before its hashing functions are used.
    rhash_library_init();
    std::vector<uint8_t> message = make_message();
    // 160 bits make 20 bytes, which rhash_msg fills with the raw binary digest.
    unsigned char digest[20];
    for (auto _ : state) {
        rhash_msg(RHASH_RIPEMD160, message.data(), message.size(), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)MIB);
}
BENCHMARK(BM_LibrhashRipemd160OneMiB);
#endif

} // namespace
