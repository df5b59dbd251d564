// Line choice: how a computer rider's look-ahead point moves along its driven line, how the
// line of the next section is picked (plan, fit to the driven line, rest since its last pick)
// and appended with a smooth join, and where any rider is heading for the foot-down support.
#include <math.h>
#include <string.h>

#include "ai/ai_internal.h"

float autopilot_uniform(void) {
    return (float)((double)(next_random() & 0x7fffffffu) * (1.0 / 2147483648.0));
}

static LinePoint* driven_points(const Bike* bike) {
    return (LinePoint*)bike->ai_line.data;
}

// The frame's forward direction: its negated third rotation column.
static void frame_forward(const Bike* bike, float f[3]) {
    const dReal* r = dBodyGetRotation(bike_get_frame_body(bike));
    f[0] = (float)-r[2];
    f[1] = (float)-r[6];
    f[2] = (float)-r[10];
}

float autopilot_line_index(const Bike* bike) {
    int32_t target = bike->ai_line_point;
    int32_t n = bike->ai_line.count;
    if (target <= 0 || n <= 0) return 0;
    if (target > n) target = n;
    const LinePoint* points = driven_points(bike);
    const dReal* p = dBodyGetPosition(bike_get_frame_body(bike));
    float f[3];
    frame_forward(bike, f);
    float d = 0, after = -1;
    int32_t i = target - 1;
    for (;; i--) {
        const LinePoint* q = &points[i];
        float here =
            (q->x - (float)p[0]) * f[0] + (q->y - (float)p[1]) * f[1] + (q->z - (float)p[2]) * f[2];
        if (i < target - 1) after = d;
        d = here;
        if (d < 0 || i == 0) break;
    }
    if (after <= 0) return (float)(i + 1);
    return (float)(i + 1) + clampf(-d / (after - d), 0, 1);
}

void autopilot_advance_target(Bike* bike) {
    int32_t target = bike->ai_line_point;
    int32_t n = bike->ai_line.count;
    if (target < 0 || target >= n) return;
    const LinePoint* points = driven_points(bike);
    const dReal* p = dBodyGetPosition(bike_get_frame_body(bike));
    float dx = points[target].x - (float)p[0], dz = points[target].z - (float)p[2];
    float d2 = dx * dx + dz * dz;
    float radius = bike->ai_recovery_state == 3 ? 30.0f : 60.0f;
    if (!(d2 < radius * radius)) return;
    if (d2 > 16 && target > 0) {
        float sx = points[target].x - points[target - 1].x;
        float sz = points[target].z - points[target - 1].z;
        float f[3];
        frame_forward(bike, f);
        // Facing against the line, the point is not reached by being near it.
        if (sx * sx + sz * sz > 1 && f[0] * sx + f[2] * sz < 0) return;
    }
    bike->ai_line_point = target + 1;
    bike->ai_progress_tick = race_state.current_tick;
    if (bike->ai_recovery_state > 0) bike->ai_recovery_state--;
    if (bike->ai_line_point >= n) {
        bike->ai_line_point = 0;
        bike->ai_line.count = 0;
    }
}

int32_t autopilot_current_plan_kind(const Bike* bike) {
    const AutopilotPersonality* who = autopilot_personality_record(bike->autopilot_personality);
    int32_t gap = 0;
    if (standings_count > 1 && standings[0].slot == bike->slot) {
        const Bike* second = slot_bike[standings[1].slot];
        int32_t n = standings[1].gates_passed;
        if (second && n >= 1) {
            int32_t own = bike_get_gate_tick(bike, n - 1);
            int32_t theirs = bike_get_gate_tick(second, n - 1);
            if (own > 0 && theirs > 0 && theirs > own) gap = theirs - own;
        }
    }
    return gap * RACE_TICK_LENGTH <= who->gap_threshold ? who->near_kind : who->far_kind;
}

// How well each line of the entry continues the driven line.
static void rate_matches(const Bike* bike, const AutopilotLine* lines, float match[LINE_SLOTS]) {
    int32_t n = bike->ai_line.count;
    const LinePoint* points = driven_points(bike);
    if (n < 3) {
        const dReal* p = dBodyGetPosition(bike_get_frame_body(bike));
        for (int32_t l = 0; l < LINE_SLOTS; l++) {
            match[l] = 0;
            if (lines[l].count <= 0) continue;
            const LinePoint* q = &lines[l].points[0];
            float dx = q->x - (float)p[0], dy = q->y - (float)p[1], dz = q->z - (float)p[2];
            float near = clampf((100 - sqrtf(dx * dx + dy * dy + dz * dz)) / 96, 0, 1);
            match[l] = 10 * near * near * near;
        }
        return;
    }
    float centre[3];
    circle_center_xz(centre, &points[n - 3].x, &points[n - 2].x, &points[n - 1].x);
    float rx = points[n - 1].x - centre[0], rz = points[n - 1].z - centre[2];
    float r = sqrtf(rx * rx + rz * rz);
    float v = fabsf(points[n - 1].speed);
    for (int32_t l = 0; l < LINE_SLOTS; l++) {
        match[l] = 0;
        if (lines[l].count < 2) continue;
        const LinePoint* q = lines[l].points;
        float d0 = sqrtf((q[0].x - centre[0]) * (q[0].x - centre[0]) +
                         (q[0].z - centre[2]) * (q[0].z - centre[2]));
        float d1 = sqrtf((q[1].x - centre[0]) * (q[1].x - centre[0]) +
                         (q[1].z - centre[2]) * (q[1].z - centre[2]));
        float a = clampf((fabsf(q[0].speed) + 15 - v) / 5, 0, 1);
        float b = clampf((5 - fabsf(r - d0)) * (2.0f / 7.0f), 0, 1);
        float c = clampf((3 - fabsf(d1 - d0)) * 0.5f, 0, 1);
        float bc = b * c;
        match[l] = a * bc * bc * bc;
    }
}

// How each line of entry e fares as the start of the best 8-section chain (1 the best), with
// the stored plan's line favoured more and more as the race goes on.
static void rate_plans(const Bike* bike, int32_t entry, float score[LINE_SLOTS]) {
    static PlanBackTable back[PLAN_PICK_SECTIONS - 1];
    static PlanCostTable cost;
    int32_t kind = autopilot_current_plan_kind(bike);
    autopilot_plan_gates(back, &cost, entry, PLAN_PICK_SECTIONS, kind);
    int32_t row_least[LINE_SLOTS];
    int32_t least = PLAN_NO_CHAIN;
    for (int32_t l = 0; l < LINE_SLOTS; l++) {
        row_least[l] = cost[l][0];
        for (int32_t m = 1; m < LINE_SLOTS; m++)
            if (cost[l][m] < row_least[l]) row_least[l] = cost[l][m];
        if (row_least[l] < least) least = row_least[l];
    }
    for (int32_t l = 0; l < LINE_SLOTS; l++)
        score[l] = row_least[l] <= 0 ? 1.0f : (float)least / (float)row_least[l];
    const AutopilotLine* lines = &autopilot_lines[entry * LINE_SLOTS];
    if (kind >= 0 && kind < PLAN_KINDS_STORED && autopilot_lap_plans) {
        int32_t entries = first_lap_timing_gates + normal_lap_timing_gates;
        int32_t planned = autopilot_lap_plans[kind * entries + entry];
        float x = clampf(((float)(race_state.current_tick * RACE_TICK_LENGTH) - 40) * 0.05f, 0, 1);
        for (int32_t l = 0; l < LINE_SLOTS; l++)
            if (planned != 0 && lines[l].id == planned) score[l] += x * (1 - score[l]);
    }
    if (entry == 0)
        for (int32_t l = 0; l < LINE_SLOTS; l++) score[l] = 0.2f * score[l] + 0.8f;
}

static void append_point(Bike* bike, const LinePoint* point) {
    array_append(&bike->ai_line, point);
}

// Re-shapes the driven points between blend_start and join (the first appended point) into a
// cubic Hermite curve, so the new line is joined without a kink; airborne ends stay as ridden.
static void blend_join(Bike* bike, int32_t blend_start, int32_t join) {
    int32_t n = bike->ai_line.count;
    LinePoint* points = driven_points(bike);
    if (join >= n || blend_start < 0 || blend_start >= join) return;
    if (points[blend_start].speed < 0 || points[join].speed < 0) return;
    const LinePoint* s = &points[blend_start];
    const LinePoint* e = &points[join];
    float m = (float)(join - blend_start);
    float p0[3] = {s->x, s->y, s->z};
    float p1[3] = {e->x, e->y, e->z};
    float t0[3], t1[3];
    if (blend_start == 0) {
        // From the rider's own position and heading.
        const dReal* pos = dBodyGetPosition(bike_get_frame_body(bike));
        float f[3];
        frame_forward(bike, f);
        for (int k = 0; k < 3; k++) {
            p0[k] = (float)pos[k];
            t0[k] = f[k] * 7.5f * (float)join;
        }
    } else {
        const LinePoint* before = &points[blend_start - 1];
        t0[0] = (s->x - before->x) * m;
        t0[1] = (s->y - before->y) * m;
        t0[2] = (s->z - before->z) * m;
    }
    const LinePoint* after = &points[join + 1 < n ? join + 1 : join];
    t1[0] = (after->x - e->x) * m;
    t1[1] = (after->y - e->y) * m;
    t1[2] = (after->z - e->z) * m;
    float s0 = s->speed, s1 = e->speed, l0 = s->lean, l1 = e->lean;
    for (int32_t k = blend_start + 1; k < join; k++) {
        float u = (float)(k - blend_start) / m;
        float u2 = u * u, u3 = u2 * u;
        float* q = &points[k].x;
        for (int c = 0; c < 3; c++)
            q[c] = p0[c] + t0[c] * u + (3 * (p1[c] - p0[c]) - 2 * t0[c] - t1[c]) * u2 +
                   (2 * (p0[c] - p1[c]) + t0[c] + t1[c]) * u3;
        float speed = s0 + (s1 - s0) * u;
        if (points[k].speed < speed) speed = points[k].speed;
        points[k].speed = speed;
        points[k].lean = l0 + (l1 - l0) * u;
    }
}

void autopilot_append_line(Bike* bike, const AutopilotLine* line, int first_pick) {
    GrowableArray* driven = &bike->ai_line;
    if (bike->ai_line_point > 30) {
        // What lies well behind the rider is dropped.
        int32_t drop = bike->ai_line_point - 30;
        if (drop > driven->count) drop = driven->count;
        memmove(driven->data, (LinePoint*)driven->data + drop,
                (size_t)(driven->count - drop) * sizeof(LinePoint));
        driven->count -= drop;
        bike->ai_line_point = 30;
    }
    if (driven->count == 0)
        for (int k = 0; k < 5; k++) append_point(bike, &line->points[0]);
    int32_t blend_start =
        driven->count - 5 > bike->ai_line_point ? driven->count - 5 : bike->ai_line_point;
    int32_t join = driven->count;
    for (int32_t k = 0; k < line->count; k++) append_point(bike, &line->points[k]);
    blend_join(bike, blend_start, join);
    if (!first_pick) return;
    // The race's first line: the look-ahead starts 10 ft in, and 30 s of race clock pass
    // before missing progress counts.
    int32_t n = driven->count;
    const LinePoint* points = driven_points(bike);
    int32_t target = n;
    for (int32_t k = 1; k < n; k++) {
        float dx = points[k].x - points[0].x, dy = points[k].y - points[0].y,
              dz = points[k].z - points[0].z;
        if (dx * dx + dy * dy + dz * dz > 100) {
            target = k;
            break;
        }
    }
    bike->ai_line_point = target;
    bike->ai_progress_tick = (int32_t)(30 / RACE_TICK_LENGTH);
}

void autopilot_pick_next_line(Bike* bike) {
    if (!autopilot_lines || bike->finished) return;
    if (bike->ai_line_point < bike->ai_line.count - 10) return;
    int32_t entry = autopilot_section_entry(bike->ai_line_state);
    if (entry < 0) return;
    AutopilotLine* lines = &autopilot_lines[entry * LINE_SLOTS];
    int any = 0;
    for (int32_t l = 0; l < LINE_SLOTS && !any; l++) any = lines[l].count > 0;
    if (!any) return;
    float score[LINE_SLOTS], match[LINE_SLOTS];
    rate_plans(bike, entry, score);
    rate_matches(bike, lines, match);
    int32_t now = race_state.current_tick;
    int32_t pick = 0;
    float best = 0;
    float best_age = 0;
    for (int32_t l = 0; l < LINE_SLOTS; l++) {
        float age = (float)(((double)now - lines[l].last_picked) * RACE_TICK_LENGTH);
        float total = match[l] + clampf(age / 3, 0, 1) * score[l];
        if (total > best) best = total, pick = l, best_age = age;
        if (l == 0) best_age = age;
    }
    if (debug_level != 0)
        kobl_log("auto pilot: picking %d score = %f match = %f last_picked = %f\n", pick,
                 score[pick], match[pick], best_age);
    AutopilotLine* picked = &lines[pick];
    picked->last_picked = now;
    if (picked->count <= 0) return;
    const LinePoint* end = &picked->points[picked->count - 1];
    for (int32_t l = 0; l < LINE_SLOTS; l++) {
        if (lines[l].count <= 0) continue;
        const LinePoint* q = &lines[l].points[lines[l].count - 1];
        float dx = q->x - end->x, dy = q->y - end->y, dz = q->z - end->z;
        // Lines that end in the same place rest together.
        if (dx * dx + dy * dy + dz * dz < 9) lines[l].last_picked = now;
    }
    int first_pick = bike->ai_line_state == 0;
    bike->ai_section_lines[bike->ai_line_state % AI_FOLLOWED_SECTIONS] = picked->id;
    bike->ai_line_state++;
    autopilot_append_line(bike, picked, first_pick);
}

// The non-empty line of a section with the least learned time; NULL when none.
static const AutopilotLine* quickest_line(int32_t section) {
    const AutopilotLine* lines = autopilot_section_lines(section);
    if (!lines) return NULL;
    const AutopilotLine* best = NULL;
    for (int32_t l = 0; l < LINE_SLOTS; l++)
        if (lines[l].count > 0 && (!best || lines[l].time_a < best->time_a)) best = &lines[l];
    return best;
}

static void copy_point(float out[3], const LinePoint* p) {
    out[0] = p->x;
    out[1] = p->y;
    out[2] = p->z;
}

void autopilot_line_target(Bike* bike, float out_point[3], int32_t depth) {
    if (bike->autopilot_personality != 0) {
        int32_t n = bike->ai_line.count;
        if (bike->ai_line_point < n) {
            int32_t k = bike->ai_line_point < 0 ? 0 : bike->ai_line_point;
            copy_point(out_point, &driven_points(bike)[k]);
        } else {
            bike_get_next_gate_position(bike, out_point);
        }
        return;
    }
    int32_t section = count_timing_gates(bike->gate_count) + depth;
    const AutopilotLine* line = depth < 2 ? quickest_line(section) : NULL;
    if (!line || line->count < 2) {
        bike_get_next_gate_position(bike, out_point);
        return;
    }
    const dReal* p = dBodyGetPosition(bike_get_frame_body(bike));
    int32_t nearest = 0;
    float nearest_d = 0;
    for (int32_t k = 0; k < line->count; k++) {
        const LinePoint* q = &line->points[k];
        float dx = q->x - (float)p[0], dy = q->y - (float)p[1], dz = q->z - (float)p[2];
        float d = dx * dx + dy * dy + dz * dz;
        if (k == 0 || d < nearest_d) nearest_d = d, nearest = k;
    }
    if (nearest == line->count - 1) {
        autopilot_line_target(bike, out_point, depth + 1);
        return;
    }
    int32_t ahead = nearest + 4;
    if (ahead < line->count) {
        copy_point(out_point, &line->points[ahead]);
        return;
    }
    int32_t past = ahead - line->count; // points beyond the line's end
    const AutopilotLine* next = quickest_line(section + 1);
    if (next && next->count > 0)
        copy_point(out_point, &next->points[past < next->count - 1 ? past : next->count - 1]);
    else
        copy_point(out_point, &line->points[nearest]);
}

// The foot-down realign asks from the section the rider is in.
static void line_target_from_here(Bike* bike, float out_point[3]) {
    autopilot_line_target(bike, out_point, 0);
}

void autopilot_install_bike_hooks(void) {
    bike_ai_hooks.line_target = line_target_from_here;
}
