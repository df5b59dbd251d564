// Drawing text with the main font: batches of up to 256 glyph quads from client arrays, one
// texture bind a text, and the wrappers that place, centre and shadow it.
#include <GL/gl.h>
#include <ctype.h>

#include "core/core_internal.h"

// Text reaches OpenGL in one path: draw_text_flags sets the blend and texture state, then
// text_layout calls flush_to_gl with a TextQuadBatch, and flush_to_gl passes its arrays here with
// a shared index list. The placing wrappers shift the current matrix between a push and a pop, so
// the caller's position is unchanged afterwards. The arrays are read during glDrawElements and
// must stay valid until it returns.
void draw_quad_batch(int32_t count, const float* positions, const float* texcoords,
                     const uint32_t* indices, const float* colours) {
    glVertexPointer(3, GL_FLOAT, 0, positions);
    glTexCoordPointer(2, GL_FLOAT, 0, texcoords);
    glColorPointer(4, GL_FLOAT, 0, colours);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glDrawElements(GL_TRIANGLES, 6 * count, GL_UNSIGNED_INT, indices);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
}

static void flush_to_gl(const TextQuadBatch* batch, void* context) {
    (void)context;
    // The index pattern depends only on the number of quads, so one list for a full batch is built
    // on first use and smaller batches use its beginning.
    static uint32_t indices[TEXT_BATCH_QUADS * 6];
    static int made;
    if (!made) {
        text_quad_indices(indices, TEXT_BATCH_QUADS);
        made = 1;
    }
    draw_quad_batch(batch->count, batch->positions, batch->texcoords, indices, batch->colours);
}

static int is_blank_text(const char* text) {
    // The unsigned cast matters: isspace is undefined for negative char values. An empty string
    // counts as blank.
    for (const unsigned char* p = (const unsigned char*)text; *p; p++)
        if (!isspace(*p)) return 0;
    return 1;
}

void draw_text_flags(float r, float g, float b, float a, const char* text, int32_t flags) {
    // Leaves before any GL state is touched.
    if (!text || is_blank_text(text) || !font_main.texture) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    // Modulate multiplies the glyph texture by the vertex colour, which is how the text gets its
    // tint.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, font_main.texture);
    const float colour[4] = {r, g, b, a};
    text_layout(&font_main, text, colour, flags, flush_to_gl, NULL);
}

void draw_text_colour(float r, float g, float b, float a, const char* text) {
    draw_text_flags(r, g, b, a, text, TEXT_CALLER_COLOUR);
}

void draw_text_white(const char* text) {
    draw_text_colour(1.0f, 1.0f, 1.0f, 1.0f, text);
}

void draw_text_shadow(float r, float g, float b, float a, const char* text) {
    glPushMatrix();
    glTranslatef(1.0f / 16.0f, -1.0f / 16.0f, 0.0f);
    // The shadow goes first so the text blends over it, at half the alpha: 0.8 gives 0.4.
    draw_text_flags(0.0f, 0.0f, 0.0f, a * 0.5f, text, TEXT_CALLER_COLOUR | TEXT_SHADOW);
    glPopMatrix();
    draw_text_colour(r, g, b, a, text);
}

void draw_text_grey_shadow(const char* text) {
    draw_text_shadow(0.75f, 0.75f, 0.75f, 1.0f, text);
}

void draw_text_centred(float r, float g, float b, float a, float x0, float x1, const char* text) {
    glPushMatrix();
    // With x0 = 2, x1 = 10 and a width of 4 the shift is 2 + (8 - 4) / 2 = 4. A text wider than
    // the span sticks out equally on both sides.
    glTranslatef(x0 + (x1 - x0 - measure_text_width(text)) / 2.0f, 0.0f, 0.0f);
    draw_text_colour(r, g, b, a, text);
    glPopMatrix();
}

void draw_text_centred_shadow(float r, float g, float b, float a, float x0, float x1,
                              const char* text) {
    glPushMatrix();
    glTranslatef(x0 + (x1 - x0 - measure_text_width(text)) / 2.0f, 0.0f, 0.0f);
    draw_text_shadow(r, g, b, a, text);
    glPopMatrix();
}

void draw_text_right_shadow(float r, float g, float b, float a, float x, const char* text) {
    glPushMatrix();
    glTranslatef(x - measure_text_width(text), 0.0f, 0.0f);
    draw_text_shadow(r, g, b, a, text);
    glPopMatrix();
}
