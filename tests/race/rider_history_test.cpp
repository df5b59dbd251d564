// The rings of recorded rider states: insertion order, wrapping, clearing and the two entries
// chosen around a tick.
#include <gtest/gtest.h>

#include <vector>

#include "race/race_internal.h"
#include "tests/race/race_test_support.h"

namespace {

// A state whose first byte names it, so a test can tell which state an entry holds.
PackedRiderState marked(uint8_t mark) {
    PackedRiderState state = {};
    state.bytes[0] = mark;
    // Byte 38 carries the mark in another form, so a test can tell a whole state from one of which
    // only the start was moved.
    state.bytes[38] = (uint8_t)(mark ^ 0xA5);
    return state;
}

// Passes a state that dies on return, yet the tests read its bytes from the ring later:
// add_state_to_history has to copy it.
void add(int32_t slot, int32_t tick, uint8_t mark) {
    PackedRiderState state = marked(mark);
    add_state_to_history(slot, &state, tick);
}

// The ticks held, newest first, walking back from the head up to the first empty entry.
std::vector<int32_t> ticks_newest_first(int32_t slot) {
    std::vector<int32_t> out;
    int32_t i = rider_history.head[slot];
    // A full ring has no empty entry to stop at, so the count ends the walk after 128 entries.
    for (int32_t k = 0; k < HISTORY_LENGTH && rider_history.ticks[slot][i] != -1; k++) {
        out.push_back(rider_history.ticks[slot][i]);
        i = i == 0 ? HISTORY_LENGTH - 1 : i - 1;
    }
    return out;
}

// rider_history is one global shared by the tests, so each test of this fixture starts from
// cleared rings and leaves them cleared.
class HistoryRing : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int32_t slot = 0; slot < RIDER_SLOTS; slot++) clear_rider_history(slot);
    }
    void TearDown() override { SetUp(); }
};

// A plain TEST without the fixture, whose set-up would clear the rings and hide how they start.
// Slot 159 is the last one, and no other test here adds to it.
TEST(HistoryRingStart, StartsClearedWithEmptyTicks) {
    // From program start every entry is empty (tick -1), not a state at tick 0.
    for (int32_t i = 0; i < HISTORY_LENGTH; i++) ASSERT_EQ(rider_history.ticks[159][i], -1);
    EXPECT_EQ(rider_history_newest_tick(159), -1);
    int32_t a = -5, b = -5;
    EXPECT_FALSE(find_history_bracket(159, 0, &a, &b));
}

TEST_F(HistoryRing, SecondStateForAHeldTickIsIgnored) {
    add(3, 8, 1);
    add(3, 12, 2);
    add(3, 8, 9);
    // Only stored states count as unsaved, so the third add leaves the count at 2.
    EXPECT_EQ(rider_history.unsaved[3], 2);
    EXPECT_EQ(ticks_newest_first(3), (std::vector<int32_t>{12, 8}));
    // The entry before the head holds tick 8; mark 1 there shows that the first state stayed and
    // mark 9 was not written over it.
    int32_t prev = rider_history.head[3] == 0 ? 127 : rider_history.head[3] - 1;
    EXPECT_EQ(rider_history.states[3][prev].bytes[0], 1);
}

TEST_F(HistoryRing, WrapsAfter128StatesDroppingTheOldest) {
    for (int32_t n = 0; n < 129; n++) add(5, 4 * n, (uint8_t)n);
    EXPECT_EQ(rider_history.unsaved[5], 128);
    std::vector<int32_t> held = ticks_newest_first(5);
    ASSERT_EQ(held.size(), 128u);
    EXPECT_EQ(held.front(), 4 * 128);
    EXPECT_EQ(held.back(), 4);           // tick 0 fell out
    EXPECT_EQ(rider_history.head[5], 1); // 129 advances from 0 wrap round to 1
    EXPECT_EQ(rider_history_newest_tick(5), 512);
}

TEST_F(HistoryRing, OlderStateIsInsertedInTickOrder) {
    add(7, 0, 10);
    add(7, 8, 18);
    add(7, 16, 26);
    add(7, 4, 14);
    add(7, 12, 22);
    EXPECT_EQ(ticks_newest_first(7), (std::vector<int32_t>{16, 12, 8, 4, 0}));
    int32_t i = rider_history.head[7];
    for (int32_t tick : {16, 12, 8, 4, 0}) {
        EXPECT_EQ(rider_history.ticks[7][i], tick);
        // The marks are 10 + tick, so this shows that each state moved together with its tick when
        // 4 and 12 were put in.
        EXPECT_EQ(rider_history.states[7][i].bytes[0], 10 + tick) << tick;
        EXPECT_EQ(rider_history.states[7][i].bytes[38], (10 + tick) ^ 0xA5) << tick;
        i = i == 0 ? 127 : i - 1;
    }
    EXPECT_EQ(rider_history.unsaved[7], 5);
}

TEST_F(HistoryRing, OlderStateInAFullRingDropsOnlyTheOldest) {
    for (int32_t n = 0; n < 128; n++) add(2, 10 * n + 10, (uint8_t)n);
    // Making room for tick 15 costs tick 10, and 15 becomes the oldest.
    add(2, 15, 200); // between the two oldest
    std::vector<int32_t> held = ticks_newest_first(2);
    ASSERT_EQ(held.size(), 128u);
    EXPECT_EQ(held[0], 1280);
    EXPECT_EQ(held[126], 20);
    EXPECT_EQ(held[127], 15);
}

TEST_F(HistoryRing, StateOlderThanAFullRingIsDropped) {
    for (int32_t n = 0; n < 128; n++) add(2, 10 * n + 10, (uint8_t)n);
    // At its limit of 128 the count could not show a wrong increase; from 0 it does.
    rider_history.unsaved[2] = 0;
    add(2, 5, 200);
    std::vector<int32_t> held = ticks_newest_first(2);
    ASSERT_EQ(held.size(), 128u);
    EXPECT_EQ(held.front(), 1280); // the head still holds the newest state
    EXPECT_EQ(held.back(), 10);
    EXPECT_EQ(rider_history.unsaved[2], 0);
}

TEST_F(HistoryRing, BadSlotsAndTicksStoreNothing) {
    int32_t mark = console_ring.next_line;
    add(160, 4, 1);
    EXPECT_TRUE(console_has_since(mark, "add_state_to_history: slot out of range"));
    // Both calls print the same text, so the mark is moved on to keep the first message from
    // answering for the second.
    mark = console_ring.next_line;
    add(-1, 4, 1);
    EXPECT_TRUE(console_has_since(mark, "add_state_to_history: slot out of range"));
    add(0, -3, 1); // would read as an empty entry
    EXPECT_EQ(rider_history_newest_tick(0), -1);
    EXPECT_EQ(rider_history.unsaved[0], 0);
}

TEST_F(HistoryRing, ClearingEmptiesTheSlotOnly) {
    add(9, 4, 1);
    add(9, 8, 2);
    add(10, 4, 3);
    clear_rider_history(9);
    EXPECT_EQ(rider_history.head[9], 0);
    EXPECT_EQ(rider_history.unsaved[9], 0);
    for (int32_t i = 0; i < HISTORY_LENGTH; i++) {
        EXPECT_EQ(rider_history.ticks[9][i], -1);
        for (int32_t b = 0; b < PACKED_STATE_BYTES; b++)
            ASSERT_EQ(rider_history.states[9][i].bytes[b], 0);
    }
    EXPECT_EQ(rider_history_newest_tick(10), 4);
    clear_rider_history(RIDER_SLOTS); // ignored
}

// The earlier entry is strictly before the tick where there is one, so 104 gives 100 and 104. A
// tick at or before the oldest entry gives the two oldest, one past the newest the two newest, and
// a single entry serves as both.
TEST_F(HistoryRing, BracketTable) {
    for (int32_t t : {100, 104, 108}) add(1, t, (uint8_t)t);
    add(4, 50, 50); // a single entry
    struct Case {
        int32_t slot, tick, earlier, later; // the ticks of the entries chosen
    } cases[] = {
        {1, 106, 104, 108}, {1, 104, 100, 104}, {1, 101, 100, 104}, {1, 100, 100, 104},
        {1, 99, 100, 104},  {1, -20, 100, 104}, {1, 500, 104, 108}, {1, 108, 104, 108},
        {4, 10, 50, 50},    {4, 50, 50, 50},    {4, 90, 50, 50},
    };
    for (const Case& c : cases) {
        int32_t a = -1, b = -1;
        ASSERT_TRUE(find_history_bracket(c.slot, c.tick, &a, &b)) << c.tick;
        EXPECT_EQ(rider_history.ticks[c.slot][a], c.earlier) << c.slot << " at " << c.tick;
        EXPECT_EQ(rider_history.ticks[c.slot][b], c.later) << c.slot << " at " << c.tick;
    }
}

TEST_F(HistoryRing, BracketOfAFullRingBeforeItsOldest) {
    // Ticks 0 to 258 go in and the first two, 0 and 2, fall out. The head wraps to entry 2,
    // leaving the oldest, tick 4, at entry 3, so the search can't take entry 0 as the start.
    for (int32_t n = 0; n < 130; n++) add(6, 2 * n, (uint8_t)n);
    int32_t a, b;
    ASSERT_TRUE(find_history_bracket(6, 0, &a, &b));
    EXPECT_EQ(rider_history.ticks[6][a], 4);
    EXPECT_EQ(rider_history.ticks[6][b], 6);
    ASSERT_TRUE(find_history_bracket(6, 101, &a, &b));
    EXPECT_EQ(rider_history.ticks[6][a], 100);
    EXPECT_EQ(rider_history.ticks[6][b], 102);
}

} // namespace
