// stream_scanf: the program's own rules, case by case, and its number reader against strtod.
#include <math.h>

#include <random>

#include "file_layer_fixture.h"

// Writes short texts to files, reads them back with stream_scanf and checks the return value, the
// stored bytes and the character left in the stream. A table pins the conversion rules one by one;
// further tests cover the stored width of integers, scanning inside an archive member, and the
// number reader's rounding against the C library. The tests share the temporary tree of FileTree,
// and open_text supplies the stream for all but the archive test.
class ScanText : public FileTree {
  protected:
    FileStream* open_text(const std::string& text) {
        // The path is the same on each call, so a test closes its stream before it asks for
        // another.
        std::string path = base + "/scan.txt";
        write_bytes(path, text);
        return stream_open(path.c_str(), "rb");
    }
};

// Renders the destinations a format stored, by their kinds: i int32, h int16, f float,
// d double, L long double, s text, 2 up to two characters ("%c", no NUL of its own).
static std::string render(const char* kinds, unsigned char slots[][64]) {
    // The slots are raw bytes, so each value is copied out with memcpy into a variable of its type
    // before printing. The kinds must match what the format stores, as nothing here can check
    // them.
    std::string out;
    char piece[128];
    for (int i = 0; kinds[i]; i++) {
        unsigned char* slot = slots[i];
        int32_t i32;
        int16_t i16;
        float f;
        double d;
        long double ld;
        switch (kinds[i]) {
        case 'i':
            memcpy(&i32, slot, 4);
            snprintf(piece, sizeof piece, "%d", i32);
            break;
        case 'h':
            memcpy(&i16, slot, 2);
            snprintf(piece, sizeof piece, "%d", i16);
            break;
        case 'f':
            memcpy(&f, slot, sizeof f);
            // Nine digits tell any two floats apart, as 17 do for doubles and 21 for the 80-bit
            // long double below.
            snprintf(piece, sizeof piece, "%.9g", f);
            break;
        case 'd':
            memcpy(&d, slot, sizeof d);
            snprintf(piece, sizeof piece, "%.17g", d);
            break;
        case 'L':
            memcpy(&ld, slot, sizeof ld);
            snprintf(piece, sizeof piece, "%.21Lg", ld);
            break;
        case 's':
            snprintf(piece, sizeof piece, "'%.60s'", (const char*)slot);
            break;
        case '2':
            // At most two characters are read, as the slot may hold no NUL after them. After a
            // plain "%c" the second byte is still zero and ends the text, giving "' '".
            snprintf(piece, sizeof piece, "'%.2s'", (const char*)slot);
            break;
        default:
            snprintf(piece, sizeof piece, "?");
        }
        if (!out.empty()) out += " ";
        out += piece;
    }
    return out;
}

TEST_F(ScanText, Conversions) {
    struct Case {
        const char* input;
        const char* format;
        int result;
        const char* kinds;    // of the destinations, in order
        const char* expected; // what they hold afterwards (untouched slots hold 0)
        int next;             // the next character left for the other readers
    };
    // Several rows differ from standard scanf. A literal that fails to match gives -1 even after a
    // stored value: "1;2" with "%d,%d" stores 1 and returns -1. "%x" takes no 0x prefix, so "0x1f"
    // stores 0 and leaves the x. "%e" converts nothing. Integers wrap to their width: 70000 as
    // "%hd" is 70000 - 65536 = 4464. "%n" stores the characters read so far and is not counted in
    // the result.
    const Case cases[] = {
        {"  -12abc", "%d", 1, "i", "-12", 'a'},
        {"abc", "%d", 0, "i", "0", 'a'},
        {"", "%d", -1, "i", "0", -1},
        {"42", "%d %d", 1, "ii", "42 0", -1},
        {"1;2", "%d,%d", -1, "ii", "1 0", ';'},
        {"5", "%d,", -1, "i", "5", -1},
        {"0x1f", "%i", 1, "i", "31", -1},
        {"017", "%i", 1, "i", "15", -1},
        {"09", "%i", 1, "i", "0", '9'},
        {"-0X10", "%i", 1, "i", "-16", -1},
        {"x", "%i", 0, "i", "0", 'x'},
        {"0x1f", "%x", 1, "i", "0", 'x'},
        {"fF", "%X", 1, "i", "255", -1},
        {"78", "%o", 1, "i", "7", '8'},
        {"70000", "%hd", 1, "h", "4464", -1},
        {"4294967297", "%d", 1, "i", "1", -1},
        {"1234", "%2d", 1, "i", "12", '3'},
        {"-", "%d", 0, "i", "0", -1},
        {"+7", "%d", 1, "i", "7", -1},
        {"1 2", "%*d %d", 1, "i", "2", -1},
        {"a5", "a%d", 1, "i", "5", -1},
        {"a5", "b%d", -1, "i", "0", 'a'},
        {"%5", "%%%d", 1, "i", "5", -1},
        {"x", "%%", -1, "", "", 'x'},
        {".5e1", "%f", 1, "f", "5", -1},
        {".", "%f", 1, "f", "0", -1},
        {"e5z", "%f", 0, "f", "0", 'z'},
        {"-1.25e-2", "%lf", 1, "d", "-0.012500000000000001", -1},
        {"1e+", "%f", 1, "f", "1", -1},
        {"0e999999999999", "%lf", 1, "d", "0", -1},
        {"1e400", "%lf", 1, "d", "inf", -1},
        {"1e-400", "%lf", 1, "d", "0", -1},
        {"0.1", "%Lf", 1, "L", "0.100000000000000000001", -1},
        {"2.5", "%qf", 1, "L", "2.5", -1},
        {"2.5 3.25", "%llf %f", 2, "Lf", "2.5 3.25", -1},
        {"1,5", "%lf", 1, "d", "1", ','},
        {"abcdef", "%3s", 1, "s", "'abc'", 'd'},
        {"abc", "%s", 1, "s", "'abc'", -1},
        {"   ", "%s", -1, "s", "''", -1},
        {"5 x", "%d %s", 2, "is", "5 'x'", -1},
        {" x", "%c", 1, "2", "' '", 'x'},
        {"a", "%2c", -1, "2", "'a'", -1},
        {"\nabc", "%[^\n]", 0, "s", "''", '\n'},
        {"", "%[a]", -1, "s", "''", -1},
        {"abcd", "%[a-c]", 1, "s", "'abc'", 'd'},
        {"]a]b", "%[]a]", 1, "s", "']a]'", 'b'},
        {"-a-b", "%[a-]", 1, "s", "'-a-'", 'b'},
        {"ab,c", "%[^,],%s", 2, "ss", "'ab' 'c'", -1},
        {"abc", "%2[a-z]", 1, "s", "'ab'", 'c'},
        {"abc", "%[abc", 0, "s", "''", 'a'},
        {"# comment\nP6", " %1[#]%*[^\n]", 1, "s", "'#'", '\n'},
        {"P6\n", " %1[#]%*[^\n]", 0, "s", "''", 'P'},
        {"12 34", "%d %n", 1, "ii", "12 3", '3'},
        {"7", "%hn%d", 1, "hi", "0 7", -1},
        {"1.5", "%e", 0, "f", "0", '1'},
        {"5", "%ld", 1, "i", "5", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("input '") + c.input + "' format '" + c.format + "'");
        FileStream* stream = open_text(c.input);
        ASSERT_NE(stream, nullptr);
        // Fresh zeroed slots for each case let an untouched destination render as 0 or an empty
        // text. The alignment suits a long double.
        alignas(16) unsigned char slots[4][64] = {};
        // All four slots are passed whatever the format uses; surplus variadic arguments are
        // ignored.
        EXPECT_EQ(stream_scanf(stream, c.format, slots[0], slots[1], slots[2], slots[3]), c.result);
        EXPECT_EQ(render(c.kinds, slots), c.expected);
        // Reading on with stream_getc proves that the character which ended the scan was left in
        // the stream, or that the stream is at its end (-1).
        EXPECT_EQ(stream_getc(stream), c.next);
        stream_close(stream);
    }
}

TEST_F(ScanText, SizeLettersLeaveIntegersThirtyTwoBits) {
    FileStream* stream = open_text("-1 -2");
    ASSERT_NE(stream, nullptr);
    // The filler shows which bytes a store touches: "%ld" with -1 must leave 0x11111111FFFFFFFF,
    // the upper half unchanged. The checks expect the low half first in memory, as on a
    // little-endian machine.
    int64_t wide[2] = {0x1111111111111111, 0x2222222222222222};
    EXPECT_EQ(stream_scanf(stream, "%ld %lld", &wide[0], &wide[1]), 2);
    EXPECT_EQ(wide[0] & 0xFFFFFFFF00000000, 0x1111111100000000);
    EXPECT_EQ((int32_t)(wide[1] & 0xFFFFFFFF), -2);
    stream_close(stream);
}

TEST_F(ScanText, ScanAcrossGzipAndArchiveMembersKeepsTheLookAhead) {
    // The header lists sizes and names up to the "-" line, then the contents follow back to back.
    // The 9 bytes of obj are "12 -3.5", a newline and "x"; the "Z" belongs to z.
    write_bytes(game + "a.saf", "9 obj\n1 z\n-\n12 -3.5\nxZ");
    FileStream* stream = stream_open("@obj", "rb");
    ASSERT_NE(stream, nullptr);
    int32_t a = 0;
    float b = 0;
    char rest[8] = "";
    EXPECT_EQ(stream_scanf(stream, "%d %f", &a, &b), 2);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, -3.5f);
    // The newline that ended the float is still unread here and is skipped as leading space.
    EXPECT_EQ(stream_scanf(stream, "%s", rest), 1);
    EXPECT_STREQ(rest, "x"); // the member ends before the next member's "Z"
    EXPECT_EQ(stream_scanf(stream, "%s", rest), -1);
    stream_close(stream);
}

// Distance in units in the last place between two finite doubles of one sign.
static uint64_t ulp_distance(double a, double b) {
    // Doubles of one sign sort like their bit patterns read as integers, so neighbours differ by
    // 1: 1.0 and the next double above it give 1. Subtracting the smaller from the larger keeps
    // the result from going negative.
    int64_t ia, ib;
    memcpy(&ia, &a, 8);
    memcpy(&ib, &b, 8);
    return ia > ib ? (uint64_t)(ia - ib) : (uint64_t)(ib - ia);
}

TEST_F(ScanText, NumbersAgreeWithStrtod) {
    std::mt19937_64 random(20240611);
    // Hand-picked edges: the smallest normal, the largest and the smallest subnormal double, and
    // 9007199254740993, which is 2^53 + 1 and lies midway between two doubles.
    std::vector<std::string> texts = {"0.1",
                                      "3.14159",
                                      "1e-5",
                                      "123456.789",
                                      "-0.0078125",
                                      "32",
                                      "2.2250738585072014e-308",
                                      "1.7976931348623157e308",
                                      "4.9e-324",
                                      "0.30000000000000004",
                                      "100000000000000000000000",
                                      "9007199254740993"};
    char text[64];
    for (int i = 0; i < 20000; i++) {
        // Random bits reach every exponent, tiny and huge alike; infinities and NaNs are skipped
        // below because they are not decimal numbers.
        uint64_t bits = random();
        double value;
        memcpy(&value, &bits, 8);
        if (!isfinite(value)) continue;
        snprintf(text, sizeof text, "%.17g", value);
        texts.push_back(text);
        // The shift leaves 53 bits, which a double holds exactly, and ldexp scales them down by up
        // to 2^59. Six digits then give a short text, unlike the 17 above.
        snprintf(text, sizeof text, "%.6g", ldexp((double)(bits >> 11), -(int)(bits % 60)));
        texts.push_back(text);
        snprintf(text, sizeof text, "%.3f", (double)(int64_t)(bits % 2000000) / 7.0);
        texts.push_back(text);
    }
    // One number a line in a single stream: the scans below must take them in the same order, each
    // skipping the newline left by the one before.
    std::string all;
    for (const std::string& t : texts) all += t + "\n";
    FileStream* stream = open_text(all);
    ASSERT_NE(stream, nullptr);
    size_t exact = 0;
    for (const std::string& t : texts) {
        double got = 0;
        ASSERT_EQ(stream_scanf(stream, "%lf", &got), 1) << t;
        double expected = strtod(t.c_str(), nullptr);
        // One unit of error is allowed for each number, while the count of exact matches limits
        // how often that may happen.
        ASSERT_LE(ulp_distance(got, expected), 1u) << t;
        exact += got == expected;
    }
    stream_close(stream);
    // Off by one only where extended precision lands within a hair of a rounding midpoint.
    EXPECT_GE(exact, texts.size() * 99 / 100);
    // Single precision the same way.
    stream = open_text("0.1 1e-3 16777217 3.4028235e38 1.17549435e-38");
    // These must repeat the stream's texts in order. 16777217 is 2^24 + 1, midway between two
    // floats, and rounds to the even one, 16777216; the last two are the largest and the smallest
    // normal float.
    const char* floats[] = {"0.1", "1e-3", "16777217", "3.4028235e38", "1.17549435e-38"};
    for (const char* t : floats) {
        float got = 0;
        ASSERT_EQ(stream_scanf(stream, "%f", &got), 1);
        // Unlike the doubles, floats must match exactly.
        EXPECT_EQ(got, strtof(t, nullptr)) << t;
    }
    stream_close(stream);
}
