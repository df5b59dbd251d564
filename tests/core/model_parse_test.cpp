// Reading "HM" model files: both forms, parts until one fails, bone weights, bad triangles and
// counts, tangents, and the writer's round trip.
#include <math.h>
#include <string.h>

#include "console_lines.h"
#include "file_layer_fixture.h"

namespace {

class ModelFile : public FileTree {
  protected:
    Model* model = nullptr;
    void SetUp() override {
        FileTree::SetUp();
        console_clear();
    }
    void TearDown() override {
        if (model) model_free(model);
        FileTree::TearDown();
    }
    Model* read(const std::string& text) {
        write_bytes(game + "m.hm", text);
        model = model_read_file((game + "m.hm").c_str());
        return model;
    }
};

int part_count(const Model* m) {
    int n = 0;
    for (; m; m = m->next_part) n++;
    return n;
}

// One triangle with its three vertices: position, normal, u, v.
std::string triangle_part(const char* header) {
    return std::string(header) +
           "\n0 0 0  0 0 1  0 0\n1 0 0  0 0 1  1 0\n0 1 0  0 0 1  0 1\n0 1 2\n";
}

TEST_F(ModelFile, TwoPartsThenJunkGiveTwoParts) {
    std::string text = std::string("HM1\n") + triangle_part("32 1 0.5 0.25 1 3 1") +
                       triangle_part("-1 0.5 1 1 1 3 1") + "this is not a part\n";
    ASSERT_NE(read(text), nullptr);
    EXPECT_EQ(part_count(model), 2);
    EXPECT_EQ(model->bone_count, 0);
    EXPECT_FLOAT_EQ(model->shininess, 32.0f);
    EXPECT_FLOAT_EQ(model->color[0], 0.5f);
    EXPECT_FLOAT_EQ(model->color[1], 0.25f);
    EXPECT_FLOAT_EQ(model->color[3], 1.0f); // alpha only counts for negative shininess
    EXPECT_EQ(model->reflective, 1);        // the OR over the parts
    const Model* second = model->next_part;
    EXPECT_EQ(second->reflective, 1);
    EXPECT_FLOAT_EQ(second->color[3], 0.5f);
    EXPECT_STREQ(second->name, model->name);
    // v is stored flipped.
    EXPECT_FLOAT_EQ(model->uvs[1], 1.0f);
    EXPECT_FLOAT_EQ(model->uvs[5], 0.0f);
    EXPECT_EQ(model->display_list, 0u); // no window: no GL work
}

TEST_F(ModelFile, HeadersThatGiveNoModel) {
    const char* cases[] = {
        "HM3\n32 1 1 1 1 3 1\n",      // unknown version
        "HM2\nbones\n",               // version 2 without its bone count
        "HM1\n32 1 1 1 1 3 1\n0 0 0", // the first part does not convert
        "HMx",                        // header without a version, then nothing readable
        "",                           // empty file
    };
    for (const char* text : cases) {
        EXPECT_EQ(read(text), nullptr) << text;
        model = nullptr;
    }
    EXPECT_EQ(model_read_file((game + "missing.hm").c_str()), nullptr);
}

TEST_F(ModelFile, OldFormIsOneWhitePart) {
    ASSERT_NE(read("3 1\n0 0 0 0 0 1 0 0\n1 0 0 0 0 1 1 0\n0 1 0 0 0 1 0 1\n2 1 0\n"), nullptr);
    EXPECT_EQ(part_count(model), 1);
    EXPECT_FLOAT_EQ(model->shininess, 32.0f);
    for (int i = 0; i < 4; i++) EXPECT_FLOAT_EQ(model->color[i], 1.0f);
    EXPECT_EQ(model->triangle_count, 1);
    EXPECT_EQ(model->triangles[0], 2);
    EXPECT_EQ(model_part_wants_display_list(model), 1);
}

TEST_F(ModelFile, OldFormThatFailsGivesNothing) {
    EXPECT_EQ(read("3 1\n0 0 0 0 0 1 0 0\n1 0 0 0 0 1 1 0\n"), nullptr);
}

TEST_F(ModelFile, WeightsKeepFourSlotsAndSumToOne) {
    // Five bones; vertex 0 has five positive weights, vertex 1 none, vertex 2 one.
    std::string text = "HM2 5 rider\n"
                       "32 1 1 1 1 3 1\n"
                       "0 0 0 0 0 1 0 0  0.1 0.2 0.3 0.4 0.05\n"
                       "1 0 0 0 0 1 1 0  0 0 0 0 0\n"
                       "0 1 0 0 0 1 0 1  0 0 0 2 0\n"
                       "0 1 2\n";
    ASSERT_NE(read(text), nullptr);
    EXPECT_EQ(model->bone_count, 5);
    const float* w = model->bone_weights;
    const int32_t* b = model->bone_indices;
    // 0.05 took the slot of 0.1, the smallest.
    const float expected[4] = {0.05f / 0.95f, 0.2f / 0.95f, 0.3f / 0.95f, 0.4f / 0.95f};
    const int32_t bones[4] = {4, 1, 2, 3};
    for (int k = 0; k < 4; k++) {
        EXPECT_NEAR(w[k], expected[k], 1e-6);
        EXPECT_EQ(b[k], bones[k]);
    }
    for (int k = 0; k < 4; k++) {
        EXPECT_FLOAT_EQ(w[4 + k], 0.25f);
        EXPECT_EQ(b[4 + k], 0);
    }
    EXPECT_FLOAT_EQ(w[8], 1.0f);
    EXPECT_EQ(b[8], 3);
    EXPECT_EQ(console_lines_with("Warning: vertex with more than 4 bone influences"), 1);
    // The rest pose follows the working copy.
    EXPECT_FLOAT_EQ(model->positions[9 + 3], 1.0f);
    EXPECT_EQ(model_part_wants_display_list(model), shaders_in_use);
}

TEST_F(ModelFile, BadTrianglesAreDroppedAndCounted) {
    std::string text = "HM1\n32 1 1 1 1 4 4\n"
                       "0 0 0 0 0 1 0 0\n1 0 0 0 0 1 1 0\n0 1 0 0 0 1 0 1\n2 0 0 0 0 1 1 1\n"
                       "0 1 2\n"  // good
                       "0 1 4\n"  // index equal to the vertex count
                       "0 1 3\n"  // on one line: no area
                       "2 1 0\n"; // good
    ASSERT_NE(read(text), nullptr);
    EXPECT_EQ(model->triangle_count, 2);
    const int32_t kept[6] = {0, 1, 2, 2, 1, 0};
    for (int i = 0; i < 6; i++) EXPECT_EQ(model->triangles[i], kept[i]);
    EXPECT_EQ(console_lines_with("2 degenerate triangles deleted in"), 1);
}

TEST_F(ModelFile, NegativeOrAbsurdCountsAreRefusedBeforeAllocating) {
    const char* headers[] = {"32 1 1 1 1 -3 1", "32 1 1 1 1 3 -1", "32 1 1 1 1 2000000000 1",
                             "32 1 1 1 1 3 2000000000"};
    for (const char* header : headers) {
        EXPECT_EQ(read(std::string("HM1\n") + header + "\n"), nullptr) << header;
        model = nullptr;
        // As a later part it ends the list; the parts before it stay.
        ASSERT_NE(read(std::string("HM1\n") + triangle_part("32 1 1 1 1 3 1") + header + "\n"),
                  nullptr);
        EXPECT_EQ(part_count(model), 1);
        model_free(model);
        model = nullptr;
    }
    EXPECT_EQ(read("-5 2\n"), nullptr);
    model = nullptr;
    EXPECT_EQ(read("1 2000000000\n"), nullptr);
    model = nullptr;
    EXPECT_EQ(model_alloc_part("x", -1, 0, 0), nullptr);
    EXPECT_EQ(model_alloc_part("x", 0, MODEL_MAX_TRIANGLES + 1, 0), nullptr);
}

// A unit quad in the x-y plane, two triangles.
Model* unit_quad(float v_top) {
    Model* quad = model_alloc_part("quad", 4, 2, 0);
    const float p[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const float file_v[4] = {1 - v_top, 1 - v_top, v_top, v_top};
    const float u[4] = {0, 1, 1, 0};
    memcpy(quad->positions, p, sizeof p);
    for (int i = 0; i < 4; i++) {
        quad->normals[i * 3 + 2] = 1;
        quad->uvs[i * 2] = u[i];
        quad->uvs[i * 2 + 1] = 1.0f - file_v[i];
    }
    const int32_t t[6] = {0, 1, 2, 0, 2, 3};
    memcpy(quad->triangles, t, sizeof t);
    return quad;
}

TEST(ModelTangents, UnitQuadTangentsFollowUAndTheHandedness) {
    // File v growing with y: the stored v runs against y, the frame turns left-handed and the
    // tangent is flipped, so the bitangent stays normal x tangent.
    Model* quad = unit_quad(1.0f);
    model_compute_tangents(quad);
    for (int i = 0; i < 4; i++) {
        EXPECT_FLOAT_EQ(quad->tangents[i * 3], -1.0f) << i;
        EXPECT_FLOAT_EQ(quad->tangents[i * 3 + 1], 0.0f);
        EXPECT_FLOAT_EQ(quad->tangents[i * 3 + 2], 0.0f);
    }
    mem_free(quad);
    // File v running down the picture: the frame is right-handed and the tangent is +u.
    quad = unit_quad(0.0f);
    model_compute_tangents(quad);
    for (int i = 0; i < 4; i++) EXPECT_FLOAT_EQ(quad->tangents[i * 3], 1.0f) << i;
    mem_free(quad);
}

TEST(ModelTangents, WithoutTextureMappingTheLongerEdgeAndUnusedVerticesGetX) {
    Model* part = model_alloc_part("flat", 4, 1, 0);
    const float p[12] = {0, 0, 0, 0, 0, 2, 0, 1, 0, 5, 5, 5};
    memcpy(part->positions, p, sizeof p);
    const int32_t t[3] = {0, 1, 2};
    memcpy(part->triangles, t, sizeof t);
    model_compute_tangents(part);             // every uv is 0: no mapping
    EXPECT_FLOAT_EQ(part->tangents[2], 1.0f); // along e1, the longer edge (0, 0, 2)
    EXPECT_FLOAT_EQ(part->tangents[9], 1.0f); // vertex 3 is in no triangle: (1, 0, 0)
    EXPECT_EQ(model_triangle_is_degenerate(part, 0), 0);
    mem_free(part);
}

TEST_F(ModelFile, WriterRoundTrip) {
    Model* first = model_alloc_part("gen", 3, 1, 2);
    Model* second = model_alloc_part("gen", 3, 1, 2);
    first->next_part = second;
    for (Model* part : {first, second}) {
        for (int i = 0; i < 3; i++) {
            float pos[3] = {0.1f * i, i == 1 ? 1.0f : 0.0f, i == 2 ? 1.0f / 3.0f : 0.0f};
            memcpy(part->positions + (3 + i) * 3, pos, sizeof pos);
            part->normals[(3 + i) * 3 + 1] = 1.0f;
            part->uvs[i * 2] = 0.3f * i;
            part->uvs[i * 2 + 1] = 0.75f;
            part->bone_weights[i * 4] = 0.75f;
            part->bone_weights[i * 4 + 1] = 0.25f;
            part->bone_indices[i * 4 + 1] = 1;
        }
        const int32_t t[3] = {0, 1, 2};
        memcpy(part->triangles, t, sizeof t);
    }
    first->shininess = 16.0f;
    second->shininess = -1.0f;
    second->color[3] = 0.4f;
    FileStream* out = stream_open((game + "gen.hm").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(model_write_hm(first, out), 1);
    stream_close(out);
    model = model_read_file((game + "gen.hm").c_str());
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(part_count(model), 2);
    EXPECT_EQ(model->bone_count, 2);
    EXPECT_FLOAT_EQ(model->next_part->color[3], 0.4f);
    EXPECT_EQ(model->reflective, 1);
    for (const Model *a = first, *b = model; a; a = a->next_part, b = b->next_part) {
        EXPECT_FLOAT_EQ(a->shininess, b->shininess);
        for (int i = 0; i < 9; i++) EXPECT_EQ(a->positions[9 + i], b->positions[9 + i]);
        for (int i = 0; i < 6; i++) EXPECT_EQ(a->uvs[i], b->uvs[i]);
        for (int i = 0; i < 12; i++) EXPECT_FLOAT_EQ(a->bone_weights[i], b->bone_weights[i]);
        for (int i = 0; i < 12; i++) EXPECT_EQ(a->bone_indices[i], b->bone_indices[i]);
    }
    model_free(first);
}

} // namespace
