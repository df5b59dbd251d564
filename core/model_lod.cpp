// Level of detail: lower-detail versions of a model are its "_lod<k>" siblings in the data,
// drawn from distance 2^k on.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "core/core_internal.h"

// k of a data name "<base>_lod<k>...", or 0 when the name is not such a sibling.
static int lod_level_of(const char* entry, const char* base, size_t base_length, double* k) {
    if (strncmp(entry, base, base_length) != 0 || strncmp(entry + base_length, "_lod", 4) != 0)
        return 0;
    const char* number = entry + base_length + 4;
    char* end;
    *k = strtod(number, &end);
    return end != number;
}

// Links lod into the chain before the first model of equal or greater distance.
static void insert_lod(Model* base, Model* lod) {
    Model** link = &base->next_lod;
    while (*link && (*link)->lod_distance < lod->lod_distance) link = &(*link)->next_lod;
    lod->next_lod = *link;
    *link = lod;
}

void model_attach_lods(Model* model, const char* name) {
    if (name[0] != '@') return;
    const char* dot = strrchr(name, '.');
    if (!dot || dot < name + 1) return;
    size_t base_length = (size_t)(dot - (name + 1));
    const char* base = name + 1;
    const char** entries = list_all_files();
    for (int32_t i = 0; entries && entries[i]; i++) {
        double k;
        if (!lod_level_of(entries[i], base, base_length, &k)) continue;
        size_t length = strlen(entries[i]);
        if (length >= 3 && strcmp(entries[i] + length - 3, ".gz") == 0) length -= 3;
        char* lod_name = (char*)xmalloc((uint32_t)(length + 2));
        lod_name[0] = '@';
        memcpy(lod_name + 1, entries[i], length);
        lod_name[length + 1] = 0;
        Model* lod = model_read_file(lod_name);
        mem_free(lod_name);
        if (!lod) continue;
        lod->lod_distance = (float)pow(2.0, k);
        lod->generation = model->generation;
        insert_lod(model, lod);
    }
}

Model* model_choose_lod(Model* model, const float position[3]) {
    float d[3] = {position[0] - camera_position[0], position[1] - camera_position[1],
                  position[2] - camera_position[2]};
    float s = (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) * lod_scale * lod_scale;
    Model* chosen = model;
    for (Model* lod = model->next_lod; lod; lod = lod->next_lod) {
        float distance = lod->lod_distance - lod_bias;
        if (!(distance <= 0.0f || distance * distance <= s)) break;
        chosen = lod;
    }
    return chosen;
}
