// The bike setup pages: which setup value each key reaches, what reaches the player's bike and
// when, the stability level that derives the advanced values, the model and picture choices
// and the workshop figures beside the suspension sliders.
#include <math.h>

#include <string>

#include "../bike/bike_fixture.h"
#include "menu_script.h"
#include "net/net.h"

namespace {

// Plays scripted key presses on the menu pages and checks what they leave in bike_setup, menu_page
// and the bike in the followed slot. A script opens a page and then moves down, steps a value or
// presses a button, so the tests depend on the order of items on each page. The setup, the slots
// and the menu state are globals shared by all of this, and the fixture puts them back to known
// values around each test. Other tests call the setup functions directly, for annotations, picture
// lists and text read from a setup file.
const double degree = 0.017453292519943295;
// Static, because the choice widget keeps a pointer to the entries it is given.
const char* fake_pictures[] = {"default", "red", "blue"};

class BikeSetupPagesTest : public BikeTest {
  protected:
    // No slot counts as the player's after this: each is empty and marked as played back, so key
    // presses change only bike_setup until ride_player_bike is called. The number and choice
    // tables also call it between their rows.
    void SetUp() override {
        BikeTest::SetUp();
        reset_menus_for_test();
        bike_setup = bike_setup_defaults;
        bike_setup_reset();
        memset(slot_bike, 0, sizeof slot_bike);
        for (int32_t k = 0; k < RIDER_SLOTS; k++) slot_kind[k] = SLOT_PLAYED_BACK;
        followed_slot = 0;
        no_arcade_flag = 0;
        rider_description_changed = 0;
    }
    // The slots let go of their bikes before the base fixture is torn down, so no global still
    // points at a bike of this test.
    void TearDown() override {
        memset(slot_bike, 0, sizeof slot_bike);
        no_arcade_flag = 0;
        bike_setup = bike_setup_defaults;
        bike_setup_reset();
        BikeTest::TearDown();
    }
    // The player's bike in the followed slot.
    Bike* ride_player_bike() {
        Bike* bike = make_bike();
        // Both the pointer and the kind are needed: a bike in a slot of another kind is not
        // updated by the pages.
        slot_bike[0] = bike;
        slot_kind[0] = SLOT_PLAYER;
        return bike;
    }
    // Builds a script that moves down n items and then presses the given keys: downs(3, "rr") is
    // "dddrr".
    static std::string downs(int n, const char* then) { return std::string(n, 'd') + then; }
};

// items_down counts from the first item of the page, which is selected when the page opens.
struct NumberCase {
    int32_t page;
    int items_down;
    const char* keys;
    UiNumber* number;
    double expected;
};

TEST_F(BikeSetupPagesTest, KeysReachTheirSetupNumbers) {
    BikeSetup* s = &bike_setup;
    // The suspension row with 25 downs and the stability row with 30 reach the same sliders as
    // those with 20 and 15, so the selection stops at the last item instead of wrapping. One press
    // either side of 7.5 gives 7.375 or 7.625 for restricted_lock.
    const NumberCase cases[] = {
        {MENU_BIKE_SETUP, 10, "l", &s->stability, 99},
        {MENU_BIKE_SETUP, 11, "l", &s->auto_clutch_rpms, 4900},
        {MENU_BIKE_SETUP, 12, "r", &s->brake_torque, 260},
        {MENU_BIKE_SETUP, 13, "ll", &s->rear_brake_torque, 230},
        {MENU_BIKE_SETUP, 14, "r", &s->max_dab_speed, 21},
        {MENU_SUSPENSION, 1, "r", &s->fork_compression_adjustment, 51},
        {MENU_SUSPENSION, 7, "l", &s->fork_oil_level_adjustment, 49},
        {MENU_SUSPENSION, 8, "r", &s->shock_compression_adjustment, 76},
        {MENU_SUSPENSION, 14, "rrr", &s->front_sprocket_adjustment, 2},
        {MENU_SUSPENSION, 15, "l", &s->rear_sprocket_adjustment, -1},
        {MENU_SUSPENSION, 19, "r", &s->rider_zdamping, 51},
        {MENU_SUSPENSION, 20, "rr", &s->rider_mass_distribution, 0.35},
        {MENU_SUSPENSION, 25, "l", &s->rider_mass_distribution, 0.33},
        {MENU_STABILITY, 1, "r", &s->leveling, 21},
        {MENU_STABILITY, 3, "r", &s->roll_limit_angle, 46},
        {MENU_STABILITY, 7, "r", &s->max_steering_force, 405},
        {MENU_STABILITY, 8, "l", &s->direct_steering, 0.875},
        {MENU_STABILITY, 11, "r", &s->land_damping_falloff, 0.3125},
        {MENU_STABILITY, 15, "l", &s->restricted_lock, 7.375},
        {MENU_STABILITY, 30, "r", &s->restricted_lock, 7.625},
    };
    for (const NumberCase& c : cases) {
        // Rows start from the defaults again; otherwise the second row for rider_mass_distribution
        // would step on from the 0.35 left by the first. The pointers in the table stay valid
        // because bike_setup is assigned in place.
        SetUp();
        run_page_script(c.page, downs(c.items_down, c.keys).c_str());
        // Decimal steps such as 0.35 have no exact binary form, hence the tolerance.
        EXPECT_NEAR(c.number->value, c.expected, 1e-6) << c.page << " " << c.items_down;
        EXPECT_EQ(menu_page, c.page);
    }
}

struct ChoiceCase {
    int items_down;
    UiChoice* choice;
    int32_t expected;
};

// Each row presses right once. Unlike a slider, a choice wraps: arcade starts at its last entry,
// 1, and goes to 0. The row with 40 downs ends on the last item, the same one as 24.
TEST_F(BikeSetupPagesTest, KeysReachTheirSetupChoices) {
    BikeSetup* s = &bike_setup;
    const ChoiceCase cases[] = {
        {3, &s->bike, 1},
        {15, &s->arcade, 0},
        {16, &s->front_brake, 0},
        {17, &s->rear_brake, 1},
        {18, &s->stop_wheelies, 1},
        {19, &s->auto_shift, 0},
        {20, &s->auto_dab, 0},
        {21, &s->sticky_dab, 1},
        {22, &s->auto_align, 0},
        {23, &s->reverse_steering, 0},
        {24, &s->lean_indicator, 0},
        {40, &s->lean_indicator, 0},
    };
    for (const ChoiceCase& c : cases) {
        SetUp();
        run_page_script(MENU_BIKE_SETUP, downs(c.items_down, "r").c_str());
        EXPECT_EQ(c.choice->selected, c.expected) << c.items_down;
    }
}

// Items 0 to 2 are buttons, and "k" presses one just as "e" does. On items 3 and 7 the same key
// opens the list chooser, while the asterisk works on the stability slider, item 10.
TEST_F(BikeSetupPagesTest, ButtonsAndTheAsteriskChangePages) {
    struct Case {
        int32_t page;
        const char* script;
        int32_t expected;
    } cases[] = {
        {MENU_BIKE_SETUP, "e", MENU_MAIN},
        {MENU_BIKE_SETUP, "de", MENU_SUSPENSION},
        {MENU_BIKE_SETUP, "ddk", MENU_STABILITY},
        {MENU_BIKE_SETUP, "dddddddddd*", MENU_STABILITY},
        {MENU_BIKE_SETUP, "ddde", MENU_LIST_CHOOSER},
        {MENU_BIKE_SETUP, "ddddddde", MENU_LIST_CHOOSER},
        {MENU_SUSPENSION, "e", MENU_BIKE_SETUP},
        {MENU_STABILITY, "e", MENU_BIKE_SETUP},
    };
    for (const Case& c : cases) {
        run_page_script(c.page, c.script);
        EXPECT_EQ(menu_page, c.expected) << c.script;
    }
    // The asterisk opens the page instead of changing the value.
    run_page_script(MENU_BIKE_SETUP, "dddddddddd*");
    EXPECT_EQ(bike_setup.stability.value, 100);
    // The opened page starts at its first item; the 10 from the page before is not carried over.
    EXPECT_EQ(selected_item, 0);
}

TEST_F(BikeSetupPagesTest, ChoosersCarryTheirTitles) {
    const char* titles[] = {"Choose Bike", "Choose Riding Gear", "Choose Helmet",
                            "Choose Bike Graphics", "Choose Wheel Graphics"};
    // Runs parallel to titles. Items 4 and 5 are left out because they are the name and number
    // text fields, which open no chooser.
    const int items[] = {3, 6, 7, 8, 9};
    for (int i = 0; i < 5; i++) {
        run_page_script(MENU_BIKE_SETUP, downs(items[i], "e").c_str());
        ASSERT_EQ(menu_page, MENU_LIST_CHOOSER);
        EXPECT_STREQ(list_chooser.title, titles[i]);
        EXPECT_EQ(list_chooser.return_page, MENU_BIKE_SETUP);
    }
}

// The setup is not reset between these scripts, so each one adds to the values before it. Sliders
// hold what the page shows and the bike holds converted values: two steps from 45 give 47 degrees,
// stored in radians, and a dab speed of 21 is stored as 21 * 1.4666... = 30.8.
TEST_F(BikeSetupPagesTest, ValuesReachThePlayersBike) {
    Bike* bike = ride_player_bike();
    run_page_script(MENU_STABILITY, downs(3, "rr").c_str());
    EXPECT_FLOAT_EQ(bike->roll_limit_angle, (float)(47 * degree));
    run_page_script(MENU_STABILITY, downs(15, "r").c_str());
    EXPECT_FLOAT_EQ(bike->restricted_lock, (float)(7.625 * degree));
    run_page_script(MENU_STABILITY, downs(2, "l").c_str());
    EXPECT_FLOAT_EQ(bike->roll_damping, 59.0f);
    run_page_script(MENU_STABILITY, downs(14, "l").c_str());
    EXPECT_FLOAT_EQ(bike->restricted_lock_speed, 49.0f);
    run_page_script(MENU_BIKE_SETUP, downs(12, "r").c_str());
    EXPECT_FLOAT_EQ(bike->brake_torque, 260.0f);
    run_page_script(MENU_BIKE_SETUP, downs(14, "r").c_str());
    EXPECT_FLOAT_EQ(bike->max_dab_speed, (float)(21 * 1.4666666666666666));
    // Kept so that the step is seen to change the ratio, before the ratio is compared with the
    // formula.
    float drive = bike->final_drive;
    run_page_script(MENU_SUSPENSION, downs(15, "r").c_str());
    EXPECT_NE(bike->final_drive, drive);
    // Both tooth counts are rounded down to whole teeth before dividing, and one step right adds a
    // tooth at the rear.
    EXPECT_FLOAT_EQ(bike->final_drive, floorf(bike->definition.rear_sprocket + 1) /
                                           floorf(bike->definition.front_sprocket));
}

// One bike serves all the rows, with its flags set by hand before each script. The wheelie stops
// use two bits, 2 and 4, and the three rows for item 18 walk through their settings: 6, then 4,
// then 0.
TEST_F(BikeSetupPagesTest, RidingAidsReachThePlayersBike) {
    Bike* bike = ride_player_bike();
    struct Case {
        int items_down;
        const char* keys;
        int32_t bits, expected;
    } cases[] = {
        {16, "r", ASSIST_FRONT_ANTILOCK, 0},
        {17, "r", ASSIST_REAR_ANTILOCK, ASSIST_REAR_ANTILOCK},
        {18, "r", 6, 6},   // "Yes": both wheelie stops
        {18, "rr", 6, 4},  // "Front Only"
        {18, "rrr", 6, 0}, // back to "No"
        {19, "r", ASSIST_AUTO_SHIFT, 0},
        {20, "r", ASSIST_AUTO_DAB, 0},
        {22, "r", ASSIST_AUTO_ALIGN, 0},
    };
    for (const Case& c : cases) {
        // Antilock and the automatic aids start opposite to what their rows expect, so a row fails
        // if the key never reaches the bike.
        bike->assist_flags = 0xff & ~ASSIST_REAR_ANTILOCK;
        // Presses count from the default entries, so "rr" means two steps whatever the previous
        // row left.
        bike_setup = bike_setup_defaults;
        bike_setup_reset();
        run_page_script(MENU_BIKE_SETUP, downs(c.items_down, c.keys).c_str());
        EXPECT_EQ(bike->assist_flags & c.bits, c.expected) << c.items_down << c.keys;
    }
}

TEST_F(BikeSetupPagesTest, ArcadeFollowsTheChoiceUnlessTheServerForbidsIt) {
    Bike* bike = ride_player_bike();
    bike_setup.arcade.selected = 0;
    run_page_script(MENU_BIKE_SETUP, downs(15, "r").c_str());
    EXPECT_EQ(bike_setup.arcade.selected, 1);
    EXPECT_EQ(bike->mode_flags & MODE_ARCADE, MODE_ARCADE);
    no_arcade_flag = 1;
    // Two presses take the choice from 1 to 0 and back to 1. The setup ends as it was, and the
    // cleared bike flag can then only come from the ban.
    press_keys("rr");
    EXPECT_EQ(bike_setup.arcade.selected, 1);
    EXPECT_EQ(bike->mode_flags & MODE_ARCADE, 0);
}

// The setup takes the new values in every case here; only copying them to the bike depends on who
// rides the followed slot.
TEST_F(BikeSetupPagesTest, ChangesWaitWhileThePlayerDoesNotRideTheFollowedBike) {
    Bike* bike = ride_player_bike();
    // The bike stays in the slot, so the kind alone must hold the changes back.
    slot_kind[0] = SLOT_ROBOT;
    float leveling = bike->leveling, torque = bike->brake_torque;
    uint8_t flags = bike->assist_flags;
    run_page_script(MENU_STABILITY, downs(1, "r").c_str());
    run_page_script(MENU_BIKE_SETUP, downs(12, "r").c_str());
    run_page_script(MENU_BIKE_SETUP, downs(16, "r").c_str());
    EXPECT_EQ(bike->leveling, leveling);
    EXPECT_EQ(bike->brake_torque, torque);
    EXPECT_EQ(bike->assist_flags, flags);
    EXPECT_EQ(bike_setup.leveling.value, 21);
    EXPECT_EQ(bike_setup.brake_torque.value, 260);
    // An empty followed slot and a slot number out of range change nothing either.
    slot_kind[0] = SLOT_PLAYER;
    // With the kind set to the player again, only the test for an empty slot stands between the
    // key and a null bike.
    slot_bike[0] = NULL;
    run_page_script(MENU_BIKE_SETUP, downs(12, "r").c_str());
    // One past the last valid index, so the slot arrays must not be read with it.
    followed_slot = RIDER_SLOTS;
    run_page_script(MENU_BIKE_SETUP, downs(16, "r").c_str());
    // 250 by default, plus a step of 10 from each of the two brake scripts.
    EXPECT_EQ(bike_setup.brake_torque.value, 270);
}

TEST_F(BikeSetupPagesTest, AStabilityStepRederivesTheAdvancedValues) {
    bike_setup.stability.value = 50;
    apply_stability(50);
    // Hand-set values that the level did not derive, so that overwriting them can be seen.
    bike_setup.leveling.value = 3;
    bike_setup.roll_damping.value = 4;
    run_page_script(MENU_BIKE_SETUP, downs(10, "r").c_str());
    EXPECT_EQ(bike_setup.stability.value, 51);
    // Keeps what the key press derived, because the direct call below writes its results into the
    // same bike_setup.
    BikeSetup by_hand = bike_setup;
    apply_stability(51);
    EXPECT_EQ(by_hand.leveling.value, bike_setup.leveling.value);
    EXPECT_EQ(by_hand.roll_damping.value, bike_setup.roll_damping.value);
    // Equality alone would also hold if both ways left leveling untouched; this rules that out.
    EXPECT_NE(by_hand.leveling.value, 3);
    // A key that leaves the level alone (100 is the top) keeps the hand-set values.
    bike_setup.stability.value = 100;
    bike_setup.leveling.value = 3;
    run_page_script(MENU_BIKE_SETUP, downs(10, "r").c_str());
    EXPECT_EQ(bike_setup.leveling.value, 3);
}

TEST_F(BikeSetupPagesTest, ANewModelStartsItsPicturesFromTheFirst) {
    BikeSetup* s = &bike_setup;
    s->bike_texture.entries = fake_pictures;
    s->bike_texture.count = 3;
    s->bike_texture.selected = 2;
    // Passing the model already chosen is no change: the picture stays at 2 and the rider is not
    // marked as changed.
    on_bike_changed(s->bike.selected);
    EXPECT_EQ(s->bike_texture.selected, 2);
    EXPECT_EQ(rider_description_changed, 0);
    on_bike_changed(5);
    EXPECT_EQ(s->bike.selected, 5);
    EXPECT_EQ(s->bike_texture.selected, 0);
    EXPECT_EQ(rider_description_changed, 1);
    // Through the chooser: row 3 of the first page is model 3.
    s->bike_texture.selected = 2;
    run_page_script(MENU_BIKE_SETUP, downs(3, "e").c_str());
    ASSERT_EQ(menu_page, MENU_LIST_CHOOSER);
    // Two items come before the rows of the chooser, so row 3 is item 5.
    selected_item = 2 + 3;
    press_keys("e");
    EXPECT_EQ(menu_page, MENU_BIKE_SETUP);
    EXPECT_EQ(s->bike.selected, 3);
    EXPECT_EQ(s->bike_texture.selected, 0);
    // Stepping the choice on the page does the same.
    s->bike_texture.selected = 1;
    // Back from the chooser the page starts at its first item again, so three downs reach the
    // model, and one step right takes it from 3 to 4.
    press_keys("dddr");
    EXPECT_EQ(s->bike.selected, 4);
    EXPECT_EQ(s->bike_texture.selected, 0);
}

TEST_F(BikeSetupPagesTest, NameAndNumberFields) {
    // The number field takes three characters, and the fourth digit is dropped.
    run_page_script(MENU_BIKE_SETUP, downs(5, "1234").c_str());
    EXPECT_STREQ(bike_setup.number.text, "123");
    EXPECT_EQ(rider_description_changed, 1);
    // Arriving at the name the caret stands after it; Home and End move it.
    run_page_script(MENU_BIKE_SETUP, downs(4, "\b\b\b\b\b\b\bMoto").c_str());
    EXPECT_STREQ(bike_setup.name.text, "Ned Moto");
    handle_menu_key(KEY_HOME);
    press_keys("Big ");
    handle_menu_key(KEY_END);
    press_keys("!");
    EXPECT_STREQ(bike_setup.name.text, "Big Ned Moto!");
    // Walking over the fields changes nothing the server must hear.
    rider_description_changed = 0;
    // Eight downs pass through both text fields, items 4 and 5, without typing.
    run_page_script(MENU_BIKE_SETUP, "dddddddd");
    EXPECT_EQ(rider_description_changed, 0);
    // Seventy letters would overrun the 63 characters the name can hold even if it were empty.
    std::string long_name(70, 'z');
    run_page_script(MENU_BIKE_SETUP, downs(4, long_name.c_str()).c_str());
    EXPECT_EQ(strlen(bike_setup.name.text), 63u);
}

TEST_F(BikeSetupPagesTest, PictureChoicesTakeTheirListsAndMarkTheRider) {
    const char* gear[] = {"default", "green"};
    // Runs parallel to gear. A NULL path stands for the default picture, and
    // bike_setup_chosen_picture returns it as it is.
    const char* gear_paths[] = {NULL, "@rider_body-green.png"};
    bike_setup_set_picture_list(BIKE_PICTURE_GEAR, gear, gear_paths, 2);
    EXPECT_EQ(bike_setup.rider_texture.count, 2);
    bike_setup_set_picture_list(BIKE_PICTURE_HELMET, NULL, NULL, 0); // keeps the default picture
    EXPECT_EQ(bike_setup.head_texture.count, 1);
    bike_setup_set_picture_list(7, gear, gear_paths, 2);
    EXPECT_EQ(bike_setup_chosen_picture(BIKE_PICTURE_GEAR), nullptr); // "default"
    run_page_script(MENU_BIKE_SETUP, downs(6, "r").c_str());
    EXPECT_EQ(bike_setup.rider_texture.selected, 1);
    EXPECT_STREQ(bike_setup_chosen_picture(BIKE_PICTURE_GEAR), "@rider_body-green.png");
    EXPECT_EQ(rider_description_changed, 1);
    EXPECT_STREQ(bike_setup_graphics_prefix(), "450uxfv2016-");
}

// The expected texts are built with the same definition functions, so this checks which figure
// belongs to which item and how it is printed, not the formulas themselves. The model choice stays
// at its default, which has to be the definition looked up here.
TEST_F(BikeSetupPagesTest, SuspensionFiguresOfTheChosenModel) {
    const BikeDefinition* d = find_bike_definition("450uxf(2017)");
    ASSERT_NE(d, nullptr);
    char text[64], expected[64];
    // The slider runs in hundredths: 40 becomes the 0.4 given to the definition function.
    bike_setup.fork_spring_rate_adjustment.value = 40;
    ASSERT_TRUE(suspension_annotation(5, text, sizeof text));
    snprintf(expected, sizeof expected, "%.3f kg/mm", bike_definition_fork_spring_kg_mm(d, 0.4f));
    EXPECT_STREQ(text, expected);
    bike_setup.rear_sprocket_adjustment.value = -2;
    ASSERT_TRUE(suspension_annotation(15, text, sizeof text));
    snprintf(expected, sizeof expected, "%.2f teeth", bike_definition_rear_sprocket(d) - 2);
    EXPECT_STREQ(text, expected);
    ASSERT_TRUE(suspension_annotation(13, text, sizeof text));
    EXPECT_NE(strstr(text, " mm"), nullptr);
    // These items have no figure, and the function says so by returning false.
    for (int item : {0, 1, 4, 8, 16, 20, 21}) EXPECT_FALSE(suspension_annotation(item, text, 64));
    // A model without a built-in definition shows none.
    const char* unknown[] = {"homemade"};
    // The widget points at this local array until TearDown copies the defaults back over
    // bike_setup.
    bike_setup.bike.entries = unknown;
    bike_setup.bike.count = 1;
    bike_setup.bike.selected = 0;
    EXPECT_FALSE(suspension_annotation(5, text, sizeof text));
}

// What a setup file gives back stays within the slider: a NaN is refused, an infinity is the end
// it points at.
TEST_F(BikeSetupPagesTest, SetupNumbersReadBackBounded) {
    struct Case {
        const char* text;
        double expected;
    } cases[] = {{"900", 500}, {"-7", 0},   {"12.5", 12.5}, {"nan", 250},
                 {"inf", 500}, {"-inf", 0}, {"many", 250}};
    for (const Case& c : cases) {
        // A starting value inside the range shows refusal: "nan" and "many" leave it at 250, while
        // 900 and -7 are moved to the ends, 500 and 0.
        bike_setup.brake_torque.value = 250;
        // Returns 1 for refused text too, so the result does not tell whether the value was taken.
        EXPECT_EQ(read_bike_setup_key("brake_torque", c.text), 1);
        EXPECT_EQ(bike_setup.brake_torque.value, c.expected) << c.text;
    }
}

} // namespace

namespace {

// Installing the hooks fills net_menu_hooks, through which the net code can ask about the menu
// without calling it directly. The answer follows menu_page at the time of the call, so setting
// the global is enough here. The suspension page counts as closed although it is reached from the
// bike setup page.
TEST(DescriptionPages, TheClientHearsWhileTheRiderIsBeingChosen) {
    ui_install_net_hooks();
    ASSERT_NE(net_menu_hooks.description_page_open, nullptr);
    struct Case {
        int32_t page;
        int open;
    } cases[] = {{MENU_BIKE_SETUP, 1},
                 {MENU_LIST_CHOOSER, 1},
                 {MENU_MAIN, 0},
                 {MENU_CLOSED, 0},
                 {MENU_SUSPENSION, 0}};
    for (const Case& c : cases) {
        menu_page = c.page;
        EXPECT_EQ(net_menu_hooks.description_page_open(), c.open) << c.page;
    }
    // There is no fixture here to reset the menu, so the page is put back by hand for the tests
    // that follow.
    menu_page = MENU_MAIN;
}

} // namespace
