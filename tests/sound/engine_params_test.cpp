// The built-in engines, their waveform tables and the pipe comb taps.
#include <math.h>

#include "sound_test_support.h"

namespace {

// Pins the built-in engine sets to exact values and checks how a pipe call rewrites the comb taps.
// A tap is stored as an offset into a ring of ENGINE_RING samples; this helper turns it back into
// a delay, so offset 32382 in a ring of 32768 reads as 386. The built-in sets are shared and
// reached by pointer, so the tests that change taps work on a copy or a zeroed struct.
int32_t delay_of(const EngineSoundParams* p, int tap) {
    return ENGINE_RING - p->tap_offsets[tap];
}

TEST(EngineParams, TheBuiltInEnginesHoldTheirValues) {
    struct Expected {
        int32_t which;
        const char* table;
        float firings, low, high;
        int32_t first_delay, last_delay;
        float tap_gain;
    };
    // ENGINE_CLASS_50 has the two-stroke's table, firing rate and delays, and differs in its upper
    // torque limit, 1.5 against 3.5.
    const Expected cases[] = {
        {ENGINE_FOUR_STROKE, "default_four_stroke", 0.5f, -2.5f, 2.5f, 386, 315, -0.85f / 16},
        {ENGINE_TWO_STROKE, "default_two_stroke", 1.0f, -3.5f, 3.5f, 135, 112, -0.75f / 16},
        {ENGINE_CLASS_50, "default_two_stroke", 1.0f, -3.5f, 1.5f, 135, 112, -0.75f / 16},
    };
    for (const Expected& e : cases) {
        const EngineSoundParams* p = engine_sound_builtin(e.which);
        EXPECT_STREQ(p->table->name, e.table);
        EXPECT_EQ(p->firings_per_revolution, e.firings);
        EXPECT_EQ(p->low_torque, e.low);
        EXPECT_EQ(p->high_torque, e.high);
        EXPECT_EQ(p->minimum_rpm, 1000.0f);
        EXPECT_EQ(delay_of(p, 0), e.first_delay) << e.table;
        EXPECT_EQ(delay_of(p, 15), e.last_delay) << e.table;
        // Neighbouring taps may share a delay, but it must not grow with the tap number, which
        // makes tap 0 the longest.
        for (int t = 1; t < 16; t++) EXPECT_LE(delay_of(p, t), delay_of(p, t - 1));
        // The gain is spread over 16 taps: -0.85 / 16 = -0.053125. Dividing a float by 16 is exact
        // here, so no tolerance is needed.
        EXPECT_EQ(p->tap_gains[7], e.tap_gain);
        EXPECT_EQ(p->bias_count, 1);
        EXPECT_EQ(p->bias[0], 0.0f);
        EXPECT_EQ(p->scale_count, 1);
        EXPECT_EQ(p->scale[0], 1.0f);
    }
}

TEST(EngineParams, TheWaveformTablesAreOneRowOfLoadZeroAndOne) {
    const SoundTable* four = engine_sound_builtin(ENGINE_FOUR_STROKE)->table;
    const SoundTable* two = engine_sound_builtin(ENGINE_TWO_STROKE)->table;
    for (const SoundTable* t : {four, two}) {
        ASSERT_EQ(t->rows, 1);
        ASSERT_EQ(t->columns, 2);
        for (int c = 0; c < 2; c++) {
            EXPECT_EQ(t->cells[c].sample_count, 1024);
            EXPECT_EQ(t->cells[c].period, 1);
            EXPECT_EQ(t->cells[c].remap, nullptr);
            EXPECT_EQ(t->cells[c].rpm, 0.0f);
            EXPECT_EQ(t->cells[c].load, (float)c);
        }
        // Column 0 is the same wave at a quarter of the level. Scaling by 0.25 loses no bits, so
        // the values match exactly; the stride tries 28 samples, 0 to 999.
        for (int i = 0; i < 1024; i += 37)
            EXPECT_EQ(t->cells[0].samples[i], t->cells[1].samples[i] * 0.25f);
    }
    // Four-stroke at x = 0: 0.5 (|sin 0.5246| - 0.5); x = 1/8 adds sin(2π) × 0.5 = 0.
    EXPECT_NEAR(four->cells[1].samples[0], 0.5 * (sin(0.5246) - 0.5), 1e-6);
    // The divisor is 1023 because the last sample sits at x = 1. Here the sine is about -0.863, so
    // a lost absolute value would show: 0.5 * (0.863 - 0.5) is about 0.182.
    float x = 512.0f / 1023.0f;
    EXPECT_NEAR(four->cells[1].samples[512], 0.5 * (fabs(sin(3 * M_PI * x + 0.5246)) - 0.5), 1e-6);
    // Two-stroke: a decaying burst in the first quarter, then silence.
    EXPECT_NEAR(two->cells[1].samples[32], sin(8 * M_PI * 32 / 1023.0) * (1 - 4 * 32 / 1023.0),
                1e-6);
    // The burst ends at x = 1/4, near sample 256.
    EXPECT_EQ(two->cells[1].samples[300], 0.0f);
}

TEST(EngineParams, TheClassPicksTheBuiltInEngine) {
    // Compares pointers: a class must yield the shared set itself, not an equal copy.
    EXPECT_EQ(engine_sound_builtin_for_class("50"), engine_sound_builtin(ENGINE_CLASS_50));
    EXPECT_EQ(engine_sound_builtin_for_class("250f"), engine_sound_builtin(ENGINE_FOUR_STROKE));
    EXPECT_EQ(engine_sound_builtin_for_class("450f"), engine_sound_builtin(ENGINE_FOUR_STROKE));
    EXPECT_EQ(engine_sound_builtin_for_class("125"), engine_sound_builtin(ENGINE_TWO_STROKE));
    EXPECT_EQ(engine_sound_builtin_for_class("500"), engine_sound_builtin(ENGINE_TWO_STROKE));
    EXPECT_EQ(engine_sound_builtin_for_class(NULL), engine_sound_builtin(ENGINE_FOUR_STROKE));
    EXPECT_STREQ(engine_sound_default_name("250f"), "@default250f.braap");
    EXPECT_STREQ(engine_sound_default_name("250"), "@default250.braap");
    EXPECT_STREQ(engine_sound_default_name("50"), "@default50.braap");
    // The lookup is case-sensitive, and an unknown or empty class gives null, which a caller has
    // to expect.
    EXPECT_EQ(engine_sound_default_name("250F"), nullptr);
    EXPECT_EQ(engine_sound_default_name(""), nullptr);
}

TEST(EngineParams, OneTapTakesTheWholeLengthAndGain) {
    EngineSoundParams p = *engine_sound_builtin(ENGINE_FOUR_STROKE);
    EngineSoundParams before = p;
    engine_sound_set_pipe(&p, 5.0f, 1.0f, -0.8f, 3, 3);
    EXPECT_EQ(p.tap_offsets[3], 32768 - 386);
    // With first and last tap equal, the gain is not divided.
    EXPECT_EQ(p.tap_gains[3], -0.8f);
    for (int t = 0; t < 16; t++) {
        if (t == 3) continue;
        EXPECT_EQ(p.tap_offsets[t], before.tap_offsets[t]);
        EXPECT_EQ(p.tap_gains[t], before.tap_gains[t]);
    }
}

TEST(EngineParams, TapNumbersAreClampedAndWildLengthsStayInTheRing) {
    EngineSoundParams p = {};
    engine_sound_set_pipe(&p, 2.0f, 1.0f, 1.0f, 20, 4); // first 15, last 15
    EXPECT_EQ(p.tap_gains[15], 1.0f);
    EXPECT_EQ(p.tap_gains[14], 0.0f);
    // The first tap -5 becomes 0, and the huge delay is cut to the ring's 32768 samples, giving
    // offset 0.
    engine_sound_set_pipe(&p, 1e9f, 1.0f, 1.0f, -5, 0);
    EXPECT_EQ(p.tap_offsets[0], 0); // the whole ring
    // A negative length is held at delay 0, so the offset equals the ring size; offsets span 0 to
    // 32768 inclusive.
    engine_sound_set_pipe(&p, -3.0f, 1.0f, 1.0f, 1, 1);
    EXPECT_EQ(p.tap_offsets[1], 32768);
}

} // namespace
