// The order billboards are drawn in: back to front by an integer depth key, sorted with four
// byte passes instead of comparisons, then nudged so that runs of one texture grow wherever
// moving a billboard forward cannot change what covers what.
#include <math.h>
#include <string.h>

#include "render/render_internal.h"

int32_t billboard_depth_key(const float back[3], const float point[3], float extra) {
    // 1/1024 ft steps; the offset keeps every key of a track-sized world positive, so the byte
    // passes order them as numbers.
    float along = vec3_dot(back, point) + extra;
    return (int32_t)floor(1024.0 * (double)along + 16777216.0);
}

void radix_sort_billboard_indices(const void* keys, int32_t stride, int32_t* work, int32_t count) {
    const uint8_t* base = (const uint8_t*)keys;
    int32_t* from = work;
    int32_t* to = work + count;
    for (int pass = 0; pass < 4; pass++) {
        int32_t offsets[256];
        memset(offsets, 0, sizeof offsets);
        int shift = pass * 8;
        for (int32_t i = 0; i < count; i++) {
            int32_t key;
            memcpy(&key, base + (size_t)from[i] * (size_t)stride, sizeof key);
            offsets[((uint32_t)key >> shift) & 255]++;
        }
        int32_t sum = 0;
        for (int b = 0; b < 256; b++) {
            int32_t n = offsets[b];
            offsets[b] = sum;
            sum += n;
        }
        for (int32_t i = 0; i < count; i++) {
            int32_t key;
            memcpy(&key, base + (size_t)from[i] * (size_t)stride, sizeof key);
            to[offsets[((uint32_t)key >> shift) & 255]++] = from[i];
        }
        int32_t* t = from;
        from = to;
        to = t;
    }
    // An even number of passes leaves the result where it started.
    work[count] = -1;
}

static float horizontal_cross(const float a[3], const float c[3]) {
    return a[0] * c[2] - a[2] * c[0];
}

int billboard_spans_overlap(const BillboardSpan* a, const BillboardSpan* b) {
    return horizontal_cross(a->right, b->left) < 0.0f && horizontal_cross(b->right, a->left) < 0.0f;
}

void batch_billboards_by_texture(int32_t* list, int32_t lookahead, BillboardSpanFn span_of,
                                 void* context) {
    if (lookahead <= 1) return;
    for (int32_t v = 0; list[v] != -1; v++) {
        BillboardSpan current;
        span_of(list[v], &current, context);
        int32_t found = -1;
        BillboardSpan match;
        for (int32_t w = 1; w < lookahead; w++) {
            if (list[v + w] == -1) break;
            span_of(list[v + w], &match, context);
            if (match.texture == current.texture) {
                found = w;
                break;
            }
        }
        if (found < 2) continue;
        int clear = 1;
        for (int32_t i = 1; i < found && clear; i++) {
            BillboardSpan between;
            span_of(list[v + i], &between, context);
            if (billboard_spans_overlap(&between, &match)) clear = 0;
        }
        if (!clear) continue;
        int32_t moved = list[v + found];
        memmove(list + v + 2, list + v + 1, (size_t)(found - 1) * sizeof list[0]);
        list[v + 1] = moved;
    }
}
