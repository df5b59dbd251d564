// Rider descriptions: the local rider's text in the room given, and the slot tables a server's
// text fills.
#include <string.h>

#include "net_test_support.h"

namespace {

class RiderDescriptions : public ::testing::Test {
  protected:
    void SetUp() override { net_clear_slot_tables(); }
    void TearDown() override { SetUp(); }
    static std::string or_none(const char* s) { return s ? s : "<none>"; }
};

TEST_F(RiderDescriptions, FullTextFillsEveryTable) {
    net_parse_rider_description(4, "250uxf(2009)|@gear-a|@bike-b|@wheels-c|@helmet-d\n12\nJo Dirt");
    RiderDescription d;
    ASSERT_TRUE(net_slot_description(4, &d));
    EXPECT_STREQ(d.model_name, "250uxf(2009)");
    EXPECT_STREQ(d.rider_texture, "@gear-a");
    EXPECT_STREQ(d.bike_texture, "@bike-b");
    EXPECT_STREQ(d.wheel_texture, "@wheels-c");
    EXPECT_STREQ(d.helmet_texture, "@helmet-d");
    EXPECT_STREQ(d.number, "12");
    EXPECT_STREQ(d.name, "Jo Dirt");
    EXPECT_FALSE(net_slot_description(5, &d));
    EXPECT_FALSE(net_slot_description(160, &d));
    EXPECT_FALSE(net_slot_description(-1, &d));
}

TEST_F(RiderDescriptions, PartsOfATextLeaveTheRestAsItWas) {
    net_parse_rider_description(2, "m1|@g1|@b1|@w1|@h1\n55\nFirst");
    struct Case {
        const char* text;
        const char* model;
        const char* gear;
        const char* helmet;
        const char* number;
        const char* name;
    };
    const Case cases[] = {
        // The short form: model, number and name; the pictures stay.
        {"m2\n7\nSecond", "m2", "@g1", "@h1", "7", "Second"},
        // Only the first three characters of the number are kept; a further line is dropped.
        {"m3|@g3\n1234\nThird\nextra", "m3", "@g3", "@h1", "123", "Third"},
        // No name line: the name stays.
        {"m4\n9", "m4", "@g3", "@h1", "9", "Third"},
        // A sixth field ends the fifth.
        {"m5|@g5|@b5|@w5|@h5|more\n8\nFifth", "m5", "@g5", "@h5", "8", "Fifth"},
        // No number line at all.
        {"m6", "m6", "@g5", "@h5", "8", "Fifth"},
    };
    for (const Case& c : cases) {
        net_parse_rider_description(2, c.text);
        RiderDescription d;
        ASSERT_TRUE(net_slot_description(2, &d)) << c.text;
        EXPECT_EQ(or_none(d.model_name), c.model) << c.text;
        EXPECT_EQ(or_none(d.rider_texture), c.gear) << c.text;
        EXPECT_EQ(or_none(d.helmet_texture), c.helmet) << c.text;
        EXPECT_EQ(or_none(d.number), c.number) << c.text;
        EXPECT_EQ(or_none(d.name), c.name) << c.text;
    }
}

// Pictures come from the data tree only: an empty name, a path of the machine or a name that
// climbs out of the tree stands for the default picture.
TEST_F(RiderDescriptions, PictureNamesAreConfinedToTheDataTree) {
    struct Case {
        const char* name;
        bool kept;
    };
    const Case cases[] = {
        {"@riders/gear-red.png", true},
        {"", false},
        {"/etc/passwd", false},
        {"gear.png", false},
        {"@../secret", false},
        {"@a\\b", false},
        {"@/root", false},
    };
    for (const Case& c : cases) {
        net_parse_rider_description(1, (std::string("m|") + c.name + "|@b||\n1\nN").c_str());
        RiderDescription d;
        ASSERT_TRUE(net_slot_description(1, &d));
        if (c.kept)
            EXPECT_STREQ(d.rider_texture, c.name);
        else
            EXPECT_EQ(d.rider_texture, nullptr) << c.name;
        EXPECT_STREQ(d.bike_texture, "@b") << c.name;
        EXPECT_EQ(d.wheel_texture, nullptr) << c.name;
    }
}

TEST_F(RiderDescriptions, BuildFitsTheRoomGiven) {
    // The player as the setup describes him: "450uxf(2017)", no pictures, "999", "Ned Roostly".
    RiderDescription player;
    memset(&player, 0, sizeof player);
    shell_player_description(&player);
    std::string full =
        std::string(player.model_name) + "||||\n" + player.number + "\n" + player.name;
    std::string short_form =
        std::string(player.model_name) + "\n" + player.number + "\n" + player.name;
    struct Case {
        int32_t room;
        std::string text;
    };
    const Case cases[] = {
        {(int32_t)full.size() + 1, full},
        {(int32_t)full.size(), short_form},
        {(int32_t)short_form.size() + 1, short_form},
        {10, short_form.substr(0, 9)},
    };
    for (const Case& c : cases) {
        char buffer[1024];
        memset(buffer, 'z', sizeof buffer);
        net_build_rider_description(buffer, c.room);
        EXPECT_EQ(std::string(buffer), c.text) << c.room;
    }
}

TEST_F(RiderDescriptions, BuiltTextParsesBack) {
    char buffer[NET_DESCRIPTION_ROOM + 1];
    net_build_rider_description(buffer, sizeof buffer);
    net_parse_rider_description(0, buffer);
    RiderDescription player, parsed;
    memset(&player, 0, sizeof player);
    shell_player_description(&player);
    ASSERT_TRUE(net_slot_description(0, &parsed));
    EXPECT_STREQ(parsed.model_name, player.model_name);
    EXPECT_STREQ(parsed.number, player.number);
    EXPECT_STREQ(parsed.name, player.name);
}

} // namespace
