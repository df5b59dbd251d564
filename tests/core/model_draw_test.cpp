// Model drawing: CPU skinning and reflection coordinates, the two passes over the parts, and
// display lists and arrays in a real window.
#include <math.h>
#include <string.h>

#include "text_gl_window.h"

namespace {

// A square of side 2 around the origin in the x-y plane, facing +z, as one part.
Model* square_part(const char* name, float shininess, int32_t bones) {
    Model* part = model_alloc_part(name, 4, 2, bones);
    const float p[12] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    int32_t copies = bones > 0 ? 2 : 1;
    for (int32_t c = 0; c < copies; c++) {
        memcpy(part->positions + c * 12, p, sizeof p);
        for (int i = 0; i < 4; i++) part->normals[c * 12 + i * 3 + 2] = 1;
    }
    const int32_t t[6] = {0, 1, 2, 0, 2, 3};
    memcpy(part->triangles, t, sizeof t);
    for (int i = 0; i < 4 && bones > 0; i++) part->bone_weights[i * 4] = 1.0f;
    part->shininess = shininess;
    part->reflective = shininess == -1.0f;
    part->color[0] = part->color[1] = part->color[2] = part->color[3] = 1.0f;
    model_compute_tangents(part);
    return part;
}

TEST(ModelSkin, BonesMoveTheWorkingCopyFromTheRestPose) {
    Model* part = square_part("skin", 32, 2);
    // Vertex 1 split between bone 0 (a quarter turn about z, then 5 along z) and bone 1 (still).
    part->bone_weights[4] = 0.5f;
    part->bone_weights[5] = 0.5f;
    part->bone_indices[5] = 1;
    const float centres[6] = {0, 0, 0, 0, 0, 0};
    const float translations[6] = {0, 0, 5, 0, 0, 0};
    const float rotations[18] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    model_skin_part(part, centres, translations, rotations, 2);
    // Vertex 0 (-1, -1, 0) wholly on bone 0: turned to (1, -1, 0), moved to z = 5.
    EXPECT_FLOAT_EQ(part->positions[0], 1.0f);
    EXPECT_FLOAT_EQ(part->positions[1], -1.0f);
    EXPECT_FLOAT_EQ(part->positions[2], 5.0f);
    // Vertex 1 (1, -1, 0): half of (1, 1, 5) and half of itself.
    EXPECT_FLOAT_EQ(part->positions[3], 1.0f);
    EXPECT_FLOAT_EQ(part->positions[4], 0.0f);
    EXPECT_FLOAT_EQ(part->positions[5], 2.5f);
    // Normals turn with the bones and stay unit; the rest copy is untouched.
    EXPECT_FLOAT_EQ(part->normals[2], 1.0f);
    EXPECT_FLOAT_EQ(part->positions[12], -1.0f);
    EXPECT_FLOAT_EQ(part->positions[14], 0.0f);
    // Vertex 0's tangent turns with bone 0: (x, y, z) becomes (-y, x, z).
    EXPECT_FLOAT_EQ(part->tangents[0], -part->tangents[13]);
    EXPECT_FLOAT_EQ(part->tangents[1], part->tangents[12]);
    // A different bone count leaves the part alone.
    part->positions[0] = 42.0f;
    model_skin_part(part, centres, translations, rotations, 1);
    EXPECT_FLOAT_EQ(part->positions[0], 42.0f);
    mem_free(part);
}

TEST(ModelSkin, ReflectionCoordinatesLookUpTheMap) {
    Model* part = square_part("chrome", -1, 0);
    const float eye[3] = {0, 0, 5}, position[3] = {0, 0, 0};
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    model_compute_reflection_uvs(part, eye, position, identity);
    // Looking straight at the centre the ray comes back along +z: azimuth along z, a quarter
    // of the way from the pole.
    Model* centre = model_alloc_part("c", 1, 0, 0);
    centre->normals[2] = 1;
    model_compute_reflection_uvs(centre, eye, position, identity);
    EXPECT_FLOAT_EQ(centre->uvs[0], 0.5f);
    EXPECT_FLOAT_EQ(centre->uvs[1], 0.75f);
    // Rotating the model a half turn about y turns the reflected ray to -z in the world.
    const float half_turn[9] = {-1, 0, 0, 0, 1, 0, 0, 0, -1};
    const float behind[3] = {0, 0, -5};
    model_compute_reflection_uvs(centre, behind, position, half_turn);
    EXPECT_FLOAT_EQ(centre->uvs[1], 0.25f);
    for (int i = 0; i < 8; i++) EXPECT_FALSE(isnan(part->uvs[i]));
    mem_free(centre);
    mem_free(part);
}

class GlModel : public GlScreen {
  protected:
    void SetUp() override {
        GlScreen::SetUp();
        open(64, 64);
        model_vertices_drawn = model_triangles_drawn = 0;
    }
    // The square seen from 2 units: it fills the middle of the frame.
    void begin_scene(void) {
        begin();
        set_projection(64, 64, 90);
        glTranslatef(0, 0, -3);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glColor4f(1, 1, 1, 1);
    }
};

const float eye[3] = {0, 0, 3}, origin[3] = {0, 0, 0};
const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

TEST_F(GlModel, NormalPassStopsAtTheFirstReflectivePart) {
    Model* model = square_part("m", 32, 0);
    model->next_part = square_part("m", -1, 0);
    model->next_part->next_part = square_part("m", 16, 0);
    model_compile_display_lists(model);
    EXPECT_NE(model->display_list, 0u);
    EXPECT_EQ(model->next_part->display_list, 0u); // its coordinates change per draw
    begin_scene();
    model_draw(model, eye, origin, identity);
    EXPECT_EQ(model_vertices_drawn, 4);
    EXPECT_EQ(model_triangles_drawn, 2);
    EXPECT_EQ(pixel(32, 32), (Rgb{255, 255, 255}));
    model->next_part->color[0] = 0.5f;
    model->next_part->color[3] = 0.5f;
    model_draw_reflective(model, eye, origin, identity);
    EXPECT_EQ(model_vertices_drawn, 8);
    EXPECT_EQ(model_triangles_drawn, 4);
    // The reflective colour is premultiplied by its alpha: 0.25, 0.5, 0.5.
    Rgb p = pixel(32, 32);
    EXPECT_NEAR(p[0], 64, 1);
    EXPECT_NEAR(p[1], 128, 1);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    model_free(model);
}

TEST_F(GlModel, SkinnedPartsDrawFromTheirArraysOrImmediately) {
    Model* model = square_part("s", 32, 1);
    model_compile_display_lists(model);
    EXPECT_EQ(model->display_list, 0u);
    const float centre[3] = {0, 0, 0}, move[3] = {5, 0, 0};
    const float turn[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int immediate = 0; immediate < 2; immediate++) {
        no_vertex_arrays = immediate;
        begin_scene();
        model_draw_skinned(model, eye, origin, identity, centre, move, turn, 1);
        EXPECT_EQ(pixel(32, 32), (Rgb{0, 0, 0})) << immediate; // moved out of view
        const float back[3] = {0, 0, 0};
        model_draw_skinned(model, eye, origin, identity, centre, back, turn, 1);
        EXPECT_EQ(pixel(32, 32), (Rgb{255, 255, 255})) << immediate;
        kobl_end_frame(window);
        frame = nullptr;
    }
    no_vertex_arrays = 0;
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    model_free(model);
}

TEST_F(GlModel, LoadingWithAWindowCompilesTheDisplayLists) {
    write_bytes(game + "old.hm", "3 1\n0 0 0 0 0 1 0 0\n1 0 0 0 0 1 1 0\n0 1 0 0 0 1 0 1\n0 1 2\n");
    write_bytes(game + "chrome.hm", "HM1\n-1 1 1 1 1 3 1\n0 0 0 0 0 1 0 0\n1 0 0 0 0 1 1 0\n"
                                    "0 1 0 0 0 1 0 1\n0 1 2\n");
    Model* old_form = model_load((game + "old.hm").c_str());
    Model* chrome = model_load((game + "chrome.hm").c_str());
    ASSERT_NE(old_form, nullptr);
    ASSERT_NE(chrome, nullptr);
    EXPECT_NE(old_form->display_list, 0u); // even with the shaders off
    EXPECT_TRUE(glIsList(old_form->display_list));
    EXPECT_EQ(chrome->display_list, 0u);
    EXPECT_EQ(model_is_reflective(chrome), 1);
    reflections = 0;
    EXPECT_EQ(model_is_reflective(chrome), 0);
    reflections = 1;
    EXPECT_EQ(model_is_reflective(old_form), 0);
    GLuint list = old_form->display_list;
    model_purge(1);
    EXPECT_FALSE(glIsList(list)); // freed with the model
}

TEST_F(GlModel, WireframeAndNumberTexture) {
    Model* model = square_part("w", 32, 0);
    begin_scene();
    model_draw_wireframe(model);
    EXPECT_EQ(pixel(32, 32), (Rgb{0, 0, 0})); // no fill inside the lines
    model_free(model);
    const uint8_t bg[3] = {0, 0, 255}, fg[3] = {255, 255, 0};
    TextureId plate = make_number_texture("12", 32, 32, bg, fg);
    EXPECT_NE(plate, 0u);
    glDeleteTextures(1, &plate);
}

} // namespace
