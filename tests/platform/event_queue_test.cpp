// The timed event ring: capacity, time order, deadlines, releases.
#include <gtest/gtest.h>

#include <vector>

#include "platform_test_support.h"

namespace {

// Tests timed input on its way to the caller. The first half pushes codes with hand-made stamps
// into the ring, which gives them back by time, and then adds the window calls that hold events
// until a deadline. The second half pushes SDL events and checks the codes and stamps they become
// when the window's events are taken. Stamps are seconds and microseconds on the clock of
// kobl_get_time, so event times and deadlines can be compared directly.
struct Popped {
    uint32_t code;
    int pressed;
    int32_t seconds, microseconds;
};

Popped pop(KoblEventQueue* queue) {
    // pressed starts at -1, so a failed pop cannot pass for a release.
    Popped p = {0, -1, 0, 0};
    EXPECT_EQ(event_queue_pop(queue, &p.code, &p.pressed, &p.seconds, &p.microseconds), 1);
    return p;
}

// The stamps rise with the codes, so sorting changes nothing here. The 257th push finds the ring
// full and is lost without disturbing the others.
TEST(EventQueue, FullRingDropsTheNewestAndKeepsTheFirst256InOrder) {
    KoblEventQueue queue = {};
    for (uint32_t i = 0; i < 257; i++)
        event_queue_push(&queue, 0x1000 + i, 1, 10, (int32_t)i * 100);
    EXPECT_EQ(queue.count, 256);
    for (uint32_t i = 0; i < 256; i++) EXPECT_EQ(pop(&queue).code, 0x1000 + i);
    uint32_t code;
    int pressed;
    EXPECT_EQ(event_queue_pop(&queue, &code, &pressed, NULL, NULL), 0);
}

TEST(EventQueue, LaterStampQueuedFirstComesOutSecond) {
    KoblEventQueue queue = {};
    event_queue_push(&queue, KOBL_EVENT_MOUSE_LEFT, 1, 10, 600000);
    event_queue_push(&queue, 0x101E, 1, 10, 500000);
    Popped first = pop(&queue);
    EXPECT_EQ(first.code, 0x101Eu);
    EXPECT_EQ(first.seconds, 10);
    EXPECT_EQ(first.microseconds, 500000);
    EXPECT_EQ(pop(&queue).code, (uint32_t)KOBL_EVENT_MOUSE_LEFT);
}

// An event goes behind those with the same stamp, so 1, 2 and 4 keep their order; 3 is a
// microsecond earlier and passes them.
TEST(EventQueue, EqualStampsKeepArrivalOrder) {
    KoblEventQueue queue = {};
    event_queue_push(&queue, 1, 1, 5, 0);
    event_queue_push(&queue, 2, 1, 5, 0);
    event_queue_push(&queue, 3, 1, 4, 999999);
    event_queue_push(&queue, 4, 1, 5, 0);
    EXPECT_EQ(pop(&queue).code, 3u);
    EXPECT_EQ(pop(&queue).code, 1u);
    EXPECT_EQ(pop(&queue).code, 2u);
    EXPECT_EQ(pop(&queue).code, 4u);
}

TEST(EventQueue, OrderHoldsAcrossTheEndOfTheRing) {
    KoblEventQueue queue = {};
    for (int32_t i = 0; i < 250; i++) event_queue_push(&queue, 7, 1, 1, 0);
    for (int32_t i = 0; i < 250; i++) pop(&queue);
    // The head now sits at 250: these wrap past slot 255 and must still sort.
    for (int32_t i = 0; i < 12; i++) event_queue_push(&queue, 100 + (uint32_t)i, 1, 20 - i, 0);
    // The stamps fell from 20 to 9 seconds, so each push belonged before all those queued and the
    // codes come out reversed. Twelve events from slot 250 on take up 250 to 255 and 0 to 5.
    for (int32_t i = 11; i >= 0; i--) EXPECT_EQ(pop(&queue).code, 100u + (uint32_t)i);
}

TEST(EventQueue, ReleaseComesOutWithTheCodeOfItsPress) {
    KoblEventQueue queue = {};
    event_queue_push(&queue, 0x1039, 1, 1, 0);
    event_queue_push(&queue, 0x1039, 0, 1, 1000);
    Popped press = pop(&queue), release = pop(&queue);
    EXPECT_EQ(press.code, 0x1039u);
    EXPECT_EQ(press.pressed, 1);
    EXPECT_EQ(release.code, 0x1039u);
    EXPECT_EQ(release.pressed, 0);
}

// Seconds decide first, and microseconds count when the seconds are equal. Equal times are "not
// later", which makes deadlines inclusive.
TEST(EventQueue, StampComparisonBorrowsAcrossTheSecond) {
    EXPECT_TRUE(time_not_later(10, 999999, 11, 0));
    EXPECT_FALSE(time_not_later(11, 0, 10, 999999));
    EXPECT_TRUE(time_not_later(10, 500000, 10, 500000));
    EXPECT_FALSE(time_not_later(10, 500001, 10, 500000));
}

// At 10.55 s the event of 10.5 s is due and the other is not; at exactly 10.6 s that one is due as
// well. A call that returns 0 keeps the event queued and leaves the code as it was.
TEST(EventQueue, NextEventUntilWaitsForTheDeadline) {
    KoblWindow* window = make_record_window();
    window_post_timed_event(window, KOBL_EVENT_MOUSE_LEFT, 1, 10, 600000);
    window_post_timed_event(window, 0x101E, 1, 10, 500000);
    KoblEventCode code = 0;
    int pressed = 0;
    ASSERT_EQ(kobl_next_event_until(window, &code, &pressed, 10, 550000), 1);
    EXPECT_EQ(code, 0x101Eu);
    EXPECT_EQ(kobl_next_event_until(window, &code, &pressed, 10, 550000), 0);
    EXPECT_EQ(code, 0x101Eu);
    ASSERT_EQ(kobl_next_event_until(window, &code, &pressed, 10, 600000), 1);
    EXPECT_EQ(code, (KoblEventCode)KOBL_EVENT_MOUSE_LEFT);
    int32_t seconds = 0, microseconds = 0;
    window_post_timed_event(window, 0x1001, 0, 12, 345000);
    ASSERT_EQ(kobl_next_timed_event(window, &code, &pressed, &seconds, &microseconds), 1);
    EXPECT_EQ(code, 0x1001u);
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(seconds, 12);
    EXPECT_EQ(microseconds, 345000);
    EXPECT_EQ(kobl_next_event(window, &code, &pressed), 0);
    kobl_close_window(window);
}

TEST(EventQueue, MessageTimeIsOnTheClockOfGetTime) {
    now_ms();
    SDL_Delay(40); // the clock starts at its first use: leave room below it
    int64_t before = now_ms();
    int32_t seconds, microseconds;
    // A stamp from 25 ms ago must come out 25 ms before now. The readings on both sides bracket
    // it, with 1 ms to spare for rounding.
    get_message_time(SDL_GetTicks() - 25, &seconds, &microseconds);
    int64_t after = now_ms();
    EXPECT_GE(stamp_ms(seconds, microseconds), before - 25 - 1);
    EXPECT_LE(stamp_ms(seconds, microseconds), after - 25 + 1);
    EXPECT_EQ(microseconds % 1000, 0);
}

} // namespace

// SDL events pushed into the layer, taken through the window procedure.
namespace {

// Each test pushes events into SDL's own queue and takes them back through a window record. The
// helpers leave the timestamp at zero because SDL_PushEvent sets it.
class WindowEvents : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
        // Drops what earlier tests left behind, which would otherwise be taken along with the
        // test's own events.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        window = make_record_window();
    }
    void TearDown() override {
        kobl_close_window(window);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }

    void push_key(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym) {
        SDL_Event event;
        SDL_zero(event);
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = sym;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    void push_text(const char* text) {
        SDL_Event event;
        SDL_zero(event);
        event.type = SDL_TEXTINPUT;
        // Cuts the text to the event's fixed array and keeps the final zero.
        SDL_strlcpy(event.text.text, text, sizeof event.text.text);
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    void push_button(Uint32 type, Uint8 button) {
        SDL_Event event;
        SDL_zero(event);
        event.type = type;
        event.button.button = button;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    struct Taken {
        KoblEventCode code;
        int pressed;
    };
    std::vector<Taken> take_all() {
        std::vector<Taken> taken;
        for (auto& event : take_timed_events(window, &stamps))
            taken.push_back({event.first, event.second});
        return taken;
    }

    KoblWindow* window = nullptr;
    std::vector<int64_t> stamps;
};

// A key's code is 0x1000 plus its PC scan code, with 0x100 more for extended keys: Enter is 0x101C
// and the keypad's Enter 0x111C. A letter's character comes from the text event, while Enter,
// Escape, Backspace and Tab add theirs right after the press and not on release. Right Ctrl gives
// no character.
TEST_F(WindowEvents, KeysGiveScanCodesAndControlKeysGiveTheirCharacters) {
    push_key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a);
    push_text("a");
    push_key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE);
    push_key(SDL_KEYUP, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_TAB, SDLK_TAB);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_RCTRL, SDLK_RCTRL);
    std::vector<Taken> taken = take_all();
    const Taken expected[] = {
        {0x101E, 1}, {'a', 1},    {0x101E, 0}, {0x101C, 1}, {13, 1},
        {0x111C, 1}, {13, 1},     {0x1001, 1}, {27, 1},     {0x100E, 1},
        {8, 1},      {0x100E, 0}, {0x100F, 1}, {9, 1},      {0x111D, 1},
    };
    ASSERT_EQ(taken.size(), sizeof expected / sizeof expected[0]);
    for (size_t i = 0; i < taken.size(); i++) {
        EXPECT_EQ(taken[i].code, expected[i].code) << "event " << i;
        EXPECT_EQ(taken[i].pressed, expected[i].pressed) << "event " << i;
    }
}

// The text is decoded from UTF-8 first: C3 A9 is 0xE9 and fits, while E2 82 AC is 0x20AC, above
// 0xFF, and is skipped as a whole so that the character after it still arrives.
TEST_F(WindowEvents, TextGivesCodePointsUpToFF) {
    push_text("z\xC3\xA9\xE2\x82\xAC!"); // z, e acute, the euro sign (no code), !
    std::vector<Taken> taken = take_all();
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].code, (KoblEventCode)'z');
    EXPECT_EQ(taken[1].code, 0xE9u);
    EXPECT_EQ(taken[2].code, (KoblEventCode)'!');
    for (const Taken& t : taken) EXPECT_EQ(t.pressed, 1);
}

// Buttons count up from 0x2000 as left, middle, right. Six events give five codes, and quitting
// the program and closing the window share 0xDEAD.
TEST_F(WindowEvents, MouseButtonsAndCloseRequests) {
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE);
    push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1); // no code of its own
    SDL_Event quit;
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    SDL_Event close;
    SDL_zero(close);
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&close);
    std::vector<Taken> taken = take_all();
    ASSERT_EQ(taken.size(), 5u);
    EXPECT_EQ(taken[0].code, 0x2000u);
    EXPECT_EQ(taken[1].code, 0x2001u);
    EXPECT_EQ(taken[2].code, 0x2002u);
    EXPECT_EQ(taken[2].pressed, 0);
    EXPECT_EQ(taken[3].code, 0xDEADu);
    EXPECT_EQ(taken[4].code, 0xDEADu);
}

TEST_F(WindowEvents, StampsAreComparableWithGetTime) {
    int64_t before = now_ms();
    push_key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, SDLK_SPACE);
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    SDL_Delay(20);
    int64_t after = now_ms();
    // Taken after both readings, so the stamps have to tell when the events were pushed and not
    // when they were taken.
    std::vector<Taken> taken = take_all();
    ASSERT_EQ(taken.size(), 2u);
    for (int64_t stamp : stamps) {
        EXPECT_GE(stamp, before);
        EXPECT_LE(stamp, after);
    }
    // A deadline before the events holds them back.
    push_key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, SDLK_SPACE);
    KoblEventCode code;
    int pressed;
    int32_t seconds, microseconds;
    kobl_get_time(&seconds, &microseconds);
    // A deadline one second back leaves the key queued, and the next call, with a deadline one
    // second ahead, gets it. 0x1039 is the space bar.
    EXPECT_EQ(kobl_next_event_until(window, &code, &pressed, seconds - 1, microseconds), 0);
    EXPECT_EQ(kobl_next_event_until(window, &code, &pressed, seconds + 1, microseconds), 1);
    EXPECT_EQ(code, 0x1039u);
}

// Once close_flag is set, a pending key press gives no code at all.
TEST_F(WindowEvents, ClosingWindowHandlesNothing) {
    window->close_flag = 1;
    push_key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a);
    EXPECT_TRUE(take_all().empty());
}

} // namespace
