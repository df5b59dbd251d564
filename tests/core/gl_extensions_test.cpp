// The extension test: whole blank-separated tokens only.
#include <gtest/gtest.h>

#include "core/core.h"

namespace {

// Runs extension_in_list over a table of lists and names. A longer token that merely starts or
// ends with the name gives 0, yet the search must go on past it to a later exact match. A name
// spanning two tokens, a NULL list and an empty name all give 0.
TEST(ExtensionList, OnlyWholeTokensCount) {
    struct Case {
        const char* list;
        const char* name;
        int found;
    } cases[] = {
        {"GL_ARB_multitexture", "GL_ARB_multitexture", 1},
        {"GL_A GL_ARB_multitexture GL_B", "GL_ARB_multitexture", 1},
        {"GL_ARB_multitexture_plus GL_X", "GL_ARB_multitexture", 0},
        {"GL_ARB_multitexture_plus GL_ARB_multitexture", "GL_ARB_multitexture", 1},
        {"XGL_ARB_multitexture", "GL_ARB_multitexture", 0},
        {"GL_ARB_fragment_shader ", "GL_ARB_fragment_shader", 1},
        {"GL_ARB_vertex_shader GL_ARB_fragment_shader", "GL_ARB_vertex_shader GL", 0},
        {"", "GL_ARB_multitexture", 0},
        {NULL, "GL_ARB_multitexture", 0},
        {"GL_A", "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(extension_in_list(c.list, c.name), c.found)
            << (c.list ? c.list : "(null)") << " / " << c.name;
}

} // namespace
