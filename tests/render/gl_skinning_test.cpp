// The nine-bone rider body from the generated data, bent into one pose by the shader programs and
// by the CPU path used when they are off: both must put the body in the same place.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <vector>

#include "bike/bike.h"
#include "core/gl_test_context.h"
#include "render/render_internal.h"

namespace {

const int S = 256;

// A rotation about a unit axis, column by column, as the skinning takes it.
void axis_rotation(const float axis[3], float angle, float out[9]) {
    float c = cosf(angle), s = sinf(angle), t = 1.0f - c;
    float x = axis[0], y = axis[1], z = axis[2];
    const float rows[3][3] = {{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
                              {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
                              {t * x * z - s * y, t * y * z + s * x, t * z * z + c}};
    for (int column = 0; column < 3; column++)
        for (int row = 0; row < 3; row++) out[column * 3 + row] = rows[row][column];
}

class GlSkinning : public GlTest {
  protected:
    GLuint fbo = 0, colour = 0, depth = 0;
    TextureId white = 0;
    void SetUp() override {
        GlTest::SetUp();
        ASSERT_TRUE(gl_capabilities.has_framebuffer_object);
        ASSERT_TRUE(gl_capabilities.has_vertex_shader && gl_capabilities.has_fragment_shader);
        setenv("VT_HOME", getenv("VT_GAME_DIR") ? getenv("VT_GAME_DIR") : ".", 1);
        free_file_index();
        glGenTextures(1, &colour);
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, S, S, 0, GL_RGBA, GL_UNSIGNED_BYTE, NULL);
        glBindTexture(GL_TEXTURE_2D, 0);
        gl_ext.GenRenderbuffersEXT(1, &depth);
        gl_ext.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, depth);
        gl_ext.RenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, S, S);
        gl_ext.GenFramebuffersEXT(1, &fbo);
        gl_ext.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
        gl_ext.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                                       colour, 0);
        gl_ext.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT,
                                          GL_RENDERBUFFER_EXT, depth);
        ASSERT_EQ(gl_ext.CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT),
                  (GLenum)GL_FRAMEBUFFER_COMPLETE_EXT);
        std::vector<uint8_t> pixels(4 * 4 * 4, 255);
        white = upload_texture(pixels.data(), 4, 4, 4, UPLOAD_LEVEL0_ONLY);
        glViewport(0, 0, S, S);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-3.5, 3.5, -4.0, 3.0, -10.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        // Lit by ambient light alone, the texel as it is: the silhouette in white.
        const float one[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 0}, up[4] = {0, 0, 1, 0};
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, one);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, none);
        glLightfv(GL_LIGHT0, GL_AMBIENT, one);
        glLightfv(GL_LIGHT0, GL_SPECULAR, none);
        glLightfv(GL_LIGHT0, GL_POSITION, up);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
        glFogf(GL_FOG_DENSITY, 0);
        for (int k = 0; k < 3; k++) camera_position[k] = 0.0f;
    }
    void TearDown() override {
        shaders_in_use = 0;
        gl_use_program(SHADER_FIXED);
        gl_ext.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        gl_ext.DeleteFramebuffersEXT(1, &fbo);
        gl_ext.DeleteRenderbuffersEXT(1, &depth);
        glDeleteTextures(1, &colour);
        glDeleteTextures(1, &white);
        glDisable(GL_DEPTH_TEST);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        free_file_index();
    }
    // Which pixels the model covers, drawn with the bones (none: the rest pose), on the GPU or
    // the CPU.
    std::vector<uint8_t> silhouette(Model* model, int gpu, const float* centres,
                                    const float* translations, const float* rotations,
                                    int32_t bones) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        shaders_in_use = gpu;
        const float origin[3] = {0, 0, 0}, identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, white);
        if (gpu) {
            gl_use_program(SHADER_LIT);
        } else {
            glDisable(GL_LIGHTING);
            glColor4f(1, 1, 1, 1);
        }
        model_draw_skinned(model, origin, origin, identity, centres, translations, rotations,
                           bones);
        gl_use_program(SHADER_FIXED);
        shaders_in_use = 0;
        glDisable(GL_TEXTURE_2D);
        std::vector<uint8_t> p((size_t)S * S * 3), mask((size_t)S * S);
        glReadPixels(0, 0, S, S, GL_RGB, GL_UNSIGNED_BYTE, p.data());
        for (size_t i = 0; i < mask.size(); i++) mask[i] = p[i * 3] > 128;
        return mask;
    }
    // Pixels covered by one mask and not the other, against those covered by either.
    static double mismatch(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        size_t either = 0, one = 0;
        for (size_t i = 0; i < a.size(); i++) {
            either += a[i] || b[i];
            one += a[i] != b[i];
        }
        return either ? (double)one / (double)either : 1.0;
    }
};

TEST_F(GlSkinning, TheShadersBendTheNineBoneRiderAsTheCpuDoes) {
    ASSERT_EQ(gl_init_shaders(), 1);
    Model* body = model_read_file("@rider_body.hm");
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->bone_count, RIDER_BONES);
    for (Model* part = body; part; part = part->next_part) ASSERT_EQ(part->display_list, 0u);
    // Every bone turned its own way about its own centre and moved a little: elbows, shoulders,
    // knees, hips and the pelvis all bend the body differently.
    const BikeDefinition* rider = find_bike_definition("450uxf(2017)");
    ASSERT_NE(rider, nullptr);
    float centres[RIDER_BONES][3], translations[RIDER_BONES][3], rotations[RIDER_BONES][9];
    for (int b = 0; b < RIDER_BONES; b++) {
        float axis[3] = {0.3f + 0.1f * b, b % 2 ? -0.8f : 0.6f, 0.5f};
        float length = sqrtf(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
        for (float& a : axis) a /= length;
        axis_rotation(axis, 0.35f + 0.12f * b, rotations[b]);
        // The generated rider is built around the rest points the game turns the bones about.
        for (int k = 0; k < 3; k++) centres[b][k] = rider->bone_rest_positions[b][k];
        translations[b][0] = 0.05f * (b - 4);
        translations[b][1] = b < 4 ? 0.2f : -0.1f;
        translations[b][2] = 0.0f;
    }
    std::vector<uint8_t> rest = silhouette(body, 0, NULL, NULL, NULL, 0);
    std::vector<uint8_t> gpu =
        silhouette(body, 1, centres[0], translations[0], rotations[0], RIDER_BONES);
    std::vector<uint8_t> cpu =
        silhouette(body, 0, centres[0], translations[0], rotations[0], RIDER_BONES);
    size_t covered = 0;
    for (uint8_t m : gpu) covered += m;
    EXPECT_GT(covered, (size_t)S * S / 50);
    // The pose moves the body a long way from its rest pose; both paths put it in one place, to
    // within the pixels along its outline.
    EXPECT_GT(mismatch(rest, cpu), 0.3);
    EXPECT_LT(mismatch(gpu, cpu), 0.03);
    model_free(body);
}

} // namespace
