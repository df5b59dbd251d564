// ".braap" descriptions: the keyword lines and the search from the bike's graphics picture.
#include "sound_test_support.h"

namespace {

// Parses a description text over a copy of the built-in two-stroke parameters, so a test can tell
// which fields the text changed and which it left alone.
class BraapTest : public SoundFiles {
  protected:
    // A field that no line sets comes back with its two-stroke value. Each call starts from the
    // built-in again, so nothing carries over from an earlier text.
    EngineSoundParams read_text(const std::string& text) {
        write("d.braap", text);
        EngineSoundParams p = *engine_sound_builtin(ENGINE_TWO_STROKE);
        FileStream* stream = stream_open("@d.braap", "rb");
        EXPECT_NE(stream, nullptr);
        // A fatal ASSERT cannot be used in a function that returns a value, hence the non-fatal
        // check above and this guard.
        if (stream) {
            braap_read(stream, &p);
            stream_close(stream);
        }
        return p;
    }
};

TEST_F(BraapTest, AMinrpmLineAloneLeavesTheEngineWithoutPipe) {
    EngineSoundParams p = read_text("minrpm 1500\n");
    EXPECT_EQ(p.minimum_rpm, 1500.0f);
    EXPECT_EQ(p.low_torque, -3.5f);
    EXPECT_STREQ(p.table->name, "default_two_stroke");
    // Zero gains silence the pipe even though the tap offsets are filled in. An offset is held as
    // the ring size less the delay, so a delay of 77 samples is stored as ENGINE_RING - 77.
    for (int t = 0; t < 16; t++) EXPECT_EQ(p.tap_gains[t], 0.0f);
    EXPECT_EQ(ENGINE_RING - p.tap_offsets[0], 77); // trunc(2 / c × 44100)
}

TEST_F(BraapTest, APipeLineFillsWhatItLeavesOutFromTheFourStrokePipe) {
    EngineSoundParams p = read_text("pipe 4\n");
    EngineSoundParams q = {};
    // Only the 4 comes from the text. The other arguments are the four-stroke's, although
    // read_text starts from the two-stroke.
    engine_sound_set_pipe(&q, 4.0f, 0.91820717f, -0.85f, 0, 15);
    for (int t = 0; t < 16; t++) {
        EXPECT_EQ(p.tap_offsets[t], q.tap_offsets[t]);
        EXPECT_EQ(p.tap_gains[t], q.tap_gains[t]);
    }
}

TEST_F(BraapTest, KeywordLinesCommentsAndLists) {
    // Keywords match as whole words: if "biased 1 2" were taken for "bias", the list would end up
    // as {1, 2} instead of the three values checked below.
    EngineSoundParams p = read_text("# a test engine\n"
                                    "lowtorque -1 # comment\n"
                                    "hightorque 4\n"
                                    "  bias 10 -10 20\n"
                                    "scale\n"
                                    "biased 1 2\n"
                                    "noise 7\n");
    EXPECT_EQ(p.low_torque, -1.0f);
    EXPECT_EQ(p.high_torque, 4.0f);
    ASSERT_EQ(p.bias_count, 3);
    EXPECT_EQ(p.bias[0], 10.0f);
    EXPECT_EQ(p.bias[1], -10.0f);
    EXPECT_EQ(p.bias[2], 20.0f);
    ASSERT_EQ(p.scale_count, 1); // an empty list becomes {1}
    EXPECT_EQ(p.scale[0], 1.0f);
}

// The defaults are neutral in scale × (bias + rpm): at 3000 rpm, 1 × (0 + 3000) stays 3000. A
// count of zero would leave the firings no entry to cycle through.
TEST_F(BraapTest, AnEmptyBiasListBecomesZeroAndLongListsStopAtAHundred) {
    std::string many = "scale";
    for (int i = 0; i < 150; i++) many += " 2";
    EngineSoundParams p = read_text("bias\n" + many + "\n");
    ASSERT_EQ(p.bias_count, 1);
    EXPECT_EQ(p.bias[0], 0.0f);
    EXPECT_EQ(p.scale_count, 100);
}

TEST_F(BraapTest, ASoundtableLineLoadsTheTableAndABadOneKeepsTheOldOne) {
    write("s.raw", raw_samples({1, 2, 3, 4}));
    write("t.table", "SOUNDTABLE 1 1 0 0 -1 1 @s.raw\n");
    EngineSoundParams p = read_text("soundtable   @t.table  \n");
    EXPECT_STREQ(p.table->name, "@t.table");
    // The old table here is the built-in one, not @t.table, because this read starts afresh.
    p = read_text("soundtable @nothing.table\n");
    EXPECT_STREQ(p.table->name, "default_two_stroke");
    EXPECT_NE(printed().find("Error reading '@nothing.table'"), std::string::npos);
    // A name that would leave the data tree is not even opened.
    const char* outside[] = {"/dev/zero", "@../t.table", "t.table", "@a\\t.table"};
    // An absolute path, a step up to the parent folder, a name without the @ and one with a
    // backslash.
    for (const char* name : outside) {
        // Moves the start past what is already printed, so the warning found must come from this
        // name.
        console_start = console_ring.next_line;
        p = read_text("soundtable " + std::string(name) + "\n");
        EXPECT_STREQ(p.table->name, "default_two_stroke") << name;
        EXPECT_NE(printed().find("Warning: sound table '" + std::string(name) +
                                 "' is not a data name, ignored"),
                  std::string::npos)
            << name << printed();
    }
}

// The picture's extension gives way to .braap, then the last dash and what follows is dropped
// until a file opens: stock-red-blue, stock-red, stock.
TEST_F(BraapTest, ThePictureNameIsSearchedByDashesThenTheClassDefault) {
    struct Case {
        const char* present;
        const char* picture;
        int found;
    };
    const Case cases[] = {
        {"art/stock-red-blue.braap", "@art/stock-red-blue.png", 1},
        {"art/stock-red.braap", "@art/stock-red-blue.png", 1},
        {"art/stock.braap", "@art/stock-red-blue.png", 1},
        {"stock.braap", "@art/stock-red-blue.png", 0}, // another folder
        {"x.braap", "@x-y/stock.png", 0},              // dashes only in the last component
        {"stock.braap", "@stock", 0},                  // nothing to replace
        {"secret.braap", "@../secret.png", 0},         // not a plain data name
        {"art/stock.braap", "art/stock.png", 0},       // not a data name
    };
    for (const Case& c : cases) {
        // Without this, art/stock.braap from the third case would still be there and the fourth
        // would wrongly find it.
        std::filesystem::remove_all(game);
        write(c.present, "minrpm 1234\n");
        FileStream* stream = braap_open_for_texture(c.picture, NULL);
        EXPECT_EQ(stream != NULL, c.found) << c.present << " for " << c.picture;
        if (stream) stream_close(stream);
    }
}

TEST_F(BraapTest, LoadingWithoutABikeTakesTheFourStrokeAndTheNamedDescription) {
    write("art/stock.braap", "minrpm 1234\nbias 5 6\n");
    // With no audio set, the load creates no stream but still fills in the parameters and the
    // starting state.
    engine_sound_set_audio(NULL);
    engine_sound_load(7, NULL, "@art/stock-red.png");
    const EngineSound* s = &engine_sounds[7];
    EXPECT_EQ(s->stream, nullptr);
    EXPECT_EQ(s->params.minimum_rpm, 1234.0f);
    // Half a firing per revolution marks the four-stroke; the description sets no such value.
    EXPECT_EQ(s->params.firings_per_revolution, 0.5f);
    EXPECT_EQ(s->params.bias_count, 2);
    EXPECT_EQ(s->write_position, 11025);
    // Fixed starting values, not taken from the description: 1234 rpm would give 1234 × 0.5 / 60,
    // about 10.28 firings a second.
    EXPECT_EQ(s->previous_rpm, 1000.0f);
    EXPECT_EQ(s->firing_rate, 10.0f);
    EXPECT_EQ(s->level, 1.0f);
    // Before the first firing each voice already points at the first cell's samples, but at zero
    // gain it is silent.
    for (const EngineVoice& v : s->voices) {
        EXPECT_EQ(v.samples, s->params.table->cells[0].samples);
        EXPECT_EQ(v.gain, 0.0f);
    }
    EXPECT_EQ(engine_sound_has_stream(7), 0);
    // Indexes outside the slots, above or below, get an empty answer.
    EXPECT_EQ(engine_sound_has_stream(160), 0);
    EXPECT_EQ(engine_sound_slot_params(-1), nullptr);
    engine_sound_load(160, NULL, NULL); // no such slot: nothing happens
}

} // namespace
