// The seven programs by what they draw: one quad facing the eye (normal +z, tangent +x) into a
// small frame buffer, its middle pixel read back under lights, normal maps, specular maps and
// reflection maps chosen so that each program's own step decides the colour.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "core/gl_test_context.h"
#include "render/render_internal.h"

namespace {

// An odd size: the middle pixel is centred on the eye's axis, so the eye looks straight at it.
const int N = 15;

struct Rgba {
    int r, g, b, a;
};

// A texture of w x h texels (rows from t = 0), sampled without filtering.
GLuint make_texture(int w, int h, const std::vector<Rgba>& texels) {
    std::vector<uint8_t> bytes;
    for (const Rgba& t : texels) {
        bytes.push_back((uint8_t)t.r), bytes.push_back((uint8_t)t.g);
        bytes.push_back((uint8_t)t.b), bytes.push_back((uint8_t)t.a);
    }
    // Made on the active unit, whose own texture is put back after.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, (GLuint)bound);
    return id;
}

GLuint solid(int r, int g, int b, int a = 255) {
    return make_texture(1, 1, {{r, g, b, a}});
}

// A normal map texel for a unit vector in the tangent frame (x tangent, y bitangent, z normal).
GLuint normal_texel(float x, float y, float z) {
    auto byte = [](float v) { return (int)lrintf((v + 1.0f) * 127.5f); };
    return solid(byte(x), byte(y), byte(z));
}

class GlShaderPixels : public GlTest {
  protected:
    GLuint fbo = 0, target = 0;
    std::vector<GLuint> made;
    void SetUp() override {
        GlTest::SetUp();
        ASSERT_TRUE(gl_capabilities.has_framebuffer_object);
        ASSERT_EQ(gl_init_shaders(), 1);
        glGenTextures(1, &target);
        glBindTexture(GL_TEXTURE_2D, target);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, N, N, 0, GL_RGBA, GL_UNSIGNED_BYTE, NULL);
        glBindTexture(GL_TEXTURE_2D, 0);
        gl_ext.GenFramebuffersEXT(1, &fbo);
        gl_ext.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
        gl_ext.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                                       target, 0);
        ASSERT_EQ(gl_ext.CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT),
                  (GLenum)GL_FRAMEBUFFER_COMPLETE_EXT);
        glViewport(0, 0, N, N);
        for (GLenum m : {GL_PROJECTION, GL_MODELVIEW}) {
            glMatrixMode(m);
            glLoadIdentity();
        }
        for (GLenum unit : {GL_TEXTURE0_ARB, GL_TEXTURE1_ARB}) {
            gl_ext.ActiveTextureARB(unit);
            glMatrixMode(GL_TEXTURE);
            glLoadIdentity();
        }
        gl_ext.ActiveTextureARB(GL_TEXTURE0_ARB);
        glMatrixMode(GL_MODELVIEW);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glFogf(GL_FOG_DENSITY, 0);
        const float none[4] = {0, 0, 0, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
        material({0, 0, 0}, {1, 1, 1}, {0, 0, 0}, 8);
        light({0, 0, 1}, {0, 0, 0}, {1, 1, 1}, {1, 1, 1});
        glColor4f(1, 1, 1, 1);
    }
    void TearDown() override {
        gl_use_program(SHADER_FIXED);
        for (int unit = 3; unit >= 0; unit--) {
            gl_ext.ActiveTextureARB(GL_TEXTURE0_ARB + unit);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        gl_ext.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        gl_ext.DeleteFramebuffersEXT(1, &fbo);
        glDeleteTextures(1, &target);
        for (GLuint t : made) glDeleteTextures(1, &t);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }
    struct V3 {
        float x, y, z;
    };
    static void material(V3 ambient, V3 diffuse, V3 specular, float shininess) {
        const float a[4] = {ambient.x, ambient.y, ambient.z, 1},
                    d[4] = {diffuse.x, diffuse.y, diffuse.z, 1},
                    s[4] = {specular.x, specular.y, specular.z, 1};
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, a);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, d);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, s);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess);
    }
    // Light 0 from a direction (eye space: the modelview is the identity).
    static void light(V3 direction, V3 ambient, V3 diffuse, V3 specular) {
        const float p[4] = {direction.x, direction.y, direction.z, 0},
                    a[4] = {ambient.x, ambient.y, ambient.z, 1},
                    d[4] = {diffuse.x, diffuse.y, diffuse.z, 1},
                    s[4] = {specular.x, specular.y, specular.z, 1};
        glLightfv(GL_LIGHT0, GL_POSITION, p);
        glLightfv(GL_LIGHT0, GL_AMBIENT, a);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, d);
        glLightfv(GL_LIGHT0, GL_SPECULAR, s);
    }
    GLuint keep(GLuint t) {
        made.push_back(t);
        return t;
    }
    static void bind(int unit, GLuint texture) {
        gl_ext.ActiveTextureARB(GL_TEXTURE0_ARB + unit);
        glBindTexture(GL_TEXTURE_2D, texture);
        gl_ext.ActiveTextureARB(GL_TEXTURE0_ARB);
    }
    // The quad half a unit in front of the eye through the slot's program; its middle pixel.
    // With s_along_y the texture's s runs up the screen instead of across it.
    Rgba draw(uint32_t slot, bool s_along_y = false) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        gl_use_program(slot);
        if (slot <= SHADER_NORM_SPEC_LIT) gl_set_bone_uniforms(0, NULL, NULL, NULL);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, tangent[3] = {1, 0, 0};
        glBegin(GL_QUADS);
        for (const float* c : corners) {
            float s = (c[0] + 1) / 2, t = (c[1] + 1) / 2;
            glNormal3f(0, 0, 1);
            gl_ext.MultiTexCoord3fvARB(GL_TEXTURE1_ARB, tangent);
            if (s_along_y)
                glTexCoord2f(t, 1 - s);
            else
                glTexCoord2f(s, t);
            glVertex3f(c[0], c[1], -0.5f);
        }
        glEnd();
        gl_use_program(SHADER_FIXED);
        uint8_t p[4];
        glReadPixels(N / 2, N / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2], p[3]};
    }
};

#define EXPECT_RGB_NEAR(pixel, R, G, B, tolerance)                                                 \
    do {                                                                                           \
        Rgba q = (pixel);                                                                          \
        EXPECT_NEAR(q.r, (R), (tolerance));                                                        \
        EXPECT_NEAR(q.g, (G), (tolerance));                                                        \
        EXPECT_NEAR(q.b, (B), (tolerance));                                                        \
    } while (0)

TEST_F(GlShaderPixels, LitShadesTheTexelByTheLightsAngle) {
    bind(0, keep(solid(200, 100, 40)));
    struct Case {
        V3 direction;
        float ndl;
    } cases[] = {{{0, 0, 1}, 1.0f}, {{0.8660254f, 0, 0.5f}, 0.5f}, {{0, 0, -1}, 0.0f}};
    for (const Case& c : cases) {
        light(c.direction, {0, 0, 0}, {1, 1, 1}, {0, 0, 0});
        EXPECT_RGB_NEAR(draw(SHADER_LIT), 200 * c.ndl, 100 * c.ndl, 40 * c.ndl, 2);
    }
}

TEST_F(GlShaderPixels, NormLitTurnsTheLightingWithItsNormalMap) {
    bind(0, keep(solid(200, 200, 200)));
    light({0.7071068f, 0, 0.7071068f}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0});
    struct Case {
        GLuint normal_map;
        float ndl;
    } cases[] = {{keep(normal_texel(0, 0, 1)), 0.7071068f},
                 {keep(normal_texel(0.7071068f, 0, 0.7071068f)), 1.0f}, // toward the light
                 {keep(normal_texel(-0.7071068f, 0, 0.7071068f)), 0.0f}};
    for (const Case& c : cases) {
        bind(1, c.normal_map);
        float v = 200 * c.ndl;
        EXPECT_RGB_NEAR(draw(SHADER_NORM_LIT), v, v, v, 4);
    }
}

TEST_F(GlShaderPixels, NormSpecLitTakesItsHighlightFromTheSpecularMap) {
    // No diffuse light: only the highlight of a light straight along the reflection shows.
    bind(0, keep(solid(255, 255, 255)));
    bind(1, keep(normal_texel(0, 0, 1)));
    light({0, 0, 1}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1});
    struct Case {
        Rgba specular;
    } cases[] = {{{255, 255, 255, 255}}, {{0, 0, 0, 255}}, {{255, 0, 0, 255}}, {{0, 160, 0, 40}}};
    for (const Case& c : cases) {
        bind(2, keep(make_texture(1, 1, {c.specular})));
        EXPECT_RGB_NEAR(draw(SHADER_NORM_SPEC_LIT), c.specular.r, c.specular.g, c.specular.b, 3);
    }
}

// A 3 x 3 reflection map: the middle column and top row at (0.5, 0.75) is where a reflection
// straight back at the eye lands; (0.25, 0.5) is a reflection along minus x, (0.75, 0.5) plus x.
std::vector<Rgba> env_texels() {
    std::vector<Rgba> texels;
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 3; column++)
            texels.push_back({40 + 80 * column, 40 + 80 * row, 100, 255});
    return texels;
}

TEST_F(GlShaderPixels, EnvLooksUpTheReflectionTurnedByTheEnvironmentMatrix) {
    bind(0, keep(make_texture(3, 3, env_texels())));
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    gl_set_envmat(identity);
    EXPECT_RGB_NEAR(draw(SHADER_ENV), 120, 200, 100, 1); // column 1, row 2
    // Turned so that the eye's +z becomes -x.
    const float turn[9] = {0, 0, -1, 0, 1, 0, 1, 0, 0};
    gl_set_envmat(turn);
    EXPECT_RGB_NEAR(draw(SHADER_ENV), 40, 120, 100, 1); // column 0, row 1
    // The vertex colour tints it.
    glColor4f(0.5f, 0.5f, 0.5f, 1);
    EXPECT_RGB_NEAR(draw(SHADER_ENV), 20, 60, 50, 2);
}

TEST_F(GlShaderPixels, NormEnvReflectsAboutTheNormalMapsNormal) {
    bind(0, keep(make_texture(3, 3, env_texels())));
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    gl_set_envmat(identity);
    bind(1, keep(normal_texel(0, 0, 1)));
    EXPECT_RGB_NEAR(draw(SHADER_NORM_ENV), 120, 200, 100, 1);
    // A normal leaning 45 degrees along +x sends the eye's ray off along +x.
    bind(1, keep(normal_texel(0.7071068f, 0, 0.7071068f)));
    EXPECT_RGB_NEAR(draw(SHADER_NORM_ENV), 200, 120, 100, 1); // column 2, row 1
}

TEST_F(GlShaderPixels, TerrainNormalsLayADecalsNormalOverTheGround) {
    // The ground normal map keeps x and z in red and blue and its light factor in green; a
    // decal's normal (x, z in red and green, up in blue) is turned by how it lies on the screen.
    struct Case {
        Rgba base, decal;
        bool s_along_y;
        int r, g, b;
    } cases[] = {
        // A flat decal leaves the ground's normal and light factor as they are.
        {{128, 150, 128, 255}, {128, 128, 255, 200}, false, 128, 150, 128},
        {{178, 90, 128, 255}, {128, 128, 255, 200}, false, 178, 90, 128},
        // A decal leaning along its s moves the normal off along x, in red...
        {{128, 150, 128, 255}, {64, 128, 240, 200}, false, 190, 150, 128},
        // ...and with the decal turned on the screen, off along z, in blue.
        {{128, 150, 128, 255}, {64, 128, 240, 200}, true, 128, 150, 190},
    };
    for (const Case& c : cases) {
        bind(0, keep(make_texture(1, 1, {c.decal})));
        bind(1, keep(make_texture(1, 1, {c.base})));
        Rgba p = draw(SHADER_TERRAIN_NORMALS, c.s_along_y);
        EXPECT_RGB_NEAR(p, c.r, c.g, c.b, 4);
        EXPECT_EQ(p.a, 200);
    }
}

TEST_F(GlShaderPixels, TerrainLightsTheGroundByItsNormalAndLightFactor) {
    bind(0, keep(solid(200, 160, 120)));
    bind(2, keep(solid(0, 0, 0))); // no specular
    // The ground's up is y: a light from straight above.
    light({0, 1, 0}, {0, 0, 0}, {1, 1, 1}, {1, 1, 1});
    struct Case {
        Rgba normal;
        float shade;
    } cases[] = {{{128, 255, 128, 255}, 1.0f},
                 {{128, 128, 128, 255}, 0.5f},  // half the light factor
                 {{217, 255, 128, 255}, 0.71f}, // leaning 45 degrees
                 {{128, 255, 217, 255}, 0.71f}};
    for (const Case& c : cases) {
        bind(1, keep(make_texture(1, 1, {c.normal})));
        EXPECT_RGB_NEAR(draw(SHADER_TERRAIN), 200 * c.shade, 160 * c.shade, 120 * c.shade, 5);
    }
}

} // namespace
