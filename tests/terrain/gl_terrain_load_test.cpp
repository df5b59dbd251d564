// Loading a track with a GL context: the render path, the tile and decal pictures, the shading
// pieces, and their release.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "terrain_file_support.h"

namespace {

// Data names ("@rabbithill/...") resolve in the generated game folder.
const int game_root =
    (setenv("VT_HOME", getenv("VT_GAME_DIR") ? getenv("VT_GAME_DIR") : ".", 1), 0);

// One hidden window and its GL context serve the whole suite, while each test gets an empty field
// of its own. terrain_free releases what the field holds, and the struct is then freed separately.
// Some tests free the field themselves or load into it again, so terrain_free must leave it fit
// for another load and another free.
class GlTerrainLoad : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // Attributes affect contexts created later, so this must precede the window and the
        // context.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        window = SDL_CreateWindow("terrain", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        ASSERT_NE(SDL_GL_CreateContext(window), nullptr) << SDL_GetError();
        // Needs the context that was just created, which SDL also makes current.
        gl_detect_capabilities();
        // Picture rows are tightly packed. With the default alignment of 4, a row of 257 RGB
        // texels would be read as 772 bytes instead of 771.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    }
    void SetUp() override { hf = new_empty_field(); }
    void TearDown() override {
        terrain_free(hf);
        free(hf);
    }
    static SDL_Window* window;
    Heightfield* hf;
};
SDL_Window* GlTerrainLoad::window;

TEST_F(GlTerrainLoad, CopyPathMakesTileTexturesAndShadingPieces) {
    // Remembers the console position so that the search covers just what this load prints.
    int32_t mark = console_ring.next_line;
    ASSERT_EQ(terrain_load(hf, "@rabbithill", 2), 1);
    EXPECT_TRUE(console_has(mark, "Terrain texture rendering with CopyTexSubImage"));
    EXPECT_EQ(hf->render_path, 2);
    EXPECT_LE(hf->block_texture_size, 256);
    for (int32_t t = 0; t < hf->tile_count; t++) EXPECT_NE(hf->tile_textures[t], 0u) << t;
    // This counts pieces along one side, so the array holds 3 by 3, and index 4 is the middle one,
    // row 1, column 1.
    ASSERT_EQ(hf->shading_pieces, 3);
    ASSERT_NE(hf->shading_piece_textures, nullptr);
    GLuint piece = hf->shading_piece_textures[4];
    ASSERT_NE(piece, 0u);
    glBindTexture(GL_TEXTURE_2D, piece);
    GLint w = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(w, 512);
    EXPECT_FLOAT_EQ(hf->shading_piece_scale, 1.0f / 512.0f);
    // A changed rectangle marks its shading piece for upload.
    terrain_invalidate_rect(hf, 400, 400, 410, 410);
    // Each piece has one bit in the dirty flags.
    EXPECT_EQ(hf->shading_piece_dirty[0] & (1 << 4), 1 << 4);
    terrain_free(hf);
    // The texture name was copied earlier because the field's own array is gone by now.
    EXPECT_FALSE(glIsTexture(piece));
    // GL keeps an error until it is read, so this also covers the calls before the release.
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GlTerrainLoad, SoftwarePathKeepsTilePicturesInMemory) {
    ASSERT_EQ(terrain_load(hf, "@rabbithill", 1), 1);
    EXPECT_EQ(hf->render_path, 1);
    // The processor composes from these pixels, so they must outlive the load; the shading pieces
    // are not made on this path.
    EXPECT_NE(hf->tile_pixels[0], nullptr);
    EXPECT_EQ(hf->tile_width[0], 128);
    EXPECT_EQ(hf->shading_piece_textures, nullptr);
}

TEST_F(GlTerrainLoad, FramebufferPathWhenTheDriverHasThem) {
    ASSERT_EQ(terrain_load(hf, "@rabbithill", 3), 1);
    if (gl_capabilities.has_framebuffer_object) {
        EXPECT_EQ(hf->render_path, 3);
        EXPECT_NE(hf->framebuffer, 0u);
    } else {
        // Without framebuffer objects the load falls back to path 1, not to the copy path 2.
        EXPECT_EQ(hf->render_path, 1);
    }
}

TEST_F(GlTerrainLoad, DecalWithAMissingPictureKeepsItsRecordThroughASave) {
    TempFolder folder;
    ASSERT_TRUE(terrain_create_flat(hf, folder.path.c_str(), 7, 2.0f, 0.0f));
    ASSERT_EQ(terrain_save(hf), 1);
    terrain_free(hf);
    // The flat track is saved first to get a complete folder; these files then replace its tile
    // and decal lists before the reload.
    write_text(folder.file("tileinfo"), "texture @dirt.png\naddtile\n");
    write_text(folder.file("decals"), "[10 20] 0.5 4 1 @grass.png\n"
                                      "[30 40] 1.5 2 2 @no-such-picture.png\n");
    ASSERT_EQ(terrain_load(hf, folder.path.c_str(), 1), 1);
    ASSERT_EQ(hf->decals.count, 2);
    const Decal* d = (const Decal*)hf->decals.data;
    EXPECT_NE(d[0].pixels, nullptr);
    // A picture that fails to load leaves null pixels but keeps the record, so users of the list
    // must allow for null.
    EXPECT_EQ(d[1].pixels, nullptr);
    EXPECT_FLOAT_EQ(d[1].x, 30.0f);
    ASSERT_EQ(terrain_save(hf), 1);
    std::vector<uint8_t> saved = read_bytes(folder.file("decals"));
    std::string text(saved.begin(), saved.end());
    // Numbers are written with six decimals, so the input 1.5 returns as 1.500000.
    EXPECT_NE(text.find("[30.000000 40.000000] 1.500000 2.000000 2.000000 @no-such-picture.png\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("@grass.png"), std::string::npos);
}

// Global because the watcher is a plain function pointer and cannot carry a test's state.
std::vector<std::string> progress_frames;
void keep_frame(const char* text) {
    progress_frames.push_back(text);
}

// With a context the texture steps come between the tile map and the decals.
TEST_F(GlTerrainLoad, TextureStepsComeBeforeTheDecals) {
    progress_frames.clear();
    progress_frame_watcher = keep_frame;
    int loaded = terrain_load(hf, "@rabbithill", 2);
    // Unhooked before the assertion, since a failing ASSERT returns at once and would leave the
    // watcher in place for later tests.
    progress_frame_watcher = NULL;
    ASSERT_EQ(loaded, 1);
    const char* steps[] = {"Loading terrain",       "Loading tileinfo",
                           "Loading tilemap",       "Creating low detail textures",
                           "Creating LOD textures", "Creating LOD textures...done",
                           "Loading decals"};
    auto at = progress_frames.begin();
    for (const char* step : steps) {
        // Each search begins where the last step was found, so other frames may come between, but
        // a step out of order is missed.
        at = std::find(at, progress_frames.end(), std::string(step));
        ASSERT_NE(at, progress_frames.end()) << step << " missing in order";
    }
}

} // namespace
