// The engine note as pure steps: block sizes, the firing clock, the cells the voices mix, the
// pipe comb, the byte conversion and the voice's rate, volume and pan against the listener.
#include <math.h>

#include <memory>
#include <vector>

#include "sound_test_support.h"

namespace {

// A record set up from params as a load leaves it, at a steady speed.
std::unique_ptr<EngineSound> make_sound(const EngineSoundParams& params, float rpm) {
    std::unique_ptr<EngineSound> s(new EngineSound());
    s->params = params;
    engine_sound_reset_state(s.get());
    s->previous_rpm = rpm;
    return s;
}

// Synthesises one sample at a time until the next firing; the number of samples it took.
int32_t run_to_firing(EngineSound* s, float rpm, float load) {
    int32_t count = s->firing_count, samples = 0;
    while (s->firing_count == count && samples < 100000) {
        engine_note_synthesise(s, rpm, load, 1);
        samples++;
    }
    return samples;
}

// A 2 × 2 table of silent loops: rows at 3000 and 9000 rpm, loads 0 and 1, period 2.
struct GridTable {
    float samples[1024] = {};
    SoundTableCell cells[4];
    SoundTable table;
    int32_t remap[2] = {1, 0};
    GridTable() {
        for (int i = 0; i < 4; i++)
            cells[i] = {samples, 1024, 2, NULL, 0, i < 2 ? 3000.0f : 9000.0f, (float)(i % 2)};
        table = {NULL, "grid", cells, 2, 2};
    }
};

EngineSoundParams params_on(SoundTable* table) {
    EngineSoundParams p = *engine_sound_builtin(ENGINE_FOUR_STROKE);
    p.table = table;
    for (float& g : p.tap_gains) g = 0.0f;
    return p;
}

TEST(EngineNote, TheBlockFillsToATenthOfASecondAheadAndIsCapped) {
    struct Case {
        int32_t play, write, n;
    };
    const Case cases[] = {
        {0, 4410, 0},       // already full
        {100, 4410, 100},   // what was played since
        {0, 11025, 8820},   // a fresh record
        {9000, 4410, 8820}, // a frame 0.1 s late or more
        {100, 32000, 5278}, // round the ring's end
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine_note_block_size(c.play, c.write), c.n) << c.play << " " << c.write;
}

TEST(EngineNote, TheFiringRateFollowsTheEngineSpeed) {
    struct Case {
        int32_t engine;
        float minimum, rpm, rate;
    };
    const Case cases[] = {
        {ENGINE_FOUR_STROKE, 1000.0f, 12000.0f, 100.0f},
        {ENGINE_FOUR_STROKE, 1000.0f, 0.0f, 1000.0f * 0.5f / 60.0f},
        {ENGINE_TWO_STROKE, 1000.0f, 6000.0f, 100.0f},
        {ENGINE_TWO_STROKE, 100.0f, 0.0f, 5.0f}, // never below 5 a second
    };
    for (const Case& c : cases) {
        EngineSoundParams p = *engine_sound_builtin(c.engine);
        p.minimum_rpm = c.minimum;
        auto s = make_sound(p, c.rpm);
        run_to_firing(s.get(), c.rpm, 0.5f);
        EXPECT_FLOAT_EQ(s->firing_rate, c.rate) << c.rpm;
    }
    // A second at 12000 rpm: a hundred firings of a four-stroke.
    auto s = make_sound(*engine_sound_builtin(ENGINE_FOUR_STROKE), 12000.0f);
    s->firing_rate = 100.0f;
    for (int i = 0; i < 5; i++) engine_note_synthesise(s.get(), 12000.0f, 0.5f, 8820);
    EXPECT_NEAR(s->firing_count, 100, 1);
}

TEST(EngineNote, BiasAndScaleListsCycleFiringByFiring) {
    EngineSoundParams p = *engine_sound_builtin(ENGINE_TWO_STROKE);
    p.bias[0] = 0.0f;
    p.bias[1] = 1200.0f;
    p.bias_count = 2;
    p.scale[0] = 1.0f;
    p.scale[1] = 1.0f;
    p.scale[2] = 0.5f;
    p.scale_count = 3;
    auto s = make_sound(p, 3000.0f);
    // Firing f uses scale[f mod 3] × (bias[f mod 2] + 3000), two-stroke: rpm / 60 a second.
    const float expected[6] = {3000, 4200, 1500, 4200, 3000, 2100};
    for (int f = 0; f < 6; f++) {
        run_to_firing(s.get(), 3000.0f, 0.0f);
        EXPECT_FLOAT_EQ(s->firing_rate, expected[f] / 60.0f) << f;
    }
}

TEST(EngineNote, TheSpeedMovesAcrossTheBlock) {
    auto s = make_sound(*engine_sound_builtin(ENGINE_TWO_STROKE), 3000.0f);
    s->firing_phase = (1 << 24) - 1; // fires at the first sample
    s->firing_rate = 50.0f;
    engine_note_synthesise(s.get(), 9000.0f, 0.0f, 2000);
    // The first firing at k = 0 still heard 3000 rpm; the block ends at 9000.
    EXPECT_GT(s->firing_count, 1);
    EXPECT_LT(s->firing_rate, 150.0f);
    EXPECT_GT(s->firing_rate, 50.0f);
    EXPECT_EQ(s->previous_rpm, 9000.0f);
    EXPECT_EQ(s->write_position, 11025 + 2000);
}

TEST(EngineNote, VoicesMixTheCellsAroundSpeedAndLoad) {
    GridTable grid;
    struct Case {
        float rpm, load;
        float gains[4];
    };
    const Case cases[] = {
        {6000.0f, 0.25f, {0.375f, 0.375f, 0.125f, 0.125f}},
        {3000.0f, 1.0f, {0.0f, 0.0f, 1.0f, 0.0f}},
        {12000.0f, 0.5f, {0.0f, 0.5f, 0.0f, 0.5f}}, // above the last row: F = G
        {0.0f, 0.0f, {0.0f, 1.0f, 0.0f, 0.0f}},     // minimum rpm below the first row
    };
    for (const Case& c : cases) {
        auto s = make_sound(params_on(&grid.table), c.rpm);
        run_to_firing(s.get(), c.rpm, c.load);
        for (int v = 0; v < 4; v++) EXPECT_FLOAT_EQ(s->voices[v].gain, c.gains[v]) << c.rpm << v;
    }
}

TEST(EngineNote, TheBuiltInTablesSoundOnlyTheUpperRowMixedByLoad) {
    auto s = make_sound(*engine_sound_builtin(ENGINE_FOUR_STROKE), 6000.0f);
    run_to_firing(s.get(), 6000.0f, 0.3f);
    EXPECT_FLOAT_EQ(s->voices[0].gain, 0.0f);
    EXPECT_FLOAT_EQ(s->voices[1].gain, 0.7f);
    EXPECT_FLOAT_EQ(s->voices[2].gain, 0.0f);
    EXPECT_FLOAT_EQ(s->voices[3].gain, 0.3f);
}

TEST(EngineNote, EachFiringStartsItsCycleOfTheRecording) {
    GridTable grid;
    auto s = make_sound(params_on(&grid.table), 6000.0f);
    run_to_firing(s.get(), 6000.0f, 0.0f); // firing 0 plays cycle 1
    // Four-stroke at 6000 rpm: 50 firings a second; a cycle is 512 of the 1024 samples.
    EXPECT_EQ(s->voices[0].phase, 512u * 1024u);
    EXPECT_EQ(s->voices[0].step, (uint32_t)(50.0f / 44100.0f * 512.0f * 1024.0f));
    run_to_firing(s.get(), 6000.0f, 0.0f); // firing 1 plays cycle 2 mod 2
    EXPECT_EQ(s->voices[0].phase, 0u);
    // A remap list reorders the cycles.
    grid.cells[0].remap = grid.remap;
    grid.cells[0].remap_count = 2;
    run_to_firing(s.get(), 6000.0f, 0.0f); // cycle 3 → remap[1] = 0
    EXPECT_EQ(s->voices[0].phase, 0u);
    run_to_firing(s.get(), 6000.0f, 0.0f); // cycle 4 → remap[0] = 1
    EXPECT_EQ(s->voices[0].phase, 512u * 1024u);
}

TEST(EngineNote, ThePipeCombFeedsBackTheOutputOfItsDelay) {
    GridTable grid; // silent voices
    EngineSoundParams p = params_on(&grid.table);
    engine_sound_set_pipe(&p, 5.0f, 1.0f, 0.5f, 0, 0); // one tap, 386 samples
    auto s = make_sound(p, 3000.0f);
    int32_t w = s->write_position;
    s->history[w - 386] = 1.0f;
    engine_note_synthesise(s.get(), 3000.0f, 0.0f, 1 + 386);
    EXPECT_FLOAT_EQ(s->history[w], 0.5f);
    EXPECT_FLOAT_EQ(s->history[w + 386], 0.25f); // and again, one delay later
    EXPECT_FLOAT_EQ(s->history[w + 1], 0.0f);
}

TEST(EngineNote, TheOutputSaturates) {
    GridTable grid;
    for (float& v : grid.samples) v = 1.0f;
    EngineSoundParams p = params_on(&grid.table);
    engine_sound_set_pipe(&p, 0.02f, 0.02f, 4.0f, 0, 0); // the previous sample × 4
    auto s = make_sound(p, 3000.0f);
    s->firing_phase = (1 << 24) - 1;
    engine_note_synthesise(s.get(), 3000.0f, 1.0f, 200);
    EXPECT_EQ(s->history[s->write_position - 1], 16.0f);
    std::vector<float> ring(ENGINE_RING, 0.0f);
    const float values[6] = {16.0f, -16.0f, 0.0f, 1.0f, -1.0f, 0.5f};
    for (int i = 0; i < 6; i++) ring[32766 + i - (i >= 2 ? 32768 : 0)] = values[i];
    uint8_t bytes[6];
    engine_note_to_bytes(ring.data(), 32766, 6, bytes); // wraps round the ring's end
    const uint8_t expected[6] = {255, 0, 127, 254, 0, 190};
    for (int i = 0; i < 6; i++) EXPECT_EQ(bytes[i], expected[i]) << i;
}

TEST(EngineNote, LoadMapsTorqueBetweenTheBounds) {
    EngineSoundParams p = *engine_sound_builtin(ENGINE_FOUR_STROKE);
    EXPECT_FLOAT_EQ(engine_note_load(&p, 0.0f), 0.5f);
    EXPECT_FLOAT_EQ(engine_note_load(&p, 10.0f), 1.0f);
    EXPECT_FLOAT_EQ(engine_note_load(&p, -10.0f), 0.0f);
    p.low_torque = p.high_torque = 2.0f;
    EXPECT_EQ(engine_note_load(&p, 1.0f), 0.0f);
    EXPECT_EQ(engine_note_load(&p, 2.0f), 1.0f);
}

TEST(EngineVoice, RateVolumeAndPanFollowTheListener) {
    const float c = ENGINE_SPEED_OF_SOUND;
    struct Case {
        float bike[3], bike_velocity[3], listener_velocity[3];
        float volume;
        int32_t rate, loudness, pan;
    };
    const Case cases[] = {
        {{0, 0, 0.01f}, {100, 0, 0}, {0, 0, 0}, 1.0f, 44100, 32767, 0},  // at the listener
        {{0, 0, -10}, {0, 0, c / 2}, {0, 0, 0}, 1.0f, 88200, 27593, 0},  // approaching at c/2
        {{0, 0, -10}, {0, 0, 2 * c}, {0, 0, 0}, 1.0f, 5512, 27593, 0},   // beyond the speed
        {{0, 0, -49}, {0, 0, 0}, {0, 0, 0}, 0.5f, 44100, 8191, 0},       // 49 ft: halved
        {{0, 0.5f, 0}, {0, 0, 0}, {0, 0, 0}, 0.25f, 44100, 8191, 0},     // within 1 ft
        {{10, 0, 0}, {0, 0, 0}, {0, 0, 0}, 1.0f, 44100, 27593, 32767},   // on the right
        {{-10, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0.0f, 44100, 0, -32767},     // a ghost, left
        {{0, 0, -10}, {0, 0, 0}, {0, 0, -c / 2}, 1.0f, 66150, 27593, 0}, // listener receding
    };
    const float listener[3] = {0, 0, 0}, right[3] = {1, 0, 0};
    for (const Case& k : cases) {
        EngineVoiceControls v = engine_voice_controls(k.bike, k.bike_velocity, listener, right,
                                                      k.listener_velocity, k.volume, 1.0f);
        EXPECT_NEAR(v.rate, k.rate, 1) << k.bike[0] << " " << k.bike[2];
        EXPECT_NEAR(v.volume, k.loudness, 1) << k.bike[0] << " " << k.bike[2];
        EXPECT_EQ(v.pan, k.pan) << k.bike[0];
    }
    // The level of a rider silenced by an old demo.
    const float bike[3] = {0, 0, -10}, still[3] = {0, 0, 0};
    EXPECT_EQ(engine_voice_controls(bike, still, listener, right, still, 1.0f, 0.0f).volume, 0);
}

} // namespace
