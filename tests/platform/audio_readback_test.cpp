// The readback driver through the public calls: blocks of interleaved 8-bit stereo, silence at
// 128, one driver at a time.
#include <gtest/gtest.h>

#include <vector>

#include "child_process.h"

#include "platform/kobl.h"
#include "platform/platform_internal.h"

namespace {

// Runs the audio layer from the public calls down to the mixed bytes, with no device: a test sets
// up sounds, and each read mixes the next 690 frames and returns them for comparison. Since a
// second driver is refused while one is open, the fixture opens one per test and closes it
// afterwards. In the expected bytes 128 is silence, 187 a full sample at centre and 250 the same
// sample on one side only.
class Readback : public ::testing::Test {
  protected:
    KoblAudio* audio = nullptr;
    void SetUp() override {
        audio = kobl_open_readback_audio(nullptr, 88320, 690);
        ASSERT_NE(audio, nullptr);
    }
    void TearDown() override { kobl_close_audio(audio); }

    std::vector<int> read() {
        const uint8_t* block = kobl_audio_read(audio);
        EXPECT_NE(block, nullptr);
        return block ? std::vector<int>(block, block + 2 * 690) : std::vector<int>();
    }
};

TEST_F(Readback, IsTheCurrentDriverAndGivesSilenceWithoutSounds) {
    EXPECT_EQ(audio_current_driver(), &readback_driver);
    EXPECT_EQ(read(), std::vector<int>(2 * 690, 128));
    EXPECT_EQ(kobl_audio_update(audio), 1);
}

// The pan is set while the sound is stopped, so it holds from the first frame and no fade is seen:
// the left stays at 128 and the right is 128 + 122.
TEST_F(Readback, BlocksInterleaveLeftAndRight) {
    std::vector<uint8_t> wave(32768, 255);
    KoblSound* sound = kobl_sound_create(audio, (int32_t)wave.size(), wave.data(), 0);
    ASSERT_NE(sound, nullptr);
    kobl_sound_set_loop(sound, 1);
    kobl_sound_set_pan(sound, 0x7FFF);
    kobl_sound_play(sound);
    std::vector<int> block = read();
    for (size_t i = 0; i < block.size(); i += 2) {
        ASSERT_EQ(block[i], 128) << i;
        ASSERT_EQ(block[i + 1], 250) << i;
    }
    EXPECT_EQ(kobl_sound_position(sound), 690);
    kobl_sound_free(sound);
    EXPECT_EQ(read(), std::vector<int>(2 * 690, 128));
}

TEST_F(Readback, StreamedRingIsHeardAfterTheWrite) {
    std::vector<uint8_t> silence(32768, 128);
    KoblSound* sound = kobl_sound_create(audio, (int32_t)silence.size(), silence.data(), 0);
    ASSERT_NE(sound, nullptr);
    kobl_sound_set_loop(sound, 1);
    kobl_sound_play(sound);
    EXPECT_EQ(read(), std::vector<int>(2 * 690, 128));
    std::vector<uint8_t> loud(690, 255);
    // Written at the current play position and one block long, so it is exactly what the next read
    // mixes.
    kobl_sound_write(sound, (int32_t)loud.size(), loud.data(), kobl_sound_position(sound));
    std::vector<int> block = read();
    EXPECT_EQ(block[0], 187);
    EXPECT_EQ(block[1], 187);
    kobl_sound_free(sound);
}

TEST_F(Readback, SecondDriverIsRefusedWhileOneIsOpen) {
    EXPECT_EQ(kobl_open_readback_audio(nullptr, 22050, 100), nullptr);
    EXPECT_EQ(kobl_open_audio(nullptr), nullptr);
    EXPECT_EQ(audio_current_driver(), &readback_driver);
}

// A negative voice budget would mute every voice: the default budget is taken and logged.
TEST(ReadbackOptions, NegativeSoundChannelsStillPlay) {
    // Options and environment belong to the whole process, so this runs in a child. The resets
    // come first so that the variables set below are the ones read.
    ChildResult r = run_in_child([] {
        log_reset();
        options_reset();
        unsetenv("KOBL_LOGFILE_FLAGS");
        // Sends the log to the child's stderr, which is searched through r.err below.
        setenv("KOBL_LOGFILE", "/dev/stderr", 1);
        setenv("KOBL_OPTIONS", "[sound-channels:-1]", 1);
        KoblAudio* audio = kobl_open_readback_audio(nullptr, 22050, 100);
        // Printing nothing fails the check below, since atoi then gives 0.
        if (!audio) return;
        std::vector<uint8_t> wave(4096, 255);
        KoblSound* sound = kobl_sound_create(audio, (int32_t)wave.size(), wave.data(), 0);
        kobl_sound_set_loop(sound, 1);
        kobl_sound_play(sound);
        const uint8_t* block = kobl_audio_read(audio);
        printf("%d", block ? block[0] : -1);
        kobl_sound_free(sound);
        kobl_close_audio(audio);
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_GT(atoi(r.out.c_str()), 128) << r.out;
    EXPECT_NE(r.err.find("sound-channels -1 is negative, 16 taken"), std::string::npos) << r.err;
}

TEST(ReadbackClosed, CallsWithoutADriverDoNothing) {
    // This also needs every earlier test in the process to have closed its driver.
    EXPECT_EQ(audio_current_driver(), nullptr);
    EXPECT_EQ(kobl_audio_read(nullptr), nullptr);
    kobl_close_audio(nullptr);
    EXPECT_EQ(kobl_sound_create(nullptr, 10, nullptr, 0), nullptr);
}

} // namespace
