// gzip streams: the input is "data.gz" in the per-user folder, opened as "@fuzz/data" (the
// file layer finds the packed copy) and read through each of the stream readers.
#include "core/core_internal.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_write_user_file("fuzz/data.gz", data, size);
    FileStream* stream = stream_open("@fuzz/data", "rb");
    if (!stream) return 0;
    char line[300];
    uint8_t buffer[5000];
    stream_gets(stream, line, sizeof line);
    stream_getc(stream);
    while (stream_read(stream, buffer, sizeof buffer) > 0) {
    }
    stream_getc(stream);
    stream_seek(stream, 0);
    stream_close(stream);
    return 0;
}
