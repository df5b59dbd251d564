// The start-up check of the game data: the generated archive passes, a changed byte within the
// first MiB fails, one after it does not matter.
#include "file_layer_fixture.h"

static std::string digest_hex_of_head(const std::string& bytes) {
    Ripemd160Context context;
    ripemd160_init(&context);
    size_t head = bytes.size() < 1048576 ? bytes.size() : 1048576;
    ripemd160_update(&context, bytes.data(), (uint32_t)head);
    ripemd160_final(&context);
    char hex[41];
    for (int i = 0; i < 20; i++) snprintf(hex + 2 * i, 3, "%02X", context.digest[i]);
    return hex;
}

TEST_F(FileTree, GeneratedGameDataPasses) {
    const char* game_dir = getenv("VT_GAME_DIR");
    ASSERT_NE(game_dir, nullptr);
    setenv("VT_HOME", game_dir, 1);
    setenv("XDG_DATA_HOME", (base + "/fresh/share").c_str(), 1);
    free_file_index();
    EXPECT_EQ(check_game_data(), 1);
    // The per-user folder is made on the way.
    EXPECT_TRUE(std::filesystem::is_directory(base + "/fresh/share/Vantrel"));
    // The archive is a real data archive: its readme member is indexed.
    EXPECT_NE(read_name("@readme"), "<none>");
}

TEST_F(FileTree, MissingOrForeignGameDataFails) {
    EXPECT_EQ(check_game_data(), 0);
    write_bytes(game + "zzzz.saf", "-\n");
    EXPECT_EQ(check_game_data(), 0);
    std::filesystem::remove(game + "zzzz.saf");
    std::filesystem::create_directories(game + "zzzz.saf");
    EXPECT_EQ(check_game_data_against(digest_hex_of_head("").c_str()), 0);
}

TEST_F(FileTree, DigestCoversExactlyTheFirstMebibyte) {
    const char* game_dir = getenv("VT_GAME_DIR");
    ASSERT_NE(game_dir, nullptr);
    std::string archive = read_bytes(std::string(game_dir) + "/zzzz.saf");
    ASSERT_FALSE(archive.empty());
    // Padding past the last member changes no member but makes the file longer than a MiB.
    archive.resize(1048576 + 4096, 'p');
    const std::string hex = digest_hex_of_head(archive);
    struct Case {
        const char* what;
        long flipped; // -1: none
        int passes;
    };
    const Case cases[] = {
        {"unchanged", -1, 1},
        {"first byte", 0, 0},
        {"last byte of the first MiB", 1048575, 0},
        {"first byte after it", 1048576, 1},
        {"last byte", 1048576 + 4095, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string copy = archive;
        if (c.flipped >= 0) copy[(size_t)c.flipped] ^= 0x01;
        write_bytes(game + "zzzz.saf", copy);
        EXPECT_EQ(check_game_data_against(hex.c_str()), c.passes);
    }
    // Found in the per-user root as well.
    std::filesystem::remove(game + "zzzz.saf");
    write_bytes(user + "zzzz.saf", archive);
    EXPECT_EQ(check_game_data_against(hex.c_str()), 1);
}
