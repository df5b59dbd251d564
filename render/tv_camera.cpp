// The TV cameras' operator: each tick a camera turns toward the followed rider with limited
// turn rates and acceleration, leading a moving target, and zooms so the rider keeps his size on
// screen. Also the averaged ground height the free cameras keep above.
#include <math.h>

#include "race/race.h"
#include "render/render_internal.h"
#include "terrain/terrain.h"

// Works out the turn rates a camera wants, from the player's controls or from the target's bearing
// and motion, slews the stored rates toward them and integrates over one race tick. What carries
// over between ticks lives in the TrackCamera. Angles are radians with yaw 0 along +z, while fov
// is in degrees. The ground averaging shares no state with the aiming.
int32_t tv_auto_camera;
int32_t tv_camera_index = -1;

static const float PI_F = 3.1415927f;

// Brings an angle into the range from -pi up to pi: 3.5 becomes -2.78.
static float wrap_angle(float a) {
    return a - 6.2831855f * floorf((a + PI_F) / 6.2831855f);
}

static float clampf(float v, float lo, float hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

static int signs_differ(float a, float b) {
    return (a > 0.0f && b < 0.0f) || (a < 0.0f && b > 0.0f);
}

static float move_toward(float value, float wanted, float step) {
    if (wanted > value + step) return value + step;
    if (wanted < value - step) return value - step;
    return wanted;
}

void aim_track_camera(TrackCamera* camera, const ControlVector* controls, const float target[3],
                      const float velocity[3], int snap) {
    const float dt = (float)RACE_TICK_LENGTH;
    float wanted_yaw_rate, wanted_pitch_rate;
    float r[3] = {target[0] - camera->x, target[1] - camera->y, target[2] - camera->z};
    if (!tv_auto_camera) {
        wanted_yaw_rate = controls->steer * 1.1780972f;
        wanted_pitch_rate = controls->shift * 0.7853982f;
    } else {
        float ahead[3];
        vec3_add_scaled(ahead, r, velocity, dt);
        float yaw = atan2f(r[0], r[2]);
        float yaw_ahead = atan2f(ahead[0], ahead[2]);
        // The wrap keeps a step across the seam small: from 3.13 to -3.13 is 0.023, not -6.26.
        float omega = clampf(wrap_angle(yaw_ahead - yaw) / dt, -6.2831855f, 6.2831855f);
        float pitch = atan2f(r[1], sqrtf(r[0] * r[0] + r[2] * r[2]));
        float pitch_ahead = atan2f(ahead[1], sqrtf(ahead[0] * ahead[0] + ahead[2] * ahead[2]));
        float omega_p = clampf((pitch_ahead - pitch) / dt, -6.2831855f, 6.2831855f);
        // A cut starts on the rider: no error left to turn away.
        if (snap) {
            camera->yaw = yaw;
            camera->pitch = pitch;
        }
        float e = snap ? 0.0f : wrap_angle(yaw - camera->yaw);
        // Leading against the error could turn the camera off the rider: e = 0.2 with omega = -0.5
        // would give -0.3, so the lead is dropped and 0.2 remains.
        if (signs_differ(omega, e)) omega = 0.0f;
        wanted_yaw_rate = clampf(e, -1.5707964f, 1.5707964f) + omega;
        float e_p = snap ? 0.0f : pitch - camera->pitch;
        if (signs_differ(omega_p, e_p)) omega_p = 0.0f;
        wanted_pitch_rate = omega_p + 0.7853981633974483f * e_p;
        if (camera->auto_fov_size > 0.0f) {
            // Twice the half angle, in degrees: a size of 5 at distance 50 gives about 11.4.
            float want = atan2f(camera->auto_fov_size, vec3_length(r)) * 114.59155902616465f;
            if (snap) {
                camera->fov = want;
            } else {
                float d = camera->fov - want;
                // A 10 degree error closes at 21 degrees per second; the constant 1 lets it reach
                // the wanted angle instead of only approaching it.
                float step = (2.0f * fabsf(d) + 1.0f) * dt;
                camera->fov =
                    d >= 0.0f ? want + fmaxf(d - step, 0.0f) : want + fminf(d + step, 0.0f);
            }
        }
    }
    // After a cut the rates of the previous shot must not linger, so the wanted ones apply at
    // once.
    if (snap) {
        camera->yaw_rate = wanted_yaw_rate;
        camera->pitch_rate = wanted_pitch_rate;
    } else {
        camera->yaw_rate = move_toward(camera->yaw_rate, wanted_yaw_rate, PI_F * dt);
        camera->pitch_rate = move_toward(camera->pitch_rate, wanted_pitch_rate, PI_F * dt);
    }
    camera->yaw += camera->yaw_rate * dt;
    if (camera->yaw > PI_F) camera->yaw -= 6.2831855f;
    if (camera->yaw < -PI_F) camera->yaw += 6.2831855f;
    camera->pitch = clampf(camera->pitch + camera->pitch_rate * dt, -1.5707964f, 1.5707964f);
}

float average_ground_height(const Heightfield* hf, float x, float z, float r) {
    if (!hf || !hf->heights || hf->grid_size <= 0 || !(hf->grid_spacing > 0.0f)) return 0.0f;
    float s = hf->grid_spacing;
    int32_t g = hf->grid_size;
    // Rounding outward takes in each grid point nearer than r + s, so the fading rim is complete.
    int32_t i0 = (int32_t)floorf((x - r) / s), i1 = (int32_t)ceilf((x + r) / s);
    int32_t j0 = (int32_t)floorf((z - r) / s), j1 = (int32_t)ceilf((z + r) / s);
    float sum = 0.0f, weights = 0.0f;
    for (int32_t j = j0; j <= j1; j++) {
        for (int32_t i = i0; i <= i1; i++) {
            float dx = (float)i * s - x, dz = (float)j * s - z;
            float d2 = dx * dx + dz * dz;
            float w;
            // Full weight inside r, then a linear fade over one spacing, so points join without a
            // jump as the camera moves: with r = 2 and s = 1, distance 2.25 weighs 0.75.
            if (d2 < r * r)
                w = 1.0f;
            else if (d2 < (s + r) * (s + r))
                w = (s + r - sqrtf(d2)) / s;
            else
                continue;
            // Points beyond the edge read the edge again.
            int32_t ci = i < 0 ? 0 : i >= g ? g - 1 : i;
            int32_t cj = j < 0 ? 0 : j >= g ? g - 1 : j;
            sum += w * hf->heights[cj * g + ci];
            weights += w;
        }
    }
    if (weights > 0.0f) return sum / weights;
    // A negative r can leave the loops empty; one clamped point is read instead of dividing by
    // zero.
    int32_t ci = i0 < 0 ? 0 : i0 >= g ? g - 1 : i0;
    int32_t cj = j0 < 0 ? 0 : j0 >= g ? g - 1 : j0;
    return hf->heights[cj * g + ci];
}
