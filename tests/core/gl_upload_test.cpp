// Texture upload read back from the driver: every mip level from its place in the chain, level 0
// only, wrap and filters, the border colour, the memory count, the size policy and frame
// replacement of textures that are not square.
#include "gl_test_context.h"

namespace {

// Each test hands a picture to an upload function and then asks the driver what it kept. Pictures
// are mip chains: one buffer with level 0 first and the smaller levels behind it without gaps,
// down to 1x1. texture_memory_bytes is a running total that is not reset here, so tests compare
// the difference across an upload. The ids are deleted by the tests themselves.
class GlUpload : public GlTest {};

// Level 0 gets the bytes 11, 48, 85 and so on modulo 256. As 37 is odd, 256 neighbouring bytes are
// all different, so data taken from a wrong offset shows up in the comparison.
static std::vector<uint8_t> pattern_chain(int32_t w, int32_t h, int32_t bpp) {
    std::vector<uint8_t> chain(mip_chain_bytes(w, h, bpp));
    for (size_t i = 0; i < (size_t)w * h * bpp; i++) chain[i] = (uint8_t)(i * 37 + 11);
    make_mips(chain.data(), w, h, bpp, 0);
    return chain;
}

TEST_F(GlUpload, EveryLevelComesFromItsPlaceInTheChain) {
    // The narrow sizes have one side at 1 long before the other. The 16x16 RGB picture has a 2x2
    // level with rows of 6 bytes, which would be misread if GL assumed rows aligned to 4.
    struct Case {
        int32_t w, h, bpp;
    } cases[] = {{4, 1, 4}, {8, 2, 3}, {1, 4, 4}, {16, 16, 3}};
    for (const Case& c : cases) {
        std::vector<uint8_t> chain = pattern_chain(c.w, c.h, c.bpp);
        uint32_t before = texture_memory_bytes;
        TextureId tid = upload_texture(chain.data(), c.w, c.h, c.bpp, 0);
        ASSERT_NE(tid, 0u);
        // For 8x2 with 3 bytes the levels have 16, 4, 2 and 1 pixels, so 69 bytes are counted.
        EXPECT_EQ(texture_memory_bytes - before, chain.size() - 0u) << c.w << "x" << c.h;
        size_t offset = 0;
        int32_t w = c.w, h = c.h, level = 0;
        for (;; level++) {
            int gw, gh;
            std::vector<uint8_t> got =
                read_texture_level(tid, level, c.bpp == 3 ? GL_RGB : GL_RGBA, &gw, &gh);
            ASSERT_EQ(gw, w) << "level " << level;
            ASSERT_EQ(gh, h) << "level " << level;
            ASSERT_EQ(0, memcmp(got.data(), chain.data() + offset, got.size())) << level;
            offset += got.size();
            if (w == 1 && h == 1) break;
            // A side that has reached 1 stays there while the other goes on halving: 8x2, 4x1,
            // 2x1, 1x1.
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
        }
        // Shows that the levels read back use up the whole chain, with nothing left over.
        EXPECT_EQ(offset, chain.size());
        int gw, gh;
        read_texture_level(tid, level + 1, GL_RGBA, &gw, &gh);
        EXPECT_EQ(gw, 0) << "no level beyond 1x1";
        EXPECT_EQ(texture_parameter(tid, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);
        glDeleteTextures(1, &tid);
    }
}

TEST_F(GlUpload, LevelZeroOnlyUploadsAndCountsOneLevel) {
    std::vector<uint8_t> chain = pattern_chain(8, 4, 4);
    uint32_t before = texture_memory_bytes;
    TextureId tid = upload_texture_no_mips(chain.data(), 8, 4, 4);
    // Only the 128 bytes of level 0 count, although the buffer holds a chain of 172.
    EXPECT_EQ(texture_memory_bytes - before, 8u * 4 * 4);
    int gw, gh;
    read_texture_level(tid, 1, GL_RGBA, &gw, &gh);
    EXPECT_EQ(gw, 0);
    // A mipmap filter would make a texture with one level incomplete, and it could not be sampled
    // properly.
    EXPECT_EQ(texture_parameter(tid, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    glDeleteTextures(1, &tid);
}

TEST_F(GlUpload, WrapModesFollowTheFlags) {
    std::vector<uint8_t> chain = pattern_chain(4, 4, 3);
    // Each flag acts on its own axis, and an axis without a flag is clamped to the edge.
    struct Case {
        int32_t flags;
        GLint s, t;
    } cases[] = {{0, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE},
                 {UPLOAD_REPEAT_S, GL_REPEAT, GL_CLAMP_TO_EDGE},
                 {UPLOAD_REPEAT_T, GL_CLAMP_TO_EDGE, GL_REPEAT},
                 {UPLOAD_REPEAT_S | UPLOAD_REPEAT_T, GL_REPEAT, GL_REPEAT}};
    for (const Case& c : cases) {
        TextureId tid = upload_texture(chain.data(), 4, 4, 3, c.flags);
        EXPECT_EQ(texture_parameter(tid, GL_TEXTURE_WRAP_S), c.s) << c.flags;
        EXPECT_EQ(texture_parameter(tid, GL_TEXTURE_WRAP_T), c.t) << c.flags;
        EXPECT_EQ(texture_parameter(tid, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        glDeleteTextures(1, &tid);
    }
}

TEST_F(GlUpload, BorderColourOfRgbAndRgba) {
    std::vector<uint8_t> green(mip_chain_bytes(4, 4, 3), 0);
    for (int i = 0; i < 16; i++) green[i * 3 + 1] = 255;
    make_mips_rgb(green.data(), 4, 4);
    TextureId tid = upload_texture(green.data(), 4, 4, 3, 0);
    // Starting values that no check accepts, so a query that writes nothing is noticed.
    float border[4] = {9, 9, 9, 9};
    glBindTexture(GL_TEXTURE_2D, tid);
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    EXPECT_FLOAT_EQ(border[0], 0.0f);
    EXPECT_FLOAT_EQ(border[1], 1.0f);
    EXPECT_FLOAT_EQ(border[2], 0.0f);
    EXPECT_FLOAT_EQ(border[3], 0.0f);
    glDeleteTextures(1, &tid);
    // White pixels with a border of zero: an RGBA texture does not take the border from its
    // picture as the green RGB one did. The 1.0 left in border[1] must be overwritten for the sum
    // to be 0.
    std::vector<uint8_t> white(mip_chain_bytes(2, 2, 4), 255);
    tid = upload_texture(white.data(), 2, 2, 4, 0);
    glBindTexture(GL_TEXTURE_2D, tid);
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    EXPECT_EQ(border[0] + border[1] + border[2] + border[3], 0.0f);
    glDeleteTextures(1, &tid);
}

TEST_F(GlUpload, CompressedSizeIsWhatTheDriverKept) {
    ASSERT_GT(gl_capabilities.version_major, 1);
    std::vector<uint8_t> chain = pattern_chain(64, 64, 4);
    uint32_t before = texture_memory_bytes;
    TextureId tid = upload_texture(chain.data(), 64, 64, 4, UPLOAD_COMPRESS);
    uint32_t expected = 0;
    glBindTexture(GL_TEXTURE_2D, tid);
    for (int level = 0; level <= 6; level++) {
        GLint compressed = 0, size = 0, w = 0, h = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_COMPRESSED, &compressed);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
        // GL answers the compressed size only for a compressed level. A level the driver kept
        // uncompressed is counted at 4 bytes a pixel.
        if (compressed)
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &size);
        else
            size = w * h * 4;
        expected += (uint32_t)size;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(texture_memory_bytes - before, expected);
    glDeleteTextures(1, &tid);
}

TEST_F(GlUpload, SizePolicyBeforeUpload) {
    // Sides go down to a power of two and to at most 256: 300x200 becomes 256x128, and 512x300
    // becomes 256x256. A levels value of 1 takes one more halving, from 256 to 128.
    struct Case {
        int32_t w, h, levels, final_w, final_h;
    } cases[] = {{300, 200, 0, 256, 128}, {512, 300, 0, 256, 256}, {256, 256, 1, 128, 128}};
    for (const Case& c : cases) {
        std::vector<uint8_t> chain = pattern_chain(c.w, c.h, 3);
        TextureId tid = upload_texture_reduced(chain.data(), c.w, c.h, 3, c.levels, 0, NULL);
        int gw, gh;
        read_texture_level(tid, 0, GL_RGB, &gw, &gh);
        EXPECT_EQ(gw, c.final_w) << c.w << "x" << c.h;
        EXPECT_EQ(gh, c.final_h) << c.w << "x" << c.h;
        glDeleteTextures(1, &tid);
    }
    // A flat picture adds nothing over its smaller levels: reduced and told.
    std::vector<uint8_t> flat(mip_chain_bytes(64, 64, 3), 90);
    console_clear();
    TextureId tid = upload_texture_reduced(flat.data(), 64, 64, 3, 0, 0, "@flat.png");
    int gw, gh;
    read_texture_level(tid, 0, GL_RGB, &gw, &gh);
    EXPECT_EQ(gw, 16);
    // The newest line is in the slot before next_line; the added CONSOLE_LINES covers a next_line
    // of 0.
    int last = (console_ring.next_line + CONSOLE_LINES - 1) % CONSOLE_LINES;
    EXPECT_STREQ(console_ring.lines[last], "@flat.png reduced to 16x16 (originally 64x64)");
    glDeleteTextures(1, &tid);
}

TEST_F(GlUpload, ReplacingAFrameRenewsEveryLevelOfANonSquareTexture) {
    std::vector<uint8_t> first = pattern_chain(16, 2, 4);
    std::vector<uint8_t> second(first.size());
    // No byte equals its own complement, so a level left over from the first picture cannot pass
    // for the second.
    for (size_t i = 0; i < second.size(); i++) second[i] = (uint8_t)(255 - first[i]);
    TextureId tid = upload_texture(first.data(), 16, 2, 4, 0);
    // texture_replace_levels is given no id and works on the bound texture, so the binding has to
    // come first.
    glBindTexture(GL_TEXTURE_2D, tid);
    texture_replace_levels(second.data(), 16, 2, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    size_t offset = 0;
    for (int level = 0; level < 5; level++) { // 16x2, 8x1, 4x1, 2x1, 1x1
        int gw, gh;
        std::vector<uint8_t> got = read_texture_level(tid, level, GL_RGBA, &gw, &gh);
        ASSERT_FALSE(got.empty()) << level;
        EXPECT_EQ(0, memcmp(got.data(), second.data() + offset, got.size())) << "level " << level;
        offset += got.size();
    }
    EXPECT_EQ(offset, second.size());
    glDeleteTextures(1, &tid);
}

TEST_F(GlUpload, AnUploadedTextureDraws) {
    std::vector<uint8_t> chain(mip_chain_bytes(4, 4, 4));
    // One colour everywhere, so neither the level nor the filter chosen while drawing can change
    // the result.
    for (int i = 0; i < 16; i++) {
        chain[i * 4] = 200;
        chain[i * 4 + 1] = 40;
        chain[i * 4 + 2] = 90;
        chain[i * 4 + 3] = 255;
    }
    make_mips_rgba(chain.data(), 4, 4);
    TextureId tid = upload_texture(chain.data(), 4, 4, 4, 0);
    ASSERT_TRUE(gl_capabilities.has_framebuffer_object);
    std::vector<uint8_t> pixel = draw_textured_quad(tid);
    EXPECT_EQ(pixel, (std::vector<uint8_t>{200, 40, 90, 255}));
    glDeleteTextures(1, &tid);
}

} // namespace
