// The user interface: menu pages and their key routing, the console, control binding, and the
// "@config" settings file with the settings the menus hold. This is the whole public contract
// of ui/.
#pragma once

#include <stdint.h>

#include "app/app.h"
#include "core/core.h"
#include "platform/kobl.h"

// ---- Menu pages and key routing ---------------------------------------------------------------
// The page ids, the open page, its selection and the offline line-up are the shell's records
// (app/app.h): the shell routes keys by them, the pages own their meaning.
// Once a frame after the scene and the HUD: draws the open page.
void draw_menu(void);
// For each key-down while a menu is open, and the pseudo key 16 for mouse drags.
void handle_menu_key(uint32_t key);
// Once a frame while a menu is open and the left mouse button is not held.
void update_menu_hover(void);
// At start, before the shell runs: the shell's menu hooks point at the pages, the settings go
// into core's registry, the progress screen takes the field of view.
void ui_install_shell_hooks(void);

// ---- Settings the other subsystems read -------------------------------------------------------
// The widget records that hold the settings, read where they are used.
extern UiNumber fov_number;        // "Field Of View", degrees (cameras, progress screen)
extern UiNumber ghost_fade_number; // "Ghost Fade Distance" (scene)
extern UiNumber first_person_height_number;
extern UiNumber first_person_angle_number;
extern UiNumber third_person_height_number;
extern UiNumber third_person_distance_number;
extern UiNumber volume_number;           // master volume 0..10
extern UiNumber comp_volume_number;      // the other riders' volume 0..10
extern UiChoice time_trial_abort_choice; // "Backing Up Aborts Attempt": 1 "Yes"
extern UiChoice hide_rider_choice;       // 1: the rider view leaves out the followed rider
extern UiChoice rigid_camera_choice;     // 1: rigid third-person camera
extern UiChoice lens_flare_choice;       // 1: lens flares
extern UiChoice playback_mode_choice;    // 0 "Playback Only", 1 "Race Against"
extern UiChoice record_demo_choice;      // 1: races are recorded as demos
extern UiChoice robot_skill_choice;      // 0 Novice, 1 Amateur, 2 Expert: the lines file
extern UiChoice track_choice;            // "Track" over the track list's display names
// Plain settings of the settings file.
extern int32_t spy_setting;                  // "spy": follow other riders while riding
extern int32_t billboard_optimize_lookahead; // "billboard_optimize_lookahead"
extern int32_t demo_backups;                 // "demo_backups": older recordings kept
extern float map_scale;                      // "map_scale", 0.125..8

// The values by settings-file key (get_setting_number, ...) are core's registry (core/core.h),
// which the menus fill with their widgets.
// At start, before the settings file: the menus' settings go into core's registry by key.
void register_menu_settings(void);
// Once at start: the client asks the menus whether a description page is open.
void ui_install_net_hooks(void);
// At start-up, before the settings file: the twelve graphics settings take a preset's column
// (0 Compatibility).
void apply_graphics_preset(int32_t column);
// Set when the player's name, number, model or pictures change on the bike setup page: the
// rider's description is due to be sent to the race server again.
extern int32_t rider_description_changed;
// At start-up once the track, demo and series lists exist: the "Track" choice takes the track
// names, and the playback and series pages show their first page of rows.
void show_list_pages(void);

// ---- Control bindings -----------------------------------------------------------------------
// The bindings themselves are the shell's (app/app.h); the settings file and the controls page
// fill and rebind them.
// Fills a binding from its settings text: "(k)" and a key name, a bare key name, or
// "(min,max)" and an axis name. 0, with the binding unchanged, for an axis range that cannot
// map readings (equal or non-finite ends); else 1. Key code and axis are set up afterwards.
int parse_binding(ControlBinding* binding, const char* text);

// ---- Binding capture ------------------------------------------------------------------------
// The controls page's capture of a new key or axis for a binding; the main loop's events end it
// ("esc") or give it its pending key while it runs.
// Once a tick after the events while a capture runs.
void poll_binding_capture(void);
// Ends the capture with the binding unchanged (the "esc" key).
void end_binding_capture(void);

// ---- Settings file ----------------------------------------------------------------------------
// At start-up, after the defaults and before the command line: reads "@config".
void read_config(void);
// At shutdown, after the race, the physics and the input devices are gone: writes "@config"
// through a temporary file, so a failed write keeps the old settings.
void write_config(void);
