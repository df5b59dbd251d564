// The bike setup: its text written and read back, the keys' special cases, the stability levels
// and the setup handed to a bike in the bike's own units, refused while it moves.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "bike/world.h"
#include "bike_fixture.h"

namespace {

// The choices keep a pointer to this array and not a copy, so it has to outlive every test that
// installs it.
const char* gear_pictures[] = {"default", "red", "blue"};

// bike_setup is a global shared by the whole program, so the defaults are restored before and
// after each test. Files go into a folder of the test's own.
class BikeSetupTest : public BikeTest {
  protected:
    void SetUp() override {
        BikeTest::SetUp();
        restore_setup();
        // mkdtemp writes the final name over the X characters, so the pattern must be a writable
        // array and is copied to folder only afterwards.
        char pattern[] = "/tmp/vt_bike_setup_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        restore_setup();
        std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(system(command.c_str()), 0);
        BikeTest::TearDown();
    }
    // The defaults are copied in first so that bike_setup_reset starts from them and not from what
    // the last test left.
    static void restore_setup() {
        bike_setup = bike_setup_defaults;
        bike_setup_reset();
    }
    std::string file(const char* name) { return folder + "/" + name; }
    static std::string read_text(const std::string& path) {
        std::string text;
        FILE* f = fopen(path.c_str(), "rb");
        // A file that cannot be opened gives a text no setup would hold, so the caller's
        // comparison fails with a readable message.
        if (!f) return "(missing)";
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        fclose(f);
        return text;
    }
    static void write_text(const std::string& path, const char* text) {
        FILE* f = fopen(path.c_str(), "wb");
        // A fatal assertion leaves only this helper, and the calling test goes on.
        ASSERT_NE(f, nullptr);
        fputs(text, f);
        fclose(f);
    }
    // The setup text as write_bike_setup makes it.
    std::string setup_text() {
        std::string path = file("probe");
        EXPECT_TRUE(write_bike_setup_file(path.c_str()));
        return read_text(path);
    }
    // Looks a key up by its exact name and gives null for an unknown one. The cast is not checked
    // against the key's kind, so callers must name a number.
    static UiNumber* number(const char* key) {
        for (const BikeSetupKey& k : bike_setup_keys)
            if (strcmp(k.key, key) == 0) return (UiNumber*)bike_setup_widget(&bike_setup, &k);
        return nullptr;
    }
    std::string folder;
};

// Every value away from its first value (numbers on their menu steps), written and read back.
TEST_F(BikeSetupTest, AWrittenSetupReadsBackEveryValue) {
    // Three entries make sure that moving to the next picture is a real change. bike_texture is
    // left out because reading a bike line rebuilds its list and would drop these names.
    for (UiChoice* c :
         {&bike_setup.rider_texture, &bike_setup.head_texture, &bike_setup.wheel_texture}) {
        c->entries = gear_pictures;
        c->count = 3;
    }
    int32_t n = 0;
    for (const BikeSetupKey& key : bike_setup_keys) {
        void* widget = bike_setup_widget(&bike_setup, &key);
        if (key.kind == SETUP_NUMBER) {
            UiNumber* u = (UiNumber*)widget;
            double steps = floor((u->max - u->min) / u->step);
            // Multiples of seven spread the numbers over their ranges while staying on whole
            // steps. With four steps, the first number gets 7 mod 5, two steps above min. The + 1
            // lets max be reached too.
            double value = u->min + u->step * fmod(7.0 * ++n, steps + 1);
            // A value that lands on the current one would prove nothing when read back, so min is
            // used instead.
            u->value = value == u->value ? u->min : value;
        } else if (key.kind == SETUP_CHOICE) {
            UiChoice* c = (UiChoice*)widget;
            // Wraps to the first entry after the last. A list with a single entry stays where it
            // is.
            c->selected = (c->selected + 1) % c->count;
        }
    }
    // The loop above handles numbers and choices only, so the two text fields are filled by hand.
    ui_text_field_set(&bike_setup.name, "Ida Holeshot");
    ui_text_field_set(&bike_setup.number, "42");
    // The global is about to be reset, so the comparison needs its own copy.
    BikeSetup written = bike_setup;
    std::string path = file("all.setup");
    ASSERT_TRUE(write_bike_setup_file(path.c_str()));
    std::string text = read_text(path);

    // Back to the defaults, so that the values found later can only have come from the file. The
    // picture lists must then be installed again, since a choice is matched by its text.
    restore_setup();
    for (UiChoice* c :
         {&bike_setup.rider_texture, &bike_setup.head_texture, &bike_setup.wheel_texture}) {
        c->entries = gear_pictures;
        c->count = 3;
    }
    ASSERT_TRUE(read_bike_setup_file(path.c_str()));
    for (const BikeSetupKey& key : bike_setup_keys) {
        const void* was = bike_setup_widget(&written, &key);
        const void* now = bike_setup_widget(&bike_setup, &key);
        if (key.kind == SETUP_NUMBER) {
            // Numbers are written with six decimals, so a small difference is allowed.
            EXPECT_NEAR(((const UiNumber*)now)->value, ((const UiNumber*)was)->value, 1e-4)
                << key.key;
        } else if (key.kind == SETUP_CHOICE) {
            const UiChoice* a = (const UiChoice*)was;
            const UiChoice* b = (const UiChoice*)now;
            // Choices are compared by text, because reading a model may rebuild a list and the
            // same index could then mean another entry.
            EXPECT_STREQ(b->entries[b->selected], a->entries[a->selected]) << key.key;
        }
    }
    EXPECT_STREQ(bike_setup.name.text, "Ida Holeshot");
    EXPECT_STREQ(bike_setup.number.text, "42");
    EXPECT_EQ(setup_text(), text) << "writing what was read gives the same text";
}

TEST_F(BikeSetupTest, TheTextHasOneLineAKeyInOrder) {
    std::string text = setup_text();
    std::vector<std::string> lines;
    size_t start = 0;
    // Only text that ends in a line feed becomes a line. An unfinished last line would leave start
    // short of the text's end, which the check below catches.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    // This must stop the test on a mismatch, because fixed indexes into lines follow.
    ASSERT_EQ(lines.size(), (size_t)BIKE_SETUP_VALUES);
    EXPECT_EQ(start, text.size()) << "the last line ends in a line feed";
    for (int32_t i = 0; i < BIKE_SETUP_VALUES; i++)
        EXPECT_EQ(lines[i].substr(0, lines[i].find('=')), bike_setup_keys[i].key);
    // These indexes follow the order of bike_setup_keys, so a key added or moved there shifts
    // them. Numbers show six decimals, and choices show the text of their entry.
    EXPECT_EQ(lines[0], "bike=450uxf(2017)");
    EXPECT_EQ(lines[1], "name=Ned Roostly");
    EXPECT_EQ(lines[2], "number=999");
    EXPECT_EQ(lines[7], "stability=100.000000");
    EXPECT_EQ(lines[23], "arcade=Yes");
    EXPECT_EQ(lines[26], "stop_wheelies=No");
    EXPECT_EQ(lines[56], "rider_mass_distribution=0.330000");
}

TEST_F(BikeSetupTest, KeysAreMatchedExactly) {
    // The result is 0 for a key that is not known, and a differing capital is enough for that. The
    // stored level must stay at its default.
    EXPECT_EQ(read_bike_setup_key("Stability", "5"), 0);
    EXPECT_EQ(read_bike_setup_key("fov", "90"), 0);
    EXPECT_EQ(bike_setup.stability.value, 100);
    EXPECT_EQ(read_bike_setup_key("roll_damping", "12"), 1);
    EXPECT_EQ(bike_setup.roll_damping.value, 12);
}

TEST_F(BikeSetupTest, ValuesAreTakenWithinTheirLimits) {
    struct ValueCase {
        const char* key;
        const char* text;
        double value;
    };
    // Numbers beyond a limit stop at it, and infinity counts as one: the lock ends at 45. Words
    // and nan both leave roll_damping at 60, which is not its low end, as 12 is accepted
    // elsewhere.
    const ValueCase cases[] = {
        {"max_steering_force", "2000", 1000},
        {"max_dab_speed", "1", 5},
        {"rider_mass_distribution", "0.4", 0.4},
        {"roll_damping", "lots", 60},
        {"roll_damping", "nan", 60},
        {"front_sprocket_adjustment", "-7", -2},
        {"restricted_lock", "inf", 45},
    };
    for (const ValueCase& c : cases) {
        // roll_damping appears twice, so each case has to begin from the defaults.
        restore_setup();
        // 1 says that the key was known, not that its text was usable: "lots" gives 1 as well.
        EXPECT_EQ(read_bike_setup_key(c.key, c.text), 1);
        EXPECT_NEAR(number(c.key)->value, c.value, 1e-6) << c.key << "=" << c.text;
    }
    read_bike_setup_key("name",
                        "A name of seventy characters, more than the field's sixty-three..");
    EXPECT_EQ(strlen(bike_setup.name.text), 63u);
    // The number field holds three characters, and the rest is cut off without an error.
    read_bike_setup_key("number", "12345");
    EXPECT_STREQ(bike_setup.number.text, "123");
    read_bike_setup_key("stop_wheelies", "Front Only");
    EXPECT_EQ(bike_setup.stop_wheelies.selected, 2);
    read_bike_setup_key("stop_wheelies", "front only");
    EXPECT_EQ(bike_setup.stop_wheelies.selected, 2) << "a text not in the list changes nothing";
}

TEST_F(BikeSetupTest, OldModelNamesMeanTheirFirstYear) {
    const std::pair<const char*, const char*> cases[] = {{"jt250f", "jt250f(2008)"},
                                                         {"qaf250", "qaf250(2008)"},
                                                         {"zv250f", "zv250f(2008)"},
                                                         {"lmz250", "lmz250(2008)"},
                                                         {"tk50lm", "tk50lm"}};
    for (auto [line, model] : cases) {
        // Nothing is restored between cases. Each expects a different model, so a line that had no
        // effect would leave the previous one and fail.
        read_bike_setup_key("bike", line);
        EXPECT_STREQ(bike_setup.bike.entries[bike_setup.bike.selected], model);
    }
}

TEST_F(BikeSetupTest, ReadingAModelRebuildsItsPictureChoice) {
    read_bike_setup_key("bike", "zv125");
    // The prefix is the model's name without its year for jt250f_se(2006), but 450uxf(2017) gives
    // 450uxfv2016-, so it cannot be had by cutting off the year alone.
    EXPECT_STREQ(bike_setup_graphics_prefix(), "zv125-");
    read_bike_setup_key("bike", "jt250f_se(2006)");
    EXPECT_STREQ(bike_setup_graphics_prefix(), "jt250f_se-");
    read_bike_setup_key("bike", "450uxf(2017)");
    EXPECT_STREQ(bike_setup_graphics_prefix(), "450uxfv2016-");

    // An unknown model keeps the model but still starts its pictures over.
    bike_setup.bike_texture.entries = gear_pictures;
    bike_setup.bike_texture.count = 3;
    // A selection other than 0 is planted so that starting over can be seen.
    bike_setup.bike_texture.selected = 2;
    read_bike_setup_key("bike", "xr9000");
    EXPECT_STREQ(bike_setup.bike.entries[bike_setup.bike.selected], "450uxf(2017)");
    EXPECT_EQ(bike_setup.bike_texture.selected, 0);
    // Stops the test before entries[0] is read from an empty list.
    ASSERT_GE(bike_setup.bike_texture.count, 1);
    EXPECT_STREQ(bike_setup.bike_texture.entries[0], "default");
}

TEST_F(BikeSetupTest, TheMenuListHoldsEveryModelOnce) {
    // The count, the lookup of each entry and the comparison of each pair together show that no
    // model is missing or listed twice.
    ASSERT_EQ(bike_setup.bike.count, BIKE_DEFINITION_COUNT);
    for (int32_t i = 0; i < bike_setup.bike.count; i++) {
        EXPECT_NE(find_bike_definition(bike_setup.bike.entries[i]), nullptr)
            << bike_setup.bike.entries[i];
        for (int32_t j = 0; j < i; j++)
            EXPECT_STRNE(bike_setup.bike.entries[i], bike_setup.bike.entries[j]);
    }
}

TEST_F(BikeSetupTest, AFailedWriteLeavesTheOldFile) {
    std::string path = file("kept.setup");
    write_text(path, "stability=40.000000\n");
    // The temporary file cannot be made: a folder of that name is in the way.
    ASSERT_EQ(mkdir((path + ".tmp").c_str(), 0755), 0);
    EXPECT_EQ(write_bike_setup_file(path.c_str()), 0);
    EXPECT_EQ(read_text(path), "stability=40.000000\n");
    rmdir((path + ".tmp").c_str());

    EXPECT_EQ(write_bike_setup_file(path.c_str()), 1);
    // 18 characters are exactly the first line with its line feed, enough to show that the new
    // text took the old one's place.
    EXPECT_EQ(read_text(path).substr(0, 18), "bike=450uxf(2017)\n");
    EXPECT_EQ(access((path + ".tmp").c_str(), F_OK), -1) << "no temporary left behind";
    EXPECT_EQ(read_bike_setup_file(file("missing.setup").c_str()), 0);
}

// The rows are filled by position, so the order of the fields matters. The level is a text because
// it goes through the same reader as a line of the file.
struct StabilityCase {
    const char* level;
    double leveling, roll_damping, roll_limit_angle, roll_limit_factor, steering_damping,
        direct_steering, slow_damping_factor, land_damping_falloff, land_damping_factor,
        restricted_lock;
};

class StabilityLevels : public BikeSetupTest,
                        public ::testing::WithParamInterface<StabilityCase> {};

TEST_P(StabilityLevels, DeriveTheAdvancedValues) {
    const StabilityCase& c = GetParam();
    bike_setup.roll_damping.value = 1; // set by hand before: the level overrides it
    // Reading this one key also writes the values below, with no separate call to apply_stability.
    read_bike_setup_key("stability", c.level);
    const BikeSetup& s = bike_setup;
    EXPECT_DOUBLE_EQ(s.leveling.value, c.leveling);
    EXPECT_DOUBLE_EQ(s.roll_damping.value, c.roll_damping);
    EXPECT_DOUBLE_EQ(s.roll_limit_angle.value, c.roll_limit_angle);
    EXPECT_DOUBLE_EQ(s.roll_limit_factor.value, c.roll_limit_factor);
    EXPECT_DOUBLE_EQ(s.steering_damping.value, c.steering_damping);
    // Values compared with a plain number here are the same at every level tested, so they have no
    // column in the table.
    EXPECT_DOUBLE_EQ(s.steering_strength.value, 75);
    EXPECT_DOUBLE_EQ(s.max_steering_force.value, 400);
    EXPECT_DOUBLE_EQ(s.direct_steering.value, c.direct_steering);
    EXPECT_DOUBLE_EQ(s.slow_damping_speed.value, 40);
    EXPECT_DOUBLE_EQ(s.slow_damping_factor.value, c.slow_damping_factor);
    EXPECT_DOUBLE_EQ(s.land_damping_falloff.value, c.land_damping_falloff);
    EXPECT_DOUBLE_EQ(s.land_damping_factor.value, c.land_damping_factor);
    EXPECT_DOUBLE_EQ(s.full_lock_speed.value, 10);
    EXPECT_DOUBLE_EQ(s.restricted_lock_speed.value, 50);
    EXPECT_DOUBLE_EQ(s.restricted_lock.value, c.restricted_lock);
}

// Levels outside 0 to 100 act as the nearest end, and 50.9 acts as 50. The values do not follow
// one straight line: roll damping runs from 40 to 80, which would give 44 at level 10, but it is
// 45.
INSTANTIATE_TEST_SUITE_P(
    Levels, StabilityLevels,
    ::testing::Values(StabilityCase{"0", 20, 40, 90, 0, 45, 1, 1, 0, 1, 45},
                      StabilityCase{"10", 20, 45, 67.5, 2.5, 45, 1, 1, 0.0625, 1.25, 30},
                      StabilityCase{"20", 20, 50, 45, 5, 45, 1, 1, 0.125, 1.5, 15},
                      StabilityCase{"50", 20, 65, 45, 21, 45, 1, 1.75, 0.25, 2, 7.5},
                      StabilityCase{"50.9", 20, 65, 45, 21, 45, 1, 1.75, 0.25, 2, 7.5},
                      StabilityCase{"90", 20, 77.5, 45, 32, 55, 0.5625, 2, 0.25, 2, 1.75},
                      StabilityCase{"100", 20, 80, 45, 32, 60, 0.125, 2, 0.25, 2, 1},
                      StabilityCase{"250", 20, 80, 45, 32, 60, 0.125, 2, 0.25, 2, 1},
                      StabilityCase{"-3", 20, 40, 90, 0, 45, 1, 1, 0, 1, 45}));

TEST_F(BikeSetupTest, LinesAfterTheLevelOverrideIt) {
    // Level 50 alone would give a roll damping of 65. The later line replaces it and leaves the
    // level at 50, so a stability line read after hand-set values would overwrite them.
    read_bike_setup_key("stability", "50");
    read_bike_setup_key("roll_damping", "33");
    EXPECT_EQ(bike_setup.stability.value, 50);
    EXPECT_EQ(bike_setup.roll_damping.value, 33);
    apply_stability(500);
    EXPECT_EQ(bike_setup.roll_damping.value, 80);
}

// no_arcade_flag is a global too, so it is cleared on both sides of each test, and the bike is
// made after the setup is back at its defaults.
class ApplyBikeSetup : public BikeSetupTest {
  protected:
    void SetUp() override {
        BikeSetupTest::SetUp();
        bike = make_bike();
        no_arcade_flag = 0;
    }
    void TearDown() override {
        no_arcade_flag = 0;
        BikeSetupTest::TearDown();
    }
    Bike* bike = nullptr;
};

TEST_F(ApplyBikeSetup, MenuUnitsBecomeTheBikesUnits) {
    const BikeDefinition* d = &bike->definition;
    BikeSetup& s = bike_setup;
    // Menu adjustments run from 0 to 100. For compression and rebound the ends mean 0.25 and 4
    // times the model's value. The slow ones run from -1 to 1, so 75 gives -1 + 2 * 0.75 = 0.5.
    s.fork_compression_adjustment.value = 0;
    s.fork_rebound_adjustment.value = 100;
    s.fork_slow_compression_adjustment.value = 75;
    s.fork_spring_rate_adjustment.value = 100;
    s.shock_slow_rebound_adjustment.value = 0;
    s.front_sprocket_adjustment.value = -2;
    s.rear_sprocket_adjustment.value = 2;
    s.rider_yspring.value = 30;
    s.rider_zdamping.value = 80;
    s.rider_mass_distribution.value = 0.5;
    s.stop_wheelies.selected = 1;
    s.auto_shift.selected = 0;
    s.rear_brake.selected = 1;
    apply_bike_setup(bike);

    EXPECT_FLOAT_EQ(bike->fork.compression, 0.25f * d->fork_compression);
    EXPECT_FLOAT_EQ(bike->fork.rebound, 4.0f * d->fork_rebound);
    EXPECT_FLOAT_EQ(bike->fork.slow_compression, 0.5f * d->fork_slow_compression);
    EXPECT_FLOAT_EQ(bike->fork.spring_rate, d->fork_spring_rate[1]);
    // Shock compression is not set above, so the factor of 2 comes from the default setup.
    EXPECT_FLOAT_EQ(bike->shock.compression, 2.0f * d->shock_compression);
    EXPECT_FLOAT_EQ(bike->shock.slow_rebound, -d->shock_slow_rebound);
    EXPECT_FLOAT_EQ(bike->final_drive, 50.0f / 11.0f);
    // 20 miles an hour in feet per second: 20 * 5280 / 3600.
    EXPECT_FLOAT_EQ(bike->max_dab_speed, 29.333334f);
    EXPECT_FLOAT_EQ(bike->roll_limit_angle, (float)(45 * 0.017453292519943295));
    // The default setup has level 100 but a lock of 7.5 degrees, not the 1 that reading level 100
    // gives. Applying therefore takes the stored values as they are and derives nothing from the
    // level.
    EXPECT_FLOAT_EQ(bike->restricted_lock, (float)(7.5 * 0.017453292519943295));
    EXPECT_FLOAT_EQ(bike->rider_yspring, 0.3f);
    EXPECT_FLOAT_EQ(bike->rider_zdamping, 0.8f);
    EXPECT_FLOAT_EQ(bike->auto_clutch_rpm, 5000);
    EXPECT_FLOAT_EQ(bike->brake_torque, 250);
    // Entry 1 turns on both wheelie bits, 2 and 4.
    EXPECT_EQ(bike->assist_flags & (ASSIST_STOP_WHEELIES_ENGINE | ASSIST_STOP_WHEELIES_BRAKE), 6);
    EXPECT_EQ(bike->assist_flags & ASSIST_AUTO_SHIFT, 0);
    EXPECT_NE(bike->assist_flags & ASSIST_REAR_ANTILOCK, 0);
    EXPECT_NE(bike->assist_flags & ASSIST_FRONT_ANTILOCK, 0);
    EXPECT_EQ(bike->mode_flags & MODE_ARCADE, MODE_ARCADE);
    dMass mass;
    dBodyGetMass(bike->bodies[BIKE_RIDER], &mass);
    EXPECT_NEAR(mass.mass, 0.5 * d->rider_mass, 1e-6);
}

TEST_F(ApplyBikeSetup, TheServersBanTurnsArcadeOff) {
    no_arcade_flag = 1;
    apply_bike_setup(bike);
    EXPECT_EQ(bike->mode_flags & MODE_ARCADE, 0);
    // The ban leaves the setup's own choice at Yes, so lifting it and applying again brings arcade
    // back.
    no_arcade_flag = 0;
    apply_bike_setup(bike);
    EXPECT_EQ(bike->mode_flags & MODE_ARCADE, MODE_ARCADE);
}

TEST_F(ApplyBikeSetup, AMovingBikeIsLeftAloneAndASecondRefusalIsReported) {
    // Far from any earlier refusal of this program.
    static double start = 1.0e6;
    // Keeps a repeated run in the same process clear of the refusals made by the run before.
    start += 1000;
    const char* message = "Settings not applied.  Mechanic can't keep up error.";
    float leveling = bike->leveling;
    // Differs from the bike's present value, so an applied setup can be told from a refused one.
    bike_setup.leveling.value = leveling + 7;
    dBodySetLinearVel(bike->bodies[BIKE_FRAME], 0.2, 0, 0);
    // A message moves next_line on, so an equal value later means that nothing was printed.
    int32_t lines = console_ring.next_line;

    game_clock_total = start;
    apply_bike_setup(bike);
    EXPECT_EQ(bike->leveling, leveling);
    EXPECT_EQ(console_ring.next_line, lines) << "one refusal is silent";

    // Two refusals 5 seconds apart bring the message, and the next one 15 seconds later does not.
    // The test leaves open where between those the limit lies.
    game_clock_total = start + 5;
    apply_bike_setup(bike);
    EXPECT_STREQ(last_message(), message);
    // Taken again because the report itself has moved the console on.
    lines = console_ring.next_line;

    game_clock_total = start + 20;
    apply_bike_setup(bike);
    EXPECT_EQ(console_ring.next_line, lines) << "15 s later it is silent again";
    EXPECT_EQ(bike->leveling, leveling);

    dBodySetLinearVel(bike->bodies[BIKE_FRAME], 0.1, 0, 0);
    apply_bike_setup(bike);
    EXPECT_EQ(bike->leveling, leveling + 7) << "slower than 0.125 ft/s it is applied";
}

} // namespace
