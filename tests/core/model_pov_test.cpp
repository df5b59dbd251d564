// The POV-Ray export: the exact "mesh2" text, and a scene including it that the real povray
// program parses and renders.
#include <stdlib.h>
#include <string.h>

#include "file_layer_fixture.h"

namespace {

// Builds one-triangle models in memory, exports them through a stream to a file in the test's own
// tree, and reads the text back. One part is compared with the whole expected text. Two linked
// parts are checked for the enclosing union, then included in a scene that the external povray
// program must render to a picture.
Model* tiny_part(const char* name) {
    Model* part = model_alloc_part(name, 3, 1, 0);
    const float p[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    memcpy(part->positions, p, sizeof p);
    for (int i = 0; i < 3; i++) part->normals[i * 3 + 2] = 1;
    // The uvs are flat pairs: index 2 is the u of vertex 1 and index 5 the v of vertex 2. The rest
    // are expected to be zero in the exported text.
    part->uvs[2] = 1;
    part->uvs[5] = 0.5f;
    const int32_t t[3] = {0, 1, 2};
    memcpy(part->triangles, t, sizeof t);
    return part;
}

class ModelPov : public FileTree {};

std::string write_pov(const Model* model, const std::string& path) {
    FileStream* out = stream_open(path.c_str(), "wb");
    // A fatal ASSERT needs a function returning void, so this one records the failure and then
    // returns an empty text.
    EXPECT_NE(out, nullptr);
    if (!out) return "";
    EXPECT_EQ(model_write_pov(model, out), 1);
    // Closing comes before reading, so that buffered output has reached the file.
    stream_close(out);
    return read_bytes(path);
}

TEST_F(ModelPov, OnePartIsOneMesh2Block) {
    Model* part = tiny_part("tiny");
    std::string text = write_pov(part, game + "tiny.inc");
    // The stored v is written as it is, not flipped: vertex 0 has v = 0 and prints 0.000000.
    EXPECT_EQ(text, "mesh2 {\n"
                    "\tvertex_vectors {\n\t\t3\n"
                    "\t\t<0.000000,0.000000,0.000000>,\n"
                    "\t\t<1.000000,0.000000,0.000000>,\n"
                    "\t\t<0.000000,1.000000,0.000000>\n\t}\n"
                    "\tnormal_vectors {\n\t\t3\n"
                    "\t\t<0.000000,0.000000,1.000000>,\n"
                    "\t\t<0.000000,0.000000,1.000000>,\n"
                    "\t\t<0.000000,0.000000,1.000000>\n\t}\n"
                    "\tuv_vectors {\n\t\t3\n"
                    "\t\t<0.000000,0.000000>,\n"
                    "\t\t<1.000000,0.000000>,\n"
                    "\t\t<0.000000,0.500000>\n\t}\n"
                    "\tface_indices {\n\t\t1\n"
                    "\t\t<0,1,2>\n\t}\n"
                    "}\n");
    model_free(part);
}

TEST_F(ModelPov, SeveralPartsAreAUnionThatPovrayRenders) {
    Model* model = tiny_part("tiny");
    model->next_part = tiny_part("tiny");
    model->next_part->positions[0] = -1.0f;
    std::string text = write_pov(model, game + "model.inc");
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    ASSERT_EQ(text.rfind("union {\nmesh2 {\n", 0), 0u);
    // On a shorter text, size() - 4 would wrap around, being unsigned.
    ASSERT_GE(text.size(), 4u);
    EXPECT_EQ(text.substr(text.size() - 4), "}\n}\n");
    model_free(model);

    // The include defines nothing by name: wrap it so the scene can place it.
    write_bytes(game + "scene.pov", "#declare model_mesh = \n#include \"model.inc\"\n"
                                    "camera { location <0.3, 0.3, -3> look_at <0.3, 0.3, 0> }\n"
                                    "light_source { <0, 0, -10> color rgb 1 }\n"
                                    "object { model_mesh pigment { color rgb 1 } }\n");
    // Changing directory first lets the relative names of the include, the scene and the picture
    // resolve inside the test tree.
    std::string command = "cd " + game + " && povray +W32 +H32 -D -GA +Oout.png scene.pov 2>&1";
    // The shell appends the exit status to the captured text, so one string carries both the
    // result and povray's messages.
    std::string output = run_output(command + "; echo exit=$?");
    EXPECT_NE(output.find("exit=0"), std::string::npos) << output;
    EXPECT_FALSE(read_bytes(game + "out.png").empty()) << output;
}

} // namespace
