// The settings file "@config": the input is the per-user folder's "config", read as at start-up.
#include "fuzz/fuzz_support.h"
#include "ui/ui.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_write_user_file("config", data, size);
    read_config();
    return 0;
}
