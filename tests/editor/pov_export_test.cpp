// The POV-Ray export: identifiers made from file names, and the scene file of a track with and
// without statues.
#include "app/app.h"
#include "core/gl_test_context.h"
#include "editor/editor_internal.h"
#include "race/race_test_support.h"

namespace {

std::string identifier(const char* name, const std::string& dir) {
    std::string path = dir + "/identifier";
    FileStream* stream = stream_open(path.c_str(), "wb");
    editor_write_pov_identifier(stream, name);
    stream_close(stream);
    return read_file(path);
}

class PovExport : public TrackFolderTest {
  protected:
    void SetUp() override {
        TrackFolderTest::SetUp();
        ground->max_height = 12.0f;
        ground->min_height = -2.0f;
        editor_init(nullptr, ground);
    }
    void TearDown() override {
        editor_free();
        editor.heightfield = nullptr;
        TrackFolderTest::TearDown();
    }
    size_t count(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            n++;
        return n;
    }
};

TEST_F(PovExport, IdentifiersFromFileNames) {
    struct Case {
        const char* name;
        const char* identifier;
    } cases[] = {{"@objects/hay-bale.hm", "_hay_bale"},
                 {"2cones.hm", "_2cones"},
                 {"@tree.png", "tree"},
                 {"a.b/c", "_c"},
                 {"@x/y.z.w", "_y_z"},
                 {"plain", "plain"}};
    for (const Case& c : cases) EXPECT_EQ(identifier(c.name, base), c.identifier) << c.name;
}

TEST_F(PovExport, ATrackWithoutStatuesWritesBillboardsAndGround) {
    add_billboard(10.0f, 0.0f, 20.0f, 8.0f, 1.0f, "@objects/tree.png");
    add_billboard(10.0f, 0.0f, 20.0f, 8.0f, 1.0f, NULL);
    editor_handle_key('p', 1);
    EXPECT_STREQ(editor.status, "Pov!");
    std::string scene = saved_track_file("track.pov");
    EXPECT_EQ(scene.find("statues"), std::string::npos);
    EXPECT_EQ(scene.find("#declare billboards = union {\nobject {\n\t_tree()\n\ttranslate "
                         "<10.000000,"),
              0u);
    EXPECT_NE(scene.find("#declare ground = height_field {\n\tpng \"terrain.png\"\n\tscale <1, 1, "
                         "-1>\n\ttranslate <0, 0, 1>\n\tscale <64.000000,14.000000,64.000000>\n"
                         "\ttranslate <0,-2.000000,0>\n}\n"),
              std::string::npos);
    EXPECT_EQ(count(scene, "object {"), 1u);
}

class GlPovExport : public PovExport {
  protected:
    void SetUp() override {
        ensure_test_gl_context();
        PovExport::SetUp();
        std::string generated = getenv("VT_GAME_DIR");
        std::filesystem::create_directories(game + "objects");
        std::filesystem::copy_file(generated + "/haybale.hm", game + "objects/barn.hm");
        std::filesystem::copy_file(generated + "/haybale.hm", game + "fence.hm");
        write_file(game + "textures/rock.ppm", "P6\n2 2\n255\n" + std::string(12, '\x80'));
        write_file(game + "x.PPM", "P6\n2 2\n255\n" + std::string(12, '\x80'));
        free_file_index();
    }
};

TEST_F(GlPovExport, TenStatuesOfTwoModelsDeclareTwoModels) {
    for (int i = 0; i < 10; i++)
        add_statue(4.0f * i, 0.0f, 8.0f, 0.0f, i % 2 ? "@objects/barn.hm" : "@fence.hm",
                   i == 0   ? "@textures/rock.ppm"
                   : i == 1 ? "@x.PPM"
                            : NULL,
                   NULL);
    add_statue(1.0f, 0.0f, 1.0f, 0.0f, NULL, NULL, NULL); // no model: not exported
    ASSERT_NE(statue_at(0)->model, nullptr);
    editor_export_pov();
    std::string scene = saved_track_file("track.pov");
    EXPECT_EQ(count(scene, "#declare fence = "), 1u);
    EXPECT_EQ(count(scene, "#declare _barn = "), 1u) << "a name from a path starts with _";
    EXPECT_EQ(count(scene, "\tobject {\n\t\tfence\n"), 5u);
    EXPECT_EQ(count(scene, "\tobject {\n\t\t_barn\n"), 5u);
    EXPECT_NE(scene.find("image_map { ppm \"textures/rock.ppm\"}"), std::string::npos);
    EXPECT_NE(scene.find("image_map { png \"x.PPM\"}"), std::string::npos);
    // The rotation column by column, so POV-Ray turns the statue as the game does.
    const float* r = statue_at(0)->rotation;
    char matrix[256];
    snprintf(matrix, sizeof matrix, "\t\tmatrix <%f,%f,%f,%f,%f,%f,%f,%f,%f,0,0,0>\n", r[0], r[3],
             r[6], r[1], r[4], r[7], r[2], r[5], r[8]);
    EXPECT_NE(r[1], r[3]) << "the tilted ground gives a rotation that is not symmetric";
    EXPECT_NE(scene.find(matrix), std::string::npos);
    EXPECT_NE(scene.find("\t\ttranslate <36.000000,"), std::string::npos);
    EXPECT_LT(scene.find("#declare statues"), scene.find("#declare billboards"));
}

} // namespace
