// The events of one tick: taken from the queue up to the tick's deadline; handle_tick_event
// routes each one.
#include "app/app_internal.h"

volatile sig_atomic_t quit_requested;
KoblEventCode close_event_code = KOBL_EVENT_CLOSE;

void take_tick_events(const EventSource* source, double deadline, double now,
                      void (*handle)(KoblEventCode code, int pressed)) {
    KoblEventCode code;
    int pressed;
    if (deadline < now) {
        // A key pressed later than this tick's moment waits for the tick it happened in.
        int32_t seconds, microseconds;
        split_seconds(deadline, &seconds, &microseconds);
        while (source->next_until(&code, &pressed, seconds, microseconds)) handle(code, pressed);
    } else {
        while (source->next(&code, &pressed)) handle(code, pressed);
    }
}
