// Generator step: the riding lines of the default track, "lines_novice", "lines_amateur" and
// "lines_expert" in "rabbithill". A rider is put on the grid of the generated track and ridden
// headless through the race's own world step, steered along the course's centre line at each
// skill's pace; the gate passage test learns the sections he rides cleanly, and the AI's own
// writer saves them. The physics is repeatable, so the files are the same bytes on every run.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ai/ai.h"
#include "ai/ai_internal.h"
#include "race/race.h"
#include "terrain/terrain.h"
#include "tools/gen.h"
#include "tools/track_layout.h"

namespace {

const char* const line_files[3] = {"lines_novice", "lines_amateur", "lines_expert"};
// Each skill's riding: its speed on the straights (ft/s), the lean it dares in the turns and
// the laps it rides (the first lap, then laps whose sections every later lap shares).
struct SkillPace {
    float straight_speed;
    float max_lean;
    int32_t laps;
};
const SkillPace paces[3] = {{26.0f, 0.45f, 3}, {32.0f, 0.55f, 3}, {38.0f, 0.65f, 3}};
// A lap that takes longer than this is not going anywhere: the ride stops.
const int32_t LAP_TICK_LIMIT = 600 * 128;

// The course as one path: the start line up to where it meets the lap, then the lap, which
// the index runs around for ever.
struct Course {
    std::vector<TrackPoint> start;
    std::vector<TrackPoint> lap;
    int32_t index = 0; // along start, then start.size() + laps x lap.size() + lap index
};

const TrackPoint& course_point(const Course& c, int64_t i) {
    if (i < (int64_t)c.start.size()) return c.start[(size_t)i];
    return c.lap[(size_t)((i - (int64_t)c.start.size()) % (int64_t)c.lap.size())];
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
}

// Moves the course index to the point nearest the frame, looking a little way ahead only, so
// the rider keeps to the way the course runs.
void follow_course(Course* c, float x, float z) {
    int32_t best = c->index;
    float best_d = 1e30f;
    for (int32_t k = 0; k < 40; k++) {
        const TrackPoint& p = course_point(*c, c->index + k);
        float d = (p.x - x) * (p.x - x) + (p.z - z) * (p.z - z);
        if (d < best_d) best_d = d, best = c->index + k;
    }
    c->index = best;
}

// One tick of riding: aim a little ahead on the centre line, lean for the circle through the
// aim point, steer by the error of the roll rate, and hold the skill's speed.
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
    const TrackPoint& aim = course_point(*c, c->index + ahead);
    float dx = aim.x - (float)p[0], dz = aim.z - (float)p[2];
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
    float target = pace.straight_speed;
    // No faster than the lean the skill dares holds the turn ahead.
    float hold = sqrtf(tanf(pace.max_lean) * 32.0f * fabsf(radius));
    if (hold < target) target = hold < 12.0f ? 12.0f : hold;
    // A double ahead is cleared only at speed: full speed from well before its take-off to its
    // landing, and no leaning meanwhile.
    int jumping = 0;
    for (int32_t k = 0; k < 70; k++) {
        const TrackPoint& q = course_point(*c, c->index + k);
        if (q.feature == FEATURE_DOUBLE && (k > 0 || q.feature_at < 0.7f * q.feature_length)) {
            target = 80.0f;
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
    // In the air the wheel is let spin free; a bike hung up at a standstill keeps driving.
    if (bike->rear_contact.depth > 0 || v < 5.0f) {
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

// A rider down or stuck is put back on the centre line a little way on, keeping his gates
// (the section he fell in is spoiled for learning).
void put_back_on_course(Bike* bike, Course* c) {
    int32_t gates = bike_get_gate_count(bike);
    std::vector<int32_t> ticks;
    for (int32_t k = 0; k < gates; k++) ticks.push_back(bike_get_gate_tick(bike, k));
    c->index += 6;
    const TrackPoint& p = course_point(*c, c->index);
    place_on_course(bike, p.x, p.z, p.heading);
    for (int32_t k = 0; k < gates; k++) bike_set_gate_tick(bike, k, ticks[(size_t)k]);
    bike_set_gate_count(bike, gates);
    bike->trouble = 1;
}

// Rides one skill's laps from the grid, learning as it goes; 1 when every lap was ridden.
int ride_skill(const TrackLayout* layout, const SkillPace& pace) {
    memset(&race_state, 0, sizeof race_state);
    race_state.five_seconds = 640;
    race_state.start_tick = 128;
    race_state.laps = 1000;
    race_state.halfway_lap = 500;
    race_state.finishing_lap = 1000;
    race_over = 0;
    const StartingSpot* spot = &starting_spots[starting_spot_count / 2];
    Bike* bike = bike_create("zv250f(2017)", 0, "1", NULL, NULL, NULL, NULL);
    slot_bike[0] = bike;
    slot_kind[0] = SLOT_PLAYER;
    float x = spot->x + 10.625f * sinf(spot->heading);
    float z = spot->z + 10.625f * cosf(spot->heading);
    place_on_course(bike, x, z, atan2f(-cosf(spot->heading), -sinf(spot->heading)));
    update_standings();

    Course course;
    make_course(layout, &course);
    int32_t goal = first_lap_entry_count + (pace.laps - 1) * normal_lap_entry_count;
    int32_t lap_start = 0, laps = 0, ok = 1;
    int32_t progress_index = 0, progress_tick = 0;
    while (bike_get_gate_count(bike) < goal) {
        drive(bike, &course, pace);
        step_world();
        if (course.index != progress_index)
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

// The paces of the rides that fill sections the first ride spoiled, as parts of its own.
const float retry_scales[] = {0.85f, 0.7f, 0.95f, 0.6f, 0.8f, 0.5f};

// How many sections of the first lap and of the later laps have no learned line.
int32_t count_sections_without_lines(void) {
    int32_t missing = 0;
    for (int32_t k = 0; k < first_lap_entry_count + normal_lap_entry_count; k++) {
        const AutopilotLine* lines = autopilot_section_lines(k);
        int found = 0;
        for (int32_t i = 0; lines && i < LINE_SLOTS && !found; i++) found = lines[i].count > 0;
        if (!found) missing++;
    }
    return missing;
}

int write_lines(const char* folder, const char* file, const std::string& scratch) {
    std::string path = scratch + "/" + file;
    autopilot_learning = 1;
    autopilot_write_lines(path.c_str());
    autopilot_learning = 0;
    std::string name = std::string(folder) + "/" + file;
    return gen_publish_scratch(path.c_str(), name.c_str());
}

} // namespace

int gen_lines(void) {
    const char* folder = "rabbithill";
    const TrackLayout* layout = track_layout(folder);
    if (!layout) return 0;
    // The game's file layer reads the generated track from the game folder; its per-user root
    // is a scratch folder of the step, where nothing is kept.
    std::string scratch = std::string(gen_output_folder()) + ".gen-lines";
    mkdir(scratch.c_str(), 0755);
    const char* old_home = getenv("VT_HOME");
    const char* old_data = getenv("XDG_DATA_HOME");
    std::string saved_home = old_home ? old_home : "", saved_data = old_data ? old_data : "";
    setenv("VT_HOME", gen_output_folder(), 1);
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
    track_folder = folder;
    int ok = load_track();
    for (int32_t skill = 0; ok && skill < 3; skill++) {
        autopilot_clear_lines();
        ok = ride_skill(layout, paces[skill]);
        // The ride is the same every time, so a place where the rider falls spoils its section
        // on every lap: ride again at other paces until each section has a clean line.
        for (size_t k = 0; ok && k < sizeof retry_scales / sizeof retry_scales[0]; k++) {
            if (count_sections_without_lines() == 0) break;
            SkillPace pace = paces[skill];
            pace.straight_speed *= retry_scales[k];
            pace.max_lean *= retry_scales[k];
            ride_skill(layout, pace);
        }
        int32_t missing = count_sections_without_lines();
        if (missing > 0)
            fprintf(stderr, "vt_gen_data: %s: %d sections without a line\n", line_files[skill],
                    missing);
        ok = ok && write_lines(folder, line_files[skill], scratch);
    }
    if (track_folder) free_track();
    track_folder = NULL;
    shape_free_all();
    dJointGroupDestroy(contact_joint_group);
    dWorldDestroy(physics_world);
    contact_joint_group = 0;
    physics_world = 0;
    dCloseODE();
    current_terrain = NULL;
    free(field);
    free_file_index();
    if (old_home)
        setenv("VT_HOME", saved_home.c_str(), 1);
    else
        unsetenv("VT_HOME");
    if (old_data)
        setenv("XDG_DATA_HOME", saved_data.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    std::string log = scratch + "/Vantrel";
    rmdir(log.c_str());
    rmdir(scratch.c_str());
    return ok;
}
