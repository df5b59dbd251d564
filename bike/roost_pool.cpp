// The pool of roost particles: a fixed set, each shown through its own billboard of the track,
// handed out by spawning and taken back when a falling particle reaches the ground.
#include <string.h>

#include "bike/bike_internal.h"
#include "terrain/terrain.h"

RoostPool roost_pool;

namespace {

const float tick = (float)bike_tick_length;

Billboard* billboard_of(const RoostParticle* p) {
    if (p->billboard < 0 || p->billboard >= billboard_list.count) return NULL;
    return billboard_at(p->billboard);
}

uint8_t faded(uint8_t value, int8_t change) {
    int32_t v = (int32_t)value + change;
    return (uint8_t)(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// One tick of flight; 1 while it stays up.
int move_particle(RoostParticle* p, const Heightfield* hf) {
    const RoostType* type = p->type;
    float* x = p->position;
    float* v = p->velocity;
    for (int32_t i = 0; i < 3; i++) x[i] += v[i] * tick;
    float drag = tick * type->drag;
    for (int32_t i = 0; i < 3; i++) v[i] -= v[i] * drag;
    v[1] -= 32 * tick;
    if (Billboard* b = billboard_of(p)) {
        b->x = x[0];
        b->y = x[1];
        b->z = x[2];
        b->height += tick * type->grow;
        const int8_t fade[4] = {type->fade_r, type->fade_g, type->fade_b, type->fade_a};
        for (int32_t i = 0; i < 4; i++) b->tint[i] = faded(b->tint[i], fade[i]);
    }
    // On the way up it may pass through a bank; only a falling particle lands.
    if (!(v[1] < 0) || !hf || !hf->heights) return 1;
    return !(terrain_height_at(hf, x[0], x[2]) > x[1]);
}

} // namespace

void roost_pool_init(void) {
    // Untinted, one foot square and without a picture (not drawn) at the origin, as a track
    // billboard without a name would be; spawning moves and dresses it.
    Billboard blank;
    memset(&blank, 0, sizeof blank);
    blank.tint[0] = blank.tint[1] = blank.tint[2] = blank.tint[3] = 255;
    const Heightfield* hf = current_terrain;
    blank.y = hf && hf->heights ? terrain_height_at(hf, 0, 0) : 0.0f;
    blank.height = 1;
    blank.width_factor = 1;
    for (int32_t i = 0; i < ROOST_PARTICLES; i++)
        roost_pool.particles[i].billboard = append_billboard(&blank);
    roost_pool.linked = 1;
}

void roost_pool_reset(void) {
    RoostPool* pool = &roost_pool;
    pool->live = NULL;
    for (int32_t i = 0; i < ROOST_PARTICLES; i++) {
        RoostParticle* p = &pool->particles[i];
        // Before the first track load no particle has a billboard of its own.
        if (!pool->linked) p->billboard = -1;
        p->next = i + 1 < ROOST_PARTICLES ? p + 1 : NULL;
        if (Billboard* b = billboard_of(p)) b->texture = 0;
    }
    pool->free_list = &pool->particles[0];
}

int roost_spawn(const float position[3], const float velocity[3], const RoostType* type) {
    RoostPool* pool = &roost_pool;
    RoostParticle* p = pool->free_list;
    if (!p) return 0;
    pool->free_list = p->next;
    for (int32_t i = 0; i < 3; i++) {
        p->position[i] = position[i];
        p->velocity[i] = velocity[i];
    }
    p->type = type;
    if (Billboard* b = billboard_of(p)) {
        b->x = position[0];
        b->y = position[1];
        b->z = position[2];
        b->height = type->size;
        b->texture = type->texture;
        b->tint[0] = type->r;
        b->tint[1] = type->g;
        b->tint[2] = type->b;
        b->tint[3] = type->a;
    }
    p->next = pool->live;
    pool->live = p;
    return 1;
}

void roost_update(void) {
    RoostPool* pool = &roost_pool;
    const Heightfield* hf = current_terrain;
    for (RoostParticle** link = &pool->live; *link;) {
        RoostParticle* p = *link;
        if (move_particle(p, hf)) {
            link = &p->next;
            continue;
        }
        if (Billboard* b = billboard_of(p)) b->texture = 0;
        *link = p->next;
        p->next = pool->free_list;
        pool->free_list = p;
    }
}
