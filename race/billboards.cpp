// Billboards: camera-facing pictures placed on the ground (trees, crowds, flags, flaggers and
// the roost particles), their "billboards" file and its save.
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "race/race_internal.h"

int32_t first_editable_billboard;

// A "#rrggbb#" prefix: 1 with the colour, when the name is longer than the prefix alone.
static int read_tint(const char* name, uint32_t* value) {
    if (strlen(name) <= 7 || name[0] != '#' || name[7] != '#') return 0;
    for (int i = 1; i < 7; i++)
        if (!isxdigit((unsigned char)name[i])) return 0;
    return sscanf(name, "#%x#", value) == 1;
}

int32_t add_billboard(float x, float offset, float z, float height, float width_factor,
                      const char* name) {
    Billboard b;
    memset(&b, 0, sizeof b);
    b.tint[0] = b.tint[1] = b.tint[2] = b.tint[3] = 255;
    uint32_t tint;
    if (name && read_tint(name, &tint)) {
        b.tint[0] = (uint8_t)((tint >> 16) & 255);
        b.tint[1] = (uint8_t)((tint >> 8) & 255);
        b.tint[2] = (uint8_t)(tint & 255);
        name += 8;
    }
    b.name = name ? intern_string(name) : NULL;
    b.texture = race_texture_load(b.name);
    b.x = x;
    b.z = z;
    b.offset = offset;
    b.y = race_ground_height(x, z) + offset;
    b.height = height;
    b.width_factor = width_factor;
    return append_billboard(&b);
}

void read_billboards_file(FileStream* stream, const char* step) {
    float x, offset, z, height, width_factor;
    char name[1024];
    while (stream_scanf(stream, " [ %f %f %f ] %f %f %1023s ", &x, &offset, &z, &height,
                        &width_factor, name) == 6) {
        add_billboard(x, offset, z, height, width_factor, name);
        if (step) show_progress_spinner(step);
    }
}

int save_billboards(void) {
    FileStream* stream = begin_track_file("billboards");
    if (!stream) return 0;
    for (int32_t i = first_editable_billboard; i < billboard_list.count; i++) {
        const Billboard* b = billboard_at(i);
        // The name as the file gave it, whether or not its picture loads here.
        if (!b->name) continue;
        stream_printf(stream, "[%f %f %f] %f %f ", b->x, b->offset, b->z, b->height,
                      b->width_factor);
        if (b->tint[0] != 255 || b->tint[1] != 255 || b->tint[2] != 255)
            stream_printf(stream, "#%02x%02x%02x#%s\n", b->tint[0], b->tint[1], b->tint[2],
                          b->name);
        else
            stream_printf(stream, "%s\n", b->name);
    }
    return finish_track_file(stream, "billboards");
}
