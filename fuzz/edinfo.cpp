// The editor's "edinfo" gradients: the input is the loaded track's "edinfo", read as the editor
// reads it when it starts, with every gradient's profile then evaluated along its length.
#include "editor/editor_internal.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_track.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start();
    fuzz_make_track();
    fuzz_load_track_or_exit();
    editor_init(NULL, current_terrain);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_write_user_file("fuzztrack/edinfo", data, size);
    editor_free_gradients();
    array_init(&editor.gradients, sizeof(EditorGradient));
    editor.selected_gradient = -1;
    editor_read_edinfo();
    for (int32_t i = 0; i < editor.gradients.count; i++) {
        editor.selected_gradient = i;
        for (float s = -1.0f; s <= 2.0f; s += 0.25f) editor_gradient_height(s);
        editor_gradient_linear_height(10.0f, 10.0f);
        editor_gradient_radial_height(10.0f, 10.0f);
    }
    return 0;
}
