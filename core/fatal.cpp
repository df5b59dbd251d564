// Out of memory is fatal everywhere: close what holds the screen and the sound, say so, exit.
#include <stdlib.h>

#include "core/core.h"

static void (*fatal_cleanup)(void);

void set_fatal_cleanup(void (*cleanup)(void)) {
    fatal_cleanup = cleanup;
}

void fatal_out_of_memory(void) {
    // Cleanup that itself runs out of memory comes back here; it must not run twice.
    static int in_fatal;
    if (!in_fatal) {
        in_fatal = 1;
        if (fatal_cleanup) fatal_cleanup();
    }
    kobl_message_box("Error", "Out of virtual memory");
    exit(1);
}

void* xmalloc(uint32_t size) {
    void* block = mem_alloc(size);
    if (!block) fatal_out_of_memory();
    return block;
}
