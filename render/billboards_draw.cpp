// The billboard pass: every textured billboard in front of the camera, sorted far to near by
// integer depth keys, runs of one texture lengthened where that cannot change the picture, then
// drawn as upright quads facing the camera in one batch per texture run.
#include <GL/gl.h>
#include <math.h>

#include "race/race.h"
#include "render/render_internal.h"

// Billboards below this index are the roost particles: they are judged by their foot point.
enum { PARTICLE_BILLBOARDS = 2000 };

struct SpanContext {
    const float* eye;
    float right[3];
};

static void span_of_billboard(int32_t index, BillboardSpan* span, void* context) {
    const SpanContext* c = (const SpanContext*)context;
    const Billboard* b = billboard_at(index);
    float half = b->height * b->width_factor * 0.5f;
    float centre[3] = {b->x - c->eye[0], b->y - c->eye[1], b->z - c->eye[2]};
    vec3_add_scaled(span->left, centre, c->right, -half);
    vec3_add_scaled(span->right, centre, c->right, half);
    span->texture = b->texture;
}

// The kept billboards' indices, sorted far to near and closed by -1, in the sort buffer.
static int32_t* sort_billboards(const float eye[3], const float back[3]) {
    int32_t* work = (int32_t*)billboard_sort_words.data;
    int32_t camera_key = billboard_depth_key(back, eye, 0.0f);
    int32_t kept = 0;
    for (int32_t i = 0; i < billboard_list.count; i++) {
        Billboard* b = billboard_at(i);
        if (!b->texture || b->tint[3] == 0) continue;
        const float p[3] = {b->x, b->y, b->z};
        float extra = i < PARTICLE_BILLBOARDS ? b->height * b->width_factor : 0.0f;
        b->sort_key = billboard_depth_key(back, p, extra);
        // Only what lies in front of the camera plane by more than its own size.
        if (b->sort_key < camera_key) work[kept++] = i;
    }
    radix_sort_billboard_indices(&billboard_at(0)->sort_key, (int32_t)sizeof(Billboard), work,
                                 kept);
    return work;
}

static int32_t draw_sorted_billboards(const int32_t* list, const float right[3]) {
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDepthMask(GL_FALSE);
    int32_t drawn = 0;
    int open = 0;
    TextureId bound = 0;
    for (const int32_t* at = list; *at != -1; at++) {
        const Billboard* b = billboard_at(*at);
        if (!open || b->texture != bound) {
            if (open) glEnd();
            glBindTexture(GL_TEXTURE_2D, b->texture);
            render_stats.texture_binds++;
            bound = b->texture;
            glBegin(GL_QUADS);
            open = 1;
        }
        float half = b->height * b->width_factor * 0.5f;
        float ox = right[0] * half, oz = right[2] * half;
        glColor4ub(b->tint[0], b->tint[1], b->tint[2], b->tint[3]);
        glTexCoord2f(0.0f, 1.0f), glVertex3f(b->x - ox, b->y, b->z - oz);
        glTexCoord2f(1.0f, 1.0f), glVertex3f(b->x + ox, b->y, b->z + oz);
        glTexCoord2f(1.0f, 0.0f), glVertex3f(b->x + ox, b->y + b->height, b->z + oz);
        glTexCoord2f(0.0f, 0.0f), glVertex3f(b->x - ox, b->y + b->height, b->z - oz);
        drawn++;
    }
    if (open) glEnd();
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    return drawn;
}

void draw_billboards(const float eye[3], const float rotation[9]) {
    // The sort buffer holds two words per billboard.
    if (billboard_list.count <= 0 || billboard_sort_words.count < 2 * billboard_list.count) return;
    float back[3];
    mat3_column(back, rotation, 2);
    int32_t* list = sort_billboards(eye, back);
    SpanContext context = {eye, {back[2], 0.0f, -back[0]}};
    vec3_normalise(context.right, context.right);
    if (render_settings.billboard_optimize_lookahead > 1)
        batch_billboards_by_texture(list, render_settings.billboard_optimize_lookahead,
                                    span_of_billboard, &context);
    render_stats.billboards_drawn = draw_sorted_billboards(list, context.right);
}
