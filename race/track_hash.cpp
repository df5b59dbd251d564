// The track hash: RIPEMD-160 over the files that decide how a track rides (terrain, surfaces,
// gates, statues and their collision shapes), so that an online race can tell whether client
// and server ride the same track. Pictures, lighting and billboards stay out of it.
#include <string.h>

#include "race/race_internal.h"

TrackHash track_hash;
static Ripemd160Context hash_context;

void track_hash_begin(void) {
    ripemd160_init(&hash_context);
}

// The bytes as the file layer delivers them (a gzip copy decoded); nothing when it won't open.
static void hash_stream(const char* name) {
    FileStream* stream = stream_open(name, "rb");
    if (!stream) return;
    uint8_t chunk[1024];
    int32_t got;
    while ((got = stream_read(stream, chunk, sizeof chunk)) > 0)
        ripemd160_update(&hash_context, chunk, (uint32_t)got);
    stream_close(stream);
}

void track_hash_add_file(const char* file) {
    char* path = track_file_path(file);
    hash_stream(path);
    mem_free(path);
}

static int name_listed(const GrowableArray* names, const char* name) {
    for (int32_t i = 0; i < names->count; i++)
        if (strcmp(((const char**)names->data)[i], name) == 0) return 1;
    return 0;
}

void track_hash_add_statue_shapes(void) {
    // Each shape file once, at the place of the first statue that uses it.
    GrowableArray names;
    array_init(&names, sizeof(const char*));
    for (int32_t i = 0; i < statue_list.count; i++) {
        const CollisionShape* shape = statue_at(i)->shape;
        if (!shape) continue;
        const char* name = shape_get_name(shape);
        if (!name || name_listed(&names, name)) continue;
        if (!array_append(&names, &name)) fatal_out_of_memory();
        hash_stream(name);
    }
    array_free(&names);
}

void track_hash_finish(void) {
    ripemd160_final(&hash_context);
    memcpy(track_hash, hash_context.digest, sizeof track_hash);
}
