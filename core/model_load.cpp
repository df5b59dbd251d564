// The model cache: models are loaded once by name, stamped with the generation of the track
// that last used them, and purged by generation after a track load.
#include <GL/gl.h>
#include <strings.h>

#include "core/core_internal.h"

int32_t model_generation;
int32_t model_vertices_drawn;
int32_t model_triangles_drawn;
float camera_position[3];
float lod_bias = 0.0f;
float lod_scale = 1.0f;
int32_t no_vertex_arrays;
int32_t reflections = 1;
int32_t shaders_in_use;

// Base models in load order; LOD models hang off their base model.
static GrowableArray model_cache;

static Model* cache_entry(int32_t index) {
    return ((Model**)model_cache.data)[index];
}

Model* model_load(const char* name) {
    if (!model_cache.data) array_init(&model_cache, sizeof(Model*));
    for (int32_t i = 0; i < model_cache.count; i++) {
        Model* model = cache_entry(i);
        if (strcmp(model->name, name) == 0) {
            model->generation = model_generation;
            return model;
        }
        if (strcasecmp(model->name, name) == 0) {
            console_printf("Warning: case mismatch on '%.900s'", name);
            model->generation = model_generation;
            return model;
        }
    }
    Model* model = model_read_file(name);
    if (!model) return NULL;
    model->lod_distance = 0.0f;
    model->next_lod = NULL;
    model->generation = model_generation;
    // When the cache cannot grow the model is still usable, only uncached.
    array_append(&model_cache, &model);
    model_attach_lods(model, name);
    return model;
}

void model_free_parts(Model* part) {
    while (part) {
        Model* next = part->next_part;
        if (part->display_list) glDeleteLists(part->display_list, 1);
        mem_free(part);
        part = next;
    }
}

void model_free(Model* model) {
    for (Model* lod = model->next_lod; lod;) {
        Model* next = lod->next_lod;
        model_free_parts(lod);
        lod = next;
    }
    model_free_parts(model);
}

void model_purge(int all) {
    for (int32_t i = model_cache.count - 1; i >= 0; i--) {
        Model* model = cache_entry(i);
        if (!all && (model->generation == 0 || model->generation == model_generation)) continue;
        if (debug_level > 0) console_printf("deleting model %.900s", model->name);
        model_free(model);
        array_remove(&model_cache, i);
    }
    if (all) array_free(&model_cache);
}

const char* model_name(const Model* model) {
    return model->name;
}

int model_is_reflective(const Model* model) {
    return reflections && model->reflective;
}
