// Collision shapes (".shp"): the input is a shape file in the per-user folder, instantiated as
// a statue's shape is; the cache is emptied after every input.
#include "bike/bike.h"
#include "core/core.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* name = fuzz_write_user_file("fuzz/statue.shp", data, size);
    CollisionShape* shape = shape_instantiate(name);
    if (shape) {
        shape_get_bound_radius(shape);
        float centre[3], radius;
        for (int32_t i = 0; shape_get_sphere(shape, i, centre, &radius); i++) {
        }
        mem_free(shape);
    }
    shape_free_all();
    return 0;
}
