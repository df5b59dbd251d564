// Every rider of an online race must collide with the same shapes: one digest over the seven
// bike and rider shape files, taken at start-up and compared with the digests the game's own
// shape files have. The pump refuses to connect when none matches.
#include <stdio.h>
#include <string.h>

#include "net/net_internal.h"

int32_t shape_files_match;

// The generated data's shape set; the other entries are free for further accepted sets.
const char* const accepted_shape_digests[SHAPE_DIGESTS] = {
    "f6309f6c9ecd4eeab318f611debe4ae682946e97",
    "",
    "",
};

static const char* const shape_files[] = {
    "@generic_frame.shp",    "@generic_fork_upper.shp", "@generic_fork_lower.shp",
    "@generic_swingarm.shp", "@front_wheel.shp",        "@rear_wheel.shp",
    "@generic_rider.shp",
};

void digest_shape_files(char hex[41]) {
    Ripemd160Context context;
    ripemd160_init(&context);
    for (const char* name : shape_files) {
        FileStream* s = stream_open(name, "rb");
        if (!s) continue;
        uint8_t piece[1024];
        int32_t n;
        while ((n = stream_read(s, piece, sizeof piece)) > 0)
            ripemd160_update(&context, piece, (uint32_t)n);
        stream_close(s);
    }
    ripemd160_final(&context);
    for (int k = 0; k < 20; k++) snprintf(hex + 2 * k, 3, "%02x", context.digest[k]);
}

void check_shape_file_digest(void) {
    char hex[41];
    digest_shape_files(hex);
    shape_files_match = 0;
    for (const char* accepted : accepted_shape_digests)
        if (strcmp(hex, accepted) == 0) shape_files_match = 1;
}
