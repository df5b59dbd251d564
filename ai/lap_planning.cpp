// Lap planning: which line of a section can lead into which line of the next, what a line
// costs under each plan kind, and the dynamic programme that finds the cheapest chain of
// joinable lines over a run of sections. Used for the stored lap plans of every restart and
// for rating the lines of each pick.
#include <math.h>
#include <string.h>

#include "ai/ai_internal.h"

void circle_center_xz(float out[3], const float* p1, const float* p2, const float* p3) {
    float dx = p2[0] - p1[0], dz = p2[2] - p1[2];
    float ex = (p3[0] - p2[0]) / 2, ez = (p3[2] - p2[2]) / 2;
    float mx = (p1[0] + p2[0]) / 2, mz = (p1[2] + p2[2]) / 2;
    float l = dz * ex - ez * dx;
    float t = 1000000.0f;
    if (fabsf(l) > 1e-6f) t = (ex * (p2[0] + ex) + ez * (p2[2] + ez) - (ex * mx + mz * ez)) / l;
    out[0] = mx + t * dz;
    out[1] = p1[1];
    out[2] = mz - t * dx;
}

static float horizontal_distance(const float* a, const LinePoint* p) {
    float dx = p->x - a[0], dz = p->z - a[2];
    return sqrtf(dx * dx + dz * dz);
}

// The circle a line ends on: its centre and its radius at the last point.
static void end_circle(const AutopilotLine* line, float centre[3], float* radius) {
    const LinePoint* p = &line->points[line->count - 3];
    circle_center_xz(centre, &p[0].x, &p[1].x, &p[2].x);
    *radius = horizontal_distance(centre, &p[2]);
}

// Whether next can follow a line ending on the circle (centre, r) at end_speed.
static int joins_circle(const float centre[3], float r, float end_speed,
                        const AutopilotLine* next) {
    if (next->count < 2) return 0;
    if (end_speed > fabsf(next->points[0].speed) + 15) return 0;
    float d0 = horizontal_distance(centre, &next->points[0]);
    float d1 = horizontal_distance(centre, &next->points[1]);
    float low = r - 2.5f > 0 ? r - 2.5f : 0;
    if (d0 * d0 < low * low || d0 * d0 > (r + 2.5f) * (r + 2.5f)) return 0;
    return fabsf(d1 - d0) <= 2;
}

int autopilot_lines_join(const AutopilotLine* line, const AutopilotLine* next) {
    if (line->count < 3 || next->count < 2) return 0;
    float centre[3], r;
    end_circle(line, centre, &r);
    return joins_circle(centre, r, fabsf(line->points[line->count - 1].speed), next);
}

int32_t autopilot_plan_line_cost(const AutopilotLine* line, int32_t kind) {
    int32_t tests = line->tests, failures = line->failures;
    if (kind == PLAN_KIND_EXPLORE) {
        if (tests + failures > 5 && failures > 4 * tests) return 100000;
        uint32_t x = (uint32_t)tests + 4u * (uint32_t)failures;
        int32_t bits = 0;
        while (x) bits++, x >>= 1;
        return bits == 0 ? 0 : (bits + 4) * 1000;
    }
    int32_t needed = kind == 2 ? 1 : 5;
    if (tests < needed) return 1000000;
    static const float failure_weight[3] = {1.0f, 1.1428572f, 4.0f};
    float share = (float)failures / (float)(tests + failures);
    int32_t k = kind < 0 || kind > 2 ? 0 : kind;
    float cost = (float)line->sum_a / (float)tests +
                 clampf(share * failure_weight[k], 0, 1) * (float)AUTOPILOT_FIVE_SECONDS;
    return (int32_t)cost;
}

int32_t autopilot_next_entry(int32_t entry) {
    int32_t first = first_lap_timing_gates, lap = normal_lap_timing_gates;
    int32_t next = entry + 1;
    if (next >= first) next = lap > 0 ? first + (next - first) % lap : first;
    return next;
}

static void build_joins(PlanJoinTable joins, const AutopilotLine* lines,
                        const AutopilotLine* next) {
    memset(joins, 0, sizeof(PlanJoinTable));
    for (int32_t i = 0; i < LINE_SLOTS; i++) {
        if (lines[i].count < 3) continue;
        float centre[3], r;
        end_circle(&lines[i], centre, &r);
        float end_speed = fabsf(lines[i].points[lines[i].count - 1].speed);
        for (int32_t m = 0; m < LINE_SLOTS; m++)
            if (joins_circle(centre, r, end_speed, &next[m])) joins[i][m] = 255;
    }
}

void autopilot_plan_gates(PlanBackTable* back, PlanCostTable* cost, int32_t first, int32_t count,
                          int32_t kind) {
    static PlanJoinTable joins;
    static PlanCostTable next_cost;
    int32_t entry = first;
    for (int32_t s = 0; s < count; s++) {
        int32_t after = autopilot_next_entry(entry);
        const AutopilotLine* lines = &autopilot_lines[entry * LINE_SLOTS];
        build_joins(joins, lines, &autopilot_lines[after * LINE_SLOTS]);
        int32_t line_cost[LINE_SLOTS];
        for (int32_t j = 0; j < LINE_SLOTS; j++)
            line_cost[j] = autopilot_plan_line_cost(&lines[j], kind);
        if (s == 0) {
            for (int32_t k = 0; k < LINE_SLOTS; k++)
                for (int32_t m = 0; m < LINE_SLOTS; m++)
                    (*cost)[k][m] = joins[k][m] ? line_cost[k] : PLAN_NO_CHAIN;
        } else {
            PlanBackTable* pointers = &back[s - 1];
            for (int32_t k = 0; k < LINE_SLOTS; k++) {
                for (int32_t m = 0; m < LINE_SLOTS; m++) {
                    int64_t best = PLAN_NO_CHAIN;
                    int32_t via = PLAN_NO_LINE;
                    for (int32_t j = 0; j < LINE_SLOTS; j++) {
                        // A chain that cannot reach line j does not go on from it.
                        if (!joins[j][m] || (*cost)[k][j] >= PLAN_NO_CHAIN) continue;
                        int64_t total = (int64_t)line_cost[j] + (*cost)[k][j];
                        if (total < best) best = total, via = j;
                    }
                    next_cost[k][m] = (int32_t)best;
                    (*pointers)[k][m] = (uint8_t)via;
                }
            }
            memcpy(cost, next_cost, sizeof(PlanCostTable));
        }
        entry = after;
    }
}

// The id a plan stores for line k of entry: 0 without a line or with too few measured runs.
static int32_t planned_id(int32_t entry, int32_t k) {
    if (k < 0 || k >= LINE_SLOTS) return 0;
    const AutopilotLine* line = &autopilot_lines[entry * LINE_SLOTS + k];
    return line->count > 0 && line->tests >= 5 ? line->id : 0;
}

// Walks the back-pointers of a run of count sections from start line k, the run ending in line
// end of the section after it, storing the chosen ids; the first entry gets k.
static void store_chain(int32_t* plan, PlanBackTable* back, int32_t first, int32_t count, int32_t k,
                        int32_t end, int found) {
    // The entries of the run in order.
    int32_t* run = (int32_t*)xmalloc((uint32_t)count * (uint32_t)sizeof(int32_t));
    int32_t e = first;
    for (int32_t s = 0; s < count; s++, e = autopilot_next_entry(e)) run[s] = e;
    int32_t m = found ? end : (int32_t)PLAN_NO_LINE;
    for (int32_t s = count - 1; s >= 1; s--) {
        int32_t j = m < PLAN_NO_LINE ? (int32_t)back[s - 1][k][m] : (int32_t)PLAN_NO_LINE;
        plan[run[s]] = planned_id(run[s], j);
        m = j;
    }
    plan[run[0]] = found ? planned_id(run[0], k) : 0;
    mem_free(run);
}

void autopilot_make_plan(int32_t* plan, int32_t kind) {
    int32_t first = first_lap_timing_gates, lap = normal_lap_timing_gates;
    if (!autopilot_lines || first + lap <= 0 || first + lap > autopilot_entry_count) return;
    for (int32_t e = 0; e < first + lap; e++) plan[e] = 0;
    int32_t tables = first > lap ? first : lap;
    if (tables < 1) tables = 1;
    PlanBackTable* back = (PlanBackTable*)xmalloc((uint32_t)tables * sizeof(PlanBackTable));
    static PlanCostTable cost;
    int32_t f = 0, normal_cost = PLAN_NO_CHAIN, first_cost = PLAN_NO_CHAIN;
    if (lap > 0) {
        autopilot_plan_gates(back, &cost, first, lap, kind);
        for (int32_t k = 0; k < LINE_SLOTS; k++)
            if (cost[k][k] < normal_cost) normal_cost = cost[k][k], f = k;
        store_chain(plan, back, first, lap, f, f, normal_cost < PLAN_NO_CHAIN);
    }
    if (first > 0) {
        autopilot_plan_gates(back, &cost, 0, first, kind);
        int32_t w = 0;
        for (int32_t k = 0; k < LINE_SLOTS; k++)
            if (cost[k][f] < first_cost) first_cost = cost[k][f], w = k;
        store_chain(plan, back, 0, first, w, f, first_cost < PLAN_NO_CHAIN);
    }
    if (debug_level != 0) {
        kobl_log("First lap: %f\n", first_cost * RACE_TICK_LENGTH);
        kobl_log("Normal lap: %f\n", normal_cost * RACE_TICK_LENGTH);
    }
    mem_free(back);
}

void autopilot_make_plans(void) {
    int32_t entries = first_lap_timing_gates + normal_lap_timing_gates;
    if (!autopilot_lines || !autopilot_lap_plans || entries <= 0) return;
    for (int32_t kind = 0; kind < PLAN_KINDS_STORED; kind++)
        autopilot_make_plan(&autopilot_lap_plans[kind * entries], kind);
}
