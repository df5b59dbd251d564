// The events of one tick: taken from the queue up to the tick's deadline and routed. The close
// request ends the loop; the rest of the routing (menus, game keys, controls) builds on this.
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

void handle_tick_event(KoblEventCode code, int pressed) {
    (void)pressed;
    if (code == close_event_code || code == KOBL_EVENT_CLOSE) {
        quit_requested = 1;
        return;
    }
}
