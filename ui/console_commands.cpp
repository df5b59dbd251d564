// The console's commands: the table of words in the order they are tried, the switches and
// settings they change, and run_console_line, which sends every other line as chat.
#include <stdio.h>

#include "race/race.h"
#include "render/render.h"
#include "ui/ui_internal.h"

// Turns a typed console line into an action. A line starting with a slash or backslash loses that
// character and is tried against the command table from the top; the first word that matches has
// its function run with the table entry, the argument text and the whole line. Other lines go out
// as chat. The result travels back to the chat field, which clears the line and adds it to the
// history on nonzero and leaves it in place on 0. Entries share functions by carrying their own
// target and message, whose meaning depends on the function.
static int run_toggle(const ConsoleCommand* command, const char*, const char*) {
    // An entry that uses this function must point its target at an int32_t.
    int32_t* flag = (int32_t*)command->target;
    *flag = *flag == 0 ? 1 : 0;
    console_printf(*flag ? "%.60s ON" : "%.60s OFF", command->message);
    return 1;
}

// Integer settings through the settings file's own reader, so the console and "@config" accept
// and bound the same values; no number leaves the setting as it was.
static int run_int_setting(const ConsoleCommand* command, const char* argument, const char*) {
    // Here target is the setting's name, not the address of a variable. The value is read back for
    // the message, so it shows what was kept rather than what was typed.
    read_setting((const char*)command->target, argument);
    console_printf(command->message, (int)get_setting_number((const char*)command->target));
    return 1;
}

static int run_map_scale(const ConsoleCommand* command, const char* argument, const char*) {
    // Kept apart from run_int_setting because map_scale is printed with %f, which needs a
    // floating-point argument.
    read_setting("map_scale", argument);
    console_printf(command->message, map_scale);
    return 1;
}

static int run_fov(const ConsoleCommand*, const char* argument, const char*) {
    console_print(number_from_text(&fov_number, argument) ? "fov set" : "Usage: fov <degrees>");
    return 1;
}

static int run_save_track_info(const ConsoleCommand*, const char*, const char*) {
    save_track_info();
    return 1;
}

static int run_render_stats(const ConsoleCommand*, const char*, const char*) {
    // Switches the display on and never off; repeating the command just restarts the maxima.
    command_line_options.draw_render_stats = 1;
    reset_render_stat_maxima();
    return 1;
}

static int run_force_reload(const ConsoleCommand* command, const char*, const char*) {
    track_reload_requested = 1;
    console_print(command->message);
    return 1;
}

static int run_namedemo(const ConsoleCommand*, const char* argument, const char*) {
    // A refused name gives 0, so the line stays in the chat field to be corrected.
    return rename_recording_demo(argument);
}

static int run_add_key(const ConsoleCommand* command, const char*, const char*) {
    add_camera_keyframe();
    console_print(command->message);
    return 1;
}

static int run_delete_key(const ConsoleCommand* command, const char*, const char*) {
    delete_camera_keyframe();
    console_print(command->message);
    return 1;
}

static int run_clear_keys(const ConsoleCommand* command, const char*, const char*) {
    // Dropping the count is enough to empty the list; the array's storage is left alone.
    camera_keyframes.count = 0;
    console_print(command->message);
    return 1;
}

static int run_sendfile(const ConsoleCommand*, const char*, const char* line) {
    // The whole line is passed because start_file_upload skips the slash and the command word
    // itself.
    start_file_upload(line);
    return 1;
}

static CommandLineOptions* const o = &command_line_options;

// Order matters where a MATCH_PREFIX word begins a longer one: "pipe" also takes "pipeline", so
// such a longer command has to stand above it.
static const ConsoleCommand console_commands[] = {
    {"savetrackinfo", MATCH_EXACT, run_save_track_info, NULL, NULL},
    {"renderstats", MATCH_EXACT, run_render_stats, NULL, NULL},
    {"togglespy", MATCH_EXACT, run_toggle, &spy_setting, "Spy mode"},
    {"togglegraph", MATCH_EXACT, run_toggle, &telemetry_on, "Suspension graph"},
    {"bbopt", MATCH_PREFIX, run_int_setting, (void*)"billboard_optimize_lookahead",
     "Billboard optimization window is now %d"},
    {"pipe", MATCH_PREFIX, run_pipe_command, NULL, NULL},
    {"namedemo", MATCH_PREFIX, run_namedemo, NULL, NULL},
    {"camangle", MATCH_PREFIX, run_camangle_command, NULL, NULL},
    {"fov", MATCH_PREFIX, run_fov, NULL, NULL},
    {"fpshist", MATCH_PREFIX, run_fpshist_command, NULL, NULL},
    {"forcereload", MATCH_EXACT, run_force_reload, NULL, "Track will be reloaded on next restart"},
    {"readsetup", MATCH_PREFIX, run_readsetup_command, NULL, NULL},
    {"writesetup", MATCH_PREFIX, run_writesetup_command, NULL, NULL},
    {"addkey", MATCH_EXACT, run_add_key, NULL, "Keyframe added"},
    {"deletekey", MATCH_EXACT, run_delete_key, NULL, "Keyframe deleted"},
    {"rmkey", MATCH_EXACT, run_delete_key, NULL, "Keyframe deleted"},
    {"clearkeys", MATCH_EXACT, run_clear_keys, NULL, "Keyframes cleared"},
    {"listkeys", MATCH_EXACT, run_listkeys_command, NULL, NULL},
    {"togglekeycam", MATCH_EXACT, run_toggle, &keycam_mode, "Keycam mode"},
    {"togglefps", MATCH_EXACT, run_toggle, &o->draw_fps, "FPS display"},
    {"toggletime", MATCH_EXACT, run_toggle, &o->draw_time, "Time display"},
    {"toggleping", MATCH_EXACT, run_toggle, &o->draw_ping, "Ping display"},
    {"togglespeed", MATCH_EXACT, run_toggle, &o->draw_speed, "Speed display"},
    {"sendfile", MATCH_WORD, run_sendfile, NULL, NULL},
    {"listfiles", MATCH_WORD, run_listfiles_command, NULL, NULL},
    {"messagelines", MATCH_WORD, run_int_setting, (void*)"message_lines",
     "Maximum showing messages is now %d"},
    {"demobackups", MATCH_WORD, run_int_setting, (void*)"demo_backups",
     "Now keeping %d demo backups"},
    {"mapscale", MATCH_WORD, run_map_scale, NULL, "Map scale set to %f"},
};

// For "/mapscale 2" the text tried is "mapscale 2" and run_map_scale receives "2". An unknown word
// prints nothing and returns 0.
static int run_command(const char* line) {
    const char* text = line + 1;
    for (const ConsoleCommand& command : console_commands) {
        const char* argument = match_console_word(text, command.word, command.how);
        if (argument) return command.run(&command, argument, line);
    }
    return 0;
}

// Chat returns 0 only when it comes too soon after the last line, so that text can be sent again.
int run_console_line(const char* line) {
    if (line[0] == '/' || line[0] == '\\') return run_command(line);
    return send_chat_line(line);
}
