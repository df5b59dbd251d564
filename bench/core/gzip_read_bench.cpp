// Reading a large gzip-compressed text file byte by byte through stream_getc, set against
// `zcat` of the same file (gzip's own inflater) and against zlib's gzread in this process
// (the same zlib the stream uses). The counters give stream time / reference time.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "core/core.h"

// Returns the path of the .gz file. gzip deletes its input once it has packed it, so only
// track.txt.gz is left in the folder, which the read through the plain name depends on. The fixed
// seed gives the same text on every run.
static std::string make_packed_file(void) {
    char pattern[] = "/tmp/vt_gzip_bench_XXXXXX";
    if (!mkdtemp(pattern)) abort();
    std::string plain = std::string(pattern) + "/track.txt";
    FILE* out = fopen(plain.c_str(), "wb");
    uint32_t state = 1;
    for (int line = 0; line < 1500000; line++) { // about 40 MiB of object-file text
        state = state * 1103515245u + 12345u;
        fprintf(out, "statue %u %.3f %.3f %.3f @statues/s%u.hm\n", state % 977,
                (double)(state % 100000) / 7.0, (double)(state >> 8 & 4095) / 3.0,
                (double)((state >> 12) % 65536) / 11.0, state >> 28);
    }
    fclose(out);
    if (system(("gzip -6 -n " + plain).c_str()) != 0) abort();
    return plain + ".gz";
}

// Keeps the shortest of three runs, which filters out delays from other processes and a cold file
// cache on the first pass.
static double seconds_of(void (*run)(const std::string&), const std::string& path) {
    double best = 1e30;
    for (int i = 0; i < 3; i++) {
        auto start = std::chrono::steady_clock::now();
        run(path);
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (took.count() < best) best = took.count();
    }
    return best;
}

static void run_zcat(const std::string& path) {
    // The time includes starting a shell and the zcat process, which the two in-process readers
    // don't pay.
    if (system(("zcat " + path + " > /dev/null").c_str()) != 0) abort();
}

static void run_gzread(const std::string& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    static char piece[65536];
    // gzread gives 0 at the end of the data and a negative value on an error, and either one ends
    // the loop.
    while (gzread(file, piece, sizeof piece) > 0) {
    }
    gzclose(file);
}

static void BM_StreamGetcGzip(benchmark::State& state) {
    const std::string path = make_packed_file();
    const double zcat = seconds_of(run_zcat, path), gzread = seconds_of(run_gzread, path);
    std::string plain = path.substr(0, path.size() - 3); // opened through the ".gz" fallback
    int64_t bytes = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        FileStream* stream = stream_open(plain.c_str(), "rb");
        if (!stream) abort();
        int64_t count = 0;
        while (stream_getc(stream) >= 0) count++;
        stream_close(stream);
        // Counts unpacked bytes, so the reported throughput is that of the text and not of the
        // smaller compressed file.
        bytes += count;
    }
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // The mean over all iterations is set against the best of three for each reference: a mean of
    // 0.30 s beside a zcat time of 0.20 s gives vs_zcat = 1.5.
    double each = took.count() / (double)state.iterations();
    state.SetBytesProcessed(bytes);
    state.counters["vs_zcat"] = each / zcat;
    state.counters["vs_gzread"] = each / gzread;
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_StreamGetcGzip)->Unit(benchmark::kMillisecond)->Iterations(5);
