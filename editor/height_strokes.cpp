// The height strokes: Raise, Lower, Smooth, Smudge and the gradient paints move each sample
// under the brush relative to its reference height, never beyond the brush's target, so that
// painting over one place within a stroke does not pile up; Snap flattens one coarse cell.
#include <math.h>

#include "editor/editor_internal.h"

// Computes, for every sample in reach of the brush, a target height from the reference heights and
// the current mode, blends towards it by distance from the stroke, and stores the result only if
// it lies further from the reference than the live height does. The reference stays as it is
// during these passes; editor_commit renews it, which makes the next stroke start afresh. A held
// button calls a pass every tick, but the tick counter lets only some of them work. Snap shares
// the counter and the storing step but ignores the reference.
enum { STROKE_CADENCE = 32, SNAP_CADENCE = 16, SMOOTH_MAX_RADIUS = 1024 };

// The disc mean of the reference heights, carried along a row from one sample to the next.
struct DiscMean {
    int32_t radius;
    // Indexed by the row's distance from the centre, 0 to radius - 1, so the radius may not exceed
    // the array's size.
    int32_t half_width[SMOOTH_MAX_RADIUS];
    int32_t last_x, last_z; // the sample whose mean was computed last; last_z -1 none
    double sum;
    int32_t count;
};

static int32_t clamp_index(int32_t v, int32_t g) {
    return v < 0 ? 0 : v >= g ? g - 1 : v;
}

// Positions outside the grid read the nearest border sample.
static float reference_at(int32_t x, int32_t z) {
    int32_t g = editor.heightfield->grid_size;
    return editor.reference_heights[(size_t)clamp_index(z, g) * g + clamp_index(x, g)];
}

// Amounts below 2 give radius 1, which is a single row of three samples. Radius 2 has half widths
// 2 and 1, so rows of 3, 5 and 3 samples, 11 in all.
static void disc_start(DiscMean* disc, float amount) {
    float r = truncf(amount);
    disc->radius = r < 1.0f                       ? 1
                   : r > (float)SMOOTH_MAX_RADIUS ? (int32_t)SMOOTH_MAX_RADIUS
                                                  : (int32_t)r;
    int32_t radius = disc->radius;
    for (int32_t k = 0; k < radius; k++)
        disc->half_width[k] = (int32_t)floor(sqrt((double)radius * radius - (double)k * k));
    // The disc is kept between passes, so the old sum has to be ruled out before a new pass
    // begins.
    disc->last_z = -1;
}

static float disc_mean(DiscMean* disc, int32_t ix, int32_t iz) {
    int32_t r = disc->radius;
    // Holds only for the direct right-hand neighbour of the last sample. After a skipped sample or
    // at a new row the whole disc is summed again. The count needs no update when sliding, since
    // positions off the grid are clamped rather than left out.
    if (disc->last_z == iz && disc->last_x == ix - 1) {
        // Each row loses its column left of the disc and gains the one at its right edge.
        for (int32_t j = -(r - 1); j <= r - 1; j++) {
            int32_t h = disc->half_width[j < 0 ? -j : j];
            disc->sum -= reference_at(ix - h - 1, iz + j);
            disc->sum += reference_at(ix + h, iz + j);
        }
    } else {
        disc->sum = 0.0;
        disc->count = 0;
        for (int32_t j = -(r - 1); j <= r - 1; j++) {
            int32_t h = disc->half_width[j < 0 ? -j : j];
            for (int32_t i = ix - h; i <= ix + h; i++) {
                disc->sum += reference_at(i, iz + j);
                disc->count++;
            }
        }
    }
    disc->last_x = ix;
    disc->last_z = iz;
    return (float)(disc->sum / disc->count);
}

// The mean reference height trailing behind (x, z) along e for amount sample spacings.
static float trail_mean(float x, float z, float ex, float ez, float amount) {
    const Heightfield* hf = editor.heightfield;
    float s = hf->grid_spacing;
    float sum = 0.0f;
    int32_t count = 0;
    // Steps by half a sample spacing: an amount of 4 takes 8 readings, from 0 to 3.5 spacings.
    for (float t = 0.0f; t < amount * s; t += s / 2.0f) {
        sum += editor_lod_height_at_pos(hf, hf->log2_tiles, x + ex * t, z + ez * t);
        count++;
    }
    return count ? sum / (float)count : reference_at((int32_t)(x / s), (int32_t)(z / s));
}

// Relies on the gradient paint modes standing next to each other in the enum.
static int is_gradient_mode(EditorMode mode) {
    return mode >= MODE_GRADIENT_LINEAR_PAINT && mode <= MODE_GRADIENT_RADIAL_ADD;
}

// A locked field drops the write without notice. The height limits only ever widen here; lowering
// a peak does not bring max_height down.
static void store_height(Heightfield* hf, size_t index, float v) {
    if (hf->edit_lock) return;
    hf->modified = 3;
    if (v > hf->max_height) hf->max_height = v;
    if (v < hf->min_height) hf->min_height = v;
    hf->heights[index] = v;
}

static void finish_pass(int32_t x0, int32_t z0, int32_t x1, int32_t z1) {
    Heightfield* hf = editor.heightfield;
    // Without this mark editor_commit would return early, leaving the edit out of the undo ring
    // and the reference.
    editor.dirty = 1;
    editor.status = "Update needed!";
    terrain_update_shading(hf, x0, z0, x1, z1);
    hf->height_revision++;
}

// Gives the height a sample would reach at full brush weight. The Add modes put the profile on top
// of the reference r, while the Paint modes replace it. The default case serves radial Add.
static float stroke_target(EditorMode mode, DiscMean* disc, int32_t ix, int32_t iz, float x,
                           float z, float r, float amount, float ex, float ez) {
    switch (mode) {
    case MODE_RAISE:
        return r + amount;
    case MODE_LOWER:
        return r - amount;
    case MODE_SMOOTH:
        return disc_mean(disc, ix, iz);
    case MODE_SMUDGE:
        return trail_mean(x, z, ex, ez, amount);
    case MODE_GRADIENT_LINEAR_PAINT:
        return editor_gradient_linear_height(x, z);
    case MODE_GRADIENT_LINEAR_ADD:
        return editor_gradient_linear_height(x, z) + r;
    case MODE_GRADIENT_RADIAL_PAINT:
        return editor_gradient_radial_height(x, z);
    default:
        return editor_gradient_radial_height(x, z) + r;
    }
}

void editor_brush_pass(void) {
    int32_t ticks = editor.stroke_ticks++;
    // The count is taken before the increment, so a stroke acts on its first tick, then on ticks
    // 32, 64 and so on.
    if (ticks % STROKE_CADENCE != 0) return;
    Heightfield* hf = editor.heightfield;
    EditorMode mode = editor.mode;
    float px, pz;
    editor_mouse_world(&px, &pz);
    float ex = 0.0f, ez = 0.0f;
    if (mode == MODE_SMUDGE) {
        // The anchor trails one world unit behind the mouse; holding still does nothing.
        float dx = editor.smudge_anchor_x - px, dz = editor.smudge_anchor_z - pz;
        float length2 = dx * dx + dz * dz;
        if (length2 < 1.0f) return;
        float length = sqrtf(length2);
        // This direction points from the mouse back to the anchor. With the anchor at (0, 0) and
        // the mouse at (5, 0) it is (-1, 0), and the anchor moves to (4, 0).
        ex = dx / length;
        ez = dz / length;
        editor.smudge_anchor_x = px + ex;
        editor.smudge_anchor_z = pz + ez;
    }
    float ax = px, az = pz;
    // A lock_x of 0 or more is the mouse position of the previous pass. Painting the whole segment
    // from there to the mouse leaves no gaps when the mouse moves fast.
    if (editor.lock_x >= 0.0f) {
        ax = editor.lock_x;
        az = editor.lock_z;
    }
    editor.lock_x = px;
    editor.lock_z = pz;

    float u = editor_units_per_pixel();
    float outer = (float)editor_panel.radius.value * u;
    float inner = (float)(editor_panel.radius.value * editor_panel.focus.value) * u;
    // Strength is an exponent: 3 gives 8 and -1 gives 0.5.
    float amount = powf(2.0f, (float)editor_panel.strength.value);
    int32_t submode = editor_panel.submode.selected;
    float s = hf->grid_spacing;
    int32_t g = hf->grid_size;
    // The rectangle encloses the segment widened by the outer radius and is clamped to the grid.
    int32_t x0 = clamp_index((int32_t)floorf((fminf(ax, px) - outer) / s), g);
    int32_t x1 = clamp_index((int32_t)ceilf((fmaxf(ax, px) + outer) / s), g);
    int32_t z0 = clamp_index((int32_t)floorf((fminf(az, pz) - outer) / s), g);
    int32_t z1 = clamp_index((int32_t)ceilf((fmaxf(az, pz) + outer) / s), g);

    static DiscMean disc;
    if (mode == MODE_SMOOTH) disc_start(&disc, amount);
    float fraction = amount < 0.0f ? 0.0f : amount > 1.0f ? 1.0f : amount;
    for (int32_t iz = z0; iz <= z1; iz++) {
        for (int32_t ix = x0; ix <= x1; ix++) {
            float x = (float)ix * s, z = (float)iz * s;
            float dist = editor_distance_to_segment(x, z, ax, az, px, pz);
            if (dist >= outer) continue;
            float weight = 1.0f;
            // Samples at or beyond outer were skipped, so reaching this branch means inner is less
            // than outer and the division is sound. The weight falls smoothly from 1 at inner
            // through 0.5 halfway to 0 at outer.
            if (dist >= inner) {
                float t = (dist - inner) / (outer - inner);
                weight = 1.0f - 3.0f * t * t + 2.0f * t * t * t;
            }
            size_t index = (size_t)iz * g + ix;
            float r = editor.reference_heights[index];
            float c = hf->heights[index];
            float target = stroke_target(mode, &disc, ix, iz, x, z, r, amount, ex, ez);
            float n = r + weight * (target - r);
            // Keeps the larger change. With reference 10 and live height 14, a new value of 12 is
            // skipped and 16 is taken.
            if (fabsf(n - r) <= fabsf(c - r)) continue;
            float v = n;
            if (is_gradient_mode(mode)) {
                // Below Strength 0 each pass covers only that fraction of the change.
                float d = fraction * (n - r);
                // Moves on from the live height but stops at n. With reference 0, n 8 and fraction
                // 0.25, successive passes give 2, 4, 6 and 8.
                v = d >= 0.0f ? fminf(n, c + d) : fmaxf(n, c + d);
            }
            // The limit is the reference, not the live height.
            if (submode == SUBMODE_RAISE_ONLY) v = fmaxf(v, r);
            if (submode == SUBMODE_LOWER_ONLY) v = fminf(v, r);
            store_height(hf, index, v);
        }
    }
    finish_pass(x0, z0, x1, z1);
}

void editor_snap_pass(void) {
    int32_t ticks = editor.stroke_ticks++;
    if (ticks % SNAP_CADENCE != 0) return;
    Heightfield* hf = editor.heightfield;
    float amount = powf(2.0f, (float)editor_panel.strength.value);
    float s = hf->grid_spacing;
    // Finds the smallest power-of-two cell at least amount wide. Spacing 1 and Strength 3 give c 3
    // and a width of 8 samples.
    int32_t c = 0;
    while (c < 24 && s * (float)(1 << c) < amount) c++;
    int32_t width = 1 << c;
    float px, pz;
    editor_mouse_world(&px, &pz);
    int32_t g = hf->grid_size;
    // Clearing the low bits rounds down to a multiple of the width, which works because the width
    // is a power of two: sample 13 with width 8 gives the cell from 8 to 16.
    int32_t x0 = clamp_index((int32_t)floorf(px / s) & ~(width - 1), g);
    int32_t z0 = clamp_index((int32_t)floorf(pz / s) & ~(width - 1), g);
    int32_t x1 = clamp_index(x0 + width, g);
    int32_t z1 = clamp_index(z0 + width, g);
    // Each doubling of the cell's width goes one level coarser.
    int32_t level = hf->log2_tiles - c;
    // Both ends are included, so the border samples shared with neighbouring cells are written
    // too.
    for (int32_t z = z0; z <= z1; z++)
        for (int32_t x = x0; x <= x1; x++)
            store_height(hf, (size_t)z * g + x, editor_lod_height_at_cell(hf, level, x, z));
    finish_pass(x0 - 1, z0 - 1, x1 + 1, z1 + 1);
}
