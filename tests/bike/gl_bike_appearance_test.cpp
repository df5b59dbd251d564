// A bike's appearance with a window: the default pictures and models of the generated data, a
// paint variant with its own frame, the fall-back to the default picture, the number plate's
// colours and the normal and specular map search.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bike_fixture.h"

namespace {

class GlBikeAppearance : public BikeTest {
  protected:
    void SetUp() override {
        BikeTest::SetUp();
        window = kobl_open_gl_window("Vantrel bike test", 64, 64, 32, 0, 16, 0, 0);
        ASSERT_NE(window, nullptr);
        main_window = window;
        gl_detect_capabilities();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        load_fonts();
        // Pictures of this test go to a folder of the per-user root, named for this process.
        folder = "bikeart" + std::to_string(getpid());
        path = std::string(get_search_root(0)) + folder + "/";
        std::filesystem::create_directories(path);
        console_clear();
    }
    void TearDown() override {
        for (Bike* bike : bikes) bike_free(bike);
        bikes.clear();
        free_fonts();
        texture_purge(1);
        model_purge(1);
        main_window = nullptr;
        if (window) kobl_close_gl_window(window);
        std::filesystem::remove_all(path);
        BikeTest::TearDown();
    }
    Bike* make(const char* bike_picture, const char* number = "7") {
        Bike* bike = bike_create("450uxf(2017)", 0, number, NULL, NULL, bike_picture, NULL);
        bikes.push_back(bike);
        return bike;
    }
    // An "@" name in this test's folder.
    std::string name(const char* file) { return "@" + folder + "/" + file; }
    void write_picture(const char* file, uint8_t r, uint8_t g, uint8_t b) {
        std::vector<uint8_t> rgb(16 * 16 * 3);
        for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = r, rgb[i + 1] = g, rgb[i + 2] = b;
        ASSERT_EQ(write_png_rgb((path + file).c_str(), rgb.data(), 16, 16), 1);
    }
    void write_text(const char* file, const std::string& text) {
        std::ofstream(path + file) << text;
    }
    // Level 0 of a texture at (x, y), RGB.
    std::vector<int> texel(TextureId tid, int x, int y) {
        glBindTexture(GL_TEXTURE_2D, tid);
        GLint w = 0, h = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        std::vector<uint8_t> pixels((size_t)w * h * 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        const uint8_t* p = &pixels[((size_t)y * w + x) * 4];
        return {p[0], p[1], p[2]};
    }

    KoblWindow* window = nullptr;
    std::string folder, path;
};

TEST_F(GlBikeAppearance, DefaultBikeHasEveryPictureAndModel) {
    Bike* bike = make(NULL, "12345678");
    EXPECT_NE(bike->bike_texture, 0u);
    EXPECT_NE(bike->wheel_texture, 0u);
    EXPECT_NE(bike->gear_texture, 0u);
    EXPECT_NE(bike->helmet_texture, 0u);
    Model* models[] = {
        bike->frame_model,       bike->fork_upper_model,  bike->fork_lower_model,
        bike->swingarm_model,    bike->front_wheel_model, bike->rear_wheel_model,
        bike->head_model,        bike->body_model,        bike->body_model_first_person,
        bike->side_plates_model, bike->front_plate_model, bike->rider_plate_model};
    for (Model* model : models) EXPECT_NE(model, nullptr);
    EXPECT_STREQ(model_name(bike->frame_model), "@450uxfv2016_frame.hm");
    EXPECT_EQ(bike->body_model->bone_count, 9);
    EXPECT_STREQ(bike->number, "1234567");
    EXPECT_NE(bike->number_texture, 0u);
    EXPECT_EQ(bike->bike_normal_map, 0u); // shaders off: no maps looked for
    EXPECT_STREQ(last_message(), "");
    // Plate colours by default: black on white (the plate itself is see-through).
    EXPECT_EQ(texel(bike->number_texture, 3, 3), (std::vector<int>{255, 255, 255}));

    uint32_t before = texture_memory_bytes;
    bike_free(bike);
    bikes.clear();
    EXPECT_EQ(texture_memory_bytes, before - 87381);
}

TEST_F(GlBikeAppearance, EveryModelDrawsWithItsOwnArtSetsFiles) {
    for (int i = 0; bike_definition_list[i]; i++) {
        Bike* bike =
            bike_create(bike_definition_list[i]->model_name, i, "1", NULL, NULL, NULL, NULL);
        EXPECT_NE(bike->bike_texture, 0u) << bike_definition_list[i]->model_name;
        EXPECT_NE(bike->frame_model, nullptr) << bike_definition_list[i]->model_name;
        EXPECT_STREQ(bike_get_bike_texture_name(bike), bike_definition_list[i]->bike_texture_name);
        bike_free(bike);
    }
    EXPECT_STREQ(last_message(), "");
}

TEST_F(GlBikeAppearance, PaintVariantBringsItsOwnFrame) {
    write_picture("450uxfv2016-team-red.png", 200, 0, 0);
    std::filesystem::copy_file(std::string(getenv("VT_GAME_DIR")) + "/450uxfv2016_frame.hm",
                               path + "450uxfv2016_frame-team.hm");
    Bike* bike = make(name("450uxfv2016-team-red.png").c_str());
    ASSERT_NE(bike->frame_model, nullptr);
    EXPECT_EQ(std::string(model_name(bike->frame_model)), name("450uxfv2016_frame-team.hm"));
    EXPECT_EQ(bike_get_bike_texture_name(bike), name("450uxfv2016-team-red.png"));
    // The variant has no swingarm of its own: none, with a warning (the last of the group).
    EXPECT_EQ(bike->swingarm_model, nullptr);
    EXPECT_EQ(std::string(last_message()),
              ("Warning: Can't load @450uxfv2016_swingarm-team.hm or " +
               name("450uxfv2016_swingarm-team.hm"))
                  .substr(0, 127));
}

TEST_F(GlBikeAppearance, VariantWithoutItsFrameFallsBackToTheDefaultPicture) {
    write_picture("450uxfv2016-works-blue.png", 0, 0, 200);
    Bike* bike = make(name("450uxfv2016-works-blue.png").c_str());
    EXPECT_STREQ(bike_get_bike_texture_name(bike), "@450uxfv2016.png");
    ASSERT_NE(bike->frame_model, nullptr);
    EXPECT_STREQ(model_name(bike->frame_model), "@450uxfv2016_frame.hm");
    EXPECT_NE(bike->swingarm_model, nullptr);
    // A picture that does not load at all falls back the same way.
    Bike* missing = make("@450uxfv2016-none-here.png");
    EXPECT_STREQ(bike_get_bike_texture_name(missing), "@450uxfv2016.png");
    EXPECT_NE(missing->frame_model, nullptr);
    // As does a name from outside that is no plain data name.
    Bike* outside = make("/etc/hostname");
    EXPECT_STREQ(bike_get_bike_texture_name(outside), "@450uxfv2016.png");
    EXPECT_NE(outside->bike_texture, 0u);
}

TEST_F(GlBikeAppearance, NumberPlateColoursFromThePicturesInfo) {
    write_picture("450uxfv2016.png", 0, 200, 0); // a plain picture without a variant
    write_text("450uxfv2016.png.info", "[numberbackground:1.5,0,-1] [numberforeground:0.5,0.5]\n");
    // Without a variant the plain models of the data go with it.
    Bike* bike = make(name("450uxfv2016.png").c_str());
    EXPECT_EQ(bike_get_bike_texture_name(bike), name("450uxfv2016.png"));
    EXPECT_NE(bike->frame_model, nullptr);
    EXPECT_EQ(texel(bike->number_texture, 3, 3), (std::vector<int>{255, 0, 0}));
    write_picture("450uxfv2016-x.png", 0, 200, 0);
    write_text("450uxfv2016-x.png.info", "[numberforeground:0,0,1][numberbackground:0,0.5,1]");
    Bike* blue = make(name("450uxfv2016-x.png").c_str());
    EXPECT_EQ(texel(blue->number_texture, 3, 3), (std::vector<int>{0, 127, 255}));
}

TEST_F(GlBikeAppearance, NormalAndSpecularMapSearch) {
    write_picture("pic-a-b.png", 10, 10, 10);
    write_picture("pic-a-b_norm.png", 128, 128, 255);
    write_picture("pic-a_spec.png", 50, 50, 50);     // the picture's own variant
    write_picture("base-a_norm.png", 128, 128, 255); // the default's variant
    write_picture("base-a_spec.png", 60, 60, 60);
    shaders_in_use = 1;
    TextureId normal = 0, spec = 0;
    find_normal_and_spec_maps(&normal, &spec, name("pic-a-b.png").c_str(),
                              name("base.png").c_str());
    EXPECT_EQ(normal, texture_load(name("pic-a-b_norm.png").c_str()));
    EXPECT_EQ(spec, texture_load(name("pic-a_spec.png").c_str()));
    // Nothing of the picture's own: the default picture's variant.
    write_picture("other-a-c.png", 10, 10, 10);
    find_normal_and_spec_maps(&normal, &spec, name("other-a-c.png").c_str(),
                              name("base.png").c_str());
    EXPECT_EQ(normal, texture_load(name("base-a_norm.png").c_str()));
    EXPECT_EQ(spec, texture_load(name("base-a_spec.png").c_str()));
    // No variant and no maps: none.
    find_normal_and_spec_maps(&normal, &spec, name("plain.png").c_str(), name("base.png").c_str());
    EXPECT_EQ(normal, 0u);
    EXPECT_EQ(spec, 0u);
    shaders_in_use = 0;
}

} // namespace
