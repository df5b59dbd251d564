// PPM, PGM and the predicted "H6"/"H7" pictures through the game's own writers and readers,
// with hand-made headers for the edge cases and the bounds of a crafted header.
#include <zlib.h>

#include <vector>

#include "file_layer_fixture.h"

namespace {

class ImageFormats : public FileTree {
  protected:
    // Writes a picture through one of the stream writers and returns its path.
    template <typename Writer> std::string write_with(const char* name, Writer writer) {
        std::string path = base + "/" + name;
        FileStream* out = stream_open(path.c_str(), "wb");
        EXPECT_NE(out, nullptr);
        if (!out) return path;
        EXPECT_EQ(writer(out), 1);
        stream_close(out);
        return path;
    }
    std::string file(const char* name, const std::string& bytes) {
        std::string path = base + "/" + name;
        write_bytes(path, bytes);
        return path;
    }
};

struct Picture {
    int ok = 0;
    MipChainImage* pixels = nullptr;
    int32_t w = 0, h = 0;
    ~Picture() { mem_free(pixels); }
    std::vector<uint8_t> level0(int bpp) const {
        return std::vector<uint8_t>(pixels, pixels + (size_t)w * h * bpp);
    }
};

static void read_rgb(const std::string& path, Picture* p) {
    FileStream* in = stream_open(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    p->ok = read_rgb_image(in, &p->pixels, &p->w, &p->h);
    stream_close(in);
}

static void read_predicted(const std::string& path, int32_t bpp, Picture* p) {
    FileStream* in = stream_open(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    char magic[16];
    ASSERT_EQ(stream_scanf(in, "%15s", magic), 1);
    p->ok = read_predicted_image(magic, in, bpp, &p->pixels, &p->w, &p->h);
    stream_close(in);
}

static std::vector<uint8_t> noise(size_t n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v) {
        seed = seed * 1664525u + 1013904223u;
        b = (uint8_t)(seed >> 24);
    }
    return v;
}

TEST_F(ImageFormats, PpmRoundTripWithLevels) {
    std::vector<uint8_t> rgb = noise(8 * 4 * 3, 1);
    std::string path =
        write_with("a.ppm", [&](FileStream* s) { return write_ppm(s, rgb.data(), 8, 4); });
    Picture p;
    read_rgb(path, &p);
    ASSERT_EQ(p.ok, 1);
    EXPECT_EQ(p.w, 8);
    EXPECT_EQ(p.h, 4);
    EXPECT_EQ(p.level0(3), rgb);
    std::vector<uint8_t> chain(mip_chain_bytes(8, 4, 3));
    memcpy(chain.data(), rgb.data(), rgb.size());
    make_mips_rgb(chain.data(), 8, 4);
    EXPECT_EQ(0, memcmp(p.pixels, chain.data(), chain.size()));
}

TEST_F(ImageFormats, PpmMaximumValueScalesAndZeroIsRejected) {
    Picture p;
    read_rgb(
        file("m.ppm", std::string("P6\n2 1\n15\n") + std::string("\x0f\x07\x00\x01\x0e\x0f", 6)),
        &p);
    ASSERT_EQ(p.ok, 1);
    EXPECT_EQ(p.level0(3), (std::vector<uint8_t>{255, 119, 0, 17, 238, 255}));
    Picture zero;
    read_rgb(file("z.ppm", std::string("P6\n1 1\n0\n\x01\x02\x03", 12)), &zero);
    EXPECT_EQ(zero.ok, 0);
}

TEST_F(ImageFormats, TextFormsWithCommentLines) {
    Picture p;
    read_rgb(file("t.ppm", "P3\n# made by hand\n2 # not a comment start\n"
                           "# between\n1\n#max next\n100\n100 50 0\n# mid-body\n25 75 10\n"),
             &p);
    // "2 # ..." stops the number at the blank; the "#" then starts a comment line.
    ASSERT_EQ(p.ok, 1);
    EXPECT_EQ(p.w, 2);
    EXPECT_EQ(p.h, 1);
    EXPECT_EQ(p.level0(3), (std::vector<uint8_t>{255, 127, 0, 63, 191, 25}));
    // A body that ends before its last sample is damaged, as in the binary form.
    Picture short_body;
    read_rgb(file("s.ppm", "P3 1 1 255 7 8"), &short_body);
    EXPECT_EQ(short_body.ok, 0);
    EXPECT_EQ(short_body.pixels, nullptr);
}

// A header that promises the largest picture over a body of nothing: refused at once, without
// the picture's gigabyte being taken first.
TEST_F(ImageFormats, HugeHeaderOverAnEmptyBodyFailsAtOnce) {
    const char* colour[] = {"P3\n16384 16384\n255\n", "P6\n16384 16384\n255\n"};
    for (const char* bytes : colour) {
        Picture p;
        read_rgb(file("huge.ppm", bytes), &p);
        EXPECT_EQ(p.ok, 0) << bytes;
        EXPECT_EQ(p.pixels, nullptr);
    }
    const char* grey[] = {"P2\n16384 16384\n255\n", "P5\n16384 16384\n255\n7"};
    for (const char* bytes : grey) {
        FileStream* in = stream_open(file("huge.pgm", bytes).c_str(), "rb");
        ASSERT_NE(in, nullptr);
        uint8_t* pixels = nullptr;
        int32_t w, h;
        EXPECT_EQ(read_pgm(in, &pixels, &w, &h), 0) << bytes;
        EXPECT_EQ(pixels, nullptr);
        stream_close(in);
    }
}

TEST_F(ImageFormats, PgmBinaryAndText) {
    std::vector<uint8_t> grey = noise(5 * 3, 2);
    std::string path =
        write_with("g.pgm", [&](FileStream* s) { return write_pgm(s, grey.data(), 5, 3); });
    struct Case {
        std::string path;
        std::vector<uint8_t> expected;
        int32_t w, h;
    } cases[] = {{path, grey, 5, 3},
                 {file("g2.pgm", "P2\n# grey\n3 1\n2\n0 1 2\n"), {0, 127, 255}, 3, 1}};
    for (const Case& c : cases) {
        FileStream* in = stream_open(c.path.c_str(), "rb");
        uint8_t* pixels = nullptr;
        int32_t w, h;
        ASSERT_EQ(read_pgm(in, &pixels, &w, &h), 1) << c.path;
        stream_close(in);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + w * h), c.expected);
        mem_free(pixels);
    }
    FileStream* in = stream_open(file("p6.pgm", "P6\n1 1\n255\nabc").c_str(), "rb");
    uint8_t* pixels = nullptr;
    int32_t w, h;
    EXPECT_EQ(read_pgm(in, &pixels, &w, &h), 0);
    stream_close(in);
}

TEST_F(ImageFormats, PredictedImageDecodesResiduals) {
    // Residuals 10,20,30 | 5,5,5 | 1,1,1 | 0,0,0 with a comment line in the header.
    Picture p;
    read_predicted(
        file("a.h6", std::string("H6\n# two by two\n2 2\n") +
                         std::string("\x0a\x14\x1e\x05\x05\x05\x01\x01\x01\x00\x00\x00", 12)),
        3, &p);
    ASSERT_EQ(p.ok, 1);
    EXPECT_EQ(p.level0(3), (std::vector<uint8_t>{10, 20, 30, 15, 25, 35, 11, 21, 31, 16, 26, 36}));
    // A prediction of 250 with residual 10 wraps to 4.
    Picture wrap;
    read_predicted(
        file("w.h6", std::string("H6 2 1\n") + std::string("\xfa\x00\x00\x0a\x00\x00", 6)), 3,
        &wrap);
    ASSERT_EQ(wrap.ok, 1);
    EXPECT_EQ(wrap.pixels[3], 4);
}

TEST_F(ImageFormats, PredictedRoundTripsInBothWidths) {
    std::vector<uint8_t> rgba = noise(16 * 8 * 4, 3);
    std::string h7 = write_with(
        "n.h7", [&](FileStream* s) { return write_predicted_image(s, rgba.data(), 16, 8, 4); });
    Picture four;
    read_predicted(h7, 4, &four);
    ASSERT_EQ(four.ok, 1);
    EXPECT_EQ(four.level0(4), rgba);
    std::vector<uint8_t> chain(mip_chain_bytes(16, 8, 4));
    memcpy(chain.data(), rgba.data(), rgba.size());
    make_mips_rgba(chain.data(), 16, 8);
    EXPECT_EQ(0, memcmp(four.pixels, chain.data(), chain.size()));
    // "H7" read as RGB keeps the first three channels; read_rgb_image takes it too.
    Picture three;
    read_rgb(h7, &three);
    ASSERT_EQ(three.ok, 1);
    for (int i = 0; i < 16 * 8; i++)
        ASSERT_EQ(0, memcmp(three.pixels + 3 * i, rgba.data() + 4 * i, 3)) << i;
    // "H6" read as RGBA is opaque.
    std::vector<uint8_t> rgb = noise(4 * 4 * 3, 4);
    std::string h6 = write_with(
        "n.h6", [&](FileStream* s) { return write_predicted_image(s, rgb.data(), 4, 4, 3); });
    Picture opaque;
    read_predicted(h6, 4, &opaque);
    ASSERT_EQ(opaque.ok, 1);
    for (int i = 0; i < 16; i++) {
        ASSERT_EQ(0, memcmp(opaque.pixels + 4 * i, rgb.data() + 3 * i, 3));
        ASSERT_EQ(opaque.pixels[4 * i + 3], 255);
    }
}

TEST_F(ImageFormats, GzippedPictureReadsThroughTheStream) {
    std::vector<uint8_t> rgb = noise(4 * 2 * 3, 5);
    std::string path = write_with(
        "z.h6", [&](FileStream* s) { return write_predicted_image(s, rgb.data(), 4, 2, 3); });
    ASSERT_EQ(system(("gzip -n " + path).c_str()), 0);
    Picture p;
    read_rgb(path, &p); // only z.h6.gz exists
    ASSERT_EQ(p.ok, 1);
    EXPECT_EQ(p.level0(3), rgb);
}

TEST_F(ImageFormats, CraftedAndTruncatedHeadersFailCleanly) {
    const char* bad[] = {
        "P6\n70000 70000\n255\n", // beyond the side bound
        "P6\n16385 1\n255\n",     // one past it
        "P6\n65536 65536\n255\n", // 32-bit sizes would wrap to 0
        "P6\n-1 5\n255\n",        // negative
        "P6\n0 4\n255\n",         // empty
        "P6\n2 2\n",              // no maximum value
        "P6\n2 2\n255\nabc",      // body cut short
        "P3\n# only a comment",   // no numbers
        "H6\n16385 2\n",          //
        "H7\n1431655766 1\n",     // 3 * w overflows 32 bits
        "H6\n2 2\n\x01\x02\x03",  // residuals cut short
        "Q6\n1 1\n",              // not a picture
    };
    int i = 0;
    for (const char* header : bad) {
        Picture p;
        read_rgb(file(("bad" + std::to_string(i++)).c_str(), header), &p);
        EXPECT_EQ(p.ok, 0) << header;
        EXPECT_EQ(p.pixels, nullptr);
    }
    // The largest side is still accepted.
    Picture wide;
    read_rgb(file("wide.ppm", "P6\n16384 1\n255\n" + std::string(16384 * 3, '\x10')), &wide);
    EXPECT_EQ(wide.ok, 1);
    EXPECT_EQ(wide.w, 16384);
}

} // namespace
