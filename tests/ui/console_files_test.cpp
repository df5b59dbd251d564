// The console commands that read and write files: the file listing, the setup files, the
// track info and the file upload from the outgoing folder.
#include <sys/stat.h>

#include <algorithm>

#include "console_test_support.h"

namespace {

using ConsoleFiles = ConsoleFilesTest;

// Runs listfiles with a suffix, with no argument and as part of a longer word. The return value 1
// means the line was taken as a command, which the blank after the slash in the first call doesn't
// prevent.
TEST_F(ConsoleFiles, ListFilesShowsEntriesEndingInTheArgumentInAnyCase) {
    write_file_text(base + "/game/a.png", "x");
    write_file_text(base + "/game/b.PNG", "x");
    write_file_text(base + "/game/c.txt", "x");
    EXPECT_EQ(run_console_line("/ listfiles .png"), 1);
    std::vector<std::string> lines = printed_lines();
    ASSERT_EQ(lines.size(), 2u) << printed_text();
    // Sorting makes the check independent of the order in which the files are listed; rfind with
    // position 0 then tests that each line starts with the file name.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines[0].rfind("a.png -> ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("b.PNG -> ", 0), 0u) << lines[1];
    mark_console();
    EXPECT_EQ(run_console_line("/listfiles"), 1);
    EXPECT_EQ(printed_lines().size(), 3u) << printed_text();
    mark_console();
    // The command word has to match as a whole: one extra letter and the line isn't taken, so the
    // result is 0.
    EXPECT_EQ(run_console_line("/listfilesx"), 0);
}

TEST_F(ConsoleFiles, WrittenSetupReadsBack) {
    bike_setup_reset();
    bike_setup.stability.value = 37;
    // The blanks around the name are dropped, or the file wouldn't be found as setups/mine below.
    EXPECT_EQ(run_console_line("/writesetup  mine "), 1);
    EXPECT_EQ(printed_text(), "Setup written");
    std::string text = read_file_text(user + "setups/mine");
    EXPECT_NE(text.find("stability=37"), std::string::npos) << text;
    // Another value goes into memory, so the 37 checked at the end can only have come from the
    // file.
    bike_setup.stability.value = 5;
    mark_console();
    EXPECT_EQ(run_console_line("/readsetup mine"), 1);
    EXPECT_EQ(printed_text(), "Setup updated");
    EXPECT_EQ(bike_setup.stability.value, 37);
}

TEST_F(ConsoleFiles, ReadSetupTakesKeyLinesWithCarriageReturns) {
    bike_setup_reset();
    std::filesystem::create_directories(user + "setups");
    // The line without an equals sign is skipped rather than ending the read, and the carriage
    // return after 42 doesn't spoil the number.
    write_file_text(user + "setups/dos", "no equals here\r\nstability=42\r\n");
    EXPECT_EQ(run_console_line("/readsetup dos"), 1);
    EXPECT_EQ(bike_setup.stability.value, 42);
}

TEST_F(ConsoleFiles, MissingSetupIsReported) {
    EXPECT_EQ(run_console_line("/readsetup nothing"), 1);
    EXPECT_EQ(printed_text(), "Error reading setup");
}

TEST_F(ConsoleFiles, SetupNamesStayInTheSetupsFolder) {
    std::filesystem::create_directories(user + "setups");
    // This file sits one level above setups, where both "../victim" and "sub/../../victim" lead:
    // sub/.. is setups again, and the second .. leaves it.
    write_file_text(user + "victim", "kept");
    write_file_text(user + "setups/inner", "stability=11\n");
    bike_setup_reset();
    const char* refused[] = {"../victim", "../../x", "a\\b", "sub/../../victim", ""};
    for (const char* name : refused) {
        mark_console();
        EXPECT_EQ(run_console_line(("/writesetup " + std::string(name)).c_str()), 1);
        // printed_text joins lines with "|", so each refusal is two messages: the name is rejected
        // first, then the command reports its own failure.
        EXPECT_EQ(printed_text(), "Bad setup name|Can't write setup") << name;
        mark_console();
        EXPECT_EQ(run_console_line(("/readsetup " + std::string(name)).c_str()), 1);
        EXPECT_EQ(printed_text(), "Bad setup name|Error reading setup") << name;
    }
    EXPECT_EQ(read_file_text(user + "victim"), "kept");
    EXPECT_FALSE(std::filesystem::exists(base + "/x"));
    // A name inside the folder, sub-folders included, still works.
    mark_console();
    EXPECT_EQ(run_console_line("/readsetup inner"), 1);
    EXPECT_EQ(printed_text(), "Setup updated");
    EXPECT_EQ(bike_setup.stability.value, 11);
}

TEST_F(ConsoleFiles, TrackInfoNamesTheLoadedTrack) {
    // The track globals outlive this test, so their values are kept here and put back at the end.
    // The checks between are all EXPECTs, which let the test run on to the restore after a
    // failure.
    const char* saved_folder = track_folder;
    const char* saved_name = track_display_name;
    track_folder = NULL;
    // With no track loaded the command is still taken but prints nothing, which is why the next
    // call needs no new mark.
    EXPECT_EQ(run_console_line("/savetrackinfo"), 1);
    EXPECT_EQ(printed_text(), "");
    track_folder = "hills";
    track_display_name = "Rolling Hills";
    first_lap_entry_count = 12;
    normal_lap_entry_count = 9;
    starting_spot_count = 30;
    // The bytes run from 0 to 19 * 13 = 247, so none wraps. They are written as two lowercase hex
    // digits each: 0, 13 and 26 become 00, 0d and 1a, and the last is f7.
    for (int i = 0; i < 20; i++) track_hash[i] = (uint8_t)(i * 13);
    EXPECT_EQ(run_console_line("/savetrackinfo"), 1);
    EXPECT_EQ(printed_text(), "Track info saved to hills.trackinfo");
    EXPECT_EQ(read_file_text(user + "hills.trackinfo"),
              "dir=hills\nlongname=Rolling Hills\nfirstlap=12\nnormallap=9\ngatecount=30\n"
              "hash=000d1a2734414e5b6875828f9ca9b6c3d0ddeaf7\n");
    EXPECT_FALSE(std::filesystem::exists(user + "hills.trackinfo.new"));
    track_folder = saved_folder;
    track_display_name = saved_name;
    first_lap_entry_count = normal_lap_entry_count = starting_spot_count = 0;
}

TEST_F(ConsoleFiles, SendFileRefusesNamesOutsideTheOutgoingFolder) {
    // The last entry shows that the argument is the whole rest of the line: its blank counts as a
    // forbidden character instead of ending the name.
    const char* refused[] = {"/sendfile ../config", "/sendfile a/b", "/sendfile a\\b",
                             "/sendfile two words"};
    for (const char* line : refused) {
        mark_console();
        EXPECT_EQ(run_console_line(line), 1);
        EXPECT_EQ(printed_text(), "Filename may only contain alphanumeric characters, '_' or '.'")
            << line;
    }
    // Only permitted letters, so the length alone causes the refusal: 10 characters of command and
    // 1014 of name make a line of 1024.
    std::string long_line = "/sendfile " + std::string(1014, 'f');
    mark_console();
    run_console_line(long_line.c_str());
    EXPECT_EQ(printed_text(), "Filename too long");
    mark_console();
    run_console_line("/sendfile absent.txt");
    EXPECT_EQ(printed_text(), "Can't open file");
    EXPECT_EQ(net_upload_open(), 0);
}

TEST_F(ConsoleFiles, SendFileAsksTheServerAndStopsAnEarlierUpload) {
    std::filesystem::create_directories(user + "outgoing");
    write_file_text(user + "outgoing/lap_1.txt", "data");
    // The offline attempt queues no message, yet its upload stays open. Nothing closes it before
    // the second call, which therefore reports stopping a previous transfer.
    EXPECT_EQ(run_console_line("/sendfile lap_1.txt"), 1);
    EXPECT_EQ(printed_text(), "Not connected to server");
    EXPECT_TRUE(queued_messages.empty());
    test_server_online = 1;
    mark_console();
    EXPECT_EQ(run_console_line("/ sendfile   lap_1.txt"), 1);
    EXPECT_EQ(printed_text(), "Stopping previous transfer|Sending file");
    // An ASSERT, because the lines below index the first element and must not run on an empty
    // queue.
    ASSERT_EQ(queued_messages.size(), 1u);
    EXPECT_EQ(queued_messages[0].subtype, 24);
    EXPECT_EQ(queued_messages[0].payload, "sendfile");
    EXPECT_EQ(net_upload_open(), 1);
}

} // namespace
