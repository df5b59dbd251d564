// What the OpenGL driver offers: its strings, its version, five extensions and the number of
// texture units, read once after the context exists.
#include <stdio.h>

#include "core/core_internal.h"

GlCapabilities gl_capabilities = {"NULL", "NULL", "NULL", "NULL", 0, 0, 0, 0, 0, 0, 0, 1};

int extension_in_list(const char* list, const char* name) {
    if (!list || !name || !name[0] || strchr(name, ' ')) return 0;
    size_t length = strlen(name);
    // A hit counts only as a whole blank-separated token: "GL_ARB_multitexture_x" is not
    // "GL_ARB_multitexture", but a later whole occurrence still is.
    for (const char* at = strstr(list, name); at; at = strstr(at + length, name)) {
        int starts = at == list || at[-1] == ' ';
        int ends = at[length] == 0 || at[length] == ' ';
        if (starts && ends) return 1;
    }
    return 0;
}

static const char* gl_string(GLenum which) {
    const char* text = (const char*)glGetString(which);
    return text ? text : "NULL";
}

// The driver's list is asked for again for every name.
static int32_t gl_has_extension(const char* name) {
    return extension_in_list((const char*)glGetString(GL_EXTENSIONS), name);
}

void gl_detect_capabilities(void) {
    GlCapabilities* caps = &gl_capabilities;
    caps->vendor = gl_string(GL_VENDOR);
    caps->renderer = gl_string(GL_RENDERER);
    caps->version = gl_string(GL_VERSION);
    caps->extensions = gl_string(GL_EXTENSIONS);
    int major = 0, minor = 0;
    if (sscanf(caps->version, "%d.%d", &major, &minor) == 2) {
        caps->version_major = major;
        caps->version_minor = minor;
    }
    caps->has_generate_mipmap = gl_has_extension("GL_SGIS_generate_mipmap");
    caps->has_framebuffer_object = gl_has_extension("GL_EXT_framebuffer_object");
    caps->has_multitexture = gl_has_extension("GL_ARB_multitexture");
    caps->has_fragment_shader = gl_has_extension("GL_ARB_fragment_shader");
    caps->has_vertex_shader = gl_has_extension("GL_ARB_vertex_shader");
    if (caps->has_multitexture) {
        GLint units = 1;
        glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
        kobl_log("%d texture units\n", units);
        caps->texture_units = units;
    }
    gl_load_functions();
}
