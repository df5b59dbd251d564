// The default track's ground, loaded from the generated data and drawn with its composed
// textures on each render path into a framebuffer object, as the renderer will draw it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <vector>

#include "core/gl_test_context.h"
#include "ground_test_support.h"

namespace {

// Data names ("@rabbithill/...") resolve in the generated game folder.
const int game_root =
    (setenv("VT_HOME", getenv("VT_GAME_DIR") ? getenv("VT_GAME_DIR") : ".", 1), 0);

const int32_t SIDE = 160;

class GlGroundTrack : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        // Path 2 composes in the window's back buffer: it must hold a whole ground texture.
        window = SDL_CreateWindow("ground", 0, 0, 256, 256, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        ASSERT_NE(SDL_GL_CreateContext(window), nullptr) << SDL_GetError();
        gl_detect_capabilities();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
    }
    static SDL_Window* window;
};
SDL_Window* GlGroundTrack::window;

// The steps of a load that bring the ground up: the complete mesh errors, the ground textures
// and the decals in their grid, for a loader that does not make them itself.
// The load itself leaves the ground ready to draw: every node's error known, the level of
// detail textures made and every decal entered in the grid.
void expect_ground_ready(const Heightfield* hf) {
    EXPECT_EQ(hf->lod_pass_revision, hf->height_revision);
    EXPECT_NE(hf->block_textures, nullptr);
    int32_t entered = 0;
    for (int32_t r = 0; r < 8; r++)
        for (int32_t c = 0; c < 8; c++) entered += hf->decal_grid[r][c].count;
    if (hf->decals.count > 0) {
        EXPECT_GT(entered, 0);
    }
}

TEST_F(GlGroundTrack, RabbithillGroundDrawsWithComposedTexturesOnEveryPath) {
    std::vector<std::vector<uint8_t>> frames;
    for (int32_t path : {1, 2, 3}) {
        SCOPED_TRACE(path);
        Heightfield* hf = (Heightfield*)calloc(1, sizeof(Heightfield));
        ASSERT_EQ(terrain_load(hf, "@rabbithill", path), 1);
        ASSERT_EQ(hf->render_path, path);
        expect_ground_ready(hf);
        float mid = hf->field_size / 2;
        hf->view_position[0] = mid;
        hf->view_position[2] = mid + 200.0f;
        hf->view_position[1] = terrain_height_at(hf, mid, mid + 200.0f) + 40.0f;
        hf->view_direction[0] = 0.0f, hf->view_direction[1] = -0.42f,
        hf->view_direction[2] = -0.91f;
        // The first update draws every block, then one slot an update: 96 more.
        for (int k = 0; k < 100; k++) terrain_update_textures(hf);
        for (int32_t level = first_detail_level; level < TERRAIN_DETAIL_LEVELS; level++)
            for (int32_t r = 0; r < 4; r++)
                for (int32_t c = 0; c < 4; c++) ASSERT_EQ(hf->detail_state[level][r][c], 1);
        // From a rider's height over the start, pitched down, looking along the track.
        frames.push_back(draw_ground_from_view(hf, SIDE, 0.5, 0.5, 25.0f));
        EXPECT_GT(hf->fan_vertex_count, 100);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        // The lower half is ground in the track's colours, not the clear colour nor the grey
        // of the placeholders.
        const std::vector<uint8_t>& frame = frames.back();
        int32_t clear = 0, grey = 0;
        for (int32_t k = 0; k < SIDE * SIDE / 2; k++) {
            const uint8_t* p = &frame[3 * k];
            clear += p[0] == 255 && p[1] == 0 && p[2] == 255;
            grey += p[0] == p[1] && p[1] == p[2];
        }
        EXPECT_EQ(clear, 0);
        EXPECT_LT(grey, SIDE * SIDE / 40);
        if (getenv("VT_GROUND_FRAMES")) {
            char name[256];
            snprintf(name, sizeof name, "%s/ground_path%d.ppm", getenv("VT_GROUND_FRAMES"), path);
            FILE* out = fopen(name, "wb");
            fprintf(out, "P6\n%d %d\n255\n", SIDE, SIDE);
            for (int32_t row = SIDE - 1; row >= 0; row--)
                fwrite(&frame[(size_t)row * SIDE * 3], 1, SIDE * 3, out);
            fclose(out);
        }
        terrain_free(hf);
        free(hf);
    }
    // The three paths compose the same ground.
    for (size_t p = 1; p < frames.size(); p++) {
        long total = 0;
        for (size_t k = 0; k < frames[0].size(); k++)
            total += abs((int)frames[0][k] - (int)frames[p][k]);
        EXPECT_LT((double)total / (double)frames[0].size(), 6.0) << "path " << p + 1;
    }
}

} // namespace

namespace {

TEST_F(GlGroundTrack, ShadingPieceUploadStalesTheTexturesOverIt) {
    Heightfield* hf = (Heightfield*)calloc(1, sizeof(Heightfield));
    ASSERT_EQ(terrain_load(hf, "@rabbithill", 3), 1);
    expect_ground_ready(hf);
    ASSERT_EQ(hf->shading_pieces, 3);
    hf->view_position[0] = hf->view_position[2] = 100.0f;
    for (int k = 0; k < 100; k++) terrain_update_textures(hf);
    hf->frame_count = 5;
    uint8_t* sample = hf->shading + ((size_t)405 * hf->grid_size + 402) * 3;
    sample[0] = 7, sample[1] = 8, sample[2] = 9;
    terrain_invalidate_rect(hf, 400, 400, 410, 410); // piece (1, 1) only
    for (int32_t b = 0; b < 64; b++) ASSERT_EQ(hf->block_stamps[b], 0);
    int32_t cursor = hf->shading_piece_cursor;
    terrain_update_lod(hf);
    EXPECT_EQ(hf->shading_piece_dirty[0], 0);
    EXPECT_EQ(hf->shading_piece_cursor, (cursor + 5) % 9); // pieces before it passed over
    // Blocks 384 >> 7 .. 768 >> 7 either way went stale.
    for (int32_t r = 0; r < 8; r++)
        for (int32_t c = 0; c < 8; c++)
            EXPECT_EQ(hf->block_stamps[r * 8 + c], r >= 3 && r <= 6 && c >= 3 && c <= 6 ? 5 : 0);
    int w, h;
    std::vector<uint8_t> piece =
        read_texture_level(hf->shading_piece_textures[4], 0, GL_RGB, &w, &h);
    ASSERT_EQ(w, 512);
    const uint8_t* texel = &piece[((size_t)(405 - 384 + 64) * w + (402 - 384 + 64)) * 3];
    EXPECT_EQ(texel[0], 7);
    EXPECT_EQ(texel[2], 9);
    terrain_free(hf);
    free(hf);
}

} // namespace

namespace {

TEST_F(GlGroundTrack, GroundWithTerrainNormalsDrawsThroughItsProgram) {
    if (!gl_capabilities.has_fragment_shader || gl_capabilities.texture_units <= 3)
        GTEST_SKIP() << "no shader programs on this driver";
    ASSERT_EQ(gl_init_shaders(), 1);
    shader_terrain_normals = 1;
    terrain_lighting.dynamic_lighting = 1;
    Heightfield* hf = (Heightfield*)calloc(1, sizeof(Heightfield));
    ASSERT_EQ(terrain_load(hf, "@rabbithill", 3), 1);
    shader_terrain_normals = 0;
    terrain_lighting.dynamic_lighting = 0;
    ASSERT_EQ(hf->terrain_normals, 1);
    expect_ground_ready(hf);
    ASSERT_NE(hf->block_normal_textures, nullptr);
    float mid = hf->field_size / 2;
    hf->view_position[0] = mid, hf->view_position[2] = mid;
    hf->view_position[1] = terrain_height_at(hf, mid, mid) + 40.0f;
    hf->view_direction[0] = 0.0f, hf->view_direction[1] = -0.42f, hf->view_direction[2] = -0.91f;
    for (int k = 0; k < 100; k++) terrain_update_textures(hf);
    std::vector<uint8_t> frame = draw_ground_from_view(hf, SIDE, 0.5, 0.5, 25.0f);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    EXPECT_EQ(current_shader_slot, (uint32_t)SHADER_FIXED);
    int32_t clear = 0;
    for (int32_t k = 0; k < SIDE * SIDE / 2; k++)
        clear += frame[3 * k] == 255 && frame[3 * k + 1] == 0 && frame[3 * k + 2] == 255;
    EXPECT_EQ(clear, 0);
    terrain_free(hf);
    free(hf);
}

} // namespace
