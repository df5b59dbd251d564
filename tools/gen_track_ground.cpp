// Shaping a default track's ground: rolling land, the course cut into it with its jumps,
// whoops and berms, the tile map (dirt on the course, loam beside it, grass elsewhere) and the
// sun's shadows.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>
#include <vector>

#include "tools/gen_tracks.h"

namespace {

const float SHOULDER = 16.0f;   // feet from the riding surface's edge back to the land
const float BERM_REACH = 8.0f;  // a berm reaches this far past the edge on the outside
const float BED_WINDOW = 40.0f; // the course's bed follows the land averaged over +-40 ft
// The riding area reaches this far past the course's outermost edges; beyond it a bank rises,
// and behind the bank hills climb to the field's edge, so no rider reaches the end of the
// ground and every view ends in a ridge under the sky.
const float AREA_MARGIN = 110.0f;
const float AREA_CORNER = 90.0f; // rounding of the area's corners
const float BANK_HEIGHT = 9.0f;
const float BANK_WIDTH = 16.0f;
const float RIDGE_HEIGHT = 140.0f;

float smooth01(float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return t * t * (3 - 2 * t);
}

// A repeatable hash of a lattice point to 0..1.
float lattice(int32_t i, int32_t j, uint32_t seed) {
    uint32_t h = (uint32_t)i * 0x8da6b343u ^ (uint32_t)j * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return (float)(h & 0xFFFFFF) / 16777215.0f;
}

float value_noise(float x, float z, float cell, uint32_t seed) {
    float fx = x / cell, fz = z / cell;
    int32_t i = (int32_t)floorf(fx), j = (int32_t)floorf(fz);
    float u = smooth01(fx - (float)i), v = smooth01(fz - (float)j);
    float a = lattice(i, j, seed), b = lattice(i + 1, j, seed);
    float c = lattice(i, j + 1, seed), d = lattice(i + 1, j + 1, seed);
    return a + (b - a) * u + (c - a) * v + (a - b - c + d) * u * v;
}

struct Land {
    const TrackLayout* layout;
    float hill_x, hill_z, hill_height, hill_radius;
    float flat_x0, flat_z0, flat_x1, flat_z1; // the start area is kept level
    float relief;                             // 0 for a flat track
    float area_x0, area_z0, area_x1, area_z1; // the riding area inside the bank (rounded box)
    float field;                              // feet across the field
};

// Feet over which the face of a double's landing ramp rises from the gap to its crest.
const float DOUBLE_FACE = 16.0f;

// How far a point lies outside the riding area (0 inside).
float outside_area(const Land& land, float x, float z) {
    float r = AREA_CORNER;
    float ox = fmaxf(fmaxf(land.area_x0 + r - x, x - (land.area_x1 - r)), 0.0f);
    float oz = fmaxf(fmaxf(land.area_z0 + r - z, z - (land.area_z1 - r)), 0.0f);
    return fmaxf(sqrtf(ox * ox + oz * oz) - r, 0.0f);
}

// The bank round the riding area and the hills behind it, rising toward the field's edge with
// an uneven ridge line; nothing inside the area.
float hills_height(const Land& land, float x, float z) {
    float out = outside_area(land, x, z);
    if (out <= 0.0f) return 0.0f;
    float edge = fmaxf(fminf(fminf(x, z), fminf(land.field - x, land.field - z)), 0.0f);
    float t = out / (out + edge);
    float ridge =
        0.7f + 0.6f * value_noise(x, z, 260.0f, 17) + 0.15f * value_noise(x, z, 60.0f, 18);
    return BANK_HEIGHT * smooth01(out / BANK_WIDTH) + RIDGE_HEIGHT * powf(t, 1.6f) * ridge;
}

float land_height(const Land& land, float x, float z) {
    if (land.relief == 0.0f) return 0.0f;
    float dx = x - land.hill_x, dz = z - land.hill_z;
    float hill =
        land.hill_height * expf(-(dx * dx + dz * dz) / (land.hill_radius * land.hill_radius));
    float rolling =
        5.0f * sinf(x / 170.0f) * cosf(z / 230.0f) + 2.5f * sinf((x + 0.6f * z) / 95.0f);
    float rough = 0.35f * value_noise(x, z, 7.0f, 11) + 2.0f * value_noise(x, z, 120.0f, 5);
    // Level ground around the start, easing into the hills over 200 ft.
    float ox = fmaxf(fmaxf(land.flat_x0 - x, x - land.flat_x1), 0.0f);
    float oz = fmaxf(fmaxf(land.flat_z0 - z, z - land.flat_z1), 0.0f);
    float level = smooth01(sqrtf(ox * ox + oz * oz) / 200.0f);
    return land.relief * (level * (hill + rolling) + rough + hills_height(land, x, z));
}

// Height above the bed at the centre of a feature's stretch, a feet into its length.
float feature_height(int32_t feature, float a, float length) {
    switch (feature) {
    case FEATURE_TABLETOP: {
        float h = length > 150.0f ? 7.0f : 6.0f;
        float face = 0.2f * length, land = 0.3f * length;
        if (a < face) return h * powf(a / face, 1.4f);
        if (a < length - land) return h;
        return h * (1.0f - smooth01((a - (length - land)) / land));
    }
    case FEATURE_DOUBLE: {
        float h = DOUBLE_HEIGHT, take = DOUBLE_TAKE_OFF * length, land = DOUBLE_LANDING * length;
        if (a < take) return h * powf(a / take, 1.5f);
        if (a < take + 6.0f) return h * (1.0f - smooth01((a - take) / 6.0f));
        // The landing's face rises over DOUBLE_FACE feet: a rider who comes down in the gap
        // rides up it and on; much steeper, he stays caught between the two ramps.
        float peak = length - land;
        if (a < peak - DOUBLE_FACE) return 0.0f;
        if (a < peak) return (h + 0.5f) * smooth01((a - (peak - DOUBLE_FACE)) / DOUBLE_FACE);
        return (h + 0.5f) * (1.0f - smooth01((a - peak) / land));
    }
    case FEATURE_RHYTHM: {
        float period = length / 5.0f;
        float s = sinf(3.14159265f * fmodf(a, period) / period);
        return 3.2f * s * s;
    }
    case FEATURE_WHOOPS: {
        float s = sinf(3.14159265f * a / 11.0f);
        float fade = smooth01(a / 11.0f) * smooth01((length - a) / 11.0f);
        return 1.4f * s * s * fade;
    }
    default:
        return 0.0f;
    }
}

// The bank on the outside of a turn, by how far past the centre line the sample lies.
float berm_height(const TrackPoint& p, float outside) {
    if (p.feature != FEATURE_TURN || p.curvature == 0.0f || outside <= 0.0f) return 0.0f;
    float radius = 1.0f / fabsf(p.curvature);
    float top = fminf(fmaxf(4.5f * 60.0f / radius, 2.0f), 5.5f);
    // Ease the berm in and out over the turn's first and last 15 ft.
    float ends =
        smooth01(p.feature_at / 15.0f) * smooth01((p.feature_length - p.feature_at) / 15.0f);
    float half = 0.5f * p.width;
    return top * ends * smooth01((outside - 0.25f * half) / (0.75f * half + BERM_REACH));
}

// Per line, the land under each point averaged along the line.
float* line_beds(const Land& land, const TrackLine* line) {
    float* raw = (float*)malloc((size_t)line->count * sizeof(float));
    float* bed = (float*)malloc((size_t)line->count * sizeof(float));
    for (int32_t k = 0; k < line->count; k++)
        raw[k] = land_height(land, line->points[k].x, line->points[k].z);
    int32_t reach = (int32_t)(BED_WINDOW / 2.0f);
    for (int32_t k = 0; k < line->count; k++) {
        double sum = 0;
        int32_t used = 0;
        for (int32_t d = -reach; d <= reach; d++) {
            int32_t m = k + d;
            if (line->closed)
                m = (m % line->count + line->count) % line->count;
            else if (m < 0 || m >= line->count)
                continue;
            sum += raw[m];
            used++;
        }
        bed[k] = (float)(sum / used);
    }
    free(raw);
    return bed;
}

// The course point nearest each sample, over both lines.
struct Nearest {
    float distance;
    float lateral; // signed, positive on the side the line turns toward with +curvature
    float along;   // signed, from the point along its heading
    const TrackPoint* point;
    float bed; // the bed interpolated to the foot of the sample on the line
};

void find_nearest(const Heightfield* hf, const TrackLine* line, const float* beds,
                  Nearest* nearest) {
    float s = hf->grid_spacing;
    int32_t g = hf->grid_size;
    for (int32_t k = 0; k < line->count; k++) {
        const TrackPoint* p = &line->points[k];
        float reach = 0.5f * p->width + SHOULDER + BERM_REACH + 2.0f;
        int32_t i0 = (int32_t)floorf((p->x - reach) / s), i1 = (int32_t)ceilf((p->x + reach) / s);
        int32_t j0 = (int32_t)floorf((p->z - reach) / s), j1 = (int32_t)ceilf((p->z + reach) / s);
        float tx = cosf(p->heading), tz = sinf(p->heading);
        for (int32_t j = j0 < 0 ? 0 : j0; j <= j1 && j < g; j++) {
            for (int32_t i = i0 < 0 ? 0 : i0; i <= i1 && i < g; i++) {
                float dx = (float)i * s - p->x, dz = (float)j * s - p->z;
                float d = sqrtf(dx * dx + dz * dz);
                Nearest* n = &nearest[(size_t)j * g + i];
                if (d >= n->distance || d > reach) continue;
                n->distance = d;
                n->lateral = -dx * tz + dz * tx;
                n->along = dx * tx + dz * tz;
                n->point = p;
                // Between this point's bed and its neighbour's, so the course has no steps.
                int32_t m = n->along >= 0 ? k + 1 : k - 1;
                if (line->closed) m = (m + line->count) % line->count;
                m = m < 0 ? 0 : (m >= line->count ? line->count - 1 : m);
                float gap = fabsf(line->points[m].along - p->along);
                float t = gap > 0 && gap < 4.0f ? fabsf(n->along) / gap : 0.0f;
                n->bed = beds[k] + (beds[m] - beds[k]) * t;
            }
        }
    }
}

// Height of the course surface at a sample and how much of it shows (1 on the course, 0 on
// the land beyond the shoulder).
float course_height(const Nearest& n, float* weight) {
    const TrackPoint& p = *n.point;
    float outside = p.curvature > 0 ? -n.lateral : (p.curvature < 0 ? n.lateral : 0.0f);
    float berm = berm_height(p, outside);
    float half = 0.5f * p.width + (berm > 0.0f ? BERM_REACH : 0.0f);
    float off = fabsf(n.lateral);
    *weight = off <= half ? 1.0f : 1.0f - smooth01((off - half) / SHOULDER);
    float at = p.feature_at + n.along;
    at = at < 0 ? 0 : (at > p.feature_length ? p.feature_length : at);
    return n.bed + feature_height(p.feature, at, p.feature_length) + berm;
}

void make_land(const TrackLayout* t, Land* land) {
    memset(land, 0, sizeof *land);
    land->layout = t;
    land->relief = strcmp(t->folder, "flattest") == 0 ? 0.0f : 1.0f;
    // The hill rises beside the second tabletop, which climbs it.
    int32_t tabletops = 0;
    for (int32_t k = 0; k < t->lap_line.count; k++) {
        const TrackPoint& p = t->lap_line.points[k];
        if (p.feature == FEATURE_TABLETOP && p.feature_at == 0.0f && ++tabletops == 2) {
            land->hill_x = p.x - 120.0f;
            land->hill_z = p.z - 60.0f;
        }
    }
    land->hill_height = 28.0f;
    land->hill_radius = 240.0f;
    land->field = (float)(2 << t->log2_tiles) * t->grid_spacing;
    land->area_x0 = land->area_z0 = 1e30f;
    land->area_x1 = land->area_z1 = -1e30f;
    for (const TrackLine* line : {&t->lap_line, &t->start_line})
        for (int32_t k = 0; k < line->count; k++) {
            const TrackPoint& p = line->points[k];
            float reach = 0.5f * p.width + AREA_MARGIN;
            land->area_x0 = fminf(land->area_x0, p.x - reach);
            land->area_x1 = fmaxf(land->area_x1, p.x + reach);
            land->area_z0 = fminf(land->area_z0, p.z - reach);
            land->area_z1 = fmaxf(land->area_z1, p.z + reach);
        }
    land->flat_x0 = land->flat_z0 = 1e30f;
    land->flat_x1 = land->flat_z1 = -1e30f;
    for (int32_t k = 0; k < t->start_line.count; k++) {
        const TrackPoint& p = t->start_line.points[k];
        land->flat_x0 = fminf(land->flat_x0, p.x - 60.0f);
        land->flat_x1 = fmaxf(land->flat_x1, p.x + 60.0f);
        land->flat_z0 = fminf(land->flat_z0, p.z - 60.0f);
        land->flat_z1 = fmaxf(land->flat_z1, p.z + 60.0f);
    }
}

} // namespace

void gen_shape_ground(Heightfield* hf, const TrackLayout* t) {
    Land land;
    make_land(t, &land);
    int32_t g = hf->grid_size;
    size_t samples = (size_t)g * (size_t)g;
    Nearest* nearest = (Nearest*)malloc(samples * sizeof(Nearest));
    for (size_t k = 0; k < samples; k++) nearest[k] = Nearest{1e30f, 0.0f, 0.0f, NULL, 0.0f};
    const TrackLine* lines[2] = {&t->lap_line, &t->start_line};
    for (const TrackLine* line : lines) {
        float* beds = line_beds(land, line);
        find_nearest(hf, line, beds, nearest);
        free(beds);
    }
    float s = hf->grid_spacing;
    for (int32_t j = 0; j < g; j++) {
        for (int32_t i = 0; i < g; i++) {
            size_t k = (size_t)j * g + i;
            float h = land_height(land, (float)i * s, (float)j * s);
            if (nearest[k].point) {
                float weight;
                float course = course_height(nearest[k], &weight);
                h += (course - h) * weight;
            }
            hf->heights[k] = h;
        }
    }
    // Each tile corner takes the material of its sample; a tile whose corners differ is the
    // transition between them, so material edges run smoothly across the tiles instead of
    // stepping along them. Dirt meets grass through loam: a grass corner of a tile that also
    // has dirt turns to loam, so no tile holds more than two neighbouring materials.
    std::vector<uint8_t> corner_material(samples);
    for (int32_t j = 0; j < g; j += 2)
        for (int32_t i = 0; i < g; i += 2) {
            const Nearest& n = nearest[(size_t)j * g + i];
            uint8_t m = TILE_GRASS;
            if (n.point) {
                float weight;
                course_height(n, &weight);
                float off = fabsf(n.lateral) - 0.5f * n.point->width;
                m = weight >= 1.0f ? TILE_DIRT : (off <= SHOULDER + 4.0f ? TILE_LOAM : TILE_GRASS);
            }
            corner_material[(size_t)j * g + i] = m;
        }
    int32_t tiles = 1 << hf->log2_tiles;
    // The corners of tile (u, v) in the order of their bits: (+x, +z), (-x, +z), (+x, -z),
    // (-x, -z).
    auto corner_index = [&](int32_t u, int32_t v, int32_t c) {
        int32_t i = 2 * u + ((c == 0 || c == 2) ? 2 : 0), j = 2 * v + (c < 2 ? 2 : 0);
        return (size_t)j * g + i;
    };
    std::vector<uint8_t> to_loam(samples, 0);
    for (int32_t v = 0; v < tiles; v++)
        for (int32_t u = 0; u < tiles; u++) {
            int dirt = 0;
            for (int32_t c = 0; c < 4; c++)
                dirt |= corner_material[corner_index(u, v, c)] == TILE_DIRT;
            if (!dirt) continue;
            for (int32_t c = 0; c < 4; c++)
                if (corner_material[corner_index(u, v, c)] == TILE_GRASS)
                    to_loam[corner_index(u, v, c)] = 1;
        }
    for (size_t k = 0; k < samples; k++)
        if (to_loam[k]) corner_material[k] = TILE_LOAM;
    for (int32_t v = 0; v < tiles; v++) {
        for (int32_t u = 0; u < tiles; u++) {
            int32_t lowest = TILE_GRASS, highest = TILE_DIRT;
            for (int32_t c = 0; c < 4; c++) {
                int32_t m = corner_material[corner_index(u, v, c)];
                lowest = m < lowest ? m : lowest;
                highest = m > highest ? m : highest;
            }
            uint8_t tile = (uint8_t)lowest;
            if (lowest != highest) {
                // Loam with dirt corners, or grass with loam corners.
                int32_t mask = 0;
                for (int32_t c = 0; c < 4; c++)
                    if (corner_material[corner_index(u, v, c)] == lowest) mask |= 1 << c;
                tile =
                    (uint8_t)((lowest == TILE_DIRT ? TILE_LOAM_DIRT : TILE_GRASS_LOAM) + mask - 1);
            }
            hf->tilemap[v * tiles + u] = tile;
        }
    }
    free(nearest);
    hf->min_height = hf->max_height = hf->heights[0];
    for (size_t k = 0; k < samples; k++) {
        hf->min_height = fminf(hf->min_height, hf->heights[k]);
        hf->max_height = fmaxf(hf->max_height, hf->heights[k]);
    }
}

void gen_cast_shadows(Heightfield* hf, const float sun[3], uint8_t* light) {
    int32_t g = hf->grid_size;
    float s = hf->grid_spacing;
    float horizontal = sqrtf(sun[0] * sun[0] + sun[2] * sun[2]);
    size_t samples = (size_t)g * (size_t)g;
    uint8_t* hard = (uint8_t*)malloc(samples);
    for (int32_t j = 0; j < g; j++) {
        for (int32_t i = 0; i < g; i++) {
            float x = (float)i * s, z = (float)j * s;
            float y = hf->heights[(size_t)j * g + i] + 0.05f;
            int lit = 1;
            // March toward the sun one sample apart until the ray clears the highest ground.
            float step = s / (horizontal > 0 ? horizontal : 1.0f);
            for (float d = step; lit && horizontal > 0; d += step) {
                float px = x + sun[0] * d, pz = z + sun[2] * d, py = y + sun[1] * d;
                if (py > hf->max_height || px < 0 || pz < 0 || px > hf->field_size ||
                    pz > hf->field_size)
                    break;
                if (terrain_height_at(hf, px, pz) > py) lit = 0;
            }
            hard[(size_t)j * g + i] = lit ? 255 : 96;
        }
    }
    // A soft edge: the mean of each 3 x 3 neighbourhood.
    for (int32_t j = 0; j < g; j++) {
        for (int32_t i = 0; i < g; i++) {
            int32_t sum = 0, count = 0;
            for (int32_t dj = -1; dj <= 1; dj++) {
                for (int32_t di = -1; di <= 1; di++) {
                    int32_t a = i + di, b = j + dj;
                    if (a < 0 || b < 0 || a >= g || b >= g) continue;
                    sum += hard[(size_t)b * g + a];
                    count++;
                }
            }
            light[(size_t)j * g + i] = (uint8_t)(sum / count);
        }
    }
    free(hard);
}
