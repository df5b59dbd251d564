// Traffic: the box each rider sweeps ahead of itself, which rider ahead is in the way, and how
// fast to ride behind it.
#include <math.h>
#include <string.h>

#include "ai/ai_internal.h"

// Below this a rider walks his bike (ft/s).
static const float walking_pace = 5.0f;

void autopilot_drive_axes(const Bike* bike, DriveAxes* axes, float* speed) {
    const dReal* v = dBodyGetLinearVel(bike_get_frame_body(bike));
    float s = (float)sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    *speed = s;
    if (s > 0) {
        for (int k = 0; k < 3; k++) axes->back[k] = (float)-v[k] / s;
        axes->side[0] = axes->back[2];
        axes->side[1] = 0;
        axes->side[2] = -axes->back[0];
    } else {
        axes->back[0] = 0, axes->back[1] = 0, axes->back[2] = 1;
        axes->side[0] = 1, axes->side[1] = 0, axes->side[2] = 0;
    }
}

void autopilot_box_corners(float out[4][3], const float centre[3], const DriveAxes* axes, float a,
                           float b, float c, float d) {
    const float along[4][2] = {{a, b}, {a, d}, {c, d}, {c, b}};
    for (int j = 0; j < 4; j++) {
        out[j][0] = centre[0] + along[j][0] * axes->side[0] + along[j][1] * axes->back[0];
        out[j][1] = 0;
        out[j][2] = centre[2] + along[j][0] * axes->side[2] + along[j][1] * axes->back[2];
    }
}

// 1 when some edge of box a has every corner of box b strictly on its outer side (x/z).
static int separated_by_an_edge_of(const float a[4][3], const float b[4][3]) {
    for (int j = 0; j < 4; j++) {
        const float* p = a[j];
        const float* q = a[(j + 1) % 4];
        // A corner off this edge gives the inner side.
        float inner = side_of_line_xz(p, q, a[(j + 2) % 4]);
        int outside = 0;
        for (int k = 0; k < 4; k++) outside += side_of_line_xz(p, q, b[k]) * inner < 0;
        if (outside == 4) return 1;
    }
    return 0;
}

// Boxes that overlap conflict, those of riders side by side as well: two riders whose boxes
// overlap from the side are within 4 ft of each other and rub bars, which brings both down in
// a pack. Two rectangles overlap when no edge of either separates them.
int autopilot_boxes_conflict(const float one[4][3], const float other[4][3]) {
    return !separated_by_an_edge_of(one, other) && !separated_by_an_edge_of(other, one);
}

// The box a rider sweeps: 2 ft either side, from 4 ft behind to 4 + speed ft ahead.
static void rider_box(const Bike* bike, float out[4][3], DriveAxes* axes, float* speed) {
    autopilot_drive_axes(bike, axes, speed);
    const dReal* p = dBodyGetPosition(bike_get_frame_body(bike));
    float centre[3] = {(float)p[0], 0, (float)p[2]};
    autopilot_box_corners(out, centre, axes, -2, -4 - *speed, 2, 4);
}

Bike* autopilot_traffic_rider(const Bike* bike, const DriveAxes* axes, float speed) {
    float own[4][3];
    const dReal* p = dBodyGetPosition(bike_get_frame_body(bike));
    float centre[3] = {(float)p[0], 0, (float)p[2]};
    autopilot_box_corners(own, centre, axes, -2, -4 - speed, 2, 4);
    Bike* nearest = NULL;
    float nearest_d2 = 1000000;
    for (int32_t slot = 0; slot < RIDER_SLOTS; slot++) {
        Bike* other = slot_bike[slot];
        if (!other || other == bike) continue;
        // Each box lies within 2 + 4 + its speed of its rider: riders further apart than the
        // two reaches (and a margin for rounding) cannot conflict.
        const dReal* q = dBodyGetPosition(bike_get_frame_body(other));
        const dReal* w = dBodyGetLinearVel(bike_get_frame_body(other));
        float reach = 12.01f + speed + (float)sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
        float dx = (float)(q[0] - p[0]), dz = (float)(q[2] - p[2]);
        if (dx * dx + dz * dz > reach * reach) continue;
        float box[4][3];
        DriveAxes other_axes;
        float other_speed;
        rider_box(other, box, &other_axes, &other_speed);
        if (!autopilot_boxes_conflict(own, box)) continue;
        // Ahead: the offset points along the two riders' forward directions. A rider at less
        // than walking pace has no direction of travel worth the name (a fallen bike's is
        // noise): whether it is ahead is the own direction's question alone.
        const float* back = other_speed < walking_pace ? axes->back : other_axes.back;
        float ahead = -dx * (axes->back[0] + back[0]) - dz * (axes->back[2] + back[2]);
        if (!(ahead > 0)) continue;
        float d2 = dx * dx + dz * dz;
        if (d2 < nearest_d2) nearest_d2 = d2, nearest = other;
    }
    return nearest;
}

int autopilot_held_up_by_traffic(const Bike* bike) {
    DriveAxes axes;
    float speed;
    autopilot_drive_axes(bike, &axes, &speed);
    return speed < walking_pace && autopilot_traffic_rider(bike, &axes, speed) != NULL;
}

float autopilot_traffic_speed(Bike* bike, float current, const DriveAxes* axes, float speed,
                              float target, const Bike* other) {
    double t = (race_state.current_tick - race_state.start_tick) * RACE_TICK_LENGTH;
    if (t > 100) t = 100;
    float caution = clampf((float)((t - 3) * 0.5), 0, 1) * clampf((float)((120 - t) * 0.01), 0, 1);
    const dReal* p = dBodyGetPosition(bike_get_frame_body(bike));
    const dReal* q = dBodyGetPosition(bike_get_frame_body(other));
    const dReal* w = dBodyGetLinearVel(bike_get_frame_body(other));
    // The other's speed across the line from the own turning centre, when it goes the own way.
    double c0[3] = {p[0] + current * axes->side[0], p[1], p[2] + current * axes->side[2]};
    double d[3] = {q[0] - c0[0], q[1] - c0[1], q[2] - c0[2]};
    double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    double wd = w[0] * d[0] + w[1] * d[1] + w[2] * d[2];
    double wt[3] = {w[0], w[1], w[2]};
    if (dd > 0)
        for (int k = 0; k < 3; k++) wt[k] -= d[k] * wd / dd;
    double along = wt[0] * axes->back[0] + wt[1] * axes->back[1] + wt[2] * axes->back[2];
    float other_speed =
        along < 0 ? (float)sqrt(wt[0] * wt[0] + wt[1] * wt[1] + wt[2] * wt[2]) : 0.0f;
    double ex = q[0] - p[0], ey = q[1] - p[1], ez = q[2] - p[2];
    float dist = (float)sqrt(ex * ex + ey * ey + ez * ez);
    float room = 12 + 8 * caution;
    if (dist < room) {
        float follow = other_speed * (1 - caution / 4);
        return target < follow ? target : follow;
    }
    if (target <= other_speed) return target;
    float tau = (speed - other_speed) / 5;
    float gap = dist + other_speed * tau - (speed * tau - 2.5f * tau * tau);
    float f = clampf((room - gap) / 3, 0, 1);
    // Held up by traffic, the lines followed are neither a success nor a failure.
    if (f > 0) memset(bike->ai_section_lines, 0, sizeof bike->ai_section_lines);
    return target + f * (other_speed - target);
}
