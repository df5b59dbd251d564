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
// A page of list rows under the "Prev Page" button, shaded in turn, the empty ones hidden; the
// origin ends where the "Next Page" button goes. first_item is the menu item of row 0.
void draw_list_rows(UiButton* rows, int32_t count, int32_t first_item, float origin[2],
                    const float scale[2]);
void handle_list_chooser_key(uint32_t key);

// Points series pages: the list of series (page 4) and a series' standings with the start of
// its next event (page 5).
enum { SERIES_LIST_ROWS = 20, SERIES_LIST_ITEMS = 23, SERIES_EVENT_ITEMS = 4 };
struct SeriesListPage {
    UiButton rows[SERIES_LIST_ROWS]; // series names; a NULL label is an empty row
    int32_t page;
};
extern SeriesListPage series_list_page;
extern UiButton series_list_buttons[3];  // "Back to Main Menu", "Prev Page", "Next Page"
extern UiButton series_event_buttons[4]; // "Back to ...", "Enter ...", "Practice ...", "Reset ..."
extern const UiRect* const series_list_hover[];
extern const UiRect* const series_event_hover[];
void draw_points_series_menu(void);
void handle_points_series_menu_key(uint32_t key);
void draw_series_event_menu(void);
void handle_series_event_menu_key(uint32_t key);
// Pages of 20 rows the series list has, at least 1; shows page p (clamped) in the rows.
int32_t series_list_page_count(void);
void show_series_list_page(int32_t page);
// At start-up once the series list exists: its first page, current series 0, none active.
void show_series_list_first_page(void);
// The series shown on page 5, NULL when the list has none at the current index.
PointsSeries* shown_series(void);
// Starts the next event of the current series; 1 when a race was started, 0 when the series
// is complete.
int start_series_event(void);
// The line-up of a series' next event: the first event in series order with the player last;
// a later one by the previous event's places, the last finisher on the first gate of the order.
void build_series_lineup(const PointsSeries* series, int32_t lineup[160]);
// One rider's row of the standings table.
struct SeriesStandingRow {
    int32_t slot; // 0..n, n the player
    int64_t points;
    int32_t last_place; // overall place in the latest counted scoring event
};
// heapsort order: more points first, then the better last place.
int compare_series_points(const void* a, const void* b);
enum { SERIES_TABLE_COLUMNS = 8 };
// Block b of the standings table: the events of its columns (up to 8 scoring events), the
// rows sorted with the points of every completed scoring event up to the block's last column.
// 1 when the block reaches the series' last event (the table ends with it).
int series_table_block(const PointsSeries* series, int32_t block, SeriesStandingRow* rows,
                       int32_t* columns, int32_t* column_count);
// The text of a rider's cell in the column of a scoring event.
void series_cell_text(const PointsSeries* series, int32_t event, int32_t rider, char* out,
                      int32_t size);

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

// The setup, controls, graphics and multiplayer pages.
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
extern UiButton multiplayer_buttons[3]; // "Back to Main Menu", "Connect", "Request Restart"
extern const UiRect* const multiplayer_hover[];

// ---- Console page and chat line ---------------------------------------------------------------
// The console page over the game: the newest 50 lines of the message ring and the chat line.
void draw_console_screen(void);
void handle_chat_line_key(uint32_t key);
enum {
    CHAT_HISTORY_ENTRIES = 100,
    CHAT_LINE_BYTES = 120,
    CONSOLE_VIEW_ROWS = 50,
    CONSOLE_SCROLL_MAX = CONSOLE_LINES - CONSOLE_VIEW_ROWS,
};
// The lines sent from the chat line, newest first after entry 0, which holds the line being
// edited; cursor is the entry the field shows.
struct ChatHistory {
    char entries[CHAT_HISTORY_ENTRIES][CHAT_LINE_BYTES];
    int32_t count;
    int32_t cursor;
};
extern ChatHistory chat_history;
extern UiTextField chat_line_field;
// How many lines the view is moved back from the newest message.
extern int32_t console_scroll;
// The ring line shown on a row of the page (0 the top row).
int32_t console_row_line(int32_t row);
// The chat line, its history and the scroll as at start.
void reset_chat_line(void);

// ---- Console commands -------------------------------------------------------------------------
// A line of the console page: "/" or "\" and a command, else chat to the race server. 1 when
// the line was taken; 0 for chat sent too soon, an unknown command, or a command that needs a
// rider the view does not follow.
int run_console_line(const char* line);
// How a command word is matched against the text after the "/" or "\\".
enum ConsoleMatch {
    MATCH_EXACT,  // the text is the word and nothing more
    MATCH_PREFIX, // the text begins with the word; the argument follows it directly
    MATCH_WORD,   // white space, the word, then white space or the end; the argument after that
};
// The argument of a command text matched against a word, or NULL when it does not match.
const char* match_console_word(const char* text, const char* word, int32_t how);
// The text with the white space at its start skipped.
const char* skip_console_space(const char* text);
// One command of the table: its word, how it matches, what it runs (with the argument and the
// whole line; 1 when taken) and, for the toggles and settings, what it changes and its message.
struct ConsoleCommand {
    const char* word;
    int32_t how;
    int (*run)(const ConsoleCommand* command, const char* argument, const char* line);
    void* target;
    const char* message;
};
// The commands that reach the followed rider, his bike and the setup files.
int run_pipe_command(const ConsoleCommand* command, const char* argument, const char* line);
int run_camangle_command(const ConsoleCommand* command, const char* argument, const char* line);
int run_readsetup_command(const ConsoleCommand* command, const char* argument, const char* line);
int run_writesetup_command(const ConsoleCommand* command, const char* argument, const char* line);
// The name after readsetup and writesetup as its "@setups/" file; 0 with "Bad setup name" when it
// is empty, too long or would leave the folder.
int setup_file_name(const char* argument, char* name, size_t size);
// The diagnostics: the frame-time histogram, the file index and the camera keyframes.
int run_fpshist_command(const ConsoleCommand* command, const char* argument, const char* line);
int run_listfiles_command(const ConsoleCommand* command, const char* argument, const char* line);
int run_listkeys_command(const ConsoleCommand* command, const char* argument, const char* line);
// The namedemo name as the file name the recording takes: the first word of text with
// ".vtdemo" unless it ends so already; 0 when the word is longer than 1016 characters.
int demo_name_from_text(const char* text, char* name, size_t size);
// What the chat and the file upload reach of the race server; tests put recorders in.
struct ConsoleNetOps {
    int (*is_online)(void);
    void (*queue_reliable)(uint8_t subtype, const void* payload, int32_t length);
};
extern ConsoleNetOps console_net;
// The game clock when the last chat line was accepted; chat is held to one line per 2 s.
extern double last_chat_time;
// Reliable-message subtypes the console sends: chat and the file upload.
enum { CHAT_SUBTYPE = 19, UPLOAD_SUBTYPE = 24, RELIABLE_PAYLOAD_MAX = 466 };
// "@" + folder + ".trackinfo": the loaded track's name, lap gate counts, gate places and hash.
void save_track_info(void);
// The namedemo command: the name the demo being recorded takes when it stops; 1 when set.
int rename_recording_demo(const char* text);
// A keyframe of the free camera at the current tick, after those of the same tick.
void add_camera_keyframe(void);
// The keyframe nearest the current tick among the two around it; fewer than two: all go.
void delete_camera_keyframe(void);
// A chat line to the race server, at most one every 2 s; 1 when taken.
int send_chat_line(const char* line);
// The sendfile command line: starts sending "@outgoing/" + its name to the race server.
void start_file_upload(const char* line);
