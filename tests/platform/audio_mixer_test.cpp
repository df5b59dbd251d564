// The software mixer on its own: volume table, levels, budget, zero crossings, resampling,
// looping, clipping and ring writes, mixed block by block into memory.
#include <gtest/gtest.h>

#include <vector>

#include "platform/platform_internal.h"

namespace {

// A mixer output of its own plus every voice the test makes, freed at the end so the
// process-wide buckets are empty again for the next test.
class Mixer : public ::testing::Test {
  protected:
    MixerOutput out{};
    std::vector<int32_t> left, right;
    std::vector<uint8_t> output;
    std::vector<MixerVoice*> voices;

    void SetUp() override { configure(0, 22050, 8, 16); }

    // Voices still in the list are freed here, so a test that frees one itself must clear the
    // list. Freeing also has to unlink a voice that is still playing, or the bucket check fails.
    void TearDown() override {
        for (MixerVoice* v : voices) voice_free(v);
        for (int i = 0; i < MIXER_LEVELS; i++) {
            EXPECT_EQ(mixer_left_buckets[i], nullptr) << "level " << i;
            EXPECT_EQ(mixer_right_buckets[i], nullptr) << "level " << i;
        }
    }

    void configure(int stereo, int rate, int block, int budget) {
        left.assign((size_t)block, 0);
        right.assign((size_t)block, 0);
        output.assign((size_t)block * 2, 0);
        // Built after the assigns, which may move the storage. The struct is overwritten in place,
        // so a voice created with &out stays usable across a new configuration.
        out = MixerOutput{output.data(), left.data(), right.data(), budget, stereo, rate, block, 0};
    }

    // Rate 0 takes the samples as already at the output rate.
    MixerVoice* make(const std::vector<uint8_t>& samples, int rate = 0) {
        MixerVoice* v = voice_create(&out, (int32_t)samples.size(), samples.data(), rate);
        EXPECT_NE(v, nullptr);
        voices.push_back(v);
        return v;
    }

    MixerVoice* make_playing(const std::vector<uint8_t>& samples, int loop) {
        MixerVoice* v = make(samples);
        voice_set_loop(v, loop);
        voice_play(v);
        return v;
    }

    std::vector<int> mix() {
        mixer_mix_block(&out);
        size_t n = (size_t)out.block_length * (out.stereo ? 2 : 1);
        return std::vector<int>(output.begin(), output.begin() + (long)n);
    }

    static std::vector<uint8_t> constant(size_t n, uint8_t value) {
        return std::vector<uint8_t>(n, value);
    }
};

using V = std::vector<int>;

// The listed values fit (distance from 128, less one) * level / 32, cut toward zero: 255 at level
// 31 gives 126 * 31 / 32 = 122.
TEST(MixerTable, ContributionsPerLevelAndSample) {
    ASSERT_TRUE(mixer_build_volume_table());
    struct Case {
        int level, sample, contribution;
    } cases[] = {
        {31, 129, 0},  {31, 130, 0},  {31, 255, 122}, {31, 0, -123}, {31, 128, 0},
        {31, 127, 0},  {31, 126, 0},  {31, 125, -1},  {1, 255, 3},   {1, 0, -3},
        {16, 192, 31}, {16, 64, -31}, {8, 160, 7},    {8, 96, -7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mixer_volume_row(c.level)[c.sample], c.contribution)
            << "level " << c.level << " sample " << c.sample;
    int low = 0, high = 0;
    for (int m = 0; m < 256; m++) {
        low = std::min<int>(low, mixer_volume_row(31)[m]);
        high = std::max<int>(high, mixer_volume_row(31)[m]);
    }
    EXPECT_EQ(low, -123);
    EXPECT_EQ(high, 122);
}

// A level is a step of 1024 in volume, 31 at most. Mono forces the pan to full left. In stereo the
// centre halves the volume (15 and 15), and pan 0x4000 gives a quarter to the left (7) and three
// quarters to the right (23). Volume and pan are clamped to their ranges before use.
TEST_F(Mixer, LevelsFromVolumeAndPan) {
    struct Case {
        int stereo, volume, pan;
        int left, right, stored_volume, stored_pan;
    } cases[] = {
        {1, 0x7FFF, 0, 15, 15, 0x7FFF, 0},
        {0, 0x7FFF, 0, 31, 0, 0x7FFF, -0x8000},
        {0, 0x7FFF, 0x7FFF, 31, 0, 0x7FFF, -0x8000},
        {1, 0x7FFF, 0x7FFF, 0, 31, 0x7FFF, 0x7FFF},
        {1, 0x7FFF, -0x8000, 31, 0, 0x7FFF, -0x8000},
        {1, 0x7FFF, -0x9000, 31, 0, 0x7FFF, -0x8000},
        {1, 0x7FFF, 0x9000, 0, 31, 0x7FFF, 0x7FFF},
        {1, 0x7FFF, 0x4000, 7, 23, 0x7FFF, 0x4000},
        {1, 0x4000, 0, 7, 8, 0x4000, 0},
        {1, 0x9000, 0, 15, 15, 0x7FFF, 0},
        {1, -1, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        configure(c.stereo, 22050, 8, 16);
        MixerVoice* v = make(constant(4, 128));
        voice_set_volume(v, c.volume);
        voice_set_pan(v, c.pan);
        EXPECT_EQ(v->left.level, c.left) << c.volume << " " << c.pan;
        EXPECT_EQ(v->right.level, c.right) << c.volume << " " << c.pan;
        EXPECT_EQ(v->volume, c.stored_volume);
        EXPECT_EQ(v->pan, c.stored_pan);
    }
}

// The bucket changes as soon as the setter returns, though the sound itself changes later, in the
// mix. Level 0 has a bucket too, so a silent voice stays linked and keeps advancing.
TEST_F(Mixer, PlayingVoiceMovesToTheBucketOfItsNewLevel) {
    configure(1, 22050, 8, 16);
    MixerVoice* v = make_playing(constant(16, 200), 1);
    EXPECT_EQ(mixer_left_buckets[15], &v->left);
    EXPECT_EQ(mixer_right_buckets[15], &v->right);
    voice_set_pan(v, 0x7FFF);
    EXPECT_EQ(mixer_left_buckets[15], nullptr);
    EXPECT_EQ(mixer_left_buckets[0], &v->left);
    EXPECT_EQ(mixer_right_buckets[31], &v->right);
    voice_set_volume(v, 0);
    EXPECT_EQ(mixer_right_buckets[31], nullptr);
    EXPECT_EQ(mixer_right_buckets[0], &v->right);
}

// Sample 200 adds 68 to the centre of 128, and sample 160 adds 30. Creating b must leave the
// buckets alone; it joins them at voice_play.
TEST_F(Mixer, CreatingAVoiceKeepsThePlayingOnesInTheMix) {
    MixerVoice* a = make_playing(constant(64, 200), 1);
    EXPECT_EQ(mix(), V(8, 196));
    MixerVoice* b = make(constant(64, 160));
    EXPECT_EQ(mix(), V(8, 196));
    voice_play(b);
    EXPECT_EQ(mix(), V(8, 196 + 30));
    EXPECT_EQ(voice_position(a), 24);
}

// Output k takes input k * in_rate / out_rate, rounded down: going from 3 to 7 reads inputs 0, 0,
// 0, 1, 1, 2, 2.
TEST_F(Mixer, ResamplesByNearestEarlierSample) {
    struct Case {
        std::vector<uint8_t> in;
        int in_rate, out_rate;
        std::vector<uint8_t> expected;
    } cases[] = {
        {{10, 20, 30}, 3, 7, {10, 10, 10, 20, 20, 30, 30}},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 44100, 22050, {0, 2, 4, 6, 8}},
        {{5, 6, 7}, 0, 44100, {5, 6, 7}},
        {{5, 6, 7}, 44100, 44100, {5, 6, 7}},
    };
    for (const Case& c : cases) {
        configure(0, c.out_rate, 8, 16);
        MixerVoice* v = make(c.in, c.in_rate);
        ASSERT_EQ(v->data->length, (int32_t)c.expected.size());
        std::vector<uint8_t> got(sound_data_samples(v->data),
                                 sound_data_samples(v->data) + v->data->length);
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(Mixer, DoublesEachByteFrom22050To44100) {
    configure(0, 44100, 8, 16);
    std::vector<uint8_t> in(22050);
    // Steps of 7 make neighbours differ, so a shift by one output byte shows.
    for (size_t i = 0; i < in.size(); i++) in[i] = (uint8_t)(i * 7);
    MixerVoice* v = make(in, 22050);
    ASSERT_EQ(v->data->length, 44100);
    const uint8_t* s = sound_data_samples(v->data);
    for (int k = 0; k < 44100; k++) ASSERT_EQ(s[k], in[(size_t)k / 2]) << k;
}

// Both voices have level 31, so their order in the bucket decides: the one started last is at the
// head and takes the single place of budget 1. An unheard voice still advances 8 samples per block
// and so stays in time.
TEST_F(Mixer, BudgetHearsOnlyTheLoudestAndAdvancesTheRest) {
    struct Case {
        int budget;
        int expected;
    } cases[] = {{0, 128}, {1, 128 + 30}, {2, 128 + 68 + 30}};
    for (const Case& c : cases) {
        configure(0, 22050, 8, c.budget);
        MixerVoice* first = make_playing(constant(100, 200), 1);
        MixerVoice* last = make_playing(constant(100, 160), 1); // head of bucket 31
        EXPECT_EQ(mix(), V(8, c.expected)) << "budget " << c.budget;
        EXPECT_EQ(mix(), V(8, c.expected)) << "budget " << c.budget;
        EXPECT_EQ(voice_position(first), 16);
        EXPECT_EQ(voice_position(last), 16);
        // Freed now so that the next case does not mix them, and cleared so that TearDown does not
        // free them twice.
        voice_free(first);
        voice_free(last);
        voices.clear();
    }
}

// The third block of 40 passes the end at 100, which stops the voice and unlinks it from bucket 0.
TEST_F(Mixer, SilentVoiceAdvancesAndFinishesAtItsEnd) {
    configure(0, 22050, 40, 16);
    MixerVoice* v = make(constant(100, 255));
    voice_set_volume(v, 0);
    voice_play(v);
    EXPECT_EQ(mix(), V(40, 128));
    EXPECT_EQ(mix(), V(40, 128));
    EXPECT_EQ(voice_position(v), 80);
    mix();
    EXPECT_FALSE(v->flags & VOICE_PLAYING);
    EXPECT_EQ(mixer_left_buckets[0], nullptr);
}

// One block passes the end twice, so the wrap has to take off more than one length: 250 - 2 * 100
// = 50.
TEST_F(Mixer, LoopingSilentVoiceWrapsAroundItsLength) {
    configure(0, 22050, 250, 16);
    MixerVoice* v = make(constant(100, 255));
    voice_set_volume(v, 0);
    voice_set_loop(v, 1);
    voice_play(v);
    mix();
    EXPECT_EQ(voice_position(v), 50);
}

// The second block starts at position 8. Samples 8 and 9 finish the high half at level 31; the new
// level begins with the first sample below 128, giving 128 - 67 * 15 / 32 = 97 where level 31
// would give 64.
TEST_F(Mixer, LevelChangeWaitsForTheNextZeroCrossing) {
    std::vector<uint8_t> wave = constant(10, 200);
    wave.insert(wave.end(), 10, 60);
    MixerVoice* v = make_playing(wave, 1);
    EXPECT_EQ(mix(), V(8, 196));
    voice_set_volume(v, 0x4000); // level 15
    EXPECT_EQ(mix(), (V{196, 196, 97, 97, 97, 97, 97, 97}));
}

// A constant never crosses 128, so the old level lasts to the end of the block and is replaced
// there; otherwise such a sound would never change. Sample 200 at level 15 adds 71 * 15 / 32 = 33.
TEST_F(Mixer, LevelChangeWithoutCrossingTakesEffectAtTheNextBlock) {
    configure(0, 22050, 4, 16);
    MixerVoice* v = make_playing(constant(64, 200), 1);
    mix();
    voice_set_volume(v, 0x4000);
    EXPECT_EQ(mix(), V(4, 196));
    EXPECT_EQ(mix(), V(4, 128 + 33));
}

// The first block stops at position 6, inside the low half. Samples 6 and 7 still play out as 64,
// then the voice goes back to index 0 and plays four samples of 196.
TEST_F(Mixer, PlayAgainRestartsAfterTheCurrentHalfWave) {
    configure(0, 22050, 6, 16);
    std::vector<uint8_t> wave = constant(4, 200);
    wave.insert(wave.end(), 4, 60);
    MixerVoice* v = make_playing(wave, 1);
    mix();
    voice_play(v);
    EXPECT_EQ(mix(), (V{64, 64, 196, 196, 196, 196}));
    EXPECT_EQ(voice_position(v), 4);
}

TEST_F(Mixer, StopEndsAtTheNextZeroCrossing) {
    configure(0, 22050, 2, 16);
    std::vector<uint8_t> wave = constant(3, 200);
    wave.insert(wave.end(), 3, 60);
    MixerVoice* v = make_playing(wave, 1);
    mix();
    // The buckets are untouched by this, so the playing voice carries on at position 2 with longer
    // blocks. One high sample is left before the crossing.
    configure(0, 22050, 6, 16);
    voice_stop(v);
    EXPECT_EQ(mix(), (V{196, 128, 128, 128, 128, 128}));
    EXPECT_FALSE(v->flags & VOICE_PLAYING);
    EXPECT_EQ(voice_position(v), 0);
}

// Seven frames over three samples make two full passes and one sample more, hence position 1.
TEST_F(Mixer, LoopingAndOneShotVoicesAtTheEndOfTheirData) {
    configure(0, 22050, 7, 16);
    MixerVoice* looping = make_playing({138, 148, 158}, 1);
    EXPECT_EQ(mix(), (V{136, 146, 156, 136, 146, 156, 136}));
    EXPECT_EQ(voice_position(looping), 1);
    voice_free(looping);
    voices.clear();

    MixerVoice* once = make_playing({138, 148, 158}, 0);
    EXPECT_EQ(mix(), (V{136, 146, 156, 128, 128, 128, 128}));
    EXPECT_FALSE(once->flags & VOICE_PLAYING);
    EXPECT_EQ(mix(), V(7, 128));
}

// The data ends exactly on the block boundary, where an end noticed one sample late would let the
// first sample sound again in the next block.
TEST_F(Mixer, OneShotEndingWithTheBlockDoesNotStartAgain) {
    configure(0, 22050, 3, 16);
    MixerVoice* once = make_playing({138, 148, 158}, 0);
    EXPECT_EQ(mix(), (V{136, 146, 156}));
    EXPECT_EQ(mix(), V(3, 128));
    EXPECT_FALSE(once->flags & VOICE_PLAYING);
}

TEST_F(Mixer, PlaybackRateStepsThroughTheSamples) {
    // 32768 Hz makes the half-sample fraction exact.
    std::vector<uint8_t> ramp(64);
    // Starting at 130 makes sample i add exactly i over the indices used, so a wrong index shows.
    for (size_t i = 0; i < ramp.size(); i++) ramp[i] = (uint8_t)(130 + i);
    const int8_t* row = nullptr;
    struct Case {
        int playback;
        std::vector<int> indices;
    } cases[] = {
        {65536, {0, 2, 4, 6, 8, 10, 12, 14}},
        {49152, {0, 1, 3, 4, 6, 7, 9, 10}},
        {16384, {0, 0, 1, 1, 2, 2, 3, 3}},
    };
    for (const Case& c : cases) {
        configure(0, 32768, 8, 16);
        MixerVoice* v = make_playing(ramp, 1);
        voice_set_rate(v, c.playback);
        row = mixer_volume_row(31);
        V expected;
        for (int i : c.indices) expected.push_back(128 + row[ramp[(size_t)i]]);
        EXPECT_EQ(mix(), expected) << c.playback;
        voice_free(v);
        voices.clear();
    }
}

// At twice the rate the positions are 0, 2, 4 and then 6, which skips the length of 5, so the end
// has to be tested as reached or passed. The zeros between would come out as 5 if they were read.
TEST_F(Mixer, FastOneShotStopsWithoutReadingPastItsEnd) {
    configure(0, 22050, 8, 16);
    MixerVoice* v = make_playing({138, 0, 148, 0, 158}, 0);
    voice_set_rate(v, 44100);
    EXPECT_EQ(mix(), (V{136, 146, 156, 128, 128, 128, 128, 128}));
    EXPECT_FALSE(v->flags & VOICE_PLAYING);
}

TEST_F(Mixer, RateZeroPlaysAtTheSpeedTheSoundWasMadeFor) {
    configure(0, 22050, 3, 16);
    MixerVoice* v = make_playing({138, 148, 158}, 1);
    voice_set_rate(v, 0);
    EXPECT_EQ(mix(), (V{136, 146, 156}));
}

// Three voices add 3 * 122 = 366 or 3 * -123 = -369 to 128, so the sum must be held at 255 or 0
// before it is stored in a byte.
TEST_F(Mixer, SumsClipAtTheEndsOfTheOutputRange) {
    struct Case {
        uint8_t sample;
        int expected;
    } cases[] = {{255, 255}, {0, 0}};
    for (const Case& c : cases) {
        for (int i = 0; i < 3; i++) make_playing(constant(16, c.sample), 1);
        EXPECT_EQ(mix(), V(8, c.expected)) << (int)c.sample;
        for (MixerVoice* v : voices) voice_free(v);
        voices.clear();
    }
}

// At centre each side has level 15: 128 + 126 * 15 / 32 = 187. After the pan the left has level 0
// and the right 31.
TEST_F(Mixer, StereoOutputInterleavesLeftAndRight) {
    configure(1, 22050, 4, 16);
    MixerVoice* v = make_playing(constant(16, 255), 1);
    EXPECT_EQ(mix(), (V{187, 187, 187, 187, 187, 187, 187, 187}));
    voice_set_pan(v, 0x7FFF);
    mix(); // the left side fades at the end of this block (no crossing in a constant)
    EXPECT_EQ(mix(), (V{128, 250, 128, 250, 128, 250, 128, 250}));
}

// From 32718 there is room for 50 bytes, and the other 50 go to the start. s[50] must stay as it
// was.
TEST_F(Mixer, RingWriteWrapsAtTheEnd) {
    MixerVoice* v = make(constant(32768, 128));
    std::vector<uint8_t> bytes(100);
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = (uint8_t)i;
    voice_write(v, 100, bytes.data(), 32718);
    const uint8_t* s = sound_data_samples(v->data);
    EXPECT_EQ(s[32718], 0);
    EXPECT_EQ(s[32767], 49);
    EXPECT_EQ(s[0], 50);
    EXPECT_EQ(s[49], 99);
    EXPECT_EQ(s[50], 128);
}

// Byte i lands at (3 + i) % 10 and later bytes win, so 15 to 24 remain: 15 at index 8, 17 at index
// 0.
TEST_F(Mixer, RingWriteLongerThanTheSoundKeepsTheLastBytes) {
    MixerVoice* v = make(constant(10, 128));
    std::vector<uint8_t> bytes(25);
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = (uint8_t)i;
    voice_write(v, 25, bytes.data(), 3);
    const uint8_t* s = sound_data_samples(v->data);
    std::vector<uint8_t> got(s, s + 10);
    EXPECT_EQ(got, (std::vector<uint8_t>{17, 18, 19, 20, 21, 22, 23, 24, 15, 16}));
}

// The clone takes over the settings but not the play state, and a write through either voice
// reaches the one shared buffer. Its left side must point back to the clone itself, which a plain
// copy of the struct would not give.
TEST_F(Mixer, CloneSharesTheSamplesAndStartsStopped) {
    MixerVoice* v = make_playing(constant(16, 200), 1);
    voice_set_volume(v, 0x4000);
    MixerVoice* copy = voice_clone(v);
    ASSERT_NE(copy, nullptr);
    voices.push_back(copy);
    EXPECT_EQ(copy->data, v->data);
    EXPECT_EQ(v->data->reference_count, 2);
    EXPECT_FALSE(copy->flags & VOICE_PLAYING);
    EXPECT_EQ(copy->volume, 0x4000);
    EXPECT_EQ(copy->left.voice, copy);
    uint8_t b = 99;
    voice_write(copy, 1, &b, 5);
    EXPECT_EQ(sound_data_samples(v->data)[5], 99);
}

} // namespace
