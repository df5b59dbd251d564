// The default-data generator: the same bytes on every run, and a rerun touches nothing.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

static std::string read_all(const std::filesystem::path& path) {
    std::string bytes;
    if (FILE* file = fopen(path.c_str(), "rb")) {
        char piece[65536];
        size_t got;
        while ((got = fread(piece, 1, sizeof piece, file)) > 0) bytes.append(piece, got);
        fclose(file);
    }
    return bytes;
}

static int run_generator(const std::filesystem::path& folder) {
    std::string command =
        std::string(getenv("VT_BUILD_DIR")) + "/tools/vt_gen_data '" + folder.string() + "'";
    return system(command.c_str());
}

TEST(DataGenerator, SameBytesEveryRunAndRerunsChangeNothing) {
    ASSERT_NE(getenv("VT_BUILD_DIR"), nullptr);
    ASSERT_NE(getenv("VT_GAME_DIR"), nullptr);
    char pattern[] = "/tmp/vt_gen_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::filesystem::path base = pattern, first = base / "a", second = base / "b" / "deeper";
    ASSERT_EQ(run_generator(first), 0);
    ASSERT_EQ(run_generator(second), 0);
    size_t files = 0;
    for (const auto& item : std::filesystem::recursive_directory_iterator(first)) {
        if (!item.is_regular_file()) continue;
        std::filesystem::path relative = std::filesystem::relative(item.path(), first);
        EXPECT_EQ(read_all(item.path()), read_all(second / relative)) << relative;
        files++;
    }
    EXPECT_GE(files, 1u);
    // The build's own game folder holds the same archive.
    std::filesystem::path game = getenv("VT_GAME_DIR");
    EXPECT_EQ(read_all(first / "zzzz.saf"), read_all(game / "zzzz.saf"));
    // A rerun over unchanged data leaves every file as it was (a rewrite would rename a new
    // file over it), so the build sees no change.
    struct stat before, after;
    ASSERT_EQ(stat((first / "zzzz.saf").c_str(), &before), 0);
    ASSERT_EQ(run_generator(first), 0);
    ASSERT_EQ(stat((first / "zzzz.saf").c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    EXPECT_FALSE(std::filesystem::exists(first / "zzzz.saf.new"));
    std::filesystem::remove_all(base);
}
