// The engine note as the game's audio capture records it: a stock bike on the generated data,
// held at engine speeds from idle to its limiter, mixed tick by tick through the capture's own
// driver and file. The recording's fundamental follows the firing rate, and the note is loud
// and bright enough to be heard.
#include <gtest/gtest.h>

#include <ode/ode.h>
#include <stdlib.h>

#include <string>

#include "app/app_internal.h"
#include "bike/bike.h"
#include "game_process.h"
#include "note_spectrum.h"
#include "race/race.h"
#include "sound/sound_internal.h"

namespace {

const double rad_s_per_rpm = 0.10471975511965977;

class EngineNoteCapture : public ::testing::Test {
  protected:
    TemporaryHome home;
    KoblAudio* audio = NULL;
    void SetUp() override {
        ASSERT_NE(getenv("VT_GAME_DIR"), nullptr);
        setenv("VT_HOME", getenv("VT_GAME_DIR"), 1);
        free_file_index();
        dInitODE2(0);
        physics_world = dWorldCreate();
        contact_joint_group = dJointGroupCreate(0);
        audio = kobl_open_readback_audio(NULL, CAPTURE_AUDIO_RATE, CAPTURE_SAMPLES_PER_TICK);
        ASSERT_NE(audio, nullptr);
        engine_sound_set_audio(audio);
    }
    void TearDown() override {
        engine_sound_set_audio(NULL);
        if (audio) kobl_close_audio(audio);
        engine_sound_free_tables();
        engine_sound_free_samples();
        dJointGroupDestroy(contact_joint_group);
        dWorldDestroy(physics_world);
        physics_world = 0;
        contact_joint_group = 0;
        dCloseODE();
        free_file_index();
    }

    // One second of the capture of a bike of the model held at an engine speed and throttle,
    // after a second to settle; the firing rate its description gives that speed.
    std::string record(const char* model, float rpm, float throttle, double* firing_rate) {
        Bike* bike = bike_create(model, 0, "1", NULL, NULL, NULL, NULL);
        EXPECT_NE(bike, nullptr);
        if (!bike) return "";
        slot_bike[0] = bike;
        followed_slot = 0; // listening from the rider's own seat
        engine_sound_load(0, bike, NULL);
        EXPECT_TRUE(engine_sound_has_stream(0));
        *firing_rate = rpm * engine_sounds[0].params.firings_per_revolution / 60.0;
        bike->throttle = throttle;
        std::string path = home.base + "/note.raw";
        for (int tick = 0; tick < 256; tick++) {
            if (tick == 128) {
                EXPECT_EQ(open_audio_capture(path.c_str()), 1);
            }
            bike->crank_speed = (float)(rpm * rad_s_per_rpm);
            engine_sound_mix(bike, 0, 1.0f);
            kobl_audio_update(audio);
            if (tick >= 128)
                capture_audio_block(audio);
            else
                kobl_audio_read(audio);
        }
        close_audio_capture();
        engine_sound_free_stream(0);
        slot_bike[0] = NULL;
        bike_free(bike);
        return read_whole_file(path);
    }
};

TEST_F(EngineNoteCapture, TheFundamentalFollowsTheFiringRateFromIdleToTheLimiter) {
    struct Case {
        const char* model;
        float rpm, throttle;
    } cases[] = {
        {"450uxf(2017)", 1200, 0}, {"450uxf(2017)", 3000, 1},  {"450uxf(2017)", 6000, 1},
        {"450uxf(2017)", 9000, 1}, {"450uxf(2017)", 12000, 1}, {"250ux(2012)", 1200, 0},
        {"250ux(2012)", 5000, 1},  {"250ux(2012)", 10500, 1},
    };
    for (const Case& c : cases) {
        double firing_rate = 0;
        std::string bytes = record(c.model, c.rpm, c.throttle, &firing_rate);
        ASSERT_EQ(bytes.size(), 2u * CAPTURE_AUDIO_RATE) << c.model << " " << c.rpm;
        NoteFigures f = measure_note(bytes, CAPTURE_AUDIO_RATE, 0, CAPTURE_AUDIO_RATE, 4, 250);
        printf("%s at %.0f rpm, throttle %.0f: firing %.1f Hz, fundamental %.1f Hz, %.1f dBFS, "
               "%.0f%% above 300 Hz, %.0f%% above 1 kHz, %.0f%% in 60-200 Hz\n",
               c.model, c.rpm, c.throttle, firing_rate, f.fundamental, f.level_dbfs,
               100 * f.share_above_300, 100 * f.share_above_1000, 100 * f.share_60_to_200);
        EXPECT_NEAR(f.fundamental / firing_rate, 1.0, 0.04) << c.model << " " << c.rpm;
        // Heard at idle as well as on the throttle, and more than a low hum.
        EXPECT_GT(f.level_dbfs, -30.0) << c.model << " " << c.rpm;
        EXPECT_GT(f.share_above_300, 0.20) << c.model << " " << c.rpm;
    }
}

TEST_F(EngineNoteCapture, FullThrottleIsLouderThanTheClosedThrottle) {
    double firing_rate = 0;
    std::string closed = record("450uxf(2017)", 6000, 0, &firing_rate);
    std::string open = record("450uxf(2017)", 6000, 1, &firing_rate);
    NoteFigures a = measure_note(closed, CAPTURE_AUDIO_RATE, 0, CAPTURE_AUDIO_RATE, 4, 250);
    NoteFigures b = measure_note(open, CAPTURE_AUDIO_RATE, 0, CAPTURE_AUDIO_RATE, 4, 250);
    EXPECT_GT(b.level_dbfs, a.level_dbfs + 3.0);
}

} // namespace
