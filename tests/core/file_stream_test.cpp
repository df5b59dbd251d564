// FileStream over loose files, archive members and gzip data made by the real gzip program.
#include <unistd.h>

#include "file_layer_fixture.h"

// Text that compresses unevenly, so deflate blocks of every kind show up.
static std::string varied_text(size_t size) {
    std::string text;
    // A fixed seed gives the same text on every run. The unsigned arithmetic wraps at 2^32 by
    // definition.
    uint32_t state = 12345;
    while (text.size() < size) {
        state = state * 1103515245u + 12345u;
        uint32_t kind = (state >> 16) % 4;
        if (kind == 0) text += "height " + std::to_string(state % 100000) + "\n";
        if (kind == 1) text += std::string(1 + (state >> 8) % 40, (char)('a' + state % 26));
        // This can be any byte value, zero and 0xff included, so stream_getc has to return bytes
        // as non-negative numbers: the reading helper stops at the first negative one.
        if (kind == 2) text.push_back((char)(state >> 24));
        if (kind == 3) text += "gate 3 0.5 1.25 -7\n";
    }
    // The last piece may overshoot the wanted size, so the text is cut to it.
    text.resize(size);
    return text;
}

// Adds gzip data to the temporary tree, either straight from the gzip program or with a header put
// together by hand around its compressed bytes.
class GzipFiles : public FileTree {
  protected:
    // gzip's own output for text, made by the gzip program with the given options.
    std::string gzip_program(const std::string& text, const char* options) {
        // The source lies in the base folder, outside both search roots, so it cannot turn up in
        // lookups of "@" names.
        std::string plain = base + "/source.txt";
        write_bytes(plain, text);
        return run_output(std::string("gzip -c ") + options + " " + plain);
    }
    // The raw deflate data of gzip's output, between its 10-byte header and 8-byte trailer.
    std::string deflate_data(const std::string& text) {
        // With -n gzip stores no file name, which keeps the header at exactly 10 bytes. The cut
        // below relies on that.
        std::string packed = gzip_program(text, "-n");
        return packed.substr(10, packed.size() - 18);
    }
    // The optional fields go between the fixed header and the data, in the order the format sets:
    // extra field, name, comment, header checksum. The trailer is eight zero bytes and does not
    // match the text, so the cases that open also show that a wrong trailer does not spoil the
    // reading.
    std::string crafted(uint8_t flags, const std::string& fields, const std::string& text) {
        std::string header = {'\x1f', '\x8b', '\x08', (char)flags, 0, 0, 0, 0, 0, 3};
        return header + fields + deflate_data(text) + std::string(8, '\0');
    }
};

TEST_F(GzipFiles, HeaderVariants) {
    const std::string text = "terrain 1024 1024\nscale 0.5\n";
    // Length 6: one subfield "AB" of two bytes.
    const std::string extra("\x06\x00"
                            "AB\x02\x00"
                            "xy",
                            8);
    struct Case {
        const char* what;
        std::string file;
        bool opens;
    };
    // The extra field that is cut short announces 0x40, or 64, bytes, but the file ends after two
    // of them: 10 bytes of header, 2 of length, 2 of content, 14 in all.
    const Case cases[] = {
        {"gzip -N (name and time)", gzip_program(text, "-N"), true},
        {"gzip -9 -n", gzip_program(text, "-9 -n"), true},
        {"extra field", crafted(4, extra, text), true},
        {"name and comment", crafted(8 | 16, std::string("n.txt\0a comment\0", 16), text), true},
        {"header checksum, unchecked", crafted(2, "\xde\xad", text), true},
        {"every field", crafted(2 | 4 | 8 | 16 | 1, extra + std::string("n\0c\0\x01\x02", 6), text),
         true},
        {"reserved flag bit", crafted(32, "", text), false},
        {"extra field cut short",
         crafted(4,
                 std::string("\x40\x00"
                             "AB",
                             4),
                 "")
             .substr(0, 14),
         false},
        {"header checksum cut short", std::string("\x1f\x8b\x08\x02\0\0\0\0\0\x03\x01", 11), false},
        {"not deflate", std::string("\x1f\x8b\x07\0\0\0\0\0\0\x03", 10) + deflate_data(text),
         false},
        {"wrong magic", std::string("\x1f\x8c\x08\0\0\0\0\0\0\x03", 10) + deflate_data(text),
         false},
        {"three bytes", std::string("\x1f\x8b\x08", 3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = base + "/case.txt";
        // Only case.txt.gz may be there, so an open of case.txt that succeeds has gone through the
        // packed file.
        std::filesystem::remove(path);
        write_bytes(path + ".gz", c.file);
        FileStream* stream = stream_open(path.c_str(), "rb");
        ASSERT_EQ(stream != nullptr, c.opens);
        if (!stream) continue;
        // The text comes out right only if the header was skipped to the exact byte where the
        // compressed data begins.
        EXPECT_EQ(read_stream_getc(stream), text);
        // Seeking is refused on gzip data, even back to the start; on a plain archive member the
        // same call returns 1.
        EXPECT_EQ(stream_seek(stream, 0), 0);
        stream_close(stream);
    }
}

TEST_F(GzipFiles, OneMebibyteAcrossBothBufferSizes) {
    const std::string text = varied_text(1 << 20);
    write_bytes(game + "big.txt.gz", gzip_program(text, "-6 -n"));
    EXPECT_EQ(read_name("@big.txt"), text);
    // The sizes lie just below, on and just above 1024 and 16384, with a single byte and a very
    // large piece at the ends.
    const int32_t pieces[] = {1, 1000, 1023, 1024, 1025, 16383, 16384, 16385, 100000};
    for (int32_t piece : pieces) {
        SCOPED_TRACE(piece);
        FileStream* stream = stream_open("@big.txt", "rb");
        ASSERT_NE(stream, nullptr);
        // The read that finds the end still asks for a full piece behind the whole text, so the
        // buffer has room for one more.
        std::string got(text.size() + piece, '\0');
        size_t at = 0;
        for (int32_t n; (n = stream_read(stream, &got[at], piece)) > 0;) at += (size_t)n;
        got.resize(at);
        // Compared inside EXPECT_TRUE so that a failure does not print a mebibyte of text.
        EXPECT_TRUE(got == text) << "read " << at << " of " << text.size();
        EXPECT_EQ(stream_getc(stream), -1);
        stream_close(stream);
    }
}

TEST_F(GzipFiles, TruncatedDataEndsEarlyWithoutHanging) {
    const std::string text = varied_text(200000);
    std::string packed = gzip_program(text, "-n");
    // Losing 4 bytes cuts only into the 8-byte trailer. A cut at 11 leaves the 10-byte header and
    // a single byte of data, which is still enough for the stream to open.
    const size_t cuts[] = {packed.size() - 4, packed.size() / 2, 40, 11};
    for (size_t cut : cuts) {
        SCOPED_TRACE(cut);
        write_bytes(base + "/cut.gz", packed.substr(0, cut));
        FileStream* stream = stream_open((base + "/cut").c_str(), "rb");
        ASSERT_NE(stream, nullptr);
        std::string got = read_stream_getc(stream);
        EXPECT_EQ(stream_getc(stream), -1);
        stream_close(stream);
        // Stops the test if too much came out, before the prefix check below.
        ASSERT_LE(got.size(), text.size());
        // What was decoded before the break must be a true beginning of the text, with no stray
        // bytes after it.
        EXPECT_TRUE(text.compare(0, got.size(), got) == 0);
        if (cut == packed.size() - 4) {
            EXPECT_EQ(got.size(), text.size()); // only the trailer was lost
        } else {
            EXPECT_LT(got.size(), text.size());
        }
    }
}

TEST_F(GzipFiles, MemberInsideArchiveStopsAtItsEnd) {
    // The member holds only the first half of the compressed data; the second half is the next
    // member. Reading on past the member would decode the whole text.
    const std::string text = varied_text(100000);
    std::string packed = gzip_program(text, "-n");
    std::string first = packed.substr(0, packed.size() / 2), rest = packed.substr(first.size());
    // The halves lie back to back in the archive, so only the member's recorded size tells the
    // reader where to stop.
    std::string archive = std::to_string(first.size()) + " half.gz\n" +
                          std::to_string(rest.size()) + " rest\n-\n" + first + rest;
    write_bytes(game + "a.saf", archive);
    std::string got = read_name("@half");
    EXPECT_GT(got.size(), 0u);
    EXPECT_LT(got.size(), text.size());
    EXPECT_TRUE(text.compare(0, got.size(), got) == 0);
    // This name has no ".gz" ending, so its compressed bytes come back as they are.
    EXPECT_EQ(read_name("@rest"), rest);
}

TEST_F(FileTree, ArchiveMemberLimitsAndSeek) {
    write_bytes(game + "a.saf", "4 four\n3 next\n-\nABCDxyz");
    FileStream* stream = stream_open("@four", "rb");
    ASSERT_NE(stream, nullptr);
    char buffer[16];
    // Ten bytes are asked for and four arrive: the "xyz" that follows in the archive belongs to
    // the next member.
    EXPECT_EQ(stream_read(stream, buffer, 10), 4);
    EXPECT_EQ(std::string(buffer, 4), "ABCD");
    EXPECT_EQ(stream_getc(stream), -1);
    // The member's length is not a valid target; of its four bytes, offset 3 is the last.
    EXPECT_EQ(stream_seek(stream, 4), 0);
    // A successful seek also ends the end-of-data state that the read above ran into.
    ASSERT_EQ(stream_seek(stream, 0), 1);
    EXPECT_EQ(read_stream_getc(stream), "ABCD");
    ASSERT_EQ(stream_seek(stream, 2), 1);
    EXPECT_EQ(stream_gets(stream, buffer, sizeof buffer), buffer);
    EXPECT_STREQ(buffer, "CD");
    EXPECT_EQ(stream_gets(stream, buffer, sizeof buffer), nullptr);
    EXPECT_EQ(stream_gets(stream, buffer, 1), buffer); // n = 1: empty text, even at the end
    EXPECT_STREQ(buffer, "");
    stream_close(stream);
}

TEST_F(FileTree, GetsSplitsLongLinesAndKeepsNewlines) {
    write_bytes(base + "/lines", "first line\nsecond\nlast");
    FileStream* stream = stream_open((base + "/lines").c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    char buffer[8];
    // A buffer of 8 takes 7 characters and the terminator. "first line\n" therefore comes in two
    // parts, while "second\n" fits exactly and leaves no empty piece behind. The last line has no
    // newline, and none is added.
    const char* expected[] = {"first l", "ine\n", "second\n", "last"};
    for (const char* line : expected) {
        ASSERT_EQ(stream_gets(stream, buffer, sizeof buffer), buffer);
        EXPECT_STREQ(buffer, line);
    }
    EXPECT_EQ(stream_gets(stream, buffer, sizeof buffer), nullptr);
    stream_close(stream);
}

TEST_F(FileTree, WritesCreateTheirFoldersInRootZero) {
    FileStream* stream = stream_open("@results/2024/race.txt", "wb");
    ASSERT_NE(stream, nullptr);
    // The result is 1 for success, not the character written as with fputc.
    EXPECT_EQ(stream_putc(stream, 'R'), 1);
    EXPECT_GE(stream_puts(stream, "ace "), 0);
    EXPECT_EQ(stream_write(stream, "one", 3), 3);
    // The return value is the number of characters written: " 7 2.5\n" has 7.
    EXPECT_EQ(stream_printf(stream, " %d %.1f\n", 7, 2.5), 7);
    EXPECT_EQ(stream_flush(stream), 0);
    stream_close(stream);
    // Read with plain file calls, to prove where the file landed without relying on the lookup.
    EXPECT_EQ(read_bytes(user + "results/2024/race.txt"), "Race one 7 2.5\n");
    // Written after the index was built: still found through the root.
    EXPECT_EQ(read_name("@results/2024/race.txt"), "Race one 7 2.5\n");
    // Plain paths get their missing folders too when opened for writing.
    stream = stream_open((base + "/plain/dir/f.bin").c_str(), "wb");
    ASSERT_NE(stream, nullptr);
    stream_close(stream);
    EXPECT_TRUE(std::filesystem::exists(base + "/plain/dir/f.bin"));
    EXPECT_EQ(stream_open((base + "/missing/f.bin").c_str(), "rb"), nullptr);
}

TEST_F(FileTree, ReplaceFileRenamesAtomicallyAndKeepsTheTargetOnFailure) {
    write_bytes(user + "setup.txt", "old");
    write_bytes(user + "setup.txt.new", "new");
    EXPECT_EQ(replace_file("@setup.txt.new", "@setup.txt"), 1);
    EXPECT_EQ(read_bytes(user + "setup.txt"), "new");
    // The source has to be gone: a copy would have left it behind.
    EXPECT_FALSE(std::filesystem::exists(user + "setup.txt.new"));
    // A missing source fails and the target stays as it was.
    EXPECT_EQ(replace_file("@nothing.new", "@setup.txt"), 0);
    EXPECT_EQ(read_bytes(user + "setup.txt"), "new");
    // Plain paths are taken as they are.
    write_bytes(base + "/p.new", "p");
    EXPECT_EQ(replace_file((base + "/p.new").c_str(), (base + "/p").c_str()), 1);
    EXPECT_EQ(read_bytes(base + "/p"), "p");
}

TEST_F(FileTree, OpenHomeFolderStartsXdgOpenWithThePathAsItsOwnArgument) {
    // A folder name a shell would act on: it must reach xdg-open as one argument, unchanged.
    std::string odd = base + "/my data; touch hacked $(id)";
    setenv("XDG_DATA_HOME", odd.c_str(), 1);
    // Makes the next lookup work out the per-user root from the new environment.
    free_file_index();
    std::string bin = base + "/bin", record = base + "/xdg-open.args";
    write_bytes(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + record +
                                       ".tmp'\nmv '" + record + ".tmp' '" + record + "'\n");
    // write_bytes creates an ordinary file, which could not be run without this.
    chmod((bin + "/xdg-open").c_str(), 0755);
    std::string saved_path = getenv("PATH") ? getenv("PATH") : "";
    // The folder goes in front, so this program is found before an installed xdg-open.
    setenv("PATH", (bin + ":" + saved_path).c_str(), 1);
    open_home_folder();
    setenv("PATH", saved_path.c_str(), 1);
    // The program may still be running when open_home_folder returns, so the test waits for its
    // record, up to 500 times 10 ms, or about 5 seconds.
    for (int i = 0; i < 500 && !std::filesystem::exists(record); i++) usleep(10000);
    // One argument, spaces and all, and without the slash that ends a search root.
    EXPECT_EQ(read_bytes(record), "1\n" + odd + "/Vantrel\n");
    EXPECT_TRUE(std::filesystem::is_directory(odd + "/Vantrel"));
    // A shell would have split the folder name at the semicolon, run touch and left this file in
    // the working folder.
    EXPECT_FALSE(std::filesystem::exists("hacked"));
}
