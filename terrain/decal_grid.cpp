// The 8 x 8 grid of decal buckets: each bucket keeps, ascending, the indices of the decals
// whose footprint box overlaps it, so a ground texture's composition looks only at the decals
// near it.
#include <math.h>
#include <string.h>

#include "terrain/terrain_internal.h"

// Grows an index list by doubling (to 16 when it has no storage); 0 when it cannot grow, and
// the list keeps its contents.
static int grow_list(GrowableArray* list, int32_t wanted) {
    int32_t capacity = list->capacity > 0 ? list->capacity : 16;
    while (capacity < wanted) {
        if (capacity > (1 << 28)) return 0;
        capacity *= 2;
    }
    if (capacity == list->capacity) return 1;
    void* data = mem_realloc(list->data, (uint32_t)capacity * (uint32_t)sizeof(int32_t));
    if (!data) return 0;
    list->data = data;
    list->capacity = capacity;
    list->element_size = (int32_t)sizeof(int32_t);
    return 1;
}

// Bucket column or row of a coordinate in feet, by floor and clamped to the grid.
static int32_t bucket_of(float feet, float field_size) {
    float k = floorf(feet / field_size * 8.0f);
    if (!(k > 0.0f)) return 0;
    return k > 7.0f ? 7 : (int32_t)k;
}

struct BucketRange {
    int32_t c0, c1, r0, r1;
};

static BucketRange range_of(const Heightfield* hf, float x0, float z0, float x1, float z1) {
    BucketRange range = {bucket_of(x0, hf->field_size), bucket_of(x1, hf->field_size),
                         bucket_of(z0, hf->field_size), bucket_of(z1, hf->field_size)};
    return range;
}

static BucketRange decal_range(const Heightfield* hf, int32_t index) {
    const Decal* decal = (const Decal*)hf->decals.data + index;
    float hx, hz;
    terrain_decal_box(decal, &hx, &hz);
    return range_of(hf, decal->x - hx, decal->z - hz, decal->x + hx, decal->z + hz);
}

void terrain_decal_grid_add(Heightfield* hf, int32_t index) {
    terrain_invalidate_decal_blocks(hf, index);
    BucketRange range = decal_range(hf, index);
    for (int32_t r = range.r0; r <= range.r1; r++) {
        for (int32_t c = range.c0; c <= range.c1; c++) {
            GrowableArray* bucket = &hf->decal_grid[r][c];
            // A bucket that cannot grow goes without this decal.
            if (!grow_list(bucket, bucket->count + 1)) continue;
            int32_t* entries = (int32_t*)bucket->data;
            int32_t at = 0;
            while (at < bucket->count && entries[at] <= index) at++;
            memmove(entries + at + 1, entries + at, (size_t)(bucket->count - at) * sizeof(int32_t));
            entries[at] = index;
            bucket->count++;
        }
    }
}

void terrain_decal_grid_remove(Heightfield* hf, int32_t index) {
    terrain_invalidate_decal_blocks(hf, index);
    BucketRange range = decal_range(hf, index);
    for (int32_t r = range.r0; r <= range.r1; r++) {
        for (int32_t c = range.c0; c <= range.c1; c++) {
            GrowableArray* bucket = &hf->decal_grid[r][c];
            int32_t* entries = (int32_t*)bucket->data;
            for (int32_t at = 0; at < bucket->count; at++) {
                if (entries[at] != index) continue;
                memmove(entries + at, entries + at + 1,
                        (size_t)(bucket->count - at - 1) * sizeof(int32_t));
                bucket->count--;
                break;
            }
        }
    }
}

void terrain_decal_grid_shift(Heightfield* hf, int32_t first, int32_t delta) {
    for (int32_t r = 0; r < 8; r++) {
        for (int32_t c = 0; c < 8; c++) {
            GrowableArray* bucket = &hf->decal_grid[r][c];
            int32_t* entries = (int32_t*)bucket->data;
            for (int32_t at = 0; at < bucket->count; at++)
                if (entries[at] >= first) entries[at] += delta;
        }
    }
}

// Sorted union of a and b into target, which is emptied first; a target that cannot grow takes
// what fits.
static void merge_into(GrowableArray* target, const GrowableArray* a, const GrowableArray* b) {
    target->count = 0;
    int32_t room = a->count + b->count;
    if (!grow_list(target, room)) room = target->capacity;
    const int32_t* pa = (const int32_t*)a->data;
    const int32_t* pb = (const int32_t*)b->data;
    int32_t* out = (int32_t*)target->data;
    int32_t i = 0, j = 0, k = 0;
    while (k < room && (i < a->count || j < b->count)) {
        if (j >= b->count || (i < a->count && pa[i] < pb[j])) {
            out[k++] = pa[i++];
        } else if (i >= a->count || pb[j] < pa[i]) {
            out[k++] = pb[j++];
        } else {
            out[k++] = pa[i++];
            j++;
        }
    }
    target->count = k;
}

const GrowableArray* terrain_decals_in_rect(Heightfield* hf, float x0, float z0, float x1,
                                            float z1) {
    BucketRange range = range_of(hf, x0, z0, x1, z1);
    if (range.r0 == range.r1 && range.c0 == range.c1) return &hf->decal_grid[range.r0][range.c0];
    hf->decal_scratch[0].count = 0;
    hf->decal_scratch[1].count = 0;
    int32_t current = 0;
    for (int32_t r = range.r0; r <= range.r1; r++) {
        for (int32_t c = range.c0; c <= range.c1; c++) {
            merge_into(&hf->decal_scratch[1 - current], &hf->decal_scratch[current],
                       &hf->decal_grid[r][c]);
            current = 1 - current;
        }
    }
    return &hf->decal_scratch[current];
}
