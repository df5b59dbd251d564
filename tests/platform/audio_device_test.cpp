// The drivers on a real SDL device: SDL's "disk" driver writes what the device plays into a
// file. Each case runs in a forked child so that its options, log and SDL audio start fresh;
// the child reports what it saw as "key=value" lines on standard output.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "log_text.h"
#include "platform/kobl.h"
#include "platform/platform_internal.h"

namespace {

// Runs the audio drivers on SDL and judges them by what they leave behind: the facts the child
// prints, the bytes it played and the log lines. run_device() does this for each test: it makes a
// temporary folder, sets the environment and runs the body in the child, then collects the results
// in the parent and deletes the files. Test bodies therefore report through fact() or printf, and
// the expectations are checked in the parent. Each test first asserts an exit code of 0, because a
// child that died early may have left facts out.
struct DeviceRun {
    // Looking up a key that was never printed gives an empty string, on which std::stol throws.
    std::map<std::string, std::string> facts;
    std::vector<uint8_t> played; // what the disk device wrote
    std::vector<std::string> log;
    ChildResult child;
};

std::string make_temp_folder() {
    std::string pattern = testing::TempDir() + "vt_audio_XXXXXX";
    // mkdtemp writes the final name into the text it is given, so it needs a writable copy with a
    // terminating zero.
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back(0);
    EXPECT_NE(mkdtemp(path.data()), nullptr);
    return std::string(path.data());
}

std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

std::vector<std::string> read_lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Runs body in a child with the disk driver (or the named SDL driver) and the given options.
DeviceRun run_device(const char* options, const std::function<void()>& body,
                     const char* sdl_driver = "disk") {
    std::string folder = make_temp_folder();
    std::string played = folder + "/played.raw";
    std::string log = folder + "/log.txt";
    DeviceRun run;
    // The variables are set inside the child, so the parent's environment and the tests that
    // follow are not affected.
    run.child = run_in_child([&] {
        setenv("SDL_AUDIODRIVER", sdl_driver, 1);
        setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);
        setenv("KOBL_LOGFILE", log.c_str(), 1);
        if (options)
            setenv("KOBL_OPTIONS", options, 1);
        else
            unsetenv("KOBL_OPTIONS");
        // The child inherits the parent's memory, including options and log state set up earlier.
        // The resets come after the variables are set, so that the new values count.
        options_reset();
        log_reset();
        body();
        kobl_log(NULL);
    });
    std::istringstream out(run.child.out);
    for (std::string line; std::getline(out, line);) {
        // The line is split at its first equals sign and lines without one are skipped. If a key
        // is printed twice, the later value wins.
        size_t eq = line.find('=');
        if (eq != std::string::npos) run.facts[line.substr(0, eq)] = line.substr(eq + 1);
    }
    // A file that was never created reads as empty, which is how a run without any output shows
    // up.
    run.played = read_bytes(played);
    run.log = read_lines(log);
    remove(played.c_str());
    remove(log.c_str());
    // rmdir removes only an empty folder, so both files have to go first.
    rmdir(folder.c_str());
    return run;
}

void fact(const char* key, long value) {
    printf("%s=%ld\n", key, value);
}

// Drivers are told apart by the address of their driver object; no driver at all gives "none".
const char* driver_name(const KoblAudioDriver* driver) {
    return driver == &dsound_driver    ? "dsound"
           : driver == &waveout_driver ? "waveout"
           : driver                    ? "other"
                                       : "none";
}

int log_has(const DeviceRun& run, const std::string& text) {
    for (const std::string& line : run.log)
        if (line.find(text) != std::string::npos) return 1;
    return 0;
}

// Gives the first matching line, or the size of the log when there is none. A missing text thus
// sorts after every line that was found, which matters wherever two results are compared.
size_t log_index(const DeviceRun& run, const std::string& text) {
    for (size_t i = 0; i < run.log.size(); i++)
        if (run.log[i].find(text) != std::string::npos) return i;
    return run.log.size();
}

// A 32768-byte looping square wave, the size of an engine sound's ring, played for ms.
void play_square_wave(KoblAudio* audio, int ms) {
    std::vector<uint8_t> wave(32768);
    // The level changes every 50 samples, between 72 above and 72 below the silent 128.
    for (size_t i = 0; i < wave.size(); i++) wave[i] = (i / 50) % 2 ? 56 : 200;
    KoblSound* sound = kobl_sound_create(audio, (int32_t)wave.size(), wave.data(), 0);
    fact("created", sound != nullptr);
    // The parent then finds created=0 and no position.
    if (!sound) return;
    kobl_sound_set_loop(sound, 1);
    kobl_sound_play(sound);
    uint64_t start = kobl_get_time_ms();
    // The main thread logs while the audio thread starts and runs.
    for (int i = 0; i < 50; i++) kobl_log("main thread line %d of the test\n", i);
    // The time spent on logging is taken off, so that the sound plays for about ms in all: after
    // 20 ms of logging, a run of 500 sleeps for 500000 - 20000 = 480000 microseconds.
    kobl_sleep(0, ms * 1000 - (int32_t)(kobl_get_time_ms() - start) * 1000);
    fact("position", kobl_sound_position(sound));
    kobl_sound_free(sound);
}

long count_not(const std::vector<uint8_t>& bytes, uint8_t value) {
    long n = 0;
    for (uint8_t b : bytes) n += b != value;
    return n;
}

// Each line is one entry: a time prefix, then text without a second prefix inside.
void expect_whole_log_lines(const DeviceRun& run) {
    for (const std::string& line : run.log) {
        size_t prefix = log_prefix_length(line, 0);
        EXPECT_GT(prefix, 0u) << line;
        EXPECT_EQ(line.find('[', prefix), std::string::npos) << line;
        EXPECT_LT(prefix, line.size()) << line;
    }
}

TEST(AudioWaveout, LoopingVoicePlaysForHalfASecondAndCloseEndsTheThread) {
    DeviceRun run = run_device("[dsnd:no]", [] {
        KoblAudio* audio = kobl_open_audio(NULL);
        printf("driver=%s\n", driver_name(audio_current_driver()));
        uint64_t start = kobl_get_time_ms();
        if (audio) play_square_wave(audio, 500);
        kobl_close_audio(audio);
        // Closing is part of the measured time, since sound can still be written until the device
        // is shut.
        fact("elapsed_ms", (long)(kobl_get_time_ms() - start));
        printf("after=%s\n", driver_name(audio_current_driver()));
    });
    ASSERT_EQ(run.child.exit_code, 0) << run.child.err;
    EXPECT_EQ(run.facts["driver"], "waveout");
    EXPECT_EQ(run.facts["created"], "1");
    EXPECT_GT(std::stol(run.facts["position"]), 0);
    EXPECT_EQ(run.facts["after"], "none");

    // 8-bit stereo at 22050 Hz: 44100 bytes a second, about half a second of it.
    long elapsed = std::stol(run.facts["elapsed_ms"]);
    long bytes = (long)run.played.size();
    // One byte for each side makes a frame, so an odd count would mean a torn frame.
    EXPECT_EQ(bytes % 2, 0);
    // The lower limit is 300 ms of sound, 13230 bytes, which leaves room for a slow start. The
    // upper one follows the measured time plus 400 ms: for 600 ms it is 44100 bytes.
    EXPECT_GE(bytes, 44100 * 300 / 1000);
    EXPECT_LE(bytes, 44100 * (elapsed + 400) / 1000);
    // 128 is silence, so more than half of the output must be the wave itself.
    EXPECT_GT(count_not(run.played, 128), bytes / 2);
    // A centred full-volume square wave of 200 and 56 comes out at 161 and 95.
    EXPECT_NE(std::find(run.played.begin(), run.played.end(), 161), run.played.end());
    // The two levels lie 33 above and 33 below silence, so the wave stays symmetric after mixing.
    EXPECT_NE(std::find(run.played.begin(), run.played.end(), 95), run.played.end());

    for (const char* text : {"Opening waveOut audio...", "Found a ", "Waveout rate: 22050",
                             "Waveout channels: 16", "Waveout mixahead: 125", "Audio opened!",
                             "Audio thread begin", "main thread line 49 of the test"})
        EXPECT_TRUE(log_has(run, text)) << text;
    EXPECT_LT(log_index(run, "Closing audio"), log_index(run, "Audio thread end"));
    // The comparison above would also hold if the thread's end were never logged, because a
    // missing text gives the size of the log. This line rules that out.
    EXPECT_LT(log_index(run, "Audio thread end"), run.log.size());
    expect_whole_log_lines(run);
}

TEST(AudioWaveout, RateZeroIsClampedAndStillPlays) {
    DeviceRun run = run_device("[dsnd:no][sound-rate:0][sound-mixahead:50]", [] {
        KoblAudio* audio = kobl_open_audio(NULL);
        printf("driver=%s\n", driver_name(audio_current_driver()));
        if (audio) play_square_wave(audio, 300);
        kobl_close_audio(audio);
    });
    ASSERT_EQ(run.child.exit_code, 0) << run.child.err;
    EXPECT_EQ(run.facts["driver"], "waveout");
    // The log shows the values after clamping, not those asked for: the rate goes from 0 to 8000
    // and the mixahead from 50 to 46.
    EXPECT_TRUE(log_has(run, "Waveout rate: 8000"));
    EXPECT_TRUE(log_has(run, "Waveout mixahead: 46"));
    // At 8000 Hz, 300 ms of 8-bit stereo is about 4800 bytes, so 1000 sounding ones prove playback
    // and still allow for a late start.
    EXPECT_GT(count_not(run.played, 128), 1000);
    EXPECT_TRUE(log_has(run, "Audio thread end"));
}

TEST(AudioDsound, DefaultOptionsChooseTheBufferDriver) {
    DeviceRun run = run_device(NULL, [] {
        KoblAudio* audio = kobl_open_audio(NULL);
        printf("driver=%s\n", driver_name(audio_current_driver()));
        // While one audio object is open, a second open must return null and leave the current
        // driver in place.
        fact("second_open", kobl_open_audio(NULL) != nullptr);
        printf("still=%s\n", driver_name(audio_current_driver()));
        if (audio) play_square_wave(audio, 400);
        kobl_close_audio(audio);
    });
    ASSERT_EQ(run.child.exit_code, 0) << run.child.err;
    EXPECT_EQ(run.facts["driver"], "dsound");
    EXPECT_EQ(run.facts["second_open"], "0");
    EXPECT_EQ(run.facts["still"], "dsound");
    EXPECT_GT(std::stol(run.facts["position"]), 0);
    // The waveOut driver logs when it is tried, so its absence shows that the first choice opened
    // directly.
    EXPECT_FALSE(log_has(run, "waveOut"));
    // 16-bit stereo frames, most of them sounding: a new buffer plays at full volume, so the
    // square wave of 200 and 56 gives +-72 * 256.
    ASSERT_EQ(run.played.size() % 4, 0u);
    // At four bytes a frame this is 200 ms of sound, 17640 bytes, half of what was asked for.
    EXPECT_GE(run.played.size(), 44100u * 4 * 200 / 1000);
    long loud = 0;
    for (size_t i = 0; i < run.played.size(); i += 2) {
        // The low byte comes first. The bytes 0x00 and 0xB8 join to 0xB800, which as a signed
        // 16-bit number is -18432, or -72 * 256.
        int16_t s = (int16_t)(run.played[i] | run.played[i + 1] << 8);
        loud += s == 72 * 256 || s == -72 * 256;
    }
    // There are size / 2 samples, so a count above size / 4 means that more than half are at full
    // level.
    EXPECT_GT(loud, (long)run.played.size() / 4);
}

TEST(AudioDsound, SoundCallsOnTheBufferDriver) {
    DeviceRun run = run_device(NULL, [] {
        KoblAudio* audio = kobl_open_audio(NULL);
        if (!audio) return;
        std::vector<uint8_t> ring(32768, 128);
        KoblSound* sound = kobl_sound_create(audio, 32768, ring.data(), 0);
        // The last argument gives this sound a rate of its own, while the first sound passes 0 and
        // takes the default.
        KoblSound* fixed = kobl_sound_create(audio, 100, ring.data(), 11025);
        fact("rate_on_default", kobl_sound_set_rate(sound, 44100));
        fact("rate_on_fixed", kobl_sound_set_rate(fixed, 44100));
        fact("volume", kobl_sound_set_volume(sound, 0x4000));
        // A pan beyond the range is not refused: the call succeeds and -0x7FFF is stored.
        fact("pan", kobl_sound_set_pan(sound, -0x9000));
        // The cast holds only because the default options choose the DirectSound driver, whose
        // sounds have this layout.
        fact("stored_pan", reinterpret_cast<DsoundSound*>(sound)->pan);
        std::vector<uint8_t> bytes(100);
        for (size_t i = 0; i < bytes.size(); i++) bytes[i] = (uint8_t)i;
        // Only 32768 - 32718 = 50 bytes fit before the end of the ring, so bytes 0 to 49 go there
        // and 50 to 99 wrap to the start. That puts 49 at index 32767, 50 at index 0 and 99 at
        // index 49.
        fact("write", kobl_sound_write(sound, 100, bytes.data(), 32718));
        DsoundSound* s = reinterpret_cast<DsoundSound*>(sound);
        // The sound keeps its samples apart from the buffer that plays them, and a write has to
        // reach both, so the ends are read from each.
        const uint8_t* kept = sound_data_samples(s->data);
        const uint8_t* buffer = audio_buffer_samples(s->buffer);
        fact("kept_end", kept[32767]);
        fact("kept_start", kept[0]);
        fact("buffer_end", buffer[32767]);
        fact("buffer_start", buffer[49]);
        KoblSound* copy = kobl_sound_clone(sound);
        // A clone points to the same sample data instead of copying it, but has a pan of its own,
        // which starts at the clamped value.
        fact("clone_shares", reinterpret_cast<DsoundSound*>(copy)->data == s->data);
        fact("clone_pan", reinterpret_cast<DsoundSound*>(copy)->pan);
        fact("play", kobl_sound_play(copy));
        fact("stop", kobl_sound_stop(copy));
        // The sounds are freed before the audio object they were made on is closed.
        kobl_sound_free(copy);
        kobl_sound_free(fixed);
        kobl_sound_free(sound);
        kobl_close_audio(audio);
    });
    ASSERT_EQ(run.child.exit_code, 0) << run.child.err;
    // A sound made at a given rate has no frequency control, as the buffers are created.
    EXPECT_EQ(run.facts["rate_on_default"], "1");
    EXPECT_EQ(run.facts["rate_on_fixed"], "0");
    EXPECT_EQ(run.facts["volume"], "1");
    EXPECT_EQ(run.facts["pan"], "1");
    EXPECT_EQ(run.facts["stored_pan"], std::to_string(-0x7FFF));
    EXPECT_EQ(run.facts["write"], "1");
    EXPECT_EQ(run.facts["kept_end"], "49");
    EXPECT_EQ(run.facts["kept_start"], "50");
    EXPECT_EQ(run.facts["buffer_end"], "49");
    EXPECT_EQ(run.facts["buffer_start"], "99");
    EXPECT_EQ(run.facts["clone_shares"], "1");
    EXPECT_EQ(run.facts["clone_pan"], std::to_string(-0x7FFF));
    EXPECT_EQ(run.facts["play"], "1");
    EXPECT_EQ(run.facts["stop"], "1");
}

TEST(AudioDrivers, BothDriversOffOpensNothing) {
    DeviceRun run = run_device("[dsnd:no][waveout:no]", [] {
        kobl_log("before\n");
        fact("audio", kobl_open_audio(NULL) != nullptr);
        kobl_log("after\n");
    });
    ASSERT_EQ(run.child.exit_code, 0) << run.child.err;
    EXPECT_EQ(run.facts["audio"], "0");
    // The two lines must be neighbours: with both drivers off, opening audio writes nothing to the
    // log.
    EXPECT_EQ(log_index(run, "before") + 1, log_index(run, "after"));
    EXPECT_TRUE(run.played.empty());
}

// With default options the DirectSound driver comes first. SDL cannot start the driver named here,
// so that one fails, waveOut is tried next and fails as well, and no driver stays current.
TEST(AudioDrivers, WithoutAnyDeviceWaveoutIsTriedAndNothingOpens) {
    DeviceRun run = run_device(
        NULL,
        [] {
            fact("audio", kobl_open_audio(NULL) != nullptr);
            printf("driver=%s\n", driver_name(audio_current_driver()));
        },
        "no-such-sdl-driver");
    ASSERT_EQ(run.child.exit_code, 0) << run.child.err;
    EXPECT_EQ(run.facts["audio"], "0");
    EXPECT_EQ(run.facts["driver"], "none");
    EXPECT_LT(log_index(run, "Opening waveOut audio..."), log_index(run, "No audio device"));
    // Needed beside the comparison above, which would also hold if this text were missing, since
    // the index would then be the size of the log.
    EXPECT_TRUE(log_has(run, "No audio device"));
}

} // namespace
