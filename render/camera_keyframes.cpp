// Camera keyframes for flights through a race: the console records the free camera at chosen
// ticks, and playback runs a Catmull-Rom-like spline through them with tangents scaled for
// unevenly spaced keys.
#include <math.h>

#include "render/render_internal.h"

// Keeps camera keys sorted by tick and turns any tick into a position, orientation and field of
// view. Adding a key inserts it in order, which the sampler's forward search depends on. The
// sampler works on whatever array it is given, splining position and quaternion but blending the
// field of view linearly, and a separate step turns the quaternion into a matrix.
GrowableArray camera_keyframes = {NULL, 0, 0, (int32_t)sizeof(CameraKeyframe)};
int32_t keycam_mode;

void add_camera_keyframe(const float position[3], float yaw, float pitch, float fov, int32_t tick) {
    CameraKeyframe k;
    vec3_copy(k.position, position);
    // Half angles of a yaw about y multiplied by a pitch about x, stored as x, y, z, w. Zero yaw
    // with a quarter-turn pitch gives (0.707, 0, 0, 0.707).
    float ch = cosf(yaw * 0.5f), sh = sinf(yaw * 0.5f);
    float cp = cosf(pitch * 0.5f), sp = sinf(pitch * 0.5f);
    k.quaternion[0] = ch * sp;
    k.quaternion[1] = sh * cp;
    k.quaternion[2] = -sh * sp;
    k.quaternion[3] = ch * cp;
    k.fov = fov;
    k.tick = tick;
    CameraKeyframe* list = (CameraKeyframe*)camera_keyframes.data;
    // A key with an equal tick goes after those already there: adding 20 to 10, 20, 30 gives
    // position 2.
    int32_t at = 0;
    while (at < camera_keyframes.count && list[at].tick <= tick) at++;
    // Appending may move the storage, so the list pointer is read again. On failure the keys keep
    // their order and the new one is dropped.
    if (!array_append(&camera_keyframes, &k)) return;
    list = (CameraKeyframe*)camera_keyframes.data;
    for (int32_t i = camera_keyframes.count - 1; i > at; i--) list[i] = list[i - 1];
    list[at] = k;
}

// One component through the segment p1 -> p2 at f, the outer keys p0 and p3 giving the tangents
// in proportion to their spacing.
static float spline(float p0, float p1, float p2, float p3, float r0, float r3, float f) {
    // r0 and r3 are the neighbouring gaps as fractions of this segment. Values 0, 10, 30 at ticks
    // 0, 10, 30 give r0 = 0.5 and m1 = 20 for the second segment, exactly its own rise, so steady
    // motion stays steady. A zero gap gives a zero tangent.
    float m1 = r0 > 0.0f ? ((p2 - p1) + (p1 - p0) / r0) * 0.5f : 0.0f;
    float m2 = r3 > 0.0f ? ((p2 - p1) + (p3 - p2) / r3) * 0.5f : 0.0f;
    float f2 = f * f, f3 = f2 * f;
    return (2.0f * (p1 - p2) + m1 + m2) * f3 + (3.0f * (p2 - p1) - 2.0f * m1 - m2) * f2 + m1 * f +
           p1;
}

static void copy_keyframe(const CameraKeyframe* k, float position[3], float quaternion[4],
                          float* fov) {
    vec3_copy(position, k->position);
    for (int i = 0; i < 4; i++) quaternion[i] = k->quaternion[i];
    *fov = k->fov;
}

void sample_camera_keyframes(const CameraKeyframe* frames, int32_t count, int32_t tick,
                             float position[3], float quaternion[4], float* fov) {
    // Ticks before the first key or from the last one on hold that end key. There must be at least
    // one key.
    int32_t i = 0;
    while (i < count && frames[i].tick <= tick) i++;
    if (i == 0 || i == count) {
        copy_keyframe(&frames[i == 0 ? 0 : count - 1], position, quaternion, fov);
        return;
    }
    // At either end the outer key repeats its neighbour, so its gap is zero and the camera eases
    // out of or into that key.
    const CameraKeyframe* k0 = &frames[i - 2 > 0 ? i - 2 : 0];
    const CameraKeyframe* k1 = &frames[i - 1];
    const CameraKeyframe* k2 = &frames[i];
    const CameraKeyframe* k3 = &frames[i + 1 < count - 1 ? i + 1 : count - 1];
    int32_t span = k2->tick - k1->tick;
    // The search ensures k1->tick <= tick < k2->tick: tick 110 between keys at 100 and 140 gives
    // 0.25.
    float f = span != 0 ? (float)(tick - k1->tick) / (float)span : 0.0f;
    if (f < 0.0f) f = 0.0f;
    if (f > 1.0f) f = 1.0f;
    if (span <= 0) {
        copy_keyframe(k1, position, quaternion, fov);
        return;
    }
    float r0 = (float)(k1->tick - k0->tick) / (float)span;
    float r3 = (float)(k3->tick - k2->tick) / (float)span;
    for (int c = 0; c < 3; c++)
        position[c] =
            spline(k0->position[c], k1->position[c], k2->position[c], k3->position[c], r0, r3, f);
    // Each quaternion on k2's side of the sphere, so the turn takes the short way.
    float q[4][4];
    const CameraKeyframe* keys[4] = {k0, k1, k2, k3};
    // A quaternion and its negative are the same rotation, but splining between opposite signs
    // would swing the camera the long way round.
    for (int k = 0; k < 4; k++) {
        float dot = 0.0f;
        for (int c = 0; c < 4; c++) dot += keys[k]->quaternion[c] * k2->quaternion[c];
        float sign = k != 2 && dot < 0.0f ? -1.0f : 1.0f;
        for (int c = 0; c < 4; c++) q[k][c] = sign * keys[k]->quaternion[c];
    }
    float length2 = 0.0f;
    for (int c = 0; c < 4; c++) {
        quaternion[c] = spline(q[0][c], q[1][c], q[2][c], q[3][c], r0, r3, f);
        length2 += quaternion[c] * quaternion[c];
    }
    // Splining the components separately does not keep unit length, which a rotation needs.
    float length = sqrtf(length2);
    if (length > 0.0f)
        for (int c = 0; c < 4; c++) quaternion[c] /= length;
    *fov = k1->fov + (k2->fov - k1->fov) * f;
}

void keyframe_rotation(const float q[4], float m[9]) {
    // The matrix function takes w first, while keys store it last. Negating two triples adds a
    // half turn about y and keeps the determinant at 1.
    quat_to_matrix(m, q[3], q[0], q[1], q[2]);
    for (int c = 0; c < 3; c++) {
        m[c] = -m[c];
        m[6 + c] = -m[6 + c];
    }
}
