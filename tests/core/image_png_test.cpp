// PNG reading of files made by an independent encoder (netpbm's pnmtopng) in every colour type
// the game meets, the info text with its side file and keys, custom levels, height maps, and
// the game's own PNG writers checked by an independent decoder (pngtopnm).
#include <zlib.h>

#include <vector>

#include "console_lines.h"
#include "file_layer_fixture.h"

namespace {

class ImagePng : public FileTree {
  protected:
    std::string path(const std::string& name) { return base + "/" + name; }
    // Runs pnmtopng with options over a netpbm file written from bytes; the PNG's path.
    std::string png_from(const std::string& name, const std::string& netpbm,
                         const std::string& options = "") {
        write_bytes(path(name + ".pnm"), netpbm);
        std::string out = path(name);
        std::string command =
            "pnmtopng " + options + " " + path(name + ".pnm") + " > " + out + " 2>/dev/null";
        EXPECT_EQ(system(command.c_str()), 0) << command;
        return out;
    }
};

struct Texture {
    int ok = 0;
    MipChainImage* pixels = nullptr;
    int32_t w = 0, h = 0, bpp = 0;
    char* info = nullptr;
    ~Texture() {
        mem_free(pixels);
        mem_free(info);
    }
    std::vector<uint8_t> level0() const {
        return std::vector<uint8_t>(pixels, pixels + (size_t)w * h * bpp);
    }
};

static void read_texture(const std::string& name, Texture* t) {
    t->ok = read_png_texture(name.c_str(), &t->pixels, &t->w, &t->h, &t->bpp, &t->info);
}

static std::string ppm(int w, int h, const std::vector<uint8_t>& rgb, int maximum = 255) {
    std::string s = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n" +
                    std::to_string(maximum) + "\n";
    return s + std::string(rgb.begin(), rgb.end());
}

static int colour_type(const std::string& png) {
    return (uint8_t)read_bytes(png)[25];
}

// Many colours, so that the encoder cannot choose a palette.
static std::vector<uint8_t> gradient(int w, int h, int channels) {
    std::vector<uint8_t> v((size_t)w * h * channels);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            for (int c = 0; c < channels; c++)
                v[((size_t)y * w + x) * channels + c] = (uint8_t)(x * 16 + y * (c + 1) + c * 40);
    return v;
}

TEST_F(ImagePng, RgbAndGreyAndRgba) {
    std::vector<uint8_t> rgb = gradient(16, 16, 3);
    std::string rgb_png = png_from("rgb.png", ppm(16, 16, rgb), "-force");
    ASSERT_EQ(colour_type(rgb_png), 2);
    Texture t;
    read_texture(rgb_png, &t);
    ASSERT_EQ(t.ok, 1);
    EXPECT_EQ(t.bpp, 3);
    EXPECT_EQ(t.level0(), rgb);
    EXPECT_EQ(t.info, nullptr);
    std::vector<uint8_t> chain(mip_chain_bytes(16, 16, 3));
    memcpy(chain.data(), rgb.data(), rgb.size());
    make_mips_rgb(chain.data(), 16, 16);
    EXPECT_EQ(0, memcmp(t.pixels, chain.data(), chain.size()));

    // Grey reads as RGB with the grey repeated.
    std::string grey_png =
        png_from("grey.png", "P5\n4 1\n255\n" + std::string("\x00\x40\x80\xff", 4), "-force");
    ASSERT_EQ(colour_type(grey_png), 0);
    Texture g;
    read_texture(grey_png, &g);
    ASSERT_EQ(g.ok, 1);
    EXPECT_EQ(g.bpp, 3);
    EXPECT_EQ(g.level0(),
              (std::vector<uint8_t>{0, 0, 0, 64, 64, 64, 128, 128, 128, 255, 255, 255}));

    // RGBA: the alpha from a separate grey file.
    std::vector<uint8_t> alpha = gradient(16, 16, 1);
    write_bytes(path("alpha.pgm"), "P5\n16 16\n255\n" + std::string(alpha.begin(), alpha.end()));
    std::string rgba_png =
        png_from("rgba.png", ppm(16, 16, rgb), "-force -alpha=" + path("alpha.pgm"));
    ASSERT_EQ(colour_type(rgba_png), 6);
    Texture a;
    read_texture(rgba_png, &a);
    ASSERT_EQ(a.ok, 1);
    ASSERT_EQ(a.bpp, 4);
    for (int i = 0; i < 256; i++) {
        ASSERT_EQ(0, memcmp(a.pixels + 4 * i, rgb.data() + 3 * i, 3)) << i;
        ASSERT_EQ(a.pixels[4 * i + 3], alpha[i]) << i;
    }
}

TEST_F(ImagePng, PaletteWithTransparencyReadsAsRgba) {
    std::vector<uint8_t> rgb = {255, 0, 0, 0, 0, 255, 0, 0, 255, 255, 0, 0};
    std::string png = png_from("pal.png", ppm(2, 2, rgb), "-transparent=rgb:ff/00/00");
    ASSERT_EQ(colour_type(png), 3);
    Texture t;
    read_texture(png, &t);
    ASSERT_EQ(t.ok, 1);
    ASSERT_EQ(t.bpp, 4);
    EXPECT_EQ(t.level0(),
              (std::vector<uint8_t>{255, 0, 0, 0, 0, 0, 255, 255, 0, 0, 255, 255, 255, 0, 0, 0}));
    // The 1x1 level weighs the colour by alpha: only the blue pixels count.
    EXPECT_EQ(std::vector<uint8_t>(t.pixels + 16, t.pixels + 20),
              (std::vector<uint8_t>{0, 0, 255, 127}));
}

TEST_F(ImagePng, SixteenBitGreyIsCutToEightForTexturesAndKeptForHeightMaps) {
    std::string pgm = "P5\n3 1\n65535\n" + std::string("\xff\xff\x01\x02\x80\x00", 6);
    std::string png = png_from("h16.png", pgm);
    Texture t;
    read_texture(png, &t);
    ASSERT_EQ(t.ok, 1);
    EXPECT_EQ(t.level0(), (std::vector<uint8_t>{255, 255, 255, 1, 1, 1, 128, 128, 128}));
    uint16_t* values = nullptr;
    int32_t w, h;
    ASSERT_EQ(read_png_gray16(png.c_str(), &values, &w, &h), 1);
    EXPECT_EQ(std::vector<uint16_t>(values, values + 3),
              (std::vector<uint16_t>{65535, 258, 32768}));
    mem_free(values);
    // An 8-bit grey height map widens v to v * 257.
    std::string png8 =
        png_from("h8.png", "P5\n3 1\n255\n" + std::string("\xff\x01\x00", 3), "-force");
    ASSERT_EQ(colour_type(png8), 0);
    ASSERT_EQ(read_png_gray16(png8.c_str(), &values, &w, &h), 1);
    EXPECT_EQ(std::vector<uint16_t>(values, values + 3), (std::vector<uint16_t>{65535, 257, 0}));
    mem_free(values);
    // Colour height maps go through libpng's grey conversion: pure white stays white.
    std::string colour = png_from("hc.png", ppm(1, 1, {255, 255, 255}), "-force");
    ASSERT_EQ(read_png_gray16(colour.c_str(), &values, &w, &h), 1);
    EXPECT_EQ(values[0], 65535);
    mem_free(values);
}

// A tEXt chunk spliced in before IEND: a note after the image.
static std::string with_trailing_text(const std::string& png, const std::string& keyword,
                                      const std::string& text) {
    std::string data = keyword + '\0' + text;
    std::string chunk = "tEXt" + data;
    uint32_t crc = (uint32_t)crc32(0, (const Bytef*)chunk.data(), (uInt)chunk.size());
    std::string out = png.substr(0, png.size() - 12);
    uint32_t n = (uint32_t)data.size();
    out += std::string{(char)(n >> 24), (char)(n >> 16), (char)(n >> 8), (char)n};
    out += chunk;
    out += std::string{(char)(crc >> 24), (char)(crc >> 16), (char)(crc >> 8), (char)crc};
    return out + png.substr(png.size() - 12);
}

TEST_F(ImagePng, InfoTextJoinsNotesBeforeAndAfterTheImageAndTheSideFile) {
    write_bytes(path("notes"), "Comment [compress]\nTitle two\n");
    std::string png =
        png_from("n.png", ppm(2, 2, gradient(2, 2, 3)), "-force -text " + path("notes"));
    write_bytes(png, with_trailing_text(read_bytes(png), "Author", "-after-"));
    Texture t;
    read_texture(png, &t);
    ASSERT_EQ(t.ok, 1);
    ASSERT_NE(t.info, nullptr);
    EXPECT_STREQ(t.info, "[compress]two-after-");
    write_bytes(png + ".info", "[mip_max_alpha]\n");
    Texture s;
    read_texture(png, &s);
    ASSERT_NE(s.info, nullptr);
    EXPECT_STREQ(s.info, "[compress]two-after-[mip_max_alpha]\n");
    EXPECT_TRUE(info_has_key(s.info, "[compress]"));
    EXPECT_FALSE(info_has_key(s.info, "[mip_custom]"));
    EXPECT_FALSE(info_has_key(NULL, "[compress]"));
}

// Notes are a few short keys: libpng is refused the memory for a text chunk past the bound
// (the picture then fails like any damaged one), and a side file is read up to its bound only,
// with a warning.
TEST_F(ImagePng, OversizedNotesAreBounded) {
    console_clear();
    std::string png = png_from("b.png", ppm(2, 2, gradient(2, 2, 3)), "-force");
    std::string small = read_bytes(png);
    // The smallest case: a header and a text chunk whose length word says 2^31 - 1.
    std::string claim = small.substr(0, 33) + std::string("\x7f\xff\xff\xfftEXtkey\0", 12);
    write_bytes(path("claim.png"), claim);
    Texture t;
    read_texture(path("claim.png"), &t);
    EXPECT_EQ(t.ok, 0);
    // A whole picture with a note one byte past the bound.
    write_bytes(png, with_trailing_text(small, "Comment", std::string(IMAGE_CHUNK_MAX, 'x')));
    Texture big;
    read_texture(png, &big);
    EXPECT_EQ(big.ok, 0);
    EXPECT_EQ(big.pixels, nullptr);
    write_bytes(png, small);
    write_bytes(png + ".info",
                "[compress]" + std::string(IMAGE_INFO_FILE_MAX, ' ') + "[mip_custom]");
    Texture side;
    read_texture(png, &side);
    ASSERT_EQ(side.ok, 1);
    ASSERT_NE(side.info, nullptr);
    EXPECT_EQ(strlen(side.info), (size_t)IMAGE_INFO_FILE_MAX);
    EXPECT_TRUE(info_has_key(side.info, "[compress]"));
    EXPECT_FALSE(info_has_key(side.info, "[mip_custom]"));
    EXPECT_EQ(console_lines_with("side file longer than 65536 bytes"), 1);
}

TEST_F(ImagePng, MaximumAlphaKeyChangesTheFilter) {
    std::vector<uint8_t> rgb = gradient(2, 2, 3);
    write_bytes(path("a.pgm"), "P5\n2 2\n255\n" + std::string("\xff\x00\x00\x00", 4));
    std::string png = png_from("m.png", ppm(2, 2, rgb), "-force -alpha=" + path("a.pgm"));
    Texture mean;
    read_texture(png, &mean);
    ASSERT_EQ(mean.bpp, 4);
    EXPECT_EQ(mean.pixels[16 + 3], 63);
    write_bytes(png + ".info", "[mip_max_alpha]");
    Texture largest;
    read_texture(png, &largest);
    EXPECT_EQ(largest.pixels[16 + 3], 255);
    EXPECT_EQ(0, memcmp(largest.pixels + 16, rgb.data(), 3)); // the only opaque pixel's colour
}

TEST_F(ImagePng, CustomLevelsComeFromTheirPlacesInThePicture) {
    // 256 x 384: level 0 on top, level 1 under it on the left, the rest stacked to its right.
    int w = 256, H = 384;
    std::vector<uint8_t> picture((size_t)w * H * 3);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < w; x++) {
            uint8_t* p = &picture[((size_t)y * w + x) * 3];
            p[0] = (uint8_t)x, p[1] = (uint8_t)y, p[2] = (uint8_t)(y >> 8);
        }
    std::string png = png_from("c.png", ppm(w, H, picture), "-force");
    write_bytes(png + ".info", "[mip_custom]");
    Texture t;
    read_texture(png, &t);
    ASSERT_EQ(t.ok, 1);
    EXPECT_EQ(t.w, 256);
    EXPECT_EQ(t.h, 256);
    const uint8_t* level1 = t.pixels + 256 * 256 * 3;
    // Level 1 pixel (x, y) is picture pixel (x, 256 + y).
    EXPECT_EQ(level1[(5 * 128 + 7) * 3 + 0], 7);
    EXPECT_EQ(level1[(5 * 128 + 7) * 3 + 1], (uint8_t)(256 + 5));
    EXPECT_EQ(level1[(127 * 128 + 127) * 3 + 0], 127);
    const uint8_t* level2 = level1 + 128 * 128 * 3; // at (128, 256)
    EXPECT_EQ(level2[0], 128);
    EXPECT_EQ(level2[1], (uint8_t)256);
    const uint8_t* level3 = level2 + 64 * 64 * 3; // at (128, 320)
    EXPECT_EQ(level3[0], 128);
    EXPECT_EQ(level3[1], (uint8_t)320);
    const uint8_t* last = t.pixels + mip_chain_bytes(256, 256, 3) - 3; // 1x1 at (128, 382)
    EXPECT_EQ(last[0], 128);
    EXPECT_EQ(last[1], (uint8_t)382);

    // A height that is not 3/2 of a level 0 warns and keeps the picture.
    std::string odd = png_from("d.png", ppm(4, 5, gradient(4, 5, 3)), "-force");
    write_bytes(odd + ".info", "[mip_custom]");
    console_clear();
    Texture kept;
    read_texture(odd, &kept);
    ASSERT_EQ(kept.ok, 1);
    EXPECT_EQ(kept.h, 5);
    int line = (console_ring.next_line + CONSOLE_LINES - 1) % CONSOLE_LINES;
    EXPECT_EQ(std::string(console_ring.lines[line]),
              "Warning: Invalid height for custom MIP map in '" + odd + "'");
    // A layout wider than the picture is refused the same way instead of read past its edge.
    std::string narrow = png_from("e.png", ppm(1, 6, gradient(1, 6, 3)), "-force");
    write_bytes(narrow + ".info", "[mip_custom]");
    Texture refused;
    read_texture(narrow, &refused);
    ASSERT_EQ(refused.ok, 1);
    EXPECT_EQ(refused.h, 6);
}

TEST_F(ImagePng, WrittenPngsReadBackByAnIndependentDecoder) {
    // 16-bit grey, little-endian in memory, big-endian in the file.
    std::vector<uint16_t> heights = {0, 1, 256, 65535, 40000, 12345};
    std::string grey = path("hm.png");
    ASSERT_EQ(write_png_gray16(grey.c_str(), heights.data(), 3, 2), 1);
    EXPECT_EQ(run_output("pngtopnm " + grey),
              std::string("P5\n3 2\n65535\n") +
                  std::string("\x00\x00\x00\x01\x01\x00\xff\xff\x9c\x40\x30\x39", 12));
    uint16_t* values = nullptr;
    int32_t w, h;
    ASSERT_EQ(read_png_gray16(grey.c_str(), &values, &w, &h), 1);
    EXPECT_EQ(std::vector<uint16_t>(values, values + 6), heights);
    mem_free(values);

    // RGB from a buffer that holds the bottom row first.
    std::vector<uint8_t> bottom_first = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    std::string shot = path("shot.png");
    ASSERT_EQ(write_png_rgb(shot.c_str(), bottom_first.data(), 2, 2), 1);
    EXPECT_EQ(run_output("pngtopnm " + shot),
              "P6\n2 2\n255\n" +
                  std::string("\x07\x08\x09\x0a\x0b\x0c\x01\x02\x03\x04\x05\x06", 12));
    Texture t;
    read_texture(shot, &t);
    ASSERT_EQ(t.ok, 1);
    EXPECT_EQ(t.level0(), (std::vector<uint8_t>{7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}));
    // A folder that cannot be made fails the write.
    write_bytes(path("blocker"), "x");
    EXPECT_EQ(write_png_rgb(path("blocker/shot.png").c_str(), bottom_first.data(), 2, 2), 0);
}

TEST_F(ImagePng, RgbaReaderTakesPngAndPredictedPictures) {
    std::vector<uint8_t> rgb = gradient(4, 4, 3);
    std::string png = png_from("r.png", ppm(4, 4, rgb), "-force");
    MipChainImage* pixels = nullptr;
    int32_t w, h;
    ASSERT_EQ(read_rgba_image(png.c_str(), &pixels, &w, &h), 1);
    for (int i = 0; i < 16; i++) {
        ASSERT_EQ(0, memcmp(pixels + 4 * i, rgb.data() + 3 * i, 3));
        ASSERT_EQ(pixels[4 * i + 3], 255);
    }
    mem_free(pixels);
    std::string h7 = path("r.h7");
    FileStream* out = stream_open(h7.c_str(), "wb");
    std::vector<uint8_t> rgba = gradient(4, 2, 4);
    ASSERT_EQ(write_predicted_image(out, rgba.data(), 4, 2, 4), 1);
    stream_close(out);
    ASSERT_EQ(read_rgba_image(h7.c_str(), &pixels, &w, &h), 1);
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 32), rgba);
    mem_free(pixels);
    write_bytes(path("r.ppm"), ppm(1, 1, {1, 2, 3}));
    EXPECT_EQ(read_rgba_image(path("r.ppm").c_str(), &pixels, &w, &h), 0);
    EXPECT_EQ(read_rgba_image(path("missing.png").c_str(), &pixels, &w, &h), 0);
}

// A PNG header alone (signature and IHDR with its CRC) claiming the given sides.
static std::string png_header(uint32_t w, uint32_t h) {
    std::string ihdr = "IHDR";
    for (uint32_t v : {w, h})
        ihdr += std::string{(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    uint32_t crc = (uint32_t)crc32(0, (const Bytef*)ihdr.data(), (uInt)ihdr.size());
    return std::string("\x89PNG\r\n\x1a\n\x00\x00\x00\x0d", 12) + ihdr +
           std::string{(char)(crc >> 24), (char)(crc >> 16), (char)(crc >> 8), (char)crc};
}

TEST_F(ImagePng, CraftedAndDamagedFilesFailCleanly) {
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"huge.png", png_header(20000, 20000)}, {"wrap.png", png_header(65536, 65536)},
        {"zero.png", png_header(0, 4)},         {"cut.png", png_header(4, 4)}, // no image data
        {"sig.png", "\x89PNG-not-really"},
    };
    for (const Case& c : cases) {
        write_bytes(path(c.name), c.bytes);
        Texture t;
        read_texture(path(c.name), &t);
        EXPECT_EQ(t.ok, 0) << c.name;
        uint16_t* values = nullptr;
        int32_t w, h;
        EXPECT_EQ(read_png_gray16(path(c.name).c_str(), &values, &w, &h), 0) << c.name;
    }
    // A real file cut in the middle of its image data.
    std::string png = png_from("full.png", ppm(64, 64, gradient(64, 64, 3)), "-force");
    std::string bytes = read_bytes(png);
    write_bytes(png, bytes.substr(0, bytes.size() / 2));
    Texture t;
    read_texture(png, &t);
    EXPECT_EQ(t.ok, 0);
}

} // namespace
