// "HM" models: the input is a model file in the per-user folder, read through the model cache
// as a statue or bike part is, then freed with its generation.
#include "core/core_internal.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_write_user_file("fuzz/part.hm", data, size);
    model_generation++;
    Model* model = model_load("@fuzz/part.hm");
    if (model) {
        model_is_reflective(model);
        for (Model* part = model; part; part = part->next_part)
            for (int32_t t = 0; t < part->triangle_count; t++)
                model_triangle_is_degenerate(part, t);
    }
    model_purge(1);
    return 0;
}
