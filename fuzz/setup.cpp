// Bike setups: the input is a setup file under "setups/" in the per-user folder, read as the
// console's "readsetup" reads it, over the first values of a fresh start.
#include "bike/bike.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* name = fuzz_write_user_file("setups/fuzz", data, size);
    bike_setup_reset();
    read_bike_setup_file(name);
    return 0;
}
