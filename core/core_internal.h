// Private to core/: calls shared by the files of the core services, never by other subsystems.
#pragma once

#include "core/core.h"

// ---- Core helpers ---------------------------------------------------------------------------
// Forgets the tracking decision and every entry, as at program start. For tests that run a
// forked child after the parent has already allocated.
void mem_reset_tracking(void);

// ---- Models ---------------------------------------------------------------------------------
// Largest counts a model part may declare; anything above is a broken file, not a model.
enum { MODEL_MAX_VERTICES = 1 << 20, MODEL_MAX_TRIANGLES = 1 << 21 };
// 1 when a part is drawn from a display list compiled at load (static parts, or every part
// when the shaders skin and reflect).
int model_part_wants_display_list(const Model* part);
// The GL step of a load: compiles the display lists of every part that wants one. Does nothing
// without a window, so models load in tests and tools that have no GL context.
void model_compile_display_lists(Model* model);
// The model to draw for a position: the base model or the LOD model its distance selects.
Model* model_choose_lod(Model* model, const float position[3]);
// The reflection map coordinates of a part for the CPU path (shaders off).
void model_compute_reflection_uvs(Model* part, const float eye[3], const float position[3],
                                  const float rotation[9]);

// ---- Fonts and text -------------------------------------------------------------------------
// Lays out a font from its RGBA picture (level 0 at least): cells from the marker pixels, then
// the markers made transparent. The pixels stay the caller's.
void font_layout(Font* font, uint8_t* pixels, int32_t width, int32_t height, const char* charset);
// Empties a font: no texture, no pixels, no rectangles, every advance 2/3.
void font_clear(Font* font);
// Bytes of the escape sequence starting at the ESC of text (the text may end inside it).
int32_t text_escape_length(const char* text);
// The flags after one escape sequence of length bytes.
int32_t text_apply_escape(const char* sequence, int32_t length, int32_t flags);
// The 16-entry colour palette.
extern const float text_palette[16][4];
// The colour of a glyph drawn with these flags and the caller's colour.
void text_glyph_colour(int32_t flags, const float caller[4], float out[4]);
// The width of the last line of text with a font's advances.
float text_width_in_font(const Font* font, const char* text);

enum { TEXT_BATCH_QUADS = 256 };
// Quads queued for one draw call: 4 corners a quad.
struct TextQuadBatch {
    int32_t count;
    float positions[TEXT_BATCH_QUADS * 4 * 3];
    float texcoords[TEXT_BATCH_QUADS * 4 * 2];
    float colours[TEXT_BATCH_QUADS * 4 * 4];
};
// Walks text as draw_text_flags does and hands each full batch, and the last one, to flush.
void text_layout(const Font* font, const char* text, const float colour[4], int32_t flags,
                 void (*flush)(const TextQuadBatch* batch, void* context), void* context);
// The indices of count quads, two triangles each.
void text_quad_indices(uint32_t* indices, int32_t count);

// ---- Widget kit -----------------------------------------------------------------------------
// Where a menu page's frame lands: the GL translation and uniform scale of the page, the pen
// origin in units from the screen's top left and the pixels per unit.
struct UiPageLayout {
    float translate[3];
    float gl_scale;
    float origin[2];
    float scale[2];
};
void ui_page_layout(float height, float x, float y, float half_width, float half_height,
                    int32_t pixel_width, int32_t pixel_height, UiPageLayout* layout);
// Case-insensitive search for needle in text: the last match when last is set, else the first;
// NULL when there is none.
const char* ui_find_text(const char* text, const char* needle, int last);
// The screen rectangle of a widget of width w at the pen.
void ui_widget_rect(const float origin[2], const float scale[2], float width, UiRect* rect);

// ---- Title and progress screen ----------------------------------------------------------------
// The clock of the progress bookkeeping in seconds; tests replace it.
extern double (*progress_clock)(void);
// The bookkeeping of one drawn progress frame: the time since the last frame against the
// slowest step, then message becomes the step now running.
void progress_note_frame(const char* message, double now, double after);
// The spinner text for message when a spinner frame is due at now (and advances the phase);
// 0 when the last spinner frame is too recent.
int progress_spinner_text(const char* message, double now, char* out, int32_t size);
