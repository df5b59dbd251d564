// Sizes and units of the drivers that need no device: waveOut fragments and mix-ahead, the
// DirectSound attenuation curve and its volume and pan.
#include <gtest/gtest.h>

#include "platform/platform_internal.h"

namespace {

// Checks the arithmetic of two sound drivers without opening a device: a requested rate or
// mix-ahead is clamped and turned into fragment sizes and counts, and amplitudes become hundredths
// of a decibel. Fragment lengths round down, so 22050 / 64 = 344.5 gives 344.
TEST(WaveoutSizes, FragmentIsASixtyFourthOfASecond) {
    EXPECT_EQ(waveout_fragment_length(22050), 344);
    EXPECT_EQ(waveout_fragment_length(44100), 689);
    EXPECT_EQ(waveout_fragment_length(88320), 1380);
}

// The count is ms * 64 / 1000, so 125 gives 8, while 10 gives 0 and is raised to 1. For 99999999
// the product no longer fits in 32 bits. The logged time is worked back from the count, so one
// fragment reads as 15 ms.
TEST(WaveoutSizes, MixaheadInFragmentsClampedToOneToThirtyTwo) {
    struct Case {
        int ms, fragments, logged;
    } cases[] = {{125, 8, 125},        {10, 1, 15},       {1000, 32, 500}, {0, 1, 15},
                 {-50, 1, 15},         {500, 32, 500},    {250, 16, 250},  {99999999, 32, 500},
                 {INT32_MAX, 32, 500}, {INT32_MIN, 1, 15}};
    for (const Case& c : cases) {
        int fragments = waveout_mixahead_fragments(c.ms);
        EXPECT_EQ(fragments, c.fragments) << c.ms;
        EXPECT_EQ(fragments * 1000 / 64, c.logged) << c.ms;
    }
}

// Below 64 Hz a fragment would be empty (63 / 64 = 0), so the rate is clamped before it is
// divided.
TEST(WaveoutSizes, RateIsKeptInAWorkingRange) {
    struct Case {
        int asked, used;
    } cases[] = {{22050, 22050}, {44100, 44100}, {0, 8000},
                 {-22050, 8000}, {63, 8000},     {10000000, 192000}};
    for (const Case& c : cases) {
        EXPECT_EQ(waveout_clamp_rate(c.asked), c.used) << c.asked;
        EXPECT_GT(waveout_fragment_length(waveout_clamp_rate(c.asked)), 0) << c.asked;
    }
}

TEST(DsoundUnits, AttenuationCurve) {
    struct Case {
        int x, hundredths_db;
    } cases[] = {
        {0x7FFF, 0},
        {0x4000, -602},
        {0x2000, -1204},
        {0, -10000},
        {-1, -10000},
        {0x8000, 0},
        // Between table entries: entry 0 (-10000) and entry 1 (-6020), a quarter of the way.
        {8, -9005},
    };
    for (const Case& c : cases) EXPECT_EQ(dsound_compute_attenuation(c.x), c.hundredths_db) << c.x;
}

// The pan comes from what the quieter side keeps: 0x7FFF - 0x4000 = 0x3FFF, about 6 dB down, with
// the sign turned positive for the right. When nothing is kept it reaches 10000.
TEST(DsoundUnits, VolumeAndPanOfASound) {
    struct Case {
        int volume, pan, buffer_volume, buffer_pan;
    } cases[] = {
        {0x7FFF, 0, dsound_compute_attenuation(0x3FFF), 0},
        {0x7FFF, 0x7FFF, dsound_compute_attenuation(0x7FFE), 10000},
        {0x7FFF, -0x7FFF, dsound_compute_attenuation(0x7FFE), -10000},
        {0x7FFF, 0x4000, dsound_compute_attenuation(0x5FFF), -dsound_compute_attenuation(0x3FFF)},
        {0, 0, -10000, 0},
    };
    for (const Case& c : cases) {
        int32_t volume, pan;
        dsound_volume_pan(c.volume, c.pan, &volume, &pan);
        EXPECT_EQ(volume, c.buffer_volume) << c.volume << " " << c.pan;
        EXPECT_EQ(pan, c.buffer_pan) << c.volume << " " << c.pan;
    }
    int32_t volume, pan;
    dsound_volume_pan(0x7FFF, 0, &volume, &pan);
    EXPECT_NEAR(volume, -602, 1); // a centred sound plays at half amplitude
}

} // namespace
