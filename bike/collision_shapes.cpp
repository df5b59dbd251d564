// Collision shape files (".shp") and the shape cache. A file is read once; every later user gets
// a copy of the cached block, so bikes made during a race read no files.
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "bike/bike_internal.h"
#include "core/core.h"

namespace {

// Shapes come with tracks, so the count in a file is not trusted: a shape holds a handful of
// spheres, and no more than this many are read.
constexpr int32_t shape_max_spheres = 4096;

GrowableArray shape_cache;
int shape_cache_created;

size_t shape_block_size(int32_t sphere_count, const char* name) {
    return sizeof(CollisionShape) + sizeof(ShapeSphere) * (size_t)sphere_count + strlen(name) + 1;
}

// Points the header at its own spheres and name; the block must be shape_block_size long.
void shape_link_block(CollisionShape* shape, int32_t sphere_count) {
    shape->sphere_count = sphere_count;
    shape->spheres = (ShapeSphere*)(shape + 1);
    shape->name = (const char*)(shape->spheres + sphere_count);
}

int read_spheres(FileStream* stream, CollisionShape* shape) {
    for (int32_t i = 0; i < shape->sphere_count; i++) {
        ShapeSphere* sphere = &shape->spheres[i];
        for (int axis = 0; axis < 3; axis++)
            if (stream_scanf(stream, "%f", &sphere->centre[axis]) < 1) return 0;
        if (stream_scanf(stream, "%f %f %f %f", &sphere->radius, &sphere->friction, &sphere->spring,
                         &sphere->damping) < 4)
            return 0;
    }
    return 1;
}

CollisionShape* read_shape_file(const char* name) {
    FileStream* stream = stream_open(name, "rb");
    if (!stream) return NULL;
    int32_t count = 0;
    if (stream_scanf(stream, "%d", &count) < 1 || count < 0 || count > shape_max_spheres) {
        stream_close(stream);
        return NULL;
    }
    size_t size = shape_block_size(count, name);
    if (size > UINT32_MAX) {
        stream_close(stream);
        return NULL;
    }
    CollisionShape* shape = (CollisionShape*)xmalloc((uint32_t)size);
    memset(shape, 0, size);
    shape_link_block(shape, count);
    memcpy((char*)shape->name, name, strlen(name) + 1);
    shape->master = NULL;
    if (!read_spheres(stream, shape)) {
        mem_free(shape);
        stream_close(stream);
        return NULL;
    }
    float bound = 0;
    for (int32_t i = 0; i < count; i++) {
        const ShapeSphere* s = &shape->spheres[i];
        float reach = sqrtf(s->centre[0] * s->centre[0] + s->centre[1] * s->centre[1] +
                            s->centre[2] * s->centre[2]) +
                      s->radius;
        if (reach > bound) bound = reach;
    }
    shape->bound_radius = bound;
    stream_close(stream);
    return shape;
}

} // namespace

CollisionShape* shape_load(const char* name) {
    if (!name) return NULL;
    if (!shape_cache_created) {
        array_init(&shape_cache, (int32_t)sizeof(CollisionShape*));
        shape_cache_created = 1;
    }
    CollisionShape** cached = (CollisionShape**)shape_cache.data;
    for (int32_t i = 0; i < shape_cache.count; i++)
        if (strcmp(cached[i]->name, name) == 0) return cached[i];
    CollisionShape* shape = read_shape_file(name);
    if (!shape) return NULL;            // not remembered: the next request tries the file again
    array_append(&shape_cache, &shape); // when the cache cannot grow the shape stays uncached
    return shape;
}

CollisionShape* shape_instantiate(const char* name) {
    CollisionShape* master = shape_load(name);
    if (!master) return NULL;
    size_t size = shape_block_size(master->sphere_count, master->name);
    CollisionShape* shape = (CollisionShape*)xmalloc((uint32_t)size);
    memcpy(shape, master, size);
    shape_link_block(shape, master->sphere_count);
    shape->master = master;
    shape->placed = 0;
    return shape;
}

const char* shape_get_name(const CollisionShape* shape) {
    return shape->name;
}

float shape_get_bound_radius(const CollisionShape* shape) {
    return shape->bound_radius;
}

int shape_get_sphere(const CollisionShape* shape, int32_t index, float centre[3], float* radius) {
    if (index < 0 || index >= shape->sphere_count) return 0;
    // An instance's own centres may hold world coordinates from its last contact test.
    const CollisionShape* body_frame = shape->master ? shape->master : shape;
    for (int axis = 0; axis < 3; axis++) centre[axis] = body_frame->spheres[index].centre[axis];
    *radius = shape->spheres[index].radius;
    return 1;
}

void shape_free_all(void) {
    CollisionShape** cached = (CollisionShape**)shape_cache.data;
    for (int32_t i = 0; i < shape_cache.count; i++) mem_free(cached[i]);
    mem_free(shape_cache.data);
    shape_cache.data = NULL;
    shape_cache.capacity = 0;
    shape_cache.count = 0;
}
