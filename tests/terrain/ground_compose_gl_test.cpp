// The ground textures under OpenGL: the processor's picture against the framebuffer object's
// and the frame buffer copy's on the same field, placeholders, the framebuffer error, and the
// ground drawn with its composed textures on every path.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/gl_test_context.h"
#include "ground_test_support.h"

namespace {

// Builds one small field with two flat tiles, a shading slope and a decal, and composes squares of
// it by the processor (path 1), the frame buffer copy (path 2) and the framebuffer object (path
// 3). Each picture exists both as pixels in memory and as a texture, so the paths draw from the
// same source. compose() picks the path, composes into a fresh placeholder and reads the result
// back for comparison. Later tests cover GL state, errors, the drawn ground, the normal and
// specular pictures and the mip levels.
struct GlGround : GlTest {
    Heightfield* hf;
    std::vector<uint8_t*> pictures;
    std::vector<TextureId> textures;
    TextureId decal_texture = 0;

    void SetUp() override {
        GlTest::SetUp();
        hf = make_test_field(7, 2.0f, [](int32_t i, int32_t j) { return 0.05f * (float)(i + j); });
        add_ground_tables(hf, 2, 1);
        add_lod_arrays(hf);
        free(hf->block_stamps); // the texture creation makes its own
        hf->block_stamps = NULL;
        hf->block_texture_size = 64;
        // Keeps the processor path on its plain code whatever the machine offers.
        mmx_available = 0;
        ground_mipmaps_enabled = 1;
        // Two flat tiles in a chequer of cells, a smooth shading slope.
        static const uint8_t colours[2][3] = {{200, 120, 40}, {60, 160, 220}};
        for (int32_t t = 0; t < 2; t++) {
            uint8_t* p = make_picture(16, 16, [&](int32_t, int32_t, uint8_t* q) {
                q[0] = colours[t][0], q[1] = colours[t][1], q[2] = colours[t][2], q[3] = 255;
            });
            pictures.push_back(p);
            // Path 1 reads these pixels, while paths 2 and 3 sample the texture. The fixture's
            // pictures list owns the memory and frees it in TearDown.
            hf->tile_pixels[t] = p;
            hf->tile_width[t] = hf->tile_height[t] = 16;
            hf->tile_textures[t] = upload_texture_with_mips(p, 16, 16, 4);
        }
        int32_t tiles = 128;
        for (int32_t v = 0; v < tiles; v++)
            for (int32_t u = 0; u < tiles; u++)
                hf->tilemap[v * tiles + u] = (uint8_t)((u / 4 + v / 4) & 1);
        int32_t g = hf->grid_size;
        // The brightness rises from 96 at the origin to 96 + 63 + 31 = 190 at the far corner of
        // the 257 by 257 samples, so a swapped or mirrored axis would change the picture.
        for (int32_t j = 0; j < g; j++)
            for (int32_t i = 0; i < g; i++)
                memset(hf->shading + ((size_t)j * g + i) * 3, 96 + (i * 64) / g + (j * 32) / g, 3);
        // One half-transparent decal, larger than a texel on every path.
        uint8_t* picture = make_picture(32, 32, [](int32_t x, int32_t y, uint8_t* q) {
            q[0] = (uint8_t)(x * 8), q[1] = 30, q[2] = (uint8_t)(y * 8), q[3] = 160;
        });
        pictures.push_back(picture);
        decal_texture = upload_texture_with_mips(picture, 32, 32, 4);
        Decal d = make_decal(40.0f, 50.0f, 0.4f, 30.0f, 1.5f);
        d.pixels = picture, d.width = d.height = 32, d.texture = decal_texture;
        array_append(&hf->decals, &d);
        // The decal must be entered in the grid as well as the array, because the grid is where
        // decals are looked up by area.
        terrain_decal_grid_add(hf, 0);
        make_shading_piece();
    }
    void TearDown() override {
        // GL names are deleted while the field that stores several of them still exists; the field
        // itself goes last.
        for (TextureId t : textures) glDeleteTextures(1, &t);
        for (int32_t t = 0; t < 2; t++) glDeleteTextures(1, &hf->tile_textures[t]);
        glDeleteTextures(1, &decal_texture);
        glDeleteTextures(1, &hf->shading_piece_textures[0]);
        if (hf->framebuffer) gl_ext.DeleteFramebuffersEXT(1, &hf->framebuffer);
        free(hf->shading_piece_textures);
        free(hf->shading_piece_dirty);
        for (uint8_t* p : pictures) free(p);
        free_ground_field(hf);
    }
    // The one shading piece of a 257 x 257 field, sent through the piece upload.
    void make_shading_piece() {
        // The 257 samples a side fit in a single 512 texture, hence one piece and a scale of
        // 1/512. It starts black, is marked dirty, and the upload must fill it and clear the flag.
        hf->shading_pieces = 1;
        hf->shading_piece_scale = 1.0f / 512.0f;
        std::vector<uint8_t> blank(512 * 512 * 3, 0);
        hf->shading_piece_textures = (TextureId*)malloc(sizeof(TextureId));
        hf->shading_piece_textures[0] = upload_texture_no_mips(blank.data(), 512, 512, 3);
        hf->shading_piece_dirty = (uint8_t*)calloc(1, 1);
        hf->shading_piece_dirty[0] = 1;
        // This leaves the field on path 3; tests choose their own path afterwards.
        hf->render_path = 3;
        terrain_upload_shading_pieces(hf, 1);
        EXPECT_EQ(hf->shading_piece_dirty[0], 0);
    }
    TextureId texture() {
        TextureId t = terrain_create_placeholder_texture(hf, 8, 255);
        // Noted here so TearDown deletes it even when a test stops early.
        textures.push_back(t);
        return t;
    }
    // x, z and d count tiles, and a tile is two samples or 4 ft wide. The framebuffer is created
    // on first use and kept for later calls in the same test.
    std::vector<uint8_t> compose(int32_t path, int32_t x, int32_t z, int32_t d) {
        hf->render_path = path;
        if (path == 3 && !hf->framebuffer) gl_ext.GenFramebuffersEXT(1, &hf->framebuffer);
        // The slots are colour, normal and specular; with terrain_normals off, the last two can
        // stay 0.
        TextureId pictures3[3] = {texture(), 0, 0};
        ground_real_compositor.compose_square(hf, pictures3, x, z, d);
        int w, h;
        std::vector<uint8_t> out = read_texture_level(pictures3[0], 0, GL_RGB, &w, &h);
        EXPECT_EQ(w, 64);
        return out;
    }
};

// Uses two limits because the paths round and filter differently: the mean difference must stay
// below 2, and fewer than one byte in fifty may differ by more than 12. For a 64 by 64 RGB picture
// of 12288 bytes that allows 244 outliers.
void expect_close(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, const char* what) {
    ASSERT_EQ(a.size(), b.size());
    size_t far = 0;
    long total = 0;
    for (size_t k = 0; k < a.size(); k++) {
        int diff = abs((int)a[k] - (int)b[k]);
        total += diff;
        far += diff > 12;
    }
    EXPECT_LT((double)total / (double)a.size(), 2.0) << what;
    EXPECT_LT(far, a.size() / 50) << what; // decal edges may fall on either side of a centre
}

TEST_F(GlGround, ProcessorAndFramebufferObjectComposeTheSamePicture) {
    ASSERT_TRUE(gl_capabilities.has_framebuffer_object);
    // The same 64 texels cover 32, 64 and then 256 ft, so magnified and reduced tiles are both
    // compared.
    for (int32_t d : {8, 16, 64}) {
        std::vector<uint8_t> soft = compose(1, 0, 16, d);
        std::vector<uint8_t> fbo = compose(3, 0, 16, d);
        expect_close(soft, fbo, "path 3");
        // Not a placeholder: the tiles' red and blue both appear.
        EXPECT_NE(std::count(soft.begin(), soft.end(), 0), (long)soft.size() / 2);
    }
}

TEST_F(GlGround, FrameBufferCopyComposesTheSamePicture) {
    // The square spans 32 to 96 ft on both axes, which takes in the decal's centre at (40, 50).
    std::vector<uint8_t> soft = compose(1, 8, 8, 16);
    std::vector<uint8_t> copy = compose(2, 8, 8, 16);
    expect_close(soft, copy, "path 2");
}

TEST_F(GlGround, ComposingLeavesTheCallersStateAlone) {
    // An odd size that composing a 64 texel picture would not leave behind by chance.
    glViewport(0, 0, 33, 21);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A width of 1 gives a first matrix element of 2 / 1 = 2, which tells this matrix from an
    // identity left in its place.
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    compose(3, 0, 0, 16);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 33);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_FLOAT_EQ(projection[0], 2.0f);
    // Puts back plain settings, so later tests in the same context do not inherit these.
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, 64, 64);
}

TEST_F(GlGround, PlaceholderIsAChequerAtItsBrightness) {
    hf->render_path = 1;
    // Squares are 16 texels wide in a 64 texel picture, so texel 16 of row 0 is bright and the one
    // 16 rows below it is black again.
    TextureId t = terrain_create_placeholder_texture(hf, 16, 127);
    textures.push_back(t);
    int w, h;
    std::vector<uint8_t> level = read_texture_level(t, 0, GL_RGB, &w, &h);
    EXPECT_EQ(level[0], 0);
    EXPECT_EQ(level[16 * 3], 127);
    EXPECT_EQ(level[(16 * 64 + 16) * 3], 0);
    glBindTexture(GL_TEXTURE_2D, t);
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    // This filter reads smaller levels, so a placeholder without its full mip chain would be an
    // incomplete texture.
    EXPECT_EQ(filter, GL_LINEAR_MIPMAP_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
}

TEST_F(GlGround, BrokenFramebufferIsReportedOnce) {
    hf->render_path = 3;
    gl_ext.GenFramebuffersEXT(1, &hf->framebuffer);
    // The flag is global and may be set already, which would hide the one report expected here.
    framebuffer_error_reported = 0;
    GLuint empty = 0;
    glGenTextures(1, &empty); // no storage: the attachment is incomplete
    textures.push_back(empty);
    TextureId pictures3[3] = {empty, 0, 0};
    int32_t before = console_ring.next_line;
    // The error recurs on each call, but the flag must let just the first one through.
    for (int k = 0; k < 5; k++) ground_real_compositor.compose_square(hf, pictures3, 0, 0, 8);
    int32_t reports = 0;
    // The console is a ring, so the walk compares for inequality and wraps; the end may have a
    // lower number than the start.
    for (int32_t line = before; line != console_ring.next_line; line = (line + 1) % CONSOLE_LINES)
        reports += strstr(console_ring.lines[line], "Framebuffer error") != NULL;
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(gl_ext.CheckFramebufferStatusEXT != NULL, 1);
}

TEST_F(GlGround, GroundDrawsWithItsComposedTexturesOnEveryPath) {
    for (int32_t path : {1, 2, 3}) {
        SCOPED_TRACE(path);
        hf->render_path = path;
        if (path == 3 && !hf->framebuffer) gl_ext.GenFramebuffersEXT(1, &hf->framebuffer);
        ASSERT_EQ(terrain_create_lod_textures(hf), 1);
        // Marks the viewer's place as unknown, so each round sets up its detail windows afresh.
        hf->viewer_cell_x = hf->viewer_cell_z = TERRAIN_NO_VIEWER_CELL;
        // 150 ft up over the decal, looking straight down.
        hf->view_position[0] = 40.0f, hf->view_position[1] = 150.0f, hf->view_position[2] = 50.0f;
        hf->view_direction[0] = 0.0f, hf->view_direction[1] = -1.0f, hf->view_direction[2] = 0.0f;
        // A single update need not finish all slots, so it is repeated until the checks below can
        // expect each one to be drawn.
        for (int k = 0; k < 100; k++) terrain_update_textures(hf);
        // Path 2 draws without vertex arrays and the others with them, so both ways of emitting
        // fans are covered.
        no_vertex_arrays = path == 2; // both fan emitters
        std::vector<uint8_t> frame = draw_ground_from_view(hf, 64, 0.2, 1.0, 90.0f); // from above
        no_vertex_arrays = 0;
        int32_t magenta = 0, matching = 0;
        for (int32_t k = 0; k < 64 * 64; k++) {
            const uint8_t* p = &frame[3 * k];
            // The tile and decal pictures all have some green, so pure magenta cannot be ground
            // and means a gap.
            magenta += p[0] == 255 && p[1] == 0 && p[2] == 255;
            // Tile colours times shading, never the placeholders' black, white or grey.
            matching += !(p[0] == p[1] && p[1] == p[2]);
        }
        EXPECT_EQ(magenta, 0);
        // Nine tenths, or 3686 of the 4096 pixels, must have unequal channels.
        EXPECT_GT(matching, 64 * 64 * 9 / 10);
        // Every slot and block has been drawn: none is left invalid or stale.
        for (int32_t level = 0; level < TERRAIN_DETAIL_LEVELS; level++)
            for (int32_t r = 0; r < 4; r++)
                for (int32_t c = 0; c < 4; c++) EXPECT_EQ(hf->detail_state[level][r][c], 1);
        int32_t level_textures = TERRAIN_DETAIL_LEVELS * 16;
        // The slot names lie in one contiguous array, so a single call from its first element
        // deletes them all.
        glDeleteTextures(level_textures, &hf->detail_textures[0][0][0]);
        glDeleteTextures(4, hf->block_textures);
        mem_free(hf->block_textures);
        // The pointers are cleared because the next path creates the arrays again and TearDown
        // must not free them a second time.
        hf->block_textures = NULL;
        mem_free(hf->block_stamps);
        hf->block_stamps = NULL;
    }
}

} // namespace

namespace {

TEST_F(GlGround, SpecularPictureWithoutDecalsIsUniform) {
    hf->render_path = 3;
    gl_ext.GenFramebuffersEXT(1, &hf->framebuffer);
    // Asks the compositor for the normal and specular pictures too. The flag goes off again once
    // the square is composed.
    hf->terrain_normals = 1;
    TextureId pictures[3] = {texture(), texture(), texture()};
    // The square (64, 64, 8) holds no decal.
    ground_compositor->compose_square(hf, pictures, 64, 64, 8);
    hf->terrain_normals = 0;
    int w, h;
    std::vector<uint8_t> spec = read_texture_level(pictures[2], 0, GL_RGB, &w, &h);
    // The placeholder was a chequer of 0 and 255, so a uniform picture also proves that each texel
    // was overwritten.
    for (size_t k = 0; k < spec.size(); k += 3) {
        ASSERT_EQ(spec[k], 0) << k;
        ASSERT_EQ(spec[k + 1], 255) << k;
        ASSERT_EQ(spec[k + 2], 255) << k;
    }
}

TEST_F(GlGround, NormalPictureStartsAsTheGroundNormalMap) {
    if (!gl_capabilities.has_fragment_shader || gl_capabilities.texture_units <= 3)
        GTEST_SKIP() << "no shader programs on this driver";
    ASSERT_EQ(gl_init_shaders(), 1);
    int32_t g = hf->grid_size;
    hf->normal_map = (uint8_t*)malloc((size_t)g * g * 3);
    for (int32_t j = 0; j < g; j++)
        for (int32_t i = 0; i < g; i++) {
            // Red grows with x and blue with z, one step per four samples, so a texel's value
            // tells which sample it came from. At sample 256 it is 60 + 64 = 124, well within a
            // byte.
            uint8_t* n = hf->normal_map + ((size_t)j * g + i) * 3;
            n[0] = (uint8_t)(60 + i / 4), n[1] = 200, n[2] = (uint8_t)(60 + j / 4);
        }
    hf->terrain_normals = 1;
    // SetUp already uploaded this piece with shading and cleared the flag, so without setting it
    // again the upload would skip the piece. The flag terrain_normals has to be on before that.
    hf->shading_piece_dirty[0] = 1;
    terrain_upload_shading_pieces(hf, 1); // the pieces hold the normal map now
    hf->render_path = 3;
    gl_ext.GenFramebuffersEXT(1, &hf->framebuffer);
    TextureId pictures[3] = {texture(), texture(), texture()};
    ground_compositor->compose_square(hf, pictures, 64, 32, 32); // samples 128.. and 64..
    hf->terrain_normals = 0;
    int w, h;
    std::vector<uint8_t> normal = read_texture_level(pictures[1], 0, GL_RGB, &w, &h);
    for (int32_t r = 0; r < 64; r += 9)
        for (int32_t c = 0; c < 64; c += 7) {
            const uint8_t* t = &normal[((size_t)r * 64 + c) * 3];
            // 32 tiles are 64 samples, one per texel, and a texel's centre is half a sample in:
            // column 0 expects 60 + 128.5 / 4 = 92.1. The tolerance covers the whole-number steps
            // of the map and the filtering between them.
            EXPECT_NEAR(t[0], 60.0 + (128 + c + 0.5) / 4, 1.5) << r << " " << c;
            EXPECT_NEAR(t[2], 60.0 + (64 + r + 0.5) / 4, 1.5) << r << " " << c;
        }
    // The shader program is context state, so the fixed pipeline is restored for the tests that
    // follow.
    gl_use_program(SHADER_FIXED);
}

TEST_F(GlGround, SplitDecalsUnderTheWorkaroundDrawTheSamePicture) {
    // At 300 ft across, it covers the whole square of 64 to 192 ft, so the seams of a split decal
    // would fall inside the picture if they showed.
    Decal big = make_decal(128.0f, 128.0f, 0.3f, 300.0f, 1.0f);
    // Borrows the small decal's picture and texture. back() finds it because SetUp pushes that
    // picture last, so a picture added after it would change this one.
    big.pixels = pictures.back(), big.width = big.height = 32, big.texture = decal_texture;
    array_append(&hf->decals, &big);
    terrain_decal_grid_add(hf, 1);
    // The setting is global, so its detected value is kept and put back before the comparison.
    int32_t saved = ati_workaround;
    ati_workaround = 0;
    std::vector<uint8_t> whole = compose(3, 16, 16, 32);
    ati_workaround = 1;
    std::vector<uint8_t> split = compose(3, 16, 16, 32);
    ati_workaround = saved;
    expect_close(whole, split, "split decal");
}

} // namespace

namespace {

TEST_F(GlGround, SoftwareMipLevelsFollowTheSettingAndAverage) {
    hf->render_path = 1;
    for (int mipmaps = 0; mipmaps < 2; mipmaps++) {
        ground_mipmaps_enabled = mipmaps;
        // A fresh placeholder each round, so level 1 starts with known contents rather than the
        // previous round's.
        TextureId t = terrain_create_placeholder_texture(hf, 8, 255);
        textures.push_back(t);
        int w, h;
        std::vector<uint8_t> before = read_texture_level(t, 1, GL_RGB, &w, &h);
        terrain_soft_render_block(hf, t, 0, 16, 16);
        std::vector<uint8_t> level0 = read_texture_level(t, 0, GL_RGB, &w, &h);
        std::vector<uint8_t> level1 = read_texture_level(t, 1, GL_RGB, &w, &h);
        ASSERT_EQ(w, 32);
        if (!mipmaps) {
            // With mipmaps off, level 1 must still be the placeholder's.
            EXPECT_EQ(level1, before); // only level 0 was sent
            continue;
        }
        for (int32_t r = 0; r < 32; r += 5)
            for (int32_t c = 0; c < 32; c += 3)
                for (int k = 0; k < 3; k++) {
                    // Each texel of level 1 is the mean of a 2 by 2 group in level 0, rounded
                    // down: 10, 11, 11 and 11 sum to 43, and 43 >> 2 is 10.
                    int sum = level0[((2 * r) * 64 + 2 * c) * 3 + k] +
                              level0[((2 * r) * 64 + 2 * c + 1) * 3 + k] +
                              level0[((2 * r + 1) * 64 + 2 * c) * 3 + k] +
                              level0[((2 * r + 1) * 64 + 2 * c + 1) * 3 + k];
                    ASSERT_EQ(level1[(r * 32 + c) * 3 + k], sum >> 2);
                }
        // 64 halved six times is 1, so level 6 is the end of the chain.
        std::vector<uint8_t> last = read_texture_level(t, 6, GL_RGB, &w, &h);
        EXPECT_EQ(w, 1);
    }
    // Returns the global to the value SetUp uses.
    ground_mipmaps_enabled = 1;
}

} // namespace
