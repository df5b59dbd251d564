// The timed event ring of a window and the three ways the game takes events from it. Events
// stay in time-stamp order so that the tick loop can take exactly those due before a deadline.
#include "platform/platform_internal.h"

// Stores key and button changes in a fixed ring, sorted as they arrive, and hands them out oldest
// first. Posting goes through window_post_timed_event, which locks the window's mutex around the
// push. Taking goes through next_event, which pumps messages, tries a take and polls the devices
// if nothing was ready. The push and pop functions do no locking themselves, so their caller must
// hold the mutex. Press or release travels in bit 31 of the stored code and is split off again by
// the pop.
enum { RELEASE_BIT = 0x80000000u };

// True when a is at or before b. Both microsecond parts must lie in 0 to 999999, so that one
// borrowed second is enough: 5 s 900000 against 6 s 100000 gives 1 - 1 = 0, true, while 5 s 900000
// against 5 s 100000 gives -1, false.
int time_not_later(int32_t a_seconds, int32_t a_microseconds, int32_t b_seconds,
                   int32_t b_microseconds) {
    int32_t difference = b_seconds - a_seconds;
    if (b_microseconds - a_microseconds < 0) difference -= 1;
    return difference >= 0;
}

void event_queue_push(KoblEventQueue* queue, uint32_t code, int pressed, int32_t seconds,
                      int32_t microseconds) {
    if (queue->count == EVENT_QUEUE_SIZE) return; // a full ring drops the newest
    int32_t slot = (queue->head + queue->count) % EVENT_QUEUE_SIZE;
    queue->codes[slot] = pressed ? code : (code | RELEASE_BIT);
    queue->seconds[slot] = seconds;
    queue->microseconds[slot] = microseconds;
    queue->count++;
    // Walk the newcomer back past later stamps; an equal stamp stops, keeping arrival order.
    while (slot != queue->head) {
        // Adding the size before subtracting keeps the dividend from going negative, so slot 0
        // steps back to the last slot.
        int32_t before = (slot + EVENT_QUEUE_SIZE - 1) % EVENT_QUEUE_SIZE;
        if (time_not_later(queue->seconds[before], queue->microseconds[before],
                           queue->seconds[slot], queue->microseconds[slot]))
            break;
        uint32_t code_swap = queue->codes[before];
        int32_t seconds_swap = queue->seconds[before];
        int32_t microseconds_swap = queue->microseconds[before];
        queue->codes[before] = queue->codes[slot];
        queue->seconds[before] = queue->seconds[slot];
        queue->microseconds[before] = queue->microseconds[slot];
        queue->codes[slot] = code_swap;
        queue->seconds[slot] = seconds_swap;
        queue->microseconds[slot] = microseconds_swap;
        slot = before;
    }
}

// Returns 0 on an empty ring and leaves the outputs untouched. The two time pointers may be null,
// but code and pressed must not be.
int event_queue_pop(KoblEventQueue* queue, uint32_t* code, int* pressed, int32_t* seconds,
                    int32_t* microseconds) {
    if (queue->count == 0) return 0;
    uint32_t stored = queue->codes[queue->head];
    *code = stored & ~RELEASE_BIT;
    *pressed = (stored & RELEASE_BIT) ? 0 : 1;
    if (seconds) *seconds = queue->seconds[queue->head];
    if (microseconds) *microseconds = queue->microseconds[queue->head];
    queue->head = (queue->head + 1) % EVENT_QUEUE_SIZE;
    queue->count--;
    return 1;
}

int event_queue_pop_until(KoblEventQueue* queue, uint32_t* code, int* pressed, int32_t seconds,
                          int32_t microseconds) {
    if (queue->count == 0) return 0;
    // Looking at the head alone is enough because the push keeps the earliest stamp there. An
    // event stamped exactly at the deadline counts as due.
    if (!time_not_later(queue->seconds[queue->head], queue->microseconds[queue->head], seconds,
                        microseconds))
        return 0;
    return event_queue_pop(queue, code, pressed, NULL, NULL);
}

void window_post_timed_event(KoblWindow* window, uint32_t code, int pressed, int32_t seconds,
                             int32_t microseconds) {
    mutex_lock(window->event_queue_mutex);
    event_queue_push(&window->event_queue, code, pressed, seconds, microseconds);
    mutex_unlock(window->event_queue_mutex);
}

void window_post_event(KoblWindow* window, uint32_t code, int pressed) {
    int32_t seconds, microseconds;
    kobl_get_time(&seconds, &microseconds);
    window_post_timed_event(window, code, pressed, seconds, microseconds);
}

void get_message_time(uint32_t timestamp, int32_t* seconds, int32_t* microseconds) {
    // SDL stamps with the low 32 bits of its millisecond clock; widen against the clock now so
    // the stamp stays comparable with kobl_get_time past the 49-day wrap.
    uint64_t now = kobl_get_time_ms();
    // The signed 32-bit difference is the stamp's age, right across the wrap: with the clock at
    // 4294967306 its low half is 10, a stamp of 4294967290 gives an age of 16, and the result is
    // 4294967290. A stamp slightly ahead gives a negative age and stays ahead.
    int64_t milliseconds = (int64_t)now - (int32_t)((uint32_t)now - timestamp);
    clock_split_ms(milliseconds < 0 ? 0 : (uint64_t)milliseconds, seconds, microseconds);
}

// One signature for both kinds of take, so that next_event can share its pump, lock and retry
// steps. Each adapter ignores the parameters it has no use for.
typedef int (*QueueTake)(KoblEventQueue* queue, uint32_t* code, int* pressed, int32_t* seconds,
                         int32_t* microseconds, const int32_t* limit);

static int take_any(KoblEventQueue* queue, uint32_t* code, int* pressed, int32_t* seconds,
                    int32_t* microseconds, const int32_t*) {
    return event_queue_pop(queue, code, pressed, seconds, microseconds);
}

static int take_until(KoblEventQueue* queue, uint32_t* code, int* pressed, int32_t*, int32_t*,
                      const int32_t* limit) {
    return event_queue_pop_until(queue, code, pressed, limit[0], limit[1]);
}

static int next_event(KoblWindow* window, QueueTake take, KoblEventCode* code, int* pressed,
                      int32_t* seconds, int32_t* microseconds, const int32_t* limit) {
    window_pump_messages(window);
    mutex_lock(window->event_queue_mutex);
    int got = take(&window->event_queue, code, pressed, seconds, microseconds, limit);
    // The mutex is released before polling because a joystick's poll posts its button changes
    // through window_post_timed_event, which takes the same mutex.
    mutex_unlock(window->event_queue_mutex);
    if (got) return 1;
    poll_event_devices(*window_device_list(window));
    mutex_lock(window->event_queue_mutex);
    // The second take sees what the poll has just queued; with a deadline, events that are too
    // late stay in the ring for a later call.
    got = take(&window->event_queue, code, pressed, seconds, microseconds, limit);
    mutex_unlock(window->event_queue_mutex);
    return got;
}

int kobl_next_event_until(KoblWindow* window, KoblEventCode* code, int* pressed, int32_t seconds,
                          int32_t microseconds) {
    const int32_t limit[2] = {seconds, microseconds};
    return next_event(window, take_until, code, pressed, NULL, NULL, limit);
}

int kobl_next_timed_event(KoblWindow* window, KoblEventCode* code, int* pressed, int32_t* seconds,
                          int32_t* microseconds) {
    return next_event(window, take_any, code, pressed, seconds, microseconds, NULL);
}

int kobl_next_event(KoblWindow* window, KoblEventCode* code, int* pressed) {
    return next_event(window, take_any, code, pressed, NULL, NULL, NULL);
}
