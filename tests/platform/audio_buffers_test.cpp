// The buffer layer under the DirectSound driver, mixed on request from a device that plays
// nowhere: gains from decibels, pan, frequency, looping and one-shot ends, shared samples.
#include <gtest/gtest.h>

#include <vector>

#include "platform/platform_internal.h"

namespace {

// Plays tiny 8-bit buffers through the software mixer and compares its 16-bit stereo output number
// by number. make() creates and fills a buffer on the fixture's device, and mix() pulls frames
// from it, moving every playing buffer forward. Device and buffers both run at 22050 Hz by
// default, so one sample gives one frame. Samples are unsigned with silence at 128 and are scaled
// by 256: 228 gives (228 - 128) * 256 = 25600.
class Buffers : public ::testing::Test {
  protected:
    AudioBufferDevice* device = nullptr;
    void SetUp() override { device = audio_buffer_device_create(22050); }
    void TearDown() override { audio_buffer_device_close(device); }

    AudioBuffer* make(const std::vector<uint8_t>& samples, int frequency = 22050,
                      int flags = AUDIO_BUFFER_CTRL_FREQUENCY | AUDIO_BUFFER_CTRL_PAN |
                                  AUDIO_BUFFER_CTRL_VOLUME) {
        AudioBuffer* b = audio_buffer_create(device, (int32_t)samples.size(), frequency, flags);
        EXPECT_NE(b, nullptr);
        audio_buffer_write(b, 0, samples.data(), (int32_t)samples.size());
        return b;
    }

    // Interleaved left, right.
    std::vector<int> mix(int frames) {
        std::vector<int16_t> out((size_t)frames * 2);
        audio_buffer_device_mix(device, out.data(), frames);
        return std::vector<int>(out.begin(), out.end());
    }
};

using V = std::vector<int>;

TEST_F(Buffers, FullVolumeCentredPlaysTheSamplesOnBothSides) {
    AudioBuffer* b = make({228, 28, 128});
    audio_buffer_play(b, 1);
    // The fourth frame is the first sample again, since the three-sample buffer loops.
    EXPECT_EQ(mix(4), (V{25600, 25600, -25600, -25600, 0, 0, 25600, 25600}));
}

TEST_F(Buffers, VolumeAndPanInHundredthsOfADecibel) {
    // -602 is -6.02 decibels, a gain of about one half, so 25600 becomes 12800. A positive pan
    // lowers the left side and a negative one the right; 10000 silences that side. Volume and pan
    // add up: in the last row the right side gets -1204, about a quarter, hence 6400.
    struct Case {
        int volume, pan, left, right;
    } cases[] = {
        {0, 0, 25600, 25600},      {-602, 0, 12800, 12800}, {0, 10000, 0, 25600},
        {0, -10000, 25600, 0},     {-10000, 0, 0, 0},       {0, 602, 12800, 25600},
        {-602, -602, 12800, 6400},
    };
    for (const Case& c : cases) {
        AudioBuffer* b = make({228});
        ASSERT_TRUE(audio_buffer_set_volume(b, c.volume));
        ASSERT_TRUE(audio_buffer_set_pan(b, c.pan));
        audio_buffer_play(b, 1);
        V out = mix(1);
        // 6.02 decibels is not exactly one half, so a small difference is allowed.
        EXPECT_NEAR(out[0], c.left, 2) << c.volume << " " << c.pan;
        EXPECT_NEAR(out[1], c.right, 2) << c.volume << " " << c.pan;
        // Released so that the next row's output holds its own buffer alone.
        audio_buffer_release(b);
    }
}

TEST_F(Buffers, OutOfRangeOrUncontrolledSettingsAreRefused) {
    // This buffer is made without any control flag, so even values within range are refused.
    AudioBuffer* plain = make({128, 128}, 22050, AUDIO_BUFFER_STATIC);
    EXPECT_FALSE(audio_buffer_set_frequency(plain, 44100));
    EXPECT_FALSE(audio_buffer_set_volume(plain, -100));
    EXPECT_FALSE(audio_buffer_set_pan(plain, 100));
    AudioBuffer* b = make({128, 128});
    // The limits are -10000 to 0 for volume and 10000 for the pan. With two bytes in the buffer, 2
    // is already one past the last position.
    EXPECT_FALSE(audio_buffer_set_volume(b, 1));
    EXPECT_FALSE(audio_buffer_set_volume(b, -10001));
    EXPECT_FALSE(audio_buffer_set_pan(b, 10001));
    EXPECT_FALSE(audio_buffer_set_frequency(b, -1));
    EXPECT_FALSE(audio_buffer_set_position(b, 2));
    // A start equal to the size is refused even when there is nothing to write.
    EXPECT_FALSE(audio_buffer_write(b, 2, nullptr, 0));
}

TEST_F(Buffers, FrequencyStepsThroughTheSamples) {
    AudioBuffer* b = make({228, 178, 28, 78});
    // Twice the device's rate means two samples a frame: 228, then 28, then round to 228 again.
    ASSERT_TRUE(audio_buffer_set_frequency(b, 44100));
    audio_buffer_play(b, 1);
    EXPECT_EQ(mix(3), (V{25600, 25600, -25600, -25600, 25600, 25600}));
    ASSERT_TRUE(audio_buffer_set_frequency(b, 0)); // back to 22050
    // From position 1 at the normal rate come 178, which is 50 * 256 = 12800, and then 28.
    audio_buffer_set_position(b, 1);
    EXPECT_EQ(mix(2), (V{12800, 12800, -25600, -25600}));
}

TEST_F(Buffers, OneShotStopsAtItsEndAndLoopWraps) {
    AudioBuffer* once = make({228, 228});
    audio_buffer_play(once, 0);
    EXPECT_EQ(mix(3), (V{25600, 25600, 25600, 25600, 0, 0}));
    EXPECT_FALSE(audio_buffer_is_playing(once));
    // At its end a one-shot buffer stops, goes back to position 0 and leaves the rest of the
    // output silent.
    EXPECT_EQ(audio_buffer_get_position(once), 0);

    AudioBuffer* loop = make({228, 28, 128});
    audio_buffer_play(loop, 1);
    // Five frames over three samples end at position 5 - 3 = 2.
    mix(5);
    EXPECT_TRUE(audio_buffer_is_playing(loop));
    EXPECT_EQ(audio_buffer_get_position(loop), 2);
}

TEST_F(Buffers, EveryPlayingBufferIsMixedWithoutABudget) {
    // 129 is one step above silence, so each buffer adds 256. The sum of 10240 fits in 16 bits,
    // and a buffer left out would make it smaller.
    for (int i = 0; i < 40; i++) audio_buffer_play(make({129}), 1);
    EXPECT_EQ(mix(1), (V{40 * 256, 40 * 256}));
}

TEST_F(Buffers, DuplicateSharesTheSamples) {
    AudioBuffer* b = make({128, 128, 128, 128});
    audio_buffer_set_volume(b, -602);
    AudioBuffer* copy = audio_buffer_duplicate(b);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(audio_buffer_is_playing(copy));
    const uint8_t ring[3] = {1, 2, 3};
    // Three bytes from offset 3 of a four-byte buffer wrap: 1 lands at index 3, 2 and 3 at indexes
    // 0 and 1. They are written through the copy and read through the original.
    ASSERT_TRUE(audio_buffer_write(copy, 3, ring, 3));
    const uint8_t* s = audio_buffer_samples(b);
    EXPECT_EQ((V{s[0], s[1], s[2], s[3]}), (V{2, 3, 128, 1}));
    // The samples must outlive the original for as long as the copy uses them.
    audio_buffer_release(b);
    EXPECT_EQ(audio_buffer_samples(copy)[3], 1);
}

} // namespace
