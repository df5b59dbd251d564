// Line choice: the look-ahead point along the driven line, the first pick of a race, the
// scripted start and where riders are heading.
#include <math.h>

#include <vector>

#include "ai/ai_internal.h"
#include "tests/ai/one_robot_race.h"

namespace {

// Points from (x, z) on in steps (dx, dz), relative to a base position, at a height y.
std::vector<LinePoint> path(const float base[3], float x, float z, float dx, float dz,
                            int32_t count, float speed = 20) {
    std::vector<LinePoint> points;
    for (int32_t i = 0; i < count; i++)
        points.push_back(
            {base[0] + x + dx * (float)i, base[1], base[2] + z + dz * (float)i, speed, 0});
    return points;
}

void set_line(AutopilotLine* slot, const std::vector<LinePoint>& points) {
    autopilot_clear_slot(slot);
    slot->points = (LinePoint*)xmalloc((uint32_t)(points.size() * sizeof(LinePoint)));
    memcpy(slot->points, points.data(), points.size() * sizeof(LinePoint));
    slot->count = (int32_t)points.size();
    slot->time_a = 500;
    slot->time_b = 1000;
    slot->id = autopilot_next_line_id();
}

void set_driven(Bike* bike, const std::vector<LinePoint>& points, int32_t target) {
    bike->ai_line.count = 0;
    for (const LinePoint& p : points) array_append(&bike->ai_line, &p);
    bike->ai_line_point = target;
}

} // namespace

class LineChoice : public OneRobotRace {
  protected:
    static AutopilotLine* line(int32_t entry, int32_t slot) {
        return &autopilot_lines[entry * LINE_SLOTS + slot];
    }
    const LinePoint* driven(int32_t i) const { return &((LinePoint*)bike->ai_line.data)[i]; }
};

TEST_F(LineChoice, TheLineIndexIsWhereTheRiderStandsBetweenPoints) {
    // The bike faces -z; points every 5 ft from 7.5 ft behind it.
    set_driven(bike, path(frame, 0, 7.5f, 0, -5, 8), 5);
    EXPECT_FLOAT_EQ(autopilot_line_index(bike), 2.5f);
    bike->ai_line_point = 0;
    EXPECT_EQ(autopilot_line_index(bike), 0.0f);
    // Every point ahead: the index stops at point 1.
    set_driven(bike, path(frame, 0, -2, 0, -5, 8), 5);
    EXPECT_FLOAT_EQ(autopilot_line_index(bike), 1.0f);
}

TEST_F(LineChoice, TheLookAheadPointAdvancesWhenNearUnlessTheRiderFacesAgainstIt) {
    race_state.current_tick = 500;
    set_driven(bike, path(frame, 0, 0, 0, -20, 6), 2); // point 2 is 40 ft ahead
    autopilot_advance_target(bike);
    EXPECT_EQ(bike->ai_line_point, 3);
    EXPECT_EQ(bike->ai_progress_tick, 500);
    // 80 ft ahead is too far, but 30 ft is near enough in recovery too, which it counts down.
    bike->ai_line_point = 4;
    autopilot_advance_target(bike);
    EXPECT_EQ(bike->ai_line_point, 4);
    set_driven(bike, path(frame, 0, 0, 0, -10, 6), 3);
    bike->ai_recovery_state = 3;
    autopilot_advance_target(bike); // 30 ft is not within
    EXPECT_EQ(bike->ai_line_point, 3);
    bike->ai_line_point = 2;
    autopilot_advance_target(bike);
    EXPECT_EQ(bike->ai_line_point, 3);
    EXPECT_EQ(bike->ai_recovery_state, 2);
    // A line running toward the rider is not reached by being near it.
    set_driven(bike, path(frame, 0, -50, 0, 10, 6), 2);
    autopilot_advance_target(bike);
    EXPECT_EQ(bike->ai_line_point, 2);
    // Passing the last point empties the driven line.
    set_driven(bike, path(frame, 0, 0, 0, -5, 4), 3);
    autopilot_advance_target(bike);
    EXPECT_EQ(bike->ai_line_point, 0);
    EXPECT_EQ(bike->ai_line.count, 0);
}

TEST_F(LineChoice, TheFirstPickTakesTheLineAtHandAndStartsTenFeetIn) {
    race_state.current_tick = 200;
    set_line(line(0, 0), path(frame, 0, -90, 0, -4, 12)); // far off
    set_line(line(0, 1), path(frame, 0, -4, 0, -4, 12));  // just ahead
    // Another line ending where the picked one ends rests with it.
    std::vector<LinePoint> same_end = path(frame, 6, -4, 0, -4, 12);
    same_end.back() = path(frame, 0, -4, 0, -4, 12).back();
    same_end.back().x += 1;
    set_line(line(0, 2), same_end);
    autopilot_pick_next_line(bike);
    EXPECT_EQ(bike->ai_section_lines[0], line(0, 1)->id);
    EXPECT_EQ(bike->ai_line_state, 1);
    ASSERT_EQ(bike->ai_line.count, 5 + 12);
    EXPECT_EQ(line(0, 1)->last_picked, 200);
    EXPECT_EQ(line(0, 2)->last_picked, 200);
    EXPECT_EQ(line(0, 0)->last_picked, LINE_NEVER_PICKED);
    // Five copies of the first point, the inner ones bent into a curve from the rider's own
    // position and heading (straight on here, so only along z).
    EXPECT_FLOAT_EQ(driven(0)->z, frame[2] - 4);
    EXPECT_FLOAT_EQ(driven(5)->z, frame[2] - 4);
    for (int32_t i = 1; i < 5; i++) {
        EXPECT_NE(driven(i)->z, frame[2] - 4) << i;
        EXPECT_NEAR(driven(i)->x, frame[0], 1e-3) << i;
        EXPECT_EQ(driven(i)->speed, 20.0f) << i;
    }
    // The look-ahead point: the first more than 10 ft from point 0 (12 ft down the line); 30 s
    // before missing progress counts.
    EXPECT_EQ(bike->ai_line_point, 8);
    EXPECT_EQ(bike->ai_progress_tick, 3840);
}

TEST_F(LineChoice, NoPickWithoutLinesNorAfterFinishing) {
    autopilot_pick_next_line(bike);
    EXPECT_EQ(bike->ai_line.count, 0);
    EXPECT_EQ(bike->ai_line_state, 0);
    set_line(line(0, 0), path(frame, 0, -4, 0, -4, 12));
    bike->finished = 1;
    autopilot_pick_next_line(bike);
    EXPECT_EQ(bike->ai_line.count, 0);
    // With nothing to follow the robot stands with the brakes on.
    bike->finished = 0;
    autopilot_clear_slot(line(0, 0));
    bike_set_throttle(bike, 1);
    autopilot_update(bike);
    EXPECT_EQ(bike->front_brake, 1.0f);
    EXPECT_EQ(bike->rear_brake, 1.0f);
    EXPECT_EQ(bike->throttle, 0.0f);
    EXPECT_EQ(bike->sit, 1.0f);
}

TEST_F(LineChoice, RobotsHoldThroughTheGateDropAndLaunchAfterTheirReactionTime) {
    struct Case {
        const char* personality;
        float low, high;
    };
    const Case cases[] = {{"roko", 0.0f, 0.1f}, {"tavron", 0.2f, 0.4f}, {"mezo", 0.2f, 0.4f}};
    for (const Case& c : cases) {
        for (int run = 0; run < 3; run++) {
            bike_reset_pose(bike);
            bike_set_autopilot_personality(bike, c.personality);
            set_line(line(0, 0), path(frame, 0, -4, 0, -5, 400));
            autopilot_forget_line_picks();
            int32_t launch = -1;
            for (int32_t tick = 0; tick < race_state.start_tick + 128 && launch < 0; tick++) {
                race_state.current_tick = tick;
                autopilot_update(bike);
                if (tick < race_state.start_tick) {
                    ASSERT_EQ(bike->front_brake, 1.0f) << tick;
                    ASSERT_EQ(bike->clutch, 0.0f) << tick;
                    ASSERT_EQ(bike->gear, 1) << tick;
                    ASSERT_FALSE(bike->assist_flags & ASSIST_AUTO_SHIFT) << tick;
                    // Revving against the brakes right before the drop.
                    if (tick == race_state.start_tick - 1) {
                        EXPECT_EQ(bike->throttle, 1.0f);
                    }
                } else if (bike->front_brake == 0.0f) {
                    launch = tick;
                }
            }
            float after = (float)((launch - race_state.start_tick) * RACE_TICK_LENGTH);
            EXPECT_GE(after, c.low) << c.personality;
            EXPECT_LE(after, c.high + (float)RACE_TICK_LENGTH) << c.personality;
        }
    }
}

TEST_F(LineChoice, LaunchInputsLetTheClutchOutOverAQuarterSecond) {
    struct Case {
        float x, clutch, sit;
        int auto_shift;
    };
    const Case cases[] = {{-1, 0, 1, 0},
                          {0, 0, 1, 0},
                          {0.125f, 0.5f, 0.5f, 0},
                          {0.1875f, 0.75f, 0.25f, 1},
                          {0.5f, 1, 0, 1}};
    for (const Case& c : cases) {
        bike->gear = 3;
        autopilot_launch_inputs(bike, c.x);
        EXPECT_FLOAT_EQ(bike->clutch, c.clutch) << c.x;
        EXPECT_FLOAT_EQ(bike->sit, c.sit) << c.x;
        EXPECT_EQ((bike->assist_flags & ASSIST_AUTO_SHIFT) != 0, c.auto_shift) << c.x;
        EXPECT_EQ(bike->gear, c.auto_shift ? 3 : 1) << c.x;
        EXPECT_EQ(bike->throttle, 1.0f);
        EXPECT_EQ(bike->front_brake, 0.0f);
    }
}

TEST_F(LineChoice, RidersHeadForTheirLookAheadPointOrTheQuickestLineAhead) {
    float out[3];
    // A robot: its look-ahead point, or the next gate with nothing to follow.
    set_driven(bike, path(frame, 0, 0, 0, -5, 6), 3);
    autopilot_line_target(bike, out, 0);
    EXPECT_FLOAT_EQ(out[2], frame[2] - 15);
    bike->ai_line_point = 6;
    autopilot_line_target(bike, out, 0);
    EXPECT_FLOAT_EQ(out[0], 10);
    // A human: four samples on along the quickest line of the section from the nearest point.
    Bike* human = add_rider(2, SLOT_PLAYER);
    set_line(line(0, 0), path(frame, 0, 0, 0, -5, 10));
    line(0, 0)->time_a = 900;
    set_line(line(0, 1), path(frame, 3, 0, 0, -5, 10));
    line(0, 1)->time_a = 400;
    autopilot_line_target(human, out, 0);
    EXPECT_FLOAT_EQ(out[0], frame[0] + 3);
    EXPECT_FLOAT_EQ(out[2], frame[2] - 20);
    // Near the end it runs on into the next section's quickest line.
    set_line(line(1, 0), path(frame, 50, -50, 0, -5, 10));
    autopilot_clear_slot(line(0, 0));
    set_line(line(0, 1), path(frame, 0, 15, 0, -5, 5)); // the rider at point 3 of 5
    autopilot_line_target(human, out, 0);
    EXPECT_FLOAT_EQ(out[0], frame[0] + 50);
    EXPECT_FLOAT_EQ(out[2], frame[2] - 50 - 5 * 2);
    // At the last point the rider heads along the next section's line.
    set_line(line(0, 1), path(frame, 0, 15, 0, -5, 4));
    autopilot_line_target(human, out, 0);
    EXPECT_FLOAT_EQ(out[2], frame[2] - 50 - 5 * 4);
}

TEST_F(LineChoice, TheTablesGiveTheBikeItsWayToAskForTheLine) {
    bike_ai_hooks.line_target = NULL;
    make_track(4, {0, 1}, {2, 3});
    ASSERT_NE(bike_ai_hooks.line_target, nullptr);
    // The bike's question is the AI's answer from the section the rider is in.
    Bike* human = add_rider(2, SLOT_PLAYER);
    set_line(line(0, 1), path(frame, 3, 0, 0, -5, 10));
    float asked[3];
    bike_ai_hooks.line_target(human, asked);
    EXPECT_FLOAT_EQ(asked[0], frame[0] + 3);
    EXPECT_FLOAT_EQ(asked[2], frame[2] - 20);
}
