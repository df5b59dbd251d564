// The audio capture over the readback driver: one block of 1380 bytes per stepped tick, the
// same bytes run after run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/app_internal.h"
#include "game_process.h"

namespace {

std::string capture_ticks(const std::string& path, int ticks) {
    KoblAudio* audio = kobl_open_readback_audio(NULL, CAPTURE_AUDIO_RATE, CAPTURE_SAMPLES_PER_TICK);
    EXPECT_NE(audio, nullptr);
    // A looping tone so the blocks are not all silence.
    uint8_t tone[256];
    for (int i = 0; i < 256; i++) tone[i] = (uint8_t)(i < 128 ? 200 : 56);
    KoblSound* sound = kobl_sound_create(audio, 256, tone, 22050);
    kobl_sound_set_loop(sound, 1);
    kobl_sound_set_volume(sound, 0x7fff);
    kobl_sound_play(sound);
    EXPECT_EQ(open_audio_capture(path.c_str()), 1);
    for (int i = 0; i < ticks; i++) capture_audio_block(audio);
    close_audio_capture();
    kobl_sound_free(sound);
    kobl_close_audio(audio);
    return read_whole_file(path);
}

TEST(AudioCapture, OneBlockPerTickTheSameOnEveryRun) {
    TemporaryHome home;
    std::string first = capture_ticks(home.base + "/one.raw", 5);
    std::string second = capture_ticks(home.base + "/two.raw", 5);
    ASSERT_EQ(first.size(), 5u * 1380);
    EXPECT_EQ(first, second);
    EXPECT_NE(first.find_first_not_of(first[0]), std::string::npos); // not one repeated byte
}

TEST(AudioCapture, AFileThatCannotBeOpenedIsReported) {
    TemporaryHome home;
    testing::internal::CaptureStderr();
    EXPECT_EQ(open_audio_capture(home.base.c_str()), 0); // a folder
    EXPECT_NE(testing::internal::GetCapturedStderr().find("to record audio"), std::string::npos);
    capture_audio_block(NULL); // nothing open: nothing happens
}

} // namespace
