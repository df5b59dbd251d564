// The riders of a scene: each slot's bike, solid in the main pass, or see-through after the
// billboards (ghosts, and offline the replayed riders that come close to the player fade out).
#include "bike/bike.h"
#include "race/race.h"
#include "render/render_internal.h"

float replay_fade(float distance, float fade_distance) {
    float half = fade_distance * 0.5f;
    // No fading distance at all: only a rider exactly on the player vanishes.
    if (!(half > 0.0f)) return distance > 0.0f ? 1.0f : 0.0f;
    float f = (distance - half) / half;
    return f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
}

static int32_t draw_mode(int32_t slot, int32_t followed) {
    if (slot != followed) return 0;
    return render_settings.hide_rider ? 1 : 2;
}

static float frame_distance(const Bike* a, const Bike* b) {
    const dReal* p = dBodyGetPosition(bike_get_frame_body(a));
    const dReal* q = dBodyGetPosition(bike_get_frame_body(b));
    float d[3] = {(float)(p[0] - q[0]), (float)(p[1] - q[1]), (float)(p[2] - q[2])};
    return vec3_length(d);
}

void draw_solid_riders(const float eye[3], int32_t followed, float fades[RIDER_SLOTS]) {
    const Bike* player = NULL;
    for (int32_t slot = 0; slot < RIDER_SLOTS && !player; slot++)
        if (slot_kind[slot] == SLOT_PLAYER && slot_bike[slot]) player = slot_bike[slot];
    int online = net_session.online;
    for (int32_t slot = 0; slot < RIDER_SLOTS; slot++) {
        fades[slot] = 1.0f;
        Bike* bike = slot_bike[slot];
        if (!bike) continue;
        if (player && !online && slot_kind[slot] == SLOT_PLAYED_BACK)
            fades[slot] =
                replay_fade(frame_distance(bike, player), render_settings.ghost_fade_distance);
        else if (rider_is_ghost(slot))
            fades[slot] = 0.0f;
        if (fades[slot] >= 1.0f) draw_bike(bike, draw_mode(slot, followed), eye);
    }
}

void draw_see_through_riders(const float eye[3], int32_t followed, const float fades[RIDER_SLOTS]) {
    for (int32_t slot = 0; slot < RIDER_SLOTS; slot++) {
        Bike* bike = slot_bike[slot];
        if (!bike || fades[slot] >= 1.0f) continue;
        // A ghost's lit parts vanish; only its additive reflections show.
        draw_alpha = fades[slot];
        draw_bike(bike, draw_mode(slot, followed), eye);
        draw_alpha = 1.0f;
    }
}
