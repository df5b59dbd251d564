// A rider's engine sound on a real SDL device: SDL's "disk" driver writes what the mixer plays
// into a file. Runs in a forked child so its options, log and audio start fresh.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bike/bike.h"
#include "child_process.h"
#include "platform/platform_internal.h"
#include "race/race.h"
#include "sound_test_support.h"

namespace {

TEST(AudioEngineSound, AStockFourStrokesStreamPlaysThroughTheDevice) {
    char pattern[] = "/tmp/vt_engine_audio_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string folder = pattern, played = folder + "/played.raw";
    ChildResult child = run_in_child([&] {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);
        setenv("KOBL_LOGFILE", (folder + "/log.txt").c_str(), 1);
        setenv("KOBL_OPTIONS", "[dsnd:no]", 1);
        setenv("VT_HOME", getenv("VT_GAME_DIR"), 1);
        options_reset();
        log_reset();
        free_file_index();
        dInitODE2(0);
        physics_world = dWorldCreate();
        contact_joint_group = dJointGroupCreate(0);
        Bike* bike = bike_create("jt250f(2017)", 0, "1", NULL, NULL, NULL, NULL);
        slot_bike[0] = bike;
        followed_slot = 0;
        KoblAudio* audio = kobl_open_audio(NULL);
        engine_sound_set_audio(audio);
        engine_sound_load(0, bike, NULL);
        printf("stream=%d\n", engine_sound_has_stream(0));
        printf("table=%s\n", engine_sounds[0].params.table->name);
        for (int frame = 0; frame < 40; frame++) {
            engine_sound_mix(bike, 0, 1.0f);
            kobl_audio_update(audio);
            kobl_sleep(0, 10000);
        }
        printf("firings=%d\n", engine_sounds[0].firing_count);
        engine_sound_free_stream(0);
        printf("after=%d\n", engine_sound_has_stream(0));
        kobl_close_audio(audio);
        engine_sound_set_audio(NULL);
        slot_bike[0] = NULL;
        bike_free(bike);
        kobl_log(NULL);
    });
    std::map<std::string, std::string> facts;
    std::istringstream out(child.out);
    for (std::string line; std::getline(out, line);) {
        size_t eq = line.find('=');
        if (eq != std::string::npos) facts[line.substr(0, eq)] = line.substr(eq + 1);
    }
    std::ifstream in(played, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    ASSERT_EQ(child.exit_code, 0) << child.err;
    EXPECT_EQ(facts["stream"], "1");
    // The class default description names the generated four-stroke table.
    EXPECT_EQ(facts["table"], "@sounds/four_stroke.soundtable");
    EXPECT_GT(std::stoi(facts["firings"]), 0);
    EXPECT_EQ(facts["after"], "0");
    // The device played the stream; what the note sounds like is measured from the game's own
    // audio capture.
    EXPECT_GT(bytes.size(), 4000u);
}

} // namespace
