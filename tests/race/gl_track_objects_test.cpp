// With a window the track objects get their models and pictures: statue normal and specular
// maps beside the texture or the model, the default track's pictures, sky and fog.
#include "core/gl_test_context.h"
#include "race_test_support.h"

namespace {

// Gives each test a game folder holding three statue models and small pictures, with shaders on,
// so the map lookup meets real files. The models are copies of one file, so the statues differ
// only in the names they are added under.
class GlStatueMaps : public TrackFolderTest {
  protected:
    void SetUp() override {
        // The context comes first because pictures become GL textures when a statue is added.
        ensure_test_gl_context();
        TrackFolderTest::SetUp();
        std::string generated = getenv("VT_GAME_DIR");
        for (const char* model : {"barn.hm", "fence.hm", "shed.hm"})
            std::filesystem::copy_file(generated + "/haybale.hm", game + model);
        for (const char* picture :
             {"barn.png", "barn_norm.png", "barn_spec.ppm", "fence-repeat.png",
              "fence_norm-repeat.png", "shed.png", "shed_norm.ppm"})
            write_picture(picture);
        // The models and pictures were written after the base set-up, so any file index built
        // before them is dropped.
        free_file_index();
        shaders_in_use = 1;
    }
    void TearDown() override {
        // The flag is global and would otherwise stay on for tests that run later in the same
        // program.
        shaders_in_use = 0;
        TrackFolderTest::TearDown();
    }
    void write_picture(const std::string& name) {
        std::vector<uint8_t> rgb(4 * 4 * 3, 200);
        std::string path = game + name;
        // The extension picks the format. The length check comes first because size() - 4 would
        // wrap around for a shorter name and compare would throw.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) {
            // A failed assertion here leaves only this helper; SetUp carries on with the next
            // picture.
            ASSERT_TRUE(write_png_rgb(path.c_str(), rgb.data(), 4, 4));
        } else {
            FileStream* stream = stream_open(path.c_str(), "wb");
            ASSERT_NE(stream, nullptr);
            ASSERT_TRUE(write_ppm(stream, rgb.data(), 4, 4));
            stream_close(stream);
        }
    }
    const char* loaded_name(TextureId tid) {
        const char* name = texture_name(tid);
        return name ? name : "<none>";
    }
};

TEST_F(GlStatueMaps, MapsAreFoundBesideTheTextureThenTheModel) {
    const Statue* barn = statue_at(add_statue(8, 0, 8, 0, "@barn.hm", "@barn.png", NULL));
    ASSERT_NE(barn->model, nullptr);
    ASSERT_NE(barn->texture, 0u);
    EXPECT_STREQ(loaded_name(barn->normal_map), "@barn_norm.png");
    EXPECT_STREQ(loaded_name(barn->spec_map), "@barn_spec.ppm");
    const Statue* fence = statue_at(add_statue(8, 0, 8, 0, "@fence.hm", "@fence-repeat.png", NULL));
    // The map suffix goes before "-repeat", not at the end of the stem: "fence-repeat.png" leads
    // to "fence_norm-repeat.png".
    EXPECT_STREQ(loaded_name(fence->normal_map), "@fence_norm-repeat.png");
    EXPECT_EQ(fence->spec_map, 0u);
    // No map beside "@shed.png": the model's name is tried next.
    const Statue* shed = statue_at(add_statue(8, 0, 8, 0, "@shed.hm", "@shed.png", NULL));
    EXPECT_STREQ(loaded_name(shed->normal_map), "@shed_norm.ppm");
    // Without shaders no map is looked for; without a model not even the texture.
    shaders_in_use = 0;
    // Same names as the first statue, which did get its maps, so the zero comes from the flag
    // alone.
    const Statue* plain = statue_at(add_statue(8, 0, 8, 0, "@barn.hm", "@barn.png", NULL));
    EXPECT_EQ(plain->normal_map, 0u);
    const Statue* bare = statue_at(add_statue(8, 0, 8, 0, NULL, "@barn.png", NULL));
    EXPECT_EQ(bare->texture, 0u);
}

class GlDefaultTrack : public ::testing::Test, public GeneratedTrackTest {
  protected:
    void SetUp() override {
        // Loading the track creates textures and sets fog state, so a context must already be
        // current.
        ensure_test_gl_context();
        load_generated("rabbithill");
    }
    void TearDown() override { unload_generated(); }
};

TEST_F(GlDefaultTrack, ObjectsGetTheirPicturesAndTheSkyAndFog) {
    const Statue* gate = statue_at(starting_spots[0].gate_statue);
    EXPECT_NE(gate->model, nullptr);
    EXPECT_NE(gate->texture, 0u);
    int32_t drawn = 0;
    for (int32_t i = first_editable_billboard; i < billboard_list.count; i++)
        drawn += billboard_at(i)->texture != 0;
    // Equal counts mean that no billboard from first_editable_billboard on lacks a texture.
    EXPECT_EQ(drawn, billboard_list.count - first_editable_billboard);
    EXPECT_NE(flaggers.starter_pictures[4], 0u);
    EXPECT_NE(billboard_at(flaggers.starter_billboard)->texture, 0u);
    for (int i = 0; i < SKY_FACES; i++) EXPECT_NE(sky_textures[i], 0u) << i;
    EXPECT_NE(sky_env, 0u);
    EXPECT_NE(track_map_texture, 0u);
    const LensFlare* flare = (const LensFlare*)lens_flares.data;
    EXPECT_NE(flare->texture[0], 0u);
    GLfloat density = 0;
    // Read back from GL itself, so the test sees what the driver was given and not just the game's
    // variable.
    glGetFloatv(GL_FOG_DENSITY, &density);
    EXPECT_FLOAT_EQ(density, fog_density);
    GLint mode = 0;
    glGetIntegerv(GL_FOG_MODE, &mode);
    EXPECT_EQ(mode, GL_EXP);
}

} // namespace
