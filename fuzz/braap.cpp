// ".braap" engine descriptions: the input is a description in the per-user folder, read over
// each built-in engine; a "soundtable" line loads the table it names.
#include "core/core.h"
#include "fuzz/fuzz_support.h"
#include "sound/sound_internal.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start();
    fuzz_copy_generated("sounds/four_stroke.soundtable", "sounds/four_stroke.soundtable");
    fuzz_copy_engine_samples();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* name = fuzz_write_user_file("fuzz/bike.braap", data, size);
    FileStream* stream = stream_open(name, "rb");
    if (!stream) return 0;
    EngineSoundParams params = *engine_sound_builtin((int32_t)(size % 2));
    braap_read(stream, &params);
    stream_close(stream);
    return 0;
}
