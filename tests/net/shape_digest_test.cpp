// The shape-file check: the generated shapes are accepted, any change to them is not.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "net_test_support.h"

namespace {

// Checks that the shape digest accepts the generated files and rejects them once one is altered,
// swapped or missing. Each test works on its own copy in a temporary folder, which the environment
// variables name as the game folder, so the generated files are never written to. check() drops
// the file index, runs the digest check and returns the global result. The order of this array
// matters, because the missing-file test hashes the files in this order to work out the digest it
// expects.
const char* const shape_names[] = {
    "generic_frame.shp", "generic_fork_upper.shp", "generic_fork_lower.shp", "generic_swingarm.shp",
    "front_wheel.shp",   "rear_wheel.shp",         "generic_rider.shp",
};

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_all(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class ShapeDigest : public ::testing::Test {
  protected:
    std::string base, game;
    void SetUp() override {
        char pattern[] = "/tmp/vt_shapes_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base = pattern;
        game = base + "/game/";
        std::filesystem::create_directories(game);
        std::filesystem::create_directories(base + "/share");
        const char* generated = getenv("VT_GAME_DIR");
        // Without VT_GAME_DIR the setup stops here and the test body does not run.
        ASSERT_NE(generated, nullptr);
        for (const char* name : shape_names)
            std::filesystem::copy_file(std::string(generated) + "/" + name, game + name);
        setenv("XDG_DATA_HOME", (base + "/share").c_str(), 1);
        setenv("VT_HOME", game.c_str(), 1);
        // The index is dropped once the variables point to the new folder, so that lookups do not
        // rest on an earlier one.
        free_file_index();
    }
    void TearDown() override {
        free_file_index();
        shape_files_match = 0;
        // With an error code passed in, a failed removal is ignored instead of throwing out of
        // TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(base, ignored);
    }
    int check() {
        free_file_index();
        check_shape_file_digest();
        return shape_files_match;
    }
};

TEST_F(ShapeDigest, TheGeneratedShapesAreAccepted) {
    EXPECT_EQ(check(), 1);
}

TEST_F(ShapeDigest, AnyChangedByteRejects) {
    for (const char* name : shape_names) {
        std::string original = read_all(game + name);
        ASSERT_FALSE(original.empty()) << name;
        std::string changed = original;
        // Flipping the lowest bit of the middle byte keeps the length the same, so only the
        // content can give the change away. The file must not be empty, or this index would be out
        // of range.
        changed[changed.size() / 2] ^= 1;
        write_all(game + name, changed);
        EXPECT_EQ(check(), 0) << name;
        write_all(game + name, original);
    }
    // With every file restored the check passes again, which ties the rejections above to the
    // changed bytes.
    EXPECT_EQ(check(), 1);
}

TEST_F(ShapeDigest, TheFileOrderCounts) {
    std::string frame = read_all(game + "generic_frame.shp");
    std::string rider = read_all(game + "generic_rider.shp");
    // Both files keep valid content; only the first and last places in the hashing order are
    // exchanged.
    write_all(game + "generic_frame.shp", rider);
    write_all(game + "generic_rider.shp", frame);
    EXPECT_EQ(check(), 0);
}

TEST_F(ShapeDigest, AMissingFileCountsAsEmpty) {
    std::filesystem::remove(game + "front_wheel.shp");
    Ripemd160Context context;
    ripemd160_init(&context);
    for (const char* name : shape_names) {
        // Leaving the file out adds no bytes to the hash, just as an empty file would, so the
        // expected digest is that of the other six joined together.
        if (std::string(name) == "front_wheel.shp") continue;
        std::string bytes = read_all(game + name);
        ripemd160_update(&context, bytes.data(), (uint32_t)bytes.size());
    }
    ripemd160_final(&context);
    char expected[41];
    // Each step writes two digits and a terminating zero, which the next step overwrites. Twenty
    // bytes make 40 digits, and the last zero fills the 41st place.
    for (int k = 0; k < 20; k++) snprintf(expected + 2 * k, 3, "%02x", context.digest[k]);
    free_file_index();
    char hex[41];
    digest_shape_files(hex);
    EXPECT_STREQ(hex, expected);
    EXPECT_EQ(check(), 0);
}

} // namespace
