// The settings file: lines in, settings out; the write and read round trip; a failing write
// that must leave the old file.
#include <math.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <vector>

#include "ui_test_support.h"

namespace {

// What write_settings prints, key by key.
std::map<std::string, std::string> written_settings(const std::string& folder) {
    // The real writer prints into a scratch file, so tests compare settings in the exact text form
    // a saved file gives them.
    std::string path = folder + "written.txt";
    FileStream* stream = stream_open(path.c_str(), "wb");
    EXPECT_NE(stream, nullptr);
    EXPECT_EQ(write_settings(stream), 1);
    EXPECT_EQ(stream_close(stream), 1);
    std::string text = read_file_text(path);
    unlink(path.c_str());
    std::map<std::string, std::string> settings;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        // The first '=' splits the line, so a value may itself hold one. "throttle_key=(k)x" gives
        // the key "throttle_key" and the value "(k)x"; a key printed twice would keep its later
        // value.
        size_t equals = line.find('=');
        settings[line.substr(0, equals)] = line.substr(equals + 1);
        at = end + 1;
    }
    return settings;
}

// The inherited SetUp gives each test an empty user folder and resets the settings, so a value
// that differs from the default comes from the text the test wrote.
class SettingsFileTest : public UserFolderTest {
  protected:
    // The value written for key after reading text as "@config".
    std::string after_reading(const std::string& text, const std::string& key) {
        write_file_text(config_path(), text);
        read_config();
        auto settings = written_settings(user);
        auto found = settings.find(key);
        // The marker tells a key that was not printed from one printed with an empty value, which
        // is what an unused server_name_hist03 gives.
        return found == settings.end() ? "<no line>" : found->second;
    }
};

// One row of the table. text is the whole file, possibly empty or several lines long, and key is
// the setting looked up afterwards; it may differ from the key in text, as when use_fbo decides
// render_texture.
struct LineCase {
    const char* name;
    std::string text;
    const char* key;
    std::string expected;
};

// googletest finds this overload by argument type and prints the row's name when a case fails,
// instead of the bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

std::string repeat(char c, size_t n) {
    return std::string(n, c);
}

// A refused value shows as the default: fov=nan gives 110, xres=0 gives 640. A clamped one shows
// as the nearest limit: fov=500 gives 170, message_lines=5000 gives 1000. Number settings are
// printed with six decimals, integers with none. In the over-long row the key and '=' take 19
// characters and the filler 1004, so "fov=30" begins right after character 1023; fov staying at
// 110 shows that the rest of the line was dropped too.
const std::vector<LineCase> line_cases = {
    {"NumberClampedHigh", "fov=500\n", "fov", "170.000000"},
    {"NumberClampedLow", "fov=-3\n", "fov", "10.000000"},
    {"NumberNotANumber", "fov=wide\n", "fov", "110.000000"},
    {"NumberNaNRefused", "fov=nan\n", "fov", "110.000000"},
    {"NumberInfinityRefused", "fov=inf\n", "fov", "110.000000"},
    {"NumberNegativeInfinityRefused", "volume=-inf\n", "volume", "10.000000"},
    {"NumberOverflowRefused", "laps=1e40\n", "laps", "5.000000"},
    {"NumberTaken", "minutes=12.5\n", "minutes", "12.500000"},
    {"CarriageReturnLineFeed", "fov=90\r\n", "fov", "90.000000"},
    {"SpaceBeforeEqualsIsAnotherKey", "fov =90\n", "fov", "110.000000"},
    {"ChoiceByExactText", "skill=Expert\n", "skill", "Expert"},
    {"ChoiceLowerCaseRefused", "skill=expert\n", "skill", "Novice"},
    {"MapScaleClampedHigh", "map_scale=20\n", "map_scale", "8.000000"},
    {"MapScaleClampedLow", "map_scale=0\n", "map_scale", "0.125000"},
    {"MapScaleNaNRefused", "map_scale=nan\n", "map_scale", "1.000000"},
    {"IntegerTaken", "demo_backups=3\n", "demo_backups", "3"},
    {"IntegerNotANumber", "draw_ping=off\n", "draw_ping", "1"},
    {"MessageLinesTaken", "message_lines=12\n", "message_lines", "12"},
    {"MessageLinesBeyondRing", "message_lines=5000\n", "message_lines", "1000"},
    {"MessageLinesNegative", "message_lines=-4\n", "message_lines", "0"},
    {"WindowWidthTaken", "xres=1024\n", "xres", "1024"},
    {"WindowWidthZero", "xres=0\n", "xres", "640"},
    {"WindowWidthHuge", "xres=100000\n", "xres", "640"},
    {"WindowHeightNegative", "yres=-5\n", "yres", "480"},
    {"TrackIsTheStartTrack", "track=hillside\n", "track", "hillside"},
    {"GateByNumber", "slot05=Robot (2 stroke)\n", "slot05", "Robot (2 stroke)"},
    {"GateKeyNeedsTwoDigits", "slot5=Robot\n", "slot05", "Empty"},
    {"GateDefaultHuman", "", "slot19", "Human"},
    {"GateDefaultRobot", "", "slot22", "Robot"},
    {"VideoMode", "video_mode=Windowed\n", "video_mode", "Windowed"},
    {"OldFramebufferChoiceOff", "use_fbo=No\n", "render_texture", "Hardware/Copy"},
    {"OldFramebufferChoiceOn", "use_fbo=Yes\n", "render_texture", "Hardware/Direct"},
    {"IgnoredKey", "ground_texture_distance=3\n", "ground_detail", "70.000000"},
    {"GraphicsDefaults", "", "render_texture", "Software"},
    {"GraphicsDefaultDim", "", "ground_texture_dim", "64x64"},
    {"GraphicsDefaultCompress", "", "texture_compress", "No"},
    {"ServerNameCut", "server_name=" + repeat('s', 200) + "\n", "server_name", repeat('s', 127)},
    {"HistoryEntryOf127Whole", "server_name_hist03=" + repeat('h', 127) + "\n",
     "server_name_hist03", repeat('h', 127)},
    {"HistoryEntryOf128Skipped", "server_name_hist03=" + repeat('h', 128) + "\n",
     "server_name_hist03", ""},
    {"HistoryEmptyByDefault", "", "server_name_hist15", ""},
    // The tail past the reader's 1023 characters would read as a line of its own.
    {"OverLongLineSkippedWhole", "server_name_hist00=" + repeat('a', 1023 - 19) + "fov=30\n", "fov",
     "110.000000"},
    {"LineAfterOverLongOneRead", "server_name_hist00=" + repeat('a', 2000) + "\nfov=30\n", "fov",
     "30.000000"},
    {"LineOfExactlyTheBufferRead", "server_name=" + repeat('b', 1023 - 12) + "\r\nfov=40\n", "fov",
     "40.000000"},
    {"LineWithoutEquals", "fov\nfov=50\n", "fov", "50.000000"},
    {"BindingAxis", "throttle_key=(-1,1)Joystick1.axis[0]\n", "throttle_key",
     "(-1.000000,1.000000)Joystick1.axis[0]"},
    {"BindingKeyWithPrefix", "throttle_key=(k)a\n", "throttle_key", "(k)a"},
    {"BindingKeyBare", "throttle_key=a\n", "throttle_key", "(k)a"},
    {"BindingOpenBracketOnly", "throttle_key=(abc\n", "throttle_key", "(k)(abc"},
    {"BindingLeadingSpace", "left_key=  q\n", "left_key", "(k)q"},
    {"BindingAxisWithoutWidthRefused", "throttle_key=(0.5,0.5)Joystick1.axis[0]\n", "throttle_key",
     "(k)x"},
    {"BindingAxisNaNRefused", "throttle_key=(nan,1)Joystick1.axis[0]\n", "throttle_key", "(k)x"},
    {"BindingAxisInfinityRefused", "throttle_key=(0,inf)Joystick1.axis[0]\n", "throttle_key",
     "(k)x"},
    {"BindingDefault", "", "rewind_key", "(k)\\"},
};

// Joins the folder fixture with googletest's parameter interface, so every row of the table runs
// as a test of its own with a fresh folder and default settings.
class SettingsLines : public SettingsFileTest, public ::testing::WithParamInterface<LineCase> {
  protected:
    void SetUp() override { SettingsFileTest::SetUp(); }
    void TearDown() override { SettingsFileTest::TearDown(); }
};

TEST_P(SettingsLines, ReadThenWritten) {
    const LineCase& c = GetParam();
    EXPECT_EQ(after_reading(c.text, c.key), c.expected);
}

// The row's name becomes the last part of the test name, so it must be unique in the table and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsLines, ::testing::ValuesIn(line_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFileTest, MissingFileLeavesDefaults) {
    // Comparing the whole map catches a change to any printed setting, not just to one chosen key.
    auto before = written_settings(user);
    read_config();
    EXPECT_EQ(written_settings(user), before);
}

TEST_F(SettingsFileTest, AxisBindingFillsTheRecord) {
    write_file_text(config_path(), "throttle_key=(-1.000000,1.000000)Joystick1.axis[0]\n");
    read_config();
    const ControlBinding& b = control_bindings[BIND_THROTTLE];
    // The binding starts as the key "x"; taking an axis has to clear that name, so that only one
    // of the two names is set.
    EXPECT_EQ(b.key_name, nullptr);
    ASSERT_NE(b.axis_name, nullptr);
    EXPECT_STREQ(b.axis_name, "Joystick1.axis[0]");
    EXPECT_EQ(b.axis_min, -1.0f);
    EXPECT_EQ(b.axis_max, 1.0f);
}

TEST_F(SettingsFileTest, KeyWithAndWithoutPrefixBindTheSameName) {
    ControlBinding a = {}, b = {};
    EXPECT_EQ(parse_binding(&a, "(k)right ctrl"), 1);
    EXPECT_EQ(parse_binding(&b, "right ctrl"), 1);
    // EXPECT_EQ on two char pointers compares addresses, not text, so equal spelling alone would
    // not pass.
    EXPECT_EQ(a.key_name, b.key_name); // interned: one copy
    EXPECT_EQ(a.axis_name, nullptr);
}

TEST_F(SettingsFileTest, RefusedAxisKeepsTheBindingAsItWas) {
    ControlBinding b = {};
    parse_binding(&b, "(0.2,0.8)Joystick1.axis[1]");
    // A range from 0.3 to 0.3 has no width. The refusal must come before anything is stored, or
    // the record would mix the new axis with the old range.
    EXPECT_EQ(parse_binding(&b, "(0.3,0.3)Joystick1.axis[2]"), 0);
    EXPECT_STREQ(b.axis_name, "Joystick1.axis[1]");
    EXPECT_EQ(b.axis_min, 0.2f);
    EXPECT_EQ(b.axis_max, 0.8f);
}

TEST_F(SettingsFileTest, OutOfRangeWindowSizeSaysSo) {
    write_file_text(config_path(), "xres=0\n");
    read_config();
    // next_line is the slot after the newest message. Adding CONSOLE_LINES before the remainder
    // keeps the index in range when next_line is 0: it gives the last slot instead of -1.
    int32_t last = (console_ring.next_line + CONSOLE_LINES - 1) % CONSOLE_LINES;
    EXPECT_NE(strstr(console_ring.lines[last], "xres"), nullptr) << console_ring.lines[last];
    EXPECT_EQ(command_line_options.window_width, 640);
}

// Every kind of setting away from its default.
void change_every_kind() {
    // Each value here must be one the reader takes unchanged. A clamped or refused one would come
    // back different and fail the round trip.
    command_line_options.window_width = 800;
    command_line_options.window_height = 600;
    command_line_options.draw_fps = 1;
    spy_setting = 1;
    set_setting_text("track", "hillside");
    record_demo_choice.selected = 1;
    robot_skill_choice.selected = 2;
    minutes_number.value = 7;
    laps_number.value = 12;
    gate_choices[0].selected = 4;
    gate_choices[19].selected = 0;
    ghost_fade_number.value = 33;
    time_trial_abort_choice.selected = 0;
    video_mode_choice.selected = 1;
    set_setting_text("server_name", "race.example:19800");
    snprintf(server_history[0], sizeof server_history[0], "race.example:19800");
    // 127 characters is the longest history entry the reader keeps; the table shows that one of
    // 128 is skipped.
    snprintf(server_history[7], sizeof server_history[7], "%s", repeat('z', 127).c_str());
    apply_graphics_preset(2);
    // This is 0.15625, exact in binary and within six decimals, so printing and reading it back
    // lose nothing.
    first_person_height_number.value = 0.03125 * 5;
    playback_mode_choice.selected = 1;
    billboard_optimize_lookahead = 3;
    message_lines = 9;
    demo_backups = 2;
    map_scale = 2.5f;
    parse_binding(&control_bindings[BIND_LEFT], "(0.062500,0.937500)Joystick1.axis[0]");
    parse_binding(&control_bindings[BIND_SCREENSHOT], "(k)f12");
}

TEST_F(SettingsFileTest, WriteThenReadGivesEverySettingBack) {
    change_every_kind();
    auto changed = written_settings(user);
    write_config();
    EXPECT_EQ(read_file_text(user + "config.new"), "<none>");
    reset_menus_for_test();
    message_lines = 5;
    // Guards the comparison below: if the reset had changed nothing, the test would pass even with
    // a read_config that did nothing.
    ASSERT_NE(written_settings(user), changed);
    read_config();
    EXPECT_EQ(written_settings(user), changed);
    // The map comparison only shows that both writes agree; these two lines pin actual values.
    // "Shaders/Direct" comes from graphics preset 2.
    EXPECT_EQ(changed["left_key"], "(0.062500,0.937500)Joystick1.axis[0]");
    EXPECT_EQ(changed["render_texture"], "Shaders/Direct");
    message_lines = 5;
}

TEST_F(SettingsFileTest, FileHoldsTheKeysInOrder) {
    write_config();
    std::string text = read_file_text(config_path());
    const char* order[] = {"xres=640\n",          "yres=480\n",           "track=rabbithill\n",
                           "slot00=Empty\n",      "slot39=Empty\n",       "ghost_fade_distance=",
                           "video_mode=",         "server_name=",         "server_name_hist15=\n",
                           "ground_detail=",      "fov=110.000000\n",     "map_scale=1.000000\n",
                           "throttle_key=(k)x\n", "screenshot_key=(k)s\n"};
    size_t at = 0;
    for (const char* piece : order) {
        // Each search starts at the previous match, so a key that stands only earlier in the file
        // is not found and the order is checked along with the presence.
        size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece;
        at = found;
    }
    // The reader still accepts use_fbo and turns it into a render_texture choice, but the writer
    // prints only the newer key.
    EXPECT_EQ(text.find("use_fbo"), std::string::npos);
}

TEST_F(SettingsFileTest, BindingWithNothingBoundIsNotWrittenAndReadsBackAsDefault) {
    control_bindings[BIND_CLUTCH].key_name = NULL;
    control_bindings[BIND_CLUTCH].axis_name = NULL;
    write_config();
    EXPECT_EQ(read_file_text(config_path()).find("clutch_key"), std::string::npos);
    // The reset puts the default key back, and a file without a clutch_key line leaves it alone.
    // An unbound control therefore doesn't survive a save and a load.
    reset_menus_for_test();
    read_config();
    EXPECT_STREQ(control_bindings[BIND_CLUTCH].key_name, "z");
}

TEST_F(SettingsFileTest, FullDiskLeavesTheOldFile) {
    write_file_text(config_path(), "fov=90\n");
    // Every write into the temporary file fails as on a full disk.
    ASSERT_EQ(symlink("/dev/full", (user + "config.new").c_str()), 0);
    write_config();
    EXPECT_EQ(read_file_text(config_path()), "fov=90\n");
    // is_symlink looks at the link itself, not at its target, so this checks that the failed write
    // removed its temporary name.
    EXPECT_FALSE(std::filesystem::is_symlink(user + "config.new"));
    int32_t last = (console_ring.next_line + CONSOLE_LINES - 1) % CONSOLE_LINES;
    EXPECT_NE(strstr(console_ring.lines[last], "settings file"), nullptr);
}

TEST_F(SettingsFileTest, UnwritableTemporaryLeavesTheOldFile) {
    write_file_text(config_path(), "fov=90\n");
    // A folder under the temporary file's name makes opening it for writing fail, so this failure
    // comes before any byte is written, unlike the full disk above.
    std::filesystem::create_directories(user + "config.new");
    write_config();
    EXPECT_EQ(read_file_text(config_path()), "fov=90\n");
}

TEST_F(SettingsFileTest, SettersByKeyClampAndRefuseNonFinite) {
    set_setting_number("fov", 500);
    EXPECT_EQ(fov_number.value, 170);
    // fov stands at 170 from the clamp, not at its default 110, so the checks show that a refused
    // number keeps the current value and doesn't reset it.
    set_setting_number("fov", NAN);
    EXPECT_EQ(fov_number.value, 170);
    set_setting_number("fov", INFINITY);
    EXPECT_EQ(fov_number.value, 170);
    EXPECT_EQ(get_setting_number("laps"), 5);
    EXPECT_EQ(get_setting_number("no such key"), 0);
    set_setting_choice("ground_texture_dim", 3);
    EXPECT_EQ(get_setting_choice("ground_texture_dim"), 3);
    // Unlike a number, a choice that is out of range is not clamped: 6 is refused and 3 stays
    // selected.
    set_setting_choice("ground_texture_dim", 6);
    EXPECT_EQ(get_setting_choice("ground_texture_dim"), 3);
    EXPECT_STREQ(get_setting_text("track"), "rabbithill");
    EXPECT_STREQ(get_setting_text("server_name"), ""); // no public server to offer
}

TEST_F(SettingsFileTest, NumberFromTextForTheConsole) {
    UiNumber n = {"n", 5, 1, 0, 10, {-1, -1, -1, -1}, 0, 0};
    EXPECT_EQ(number_from_text(&n, "  7"), 1);
    EXPECT_EQ(n.value, 7);
    // These are spellings the C library's number parsing accepts in any letter case, so they need
    // a refusal of their own; the empty text holds no number at all.
    EXPECT_EQ(number_from_text(&n, "NaN"), 0);
    EXPECT_EQ(number_from_text(&n, "-Infinity"), 0);
    EXPECT_EQ(number_from_text(&n, ""), 0);
    EXPECT_EQ(n.value, 7);
    float f = 1.0f;
    // The limits are passed in here, the same 0.125 to 8 that map_scale is held to in the table.
    EXPECT_EQ(float_from_text(&f, "nan", 0.125f, 8.0f), 0);
    EXPECT_EQ(f, 1.0f);
}

TEST_F(SettingsFileTest, PresetsSetTheTwelveGraphicsSettings) {
    apply_graphics_preset(1);
    EXPECT_EQ(ground_detail_number.value, 50);
    EXPECT_EQ(render_texture_choice.selected, 2);
    EXPECT_EQ(use_shader_choice.selected, 0);
    EXPECT_EQ(roost_density_number.value, 0);
    apply_graphics_preset(3);
    EXPECT_EQ(ground_texture_dim_choice.selected, 3);
    EXPECT_EQ(model_detail_number.value, 75);
    // Preset 0 runs after preset 3 has moved the texture size, and must bring back "64x64", which
    // is also the default.
    apply_graphics_preset(0);
    EXPECT_EQ(written_settings(user)["ground_texture_dim"], "64x64");
}

} // namespace
