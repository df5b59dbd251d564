// Generator step: the riding lines of the default track, "lines_novice", "lines_amateur" and
// "lines_expert" in "rabbithill". For each skill a rider is put on the grid of the generated
// track and ridden headless through the race's own world step, along the course at the skill's
// pace, braking before each turn as a rider does; the gate passage test learns the sections he
// rides cleanly. The start is learned from every place of the gate's first row, each rider
// keeping to his lane of the chute. Then the skill's robots race on those lines, so that every
// line carries the statistics of real runs, and the AI's own writer saves the table. The three
// skills are ridden side by side in child processes; the physics is repeatable, so the files
// are the same bytes on every run.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "ai/ai_internal.h"
#include "race/race.h"
#include "race/race_internal.h"
#include "terrain/terrain.h"
#include "tools/gen.h"
#include "tools/track_layout.h"

namespace {

const char* const line_files[3] = {"lines_novice", "lines_amateur", "lines_expert"};
// Each skill's riding: its speed on the straights (ft/s), the lean it dares in the turns, how
// hard it brakes before them (ft/s^2), its speed through the whoops and the laps it rides (the
// first lap, then laps whose sections every later lap shares). Through the whoops a rider keeps
// his wheels on the ground: faster, the bike leaves the tops of the bumps, lands leaned and the
// robots riding the line go down there. The novices and amateurs ride with the robots' riding
// aids (antilock, no wheelies), as the robots will ride their lines: without them the rides fell
// on the big double's landing and in the turn after it so often that a single line got through
// there, every robot rode it, and most of the robots' falls were there. The experts ride
// without: with the aids their lines through the rhythm sections were ones that no robot of the
// measuring races got through cleanly.
struct SkillPace {
    float straight_speed;
    float max_lean;
    float braking;
    float whoops_speed;
    int32_t laps;
    int robot_aids;
};
const SkillPace paces[3] = {{26.0f, 0.45f, 8.0f, 13.0f, 3, 1},
                            {32.0f, 0.55f, 10.0f, 14.0f, 3, 1},
                            {38.0f, 0.65f, 12.0f, 15.0f, 3, 0}};
// The rides round the lap: from these places of the grid, at these parts of the skill's pace,
// so every section has a few lines to choose from.
struct LapRide {
    int32_t place;
    float pace;
};
const LapRide lap_rides[] = {{19, 1.0f}, {20, 0.9f}, {18, 0.8f}};
// The first lap ridden again from places across the front row, each rider keeping to a part of
// his lane of the chute as far as the first jump: the first lap's first sections get lines that
// end apart, so the pack that follows them spreads over the track instead of riding into one
// another.
const int32_t spread_places[] = {1, 6, 13, 26, 33, 38};
const float SPREAD_HOLD = 0.5f;
// The paces of the rides that fill sections the lap rides spoiled, as parts of the skill's own:
// where a slow rider falls, a faster one may get through, and the other way round.
const float retry_scales[] = {0.85f, 0.7f, 0.95f, 0.6f, 0.75f, 0.5f, 1.15f, 1.3f};
// The robots that race on the learned lines to measure them, and their laps.
const int32_t MEASURING_ROBOTS = 20;
const int32_t MEASURING_LAPS = 3;
// The first lap raced again this many times from each place by robots that ride the lines
// with the fewest measured runs (the "tester" of practice races).
const int32_t EXPLORING_PASSES = 3;
// A line that failed this often, and in more than a quarter of its runs, is dropped: a line
// that throws one robot in four down brings down the riders behind it as well.
const int32_t FAILING_RUNS = 3;
// A lap that takes longer than this is not going anywhere: the ride stops.
const int32_t LAP_TICK_LIMIT = 600 * 128;
// How far ahead a rider looks for turns to brake for (course points, about 2 ft apart).
const int32_t BRAKING_LOOK_AHEAD = 120;
// Over this many course points of the lap a rider's lane of the chute merges into the line.
const int32_t LANE_MERGE_POINTS = 80;

// The course as one path: the start line up to where it meets the lap, then the lap, which
// the index runs around for ever.
struct Course {
    std::vector<TrackPoint> start;
    std::vector<TrackPoint> lap;
    int32_t index = 0; // along start, then start.size() + laps x lap.size() + lap index
    // The rider's lane: his place across the chute as a part of its half width (-1 to 1).
    float lane = 0;
    // The part of his lane he keeps up to the first jump (0: he merges into the line at once).
    float hold = 0;
    // The first lap's first jump (lap index): a rider holding his lane merges into the line
    // before it, so the first lap's lines over the jumps are the later laps' and join each other.
    int32_t first_jump = 0;
};

const TrackPoint& course_point(const Course& c, int64_t i) {
    if (i < (int64_t)c.start.size()) return c.start[(size_t)i];
    return c.lap[(size_t)((i - (int64_t)c.start.size()) % (int64_t)c.lap.size())];
}

// The sideways offset (ft, toward +angle of the heading) of the rider's lane at index i: his
// part of the chute's width, kept clear of its edges, merging into the line on the lap down to
// the part he holds, and that part too before the first lap's first jump.
float lane_offset(const Course& c, int64_t i) {
    const TrackPoint& p = course_point(c, i);
    float half = 0.5f * p.width - 5.0f;
    if (half < 0) half = 0;
    float merge = 1;
    int64_t on_lap = i - (int64_t)c.start.size();
    if (on_lap > 0) {
        float held =
            c.hold * clampf((float)(c.first_jump - on_lap) / (float)LANE_MERGE_POINTS, 0, 1);
        merge = fmaxf(1 - (float)on_lap / (float)LANE_MERGE_POINTS, held);
    }
    return c.lane * half * merge;
}

// The point of the rider's lane at index i.
void lane_point(const Course& c, int64_t i, float* x, float* z) {
    const TrackPoint& p = course_point(c, i);
    float offset = lane_offset(c, i);
    *x = p.x - offset * sinf(p.heading);
    *z = p.z + offset * cosf(p.heading);
}

void make_course(const TrackLayout* layout, Course* c) {
    const TrackLine& lap = layout->lap_line;
    const TrackLine& start = layout->start_line;
    // Where the start line's end meets the lap: the lap from there on follows the start.
    const TrackPoint& end = start.points[start.count - 1];
    int32_t join = 0;
    float best = 1e30f;
    for (int32_t i = 0; i < lap.count; i++) {
        float dx = lap.points[i].x - end.x, dz = lap.points[i].z - end.z;
        if (dx * dx + dz * dz < best) best = dx * dx + dz * dz, join = i;
    }
    c->start.assign(start.points, start.points + start.count);
    for (int32_t i = 0; i < lap.count; i++)
        c->lap.push_back(lap.points[(join + 1 + i) % lap.count]);
    for (int32_t i = 0; i < lap.count; i++) {
        int32_t f = c->lap[(size_t)i].feature;
        if (f == FEATURE_TABLETOP || f == FEATURE_DOUBLE || f == FEATURE_RHYTHM ||
            f == FEATURE_WHOOPS) {
            c->first_jump = i;
            break;
        }
    }
}

// Moves the course index to the lane point nearest the frame, looking a little way ahead
// only, so the rider keeps to the way the course runs.
void follow_course(Course* c, float x, float z) {
    int32_t best = c->index;
    float best_d = 1e30f;
    for (int32_t k = 0; k < 40; k++) {
        float px, pz;
        lane_point(*c, c->index + k, &px, &pz);
        float d = (px - x) * (px - x) + (pz - z) * (pz - z);
        if (d < best_d) best_d = d, best = c->index + k;
    }
    c->index = best;
}

// The speed a rider can carry at the course point, turning on its curve at the lean he dares,
// and no faster than the pace of the straights, or of the whoops in them.
float corner_speed(const TrackPoint& p, const SkillPace& pace) {
    float most = pace.straight_speed;
    if (p.feature == FEATURE_WHOOPS && pace.whoops_speed < most) most = pace.whoops_speed;
    float curve = fabsf(p.curvature);
    if (curve < 1e-6f) return most;
    float speed = sqrtf(tanf(pace.max_lean) * 32.0f / curve);
    return speed < most ? speed : most;
}

// The speed to ride now: the least over the turns ahead of the speed from which the rider's
// braking brings him down to that turn's speed by the time he reaches it.
float braking_speed(const Course& c, const SkillPace& pace) {
    float target = corner_speed(course_point(c, c.index), pace);
    float distance = 0;
    for (int32_t k = 1; k < BRAKING_LOOK_AHEAD; k++) {
        const TrackPoint& a = course_point(c, c.index + k - 1);
        const TrackPoint& b = course_point(c, c.index + k);
        distance += sqrtf((b.x - a.x) * (b.x - a.x) + (b.z - a.z) * (b.z - a.z));
        float turn = corner_speed(b, pace);
        float from = sqrtf(turn * turn + 2.0f * pace.braking * distance);
        if (from < target) target = from;
    }
    return target;
}

// One tick of riding: aim a little ahead on the lane, lean for the circle through the aim
// point, steer by the error of the roll rate, and hold the speed the turns ahead allow.
void drive(Bike* bike, Course* c, const SkillPace& pace) {
    dBodyID frame = bike_get_frame_body(bike);
    const dReal* p = dBodyGetPosition(frame);
    const dReal* vel = dBodyGetLinearVel(frame);
    const dReal* w = dBodyGetAngularVel(frame);
    const dReal* r = dBodyGetRotation(frame);
    follow_course(c, (float)p[0], (float)p[2]);
    float v = (float)sqrt(vel[0] * vel[0] + vel[1] * vel[1] + vel[2] * vel[2]);
    // Back and side axes of the frame's travel (its own when standing).
    float bx = (float)r[2], bz = (float)r[10];
    if (v > 1.0f) bx = (float)-vel[0] / v, bz = (float)-vel[2] / v;
    float bl = sqrtf(bx * bx + bz * bz);
    if (bl > 0) bx /= bl, bz /= bl;
    float sx = bz, sz = -bx;
    float theta = body_lean_angle(frame);

    int32_t ahead = 4 + (int32_t)(v * 0.5f / 2.0f);
    float ax, az;
    lane_point(*c, c->index + ahead, &ax, &az);
    float dx = ax - (float)p[0], dz = az - (float)p[2];
    float forward = -(dx * bx + dz * bz);
    float side = dx * sx + dz * sz;
    float radius;
    if (forward <= 0)
        radius = side >= 0 ? 10.0f : -10.0f;
    else {
        if (fabsf(side) < 1e-6f) side = side < 0 ? -1e-6f : 1e-6f;
        radius = (side * side + forward * forward) / (2 * side);
    }
    float lean = atan2f(-v * v / radius, 32.0f);
    float target = braking_speed(*c, pace);
    // A double ahead is cleared only at speed: from well before its take-off until over the
    // gap the rider holds the speed that lands it, and does not lean; from the landing on, the
    // turns ahead rule again. Flat out, the bike flew past the landing ramp, nose first.
    int jumping = 0;
    for (int32_t k = 0; k < 70; k++) {
        const TrackPoint& q = course_point(*c, c->index + k);
        if (q.feature == FEATURE_DOUBLE && q.feature_at < 0.5f * q.feature_length) {
            target = double_take_off_speed(q.feature_length);
            jumping = 1;
            break;
        }
        if (q.feature == FEATURE_TURN && k < 30) break;
    }
    lean = clampf(lean, -pace.max_lean, pace.max_lean);
    if (jumping) lean = clampf(lean, -0.1f, 0.1f);
    if (v < 7.5f)
        lean = 0;
    else if (v < 10.0f)
        lean *= (v - 7.5f) * 0.4f;

    float rate = (lean - theta) * 4.0f;
    float limit = (float)M_PI;
    if ((rate < 0 && theta >= 0) || (rate >= 0 && theta < 0)) limit *= 2;
    rate = clampf(rate, -limit, limit);
    float roll = (float)(w[0] * r[2] + w[1] * r[6] + w[2] * r[10]);
    float error = 4.0f * (roll - clampf(roll, rate - 0.125f, rate + 0.125f));
    float steer = bike_steer_toward_angle(bike, bike_get_steering_angle(bike));
    if (bike->front_contact.depth > 0) {
        const float* u = bike->front_contact.point_velocity;
        float slip = sqrtf(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        steer += (error - steer) * clampf((4.0f - slip) / 4.0f, 0, 1);
    }
    bike_set_full_lock_speed(bike, 1);
    bike_set_restricted_lock_speed(bike, 50);
    bike_set_restricted_lock_angle(
        bike, (float)((1 + 4 * fminf(fabsf(rate) / (float)M_PI, 1)) * M_PI / 180));
    bike_set_steer(bike, clampf(steer, -1, 1));
    bike_set_sit(bike, 0);

    float throttle = 0, brake = 0, clutch = 1;
    // Behind the gate the rider waits on the brakes.
    if (race_state.current_tick <= race_state.start_tick) {
        brake = 1;
        clutch = 0;
        bike_set_sit(bike, 1);
    } else if (bike->rear_contact.depth > 0 || v < 5.0f) {
        // In the air the wheel is let spin free; a bike hung up at a standstill keeps driving.
        float m = target - 1;
        if (v < m)
            throttle = 1;
        else if (v < target)
            throttle = 1 - (v - m);
        else
            brake = clampf(v - target, 0, 1);
        if (bike->gear == 0) {
            float rpm = bike_get_rpm(bike);
            clutch = clampf((rpm - (bike->definition.shift_down_rpm - 1000)) / 1000, 0, 1);
        }
    } else {
        clutch = 0.125f;
    }
    bike_set_throttle(bike, throttle);
    bike_set_front_brake(bike, brake);
    bike_set_rear_brake(bike, brake);
    bike_set_clutch(bike, clutch);
}

// Stands the bike on the ground at (x, z) facing along heading h of the course (radians,
// direction (cos h, sin h) in (x, z)), as the race places a rider.
void place_on_course(Bike* bike, float x, float z, float h) {
    float turn = atan2f(-cosf(h), -sinf(h));
    float y = terrain_height_at(current_terrain, x, z);
    do {
        dJointGroupEmpty(contact_joint_group);
        bike_reset_pose(bike);
        bike_rotate(bike, 0, 1, 0, turn);
        bike_move(bike, x, y, z);
        y += 0.25f;
    } while (bike_collide_terrain(bike));
    dJointGroupEmpty(contact_joint_group);
    bike_enable_physics(bike);
    bike_set_auto_shift(bike, 1);
}

// A rider down or stuck is put back on his lane a little way on, keeping his gates (the
// section he fell in is spoiled for learning).
void put_back_on_course(Bike* bike, Course* c) {
    int32_t gates = bike_get_gate_count(bike);
    std::vector<int32_t> ticks;
    for (int32_t k = 0; k < gates; k++) ticks.push_back(bike_get_gate_tick(bike, k));
    c->index += 6;
    float x, z;
    lane_point(*c, c->index, &x, &z);
    place_on_course(bike, x, z, course_point(*c, c->index).heading);
    for (int32_t k = 0; k < gates; k++) bike_set_gate_tick(bike, k, ticks[(size_t)k]);
    bike_set_gate_count(bike, gates);
    bike->trouble = 1;
}

// The race clock of a ride: the gate drops a second after the start.
void reset_race_clock(void) {
    memset(&race_state, 0, sizeof race_state);
    race_state.five_seconds = 640;
    race_state.start_tick = 128;
    race_state.laps = 1000;
    race_state.halfway_lap = 500;
    race_state.finishing_lap = 1000;
    race_over = 0;
}

// Rides from grid place `place` until the rider has passed `goal` gates, learning as he
// goes; 1 when he got there.
int ride(const TrackLayout* layout, const SkillPace& pace, int32_t place, int32_t goal,
         float hold = 0) {
    reset_race_clock();
    Bike* bike = bike_create("zv250f(2017)", 0, "1", NULL, NULL, NULL, NULL);
    slot_bike[0] = bike;
    slot_kind[0] = SLOT_PLAYER;
    float x, z, heading;
    grid_place(place, &x, &z, &heading);
    place_on_course(bike, x, z, atan2f(-cosf(heading), -sinf(heading)));
    if (pace.robot_aids) {
        bike_set_stop_wheelies(bike, 3);
        bike_set_front_antilock(bike, 1);
        bike_set_rear_antilock(bike, 1);
    }
    update_standings();

    Course course;
    make_course(layout, &course);
    // The rider's lane: where his place stands across the starting pad.
    const TrackPoint& pad = course.start[0];
    float across = -(x - pad.x) * sinf(pad.heading) + (z - pad.z) * cosf(pad.heading);
    course.lane = clampf(across / (0.5f * pad.width), -1, 1);
    course.hold = hold;
    follow_course(&course, x, z);
    int32_t lap_start = 0, laps = 0, ok = 1;
    int32_t progress_index = 0, progress_tick = race_state.start_tick;
    while (bike_get_gate_count(bike) < goal) {
        drive(bike, &course, pace);
        step_world();
        if (course.index != progress_index || race_state.current_tick <= race_state.start_tick)
            progress_index = course.index, progress_tick = race_state.current_tick;
        int down =
            bike->crash_timer == 0 && fabsf(body_lean_angle(bike_get_frame_body(bike))) > 1.2f;
        if (down || race_state.current_tick - progress_tick > 3 * 128) {
            put_back_on_course(bike, &course);
            progress_tick = race_state.current_tick;
        }
        int32_t done = bike_get_lap(bike);
        if (done != laps) laps = done, lap_start = race_state.current_tick;
        if (race_state.current_tick - lap_start > LAP_TICK_LIMIT) {
            ok = 0;
            break;
        }
    }
    bike_free(bike);
    slot_bike[0] = NULL;
    standings_count = 0;
    return ok;
}

// The gate count at which the rider has passed `timing` timing gates.
int32_t gates_for_timing(int32_t timing) {
    int32_t g = 0;
    while (count_timing_gates(g) < timing) g++;
    return g;
}

// The number of a table entry's slots that hold a learned line.
int32_t count_lines(const AutopilotLine* lines) {
    int32_t n = 0;
    for (int32_t i = 0; lines && i < LINE_SLOTS; i++) n += lines[i].count > 0;
    return n;
}

// 1 when one of a table entry's slots holds a learned line.
int has_lines(const AutopilotLine* lines) {
    return count_lines(lines) > 0;
}

// A section with a single line leaves every robot on it, and where the rides fell that line is
// often the one ride that barely got through: sections with fewer lines than this are ridden
// again.
const int32_t FEW_LINES = 2;

// The last table entry with fewer than FEW_LINES learned lines, -1 when every entry has them.
int32_t last_section_with_few_lines(void) {
    int32_t last = -1;
    for (int32_t k = 0; k < first_lap_entry_count + normal_lap_entry_count; k++)
        if (count_lines(autopilot_section_lines(k)) < FEW_LINES) last = k;
    return last;
}

// The gate count at which the rider has ridden table entry e's section and the one after it,
// so that e is learned: the section of that number is the entry's first, on the first lap for
// the first-lap entries and on the second for the others.
int32_t gates_for_section_end(int32_t e) {
    return gates_for_timing(e + 2) + 1;
}

// The timing gates (statue indexes) that open and close section k.
void section_gates(int32_t k, int32_t* opening, int32_t* closing) {
    *opening = k > 0 ? gate_for_gate_count(gates_for_timing(k) - 1) : -1;
    *closing = gate_for_gate_count(gates_for_timing(k + 1) - 1);
}

// A section that no ride got through cleanly runs between the same two gates as a section of
// the other lap kind (the first lap's and the later laps' share most of their gates): that
// section's lines serve it too, each under a line id of its own.
void fill_sections_from_twins(void) {
    for (int32_t e = 1; e < autopilot_entry_count; e++) {
        AutopilotLine* lines = &autopilot_lines[e * LINE_SLOTS];
        if (has_lines(lines)) continue;
        int32_t open, close;
        section_gates(e, &open, &close);
        for (int32_t j = 1; j < autopilot_entry_count; j++) {
            int32_t twin_open, twin_close;
            section_gates(j, &twin_open, &twin_close);
            const AutopilotLine* twin = &autopilot_lines[j * LINE_SLOTS];
            if (j == e || twin_open != open || twin_close != close || !has_lines(twin)) continue;
            for (int32_t i = 0; i < LINE_SLOTS; i++) {
                if (twin[i].count <= 0) continue;
                AutopilotLine* slot = &lines[i];
                autopilot_clear_slot(slot);
                uint32_t bytes = (uint32_t)twin[i].count * (uint32_t)sizeof(LinePoint);
                slot->points = (LinePoint*)xmalloc(bytes);
                memcpy(slot->points, twin[i].points, bytes);
                slot->count = twin[i].count;
                slot->time_a = twin[i].time_a;
                slot->time_b = twin[i].time_b;
                slot->id = autopilot_next_line_id();
            }
            break;
        }
    }
}

// Learns the skill's lines into the table: the first two sections from every place of the
// front row, the laps from the middle of the gate, and again at other paces where a section
// still has no line.
int learn_lines(const TrackLayout* layout, int32_t skill) {
    const SkillPace& base = paces[skill];
    autopilot_clear_lines();
    int32_t start_goal = gates_for_timing(3);
    int32_t row = starting_spot_count < layout->grid_per_row * 2 ? starting_spot_count
                                                                 : layout->grid_per_row * 2;
    for (int32_t place = 0; place < row; place++) ride(layout, base, place, start_goal);
    int32_t goal = first_lap_entry_count + (base.laps - 1) * normal_lap_entry_count;
    int32_t two_laps = first_lap_entry_count + normal_lap_entry_count + 1;
    int ok = 1;
    for (const LapRide& r : lap_rides) {
        SkillPace pace = base;
        pace.straight_speed *= r.pace;
        pace.max_lean *= r.pace;
        pace.whoops_speed *= r.pace;
        ok = ride(layout, pace, r.place, &r == lap_rides ? goal : two_laps) && ok;
    }
    int32_t first_lap = gates_for_section_end(first_lap_timing_gates - 1);
    for (int32_t place : spread_places)
        if (place < row) ride(layout, base, place, first_lap, SPREAD_HOLD);
    // The ride is the same every time, so a place where the rider falls spoils its section
    // on every lap: ride again at other paces, as far as the last section with fewer than
    // FEW_LINES lines, until each section has a choice of clean ones.
    for (size_t k = 0; k < sizeof retry_scales / sizeof retry_scales[0]; k++) {
        int32_t last = last_section_with_few_lines();
        if (last < 0) break;
        SkillPace pace = base;
        pace.straight_speed *= retry_scales[k];
        pace.max_lean *= retry_scales[k];
        pace.whoops_speed *= retry_scales[k];
        ride(layout, pace, lap_rides[0].place, gates_for_section_end(last));
    }
    fill_sections_from_twins();
    int32_t missing = 0;
    for (int32_t k = 0; k < autopilot_entry_count; k++) {
        if (has_lines(&autopilot_lines[k * LINE_SLOTS])) continue;
        int32_t open, close;
        section_gates(k, &open, &close);
        fprintf(stderr, "vt_gen_data: %s: section %d (gate %d to gate %d) has no line\n",
                line_files[skill], k, open, close);
        missing++;
    }
    if (missing > 0)
        fprintf(stderr, "vt_gen_data: %s: %d sections without a line\n", line_files[skill],
                missing);
    return ok;
}

// One measuring race of `laps` laps with robots in the slots (and so on the grid places) from
// `first` to `last`.
void race_robots(int32_t skill, int32_t first, int32_t last, int32_t laps) {
    LineupEntry lineup[RIDER_SLOTS] = {};
    for (int32_t s = first; s <= last; s++) lineup[s] = LINEUP_ROBOT;
    restart_race(lineup, 0, 0, 0, laps, skill);
    int32_t end = race_state.start_tick + laps * 300 * 128;
    while (race_state.current_tick < end && !race_over) step_world();
    for (int32_t s = 0; s < RIDER_SLOTS; s++) free_rider(s);
    standings_count = 0;
}

// The first lap raced by one robot at a time, from each place of the measuring pack's grid.
void race_each_place_once(int32_t skill) {
    for (int32_t place = 0; place < MEASURING_ROBOTS; place++) race_robots(skill, place, place, 1);
}

// Clears every line that failed at least FAILING_RUNS times and in more than a quarter of its
// runs, keeping at least one line in each section; the number cleared.
int32_t drop_failing_lines(void) {
    int32_t dropped = 0;
    for (int32_t e = 0; e < autopilot_entry_count; e++) {
        AutopilotLine* lines = &autopilot_lines[e * LINE_SLOTS];
        int32_t left = count_lines(lines);
        for (int32_t i = 0; i < LINE_SLOTS && left > 1; i++) {
            AutopilotLine* l = &lines[i];
            if (l->count <= 0 || l->failures < FAILING_RUNS || l->failures * 3 <= l->tests)
                continue;
            autopilot_clear_slot(l);
            left--;
            dropped++;
        }
    }
    return dropped;
}

// The skill's robots race on the learned lines: every run of a line adds its test or its
// failure, as in any race. In the pack of the first lap a robot held up by traffic scores
// nothing, so the first lap is raced again by one robot at a time, from each place of the
// pack's grid. The restart saves the table to the per-user root and reads it back the way a
// game does.
void measure_lines(int32_t skill) {
    autopilot_learning = 1;
    loaded_lines_skill = skill;
    race_robots(skill, 0, MEASURING_ROBOTS - 1, MEASURING_LAPS);
    race_each_place_once(skill);
    // A plan rates only lines with runs, so robots ride the lines their plans already rate: on
    // the first lap, which the pack rides once a race, most lines would never be tried, and
    // one that throws riders down would stay the only choice. Testers try the others.
    command_line_options.practice = 1;
    for (int32_t pass = 0; pass < EXPLORING_PASSES; pass++) race_each_place_once(skill);
    command_line_options.practice = 0;
    // A line the robots fail on again and again stays in the plans' blind spot (they need
    // tests to rate a line, failures alone do not count against it), so it goes, and the
    // first lap is raced once more on what is left.
    if (drop_failing_lines() > 0) race_each_place_once(skill);
    autopilot_learning = 0;
}

// One skill, in a child process of its own with its own per-user root: learn, measure, save
// into the game folder. 1 when the file was written.
int make_skill_lines(const TrackLayout* layout, int32_t skill, const std::string& scratch) {
    setenv("XDG_DATA_HOME", scratch.c_str(), 1);
    free_file_index();
    Heightfield* field = (Heightfield*)calloc(1, sizeof(Heightfield));
    current_terrain = field;
    dInitODE2(0);
    physics_world = dWorldCreate();
    dWorldSetGravity(physics_world, 0, -32, 0);
    contact_joint_group = dJointGroupCreate(0);
    // The gate passage test that times the laps and learns the lines is the AI's.
    ai_install_race_hooks();
    track_folder = layout->folder;
    int ok = load_track() && learn_lines(layout, skill);
    if (ok) measure_lines(skill);
    std::string path = scratch + "/" + line_files[skill];
    if (ok) {
        autopilot_learning = 1;
        autopilot_write_lines(path.c_str());
        autopilot_learning = 0;
        std::string name = std::string(layout->folder) + "/" + line_files[skill];
        ok = gen_publish_scratch(path.c_str(), name.c_str());
    }
    if (track_folder) free_track();
    track_folder = NULL;
    shape_free_all();
    dJointGroupDestroy(contact_joint_group);
    dWorldDestroy(physics_world);
    dCloseODE();
    current_terrain = NULL;
    free(field);
    free_file_index();
    return ok;
}

} // namespace

int gen_lines(void) {
    const TrackLayout* layout = track_layout("rabbithill");
    if (!layout) return 0;
    // The game's file layer reads the generated track from the game folder; each skill's
    // per-user root is a scratch folder of the step, where nothing is kept.
    std::string scratch = std::string(gen_output_folder()) + ".gen-lines";
    const char* old_home = getenv("VT_HOME");
    const char* old_data = getenv("XDG_DATA_HOME");
    std::string saved_home = old_home ? old_home : "", saved_data = old_data ? old_data : "";
    setenv("VT_HOME", gen_output_folder(), 1);
    fflush(stdout);
    fflush(stderr);
    pid_t children[3];
    for (int32_t skill = 0; skill < 3; skill++) {
        std::string own = scratch + "/" + line_files[skill];
        std::filesystem::create_directories(own);
        children[skill] = fork();
        if (children[skill] == 0) _exit(make_skill_lines(layout, skill, own) ? 0 : 1);
    }
    int ok = 1;
    for (int32_t skill = 0; skill < 3; skill++) {
        int status = 0;
        if (children[skill] < 0 || waitpid(children[skill], &status, 0) != children[skill] ||
            !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            fprintf(stderr, "vt_gen_data: %s could not be made\n", line_files[skill]);
            ok = 0;
        }
    }
    if (old_home)
        setenv("VT_HOME", saved_home.c_str(), 1);
    else
        unsetenv("VT_HOME");
    if (old_data)
        setenv("XDG_DATA_HOME", saved_data.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return ok;
}
