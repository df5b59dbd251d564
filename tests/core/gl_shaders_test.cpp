// The seven programs on Mesa: built, their samplers on their units, binds counted, the uniforms
// set, one draw through the lit program, and a broken source failing cleanly.
#include "gl_test_context.h"

namespace {

// Builds the shader programs in a real GL context and checks them by reading state back from GL.
// Tests fill the global shader_programs table through gl_init_shaders, then bind by slot with
// gl_use_program, where slot 0 means no program. Bone uniforms go to the bound program, so a bind
// must come before them, while the envmat call reaches its programs by itself. The last test swaps
// a global shader source and must put it back.
class GlShaders : public GlTest {
  protected:
    // The base SetUp comes first because it creates the context and fills gl_capabilities, which
    // the checks below read.
    void SetUp() override {
        GlTest::SetUp();
        ASSERT_TRUE(gl_capabilities.has_vertex_shader && gl_capabilities.has_fragment_shader);
        ASSERT_GT(gl_capabilities.texture_units, 3);
    }
};

// Reads through the program handle, so the slot need not be bound. If the program has no active
// uniform of that name the location is -1 and -99 comes back, which matches no expected unit or
// count.
static GLint uniform_int(uint32_t slot, const char* name) {
    GLint value = -99;
    GLint location = gl_ext.GetUniformLocationARB(shader_programs[slot].program, name);
    if (location != -1) gl_ext.GetUniformivARB(shader_programs[slot].program, location, &value);
    return value;
}

TEST_F(GlShaders, AllSevenProgramsBuildWithTheirSamplerUnits) {
    ASSERT_EQ(gl_init_shaders(), 1);
    EXPECT_EQ(current_shader_slot, 0u);
    EXPECT_EQ(shader_programs[0].program, 0u);
    for (int slot = 1; slot < SHADER_SLOT_COUNT; slot++) {
        GLint linked = 0;
        ASSERT_NE(shader_programs[slot].program, 0u) << slot;
        gl_ext.GetObjectParameterivARB(shader_programs[slot].program, GL_OBJECT_LINK_STATUS_ARB,
                                       &linked);
        EXPECT_EQ(linked, 1) << shader_sources[slot].label;
        // Still -1 after the build even for the lit program, which does have an nbones uniform:
        // building does not fill in this location.
        EXPECT_EQ(shader_programs[slot].nbones_location, -1);
    }
    struct Case {
        uint32_t slot;
        const char* name;
        GLint unit;
    } cases[] = {{SHADER_LIT, "tex", 0},
                 {SHADER_NORM_LIT, "nmap", 1},
                 {SHADER_NORM_ENV, "nmap", 1},
                 {SHADER_NORM_SPEC_LIT, "nmap", 1},
                 {SHADER_NORM_SPEC_LIT, "smap", 2},
                 {SHADER_TERRAIN_NORMALS, "base", 1},
                 {SHADER_TERRAIN_NORMALS, "tex", 0},
                 {SHADER_TERRAIN, "nmap", 1},
                 {SHADER_TERRAIN, "smap", 2}};
    for (const Case& c : cases) EXPECT_EQ(uniform_int(c.slot, c.name), c.unit) << c.name;
}

TEST_F(GlShaders, OnlyRealBindsAreCounted) {
    ASSERT_EQ(gl_init_shaders(), 1);
    // Reset after the build, so that only the four calls below are counted. The first lit bind and
    // the return to slot 0 make 2; the repeated bind adds nothing, and 8, one past the last slot,
    // must not add a third.
    shader_switch_count = 0;
    gl_use_program(SHADER_LIT);
    gl_use_program(SHADER_LIT);
    gl_use_program(8);
    gl_use_program(SHADER_FIXED);
    EXPECT_EQ(shader_switch_count, 2);
    EXPECT_EQ(current_shader_slot, 0u);
}

TEST_F(GlShaders, EnvmatReadsAsWrittenAndSlotZeroIsBoundAfter) {
    ASSERT_EQ(gl_init_shaders(), 1);
    // Nine different values make a swapped row and column show up: m[1] = 2 is row 0, column 1,
    // and must come back as got[3].
    const float m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    gl_set_envmat(m);
    EXPECT_EQ(current_shader_slot, 0u);
    for (uint32_t slot : {SHADER_ENV, SHADER_NORM_ENV}) {
        GLhandleARB program = shader_programs[slot].program;
        float got[9];
        gl_ext.GetUniformfvARB(program, gl_ext.GetUniformLocationARB(program, "envmat"), got);
        // GL hands back columns: column c, row r is m[r][c].
        for (int r = 0; r < 3; r++)
            for (int c = 0; c < 3; c++) EXPECT_EQ(got[c * 3 + r], m[r * 3 + c]) << slot;
    }
}

TEST_F(GlShaders, NoBonesSetsOnlyTheBoneCount) {
    ASSERT_EQ(gl_init_shaders(), 1);
    gl_use_program(SHADER_LIT);
    const float centres[6] = {1, 2, 3, 4, 5, 6}, moves[6] = {0, 0, 0, 0, 0, 0};
    float turns[18] = {};
    gl_set_bone_uniforms(2, centres, moves, turns);
    GLhandleARB program = shader_programs[SHADER_LIT].program;
    float second[3] = {0, 0, 0};
    gl_ext.GetUniformfvARB(program, gl_ext.GetUniformLocationARB(program, "bone_c[1]"), second);
    EXPECT_EQ(second[2], 6.0f);
    EXPECT_EQ(uniform_int(SHADER_LIT, "nbones"), 2);
    // The 7s differ from the first upload, so a write made despite the count of 0 would show: the
    // second centre's z would read 7 instead of 6.
    const float others[6] = {7, 7, 7, 7, 7, 7};
    gl_set_bone_uniforms(0, others, others, turns);
    EXPECT_EQ(uniform_int(SHADER_LIT, "nbones"), 0);
    gl_ext.GetUniformfvARB(program, gl_ext.GetUniformLocationARB(program, "bone_c[1]"), second);
    EXPECT_EQ(second[2], 6.0f); // untouched
    gl_use_program(SHADER_FIXED);
    // Without a program bound nothing is set.
    gl_set_bone_uniforms(1, others, others, turns);
    EXPECT_EQ(uniform_int(SHADER_LIT, "nbones"), 0);
}

TEST_F(GlShaders, TheLitProgramDrawsTheTexelUnderFullAmbientLight) {
    ASSERT_EQ(gl_init_shaders(), 1);
    std::vector<uint8_t> chain(mip_chain_bytes(2, 2, 4));
    // Every level of the chain gets the same colour, so the result does not depend on which level
    // the sampler picks.
    for (size_t i = 0; i < chain.size(); i += 4) {
        chain[i] = 60;
        chain[i + 1] = 120;
        chain[i + 2] = 240;
        chain[i + 3] = 255;
    }
    TextureId tid = upload_texture(chain.data(), 2, 2, 4, 0);
    // With ambient material and light at 1, diffuse, specular and scene ambient at 0 and no fog,
    // lighting multiplies the texel by 1, so 60, 120, 240 should come out unchanged within
    // rounding.
    const float one[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 0}, up[4] = {0, 0, 1, 0};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, one);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 1);
    glLightfv(GL_LIGHT0, GL_AMBIENT, one);
    glLightfv(GL_LIGHT0, GL_POSITION, up);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
    glFogf(GL_FOG_DENSITY, 0);
    gl_use_program(SHADER_LIT);
    // Needs the lit program bound already. A count of 0 turns bone movement off, and the arrays
    // may then be NULL.
    gl_set_bone_uniforms(0, NULL, NULL, NULL);
    std::vector<uint8_t> pixel = draw_textured_quad(tid);
    gl_use_program(SHADER_FIXED);
    ASSERT_EQ(pixel.size(), 4u);
    EXPECT_NEAR(pixel[0], 60, 1);
    EXPECT_NEAR(pixel[1], 120, 1);
    EXPECT_NEAR(pixel[2], 240, 1);
    EXPECT_EQ(pixel[3], 255);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    glDeleteTextures(1, &tid);
}

TEST_F(GlShaders, ABrokenSourceDeletesEveryProgramBuiltBefore) {
    // The queries tell whether GL still knows a name. They return false for a deleted object and
    // also for 0, so the checks hold whether or not the table's entries are cleared.
    typedef GLboolean (*IsObject)(GLuint);
    IsObject is_program = (IsObject)SDL_GL_GetProcAddress("glIsProgram");
    IsObject is_shader = (IsObject)SDL_GL_GetProcAddress("glIsShader");
    ASSERT_TRUE(is_program && is_shader);
    const char* kept = shader_sources[SHADER_NORM_ENV].fragment;
    shader_sources[SHADER_NORM_ENV].fragment = "#define MAX_BONE 10\nvoid main() { oops }\n";
    EXPECT_EQ(gl_init_shaders(), 0);
    // Restored right after the call, before any check, since the source table is global.
    shader_sources[SHADER_NORM_ENV].fragment = kept;
    for (int slot = SHADER_LIT; slot <= SHADER_NORM_LIT; slot++) {
        EXPECT_FALSE(is_program(shader_programs[slot].program)) << slot;
        EXPECT_FALSE(is_shader(shader_programs[slot].vertex_shader)) << slot;
        EXPECT_FALSE(is_shader(shader_programs[slot].fragment_shader)) << slot;
    }
    EXPECT_FALSE(is_shader(shader_programs[SHADER_NORM_ENV].fragment_shader));
    EXPECT_EQ(shader_programs[SHADER_NORM_ENV].program, 0u); // never made
    // The slot after the broken one has no vertex shader, which shows that building stops at the
    // first failure.
    EXPECT_EQ(shader_programs[SHADER_NORM_SPEC_LIT].vertex_shader, 0u);
    // Without the shader extensions nothing is built.
    GlCapabilities saved = gl_capabilities;
    gl_capabilities.has_vertex_shader = 0;
    EXPECT_EQ(gl_init_shaders(), 0);
    gl_capabilities = saved;
}

} // namespace
