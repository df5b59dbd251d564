// The "decals" file: one picture laid on the ground per line. Only the records are read here;
// their pictures come with the GL resources, and a decal keeps its record even when its
// picture is missing, so saving the track never drops it.
#include <math.h>
#include <string.h>

#include "terrain/terrain_internal.h"

static void create_decal_lists(Heightfield* hf) {
    array_init(&hf->decals, (int32_t)sizeof(Decal));
    for (int r = 0; r < 8; r++)
        for (int c = 0; c < 8; c++) array_init(&hf->decal_grid[r][c], (int32_t)sizeof(int32_t));
    for (int k = 0; k < 2; k++) array_init(&hf->decal_scratch[k], (int32_t)sizeof(int32_t));
}

int terrain_read_decals(Heightfield* hf, const char* folder) {
    FileStream* stream = stream_open_concat(folder, "decals", "rb", 0);
    if (!stream) return 1;
    create_decal_lists(hf);
    char name[1024];
    Decal decal;
    memset(&decal, 0, sizeof decal);
    while (stream_scanf(stream, "[ %f %f ] %f %f %f %1023s ", &decal.x, &decal.z, &decal.angle,
                        &decal.size, &decal.aspect, name) == 6) {
        decal.sin_angle = sinf(decal.angle);
        decal.cos_angle = cosf(decal.angle);
        decal.name = terrain_confined_name("decals", name);
        if (decal.name && !array_append(&hf->decals, &decal)) break;
    }
    stream_close(stream);
    for (int r = 0; r < 8; r++)
        for (int c = 0; c < 8; c++) hf->decal_grid[r][c].count = 0;
    for (int32_t k = 0; k < hf->decals.count; k++) terrain_decal_grid_add(hf, k);
    return 1;
}
