// A bike's appearance without a window: variant names, part models for a picture, confined
// picture names, and a bike made with nothing loaded but its names and number.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bike_fixture.h"

namespace {

std::string variant(const char* base, const char* picture, const char* extension) {
    char* name = make_variant_file_name(base, picture, extension);
    std::string out = name ? name : "<none>";
    mem_free(name);
    return out;
}

// A picture's file name needs two dashes to name a variant, which is the text between them. It is
// joined to the cut base with a dash, then the extension follows: "@450uxfv2016_frame.hm" is cut
// to "@450uxfv2016_frame", and "team" from "-team-red" makes "@450uxfv2016_frame-team.hm". One
// dash, as in "-red", gives no variant, but two dashes side by side give an empty one. A base with
// no place to cut gives no name.
TEST(VariantNames, Table) {
    struct {
        const char *base, *picture, *extension, *result;
    } cases[] = {
        {"@450uxfv2016_frame.hm", "@450uxfv2016-team-red.png", ".hm", "@450uxfv2016_frame-team.hm"},
        {"@450uxfv2016_frame.hm", "@450uxfv2016.png", ".hm", "<none>"},
        {"@450uxfv2016_frame.hm", "@450uxfv2016-red.png", ".hm", "<none>"},
        {"@450uxfv2016-team-red.png", "@450uxfv2016-team-red.png", ".foo", "@450uxfv2016-team.foo"},
        {"@450uxfv2016.png", "@paint/450uxfv2016-big-blue.png", ".foo", "@450uxfv2016-big.foo"},
        // Only the picture's own file name counts, not its folders.
        {"@bikes/frame.hm", "@a-b-c/plain.png", ".hm", "<none>"},
        {"@bikes/frame.hm", "@x/pic-a-b.png", ".hm", "@bikes/frame-a.hm"},
        // The cut of the base: its first dash after the last "/", else its last "." when no
        // "/" follows that.
        {"@my.set/frame", "@p-v-w.png", ".hm", "<none>"},
        {"@set-one/frame-x.hm", "@p-v-w.png", ".hm", "@set-one/frame-v.hm"},
        {"noextension", "@p-v-w.png", ".hm", "<none>"},
        {"@a.b.hm", "@p--w.png", ".hm", "@a.b-.hm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(variant(c.base, c.picture, c.extension), c.result) << c.base << " " << c.picture;
}

// Gives each test its own folder of real model files, so that it decides which of the plain,
// variant and beside-the-picture files exist.
class PartModels : public BikeTest {
  protected:
    void SetUp() override {
        BikeTest::SetUp();
        // mkdtemp overwrites the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/vt_bike_models_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // The tests compare the last console message with an empty string, so nothing from the
        // set-up may remain there.
        console_clear();
    }
    void TearDown() override {
        model_purge(1);
        std::filesystem::remove_all(folder);
        BikeTest::TearDown();
    }
    // A one-triangle model file.
    std::string write_model(const std::string& name) {
        std::string path = folder + "/" + name;
        // The name may hold a folder, as "paint/..." does, and opening a stream does not create
        // one.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before a test loads it.
        std::ofstream(path) << "HM1\n32 1 1 1 1 3 1\n"
                               "0 0 0 0 0 1 0 0\n1 0 0 0 0 1 1 0\n0 1 0 0 0 1 0 1\n0 1 2\n";
        return path;
    }
    std::string folder;
};

// The third argument decides whether a missing model is reported: the same missing path warns with
// 1 and stays silent with 0. Both calls return null.
TEST_F(PartModels, PlainModelWithoutAVariant) {
    std::string plain = write_model("450uxfv2016_frame.hm");
    Model* model = load_bike_part_model(plain.c_str(), "@450uxfv2016.png", 1);
    ASSERT_NE(model, nullptr);
    EXPECT_STREQ(model_name(model), plain.c_str());
    // The same pointer comes back, so a second request shares the loaded model; no picture at all
    // counts like a picture without a variant.
    EXPECT_EQ(load_bike_part_model(plain.c_str(), NULL, 1), model);
    EXPECT_STREQ(last_message(), "");
    std::string missing = folder + "/nothing.hm";
    EXPECT_EQ(load_bike_part_model(missing.c_str(), NULL, 1), nullptr);
    EXPECT_EQ(std::string(last_message()), "Warning: Can't load " + missing);
    // Otherwise the warning of the call before would still be the last message and the silent call
    // could not be told apart.
    console_clear();
    EXPECT_EQ(load_bike_part_model(missing.c_str(), NULL, 0), nullptr);
    EXPECT_STREQ(last_message(), "");
}

TEST_F(PartModels, VariantModelForAVariantPicture) {
    // The plain file exists as well, so getting the team model shows that the variant is preferred
    // and is not just the only file there.
    std::string plain = write_model("450uxfv2016_frame.hm");
    std::string team = write_model("450uxfv2016_frame-team.hm");
    std::string picture = folder + "/450uxfv2016-team-red.png";
    Model* model = load_bike_part_model(plain.c_str(), picture.c_str(), 1);
    ASSERT_NE(model, nullptr);
    EXPECT_STREQ(model_name(model), team.c_str());
    // Without the variant's file nothing is loaded: the plain model comes through the default
    // picture's fall-back instead.
    std::string other = folder + "/450uxfv2016-works-blue.png";
    EXPECT_EQ(load_bike_part_model(plain.c_str(), other.c_str(), 1), nullptr);
    // Model and picture lie in the same folder, so the model's own variant and the one beside the
    // picture have the same path, and the warning names it twice.
    std::string works = folder + "/450uxfv2016_frame-works.hm";
    // The message ring keeps 127 characters of it.
    EXPECT_EQ(std::string(last_message()),
              ("Warning: Can't load " + works + " or " + works).substr(0, 127));
}

TEST_F(PartModels, VariantFoundBesideThePicture) {
    std::string beside = write_model("paint/450uxfv2016_frame-team.hm");
    std::string picture = folder + "/paint/450uxfv2016-team-red.png";
    // The model's own variant "@450uxfv2016_frame-team.hm" is not in the data; its file name
    // is tried in the picture's folder.
    Model* model = load_bike_part_model("@450uxfv2016_frame.hm", picture.c_str(), 1);
    ASSERT_NE(model, nullptr);
    EXPECT_STREQ(model_name(model), beside.c_str());
    // Neither place has this part, so the warning lists both paths in the order they are tried.
    EXPECT_EQ(load_bike_part_model("@450uxfv2016_fork_upper.hm", picture.c_str(), 1), nullptr);
    EXPECT_EQ(std::string(last_message()),
              ("Warning: Can't load @450uxfv2016_fork_upper-team.hm or " + folder +
               "/paint/450uxfv2016_fork_upper-team.hm")
                  .substr(0, 127));
    // This picture has no folder in its name, and the warning names a single path.
    EXPECT_EQ(load_bike_part_model("@450uxfv2016_swingarm.hm", "@450uxfv2016-team-red.png", 1),
              nullptr);
    EXPECT_STREQ(last_message(), "Warning: Can't load @450uxfv2016_swingarm-team.hm");
}

TEST_F(PartModels, NoMapsWhileShadersAreOff) {
    // Both start away from 0, so the zeros below prove that the call writes its outputs even when
    // it looks nothing up.
    TextureId normal = 7, spec = 9;
    shaders_in_use = 0;
    find_normal_and_spec_maps(&normal, &spec, "@450uxfv2016-team-red.png", "@450uxfv2016.png");
    EXPECT_EQ(normal, 0u);
    EXPECT_EQ(spec, 0u);
}

using HeadlessBike = BikeTest;

TEST_F(HeadlessBike, NothingLoadedButNamesAndNumber) {
    // The precondition for the rest: with a window the models and textures could load, and the
    // empty values expected below would prove nothing.
    ASSERT_EQ(main_window, nullptr);
    Bike* bike = bike_create("450uxf(2017)", 4, "12345678", "@gear-a-b.png", NULL,
                             "@450uxfv2016-team-red.png", NULL);
    bikes.push_back(bike);
    // Eight digits went in and seven are kept.
    EXPECT_STREQ(bike->number, "1234567");
    EXPECT_EQ(bike->frame_model, nullptr);
    EXPECT_EQ(bike->body_model, nullptr);
    EXPECT_EQ(bike->bike_texture, 0u);
    EXPECT_EQ(bike->number_texture, 0u);
    EXPECT_STREQ(bike_get_bike_texture_name(bike), "@450uxfv2016-team-red.png");
    EXPECT_STREQ(bike_get_rider_texture_name(bike), "@gear-a-b.png");
    // The head and wheel pictures were passed as NULL, so these are the defaults, while the two
    // names above are kept as given although no texture was loaded.
    EXPECT_STREQ(bike_get_head_texture_name(bike), "@rider_head.png");
    EXPECT_STREQ(bike_get_wheel_texture_name(bike), "@wheels.png");
}

TEST_F(HeadlessBike, PictureNamesFromOutsideAreConfined) {
    // A server or demo names pictures; only plain "@" data names are taken.
    Bike* bike = bike_create("jt125", 1, "5", "/etc/passwd", "@../../secret.png",
                             "@jt125\\..\\x.png", "wheels.png");
    bikes.push_back(bike);
    // Each name breaks the rule in its own way: a path without "@", ".." behind the "@",
    // backslashes, and a bare file name. Each is replaced by the default for its part, as if NULL
    // had been passed, and the bike is still made.
    EXPECT_STREQ(bike_get_rider_texture_name(bike), "@rider_body.png");
    EXPECT_STREQ(bike_get_head_texture_name(bike), "@rider_head.png");
    EXPECT_STREQ(bike_get_bike_texture_name(bike), "@jt125.png");
    EXPECT_STREQ(bike_get_wheel_texture_name(bike), "@wheels.png");
    Bike* fine = bike_create("jt125", 1, "5", "@gear/blue.png", NULL, NULL, NULL);
    bikes.push_back(fine);
    // A folder below "@" is allowed, so a slash alone does not get a name refused.
    EXPECT_STREQ(bike_get_rider_texture_name(fine), "@gear/blue.png");
}

} // namespace
