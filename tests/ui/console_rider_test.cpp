// The console commands on the followed rider: the engine's pipe by the bike's engine kind, the
// free camera aimed in degrees, and the setup applied to the player's bike.
#include <math.h>
#include <string.h>

#include "console_test_support.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"

namespace {

// Gives each test an ODE world and, through follow, one real bike in slot 3. It needs VT_GAME_DIR
// to name the game data, which also becomes VT_HOME. The file index is freed at both ends so that
// none built for other folders is carried over.
class ConsoleRider : public ::testing::Test {
  protected:
    Bike* bike = nullptr;
    void SetUp() override {
        reset_console_for_test();
        const char* game = getenv("VT_GAME_DIR");
        ASSERT_NE(game, nullptr);
        setenv("VT_HOME", game, 1);
        free_file_index();
        dInitODE2(0);
        physics_world = dWorldCreate();
        contact_joint_group = dJointGroupCreate(0);
    }
    void TearDown() override {
        // The bike is freed before the joint group and the world, and ODE is closed last, the
        // reverse of the order in which they were made. Clearing the slot leaves no pointer to the
        // freed bike for a later test.
        if (bike) bike_free(bike);
        slot_bike[3] = NULL;
        followed_slot = NO_RIDER_SLOT;
        dJointGroupDestroy(contact_joint_group);
        dWorldDestroy(physics_world);
        contact_joint_group = 0;
        physics_world = 0;
        dCloseODE();
        free_file_index();
    }
    // Makes slot 3 the followed one, which is how the commands find this bike. The bike pointer is
    // overwritten, so a test that follows a second bike has to free the first itself.
    void follow(const char* model, int32_t kind) {
        bike = bike_create(model, 3, "3", NULL, NULL, NULL, NULL);
        slot_bike[3] = bike;
        slot_kind[3] = kind;
        followed_slot = 3;
    }
};

// The taps and gains a pipe gives, from a description that had none.
EngineSoundParams pipe_of(float length, float second, float gain, int32_t first, int32_t last) {
    EngineSoundParams p;
    // Fields the call below doesn't set would otherwise hold indeterminate values.
    memset(&p, 0, sizeof p);
    engine_sound_set_pipe(&p, length, second, gain, first, last);
    return p;
}

// Compares floats exactly, without a tolerance: the command must hand over the very values given
// to pipe_of. The typed ones, such as 2.5 and 0.5, are exact in binary.
void expect_same_pipe(const EngineSoundParams& a, const EngineSoundParams& b, const char* what) {
    for (int i = 0; i < ENGINE_TAPS; i++) {
        EXPECT_EQ(a.tap_offsets[i], b.tap_offsets[i]) << what << " tap " << i;
        EXPECT_EQ(a.tap_gains[i], b.tap_gains[i]) << what << " tap " << i;
    }
}

// With no arguments the pipe comes from the bike's engine: length 5.0 for the 450, 1.75 for the
// 125. Arguments replace the defaults from the left, so "/pipe 2.5" changes the length alone and
// keeps 0.3, -0.75 and taps 0 to 15.
TEST_F(ConsoleRider, PipeDefaultsFollowTheEngineKind) {
    struct {
        const char* model;
        const char* line;
        EngineSoundParams expected;
    } cases[] = {
        {"450uxf(2017)", "/pipe", pipe_of(5.0f, 0.91820717f, -0.85f, 0, 15)},
        {"zv125", "/pipe", pipe_of(1.75f, 0.3f, -0.75f, 0, 15)},
        {"zv125", "/pipe 2.5", pipe_of(2.5f, 0.3f, -0.75f, 0, 15)},
        {"450uxf(2017)", "/pipe 2 0.5 -0.5 3 9", pipe_of(2.0f, 0.5f, -0.5f, 3, 9)},
    };
    for (auto& c : cases) {
        follow(c.model, SLOT_ROBOT);
        EngineSoundParams* params = engine_sound_slot_params(3);
        ASSERT_NE(params, nullptr);
        // Wipes the taps the bike came with, so a match can only come from the command, and starts
        // from the same zeros as pipe_of.
        memset(params->tap_offsets, 0, sizeof params->tap_offsets);
        memset(params->tap_gains, 0, sizeof params->tap_gains);
        mark_console();
        EXPECT_EQ(run_console_line(c.line), 1) << c.line;
        EXPECT_EQ(printed_text(), "Pipe updated");
        expect_same_pipe(*params, c.expected, c.line);
        bike_free(bike);
        // Cleared so that TearDown doesn't free the last bike a second time.
        bike = nullptr;
    }
}

TEST_F(ConsoleRider, PipeRefusesValuesThatAreNoNumbers) {
    follow("zv125", SLOT_ROBOT);
    EngineSoundParams* params = engine_sound_slot_params(3);
    // A known pipe to start from; a refused line must leave every tap of it unchanged, even when
    // only its last number is not finite.
    engine_sound_set_pipe(params, 1.0f, 1.0f, 0.5f, 0, 15);
    EngineSoundParams before = *params;
    EXPECT_EQ(run_console_line("/pipe nan 1 1"), 1);
    EXPECT_EQ(run_console_line("/pipe 1 1 inf"), 1);
    expect_same_pipe(*params, before, "non-finite");
    EXPECT_EQ(printed_lines().size(), 2u);
    EXPECT_EQ(printed_lines()[0].rfind("Usage: pipe", 0), 0u);
}

TEST_F(ConsoleRider, CamAngleTurnsDegreesIntoTheFreeCamera) {
    follow("zv125", SLOT_PLAYER);
    // The camera starts out turning, to show that aiming also stops it; otherwise it would drift
    // off the angles just set.
    free_camera.yaw_rate = 3.0f;
    free_camera.pitch_rate = -2.0f;
    EXPECT_EQ(run_console_line("/camangle 90 -45"), 1);
    EXPECT_EQ(printed_text(), "Camera aimed");
    EXPECT_FLOAT_EQ(free_camera.yaw, (float)(M_PI / 2));
    EXPECT_FLOAT_EQ(free_camera.pitch, (float)(-M_PI / 4));
    EXPECT_EQ(free_camera.yaw_rate, 0.0f);
    EXPECT_EQ(free_camera.pitch_rate, 0.0f);
    // Too few numbers or a non-finite one refuses the whole line: the yaw stays at the 90 degrees
    // set before, even where the first number was valid.
    const char* bad[] = {"/camangle 10", "/camangle", "/camangle nan 3", "/camangle 1 inf"};
    for (const char* line : bad) {
        mark_console();
        EXPECT_EQ(run_console_line(line), 1) << line;
        EXPECT_EQ(printed_text(), "Usage: camangle <yaw> <pitch>") << line;
        EXPECT_FLOAT_EQ(free_camera.yaw, (float)(M_PI / 2)) << line;
    }
}

// A failed read still applies the setup in memory to the player's bike. The brake setting goes
// from its minimum to its maximum between two failing reads, so the bike's torque must differ
// after the second.
TEST_F(ConsoleRider, MissingSetupStillReachesThePlayersBike) {
    follow("zv125", SLOT_PLAYER);
    bike_setup_reset();
    bike_setup.rear_brake_torque.value = bike_setup.rear_brake_torque.min;
    EXPECT_EQ(run_console_line("/readsetup nothing here"), 1);
    EXPECT_EQ(printed_text(), "Error reading setup");
    // Comparing with the first applied torque avoids relying on how a setting is converted into
    // the bike's own value.
    float applied = bike->rear_brake_torque;
    bike_setup.rear_brake_torque.value = bike_setup.rear_brake_torque.max;
    run_console_line("/readsetup nothing here");
    EXPECT_NE(bike->rear_brake_torque, applied);
}

} // namespace
