// Search roots, the file index, ".saf" archives and the lookup order of "@" names.
#include <sys/stat.h>
#include <unistd.h>

#include "file_layer_fixture.h"

// Builds small folder trees and archives on disk and checks which file a name leads to. Names
// starting with "@" are looked up in the per-user root, the game root and then the archives, where
// a lower priority number wins. The index and the roots are process-wide state kept until
// free_file_index, so a test that changes the environment or the archives calls it before looking
// again. The last tests cover path helpers that need no tree.
static std::string gzip_of(const std::string& text) {
    char pattern[] = "/tmp/vt_gz_XXXXXX";
    int fd = mkstemp(pattern);
    close(fd);
    write_bytes(pattern, text);
    std::string packed = run_output(std::string("gzip -c -n ") + pattern);
    unlink(pattern);
    return packed;
}

// An archive is a text header with one "size name" line per member, a line holding just "-", then
// the members' bytes joined in the same order. A member x with the text "from b" gives "6
// x\n-\nfrom b".
static std::string archive_of(std::initializer_list<std::pair<std::string, std::string>> members) {
    std::string header, data;
    for (const auto& [name, bytes] : members) {
        header += std::to_string(bytes.size()) + " " + name + "\n";
        data += bytes;
    }
    return header + "-\n" + data;
}

// The pointer goes straight into the index's own storage, so it must not be used after
// free_file_index.
static const FileIndexEntry* entry_of(const char* name) {
    int32_t at = file_index_find(&file_index.entries, name);
    return at < 0 ? nullptr : (const FileIndexEntry*)file_index.entries.data + at;
}

TEST_F(FileTree, RootsAreUserFolderThenVtHome) {
    EXPECT_STREQ(get_search_root(0), user.c_str());
    EXPECT_STREQ(get_search_root(1), game.c_str());
    EXPECT_EQ(get_search_root(2), nullptr);
}

TEST_F(FileTree, WithoutVtHomeTheExecutablesFolderIsRootOne) {
    unsetenv("VT_HOME");
    free_file_index();
    // On Linux this link names the running program. Search roots end in a slash, which
    // parent_path() leaves off.
    std::string exe = std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
    EXPECT_STREQ(get_search_root(1), exe.c_str());
}

TEST_F(FileTree, WithoutAnyHomeOnlyTheGameRootIsLeftAndTakesWrites) {
    unsetenv("XDG_DATA_HOME");
    // Copied before unsetenv, since the text getenv points to need not outlive a change to the
    // environment.
    std::string saved_home = getenv("HOME") ? getenv("HOME") : "";
    unsetenv("HOME");
    free_file_index();
    EXPECT_STREQ(get_search_root(0), game.c_str());
    EXPECT_EQ(get_search_root(1), nullptr);
    // Writes go to root 0, which is the game folder once there is no per-user one.
    FileStream* stream = stream_open("@saves/a.txt", "wb");
    ASSERT_NE(stream, nullptr);
    stream_close(stream);
    EXPECT_TRUE(std::filesystem::exists(game + "saves/a.txt"));
    setenv("HOME", saved_home.c_str(), 1);
}

TEST_F(FileTree, LooseUserFileWinsOverGameFolderAndArchives) {
    write_bytes(user + "textures/a.png", "user");
    write_bytes(game + "textures/a.png", "game");
    // The member is spelled in another case than the name asked for and must still match.
    write_bytes(game + "data.saf", archive_of({{"Textures/A.PNG", "member"}, {"only/m", "m"}}));
    EXPECT_EQ(read_name("@textures/a.png"), "user");
    std::filesystem::remove(user + "textures/a.png");
    EXPECT_EQ(read_name("@textures/a.png"), "game");
    // The index is made once per run: a loose file removed later still shadows the member.
    std::filesystem::remove(game + "textures/a.png");
    // The index still leads to the removed game file, and the lookup does not fall back to the
    // member behind it.
    EXPECT_EQ(read_name("@textures/a.png"), "<none>");
    free_file_index();
    EXPECT_EQ(read_name("@textures/a.png"), "member");
    EXPECT_EQ(read_name("@ONLY/M"), "m");
}

TEST_F(FileTree, CaseInsensitiveHitThroughTheIndex) {
    write_bytes(game + "Tracks/Hill/Desc", "hill");
    // Linux file systems normally tell case apart, so joining root and name finds nothing and the
    // hit has to come from the index.
    EXPECT_EQ(read_name("@tracks/hill/desc"), "hill");
    EXPECT_EQ(read_name("@tracks/hill/nothing"), "<none>");
}

TEST_F(FileTree, ArchivesAreNumberedInSortedNameOrder) {
    write_bytes(game + "b.saf", archive_of({{"x", "from b"}}));
    write_bytes(user + "a.saf", archive_of({{"x", "from a"}}));
    EXPECT_EQ(read_name("@x"), "from a");
    ASSERT_TRUE(build_file_index());
    // The two roots hold 0 and 1, so archives start at 2. Sorting by full path would have put
    // b.saf first, as "game" comes before "share".
    EXPECT_EQ(entry_of("x")->priority, 2);
}

TEST_F(FileTree, GzipAgainstPlainByPriority) {
    struct Case {
        const char* what;
        const char* first_archive;  // sorts first: priority 2
        const char* second_archive; // priority 3
        const char* expected;
    };
    const Case cases[] = {
        {"plain wins on a lower number", "x", "x.gz", "plain"},
        {"gzip wins on a lower number", "x.gz", "x", "packed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        free_file_index();
        // The member's bytes must fit its name: "x.gz" gets real gzip data, "x" plain text. Both
        // answer to "@x".
        std::string first = !strcmp(c.first_archive, "x") ? "plain" : gzip_of("packed");
        std::string second = !strcmp(c.second_archive, "x") ? "plain" : gzip_of("packed");
        write_bytes(game + "a.saf", archive_of({{c.first_archive, first}}));
        write_bytes(game + "b.saf", archive_of({{c.second_archive, second}}));
        EXPECT_EQ(read_name("@x"), c.expected);
    }
    // Equal priority (one archive): the plain member stays.
    free_file_index();
    std::filesystem::remove(game + "b.saf");
    // The packed member is listed first, so the plain one wins by being plain and not by its place
    // in the header.
    write_bytes(game + "a.saf", archive_of({{"x.gz", gzip_of("packed")}, {"x", "plain"}}));
    EXPECT_EQ(read_name("@x"), "plain");
    // A loose x.gz in the per-user folder comes before every archive member.
    free_file_index();
    write_bytes(user + "x.gz", gzip_of("loose packed"));
    EXPECT_EQ(read_name("@x"), "loose packed");
}

TEST_F(FileTree, ArchiveHeaders) {
    std::string long_name(1020, 'n'); // "1 " + 1020 + newline = 1023 bytes: the longest line
    struct Case {
        const char* what;
        std::string archive;
        const char* member; // a name to look for
        const char* expected;
    };
    // One bad header line discards the whole archive: after "-5 a" the valid member b is not found
    // either. The sizes are also checked as a running total: 2147483000 + 1000 is 2147484000, past
    // 2^31, so c is lost although its own size is 1. A size that merely runs past the end of the
    // file is accepted, and reading stops where the file does.
    const Case cases[] = {
        {"well formed", "5 a\n3 b\n-\nhelloabc", "b", "abc"},
        {"white space and sign before the size", "  +5 a\n-\nhello", "a", "hello"},
        {"slash runs in a name", "2 a//b\n-\nab", "a/b", "ab"},
        {"no members", "-\n", "a", "<none>"},
        {"longest line", "1 " + long_name + "\n-\nz", long_name.c_str(), "z"},
        {"size past the end still indexed", "50 a\n-\nhello", "a", "hello"},
        {"empty file", "", "a", "<none>"},
        {"no closing line", "5 a\nhello", "a", "<none>"},
        {"line too long", "1 " + long_name + "n\n-\nz", "a", "<none>"},
        {"no number", "x a\n-\nhello", "a", "<none>"},
        {"negative size", "-5 a\n5 b\n-\nhello", "b", "<none>"},
        {"no name", "5\n-\nhello", "a", "<none>"},
        {"empty name", "5 \n-\nhello", "a", "<none>"},
        {"size too large", "3000000000 a\n1 b\n-\nx", "b", "<none>"},
        {"sizes adding past 2^31", "2147483000 a\n1000 b\n1 c\n-\nx", "c", "<none>"},
        {"closing line with a carriage return", "5 a\n-\r\nhello", "a", "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        free_file_index();
        write_bytes(game + "a.saf", c.archive);
        // A sound archive sorted after the one under test, which shows that a broken archive does
        // not stop later ones from being indexed.
        write_bytes(game + "b.saf", archive_of({{"after", "b"}}));
        EXPECT_EQ(read_name((std::string("@") + c.member).c_str()), c.expected);
        // A broken archive still uses up its number.
        ASSERT_NE(entry_of("after"), nullptr);
        EXPECT_EQ(entry_of("after")->priority, 3);
    }
}

TEST_F(FileTree, UniqueNameListAndDescriptions) {
    write_bytes(user + "Same.txt", "1");
    write_bytes(game + "same.txt", "2");
    write_bytes(game + "z.saf", archive_of({{"SAME.TXT", "3"}, {"inner", "4"}}));
    const char** names = list_all_files();
    ASSERT_NE(names, nullptr);
    std::vector<std::string> listed;
    // The list ends with a null pointer.
    for (; *names; names++) listed.push_back(*names);
    // Names differing only in case are listed once, in the spelling of the entry that wins, here
    // the user's. The order ignores case too: by byte value "Same.txt" would come before "inner".
    EXPECT_EQ(listed, (std::vector<std::string>{"inner", "Same.txt", "z.saf"}));
    // Room for the 9 characters of "inner -> " and the terminator: a longer description is cut and
    // still counts as success.
    char text[10];
    ASSERT_TRUE(describe_file_entry(0, text, sizeof text));
    EXPECT_STREQ(text, "inner -> ");
    char full[512];
    ASSERT_TRUE(describe_file_entry(1, full, sizeof full));
    EXPECT_EQ(std::string(full), "Same.txt -> " + user + "Same.txt");
    EXPECT_FALSE(describe_file_entry(5, full, sizeof full));
    EXPECT_FALSE(describe_file_entry(-1, full, sizeof full));
}

TEST_F(FileTree, FindOnEmptyIndexAndPastTheLastName) {
    // The initialiser follows the field order: data, capacity, count, element size.
    GrowableArray empty = {nullptr, 0, 0, (int32_t)sizeof(FileIndexEntry)};
    EXPECT_EQ(file_index_find(&empty, "a"), -1);
    write_bytes(game + "b", "b");
    ASSERT_TRUE(build_file_index());
    // With "b" as the one entry, "c" sorts behind it and "a" before it, so a search that returned
    // the nearest place would fail one of these checks.
    EXPECT_EQ(file_index_find(&file_index.entries, "c"), -1);
    EXPECT_EQ(file_index_find(&file_index.entries, "a"), -1);
    EXPECT_EQ(file_index_find(&file_index.entries, "B"), 0);
}

TEST_F(FileTree, WalkSkipsLinkLoopsAndIndexesRegularFilesOnly) {
    write_bytes(game + "tracks/hill/desc", "hill");
    // Both links lead back to the tracks folder, so a walk that followed them blindly would go
    // round for ever.
    ASSERT_EQ(symlink("..", (game + "tracks/hill/up").c_str()), 0);
    ASSERT_EQ(symlink(".", (game + "tracks/self").c_str()), 0);
    ASSERT_EQ(symlink((game + "tracks/hill/desc").c_str(), (game + "linked_desc").c_str()), 0);
    ASSERT_EQ(mkfifo((game + "pipe").c_str(), 0600), 0);
    ASSERT_TRUE(build_file_index());
    std::vector<std::string> listed;
    for (const char** names = list_all_files(); *names; names++) listed.push_back(*names);
    EXPECT_EQ(listed, (std::vector<std::string>{"linked_desc", "tracks/hill/desc"}));
    // stream_open reads regular files only: a folder or a pipe never opens.
    EXPECT_EQ(stream_open("@tracks/hill", "rb"), nullptr);
    EXPECT_EQ(stream_open((game + "tracks").c_str(), "rb"), nullptr);
    // Nobody writes to this pipe, and an ordinary blocking open for reading would wait for a
    // writer.
    EXPECT_EQ(stream_open("@pipe", "rb"), nullptr);
    EXPECT_EQ(read_name("@linked_desc"), "hill");
}

TEST(FilePaths, JoinPath) {
    char* joined = join_path("C:\\dir\\", "/x/");
    // Backslashes become slashes, runs of slashes shrink to one and a trailing slash is kept. The
    // caller frees the result.
    EXPECT_STREQ(joined, "C:/dir/x/");
    mem_free(joined);
    joined = join_path("//a///", "b//c");
    EXPECT_STREQ(joined, "/a/b/c");
    mem_free(joined);
    EXPECT_EQ(join_path(nullptr, "b"), nullptr);
}

TEST(FilePaths, SafeDataNames) {
    // A good name is "@" and a relative path. A ".." component is refused at the start, in the
    // middle and at the end, while dots inside a component, as in "@a.b/c.gz", are fine.
    const std::pair<const char*, int> cases[] = {
        {"@tracks/hill/desc", 1},
        {"@a", 1},
        {"@a.b/c.gz", 1},
        {"tracks/hill", 0},
        {"@", 0},
        {"@/etc/passwd", 0},
        {"@../secret", 0},
        {"@tracks/../x", 0},
        {"@tracks/..", 0},
        {"@a\\b", 0},
        {"@..", 0},
        {"", 0},
    };
    for (const auto& [name, safe] : cases) EXPECT_EQ(is_safe_data_name(name), safe) << name;
    EXPECT_EQ(is_safe_data_name(nullptr), 0);
}

TEST(FilePaths, WorkingSetRange) {
    const uint64_t mib = 1048576;
    uint32_t minimum = 0, maximum = 0;
    EXPECT_TRUE(working_set_range(512 * mib, &minimum, &maximum));
    // At 512 MiB both bounds are 32 MiB below the total. At 4096 MiB they part, to 1024 and 2016,
    // so neither simply follows the total.
    EXPECT_EQ(minimum, 480 * mib);
    EXPECT_EQ(maximum, 480 * mib);
    EXPECT_TRUE(working_set_range(4096 * mib, &minimum, &maximum));
    EXPECT_EQ(minimum, 1024 * mib);
    EXPECT_EQ(maximum, 2016 * mib);
    // One byte under 64 MiB is already too little for a range.
    EXPECT_FALSE(working_set_range(64 * mib - 1, &minimum, &maximum));
    tune_working_set(); // only logs
}
