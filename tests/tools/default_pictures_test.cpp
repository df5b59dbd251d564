// Every picture the game asks for by default is in the generated game folder, and is a picture
// (or a link to one) that the game's own readers take.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "bike/bike.h"
#include "tools/default_pictures.h"

static std::string first_bytes(const std::string& path, size_t count) {
    std::string bytes(count, '\0');
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return "";
    bytes.resize(fread(&bytes[0], 1, count, file));
    fclose(file);
    return bytes;
}

static void expect_picture(const std::string& game, const char* name) {
    std::string head = first_bytes(game + "/" + name, 8);
    std::string ending = std::string(name).substr(std::string(name).size() - 4);
    ASSERT_GE(head.size(), 4u) << name << " was not written";
    if (head.compare(0, 5, "LINK ") == 0) return; // a link to a picture of its own
    if (ending == ".png")
        EXPECT_EQ(head.substr(1, 3), "PNG") << name;
    else
        EXPECT_EQ(head.substr(0, 2), "P6") << name;
}

TEST(DefaultPictures, GeneratorWritesEveryNamedPicture) {
    ASSERT_NE(getenv("VT_GAME_DIR"), nullptr);
    std::string game = getenv("VT_GAME_DIR");
    int count = 0;
    for (const char* const* name = default_picture_names; *name; name++, count++)
        expect_picture(game, *name);
    EXPECT_GE(count, 30);
    // Every built-in model's own bike picture, as its definition names it.
    for (int32_t i = 0; bike_definition_list[i]; i++)
        expect_picture(game, bike_definition_list[i]->bike_texture_name + 1);
}
