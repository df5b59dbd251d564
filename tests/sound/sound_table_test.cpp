// "SOUNDTABLE" files and raw sample files: what a good table holds, and that every damaged
// file fails whole with its messages and keeps nothing half-read.
#include <math.h>

#include "sound_test_support.h"

namespace {

// Loads small table files from a temporary game root and checks the parsed cells, the sharing of
// loaded data and the console messages of failed loads. The fixture lays down three raw sample
// files that the table texts name with "@"; each test then writes its own table and fetches it.
// The base SetUp has to run first, because it creates the folder that write() fills.
class SoundTableTest : public SoundFiles {
  protected:
    void SetUp() override {
        SoundFiles::SetUp();
        write("a.raw", raw_samples({0, 16384, -32768, 32767}));
        write("b.raw", raw_samples({100, 200}));
        write("empty.raw", "");
    }
};

TEST_F(SoundTableTest, AGoodTableHoldsItsRowsColumnsPeriodsAndRemaps) {
    // After the row rpms and column loads come the cells, row by row: a remap list closed by -1, a
    // period, then a sample name. Cell 2 has remap 0 7, period 2.9 and a.raw.
    write("t.table", "SOUNDTABLE 2 2\n 3000 9000\n 0 1\n"
                     "-1 1 @a.raw\n"
                     "5 -1 2 @b.raw\n"
                     "0 7 -1 2.9 @a.raw\n"
                     "-1 4 @b.raw\n");
    SoundTable* table = sound_table_get("@t.table");
    ASSERT_NE(table, nullptr) << printed();
    EXPECT_STREQ(table->name, "@t.table");
    ASSERT_EQ(table->rows, 2);
    ASSERT_EQ(table->columns, 2);
    const SoundTableCell* c = table->cells;
    EXPECT_EQ(c[0].rpm, 3000.0f);
    EXPECT_EQ(c[1].rpm, 3000.0f);
    EXPECT_EQ(c[2].rpm, 9000.0f);
    EXPECT_EQ(c[1].load, 1.0f);
    EXPECT_EQ(c[2].load, 0.0f);
    ASSERT_EQ(c[0].sample_count, 4);
    // Samples are 16-bit values divided by 32768, so 16384 gives 0.5 and the top value stays just
    // under 1.
    EXPECT_EQ(c[0].samples[1], 0.5f);
    EXPECT_EQ(c[0].samples[2], -1.0f);
    EXPECT_EQ(c[0].samples[3], 32767.0f / 32768.0f);
    EXPECT_EQ(c[0].remap, nullptr);
    ASSERT_EQ(c[1].remap_count, 1);
    EXPECT_EQ(c[1].remap[0], 1); // 5 mod 2
    EXPECT_EQ(c[2].period, 2);   // 2.9 truncated
    ASSERT_EQ(c[2].remap_count, 2);
    // 7 mod 2: entries are reduced by the truncated period.
    EXPECT_EQ(c[2].remap[1], 1);
    EXPECT_EQ(c[3].period, 4);
    // The same file name is the same table, and the two sample files were each read once.
    EXPECT_EQ(sound_table_get("@t.table"), table);
    // Cells 0 and 2 both name a.raw and must point at the same samples, not at two copies.
    EXPECT_EQ(c[0].samples, c[2].samples);
    EXPECT_EQ(sound_sample_cache_count(), 2);
}

TEST_F(SoundTableTest, ANegativeRemapEntryIsReducedAsUnsigned) {
    // -1 closes the list, so -2 is the nearest negative value that can be an entry. As unsigned it
    // is 4294967294, which leaves 2 when divided by 3; a signed remainder would be -2, useless as
    // an index.
    write("t.table", "SOUNDTABLE 1 1 0 0 -2 -1 3 @a.raw\n");
    SoundTable* table = sound_table_get("@t.table");
    ASSERT_NE(table, nullptr) << printed();
    EXPECT_EQ(table->cells[0].remap[0], (int32_t)(4294967294u % 3u));
}

TEST_F(SoundTableTest, APeriodBelowOneCountsAsOneCycle) {
    // The period 0 must be raised to 1 before the entry 6 is reduced by it, or the remainder would
    // divide by zero.
    write("t.table", "SOUNDTABLE 1 1 0 0 6 -1 0 @a.raw\n");
    SoundTable* table = sound_table_get("@t.table");
    ASSERT_NE(table, nullptr) << printed();
    EXPECT_EQ(table->cells[0].period, 1);
    EXPECT_EQ(table->cells[0].remap[0], 0);
}

struct BadTable {
    const char* text;
    // An empty string is found in any text, so such a case checks just the final error.
    const char* message; // besides the final "Error reading '@t.table'"
};

TEST_F(SoundTableTest, DamagedTablesFailWithTheirMessages) {
    // The cases follow the parser's path: header, counts, row values, remap lists, then sample
    // names. 100000 by 100000 is 10 billion cells, more than 32 bits can count. A data name needs
    // its "@" and may not climb with "..".
    const BadTable cases[] = {
        {"SOUNDTABEL 1 1 0 0 -1 1 @a.raw\n", ""},
        {"SOUNDTABLE 1\n", ""},
        {"SOUNDTABLE 0 1 0 -1 1 @a.raw\n", ""},
        {"SOUNDTABLE -4 1 0 0 -1 1 @a.raw\n", ""},
        {"SOUNDTABLE 100000 100000\n", ""},
        {"SOUNDTABLE 2 1 3000\n", ""}, // truncated in the rows
        {"SOUNDTABLE 1 1 0 0 1 2 x -1 1 @a.raw\n", "(0, 0) Bad remap entry"},
        {"SOUNDTABLE 1 1 0 0 1 2\n", "(0, 0) Bad remap entry"}, // no -1
        {"SOUNDTABLE 1 2 0 0 1 -1 1 @a.raw -1 1\n", "(0, 1) Error reading ''"},
        {"SOUNDTABLE 1 1 0 0 -1 1 @missing.raw\n", "(0, 0) Error reading '@missing.raw'"},
        {"SOUNDTABLE 1 1 0 0 -1 1 @empty.raw\n", "(0, 0) Error reading '@empty.raw'"},
        {"SOUNDTABLE 1 1 0 0 -1 1 /dev/zero\n", "(0, 0) '/dev/zero' is not a data name"},
        {"SOUNDTABLE 1 2 0 0 1 -1 1 @a.raw -1 1 @x/../../a.raw\n",
         "(0, 1) '@x/../../a.raw' is not a data name"},
        {"SOUNDTABLE 1 1 0 0 -1 1 a.raw\n", "(0, 0) 'a.raw' is not a data name"},
    };
    for (const BadTable& c : cases) {
        write("t.table", c.text);
        int32_t start = console_ring.next_line;
        // Moves the start of printed() so that messages of earlier cases cannot satisfy this one.
        console_start = start;
        // The same name is loaded in each round, so a failure must not be remembered, or later
        // texts would go unread.
        EXPECT_EQ(sound_table_get("@t.table"), nullptr) << c.text;
        std::string text = printed();
        EXPECT_NE(text.find(c.message), std::string::npos) << c.text << text;
        EXPECT_NE(text.find("Error reading '@t.table'"), std::string::npos) << c.text << text;
    }
}

TEST_F(SoundTableTest, AMissingTableFileFails) {
    EXPECT_EQ(sound_table_get("@none.table"), nullptr);
    EXPECT_NE(printed().find("Error reading '@none.table'"), std::string::npos);
}

TEST_F(SoundTableTest, AnOddTrailingByteOfASampleFileIsDropped) {
    // Three bytes make one whole sample, 8192 / 32768 = 0.25.
    write("odd.raw", raw_samples({8192}) + "x");
    int32_t count = 0;
    const float* samples = sound_samples_get("@odd.raw", &count);
    ASSERT_NE(samples, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(samples[0], 0.25f);
}

} // namespace
