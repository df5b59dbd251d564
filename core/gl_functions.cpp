// The extension entry points, fetched by name from the driver into one record of our own.
#include "platform/kobl.h"

#include "core/core_internal.h"

GlFunctions gl_ext;

void gl_load_functions(void) {
#define GL_EXT_FETCH(type, name) gl_ext.name = (type)kobl_gl_proc_address("gl" #name);
    GL_EXT_ENTRY_POINTS(GL_EXT_FETCH)
#undef GL_EXT_FETCH
}
