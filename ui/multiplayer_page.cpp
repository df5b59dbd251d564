// The "Multiplayer" page: connects to a race server and leaves it, asks for a restart, walks
// the history of the servers typed, and while racing online lists the riders with their pings.
#include <stdio.h>
#include <string.h>

#include "net/net.h"
#include "race/race.h"
#include "ui/ui_internal.h"

// Each key goes to the selected item: one of three buttons or the text field holding the server
// address. Walking the history copies an earlier address into that field and connecting reads the
// address from it, so server_field and the history cursor are the state that ties the steps
// together. Whether the client is online or racing is asked anew on each key or draw, not stored
// here.
UiButton multiplayer_buttons[3] = {{"Back to Main Menu", {-1, -1, -1, -1}},
                                   {"Connect", {-1, -1, -1, -1}},
                                   {"Request Restart", {-1, -1, -1, -1}}};
// Same order as the item numbers in the key handler: the three buttons, then the field as item 3.
// NULL ends the list.
const UiRect* const multiplayer_hover[] = {&multiplayer_buttons[0].rect,
                                           &multiplayer_buttons[1].rect,
                                           &multiplayer_buttons[2].rect, &server_field.rect, NULL};

enum { MULTIPLAYER_ITEMS = 4, LAST_HISTORY_ENTRY = SERVER_HISTORY_ENTRIES - 1 };

// The connection state at the moment of the press picks the action. Leaving, or an empty address,
// keeps the page open; only a connection attempt closes it.
static void connect_or_leave(void) {
    if (net_is_online()) {
        net_leave_server();
        return;
    }
    if (!server_field.text[0]) {
        console_print("No server address: type one in the Server field first");
        return;
    }
    remember_server(server_field.text);
    net_connect_to(server_field.text);
    open_menu_page(MENU_CLOSED);
}

// "page up" walks back through the history, "page down" forward and then out of it.
static void walk_history(uint32_t key) {
    // A reference, so the position outlives the call: 0 is the newest entry, -1 means outside the
    // history.
    int32_t& cursor = server_history_cursor;
    if (key == menu_key_codes.page_up) {
        cursor = cursor + 1 > LAST_HISTORY_ENTRY ? LAST_HISTORY_ENTRY : cursor + 1;
        // The newest entry is skipped when the field already shows it.
        if (cursor == 0 && server_history[0][0] &&
            strcmp(server_history[0], server_field.text) == 0)
            cursor = 1;
        // An empty slot ends the history: step back and leave the field alone. With no entries the
        // cursor goes from -1 to 0 and back to -1.
        if (!server_history[cursor][0])
            cursor--;
        else
            ui_text_field_set(&server_field, server_history[cursor]);
    } else if (key == menu_key_codes.page_down) {
        if (cursor == 0) {
            cursor = -1;
        } else if (cursor > 0) {
            cursor--;
            ui_text_field_set(&server_field, server_history[cursor]);
        }
    } else {
        return;
    }
    // The new text may be shorter: a caret at 12 over a 9-character address moves to 9.
    int32_t length = (int32_t)strlen(server_field.text);
    if (server_field.caret > length) server_field.caret = length;
}

void handle_multiplayer_menu_key(uint32_t key) {
    move_menu_selection(key, MULTIPLAYER_ITEMS);
    switch (selected_item) {
    case 0:
        if (ui_button_pressed(&multiplayer_buttons[0], key)) open_menu_page(MENU_MAIN);
        break;
    case 1:
        if (ui_button_pressed(&multiplayer_buttons[1], key)) connect_or_leave();
        break;
    case 2:
        if (ui_button_pressed(&multiplayer_buttons[2], key)) {
            if (net_is_racing()) net_request_restart();
            open_menu_page(MENU_CLOSED);
        }
        break;
    default:
        walk_history(key);
        ui_text_field_key(&server_field, key);
        break;
    }
}

// Every rider of the running race: the player and the remote riders the server lined up.
static void draw_rider_table(float origin[2]) {
    static const struct {
        const char* heading;
        float x0, x1;
    } columns[5] = {
        {"Slot", 0.5f, 4.0f},   {"Ping", 4.0f, 8.0f},   {"No.", 8.0f, 12.0f},
        {"Bike", 12.0f, 20.0f}, {"Name", 20.0f, 39.5f},
    };
    // The caller's origin is at x = 5.3333 + 16 = 21.3333, the middle of a page 42.6667 wide;
    // going 20 left centres the 40-unit table.
    ui_translate(origin, -20.0f, -0.5f);
    ui_fill_rect(0.0f, 0.0f, 0.0f, 0.25f, 0.5f, 1.0f, 39.5f, 0.0f);
    for (const auto& c : columns) draw_text_centred(1.0f, 1.0f, 1.0f, 1.0f, c.x0, c.x1, c.heading);
    const LineupEntry* lineup = net_lineup();
    int32_t row = 0;
    for (int32_t slot = 0; slot < RIDER_SLOTS; slot++) {
        if (lineup[slot] != LINEUP_PLAYER && lineup[slot] != LINEUP_REMOTE) continue;
        ui_translate(origin, 0.0f, -1.0f);
        // The count is of riders drawn, not slots, so the stripes alternate even when slots are
        // skipped.
        if (row++ % 2 == 1) ui_fill_rect(1.0f, 1.0f, 1.0f, 0.25f, 0.5f, 1.0f, 39.5f, 0.0f);
        RiderDescription d;
        // Text fields the call leaves unset stay null and are drawn as empty cells.
        memset(&d, 0, sizeof d);
        net_slot_description(slot, &d);
        char slot_text[16], ping_text[16];
        snprintf(slot_text, sizeof slot_text, "%d", (int)slot);
        // Ticks times seconds per tick times 1000 gives milliseconds, cut to a whole number: at
        // 128 ticks a second, 16 ticks show as 125.
        snprintf(ping_text, sizeof ping_text, "%d",
                 (int)((double)net_slot_ping_ticks(slot) * RACE_TICK_LENGTH * 1000.0));
        const char* cells[4] = {slot_text, ping_text, d.number ? d.number : "",
                                d.model_name ? d.model_name : ""};
        for (int k = 0; k < 4; k++)
            draw_text_centred(1.0f, 1.0f, 1.0f, 1.0f, columns[k].x0, columns[k].x1, cells[k]);
        ui_translate(origin, 20.0f, 0.0f);
        draw_text_shadow(1.0f, 1.0f, 1.0f, 1.0f, d.name ? d.name : "");
        ui_translate(origin, -20.0f, 0.0f);
    }
}

void draw_multiplayer_menu(void) {
    float origin[2], scale[2];
    begin_titled_page("Multiplayer", &multiplayer_buttons[0], origin, scale);
    // Uses the same test as connect_or_leave, so the label names what a press will do.
    multiplayer_buttons[1].label = net_is_online() ? "Disconnect" : "Connect";
    for (int32_t item = 1; item <= 2; item++) {
        ui_translate(origin, 0.0f, -menu_row_pitch);
        ui_draw_button(&multiplayer_buttons[item], selected_item == item, origin, scale, 15.0f,
                       0.5f);
    }
    ui_translate(origin, 5.3333335f, -(1.5f + menu_row_pitch));
    ui_draw_text_field(&server_field, selected_item == 3, origin, scale, 32.0f, 0.0f, 0.1875f);
    ui_translate(origin, 16.0f, -1.875f);
    if (net_is_racing()) draw_rider_table(origin);
    ui_end();
}
