// The seven GLSL programs: building them, binding them with the switch count, and their few
// uniforms (the reflection matrix and the skinning bones).
#include "core/core_internal.h"

// Builds the GLSL programs from the source table, keeps their handles in a table indexed by slot,
// and routes program changes through gl_use_program, which skips a change to the slot already
// bound. gl_init_shaders must succeed first: it clears the table, compiles and links slot by slot,
// then points the samplers at their texture units. One failed build deletes the objects of the
// whole table. Uniform calls act on the bound program, so the matrix setter binds its two programs
// itself and ends on the fixed slot, while the bone setter works on whatever slot is current.
ShaderProgram shader_programs[SHADER_SLOT_COUNT];
// Must agree with what GL has bound: a program bound without gl_use_program would make its
// same-slot test skip a needed change.
uint32_t current_shader_slot;
int32_t shader_switch_count;
// Kept across builds: a location of a deleted program is only ever -1 or the same again.
static GLint envmat_location_env = -1;
static GLint envmat_location_norm_env = -1;

// The driver's message for one object, written to the log on success as well.
static void log_object_status(GLhandleARB object, const char* what, const char* label) {
    GLint length = 0;
    gl_ext.GetObjectParameterivARB(object, GL_OBJECT_INFO_LOG_LENGTH_ARB, &length);
    // A length of 0 means there is no message, so nothing is allocated or logged.
    if (length < 1) return;
    char* text = (char*)mem_alloc((uint32_t)length + 1);
    if (!text) return;
    GLsizei got = 0;
    gl_ext.GetInfoLogARB(object, length, &got, text);
    // The index is at most length, which the extra byte allocated above leaves room for: a length
    // of 20 gives 21 bytes and a last index of 20.
    text[got < length ? got : length] = 0;
    kobl_log("%s for %s:\n%s\n", what, label, text);
    mem_free(text);
}

static int compile_shader(GLhandleARB shader, const char* what, const char* label) {
    gl_ext.CompileShaderARB(shader);
    log_object_status(shader, what, label);
    GLint status = 0;
    gl_ext.GetObjectParameterivARB(shader, GL_OBJECT_COMPILE_STATUS_ARB, &status);
    return status != 0;
}

// Zero handles are skipped, so this also works on a table that is only partly built, such as after
// a failure in slot 3.
static void delete_all_programs(void) {
    for (int slot = 0; slot < SHADER_SLOT_COUNT; slot++) {
        ShaderProgram* p = &shader_programs[slot];
        if (p->program) {
            if (p->vertex_shader) gl_ext.DetachObjectARB(p->program, p->vertex_shader);
            if (p->fragment_shader) gl_ext.DetachObjectARB(p->program, p->fragment_shader);
        }
        if (p->vertex_shader) gl_ext.DeleteObjectARB(p->vertex_shader);
        if (p->fragment_shader) gl_ext.DeleteObjectARB(p->fragment_shader);
        if (p->program) gl_ext.DeleteObjectARB(p->program);
    }
}

int gl_build_program(GLhandleARB* program, GLhandleARB* vertex_shader, GLhandleARB* fragment_shader,
                     const char* vertex_source, const char* fragment_source, const char* label) {
    *vertex_shader = gl_ext.CreateShaderObjectARB(GL_VERTEX_SHADER_ARB);
    *fragment_shader = gl_ext.CreateShaderObjectARB(GL_FRAGMENT_SHADER_ARB);
    gl_ext.ShaderSourceARB(*vertex_shader, 1, &vertex_source, NULL);
    gl_ext.ShaderSourceARB(*fragment_shader, 1, &fragment_source, NULL);
    // When the vertex shader fails, && skips the fragment shader, so the log then shows the first
    // of the two messages alone.
    int ok = compile_shader(*vertex_shader, "vertex shader status", label) &&
             compile_shader(*fragment_shader, "fragment shader status", label);
    if (ok) {
        *program = gl_ext.CreateProgramObjectARB();
        gl_ext.AttachObjectARB(*program, *vertex_shader);
        gl_ext.AttachObjectARB(*program, *fragment_shader);
        gl_ext.LinkProgramARB(*program);
        log_object_status(*program, "link status", label);
        GLint status = 0;
        gl_ext.GetObjectParameterivARB(*program, GL_OBJECT_LINK_STATUS_ARB, &status);
        ok = status != 0;
    }
    // Removes the programs of earlier slots as well: either the full set exists or none does.
    if (!ok) delete_all_programs();
    return ok;
}

void gl_use_program(uint32_t slot) {
    if (slot >= SHADER_SLOT_COUNT || slot == current_shader_slot) return;
    current_shader_slot = slot;
    // Slot 0 holds handle 0 after gl_init_shaders, and binding 0 returns GL to the fixed-function
    // pipeline.
    gl_ext.UseProgramObjectARB(shader_programs[slot].program);
    shader_switch_count++;
}

// Points one sampler of a slot at a texture unit; a sampler the linker removed is skipped.
static void set_sampler(uint32_t slot, const char* name, GLint unit) {
    if (!shader_programs[slot].program) return;
    gl_use_program(slot);
    GLint location = gl_ext.GetUniformLocationARB(shader_programs[slot].program, name);
    if (location != -1) gl_ext.Uniform1iARB(location, unit);
    gl_use_program(SHADER_FIXED);
}

int gl_init_shaders(void) {
    if (!gl_capabilities.has_fragment_shader || !gl_capabilities.has_vertex_shader) return 0;
    for (int slot = 0; slot < SHADER_SLOT_COUNT; slot++) {
        ShaderProgram* p = &shader_programs[slot];
        p->program = p->vertex_shader = p->fragment_shader = 0;
        // -1 marks a location as not looked up yet, which makes gl_set_bone_uniforms ask the new
        // program.
        p->nbones_location = p->bone_c_location = p->bone_t_location = p->bone_r_location = -1;
    }
    for (int slot = 1; slot < SHADER_SLOT_COUNT; slot++) {
        ShaderProgram* p = &shader_programs[slot];
        const ShaderSource* s = &shader_sources[slot];
        if (!gl_build_program(&p->program, &p->vertex_shader, &p->fragment_shader, s->vertex,
                              s->fragment, s->label))
            return 0;
    }
    // Every "tex" sampler stays on unit 0.
    set_sampler(SHADER_NORM_LIT, "nmap", 1);
    // A sampler's unit is stored in its program and survives program switches, so setting it once
    // after linking is enough.
    set_sampler(SHADER_NORM_ENV, "nmap", 1);
    set_sampler(SHADER_NORM_SPEC_LIT, "nmap", 1);
    set_sampler(SHADER_NORM_SPEC_LIT, "smap", 2);
    set_sampler(SHADER_TERRAIN_NORMALS, "base", 1);
    set_sampler(SHADER_TERRAIN, "nmap", 1);
    set_sampler(SHADER_TERRAIN, "smap", 2);
    return 1;
}

static void set_envmat_of(uint32_t slot, GLint* location, const float* column_major) {
    gl_use_program(slot);
    if (*location == -1)
        *location = gl_ext.GetUniformLocationARB(shader_programs[slot].program, "envmat");
    gl_ext.UniformMatrix3fvARB(*location, 1, GL_FALSE, column_major);
}

void gl_set_envmat(const float matrix[9]) {
    // Column-major for GL, so that "envmat" in the shader reads as the matrix is written.
    float m[9];
    // Row 0, column 1 is matrix[1] and goes to m[3].
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) m[c * 3 + r] = matrix[r * 3 + c];
    set_envmat_of(SHADER_ENV, &envmat_location_env, m);
    set_envmat_of(SHADER_NORM_ENV, &envmat_location_norm_env, m);
    // The slot that was bound before the call is not restored.
    gl_use_program(SHADER_FIXED);
}

// centres and translations hold three floats per bone, rotations nine in column-major order. count
// must not exceed the shader's MAX_BONE of 10.
void gl_set_bone_uniforms(int32_t count, const float* centres, const float* translations,
                          const float* rotations) {
    if (current_shader_slot < 1 || current_shader_slot >= SHADER_SLOT_COUNT) return;
    ShaderProgram* p = &shader_programs[current_shader_slot];
    // The four locations are looked up together, so this one stands for the rest.
    if (p->nbones_location == -1) {
        p->nbones_location = gl_ext.GetUniformLocationARB(p->program, "nbones");
        p->bone_c_location = gl_ext.GetUniformLocationARB(p->program, "bone_c");
        p->bone_t_location = gl_ext.GetUniformLocationARB(p->program, "bone_t");
        p->bone_r_location = gl_ext.GetUniformLocationARB(p->program, "bone_r");
    }
    gl_ext.Uniform1iARB(p->nbones_location, count);
    // A count of 0 selects the unskinned branch of the vertex stage, and the three arrays are not
    // read.
    if (count > 0) {
        gl_ext.Uniform3fvARB(p->bone_c_location, count, centres);
        gl_ext.Uniform3fvARB(p->bone_t_location, count, translations);
        gl_ext.UniformMatrix3fvARB(p->bone_r_location, count, GL_FALSE, rotations);
    }
}
