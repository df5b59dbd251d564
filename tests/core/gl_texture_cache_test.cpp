// The texture cache over a temporary data tree: one load per name, letter case, the kinds of
// file, repeat and compression flags, generations and purge, links, and the image cache.
#include "file_layer_fixture.h"
#include "gl_test_context.h"

namespace {

// These tests write pictures, links and info files into a temporary tree, load them by name and
// compare the ids, names and GL state that come back. The cache and its settings are globals
// shared by the whole process: SetUp puts the generation, memory count, compression setting and
// debug level back to zero, and TearDown empties the cache. Many tests depend on order, since a
// first load reads the file, a later one is answered from memory, and a purge judges textures by
// the generation that last used them.
class GlTextureCache : public FileTree {
  protected:
    void SetUp() override {
        FileTree::SetUp();
        ensure_test_gl_context();
        // Tests change these globals and do not restore them. The generation matters most: what is
        // loaded at 0 survives texture_purge(0).
        texture_generation = 0;
        texture_memory_bytes = 0;
        texture_compress = 0;
        debug_level = 0;
        console_clear();
    }
    void TearDown() override {
        // The argument 1 also drops the permanent textures. Names such as "@real.png" occur in
        // several tests, and each must load its own file.
        texture_purge(1);
        FileTree::TearDown();
    }
    // A picture in the game root through the game's own writers: RGB PNG, "H6"/"H7" or PPM.
    void picture(const std::string& name, int32_t w, int32_t h, uint8_t shade, int channels = 3,
                 const char* kind = "png") {
        std::vector<uint8_t> pixels((size_t)w * h * channels, shade);
        std::string path = game + name;
        // Names may contain directories that do not exist yet, as in "tex/a.png".
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        if (strcmp(kind, "png") == 0) {
            // The PNG branch has three bytes per pixel whatever the channels argument says, so
            // callers leave that at its default. A failed ASSERT leaves only this helper; the
            // calling test goes on.
            ASSERT_EQ(write_png_rgb(path.c_str(), pixels.data(), w, h), 1);
            return;
        }
        FileStream* out = stream_open(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        if (strcmp(kind, "ppm") == 0)
            ASSERT_EQ(write_ppm(out, pixels.data(), w, h), 1);
        else
            ASSERT_EQ(write_predicted_image(out, pixels.data(), w, h, channels), 1);
        stream_close(out);
    }
    static std::string last_line() {
        // next_line is the slot to be written next, so the newest line is the one before it.
        // Adding CONSOLE_LINES first keeps the index from going negative when next_line is 0.
        int line = (console_ring.next_line + CONSOLE_LINES - 1) % CONSOLE_LINES;
        return console_ring.lines[line];
    }
    static bool printed(const std::string& text) {
        for (int i = 0; i < CONSOLE_LINES; i++)
            if (text == console_ring.lines[i]) return true;
        return false;
    }
};

static GLint level_parameter(TextureId tid, int level, GLenum name) {
    // Stays 0 if the query writes nothing, which then reads as a missing level or an uncompressed
    // one.
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, tid);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}

TEST_F(GlTextureCache, EachNameLoadsOnce) {
    picture("tex/a.png", 8, 8, 40);
    TextureId tid = texture_load("@tex/a.png");
    ASSERT_NE(tid, 0u);
    EXPECT_STREQ(texture_name(tid), "@tex/a.png");
    std::filesystem::remove(game + "tex/a.png"); // never read again
    EXPECT_EQ(texture_load("@tex/a.png"), tid);
    EXPECT_EQ(texture_load("!@tex/a.png"), tid); // "!" only matters on a first load
    console_clear();
    // The file is gone, so this can only be answered from the cache, which finds the name in spite
    // of its letter case and warns.
    EXPECT_EQ(texture_load("@TEX/A.png"), tid);
    EXPECT_EQ(last_line(), "Warning: case mismatch on '@TEX/A.png'");
    EXPECT_EQ(texture_name(0), nullptr);
    EXPECT_EQ(texture_name(tid + 100), nullptr);
    EXPECT_EQ(texture_load("@tex/missing.png"), 0u);
    // The result is 0 at either debug level; the message is expected with level 1.
    debug_level = 1;
    EXPECT_EQ(texture_load("@tex/missing.png"), 0u);
    EXPECT_EQ(last_line(), "Can't open texture \"@tex/missing.png\"");
}

TEST_F(GlTextureCache, EveryKindOfPictureLoads) {
    picture("k/a.h6", 4, 4, 10, 3, "h");
    picture("k/b.h7", 4, 4, 20, 4, "h");
    picture("k/c.ppm", 4, 4, 30, 3, "ppm");
    picture("k/d.png", 4, 4, 40);
    struct Case {
        const char* name;
        // The internal format follows the channels in the file, so only the four-channel H7
        // picture becomes GL_RGBA.
        GLint format;
    } cases[] = {
        {"@k/a.h6", GL_RGB}, {"@k/b.h7", GL_RGBA}, {"@k/c.ppm", GL_RGB}, {"@k/d.png", GL_RGB}};
    for (const Case& c : cases) {
        TextureId tid = texture_load(c.name);
        ASSERT_NE(tid, 0u) << c.name;
        EXPECT_EQ(level_parameter(tid, 0, GL_TEXTURE_INTERNAL_FORMAT), c.format) << c.name;
        EXPECT_EQ(level_parameter(tid, 0, GL_TEXTURE_WIDTH), 4);
    }
    // The header announces 4x4 pixels but two bytes follow, so decoding has to fail and not return
    // a partly filled picture.
    write_bytes(game + "k/e.h6", "H6\n4 4\n\x01\x02"); // cut short
    EXPECT_EQ(texture_load("@k/e.h6"), 0u);
    write_bytes(game + "k/f.png", "not a picture");
    EXPECT_EQ(texture_load("@k/f.png"), 0u);
}

TEST_F(GlTextureCache, SidesThatAreNotPowersOfTwoWarnAndShrink) {
    picture("odd.ppm", 6, 4, 50, 3, "ppm");
    TextureId tid = texture_load("@odd.ppm");
    EXPECT_TRUE(printed("Warning: Non power of 2 texture '@odd.ppm'"));
    EXPECT_EQ(level_parameter(tid, 0, GL_TEXTURE_WIDTH), 4);
    // The height drops to 2 although 4 is already a power of two. texture_load_image has another
    // policy and keeps a 6x4 picture at 4x4.
    EXPECT_EQ(level_parameter(tid, 0, GL_TEXTURE_HEIGHT), 2);
}

TEST_F(GlTextureCache, RepeatFlagsComeFromTheName) {
    // The suffix must stand directly before the extension: "-repeats" contains "-repeat" but
    // leaves both axes clamped.
    struct Case {
        const char* name;
        GLint s, t;
    } cases[] = {{"@w-repeat.png", GL_REPEAT, GL_REPEAT},
                 {"@w-hrepeat.png", GL_REPEAT, GL_CLAMP_TO_EDGE},
                 {"@w-vrepeat.png", GL_CLAMP_TO_EDGE, GL_REPEAT},
                 {"@w-repeats.png", GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE}};
    for (const Case& c : cases) {
        // The pointer is moved past the "@", which belongs to the texture name and not to the path
        // on disk.
        picture(c.name + 1, 4, 4, 60);
        TextureId tid = texture_load(c.name);
        EXPECT_EQ(texture_parameter(tid, GL_TEXTURE_WRAP_S), c.s) << c.name;
        EXPECT_EQ(texture_parameter(tid, GL_TEXTURE_WRAP_T), c.t) << c.name;
    }
}

TEST_F(GlTextureCache, CompressionFollowsTheInfoTextAndTheSetting) {
    // Setting 0 compresses nothing, 1 compresses only pictures whose info text has the key, and 2
    // compresses with or without it.
    struct Case {
        int32_t setting;
        bool key, compressed;
    } cases[] = {{0, true, false},  {1, true, true},   {2, true, true},
                 {0, false, false}, {1, false, false}, {2, false, true}};
    int i = 0;
    for (const Case& c : cases) {
        // Each case needs a name of its own, as a repeated one would return the texture made under
        // the first setting.
        std::string name = "c/t" + std::to_string(i++) + ".png";
        picture(name, 64, 64, 70);
        if (c.key) write_bytes(game + name + ".info", "[compress]");
        texture_compress = c.setting;
        uint32_t before = texture_memory_bytes;
        TextureId tid = texture_load(("@" + name).c_str());
        ASSERT_NE(tid, 0u);
        EXPECT_EQ(level_parameter(tid, 0, GL_TEXTURE_COMPRESSED) != 0, c.compressed)
            << c.setting << " " << c.key;
        EXPECT_EQ(texture_info(tid) != nullptr, c.key);
        if (!c.compressed) {
            // A flat picture adds nothing over its 16x16 level: uploaded from there.
            EXPECT_EQ(texture_memory_bytes - before, (256u + 64 + 16 + 4 + 1) * 3) << c.setting;
        }
    }
}

TEST_F(GlTextureCache, GenerationsKeepWhatTheNewTrackUses) {
    picture("hud.png", 4, 4, 1);
    picture("t1/only.png", 4, 4, 2);
    picture("t1/both.png", 4, 4, 3);
    TextureId hud = texture_load("@hud.png"); // before the first track: permanent
    texture_generation = 1;
    // The test plays the part of a track change: it raises the generation and restarts the count
    // itself.
    texture_memory_bytes = 0;
    TextureId only = texture_load("@t1/only.png");
    TextureId both = texture_load("@t1/both.png");
    // Both pictures have the same size and format, so half of this is the share of one.
    uint32_t first_track = texture_memory_bytes;
    // Nothing goes yet, because both textures belong to the current generation.
    texture_purge(0);
    EXPECT_TRUE(glIsTexture(only));
    // The next track uses one of them again.
    texture_generation = 2;
    texture_memory_bytes = 0;
    // A cache hit does more than return the id: it moves the texture into generation 2, which is
    // what saves it from the purge below.
    EXPECT_EQ(texture_load("@t1/both.png"), both);
    EXPECT_EQ(texture_load("@hud.png"), hud);
    EXPECT_EQ(texture_memory_bytes, first_track / 2) << "both.png counts again, hud.png never";
    // "only.png" was last used in generation 1, so it is the one that goes.
    texture_purge(0);
    EXPECT_FALSE(glIsTexture(only));
    EXPECT_EQ(texture_name(only), nullptr);
    EXPECT_TRUE(glIsTexture(both));
    EXPECT_TRUE(glIsTexture(hud));
    texture_purge(1);
    EXPECT_FALSE(glIsTexture(both));
    EXPECT_FALSE(glIsTexture(hud));
    EXPECT_EQ(texture_name(hud), nullptr);
}

TEST_F(GlTextureCache, LinksChainLoopAndFallBackToWhite) {
    picture("colors/white.png", 2, 2, 255);
    picture("real.png", 4, 4, 90);
    write_bytes(game + "a.png", "LINK @b.png\n");
    // The target may stand on the next line with blanks around it.
    write_bytes(game + "b.png", "LINK\n  @real.png  \n");
    write_bytes(game + "self.png", "LINK @self.png");
    write_bytes(game + "lost.png", "LINK @nowhere.png");
    // Following a link gives the texture of the picture at its end, under that picture's name, so
    // the links and the direct name share one id.
    TextureId real = texture_load("@a.png");
    ASSERT_NE(real, 0u);
    EXPECT_STREQ(texture_name(real), "@real.png");
    EXPECT_EQ(texture_load("@real.png"), real);
    EXPECT_EQ(texture_load("@b.png"), real);
    EXPECT_EQ(texture_load("@a.png"), real);
    TextureId white = texture_load("@self.png");
    ASSERT_NE(white, 0u);
    EXPECT_STREQ(texture_name(white), "@colors/white.png");
    // The first attempt fails because the target does not exist.
    EXPECT_EQ(texture_load("@lost.png"), 0u);
    EXPECT_EQ(texture_load("@lost.png"), white); // from now on the link stands for white
}

// A chain of ten thousand links would exhaust the stack; it ends at white with a warning, while a
// chain of a few links still reaches its picture.
TEST_F(GlTextureCache, LongLinkChainsEndAtWhite) {
    picture("colors/white.png", 2, 2, 255);
    picture("real.png", 4, 4, 90);
    const int chain = 10000;
    // l0 points to l1 and so on up to l9999, which points to l10000; only that last file names the
    // picture.
    for (int i = 0; i < chain; i++)
        write_bytes(game + "l" + std::to_string(i) + ".png",
                    "LINK @l" + std::to_string(i + 1) + ".png");
    write_bytes(game + "l" + std::to_string(chain) + ".png", "LINK @real.png");
    console_clear();
    TextureId end = texture_load("@l0.png");
    ASSERT_NE(end, 0u);
    EXPECT_STREQ(texture_name(end), "@colors/white.png");
    int warned = 0;
    for (int i = 0; i < CONSOLE_LINES; i++)
        warned += strstr(console_ring.lines[i], "links nested deeper than 32") != NULL;
    // One warning for the whole chain, not one for each level on the way back.
    EXPECT_EQ(warned, 1);
    // From l9995 there are six links to the picture, well within the limit of 32.
    TextureId near = texture_load(("@l" + std::to_string(chain - 5) + ".png").c_str());
    EXPECT_STREQ(texture_name(near), "@real.png");
}

TEST_F(GlTextureCache, ImagesKeptInMemory) {
    picture("ground/rock.ppm", 6, 4, 77, 3, "ppm");
    MipChainImage* pixels = nullptr;
    int32_t w, h;
    texture_generation = 3;
    ASSERT_EQ(texture_load_image("@ground/rock.ppm", &pixels, &w, &h), 1);
    EXPECT_EQ(w, 4); // the in-memory policy: largest power of two not above
    EXPECT_EQ(h, 4);
    // The chain has 16 + 4 + 1 pixels of 4 bytes, 84 in all, so the smaller levels are checked
    // too. The file has three channels; the fourth is filled with 255.
    for (size_t i = 0; i < mip_chain_bytes(4, 4, 4); i += 4) {
        ASSERT_EQ(pixels[i], 77) << i;
        ASSERT_EQ(pixels[i + 3], 255) << i;
    }
    EXPECT_STREQ(texture_image_name(pixels), "@ground/rock.ppm");
    MipChainImage* again = nullptr;
    ASSERT_EQ(texture_load_image("!@ground/rock.ppm", &again, &w, &h), 1);
    EXPECT_EQ(again, pixels);
    EXPECT_EQ(texture_load_image("@ground/none.ppm", &again, &w, &h), 0);
    texture_generation = 4;
    texture_purge(0);
    // The image was last asked for in generation 3, so the purge drops it and its address no
    // longer has a name. The pointer must not be read after this.
    EXPECT_EQ(texture_image_name(pixels), nullptr);
}

TEST_F(GlTextureCache, ChoicesForAPrefix) {
    // One name matches. The others end in _norm or _spec, lack the prefix, differ in letter case
    // or are info files. The content is no picture, so the listing cannot depend on one that
    // loads.
    for (const char* name : {"a/plastic_red.png", "b/plastic_red_norm.png", "c/plastic_x_spec.png",
                             "d/other.png", "e/Plastic_big.png", "f/plastic_blue.png.info"})
        write_bytes(game + name, "x");
    GrowableArray paths = {}, names = {};
    list_texture_choices(&paths, &names, "plastic_");
    ASSERT_EQ(paths.count, 2);
    ASSERT_EQ(names.count, 2);
    const char** p = (const char**)paths.data;
    const char** n = (const char**)names.data;
    // Entry 0 is the choice of no texture: a null path beside the name "default". Both arrays keep
    // the same order, so one index serves for the two.
    EXPECT_EQ(p[0], nullptr);
    EXPECT_STREQ(n[0], "default");
    EXPECT_STREQ(p[1], "@a/plastic_red.png");
    EXPECT_STREQ(n[1], "red");
    list_texture_choices(&paths, &names, "plastic_"); // emptied first
    EXPECT_EQ(paths.count, 2);
    array_free(&paths);
    array_free(&names);
}

} // namespace

namespace {

// The generated game data holds the white fall-back picture of every link.
TEST_F(GlTextureCache, GeneratedWhitePictureLoads) {
    const char* game_dir = getenv("VT_GAME_DIR");
    ASSERT_NE(game_dir, nullptr);
    setenv("VT_HOME", game_dir, 1);
    // An index made for the temporary tree would not know the files of the directory just set.
    free_file_index();
    TextureId white = texture_load("@colors/white.png");
    ASSERT_NE(white, 0u);
    int w, h;
    std::vector<uint8_t> pixels = read_texture_level(white, 0, GL_RGB, &w, &h);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels.back(), 255);
}

} // namespace
