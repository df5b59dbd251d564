// Demo files without a race: the rotation of kept recordings, the save-as name, and the reader
// against damaged, truncated and older files made byte by byte.
#include <string.h>

#include <algorithm>

#include "demo_test_support.h"

namespace {

void put32(std::string* out, uint32_t v) {
    // The low byte goes first whatever the machine's own order: 88 becomes 58 00 00 00 in
    // hexadecimal.
    for (int k = 0; k < 4; k++) out->push_back((char)(uint8_t)(v >> (8 * k)));
}

// One state block; each entry (ordinal, tick) carries a state whose first byte is the tick.
std::string state_block(uint32_t previous, uint32_t tick,
                        const std::vector<std::pair<int, int32_t>>& entries) {
    std::string block;
    // An entry takes 44 bytes: one for the ordinal, four for the tick and 39 for the state. The
    // length is stored XORed with the length of the block before, so previous is 0 for the first
    // block and 88 after a block of two entries.
    put32(&block, (uint32_t)(entries.size() * 44) ^ previous);
    put32(&block, tick);
    // Type 1 marks a block of states. With this byte the block header is 9 bytes long, which is
    // why the damaged cases cut a block open with substr(9).
    block.push_back(1);
    for (const auto& [ordinal, state_tick] : entries) {
        block.push_back((char)ordinal);
        put32(&block, (uint32_t)state_tick);
        std::string state(39, 0);
        state[0] = (char)state_tick;
        block += state;
    }
    return block;
}

// The length word is written as given, so a case can claim a length that its payload doesn't have.
// A truthful word still has to be XORed with the previous length by the caller.
std::string raw_block(uint32_t length_word, uint32_t tick, int type, const std::string& payload) {
    std::string block;
    put32(&block, length_word);
    put32(&block, tick);
    block.push_back((char)type);
    return block + payload;
}

// The numbers after the magic are the rider count, the race ticks, the laps and the start tick.
// The rider's model and textures, number and name follow, and an empty line ends the rider.
const char one_rider_header[] = "VT06 1 0 3 1700\ntesttrack\nzv250f(2017)|@gear.png|||\n7\n"
                                "Ann\n\n";

class DemoFiles : public TrackFolderTest {
  protected:
    TestIntSetting backups{"demo_backups", 0};
    void SetUp() override {
        // The base fixture comes first here and last in TearDown, so playback and recording are
        // stopped while it is still set up.
        TrackFolderTest::SetUp();
        time_trial_mode = 0;
        demo_explicit_path = NULL;
        memset(&race_state, 0, sizeof race_state);
        for (int32_t s = 0; s < RIDER_SLOTS; s++) {
            slot_bike[s] = NULL;
            // The slots are marked as played back but hold no bikes; a test that needs a bike
            // makes one itself.
            slot_kind[s] = SLOT_PLAYED_BACK;
            clear_rider_history(s);
        }
    }
    void TearDown() override {
        demo_close_playback();
        demo_stop_recording();
        demo_set_save_name(NULL);
        demo_explicit_path = NULL;
        time_trial_mode = 0;
        TrackFolderTest::TearDown();
    }
    std::string demo_file(const std::string& name) { return user + "demos/" + name; }
    // A recording of no riders whose magic line carries its number as the start tick.
    void record_numbered(int32_t n) {
        race_state.start_tick = n;
        demo_start_recording();
        ASSERT_TRUE(demo_is_recording());
        demo_stop_recording();
    }
    std::string start_tick_of(const std::string& name) {
        std::string file = read_file(demo_file(name));
        if (file == "<none>") return file;
        std::string magic = file.substr(0, file.find('\n'));
        return magic.substr(magic.rfind(' ') + 1);
    }
    // Opens a demo made of bytes, with rider 0 shown in slot 0.
    int open_bytes(const std::string& bytes) {
        write_file(user + "demos/test.vtdemo", bytes);
        demo_explicit_path = "@demos/test.vtdemo";
        int opened = demo_open_playback();
        // The file's first rider is tied to slot 0 after opening, because slot 0 is where
        // held_ticks looks for the states that were read.
        if (opened) demo_rider_slot[0] = 0;
        return opened;
    }
    // The ticks held in slot 0's history, oldest first.
    std::vector<int32_t> held_ticks() {
        std::vector<int32_t> ticks;
        // A negative tick marks an unused place. The places need not be in tick order, so the
        // ticks are sorted before they are compared.
        for (int32_t i = 0; i < HISTORY_LENGTH; i++)
            if (rider_history.ticks[0][i] >= 0) ticks.push_back(rider_history.ticks[0][i]);
        std::sort(ticks.begin(), ticks.end());
        return ticks;
    }
};

struct BackupCase {
    const char* name;
    int32_t backups;
    int32_t recordings;
    std::vector<std::pair<std::string, std::string>> files; // name -> start tick, "<none>"
};

TEST_F(DemoFiles, KeptRecordingsRotateByTheBackupCount) {
    const std::vector<BackupCase> cases = {
        {"three kept",
         3,
         4,
         {{"default.vtdemo", "4"},
          {"default00.vtdemo", "3"},
          {"default01.vtdemo", "2"},
          {"default02.vtdemo", "1"},
          {"default03.vtdemo", "<none>"}}},
        {"none kept", 0, 3, {{"default.vtdemo", "3"}, {"default00.vtdemo", "<none>"}}},
        {"over a hundred counts as a hundred",
         150,
         102,
         {{"default.vtdemo", "102"},
          {"default00.vtdemo", "101"},
          {"default99.vtdemo", "2"},
          {"default100.vtdemo", "<none>"}}},
    };
    for (const BackupCase& c : cases) {
        // The whole folder goes before each case, or files kept under a larger count would still
        // be there under a smaller one.
        std::filesystem::remove_all(user + "demos");
        backups.value = c.backups;
        for (int32_t n = 1; n <= c.recordings; n++) record_numbered(n);
        for (const auto& [name, tick] : c.files) EXPECT_EQ(start_tick_of(name), tick) << c.name;
        // The file written during recording has to be gone under its temporary name once the
        // recording stops.
        EXPECT_EQ(read_file(demo_file("default.vtdemo.new")), "<none>") << c.name;
    }
}

TEST_F(DemoFiles, RecordingReplacesTheOldDemoOnlyWhenItStops) {
    backups.value = 0;
    record_numbered(1);
    race_state.start_tick = 2;
    demo_start_recording();
    // While recording, the old demo is whole; the new one is written beside it.
    EXPECT_EQ(start_tick_of("default.vtdemo"), "1");
    EXPECT_NE(read_file(demo_file("default.vtdemo.new")), "<none>");
    demo_stop_recording();
    EXPECT_EQ(start_tick_of("default.vtdemo"), "2");
}

TEST_F(DemoFiles, SaveAsNameTakesTheRecording) {
    backups.value = 0;
    record_numbered(1);
    race_state.start_tick = 5;
    demo_start_recording();
    // A name that climbs out of the folder or starts at the root is refused with 0, and a good
    // name can still be set afterwards. It is given while the recording runs and takes effect when
    // it stops.
    EXPECT_EQ(demo_set_save_name("../../escape.vtdemo"), 0);
    EXPECT_EQ(demo_set_save_name("/etc/x.vtdemo"), 0);
    EXPECT_EQ(demo_set_save_name("mine.vtdemo"), 1);
    demo_stop_recording();
    EXPECT_EQ(start_tick_of("mine.vtdemo"), "5");
    EXPECT_EQ(start_tick_of("default.vtdemo"), "1");
    // The name is used once.
    record_numbered(6);
    EXPECT_EQ(start_tick_of("default.vtdemo"), "6");
    EXPECT_EQ(start_tick_of("mine.vtdemo"), "5");
}

TEST_F(DemoFiles, TimeTrialRecordsTheLapFileOfTheTrack) {
    time_trial_mode = 1;
    backups.value = 3;
    race_state.start_tick = 9;
    demo_start_recording();
    demo_stop_recording();
    std::string lap = read_file(user + "testtrack/lastlap.vtdemo");
    // The lap file goes into the track's folder and its magic line ends in the start tick 9.
    // Though three backups are set, nothing may appear among the ordinary demos.
    EXPECT_EQ(lap.substr(0, lap.find('\n')), "VT06 0 0 0 9");
    EXPECT_EQ(read_file(demo_file("default.vtdemo")), "<none>");
}

struct BadHeader {
    const char* name;
    std::string bytes;
};

TEST_F(DemoFiles, MalformedHeadersFailToOpenAndLeaveNothing) {
    const std::string long_line(1100, 'x');
    const std::vector<BadHeader> cases = {
        {"empty file", ""},
        {"not a demo", "PK\x03\x04 zip"},
        {"version 7", "VT07 1 0 3 0\ntesttrack\n"},
        {"version 3", "VT03 1 0 3 0\ntesttrack\n"},
        {"two numbers", "VT06 1\ntesttrack\n"},
        {"rider count past the slots", "VT06 161 0 3 0\ntesttrack\n"},
        {"negative rider count", "VT06 -1 0 3 0\ntesttrack\n"},
        {"track line without end", "VT06 0 0 3 0\ntesttrack"},
        {"rider missing", "VT06 2 0 3 0\ntesttrack\na||||\n7\nAnn\n\n"},
        {"no empty line after the last rider", "VT06 1 0 3 0\ntesttrack\na||||\n7\nAnn\n"},
        {"name line missing", "VT06 1 0 3 0\ntesttrack\na||||\n7\n"},
        {"line too long", "VT06 1 0 3 0\ntesttrack\n" + long_line + "\n7\nAnn\n\n"},
        {"version 5 number line missing", "VT05 1 0\ntesttrack\na||||\n"},
    };
    // The cases share one process, so a failed open must leave no version, track name, rider or
    // count behind; otherwise the next case could see what the last one had read.
    for (const BadHeader& c : cases) {
        EXPECT_EQ(open_bytes(c.bytes), 0) << c.name;
        EXPECT_EQ(demo_playback_version(), 0) << c.name;
        EXPECT_EQ(demo_track_name, nullptr) << c.name;
        EXPECT_EQ(demo_riders[0].model_name, nullptr) << c.name;
        EXPECT_EQ(playback_rider_count, 0) << c.name;
    }
    demo_explicit_path = "@demos/absent.vtdemo";
    EXPECT_EQ(demo_open_playback(), 0);
}

TEST_F(DemoFiles, HeaderNamesAreConfinedAndCut) {
    std::string header = "VT06 2 3840 5 1700\ntesttrack\n"
                         "zv250f(2017)|@gear.png|../../etc/passwd|/abs.png|@helmet.png|junk\n"
                         "12345\nAnn\nextra line\n\n"
                         "only-model\n\nBob\n\n";
    // The rider line gives the model and then the rider, bike, wheel and helmet textures; a sixth
    // part is ignored. The two paths leading outside become null without spoiling the names around
    // them, and a further line before the empty one is read past.
    ASSERT_EQ(open_bytes(header), 1);
    EXPECT_STREQ(demo_track_name, "testtrack");
    EXPECT_EQ(playback_rider_count, 2);
    EXPECT_EQ(race_state.race_ticks, 3840);
    EXPECT_EQ(race_state.laps, 5);
    EXPECT_EQ(race_state.start_tick, 1700);
    const RiderDescription& a = demo_riders[0];
    EXPECT_STREQ(a.model_name, "zv250f(2017)");
    EXPECT_STREQ(a.rider_texture, "@gear.png");
    EXPECT_EQ(a.bike_texture, nullptr);
    EXPECT_EQ(a.wheel_texture, nullptr);
    EXPECT_STREQ(a.helmet_texture, "@helmet.png");
    // The number 12345 is cut to its first three characters. An empty number line, as the second
    // rider has, gives an empty string and not null.
    EXPECT_STREQ(a.number, "123");
    EXPECT_STREQ(a.name, "Ann");
    const RiderDescription& b = demo_riders[1];
    EXPECT_STREQ(b.model_name, "only-model");
    EXPECT_EQ(b.rider_texture, nullptr);
    EXPECT_STREQ(b.number, "");
    EXPECT_STREQ(b.name, "Bob");
}

TEST_F(DemoFiles, OldMagicLineWithoutStartTickStartsAt14Seconds) {
    race_state.laps = 10;
    ASSERT_EQ(open_bytes("VT05 1 0\ntesttrack\nzv250f(2017)||||\n7\n"), 1);
    EXPECT_EQ(demo_playback_version(), 5);
    // 14 seconds at 128 ticks a second are 1792 ticks.
    EXPECT_EQ(race_state.start_tick, 1792);
    EXPECT_EQ(race_state.laps, 10); // the line gives none: the restart's own stays
}

TEST_F(DemoFiles, BlocksFillTheHistoryHalfASecondAhead) {
    std::string file = one_rider_header;
    uint32_t previous = 0;
    for (int32_t t = 16; t <= 320; t += 16) {
        file += state_block(previous, (uint32_t)t, {{0, t - 8}, {0, t}});
        // The two entries of 44 bytes make 88, the value the next block's length word is XORed
        // with.
        previous = 88;
    }
    ASSERT_EQ(open_bytes(file), 1);
    demo_read_blocks();
    // The first block sets the clock; reading stops once 64 ticks ahead.
    EXPECT_EQ(race_state.current_tick, 16);
    std::vector<int32_t> ticks = held_ticks();
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.front(), 8);
    // The clock stands at 16, so 64 ticks ahead is 80. The block at 80 is not past that and
    // reading goes on; the one at 96 is, and reading stops after it.
    EXPECT_EQ(ticks.back(), 96);
    // With the clock past the last block, the limit no longer holds reading back and the rest of
    // the file comes in, up to 320.
    race_state.current_tick = 400;
    demo_read_blocks();
    EXPECT_EQ(held_ticks().back(), 320);
}

TEST_F(DemoFiles, TimeTrialGhostIsShiftedToTheCurrentTick) {
    std::string file = std::string(one_rider_header) + state_block(0, 1000, {{0, 996}, {0, 1000}});
    time_trial_mode = 1;
    write_file(user + "testtrack/fastlap.vtdemo", file);
    race_state.current_tick = 40000;
    ASSERT_EQ(demo_open_playback(), 1);
    demo_rider_slot[0] = 0;
    demo_read_blocks();
    // A ghost must not set the clock as an ordinary demo does. Its first block, at 1000, is laid
    // on the current tick 40000 instead, a shift of 39000 that also turns 996 into 39996.
    EXPECT_EQ(race_state.current_tick, 40000);
    EXPECT_EQ(held_ticks(), (std::vector<int32_t>{39996, 40000}));
}

TEST_F(DemoFiles, TextBlocksPrintTheirStartAndOtherBlocksAreSkipped) {
    std::string text(2000, 'a');
    text[0] = 'H';
    std::string file = one_rider_header;
    file += raw_block(2000, 16, 2, text);
    // A skipped block still counts in the chain of lengths: this one is XORed with the text's
    // 2000, and the state block after it with 5. Were the skipped length forgotten, the state at
    // 32 could not be read.
    file += raw_block(2000 ^ 5, 20, 9, "12345");
    file += state_block(5, 32, {{0, 32}});
    ASSERT_EQ(open_bytes(file), 1);
    demo_read_blocks();
    EXPECT_EQ(held_ticks(), (std::vector<int32_t>{32}));
    bool printed = false;
    // The console lines form a ring, so the index wraps at CONSOLE_LINES. Nine characters are
    // compared, enough to know the text by its start.
    for (int32_t k = console_mark; k != console_ring.next_line; k = (k + 1) % CONSOLE_LINES)
        printed = printed || strncmp(console_ring.lines[k], "Haaaaaaaa", 9) == 0;
    EXPECT_TRUE(printed);
}

struct DamagedCase {
    const char* name;
    std::string blocks; // after the header
    // The ticks that must be in the history at the end, neither fewer nor more: states from before
    // the damage stay.
    std::vector<int32_t> held;
    const char* message; // on the console, or NULL
};

TEST_F(DemoFiles, DamagedAndTruncatedBlocksStopTheReadingCleanly) {
    const std::string good = state_block(0, 16, {{0, 12}, {0, 16}});
    const std::string second = state_block(88, 32, {{0, 32}});
    // Damage to one entry or block need not end the reading. Ordinals 200 and 1 have no slot here
    // and are dropped while tick 32 of the same block is kept. A length of 45 is no multiple of
    // 44, so that block is passed over, and the next one, XORed with 45, is still read.
    const std::vector<DamagedCase> cases = {
        {"cut inside a block header", good + second.substr(0, 5), {12, 16}, NULL},
        {"cut inside an entry", good + second.substr(0, 20), {12, 16}, NULL},
        {"cut inside a skipped block", good + raw_block(88 ^ 500, 20, 7, "abc"), {12, 16}, NULL},
        {"length past 4 GiB", good + raw_block(88 ^ 0xfffffff0u, 20, 1, ""), {12, 16}, "damaged"},
        {"block tick out of range",
         good + state_block(88, 0x7fffffff, {{0, 40}}),
         {12, 16},
         "damaged"},
        {"ordinal of no rider",
         good + state_block(88, 32, {{200, 30}, {1, 31}, {0, 32}}),
         {12, 16, 32},
         "add_state_to_history: slot out of range"},
        // A damaged length word that is still whole entries: nothing of the block is taken as
        // states while its end is missing, and one past any recorded block is damage.
        {"whole entries past the end",
         good + raw_block(88 ^ (44 * 3), 20, 1, state_block(0, 0, {{0, 40}, {0, 44}}).substr(9)),
         {12, 16},
         NULL},
        {"state block longer than any recorded",
         good + raw_block(88 ^ (44 * 30000), 20, 1, state_block(0, 0, {{0, 40}}).substr(9)),
         {12, 16},
         "damaged (a state block longer than any recorded near tick 20)"},
        {"length not whole entries",
         good + raw_block(88 ^ 45, 20, 1, std::string(45, 0)) + state_block(45, 32, {{0, 32}}),
         {12, 16, 32},
         NULL},
    };
    for (const DamagedCase& c : cases) {
        // Messages are looked for from this mark on, so one printed by an earlier case can't
        // satisfy this one.
        int32_t mark = console_ring.next_line;
        clear_rider_history(0);
        race_state.current_tick = 0;
        ASSERT_EQ(open_bytes(one_rider_header + c.blocks), 1) << c.name;
        demo_read_blocks();
        // The clock is moved far past the blocks, so the limit on reading ahead can't be what
        // keeps a state out. The further call checks that reading again after the stop adds
        // nothing.
        race_state.current_tick = 1000;
        demo_read_blocks();
        demo_read_blocks();
        EXPECT_EQ(held_ticks(), c.held) << c.name;
        if (c.message) {
            EXPECT_TRUE(console_has_since(mark, c.message)) << c.name;
        }
        demo_close_playback();
    }
}

TEST_F(DemoFiles, CutBlockIsReadWhenTheFileHasGrown) {
    const std::string first = state_block(0, 16, {{0, 16}});
    const std::string second = state_block(44, 32, {{0, 28}, {0, 32}});
    // The second block is 97 bytes long, and 30 of them hold its 9-byte header and 21 bytes of the
    // first entry. Nothing of it may be taken yet, and the reader has to come back to the block's
    // beginning later.
    ASSERT_EQ(open_bytes(one_rider_header + first + second.substr(0, 30)), 1);
    demo_read_blocks();
    EXPECT_EQ(held_ticks(), (std::vector<int32_t>{16}));
    // The rest of the block arrives (the file is still being written).
    FILE* f = fopen((user + "demos/test.vtdemo").c_str(), "ab");
    ASSERT_NE(f, nullptr);
    // The remaining 67 bytes are appended while the demo stays open, so the next read has to go on
    // in the same playback.
    fwrite(second.data() + 30, 1, second.size() - 30, f);
    fclose(f);
    demo_read_blocks();
    EXPECT_EQ(held_ticks(), (std::vector<int32_t>{16, 28, 32}));
}

TEST_F(DemoFiles, OldDemosDealOneRecordPerRiderAndTick) {
    // Two riders in the file, one played-back slot with a bike: the second rider's records are
    // read past.
    std::string file = "VT05 2 0 3 0\ntesttrack\nzv250f(2017)||||\n7\nzv250f(2017)||||\n8\n";
    for (int32_t t = 0; t < 20; t++)
        for (int32_t r = 0; r < 2; r++) {
            std::string state(39, 0);
            // Version 5 has no blocks, just 39-byte states, one rider after the other for each
            // tick. The first byte is even for the first rider and odd for the second, so it shows
            // whose record was taken: tick 5 must hold 10, not 11.
            state[0] = (char)(t * 2 + r);
            file += state;
        }
    // The physics world has to exist before the bike is made, and is freed after it at the end.
    make_physics_world();
    slot_bike[3] = bike_create("zv250f(2017)", 3, "7", NULL, NULL, NULL, NULL);
    slot_kind[3] = SLOT_PLAYED_BACK;
    ASSERT_EQ(open_bytes(file), 1);
    race_state.current_tick = 0;
    demo_read_blocks();
    std::vector<int32_t> ticks;
    for (int32_t i = 0; i < HISTORY_LENGTH; i++) {
        int32_t t = rider_history.ticks[3][i];
        if (t < 0) continue;
        ticks.push_back(t);
        EXPECT_EQ(rider_history.states[3][i].bytes[0], t * 2) << t;
    }
    std::sort(ticks.begin(), ticks.end());
    // Twenty ticks are in the file, but with the clock at 0 one call reads up to tick 8 and leaves
    // the rest for later.
    EXPECT_EQ(ticks, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    bike_free(slot_bike[3]);
    // The slot is cleared along with the bike, so that no pointer to the freed bike stays behind
    // in the shared table.
    slot_bike[3] = NULL;
    free_physics_world();
}

} // namespace
