// Private to ui/: what the files of the menus and the settings file share, never other
// subsystems.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "bike/bike.h"
#include "ui/ui.h"

// ---- Settings table ---------------------------------------------------------------------------
// How a settings-file key is read and written.
enum SettingKind {
    SETTING_INT,            // int32_t, "%d"
    SETTING_WINDOW_SIZE,    // int32_t, "%d", a size a window can have, else the default
    SETTING_MESSAGE_LINES,  // int32_t, "%d", within the message ring
    SETTING_TRACK,          // the folder of the "Track" choice; read: the start track
    SETTING_CHOICE,         // UiChoice, by entry text
    SETTING_NUMBER,         // UiNumber, "%f", clamped
    SETTING_TEXT,           // UiTextField
    SETTING_GATES,          // the 40 "slot%02d" gate choices
    SETTING_BIKE_SETUP,     // the bike setup's own keys
    SETTING_SERVER_HISTORY, // the 16 "server_name_hist%02d" entries
    SETTING_MAP_SCALE,      // float, "%f", clamped to 0.125..8
    SETTING_BINDING,        // ControlBinding
    SETTING_IGNORED,        // read only, no effect
    SETTING_USE_FBO,        // read only: picks the hardware terrain method
};
struct SettingEntry {
    const char* key; // NULL for the group kinds, which have their own keys
    int32_t kind;
    void* target;
    double default_value; // ints, numbers, the map scale, choice indices
};
// Every key in the order write_config writes them, read-only keys last; ends with kind -1.
extern const SettingEntry setting_entries[];
// The entry of an exact key among the single keys, or NULL.
const SettingEntry* find_setting(const char* key);
// Every setting back to its built-in default (the graphics ones to the Compatibility preset,
// the bindings to their default keys, the history emptied).
void reset_settings(void);
// The choices over lists built at start-up take them once they exist: "Video Mode" the
// display modes, "Track" the track list.
void attach_setting_lists(void);
// The start track: read from "track", used until the track list picks a folder.
extern const char* start_track_name;

// A number from settings text ("%f"); 0 and no change for text that is no finite number.
// Also for the console's number commands.
int number_from_text(UiNumber* number, const char* text);
// The same for a plain float clamped to lo..hi.
int float_from_text(float* value, const char* text, float lo, float hi);

// The settings widgets the pages draw.
enum { GATE_COUNT = 40 };
extern UiChoice gate_choices[GATE_COUNT];
extern UiNumber minutes_number;
extern UiNumber laps_number;
extern UiChoice video_mode_choice;
extern UiTextField server_field;
extern UiNumber ground_detail_number;
extern UiNumber ground_texture_detail_number;
extern UiChoice ground_texture_dim_choice;
extern UiChoice ground_mipmaps_choice;
extern UiChoice texture_compress_choice;
extern UiChoice render_texture_choice;
extern UiChoice use_shader_choice;
extern UiNumber model_detail_number;
extern UiNumber model_texture_detail_number;
extern UiNumber roost_density_number;
extern UiChoice reflections_choice;
// Every binding back to its default key.
void reset_control_bindings(void);

// ---- Settings file ----------------------------------------------------------------------------
// One "key=value" pair of the file (value without its line end), as read_config takes it.
void read_setting(const char* key, const char* value);
// Every setting line onto an open stream; 1 when every write succeeded.
int write_settings(FileStream* stream);

// ---- Menu pages -------------------------------------------------------------------------------
// A page of the table: its operations, item count and hover list.
struct MenuPageOps {
    void (*draw)(void);
    void (*handle_key)(uint32_t key);
    int32_t items;
};
// Indexed by page id; a page without operations has NULL ones.
extern const MenuPageOps menu_pages[MENU_PAGE_COUNT];
// The operations of the open page; NULL when none is open or the id has none.
const MenuPageOps* open_page_ops(void);
// The NULL-ended hover list of a page's item rectangles, in item order; NULL for none.
const UiRect* const* menu_hover_list(int32_t page);
// Opens a page with its first item selected.
void open_menu_page(int32_t page);
// "down"/"up" move the selection, clamped to the page's items; 1 when the key was one of them.
int move_menu_selection(uint32_t key, int32_t items);
// First of every page's drawing: the dimmed screen and the build tag.
void draw_menu_background(void);
// The look every page shares.
extern const float menu_title_text[4];
extern const float menu_title_box[4];
// The green colours of the buttons that start something.
void draw_start_button(UiButton* button, int selected, const float origin[2], const float scale[2],
                       float width);
// The title label of a page.
void draw_menu_title(const char* title);
// The background, the page frame (height 32), the title and 2 units below it the button that
// leads back (item 0); the pen is left on that button. End the page with ui_end.
void begin_titled_page(const char* title, UiButton* back, float origin[2], float scale[2]);
extern const float menu_row_pitch;  // settings rows
extern const float menu_list_pitch; // list rows
extern const float menu_full_width; // full-width rows

// Main menu and quit page.
void draw_main_menu(void);
void handle_main_menu_key(uint32_t key);
void draw_quit_screen(void);
void handle_quit_key(uint32_t key);
extern UiButton main_menu_buttons[9];
// 1 when the loaded terrain has edits not saved yet.
int terrain_has_unsaved_edits(void);
// Whether the quit page shows its blinking warning at that game-clock time.
int quit_warning_shown(int editor, int unsaved, double clock);

// New race and time trial pages.
void draw_new_race_menu(void);
void handle_new_race_menu_key(uint32_t key);
void draw_time_trial_menu(void);
void handle_time_trial_menu_key(uint32_t key);
extern UiButton new_race_buttons[2];
extern UiButton time_trial_buttons[2];
// Moves every entry i of the 160 to (i + rotation) mod 160; any rotation, negative too.
void rotate_lineup(int32_t* lineup, int32_t rotation);
// The race ticks of a race length in minutes: minutes x 60 x 128, truncated.
int32_t minutes_to_ticks(double minutes);
// A key on the "Track" choice of either page: enter, keypad enter or a click open the chooser
// (1), other keys step the choice.
int track_choice_key(uint32_t key);
// The race restart the pages start races with: restart_race, or a test's recorder.
typedef void (*RestartRaceFn)(const int32_t* lineup, int32_t play_demo, int32_t record_demo,
                              int32_t race_ticks, int32_t laps, int32_t lines_file);
extern RestartRaceFn menu_restart_race;

// List chooser. A page that owns a long choice opens the chooser over its entries; picking a
// row calls on_select with the entry's index and returns to that page.
typedef void (*ChooserSelectFn)(int32_t index);
void open_list_chooser(UiChoice* choice, const char* title, ChooserSelectFn on_select);
// The usual on_select: the chooser's choice takes the picked entry.
void chooser_set_selected(int32_t index);
enum { CHOOSER_ROWS = 20, CHOOSER_ITEMS = 23 };
struct ListChooser {
    UiButton rows[CHOOSER_ROWS];
    ChooserSelectFn on_select;
    UiChoice* choice;
    int32_t page;
    int32_t return_page;
    const char* title;
};
extern ListChooser list_chooser;
extern UiButton chooser_buttons[3]; // "Cancel", "Prev Page", "Next Page"
int32_t chooser_page_count(const UiChoice* choice);
// Shows page p (clamped) of the choice's entries in the rows.
void chooser_fill_rows(int32_t page);
void draw_list_chooser(void);
void handle_list_chooser_key(uint32_t key);

// Graphics/sound and advanced graphics pages.
enum { GRAPHICS_PRESET_COLUMNS = 4 };
// The last preset column (0 Compatibility .. 3 High Detail) all twelve detail settings equal,
// numbers compared as 32-bit floats and choices by index; -1 when none does.
int32_t matching_graphics_preset(void);
// "Current Settings: ..." for the matching preset, "Current Settings: Custom" for none.
const char* graphics_preset_label(void);
// The "Video Mode" choice applied to the window: "Windowed" at the configured window size,
// every other entry full screen at its display mode.
void switch_to_chosen_video_mode(void);
typedef int (*VideoModeRequestFn)(KoblWindow* window, int32_t width, int32_t height,
                                  uint32_t flags);
extern VideoModeRequestFn menu_request_video_mode; // kobl_request_video_mode, or a test's
int shader_programs_available(void);
// Whether the driver can run a "Terrain Rendering Method" entry.
int terrain_method_available(int32_t method);
extern const UiRect* const graphics_sound_hover[];
extern const UiRect* const advanced_graphics_hover[];

// Controls page and binding capture.
int binding_capture_running(void);
// Begins capturing a new key or axis for the binding; its row reads "<<PRESS A KEY>>" until
// the capture ends.
void start_binding_capture(ControlBinding* binding);
// One binding row: label and value, the rectangle stored in the binding.
void draw_binding_row(ControlBinding* binding, int selected, const float origin[2],
                      const float scale[2], float width, float align, float split);
// The value a row shows: the key name, the axis with its direction, "None", or the prompt.
void binding_value_text(const ControlBinding* binding, char* out, size_t size);
extern UiButton controls_back_button;
extern const UiRect* const controls_hover[];

// Bike setup pages. Their widgets are the bike setup's records (bike_setup).
// The bike a setup change reaches at once: the followed slot's, when the player rides it.
Bike* player_setup_bike(void);
// apply_bike_setup on that bike, when there is one.
void apply_setup_to_player_bike(void);
// The bike chooser's pick: a different model takes its own picture list, from its first entry.
void on_bike_changed(int32_t index);
// The workshop figure beside a "Suspension and Gearing" slider (item 1..20) for the chosen
// model: 1 with the text, 0 for a slider without one or a model without a definition.
int suspension_annotation(int32_t item, char* out, size_t size);
extern const UiRect* const bike_setup_hover[];
extern const UiRect* const suspension_hover[];
extern const UiRect* const stability_hover[];

// Playback page: the demo list 20 to a page; its hover list (items 0..23), the page shown and
// the label of each of its 20 rows (NULL for an empty row).
void draw_playback_menu(void);
void handle_playback_menu_key(uint32_t key);
extern const UiRect* const playback_hover[];
int32_t playback_page_number(void);
const char* playback_row_label(int32_t row);

// Pages of later work, drawn and handled by stand-ins until they exist.
void draw_points_series_menu(void);
void handle_points_series_menu_key(uint32_t key);
void draw_series_event_menu(void);
void handle_series_event_menu_key(uint32_t key);
void draw_bike_setup_menu(void);
void handle_bike_setup_menu_key(uint32_t key);
void draw_suspension_menu(void);
void handle_suspension_menu_key(uint32_t key);
void draw_stability_menu(void);
void handle_stability_menu_key(uint32_t key);
void draw_controls_menu(void);
void handle_controls_menu_key(uint32_t key);
void draw_graphics_sound_menu(void);
void handle_graphics_sound_menu_key(uint32_t key);
void draw_advanced_graphics_menu(void);
void handle_advanced_graphics_menu_key(uint32_t key);
void draw_multiplayer_menu(void);
void handle_multiplayer_menu_key(uint32_t key);
void draw_console_screen(void);
void handle_chat_line_key(uint32_t key);
// Their hover lists.
extern const UiRect* const* const later_page_hover_lists[MENU_PAGE_COUNT];
// First pages of the playback and series lists (show_list_pages).
void show_later_list_pages(void);
