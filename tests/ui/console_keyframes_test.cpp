// The camera keyframe commands: where a new keyframe goes, which one deletekey takes, and what
// listkeys prints.
#include <math.h>

#include "console_test_support.h"

namespace {

// Reads the ticks in stored order, so comparing the result checks the sorting as well as which
// keyframes are present.
std::vector<int32_t> keyframe_ticks() {
    std::vector<int32_t> ticks;
    const CameraKeyframe* keys = (const CameraKeyframe*)camera_keyframes.data;
    for (int32_t i = 0; i < camera_keyframes.count; i++) ticks.push_back(keys[i].tick);
    return ticks;
}

// Adds a keyframe through the command itself, which takes its time from the race tick and its
// position from the free camera. The tick stays changed afterwards, so a caller that needs another
// one sets it after the last add.
void add_key_at(int32_t tick, float x) {
    race_state.current_tick = tick;
    free_camera.x = x;
    EXPECT_EQ(run_console_line("/addkey"), 1);
}

// At 200 the distances are 100 and 200, so 100 goes; at 250 both are 150 and the earlier one goes.
// Before the first or after the last keyframe, the one at that end is taken. An empty list stays
// empty and gives the same message.
TEST_F(ConsoleTest, DeleteKeyTakesTheNearerOfTheTwoAroundTheTick) {
    struct {
        std::vector<int32_t> ticks;
        int32_t now;
        std::vector<int32_t> left;
    } cases[] = {
        {{100, 400}, 200, {400}},
        {{100, 400}, 300, {100}},
        {{100, 400}, 250, {400}},
        {{100, 400}, 50, {400}},
        {{100, 400}, 500, {100}},
        {{100, 400}, 400, {100}},
        {{100}, 100, {}},
        {{}, 0, {}},
        {{100, 200, 400}, 380, {100, 200}},
    };
    for (const auto& c : cases) {
        camera_keyframes.count = 0;
        for (int32_t t : c.ticks) add_key_at(t, 0.0f);
        race_state.current_tick = c.now;
        // Marked after the adds, so only what deletekey prints is compared.
        mark_console();
        EXPECT_EQ(run_console_line("/deletekey"), 1);
        EXPECT_EQ(printed_text(), "Keyframe deleted");
        EXPECT_EQ(keyframe_ticks(), c.left) << "now " << c.now;
    }
    camera_keyframes.count = 0;
    add_key_at(100, 0.0f);
    add_key_at(400, 0.0f);
    // rmkey does the same as deletekey: 390 is 10 from 400 but 290 from 100, so 400 goes.
    race_state.current_tick = 390;
    EXPECT_EQ(run_console_line("/rmkey"), 1);
    EXPECT_EQ(keyframe_ticks(), std::vector<int32_t>{100});
}

TEST_F(ConsoleTest, AddKeyRecordsTheFreeCameraInTickOrder) {
    free_camera = {};
    free_camera.yaw = 1.0f;
    free_camera.pitch = 0.5f;
    fov_number.value = 80;
    add_key_at(300, 1.0f);
    add_key_at(100, 2.0f);
    add_key_at(300, 3.0f); // after the one of the same tick
    add_key_at(200, 4.0f);
    // Each x tells which add a keyframe came from: the stored order is x = 2, 4, 1, 3, with the
    // older of the two at tick 300 first.
    EXPECT_EQ(keyframe_ticks(), (std::vector<int32_t>{100, 200, 300, 300}));
    const CameraKeyframe* keys = (const CameraKeyframe*)camera_keyframes.data;
    EXPECT_EQ(keys[2].position[0], 1.0f);
    EXPECT_EQ(keys[3].position[0], 3.0f);
    EXPECT_EQ(keys[0].fov, 80.0f);
    // The quaternion is stored x, y, z, w and is the yaw about y times the pitch about x, each by
    // its half angle: yaw 1.0 gives 0.5 and pitch 0.5 gives 0.25.
    EXPECT_NEAR(keys[0].quaternion[0], cos(0.5) * sin(0.25), 1e-6);
    EXPECT_NEAR(keys[0].quaternion[1], sin(0.5) * cos(0.25), 1e-6);
    EXPECT_NEAR(keys[0].quaternion[2], -sin(0.5) * sin(0.25), 1e-6);
    EXPECT_NEAR(keys[0].quaternion[3], cos(0.5) * cos(0.25), 1e-6);
    mark_console();
    EXPECT_EQ(run_console_line("/clearkeys"), 1);
    EXPECT_EQ(camera_keyframes.count, 0);
}

TEST_F(ConsoleTest, ListKeysPrintsEachKeyframe) {
    free_camera = {};
    free_camera.y = 2.0f;
    free_camera.z = -3.5f;
    add_key_at(128, 1.0f);
    add_key_at(64, 0.25f);
    mark_console();
    EXPECT_EQ(run_console_line("/listkeys"), 1);
    // Times are ticks divided by 128, so 64 prints as 0.50, and it comes first although it was
    // added second. The -0.00 is the negated product of two zero sines, which keeps its sign when
    // printed.
    EXPECT_EQ(printed_text(),
              "pos = { 0.25, 2.00, -3.50 }, rot = { 0.00, 0.00, -0.00, 1.00 }, time = 0.50|"
              "pos = { 1.00, 2.00, -3.50 }, rot = { 0.00, 0.00, -0.00, 1.00 }, time = 1.00");
}

} // namespace
