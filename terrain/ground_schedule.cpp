// Which ground texture is composed when: every base block never drawn, then at most one more
// texture a frame: the first detail slot that shows the wrong area since its level moved with
// the viewer, else the texture that has been stale the longest.
#include <string.h>

#include "terrain/terrain_internal.h"

// Keeps the composed ground textures in step with the viewer and with changed terrain. Stamps
// carry the shared state: 0 means up to date, a positive value is the frame in which a texture
// first went stale, and -1 marks a block never drawn, while detail_state 0 forces a detail slot to
// be drawn whatever its stamp. terrain_stale_cells sets stamps, and terrain_update_textures clears
// them as it draws. An update notes the old window origins, refreshes the viewer cell, moves the
// slots to match, and then draws through ground_compositor.
int32_t ground_mipmaps_enabled = 1;
// -1 means undecided; the first update that has a renderer string settles it as 0 or 1.
int32_t ati_workaround = -1;
const GroundCompositor* ground_compositor = &ground_real_compositor;

static int32_t clamp_int(int32_t k, int32_t low, int32_t high) {
    return k < low ? low : (k > high ? high : k);
}

// The first stamp is kept, so a texture that changes again while waiting doesn't lose its place in
// the queue; -1 survives too.
static void stale(int32_t* stamp, int32_t frame) {
    if (*stamp == 0) *stamp = frame;
}

static int32_t first_level(void) {
    return first_detail_level > 0 ? first_detail_level : 0;
}

// Origin of detail level's window for the viewer cell; -1 when the level has no window.
static void level_origin(const Heightfield* hf, int32_t level, int32_t cell_x, int32_t cell_z,
                         int32_t* ox, int32_t* oz) {
    // A slot of a level is 2^(level + 1) cells wide. With log2_tiles 8, level 2 has 64 units of 8
    // cells, and viewer cell 100 gives origin ((100 - 4) >> 3) - 1 = 11, a window over cells 88 to
    // 120.
    int32_t units = 1 << (hf->log2_tiles - level);
    *ox = terrain_window_origin(cell_x, level, units);
    *oz = terrain_window_origin(cell_z, level, units);
}

// Coordinates are grid cells. The windows are those of the stored viewer cell, which match the
// slots until the next update moves both.
void terrain_stale_cells(Heightfield* hf, int32_t x0, int32_t z0, int32_t x1, int32_t z1) {
    int32_t n = hf->log2_tiles;
    if (hf->block_stamps && n >= 6) {
        // Blocks are 128 cells wide, so cells 384 to 768 touch blocks 3 to 6; clamping keeps the
        // indices inside the array for rectangles that pass the field's edge.
        int32_t last = (1 << (n - 6)) - 1;
        for (int32_t r = clamp_int(z0 >> 7, 0, last); r <= clamp_int(z1 >> 7, 0, last); r++)
            for (int32_t c = clamp_int(x0 >> 7, 0, last); c <= clamp_int(x1 >> 7, 0, last); c++)
                stale(&hf->block_stamps[r * (last + 1) + c], hf->frame_count);
    }
    for (int32_t level = first_level(); level < TERRAIN_DETAIL_LEVELS; level++) {
        int32_t ox, oz;
        level_origin(hf, level, hf->viewer_cell_x, hf->viewer_cell_z, &ox, &oz);
        if (ox < 0 || oz < 0) continue;
        for (int32_t r = 0; r < 4; r++) {
            // Edges count as inside: with level 2 and origin 11, rows 0 and 1 span cells 88-96 and
            // 96-104, and a rectangle ending at 96 marks both.
            if (z1 < (oz + r) << (level + 1) || z0 > (oz + r + 1) << (level + 1)) continue;
            for (int32_t c = 0; c < 4; c++) {
                if (x1 < (ox + c) << (level + 1) || x0 > (ox + c + 1) << (level + 1)) continue;
                stale(&hf->detail_stamps[level][r][c], hf->frame_count);
            }
        }
    }
}

static void compose_block(Heightfield* hf, int32_t r, int32_t c) {
    int32_t side = 1 << (hf->log2_tiles - 6);
    int32_t b = r * side + c;
    TextureId pictures[3] = {0, 0, 0};
    if (hf->block_textures) pictures[0] = hf->block_textures[b];
    if (hf->terrain_normals && hf->block_normal_textures) {
        pictures[1] = hf->block_normal_textures[b];
        pictures[2] = hf->block_spec_textures[b];
    }
    // Squares are measured in units of two cells, so 64 here is the 128 cells of a block.
    ground_compositor->compose_square(hf, pictures, 64 * c, 64 * r, 64);
}

// Pairs the slot with the current window, so the viewer cell must be refreshed and the slots moved
// before this is called.
static void compose_slot(Heightfield* hf, int32_t level, int32_t r, int32_t c) {
    int32_t ox, oz;
    level_origin(hf, level, hf->viewer_cell_x, hf->viewer_cell_z, &ox, &oz);
    TextureId pictures[3] = {hf->detail_textures[level][r][c],
                             hf->terrain_normals ? hf->detail_normal_textures[level][r][c] : 0,
                             hf->terrain_normals ? hf->detail_spec_textures[level][r][c] : 0};
    ground_compositor->compose_square(hf, pictures, (ox + c) << level, (oz + r) << level,
                                      1 << level);
}

// new[r][c] = old[(r + dz) & 3][(c + dx) & 3]: a texture that still covers its area keeps it.
static void rotate_slots(TextureId slots[4][4], int32_t dx, int32_t dz) {
    TextureId old[4][4];
    // The copy is needed because slots are overwritten in place. With dx = 1, columns 0 to 2 take
    // the textures of 1 to 3, and column 3 reuses the one that left at column 0.
    memcpy(old, slots, sizeof old);
    for (int32_t r = 0; r < 4; r++)
        for (int32_t c = 0; c < 4; c++) slots[r][c] = old[(r + dz) & 3][(c + dx) & 3];
}

// new[r][c] = old[r + dz][c + dx], and 0 (must be drawn, up to date) for what came in.
static void shift_slots(int32_t slots[4][4], int32_t dx, int32_t dz) {
    int32_t old[4][4];
    memcpy(old, slots, sizeof old);
    for (int32_t r = 0; r < 4; r++) {
        for (int32_t c = 0; c < 4; c++) {
            int32_t sr = r + dz, sc = c + dx;
            slots[r][c] = sr >= 0 && sr < 4 && sc >= 0 && sc < 4 ? old[sr][sc] : 0;
        }
    }
}

// Covers levels below first_level too, so their textures and state still agree with the window if
// those levels come into use.
static void move_levels(Heightfield* hf, const int32_t old_x[], const int32_t old_z[]) {
    for (int32_t level = TERRAIN_DETAIL_LEVELS - 1; level >= 0; level--) {
        int32_t ox, oz;
        level_origin(hf, level, hf->viewer_cell_x, hf->viewer_cell_z, &ox, &oz);
        if (ox < 0 || oz < 0) continue;
        // Differences from "no old origin" are huge; only their low bits and sign matter.
        int32_t dx = (int32_t)((uint32_t)ox - (uint32_t)old_x[level]);
        int32_t dz = (int32_t)((uint32_t)oz - (uint32_t)old_z[level]);
        if (dx == 0 && dz == 0) continue;
        rotate_slots(hf->detail_textures[level], dx, dz);
        if (hf->terrain_normals) {
            rotate_slots(hf->detail_normal_textures[level], dx, dz);
            rotate_slots(hf->detail_spec_textures[level], dx, dz);
        }
        // A move of four or more keeps nothing, so larger ones become 4, which clears the whole
        // level and keeps the index sums small.
        shift_slots(hf->detail_state[level], dx > 4 || dx < -4 ? 4 : dx,
                    dz > 4 || dz < -4 ? 4 : dz);
        shift_slots(hf->detail_stamps[level], dx > 4 || dx < -4 ? 4 : dx,
                    dz > 4 || dz < -4 ? 4 : dz);
    }
}

// The first detail slot that must be drawn, coarse levels first; 1 when one was drawn.
static int compose_invalid_slot(Heightfield* hf) {
    // Coarse levels go first, so after a jump the widest areas are corrected before the fine ones.
    for (int32_t level = TERRAIN_DETAIL_LEVELS - 1; level >= first_level(); level--) {
        int32_t ox, oz;
        level_origin(hf, level, hf->viewer_cell_x, hf->viewer_cell_z, &ox, &oz);
        if (ox < 0 || oz < 0) continue;
        for (int32_t r = 0; r < 4; r++) {
            for (int32_t c = 0; c < 4; c++) {
                if (hf->detail_state[level][r][c] != 0) continue;
                hf->detail_state[level][r][c] = 1;
                // The drawing about to happen also covers any change still waiting, so the stamp
                // is dropped to avoid a second one.
                hf->detail_stamps[level][r][c] = 0;
                compose_slot(hf, level, r, c);
                return 1;
            }
        }
    }
    return 0;
}

// The texture stale the longest: detail slots (fine levels first) before blocks on equal stamps.
static void compose_stalest(Heightfield* hf) {
    int32_t best = 0, kind = -1, best_level = 0, best_r = 0, best_c = 0;
    for (int32_t level = first_level(); level < TERRAIN_DETAIL_LEVELS; level++) {
        int32_t ox, oz;
        level_origin(hf, level, hf->viewer_cell_x, hf->viewer_cell_z, &ox, &oz);
        if (ox < 0 || oz < 0) continue;
        for (int32_t r = 0; r < 4; r++) {
            for (int32_t c = 0; c < 4; c++) {
                int32_t stamp = hf->detail_stamps[level][r][c];
                // Stamps are frame numbers, so the smallest is the oldest: a block stamped 118
                // beats a slot stamped 120. The strict comparison lets the earlier candidate win a
                // tie.
                if (stamp > 0 && (kind < 0 || stamp < best))
                    best = stamp, kind = 0, best_level = level, best_r = r, best_c = c;
            }
        }
    }
    if (hf->block_stamps && hf->log2_tiles >= 6) {
        int32_t side = 1 << (hf->log2_tiles - 6);
        for (int32_t r = 0; r < side; r++) {
            for (int32_t c = 0; c < side; c++) {
                int32_t stamp = hf->block_stamps[r * side + c];
                if (stamp > 0 && (kind < 0 || stamp < best))
                    best = stamp, kind = 1, best_r = r, best_c = c;
            }
        }
    }
    if (kind == 0) {
        hf->detail_stamps[best_level][best_r][best_c] = 0;
        compose_slot(hf, best_level, best_r, best_c);
    } else if (kind == 1) {
        hf->block_stamps[best_r * (1 << (hf->log2_tiles - 6)) + best_c] = 0;
        compose_block(hf, best_r, best_c);
    }
}

// Must see a new view position before terrain_activate_nodes does: that function overwrites the
// same viewer cell, after which the origins saved here would already be the new ones and no slot
// would move.
void terrain_update_textures(Heightfield* hf) {
    if (!hf->heights || hf->log2_tiles < 6) return;
    if (ati_workaround == -1 && gl_capabilities.renderer) {
        ati_workaround = strstr(gl_capabilities.renderer, "ATI Radeon X1270") ? 1 : 0;
        if (ati_workaround) kobl_log("Working around ATI Radeon X1270 bug\n");
    }
    int32_t old_x[TERRAIN_DETAIL_LEVELS], old_z[TERRAIN_DETAIL_LEVELS];
    for (int32_t level = TERRAIN_DETAIL_LEVELS - 1; level >= 0; level--) {
        // Without an earlier viewer cell the old origins are set far away, so every level that has
        // a window is cleared and redrawn.
        if (hf->viewer_cell_x <= TERRAIN_NO_VIEWER_CELL) {
            old_x[level] = old_z[level] = TERRAIN_NO_VIEWER_CELL;
        } else {
            level_origin(hf, level, hf->viewer_cell_x, hf->viewer_cell_z, &old_x[level],
                         &old_z[level]);
        }
    }
    if (hf->block_stamps) {
        int32_t side = 1 << (hf->log2_tiles - 6);
        for (int32_t r = 0; r < side; r++) {
            for (int32_t c = 0; c < side; c++) {
                // Not limited to one a frame: the first update after creation draws every block.
                if (hf->block_stamps[r * side + c] != -1) continue;
                compose_block(hf, r, c);
                hf->block_stamps[r * side + c] = 0;
            }
        }
    }
    hf->ground_compose_count = 0;
    terrain_viewer_cell(hf, &hf->viewer_cell_x, &hf->viewer_cell_z);
    move_levels(hf, old_x, old_z);
    if (!compose_invalid_slot(hf)) compose_stalest(hf);
}
