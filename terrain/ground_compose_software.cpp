// Composing one ground texture on the processor (render path 1): the tiles of the tile map,
// the decals laid over them and the shading multiplied in, built in the terrain's scratch area
// and sent to OpenGL with its mip levels.
#include <math.h>
#include <string.h>

#include "terrain/terrain_internal.h"

int32_t mmx_available = 0;

void detect_mmx(void) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    // The packed spans are written with SSE2, which every processor with them also has.
    if (__builtin_cpu_supports("mmx") && __builtin_cpu_supports("sse2")) mmx_available = 1;
#endif
}

// floor of a texel coordinate (without a library call: composing takes thousands a texture);
// far values only need to stay far.
static int32_t floor_int(float value) {
    if (!(value > -1073741824.0f)) return -1073741824;
    if (!(value < 1073741824.0f)) return 1073741824;
    int32_t t = (int32_t)value;
    return (float)t > value ? t - 1 : t;
}

// trunc of a 16.16 coordinate, kept within the range the spans step through.
static int32_t fixed_16(float value) {
    float f = value * 65536.0f;
    if (!(f > -1073741824.0f)) return -1073741824;
    return f < 1073741824.0f ? (int32_t)f : 1073741824;
}

// The first and last texel of [p0, p1] whose centre lies inside, clipped to 0..q-1; 0 when none.
static int texel_range(float p0, float p1, int32_t q, int32_t* first, int32_t* last) {
    *first = floor_int(p0 - 0.5f) + 1;
    *last = floor_int(p1 - 0.5f);
    if (*first < 0) *first = 0;
    if (*first >= q || *last < 0) return 0;
    if (*last > q - 1) *last = q - 1;
    return *last >= *first;
}

// Where one tile cell of a square lies along one axis, in texels: [p0, p1] and the texels
// first..last whose centres it holds (valid 0 when none).
struct CellSpan {
    float p0, p1;
    int32_t first, last, valid;
};

static CellSpan cell_span(int32_t k, int32_t d, int32_t q) {
    float m = 2.0f / (float)d, fq = (float)q;
    CellSpan span;
    span.p0 = (((float)k * m - 1.0f) + 1.0f) * fq * 0.5f;
    span.p1 = (((float)k * m - 1.0f + m) + 1.0f) * fq * 0.5f;
    span.valid = texel_range(span.p0, span.p1, q, &span.first, &span.last);
    return span;
}

static void compose_tile_cell(Heightfield* hf, int32_t tile, const CellSpan* zs,
                              const CellSpan* xs) {
    const uint8_t* pixels = hf->tile_pixels[tile];
    int32_t q = hf->block_texture_size;
    // The outer sixteenth of a tile picture is never shown.
    int32_t w = hf->tile_width[tile], h = hf->tile_height[tile];
    float sx = (float)w * 0.875f / (xs->p1 - xs->p0), sz = (float)h * 0.875f / (zs->p1 - zs->p0);
    while (w >= 2 && h >= 2 && sx > 1.0f && sz > 1.0f) {
        pixels += (size_t)w * (size_t)h * 4;
        w /= 2, h /= 2;
        sx *= 0.5f, sz *= 0.5f;
    }
    int32_t c0 = xs->first, c1 = xs->last;
    int32_t u0 = fixed_16(((float)c0 + 0.5f - xs->p0) * sx + (float)w * 0.0625f);
    int32_t du = fixed_16(sx);
    for (int32_t r = zs->first; r <= zs->last; r++) {
        int32_t row = (int32_t)(((float)r + 0.5f - zs->p0) * sz + (float)h * 0.0625f);
        row = row < 0 ? 0 : (row > h - 1 ? h - 1 : row);
        const uint8_t* source = pixels + (size_t)row * (size_t)w * 4;
        uint8_t* dest = hf->scratch_pixels + ((size_t)r * (size_t)q + (size_t)c0) * 3;
        uint32_t u = (uint32_t)u0;
        for (int32_t c = c0; c <= c1; c++, dest += 3, u += (uint32_t)du) {
            int32_t x = (int32_t)u >> 16;
            const uint8_t* texel = source + (size_t)(x < 0 ? 0 : (x > w - 1 ? w - 1 : x)) * 4;
            dest[0] = texel[0], dest[1] = texel[1], dest[2] = texel[2];
        }
    }
}

struct Point {
    float x, z;
};

// An edge of the decal's outline, linear in z; one of no height gives its start x.
struct Edge {
    float x, z, slope;
};

static Edge edge_of(Point a, Point b) {
    Edge e = {a.x, a.z, b.z == a.z ? 0.0f : (b.x - a.x) / (b.z - a.z)};
    return e;
}

static float edge_x(const Edge& e, float z) {
    return e.x + (z - e.z) * e.slope;
}

// One decal over the picture of a square with corner (x0, z0) feet and f texels a foot.
static void compose_decal(Heightfield* hf, const Decal* decal, float x0, float z0, float f) {
    // A decal without its picture, or of no size, draws nothing (and would divide by zero).
    if (!decal->pixels || decal->width < 1 || decal->height < 1) return;
    if (decal->size == 0.0f || decal->aspect == 0.0f) return;
    int32_t q = hf->block_texture_size;
    float a = decal->aspect, s = decal->size, sn = decal->sin_angle, cs = decal->cos_angle;
    Point m = {(decal->x - x0) * f, (decal->z - z0) * f};
    Point ax = {a * s * f * cs / 2.0f, -a * s * f * sn / 2.0f};
    Point az = {s * f * sn / 2.0f, s * f * cs / 2.0f};
    Point p0 = {m.x - ax.x - az.x, m.z - ax.z - az.z}, p1 = {m.x - ax.x + az.x, m.z - ax.z + az.z};
    Point p2 = {m.x + ax.x - az.x, m.z + ax.z - az.z}, p3 = {m.x + ax.x + az.x, m.z + ax.z + az.z};
    const uint8_t* pixels = decal->pixels;
    int32_t w = decal->width, h = decal->height;
    float dudx = (float)w * cs / (a * s * f), dvdx = (float)h * sn / (s * f);
    float dudy = -(float)w * sn / (a * s * f), dvdy = (float)h * cs / (s * f);
    while (w >= 2 && h >= 2 &&
           (dudx * dudx + dvdx * dvdx >= 4.0f || dudy * dudy + dvdy * dvdy >= 4.0f)) {
        pixels += (size_t)w * (size_t)h * 4;
        w /= 2, h /= 2;
        dudx *= 0.5f, dvdx *= 0.5f, dudy *= 0.5f, dvdy *= 0.5f;
    }
    Point top, left, bottom, right;
    if (p0.z < p2.z) {
        if (p0.z < p1.z)
            top = p0, left = p1, bottom = p3, right = p2;
        else
            top = p1, left = p3, bottom = p2, right = p0;
    } else {
        if (p3.z <= p2.z)
            top = p3, left = p2, bottom = p0, right = p1;
        else
            top = p2, left = p0, bottom = p1, right = p3;
    }
    int32_t r0, r1;
    if (!texel_range(top.z, bottom.z, q, &r0, &r1)) return;
    int bilinear =
        (dudx * dudx + dvdx * dvdx < 1.0f || dudy * dudy + dvdy * dvdy < 1.0f) && w >= 2 && h >= 2;
    void (*span)(uint8_t*, int32_t, const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t,
                 int32_t);
    if (mmx_available)
        span = bilinear ? mmx_blend_span_bilinear : mmx_blend_span_nearest;
    else
        span = bilinear ? blend_span_bilinear : blend_span_nearest;
    int32_t du = fixed_16(dudx), dv = fixed_16(dvdx);
    Edge top_left = edge_of(top, left), left_bottom = edge_of(left, bottom);
    Edge top_right = edge_of(top, right), right_bottom = edge_of(right, bottom);
    for (int32_t r = r0; r <= r1; r++) {
        float yc = (float)r + 0.5f;
        float lx = yc < left.z ? edge_x(top_left, yc) : edge_x(left_bottom, yc);
        float rx = yc < right.z ? edge_x(top_right, yc) : edge_x(right_bottom, yc);
        int32_t c0, c1;
        if (!texel_range(lx, rx, q, &c0, &c1)) continue;
        float cx = (float)c0 + 0.5f;
        int32_t u = fixed_16((cx - p0.x) * dudx + (yc - p0.z) * dudy);
        int32_t v = fixed_16((cx - p0.x) * dvdx + (yc - p0.z) * dvdy);
        span(hf->scratch_pixels + ((size_t)r * (size_t)q + (size_t)c0) * 3, c1 - c0 + 1, pixels, w,
             h, u, v, du, dv);
    }
}

void terrain_soft_compose_block(Heightfield* hf, int32_t x, int32_t z, int32_t d) {
    int32_t q = hf->block_texture_size;
    memset(hf->scratch_pixels, 0, (size_t)q * (size_t)q * 3);
    int32_t tiles = 1 << hf->log2_tiles;
    // Every row of cells shares the columns' spans: worked out once a square.
    static CellSpan columns[1 << TERRAIN_MAX_LOG2_TILES];
    for (int32_t j = 0; j < d; j++) columns[j] = cell_span(j, d, q);
    for (int32_t i = 0; i < d; i++) {
        CellSpan row = cell_span(i, d, q);
        if (!row.valid) continue;
        const uint8_t* cells = hf->tilemap + (size_t)(z + i) * (size_t)tiles + (size_t)x;
        for (int32_t j = 0; j < d; j++)
            if (columns[j].valid && hf->tile_pixels[cells[j]])
                compose_tile_cell(hf, cells[j], &row, &columns[j]);
    }
    hf->ground_compose_count += d * d;
    if (hf->decals.data) {
        float s = hf->grid_spacing;
        float x0 = (float)(2 * x) * s, z0 = (float)(2 * z) * s;
        float side = (float)(2 * d) * s;
        const GrowableArray* list =
            terrain_decals_in_rect(hf, x0, z0, (float)(2 * (x + d)) * s, (float)(2 * (z + d)) * s);
        hf->ground_compose_count += list->count;
        const Decal* decals = (const Decal*)hf->decals.data;
        float f = (float)q / side;
        for (int32_t k = 0; k < list->count; k++)
            compose_decal(hf, &decals[((const int32_t*)list->data)[k]], x0, z0, f);
    }
    int32_t st = (d << 17) / q;
    int32_t u0 = (2 * x) << 16;
    for (int32_t k = 0; k < q; k++) {
        uint8_t* row = hf->scratch_pixels + (size_t)k * (size_t)q * 3;
        int32_t v = ((2 * z) << 16) + k * st;
        if (mmx_available)
            mmx_modulate_span(row, q, hf->shading, hf->grid_size, u0, v, st);
        else
            modulate_span(row, q, hf->shading, hf->grid_size, u0, v, st);
    }
}

void terrain_soft_next_mip(const uint8_t* level, int32_t side, uint8_t* next) {
    int32_t half = side / 2;
    size_t stride = (size_t)side * 3;
    for (int32_t r = 0; r < half; r++) {
        const uint8_t* top = level + (size_t)(2 * r) * stride;
        for (int32_t c = 0; c < half; c++, next += 3) {
            const uint8_t* p = top + (size_t)(2 * c) * 3;
            for (int k = 0; k < 3; k++)
                next[k] = (uint8_t)((p[k] + p[3 + k] + p[stride + k] + p[stride + 3 + k]) >> 2);
        }
    }
}

void terrain_soft_render_block(Heightfield* hf, TextureId t, int32_t x, int32_t z, int32_t d) {
    terrain_soft_compose_block(hf, x, z, d);
    int32_t q = hf->block_texture_size;
    glBindTexture(GL_TEXTURE_2D, t);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, q, q, GL_RGB, GL_UNSIGNED_BYTE, hf->scratch_pixels);
    if (q > 1 && ground_mipmaps_enabled) {
        uint8_t* level = hf->scratch_pixels;
        for (int32_t side = q, mip = 1; side > 1; side /= 2, mip++) {
            uint8_t* next = level + (size_t)side * (size_t)side * 3;
            terrain_soft_next_mip(level, side, next);
            glTexSubImage2D(GL_TEXTURE_2D, mip, 0, 0, side / 2, side / 2, GL_RGB, GL_UNSIGNED_BYTE,
                            next);
            level = next;
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}
