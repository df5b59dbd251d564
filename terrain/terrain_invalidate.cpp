// Staling the ground textures over a changed rectangle of height samples: on the software path
// the base blocks and detail slots take the frame stamp, on the GL paths the shading pieces over
// it are marked for upload (their textures go stale when the piece is sent).
#include "terrain/terrain_internal.h"

int32_t first_detail_level = 0;

static int32_t clamp_int(int32_t k, int32_t low, int32_t high) {
    return k < low ? low : (k > high ? high : k);
}

static void stale(int32_t* stamp, int32_t frame) {
    if (*stamp == 0) *stamp = frame;
}

static void stale_software(Heightfield* hf, int32_t x0, int32_t z0, int32_t x1, int32_t z1) {
    int32_t n = hf->log2_tiles;
    if (hf->block_stamps) {
        int32_t last = (1 << (n - 6)) - 1;
        for (int32_t r = clamp_int(z0 >> 7, 0, last); r <= clamp_int(z1 >> 7, 0, last); r++)
            for (int32_t c = clamp_int(x0 >> 7, 0, last); c <= clamp_int(x1 >> 7, 0, last); c++)
                stale(&hf->block_stamps[r * (last + 1) + c], hf->frame_count);
    }
    for (int32_t level = first_detail_level; level < TERRAIN_DETAIL_LEVELS; level++) {
        int32_t top = (1 << (n - level)) - 4;
        int32_t ox = clamp_int(((hf->viewer_cell_x - (1 << level)) >> (level + 1)) - 1, 0, top);
        int32_t oz = clamp_int(((hf->viewer_cell_z - (1 << level)) >> (level + 1)) - 1, 0, top);
        for (int32_t r = 0; r < 4; r++) {
            int32_t start_z = (oz + r) << (level + 1);
            int32_t end_z = (oz + r + 1) << (level + 1);
            if (z1 < start_z || end_z < z0) continue;
            for (int32_t c = 0; c < 4; c++) {
                int32_t start_x = (ox + c) << (level + 1);
                int32_t end_x = (ox + c + 1) << (level + 1);
                if (x1 < start_x || end_x < x0) continue;
                stale(&hf->detail_stamps[level][r][c], hf->frame_count);
            }
        }
    }
}

void terrain_invalidate_rect(Heightfield* hf, int32_t x0, int32_t z0, int32_t x1, int32_t z1) {
    if (hf->grid_size == 0) return;
    int32_t last = hf->grid_size - 1;
    x0 = clamp_int(x0, 0, last);
    z0 = clamp_int(z0, 0, last);
    x1 = clamp_int(x1, 0, last);
    z1 = clamp_int(z1, 0, last);
    if (hf->render_path == 1) {
        stale_software(hf, x0, z0, x1, z1);
    } else if (hf->render_path >= 2 && hf->shading_piece_dirty) {
        // A headless terrain (path 0) has no ground textures to stale.
        int32_t top = hf->shading_pieces - 1;
        for (int32_t r = clamp_int(z0 / 384, 0, top); r <= clamp_int(z1 / 384, 0, top); r++) {
            for (int32_t c = clamp_int(x0 / 384, 0, top); c <= clamp_int(x1 / 384, 0, top); c++) {
                int32_t bit = r * hf->shading_pieces + c;
                hf->shading_piece_dirty[bit >> 3] |= (uint8_t)(1 << (bit & 7));
            }
        }
    }
}
