// The user interface: menu pages and their key routing, the console, control binding, and the
// "@config" settings file with the settings the menus hold. This is the whole public contract
// of ui/.
#pragma once

#include <stdint.h>

// ---- Menu pages and key routing ---------------------------------------------------------------
// The open page, -1 when no menu is open; 0 is the main menu.
extern int32_t menu_page;
// The highlighted item of the open page, reset to 0 on every page change.
extern int32_t selected_item;
// Keeps the keys of a frame in which the page changed away from the menus.
extern int32_t menu_keys_blocked;
// Once a frame after the scene and the HUD: draws the open page.
void draw_menu(void);
// For each key-down while a menu is open, and the pseudo key 16 for mouse drags.
void handle_menu_key(uint32_t key);
// Once a frame while a menu is open and the left mouse button is not held.
void update_menu_hover(void);
// The offline line-up of the New Race page: one entry per rider slot.
extern int32_t menu_lineup[160];

// ---- Settings the shell reads ---------------------------------------------------------------
// The values the menus hold, by their settings-file keys. Numbers ("fov", "volume",
// "comp_volume", "minutes", "laps", "ground_detail", "ground_texture_detail", "model_detail",
// "model_texture_detail", "roost_density", "stability"); choices as entry indices ("video_mode",
// "skill", "record", "ground_texture_dim", "ground_mipmaps", "texture_compress", "reflections",
// "use_shader", "render_texture", and "track", the "Track" choice over the track list);
// texts ("track": the start track of the settings file, "server_name"). 0, or "", for a key
// that names none.
double get_setting_number(const char* key);
void set_setting_number(const char* key, double value);
int32_t get_setting_choice(const char* key);
void set_setting_choice(const char* key, int32_t index);
const char* get_setting_text(const char* key);
// Copies the text in, cut to the field's length (127 characters for "server_name").
void set_setting_text(const char* key, const char* text);
// The recently joined servers, newest first, and the entry the "Server" field shows (-1 none).
enum { SERVER_HISTORY_ENTRIES = 16, SERVER_HISTORY_BYTES = 128 };
extern char server_history[SERVER_HISTORY_ENTRIES][SERVER_HISTORY_BYTES];
extern int32_t server_history_cursor;
// At start-up, before the settings file: the twelve graphics settings take a preset's column
// (0 Compatibility).
void apply_graphics_preset(int32_t column);
// At start-up once the track, demo and series lists exist: the "Track" choice takes the track
// names, and the playback and series pages show their first page of rows.
void show_list_pages(void);

// ---- Binding capture ------------------------------------------------------------------------
// The controls page's capture of a new key or axis for a binding; the main loop's events end it
// ("esc") or give it its pending key while it runs.
struct ControlBinding;
struct BindingCapture {
    ControlBinding* target; // NULL while no capture runs
    const char* pending_key_name;
    uint32_t pending_key_code;
    double last_change; // game clock
};
extern BindingCapture binding_capture;
// Once a tick after the events while a capture runs.
void poll_binding_capture(void);
// Ends the capture with the binding unchanged (the "esc" key).
void end_binding_capture(void);

// ---- Settings file ----------------------------------------------------------------------------
// At start-up, after the defaults and before the command line: reads "@config".
void read_config(void);
// At shutdown, after the race, the physics and the input devices are gone: writes "@config".
void write_config(void);
