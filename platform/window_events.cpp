// The window procedure: each SDL event is handled by the row of the window message it stands
// for (size, close, mouse buttons, keys, characters, activation, the private messages), and the
// pump that hands the calling thread's pending events to it.
#include "platform/platform_internal.h"

// SDL events are polled, matched to a window and turned into entries posted on that window or into
// changes to its state. window_pump_messages takes each event from SDL, event_window picks the
// receiving window, and window_proc dispatches to the handler for that kind of event. Input
// handlers pass on SDL's timestamp, converted to seconds and microseconds. Private messages share
// one SDL event type, obtained on first use by the function below, and are told apart by their
// code field.
uint32_t window_message_event_type(void) {
    // Zero means not yet obtained; SDL hands out user event types from SDL_USEREVENT upwards, so a
    // real one is never zero.
    static uint32_t type;
    if (!type) {
        type = SDL_RegisterEvents(1);
        // SDL returns this value when it has no types left; the fallback is nonzero, so later
        // calls keep returning the same type.
        if (type == (uint32_t)-1) type = SDL_USEREVENT;
    }
    return type;
}

// The character a key makes by itself: SDL's text events carry only printable text.
static int control_character(SDL_Keycode key) {
    // Switches on the keycode, which follows the keyboard layout, unlike the position-based
    // scancode used for the key event.
    switch (key) {
    case SDLK_BACKSPACE:
        return 8;
    case SDLK_TAB:
        return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return 13;
    case SDLK_ESCAPE:
        return 27;
    default:
        return 0;
    }
}

// Posts a key event for press and release, then a character for a press that makes one. Pressing
// Enter posts KOBL_EVENT_KEY + 0x1C with 1 and then 13; releasing it posts the key code with 0.
// Letters post just the key here, as their characters arrive through handle_text.
static void handle_key(KoblWindow* window, const SDL_KeyboardEvent* key) {
    int32_t seconds, microseconds;
    get_message_time(key->timestamp, &seconds, &microseconds);
    int pressed = key->type == SDL_KEYDOWN;
    int32_t scan_code = scancode_from_sdl(key->keysym.scancode);
    // Adding -1 for an unlisted key would name the code just below KOBL_EVENT_KEY.
    if (scan_code >= 0)
        window_post_timed_event(window, KOBL_EVENT_KEY + (uint32_t)scan_code, pressed, seconds,
                                microseconds);
    int character = pressed ? control_character(key->keysym.sym) : 0;
    if (character) window_post_timed_event(window, (uint32_t)character, 1, seconds, microseconds);
}

// Typed text as characters up to 0xFF, one event each, decoded from SDL's UTF-8.
static void handle_text(KoblWindow* window, const SDL_TextInputEvent* text) {
    int32_t seconds, microseconds;
    get_message_time(text->timestamp, &seconds, &microseconds);
    // Unsigned bytes matter: where char is signed, 0xC3 would widen to a huge value and pass the
    // first test below.
    const unsigned char* at = (const unsigned char*)text->text;
    while (*at) {
        uint32_t point = *at++;
        int follow = 0;
        if (point >= 0xF0)
            point &= 0x07, follow = 3;
        else if (point >= 0xE0)
            point &= 0x0F, follow = 2;
        else if (point >= 0xC0)
            point &= 0x1F, follow = 1;
        else if (point >= 0x80)
            continue; // a stray continuation byte
        // For "é", bytes C3 A9, point starts as 0x03 and becomes (0x03 << 6) | 0x29 = 0xE9. A byte
        // that is not a continuation, including the terminating zero, stops the loop unread, so a
        // cut-off sequence cannot run past the end.
        for (; follow > 0 && (*at & 0xC0) == 0x80; follow--) point = (point << 6) | (*at++ & 0x3F);
        // A nonzero follow means the sequence was incomplete, so it is dropped; so is "€", which
        // decodes to 0x20AC.
        if (follow == 0 && point <= 0xFF)
            window_post_timed_event(window, point, 1, seconds, microseconds);
    }
}

static void handle_mouse_button(KoblWindow* window, const SDL_MouseButtonEvent* button) {
    uint32_t code;
    switch (button->button) {
    case SDL_BUTTON_LEFT:
        code = KOBL_EVENT_MOUSE_LEFT;
        break;
    case SDL_BUTTON_MIDDLE:
        code = KOBL_EVENT_MOUSE_MIDDLE;
        break;
    case SDL_BUTTON_RIGHT:
        code = KOBL_EVENT_MOUSE_RIGHT;
        break;
    default:
        // Other buttons, such as the side buttons, post nothing.
        return;
    }
    int32_t seconds, microseconds;
    get_message_time(button->timestamp, &seconds, &microseconds);
    window_post_timed_event(window, code, button->type == SDL_MOUSEBUTTONDOWN, seconds,
                            microseconds);
}

// Activation of a fullscreen window brings its mode back; losing it gives the desktop back.
static void handle_activation(KoblWindow* window, int active) {
    if (window->flags & WINDOW_FLAG_FULLSCREEN) {
        // window_set_moving holds frame_mutex just while writing the flag, so the lock is not kept
        // through the mode change.
        window_set_moving(window, 1);
        if (active) {
            window_enter_fullscreen(window, window->fullscreen_width, window->fullscreen_height);
        } else if (window->window_handle) {
            // WINDOW_FLAG_FULLSCREEN stays set here, which is how the next focus gain knows to
            // restore the mode.
            SDL_MinimizeWindow(window->window_handle);
        }
        window_set_moving(window, 0);
    }
    if (active) window_take_foreground(window);
}

static void handle_window_event(KoblWindow* window, const SDL_WindowEvent* event) {
    switch (event->event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (window->flags & WINDOW_FLAG_OPENGL) {
            // Both dimensions change under one lock, so a reader holding frame_mutex cannot see
            // the width of one size with the height of another.
            mutex_lock(window->frame_mutex);
            window->client_width = event->data1;
            window->client_height = event->data2;
            mutex_unlock(window->frame_mutex);
        }
        kobl_log("WM_SIZE message %dx%d\n", window->client_width, window->client_height);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        // This posts a request and leaves close_flag alone, so the window goes on handling events.
        window_post_event(window, KOBL_EVENT_CLOSE, 1);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        handle_activation(window, 1);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        handle_activation(window, 0);
        break;
    default:
        break;
    }
}

static void handle_private_message(KoblWindow* window, const SDL_UserEvent* message) {
    // The pointer field carries a packed number, not an address: width in the high 16 bits, height
    // in the low. 0x07800438 unpacks to 1920 by 1080.
    int32_t size = (int32_t)(intptr_t)message->data1;
    int32_t width = (size >> 16) & 0xFFFF, height = size & 0xFFFF;
    switch (message->code) {
    case WINDOW_MESSAGE_WAKE:
        // From here on window_proc ignores events for this window.
        window->close_flag = 1;
        break;
    case WINDOW_MESSAGE_FULLSCREEN:
        window_set_moving(window, 1);
        window_enter_fullscreen(window, width, height);
        window->flags |= WINDOW_FLAG_FULLSCREEN;
        window_set_moving(window, 0);
        break;
    case WINDOW_MESSAGE_WINDOWED:
        window_set_moving(window, 1);
        window_leave_fullscreen(window, width, height);
        window_set_moving(window, 0);
        break;
    default:
        break;
    }
}

void window_proc(KoblWindow* window, const SDL_Event* event) {
    if (!window || window->close_flag) return; // nothing of ours to do
    switch (event->type) {
    case SDL_WINDOWEVENT:
        handle_window_event(window, &event->window);
        break;
    case SDL_QUIT:
        window_post_event(window, KOBL_EVENT_CLOSE, 1);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        handle_mouse_button(window, &event->button);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        handle_key(window, &event->key);
        break;
    case SDL_TEXTINPUT:
        handle_text(window, &event->text);
        break;
    case SDL_JOYAXISMOTION:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        dinput_take_event(window, event);
        break;
    default:
        // The type is known only at run time, so it cannot be a case label.
        if (event->type == window_message_event_type())
            handle_private_message(window, &event->user);
        break;
    }
}

// The window an event belongs to: its own window when it names one, else the pumping window.
static KoblWindow* event_window(KoblWindow* pumping, const SDL_Event* event) {
    uint32_t id = 0;
    switch (event->type) {
    case SDL_WINDOWEVENT:
        id = event->window.windowID;
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        id = event->key.windowID;
        break;
    case SDL_TEXTINPUT:
        id = event->text.windowID;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        id = event->button.windowID;
        break;
    default:
        if (event->type == window_message_event_type()) id = event->user.windowID;
        break;
    }
    // Quit and joystick events leave id at 0 and so go to the pumping window.
    if (id == 0 || id == pumping->window_id) return pumping;
    SDL_Window* other = SDL_GetWindowFromID(id);
    // NULL, for a window already gone or one without the "kobl" data set in window_create, makes
    // window_proc drop the event.
    return other ? (KoblWindow*)SDL_GetWindowData(other, "kobl") : NULL;
}

// Drains the queue until SDL has nothing pending, even if close_flag is set midway.
void window_pump_messages(KoblWindow* window) {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) window_proc(event_window(window, &event), &event);
}
