// Once a frame per rider: synthesise what the rider's voice will play next and set the voice's
// rate (Doppler), volume (distance) and pan (side) against the listener, who rides on the
// followed rider's frame (the scene camera is the renderer's, which the sound does not read).
#include <math.h>
#include <ode/ode.h>

#include "bike/bike.h"
#include "race/race.h"
#include "sound/sound_internal.h"

// Keeps a rider's looping voice fed and placed. engine_sound_mix fills the ring ahead of the play
// position, then passes the bike's and the listener's motion to engine_voice_controls, which
// computes rate, volume and pan without touching shared state. The listener is common to all
// riders and holds its last values until engine_sound_set_listener is called again, so it has to
// be updated before the riders are mixed for them to hear the current view.
EngineVoiceControls
engine_voice_controls(const float bike_position[3], const float bike_velocity[3],
                      const float listener_position[3], const float listener_right[3],
                      const float listener_velocity[3], float volume, float level) {
    const float c = ENGINE_SPEED_OF_SOUND;
    float d[3], r2 = 0.0f;
    for (int i = 0; i < 3; i++) {
        d[i] = listener_position[i] - bike_position[i];
        r2 += d[i] * d[i];
    }
    float distance = sqrtf(r2);
    float factor = 1.0f, pan = 0.0f;
    // Closer than 1/32 the direction means little and the division could be by zero, so pitch and
    // pan stay neutral.
    if (r2 >= 1.0f / 1024.0f) {
        float u[3] = {d[0] / distance, d[1] / distance, d[2] / distance};
        float lv = 0.0f, bv = 0.0f, side = 0.0f;
        for (int i = 0; i < 3; i++) {
            lv += listener_velocity[i] * u[i];
            bv += bike_velocity[i] * u[i];
            side += u[i] * listener_right[i];
        }
        // u points from bike to listener, so an approaching bike has a positive bv: at a tenth of
        // the speed of sound and with a still listener, 1 / 0.9 raises the pitch by 11 percent.
        float l = 1.0f - lv / c, s = 1.0f - bv / c;
        factor = 8.0f * s >= l ? l / s : 0.125f;
        // A bike on the right has u pointing left, hence the minus sign.
        pan = -side * 32767.0f;
    }
    EngineVoiceControls out;
    float rate = factor * ENGINE_RATE;
    out.rate = (int32_t)(rate > 100.0f ? (rate < 1000000.0f ? rate : 1000000.0f) : 100.0f);
    // Full loudness up to distance 1, half at 49, a third at 97.
    float a = (distance - 1.0f) / 48.0f + 1.0f;
    if (!(a >= 1.0f)) a = 1.0f;
    float loudness = volume * level * 32767.0f / a;
    out.volume = (int32_t)(loudness > 0.0f ? (loudness < 32767.0f ? loudness : 32767.0f) : 0.0f);
    out.pan = (int32_t)pan;
    return out;
}

static void body_vectors(dBodyID body, float position[3], float velocity[3]) {
    const dReal* p = dBodyGetPosition(body);
    const dReal* v = dBodyGetLinearVel(body);
    for (int i = 0; i < 3; i++) {
        position[i] = (float)p[i];
        velocity[i] = (float)v[i];
    }
}

// The camera the player sees the race from: the engine notes pan and shift against it.
static struct {
    float position[3];
    // Must be of unit length: pan scales with it and is not clamped.
    float right[3];
    float velocity[3];
} listener = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};

void engine_sound_set_listener(const float position[3], const float right[3],
                               const float velocity[3]) {
    for (int i = 0; i < 3; i++) {
        listener.position[i] = position[i];
        listener.right[i] = right[i];
        listener.velocity[i] = velocity[i];
    }
}

void engine_sound_mix(Bike* bike, int32_t slot, float volume) {
    if (!bike || slot < 0 || slot >= RIDER_SLOTS || !engine_sounds[slot].stream) return;
    EngineSound* sound = &engine_sounds[slot];
    // The size is capped at ENGINE_MAX_BLOCK, which is what lets the block fit in bytes.
    int32_t n = engine_note_block_size(kobl_sound_position(sound->stream), sound->write_position);
    if (n > 0) {
        float load = engine_note_load(&sound->params, bike_get_engine_torque(bike));
        engine_note_synthesise(sound, bike_get_rpm(bike), load, n);
        static uint8_t bytes[ENGINE_MAX_BLOCK];
        // Synthesis has already moved write_position past the block, so its start lies n back;
        // adding the ring size keeps the sum from going negative.
        int32_t start = (sound->write_position - n + ENGINE_RING) & ENGINE_RING_MASK;
        engine_note_to_bytes(sound->history, start, n, bytes);
        kobl_sound_write(sound->stream, n, bytes, start);
    }
    float position[3], velocity[3];
    body_vectors(bike_get_frame_body(bike), position, velocity);
    EngineVoiceControls controls =
        engine_voice_controls(position, velocity, listener.position, listener.right,
                              listener.velocity, volume, sound->level);
    kobl_sound_set_rate(sound->stream, controls.rate);
    kobl_sound_set_volume(sound->stream, controls.volume);
    kobl_sound_set_pan(sound->stream, controls.pan);
}
