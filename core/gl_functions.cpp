// The extension entry points, fetched by name from the driver into one record of our own.
#include <SDL.h>

#include "core/core_internal.h"

GlFunctions gl_ext;

void gl_load_functions(void) {
#define GL_EXT_FETCH(type, name) gl_ext.name = (type)SDL_GL_GetProcAddress("gl" #name);
    GL_EXT_ENTRY_POINTS(GL_EXT_FETCH)
#undef GL_EXT_FETCH
}
