// A race recorded to the default demo and played back: the file's layout read independently,
// and the played states equal to the recorded ones bit for bit.
#include <string.h>

#include "demo_test_support.h"

namespace {

// Assembles four little-endian bytes, lowest first, so the result doesn't depend on the host's
// byte order. The caller must make sure that at + 4 is within the file.
uint32_t le32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    // The cast to uint8_t comes first because a plain char may be signed: a byte of 0x80 or more
    // would otherwise set all the bits above it.
    for (int k = 0; k < 4; k++) v |= (uint32_t)(uint8_t)bytes[at + k] << (8 * k);
    return v;
}

// The text header's lines and where the blocks begin.
std::vector<std::string> header_lines(const std::string& file, int32_t riders, size_t* end) {
    std::vector<std::string> lines;
    size_t at = 0;
    // Two lines for the race, then four for each rider: 14 for three riders.
    size_t wanted = 2 + 4 * (size_t)riders;
    while (lines.size() < wanted) {
        size_t lf = file.find('\n', at);
        // A missing line feed ends the search early, so a cut-off header shows up as too few
        // lines.
        if (lf == std::string::npos) break;
        lines.push_back(file.substr(at, lf - at));
        at = lf + 1;
    }
    *end = at;
    return lines;
}

class DemoRecording : public RecordedRaceTest {};

TEST_F(DemoRecording, FileHoldsHeaderAndChainedStateBlocks) {
    record_race(1.0);
    std::string file = read_file(user_file("demos/default.vtdemo"));
    ASSERT_NE(file, "<none>");
    EXPECT_EQ(read_file(user_file("demos/default.vtdemo.new")), "<none>");
    size_t at;
    std::vector<std::string> lines = header_lines(file, RIDERS, &at);
    ASSERT_EQ(lines.size(), 2u + 4 * RIDERS);
    EXPECT_EQ(lines[0], "VT06 3 0 3 " + std::to_string(recorded_start_tick));
    EXPECT_EQ(lines[1], "rabbithill");
    for (int32_t s = 0; s < RIDERS; s++) {
        const Bike* bike = slot_bike[s];
        std::string looks = std::string(bike_get_model_name(bike)) + "|";
        // Only the part up to the first bar is compared; the rest of the line is left open.
        EXPECT_EQ(lines[2 + 4 * s].substr(0, looks.size()), looks) << s;
        EXPECT_EQ(lines[3 + 4 * s], bike_get_rider_number(bike)) << s;
        EXPECT_EQ(lines[4 + 4 * s], slot_rider_name[s] ? slot_rider_name[s] : "") << s;
        EXPECT_EQ(lines[5 + 4 * s], "") << s;
    }
    // The blocks to the end: lengths chained by XOR, whole entries, ticks in order.
    uint32_t previous = 0;
    // Starts below zero so that a first block at tick 0 still counts as later.
    int32_t last_tick = -1;
    size_t entries = 0;
    std::map<SlotTick, StateBytes> in_file;
    while (at < file.size()) {
        ASSERT_LE(at + 9, file.size());
        // Each block opens with nine bytes: four of length, four of tick, one of type. The stored
        // length is XORed with the previous block's real length: 528 after 132 is stored as 660,
        // and 660 ^ 132 gives 528 again.
        uint32_t length = le32(file, at) ^ previous;
        if (previous == 0) {
            EXPECT_EQ(le32(file, at), length);
        }
        int32_t tick = (int32_t)le32(file, at + 4);
        EXPECT_EQ(file[at + 8], 1);
        EXPECT_EQ(length % 44, 0u);
        EXPECT_GT(tick, last_tick);
        // Fatal, because the loop below would read past the end of the file.
        ASSERT_LE(at + 9 + length, file.size());
        // An entry is 44 bytes: one for the rider's ordinal, four for the state's tick and 39 for
        // the packed state.
        for (size_t e = at + 9; e < at + 9 + length; e += 44) {
            int32_t ordinal = (uint8_t)file[e];
            int32_t state_tick = (int32_t)le32(file, e + 1);
            EXPECT_LT(ordinal, RIDERS);
            EXPECT_LE(state_tick, tick);
            in_file[{ordinal, state_tick}] =
                StateBytes(file.begin() + e + 5, file.begin() + e + 44);
            // Counted apart from the map, where a state written twice would collapse into one key
            // and go unnoticed.
            entries++;
        }
        // The chain continues from the decoded length, not from the stored one.
        previous = length;
        last_tick = tick;
        at += 9 + length;
    }
    EXPECT_EQ(at, file.size());
    // Every state packed is written once, slot by slot in ordinal order.
    EXPECT_EQ(entries, recorded.size());
    EXPECT_TRUE(in_file == recorded);
}

// A chat line heard online while recording: a text block at its tick, in the length chain,
// and printed again when the demo is played back.
TEST_F(DemoRecording, ChatLineBecomesATextBlockThatPlaybackPrints) {
    ASSERT_NO_FATAL_FAILURE(start_recorded_race());
    for (int32_t k = 0; k < 200; k++) step_world();
    // Taken before the text is recorded, since the steps that follow move the clock on.
    const int32_t chat_tick = race_state.current_tick;
    demo_record_text("Rider 7: see you at the finish");
    for (int32_t k = 0; k < 200; k++) step_world();
    demo_stop_recording();
    std::string file = read_file(user_file("demos/default.vtdemo"));
    size_t at;
    header_lines(file, RIDERS, &at);
    uint32_t previous = 0;
    int texts = 0;
    while (at + 9 <= file.size()) {
        uint32_t length = le32(file, at) ^ previous;
        ASSERT_LE(at + 9 + length, file.size());
        if (file[at + 8] == 2) {
            texts++;
            EXPECT_EQ((int32_t)le32(file, at + 4), chat_tick);
            // The length covers the 30 characters alone, with no terminating zero.
            EXPECT_EQ(file.substr(at + 9, length), "Rider 7: see you at the finish");
        } else {
            EXPECT_EQ(file[at + 8], 1);
            EXPECT_EQ(length % 44, 0u);
        }
        // Text blocks are links of the chain too: a 528-byte block after this 30-byte text is
        // stored as 526.
        previous = length;
        at += 9 + length;
    }
    // The loop also stops when fewer than nine bytes are left, so this catches a stray tail.
    EXPECT_EQ(at, file.size());
    EXPECT_EQ(texts, 1);

    // Marked before playback so that only lines printed from here on can match.
    int32_t mark = console_ring.next_line;
    play_default_demo();
    ASSERT_EQ(playback_rider_count, RIDERS);
    while (race_state.current_tick < chat_tick + 200) step_world();
    EXPECT_TRUE(console_has_since(mark, "Rider 7: see you at the finish"));
}

TEST_F(DemoRecording, PlaybackReplaysTheRecordedStatesBitForBit) {
    record_race(2.0);
    std::vector<std::string> models;
    // Copied as strings now, because playback restarts the race and fills the slots again.
    for (int32_t s = 0; s < RIDERS; s++) models.push_back(bike_get_model_name(slot_bike[s]));
    play_default_demo();
    ASSERT_EQ(playback_rider_count, RIDERS);
    EXPECT_EQ(demo_playback_version(), 6);
    EXPECT_EQ(race_state.start_tick, recorded_start_tick);
    // Playback starts at the first recorded state: the restart's own tick 0.
    EXPECT_EQ(race_state.current_tick, 0);
    for (int32_t s = 0; s < RIDERS; s++) {
        ASSERT_NE(slot_bike[s], nullptr) << s;
        EXPECT_EQ(slot_kind[s], SLOT_PLAYED_BACK) << s;
        EXPECT_EQ(demo_rider_slot[s], s);
        EXPECT_EQ(models[s], bike_get_model_name(slot_bike[s])) << s;
    }
    EXPECT_EQ(slot_bike[RIDERS], nullptr);
    std::map<SlotTick, StateBytes> played;
    // The restart has already put states in the history, so they are gathered before the first
    // step.
    for (int32_t s = 0; s < RIDERS; s++) collect_history(s, &played);
    while (race_state.current_tick <= last_recorded_tick) {
        step_world();
        // Gathered after every step because the ring holds only HISTORY_LENGTH states per slot;
        // the map keeps those since overwritten.
        for (int32_t s = 0; s < RIDERS; s++) collect_history(s, &played);
    }
    // Equal sizes, together with the lookup of every recorded key below, rule out extra played
    // states.
    EXPECT_EQ(played.size(), recorded.size());
    for (const auto& [key, bytes] : recorded) {
        auto found = played.find(key);
        ASSERT_NE(found, played.end()) << "slot " << key.first << " tick " << key.second;
        EXPECT_TRUE(found->second == bytes) << "slot " << key.first << " tick " << key.second;
    }
    // Posed at its last recorded tick, each played rider stands where the recording had him
    // (within one step of the packing).
    for (int32_t s = 0; s < RIDERS; s++) {
        const std::pair<const SlotTick, StateBytes>* last = nullptr;
        // The map is sorted by slot, then tick, so the last match is the rider's latest state.
        for (const auto& entry : recorded)
            if (entry.first.first == s) last = &entry;
        ASSERT_NE(last, nullptr);
        set_rider_from_history(s, last->first.second);
        PackedRiderState now;
        bike_pack_state(slot_bike[s], &now);
        for (int axis = 0; axis < 3; axis++) {
            auto at = [axis](const uint8_t* b) {
                // Each axis takes three bytes, lowest first: axis 1 reads bytes 3 to 5, and 0x10,
                // 0x02, 0x00 make 528.
                return (int32_t)(b[3 * axis] | b[3 * axis + 1] << 8 | b[3 * axis + 2] << 16);
            };
            EXPECT_NEAR(at(now.bytes), at(last->second.data()), 1) << s << " axis " << axis;
        }
    }
}

} // namespace
