// Animated textures from ".seq" files: the frame shown over time, looping or holding, start and
// stop, every mip level of a non-square frame kept current, and damaged files rejected.
#include "file_layer_fixture.h"
#include "gl_test_context.h"

namespace {

// Animated textures are checked by writing small sequence files into a temporary tree, loading
// them through the cache and reading pixels back from GL. Each frame written by sequence() has one
// shade in all its bytes, so the single byte returned by shown() tells which frame the texture
// holds. Time is a plain number handed to texture_update_animations, so no test waits on a clock.
// TearDown purges the textures before the tree they came from is taken down.
class GlTextureAnim : public FileTree {
  protected:
    void SetUp() override {
        FileTree::SetUp();
        ensure_test_gl_context();
        // Without this, printed() could find a line left by an earlier test.
        console_clear();
    }
    void TearDown() override {
        texture_purge(1);
        FileTree::TearDown();
    }
    // A sequence file: the header line, then frames of one shade each (inline "H7" pictures).
    std::string sequence(const std::string& name, const std::string& header,
                         const std::vector<uint8_t>& shades, int32_t w = 4, int32_t h = 4) {
        std::string path = game + name;
        FileStream* out = stream_open(path.c_str(), "wb");
        // An ASSERT would not compile here, because it returns without a value and this method
        // returns a string.
        EXPECT_NE(out, nullptr);
        stream_puts(out, ("ANIM1\n" + header + "\n").c_str());
        for (uint8_t shade : shades) {
            std::vector<uint8_t> rgba((size_t)w * h * 4, shade);
            EXPECT_EQ(write_predicted_image(out, rgba.data(), w, h, 4), 1);
        }
        stream_close(out);
        return "@" + name;
    }
    static int shown(TextureId tid, int level = 0) {
        int w, h;
        // The first byte is the red of the first pixel. A level that cannot be read gives -1,
        // which no shade can equal.
        std::vector<uint8_t> pixels = read_texture_level(tid, level, GL_RGBA, &w, &h);
        return pixels.empty() ? -1 : pixels[0];
    }
    static bool printed(const std::string& text) {
        for (int i = 0; i < CONSOLE_LINES; i++)
            if (text == console_ring.lines[i]) return true;
        return false;
    }
};

TEST_F(GlTextureAnim, StepsFollowTheTimeLoopingOrHolding) {
    // Four steps of 2 time units showing frames 0..3 (shades 10, 20, 30, 40).
    TextureId looping =
        texture_load(sequence("loop.seq", "4 4 2 1\n0 1 2 3", {10, 20, 30, 40}).c_str());
    TextureId holding =
        texture_load(sequence("hold.seq", "4 4 2 0\n0 1 2 3", {10, 20, 30, 40}).c_str());
    ASSERT_NE(looping, 0u);
    ASSERT_NE(holding, 0u);
    EXPECT_EQ(shown(looping), 10);
    // The step is the time divided by 2: t=5 gives step 2 and shade 30. At t=8 the step is 4,
    // which wraps to 0 here, while the holding texture stays on step 3 and shade 40.
    const int loop_expected[] = {10, 10, 20, 20, 30, 30, 40, 40, 10, 10, 20};
    const int hold_expected[] = {10, 10, 20, 20, 30, 30, 40, 40, 40, 40, 40};
    for (int t = 0; t < 11; t++) {
        texture_update_animations(t);
        EXPECT_EQ(shown(looping), loop_expected[t]) << "t=" << t;
        EXPECT_EQ(shown(holding), hold_expected[t]) << "t=" << t;
    }
    texture_update_animations(-5); // nothing for a negative time
    // Still the picture of t=10: step 5 wraps to 1, shade 20.
    EXPECT_EQ(shown(looping), 20);
    // Restarted at 100: step 0 until 102; stopped, it keeps its frame.
    texture_start_animation(looping, 100);
    texture_update_animations(101);
    EXPECT_EQ(shown(looping), 10);
    texture_update_animations(103);
    EXPECT_EQ(shown(looping), 20);
    texture_stop_animation(looping);
    // Running, it would be 5 units past its start, on step 2 with shade 30.
    texture_update_animations(105);
    EXPECT_EQ(shown(looping), 20);
    // Starting again counts from the new time and does not resume at the frame where it stopped.
    texture_start_animation(looping, 105);
    texture_update_animations(105);
    EXPECT_EQ(shown(looping), 10);
    // A still texture is left alone.
    texture_start_animation(12345, 0);
    texture_stop_animation(12345);
}

TEST_F(GlTextureAnim, SequenceMayRepeatFrames) {
    TextureId tid = texture_load(sequence("rep.seq", "3 2 1 1\n1 1 0", {50, 60}).c_str());
    ASSERT_NE(tid, 0u);
    EXPECT_EQ(shown(tid), 60); // step 0 shows frame 1
    // The jump from 0 to 2 skips step 1; step 2 names frame 0, whose shade is 50.
    texture_update_animations(2);
    EXPECT_EQ(shown(tid), 50);
}

TEST_F(GlTextureAnim, EveryLevelOfANonSquareFrameIsCurrent) {
    TextureId tid = texture_load(sequence("wide.seq", "2 2 1 1\n0 1", {10, 200}, 32, 4).c_str());
    ASSERT_NE(tid, 0u);
    texture_update_animations(1);
    // The short side is already 1 at level 2, but the long side needs three more halvings. A loop
    // that ended with the short side would leave levels 3 to 5 at shade 10.
    for (int level = 0; level <= 5; level++) // 32x4 down to 1x1
        EXPECT_EQ(shown(tid, level), 200) << "level " << level;
}

TEST_F(GlTextureAnim, FramesFromPngFiles) {
    std::vector<uint8_t> rgb(8 * 8 * 3, 99);
    ASSERT_EQ(write_png_rgb((game + "f0.png").c_str(), rgb.data(), 8, 8), 1);
    std::fill(rgb.begin(), rgb.end(), 33);
    ASSERT_EQ(write_png_rgb((game + "f1.png").c_str(), rgb.data(), 8, 8), 1);
    // The header may follow the magic word on the same line, and blanks around a frame's file name
    // are ignored.
    write_bytes(game + "png.seq", "ANIM1 2 2 1 1\n0 1\nPNG @f0.png\nPNG   @f1.png  \n");
    TextureId tid = texture_load("@png.seq");
    ASSERT_NE(tid, 0u);
    EXPECT_EQ(shown(tid), 99);
    texture_update_animations(1);
    EXPECT_EQ(shown(tid), 33);
    EXPECT_STREQ(texture_name(tid), "@png.seq");
}

TEST_F(GlTextureAnim, BigFramesShrinkToThePixelLimit) {
    // The frame is flat, yet it stops at 256x256 and not at the 16x16 that a flat still picture is
    // reduced to.
    TextureId tid = texture_load(sequence("big.seq", "1 1 1 1\n0", {5}, 512, 512).c_str());
    ASSERT_NE(tid, 0u);
    int w, h;
    read_texture_level(tid, 0, GL_RGBA, &w, &h);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 256);
}

TEST_F(GlTextureAnim, DamagedFilesAreRejected) {
    // A header gives the steps, the frames, the time per step and the loop flag, then one frame
    // index per step. So "2 3 1 1" promises three frames, and with two written the reading runs
    // into the end of the file. With two frames the valid indices are 0 and 1, which makes 2 and
    // -1 both wrong. A null message means that only the refusal is checked.
    struct Case {
        const char* name;
        std::string header;
        std::vector<uint8_t> frames;
        const char* message;
    } cases[] = {
        {"zero_step.seq", "2 2 0 1\n0 1", {1, 2}, nullptr},
        {"negative_step.seq", "2 2 -3 1\n0 1", {1, 2}, nullptr},
        {"index_high.seq", "2 2 1 1\n0 2", {1, 2}, nullptr},
        {"index_low.seq", "2 2 1 1\n-1 0", {1, 2}, nullptr},
        {"no_steps.seq", "0 2 1 1\n", {1, 2}, nullptr},
        {"many_frames.seq", "1 100000 1 1\n0", {1}, nullptr},
        {"many_steps.seq", "2000000000 1 1 1\n0", {1}, nullptr},
        {"short.seq", "2 3 1 1\n0 1", {1, 2}, "EOF while reading .seq"},
        {"missing_index.seq", "3 2 1 1\n0 1", {}, nullptr},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that a message from the previous file cannot satisfy this one.
        console_clear();
        EXPECT_EQ(texture_load(sequence(c.name, c.header, c.frames).c_str()), 0u) << c.name;
        if (c.message) {
            EXPECT_TRUE(printed(c.message)) << c.name;
        }
    }
    write_bytes(game + "word.seq", "ANIM1 1 2 1 1\n0\nPNG @nothing.png\n");
    EXPECT_EQ(texture_load("@word.seq"), 0u);
    EXPECT_TRUE(printed("Can't read @nothing.png"));
    write_bytes(game + "bad.seq", "ANIM1 1 1 1 1\n0\nJPEG x\n");
    EXPECT_EQ(texture_load("@bad.seq"), 0u);
    EXPECT_TRUE(printed("Error reading .seq frame 0"));
    // Frames must agree in size and depth.
    std::vector<uint8_t> rgb(4 * 4 * 3, 7);
    ASSERT_EQ(write_png_rgb((game + "rgb.png").c_str(), rgb.data(), 4, 4), 1);
    ASSERT_EQ(write_png_rgb((game + "rgb8.png").c_str(), rgb.data(), 2, 2), 1);
    // The header promises two frames but only one is written; the second is appended below as a
    // PNG line. Both are 4x4, so the only difference is four channels against three.
    std::string seq = sequence("depth.seq", "2 2 1 1\n0 1", {9});
    std::string path = game + "depth.seq";
    write_bytes(path, read_bytes(path) + "PNG @rgb.png\n");
    EXPECT_EQ(texture_load(seq.c_str()), 0u);
    EXPECT_TRUE(printed("Depth mismatch reading .seq"));
    // Both pictures are RGB here, 4x4 and 2x2, so the depth agrees and the size check is the one
    // that fails.
    write_bytes(game + "size.seq", "ANIM1 2 2 1 1\n0 1\nPNG @rgb.png\nPNG @rgb8.png\n");
    EXPECT_EQ(texture_load("@size.seq"), 0u);
    EXPECT_TRUE(printed("Width/height mismatch reading .seq"));
}

} // namespace
