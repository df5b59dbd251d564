// The state shown between two recorded states: every field decoded from its fixed-point
// bytes, blended and encoded again; rotations blended as quaternions, wheels the short way.
#include <math.h>
#include <string.h>

#include "race/race_internal.h"

static uint32_t read_bytes(const uint8_t* p, int count) {
    uint32_t v = 0;
    for (int i = count - 1; i >= 0; i--) v = (v << 8) | p[i];
    return v;
}

static void write_bytes(uint8_t* p, int count, uint32_t v) {
    for (int i = 0; i < count; i++) p[i] = (uint8_t)(v >> (8 * i));
}

static float clamp_float(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// An unsigned fraction of count bytes (0..1), blended linearly.
static void blend_fraction(uint8_t* out, const uint8_t* a, const uint8_t* b, int count, float f) {
    float full = (float)((1u << (8 * count)) - 1u);
    float va = (float)read_bytes(a, count) / full;
    float vb = (float)read_bytes(b, count) / full;
    float v = clamp_float(va + (vb - va) * f, 0.0f, 1.0f);
    write_bytes(out, count, (uint32_t)floorf(v * full));
}

static void decode_quaternion(const uint8_t* p, float q[4]) {
    for (int i = 0; i < 4; i++) q[i] = 2.0f * (float)read_bytes(p + 2 * i, 2) / 65535.0f - 1.0f;
}

// The two rotations blended along the shorter way (a quaternion and its negation are the same
// rotation), scaled back to unit length.
static void blend_quaternion(uint8_t* out, const uint8_t* a, const uint8_t* b, float f) {
    float qa[4], qb[4], q[4];
    decode_quaternion(a, qa);
    decode_quaternion(b, qb);
    float dot = qa[0] * qb[0] + qa[1] * qb[1] + qa[2] * qb[2] + qa[3] * qb[3];
    if (dot < 0.0f)
        for (int i = 0; i < 4; i++) qa[i] = -qa[i];
    float length = 0.0f;
    for (int i = 0; i < 4; i++) {
        q[i] = qa[i] + (qb[i] - qa[i]) * f;
        length += q[i] * q[i];
    }
    length = sqrtf(length);
    for (int i = 0; i < 4; i++) {
        float v = length > 0.0f ? clamp_float(q[i] / length, -1.0f, 1.0f) : qa[i];
        write_bytes(out + 2 * i, 2, (uint32_t)floorf((v + 1.0f) * 0.5f * 65535.0f));
    }
}

// A wheel turns at most an eighth of a turn backwards and less than seven eighths forwards
// between two states, so the angle may pass through zero either way.
static void blend_wheel(uint8_t* out, uint8_t a_byte, uint8_t b_byte, float f) {
    float a = (float)a_byte / 255.0f;
    float b = (float)b_byte / 255.0f;
    if (b < a - 0.125f)
        a -= 1.0f;
    else if (b > a + 0.875f)
        b -= 1.0f;
    float v = a + (b - a) * f;
    if (v < 0.0f) v += 1.0f;
    *out = (uint8_t)floorf(clamp_float(v, 0.0f, 1.0f) * 255.0f);
}

void interpolate_packed_state(PackedRiderState* out, const PackedRiderState* first,
                              const PackedRiderState* second, float f) {
    if (f == 0.0f || demo_playback_version() == 4) {
        *out = *first;
        return;
    }
    const uint8_t* a = first->bytes;
    const uint8_t* b = second->bytes;
    uint8_t* o = out->bytes;
    // Only the position is carried on past the second state.
    for (int axis = 0; axis < 3; axis++)
        blend_fraction(o + 3 * axis, a + 3 * axis, b + 3 * axis, 3, f);
    if (f >= 1.0f) {
        // Carried on beyond the second state, the rest stays exactly at it: decoding and
        // truncating again would drop a unit off many of its values.
        memmove(o + 9, b + 9, PACKED_STATE_BYTES - 9);
        o[36] = a[36];
        return;
    }
    blend_quaternion(o + 9, a + 9, b + 9, f);
    for (int i = 17; i < 20; i++) blend_fraction(o + i, a + i, b + i, 1, f);
    for (int i = 20; i < 26; i += 2) blend_fraction(o + i, a + i, b + i, 2, f);
    blend_quaternion(o + 26, a + 26, b + 26, f);
    blend_wheel(o + 34, a[34], b[34], f);
    blend_wheel(o + 35, a[35], b[35], f);
    o[36] = a[36];
    blend_fraction(o + 37, a + 37, b + 37, 2, f);
}
