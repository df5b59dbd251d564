// The ".saf" archive header and the file index over it: the input is an archive in the game
// folder; the index is built anew and every member it lists is read in full.
#include "core/core_internal.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_write_game_file("fuzz.saf", data, size);
    fuzz_forget_files();
    if (!build_file_index()) return 0;
    char name[1100];
    uint8_t buffer[4096];
    for (const char** names = list_all_files(); *names; names++) {
        snprintf(name, sizeof name, "@%s", *names);
        FileStream* stream = stream_open(name, "rb");
        if (!stream) continue;
        while (stream_read(stream, buffer, sizeof buffer) > 0) {
        }
        stream_seek(stream, 1);
        stream_getc(stream);
        stream_close(stream);
    }
    char line[200];
    for (int32_t i = 0; describe_file_entry(i, line, sizeof line); i++) {
    }
    return 0;
}
