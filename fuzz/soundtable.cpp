// "SOUNDTABLE" sample tables: the input is a table file in the per-user folder beside the
// generated samples, read as a ".braap" file's "soundtable" line reads it.
#include "core/core.h"
#include "fuzz/fuzz_support.h"
#include "sound/sound_internal.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start();
    fuzz_copy_engine_samples();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* name = fuzz_write_user_file("sounds/fuzz.soundtable", data, size);
    FileStream* stream = stream_open(name, "rb");
    if (!stream) return 0;
    SoundTable* table = sound_table_read(stream, name);
    stream_close(stream);
    if (table) sound_table_free(table);
    return 0;
}
