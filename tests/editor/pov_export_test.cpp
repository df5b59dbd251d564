// The track as a POV-Ray scene: identifiers made from file names, the exact declarations for a
// small track, a track without statues, a folder that cannot be written, and a scene including
// the export that the real povray program parses and renders.
#include <string.h>

#include <string>

#include "core/core_internal.h"
#include "editor/editor.h"
#include "tests/race/race_test_support.h"

namespace {

// Texture ids no GL texture has: names for the export without a context.
const TextureId rock_texture = 900001, shouting_texture = 900002, pine_texture = 900003,
                quoting_texture = 900004;

// Builds a single triangle in the z = 0 plane whose normals point along +z. Only the z of each
// normal is written here; x and y stay as model_alloc_part left them. The caller owns the result
// and frees it with model_free.
Model* triangle_model(const char* name) {
    Model* part = model_alloc_part(name, 3, 1, 0);
    const float p[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    memcpy(part->positions, p, sizeof p);
    for (int i = 0; i < 3; i++) part->normals[i * 3 + 2] = 1;
    const int32_t t[3] = {0, 1, 2};
    memcpy(part->triangles, t, sizeof t);
    return part;
}

// Gives each test a track folder plus one small model that several statues can point to at once.
// The fixture owns the model; the statues hold plain pointers to it.
class PovExport : public TrackFolderTest {
  protected:
    Model* cone = nullptr;
    void SetUp() override {
        TrackFolderTest::SetUp();
        // Static because gtest builds a new fixture object for each test, while the names need
        // registering just once per process.
        static int named;
        if (!named) {
            // The names differ in what the export has to handle: a leading "@" that must not reach
            // the scene, an extension in capitals, a folder with a dash and a digit, and
            // characters that are special inside a string.
            texture_cache_add(rock_texture, 0, NULL, "@textures/rock.ppm");
            texture_cache_add(shouting_texture, 0, NULL, "x.PPM");
            texture_cache_add(pine_texture, 0, NULL, "trees/pine-2.png");
            texture_cache_add(quoting_texture, 0, NULL, "@a\"} } }\\b.png");
            named = 1;
        }
        cone = triangle_model("objects/cone.hm");
    }
    void TearDown() override {
        // The statues only borrow the model: the track lists must not see it when freed.
        for (int32_t i = 0; i < statue_list.count; i++) statue_at(i)->model = NULL;
        model_free(cone);
        TrackFolderTest::TearDown();
    }
    // Adds a statue without file names and then sets its model and texture directly, so nothing
    // has to be loaded from disk. The rotation becomes the identity, which makes the exported
    // matrix predictable; a test that wants another one overwrites single elements afterwards.
    Statue* statue(float x, float z, Model* model, TextureId texture) {
        Statue* s = statue_at(add_statue(x, 0.5f, z, 0.0f, NULL, NULL, NULL));
        s->model = model;
        s->texture = texture;
        const float upright[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        memcpy(s->rotation, upright, sizeof upright);
        return s;
    }
    // Writes the cone alone with model_write_pov and returns the text. The expected scene is put
    // together from it, so these tests check where the model's declaration goes and not how a mesh
    // is spelled.
    std::string model_text() {
        FileStream* out = stream_open("@model.inc", "wb");
        EXPECT_NE(out, nullptr);
        model_write_pov(cone, out);
        stream_close(out);
        return read_file(user + "model.inc");
    }
    std::string exported() { return read_file(user + "testtrack/track.pov"); }
};

// Runs one name through editor_write_pov_identifier and a real stream, then reads the file back.
// As a free function it cannot use the fixture's folder and takes it from XDG_DATA_HOME, which
// must be set by then. A stream that does not open gives a text that matches none of the expected
// identifiers.
std::string identifier(const char* name) {
    const std::string path = std::string(getenv("XDG_DATA_HOME")) + "/Vantrel/id.txt";
    FileStream* out = stream_open("@id.txt", "wb");
    if (!out) return "<no stream>";
    editor_write_pov_identifier(out, name);
    stream_close(out);
    return read_file(path);
}

// Only the last part of a path counts and only its last extension is dropped, so "a.b.c" gives
// "a_b", and the dot in "@dir.x/file" cuts nothing off. A name behind a folder starts with an
// underscore, as does one starting with a digit, which POV-Ray would not accept as an identifier;
// "@flag" needs neither.
TEST_F(PovExport, IdentifiersFromFileNames) {
    struct Case {
        const char* name;
        const char* identifier;
    };
    const Case cases[] = {
        {"objects/hay-bale.hm", "_hay_bale"},
        {"2cones.hm", "_2cones"},
        {"@textures/rock.ppm", "_rock"},
        {"@flag", "flag"},
        {"a.b.c", "a_b"},
        {"@dir.x/file", "_file"},
        {"9", "_9"},
        {"@", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(identifier(c.name), c.identifier) << c.name;
}

// Compares the whole file, so a second declaration of the shared model, or any trace of the statue
// without a model or the billboard without a texture, fails the test.
TEST_F(PovExport, StatuesSharingAModelBillboardsAndTheGround) {
    Statue* a = statue(10, 20, cone, rock_texture);
    statue(30, 40, NULL, rock_texture); // no model: left out
    Statue* c = statue(50, 60, cone, shouting_texture);
    c->rotation[1] = 2; // row-major r1 goes out fourth
    c->rotation[3] = 3; // r3 second
    add_billboard(5, 0, 6, 10, 1, "trees/pine-2.png");
    billboard_at(billboard_list.count - 1)->texture = pine_texture;
    add_billboard(7, 0, 8, 10, 1, "crowd.png"); // no texture: left out
    editor_export_pov();

    char placed[2048];
    // The heights are read back from the statues and the billboard instead of being assumed. The
    // pine is at count - 2 because the left-out crowd billboard was added after it. "x.PPM" is
    // expected with the png keyword, since only the lower-case extension counts as ppm. For the
    // ground, the scale by -1 and the shift by 1 mirror z inside the unit square: 0.25 becomes
    // -0.25 and then 0.75.
    snprintf(placed, sizeof placed,
             "#declare statues = union {\n"
             "\tobject {\n\t\t_cone\n"
             "\t\ttexture { uv_mapping pigment { image_map { ppm \"textures/rock.ppm\"} } "
             "scale <1,-1,1> }\n"
             "\t\tmatrix <1.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,0.000000,"
             "1.000000,0,0,0>\n"
             "\t\ttranslate <10.000000,%f,20.000000>\n\t}\n"
             "\tobject {\n\t\t_cone\n"
             "\t\ttexture { uv_mapping pigment { image_map { png \"x.PPM\"} } scale <1,-1,1> }\n"
             "\t\tmatrix <1.000000,3.000000,0.000000,2.000000,1.000000,0.000000,0.000000,0.000000,"
             "1.000000,0,0,0>\n"
             "\t\ttranslate <50.000000,%f,60.000000>\n\t}\n"
             "}\n"
             "#declare billboards = union {\n"
             "object {\n\t_pine_2()\n\ttranslate <5.000000,%f,6.000000>\n}\n"
             "}\n"
             "#declare ground = height_field {\n\tpng \"terrain.png\"\n"
             "\tscale <1, 1, -1>\n\ttranslate <0, 0, 1>\n"
             "\tscale <64.000000,32.000000,64.000000>\n"
             "\ttranslate <0,0.000000,0>\n}\n",
             a->y, c->y, billboard_at(billboard_list.count - 2)->y);
    // One declaration of the shared model, then the two statues that have it.
    EXPECT_EQ(exported(), "#declare _cone = " + model_text() + placed);
}

// A texture name from a track file with a quote and a backslash stays one POV-Ray string.
TEST_F(PovExport, TextureNamesAreEscapedInTheirStrings) {
    // Written unescaped, the quote in this name would end the string early and the braces after it
    // would close the surrounding blocks.
    statue(10, 20, cone, quoting_texture);
    editor_export_pov();
    const std::string expected =
        "\t\ttexture { uv_mapping pigment { image_map { png \"a\\\"} } }\\\\b.png\"} } "
        "scale <1,-1,1> }\n";
    EXPECT_NE(exported().find(expected), std::string::npos) << exported();
}

TEST_F(PovExport, WithoutStatuesOnlyTheBillboardsAndTheGround) {
    editor_export_pov();
    std::string text = exported();
    EXPECT_EQ(text.find("#declare statues"), std::string::npos);
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // the file begins with the billboards. Their union is declared even when it is empty.
    EXPECT_EQ(text.rfind("#declare billboards = union {\n}\n#declare ground = height_field {", 0),
              0u)
        << text;
}

TEST_F(PovExport, FolderThatCannotBeWrittenWritesNothing) {
    block_writes();
    statue(10, 20, cone, rock_texture);
    editor_export_pov();
    EXPECT_EQ(exported(), "<none>");
}

// Texture 0 keeps picture files out of the statues, so the pigment in the scene below colours
// them.
TEST_F(PovExport, PovrayRendersASceneIncludingTheExport) {
    statue(20, 30, cone, 0);
    statue(24, 30, cone, 0);
    add_billboard(5, 0, 6, 10, 1, "trees/pine-2.png");
    billboard_at(billboard_list.count - 1)->texture = pine_texture;
    editor_export_pov();
    const std::string dir = user + "testtrack/";
    // The largest sample is 288 * 200 = 57600, which still fits in 16 bits.
    std::vector<uint16_t> heights(17 * 17);
    for (size_t i = 0; i < heights.size(); i++) heights[i] = (uint16_t)(i * 200);
    ASSERT_TRUE(write_png_gray16("@testtrack/terrain.png", heights.data(), 17, 17));
    // The macro has to come before the include, because track.pov calls _pine_2() while it is
    // being parsed.
    write_file(dir + "scene.pov", "#macro _pine_2() sphere { 0, 1 pigment { color rgb 1 } } #end\n"
                                  "#include \"track.pov\"\n"
                                  "camera { location <32, 60, -40> look_at <32, 0, 32> }\n"
                                  "light_source { <0, 200, -100> color rgb 1 }\n"
                                  "object { statues pigment { color rgb 1 } }\n"
                                  "object { billboards }\n"
                                  "object { ground pigment { color rgb 0.5 } }\n");
    // The export names terrain.png without a folder, so povray is started inside the track folder.
    std::string command = "cd '" + dir + "' && povray +W32 +H32 -D -GA +Oout.png scene.pov 2>&1";
    // The shell appends the exit status to the output, so a failed cd, a missing povray and a
    // parse error all show up as something other than "exit=0", together with the messages.
    FILE* pipe = popen((command + "; echo exit=$?").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char piece[4096];
    size_t got;
    while ((got = fread(piece, 1, sizeof piece, pipe)) > 0) output.append(piece, got);
    pclose(pipe);
    EXPECT_NE(output.find("exit=0"), std::string::npos) << output;
    EXPECT_NE(read_file(dir + "out.png"), "<none>") << output;
}

} // namespace
