// Staling the ground textures over a changed rectangle of height samples: on the software path
// the base blocks and detail slots take the frame stamp, on the GL paths the shading pieces over
// it are marked for upload (their textures go stale when the piece is sent).
#include "terrain/terrain_internal.h"

int32_t first_detail_level = 0;

static int32_t clamp_int(int32_t k, int32_t low, int32_t high) {
    return k < low ? low : (k > high ? high : k);
}

void terrain_invalidate_rect(Heightfield* hf, int32_t x0, int32_t z0, int32_t x1, int32_t z1) {
    if (hf->grid_size == 0) return;
    int32_t last = hf->grid_size - 1;
    x0 = clamp_int(x0, 0, last);
    z0 = clamp_int(z0, 0, last);
    x1 = clamp_int(x1, 0, last);
    z1 = clamp_int(z1, 0, last);
    if (hf->render_path == 1) {
        terrain_stale_cells(hf, x0, z0, x1, z1);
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
