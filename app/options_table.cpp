// The command-line options: their start values, the table they are tried in, and the loop that
// walks the arguments. Out-of-range values are clamped into the option's range.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/app_internal.h"

// Turns the program's arguments into fields of command_line_options. The loop offers the argument
// at the cursor to the table rows in order through match_option. The matching row's kind tells
// convert_value how to read the text, and the row's apply function stores the result. What no row
// takes is either refused as an unknown option or kept as the demo file. The defaults have to be
// copied in before the loop runs, because it writes only the fields that options name and tests
// demo_file and server_address at their current values.
static const CommandLineOptions option_defaults = {
    .fugly = 0,
    .no_vertex_arrays = 0,
    .roost_frequency = 1000,
    .debug_level = 0,
    .practice = 0,
    .texture_detail = 0,
    .ground_texture_detail = 0,
    .ground_texture_size = 128,
    .ground_mipmaps = 1,
    .terrain_shaders = 1,
    .texture_compression = 1,
    .shaders = 1,
    .reflections = 1,
    .erode = 0.0f,
    .detail = 0.02f,
    .lod_bias = 0.0f,
    .lod_scale = 1.0f,
    .mmx = 0,
    .learn = 0,
    .fake_lag = 0.0,
    .fake_loss = 0,
    .rotate_lineup = 0,
    .editor = 0,
    .draw_fps = 0,
    .draw_time = 0,
    .draw_ping = 1,
    .draw_speed = 0,
    .draw_render_stats = 0,
    .accurate_skip = 0,
    .track_name = NULL,
    .server_address = NULL,
    .password = NULL,
    .demo_file = NULL,
    .print_orientation = 0,
    .window_width = 640,
    .window_height = 480,
    .no_sound = 0,
    .warp = 0,
    .lock_rate = 0.0f,
    .record_audio = NULL,
    .record_video = 0,
    .show_paused = 1,
    .hud = 1,
    .colour_bits = 16,
    .depth_bits = 16,
    .glfinish = 0,
    .chase_center = {0.0f, 2.52f, 0.52f},
};

// Overwrites the whole structure, so it has to come before anything else stores into it, such as
// the start-up code that sets mmx ahead of the option loop.
void reset_command_line_options(void) {
    command_line_options = option_defaults;
}

// How an option's value is read. The checked forms end the program on a value that does not
// convert (or is missing); the others never fail.
enum OptionKind {
    OPTION_FLAG,      // no value
    OPTION_INT,       // "%d", checked
    OPTION_FLOAT,     // "%f", checked
    OPTION_TRIPLE,    // "%f,%f,%f", checked, all three needed
    OPTION_LOOSE_INT, // "%d"; a failed conversion leaves the setting as it was
    OPTION_ATOI,      // atoi: a non-number gives 0
    OPTION_TEXT,      // the text itself
    OPTION_ANY,       // a value is taken and ignored
};

// Text is set for every kind, and is NULL for a flag or a missing value. Of the other members only
// the one belonging to the row's kind is filled; the rest stay zero, so an apply function must
// read the member that fits its row.
struct OptionValue {
    const char* text;
    int32_t number;
    float real;
    float triple[3];
};

// A NULL apply marks the row that ends the loop with OPTION_LOOP_OPEN_HOME instead of changing a
// setting.
struct OptionRow {
    const char* name;
    OptionKind kind;
    void (*apply)(const OptionValue* value);
};

// The table's functions capture nothing, which lets them convert to plain function pointers; they
// reach the settings through this file-level reference.
static CommandLineOptions& o = command_line_options;

static int32_t clamp_int(int32_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : v > hi ? hi : v;
}
// A NaN would pass through unchanged, since both comparisons are false for it; convert_value turns
// such values away before a row's function runs.
static float clamp_float(float v, float lo, float hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// "--connect": the link scheme comes off; the address goes into the "Server" field and, when it
// is new, to the top of the server history.
static void apply_connect(const char* address) {
    static const char scheme[] = "vantrel:";
    // The -1 leaves out the terminating zero, so 8 characters are compared and skipped, and an
    // address without the scheme is kept whole.
    if (strncmp(address, scheme, sizeof scheme - 1) == 0) address += sizeof scheme - 1;
    set_setting_text("server_name", address);
    // The history gets the text as the setting now holds it, so the setting must be stored first.
    // The server_address field instead points into the argument itself.
    remember_server(get_setting_text("server_name"));
    o.server_address = address;
}

static const OptionRow option_table[] = {
    {"--fugly", OPTION_FLAG, [](const OptionValue*) { o.fugly = 1; }},
    {"--nosound", OPTION_FLAG, [](const OptionValue*) { o.no_sound = 1; }},
    {"--novertexarrays", OPTION_FLAG, [](const OptionValue*) { o.no_vertex_arrays = 1; }},
    {"--learn", OPTION_FLAG, [](const OptionValue*) { o.learn = 1; }},
    {"--nolearn", OPTION_FLAG, [](const OptionValue*) { o.learn = 0; }},
    {"--nommx", OPTION_FLAG,
     [](const OptionValue*) {
         // Start-up stores the detected MMX support in this field before the options are read, so
         // the message appears only where there was something to turn off.
         if (o.mmx) kobl_log("Ignoring MMX\n");
         o.mmx = 0;
     }},
    {"--debug", OPTION_FLAG, [](const OptionValue*) { o.debug_level = 1; }},
    {"--super-debug", OPTION_FLAG, [](const OptionValue*) { o.debug_level = 2; }},
    {"--practice", OPTION_FLAG, [](const OptionValue*) { o.practice = 1; }},
    {"--warp", OPTION_FLAG, [](const OptionValue*) { o.warp = 1; }},
    {"--texture-detail", OPTION_INT,
     [](const OptionValue* v) {
         // Sets both details, so the order on the command line matters: "--ground-texture-detail 1
         // --texture-detail 3" leaves both at 3, while the reverse order leaves the ground at 1.
         o.texture_detail = o.ground_texture_detail = clamp_int(v->number, 0, 4);
     }},
    {"--ground-texture-detail", OPTION_INT,
     [](const OptionValue* v) { o.ground_texture_detail = clamp_int(v->number, 0, 4); }},
    {"--roostfrequency", OPTION_INT,
     [](const OptionValue* v) { o.roost_frequency = clamp_int(v->number, 0, 1000); }},
    {"--erode", OPTION_FLOAT,
     [](const OptionValue* v) { o.erode = clamp_float(v->real, 0.0f, 100.0f); }},
    {"--detail", OPTION_FLOAT, [](const OptionValue* v) { o.detail = v->real; }},
    {"--max-detail-distance", OPTION_FLOAT, [](const OptionValue*) {}},
    {"--lod-scale", OPTION_FLOAT,
     [](const OptionValue* v) { o.lod_scale = clamp_float(v->real, 1e-6f, 1e6f); }},
    {"--lod-bias", OPTION_FLOAT, [](const OptionValue* v) { o.lod_bias = v->real; }},
    {"--lock-fps", OPTION_FLOAT, [](const OptionValue* v) { o.lock_rate = v->real; }},
    {"--fake-lag", OPTION_FLOAT,
     [](const OptionValue* v) {
         // The option is given in milliseconds and kept in seconds, limited to one second: 250
         // becomes 0.25 and 1500 becomes 1.0.
         double seconds = v->real * 0.001;
         o.fake_lag = seconds < 0.0 ? 0.0 : seconds > 1.0 ? 1.0 : seconds;
     }},
    {"--fake-loss", OPTION_INT,
     [](const OptionValue* v) { o.fake_loss = clamp_int(v->number, 0, 100); }},
    {"--record-audio", OPTION_TEXT, [](const OptionValue* v) { o.record_audio = v->text; }},
    {"--record-video", OPTION_FLAG, [](const OptionValue*) { o.record_video = 1; }},
    {"--rotate-lineup", OPTION_LOOSE_INT,
     [](const OptionValue* v) { o.rotate_lineup = v->number; }},
    {"--editor", OPTION_FLAG, [](const OptionValue*) { o.editor = 1; }},
    {"--hidden-pause", OPTION_FLAG, [](const OptionValue*) { o.show_paused = 0; }},
    {"--hidden-hud", OPTION_FLAG, [](const OptionValue*) { o.hud = 0; }},
    {"--bikes", OPTION_ANY,
     [](const OptionValue*) { fprintf(stderr, "--bikes doesn't do anything anymore\n"); }},
    {"--width", OPTION_LOOSE_INT, [](const OptionValue* v) { o.window_width = v->number; }},
    {"--height", OPTION_LOOSE_INT, [](const OptionValue* v) { o.window_height = v->number; }},
    {"--depth", OPTION_ATOI, [](const OptionValue* v) { o.colour_bits = v->number; }},
    {"--zdepth", OPTION_ATOI, [](const OptionValue* v) { o.depth_bits = v->number; }},
    {"--draw-fps", OPTION_ATOI, [](const OptionValue* v) { o.draw_fps = v->number; }},
    {"--draw-time", OPTION_ATOI, [](const OptionValue* v) { o.draw_time = v->number; }},
    {"--draw-ping", OPTION_ATOI, [](const OptionValue* v) { o.draw_ping = v->number; }},
    {"--draw-speed", OPTION_ATOI, [](const OptionValue* v) { o.draw_speed = v->number; }},
    {"--draw-render-stats", OPTION_ATOI,
     [](const OptionValue* v) { o.draw_render_stats = v->number; }},
    {"--accurate-skip", OPTION_FLAG, [](const OptionValue*) { o.accurate_skip = 1; }},
    {"--track", OPTION_TEXT, [](const OptionValue* v) { o.track_name = v->text; }},
    {"--connect", OPTION_TEXT, [](const OptionValue* v) { apply_connect(v->text); }},
    {"--password", OPTION_TEXT, [](const OptionValue* v) { o.password = v->text; }},
    {"--chase-center", OPTION_TRIPLE,
     [](const OptionValue* v) { memcpy(o.chase_center, v->triple, sizeof o.chase_center); }},
    {"--open-home", OPTION_FLAG, NULL},
    {"--glfinish", OPTION_FLAG, [](const OptionValue*) { o.glfinish = 1; }},
    {"--print-orientation", OPTION_FLAG, [](const OptionValue*) { o.print_orientation = 1; }},
};

// Reads the value as the row's kind wants; 0 when a checked value does not convert. A value
// that is not a finite number does not convert either: none of these settings can hold one.
static int convert_value(const OptionRow* row, const char* text, OptionValue* value, int* usable) {
    // The return value and usable say different things: a return of 0 ends the program's start,
    // while a return of 1 with usable at 0 skips the option and leaves its setting alone.
    value->text = text;
    *usable = 1;
    switch (row->kind) {
    case OPTION_FLAG:
    case OPTION_ANY:
        return 1;
    case OPTION_INT:
        return text && sscanf(text, "%d", &value->number) == 1;
    case OPTION_FLOAT:
        // "%f" also accepts "inf" and "nan", hence the separate test for a finite number.
        return text && sscanf(text, "%f", &value->real) == 1 && isfinite(value->real);
    case OPTION_TRIPLE:
        // "0,2.5,0.5" gives three conversions and passes; "0,2.5" gives two and fails.
        return text &&
               sscanf(text, "%f,%f,%f", &value->triple[0], &value->triple[1], &value->triple[2]) ==
                   3 &&
               isfinite(value->triple[0]) && isfinite(value->triple[1]) &&
               isfinite(value->triple[2]);
    case OPTION_LOOSE_INT:
        *usable = text && sscanf(text, "%d", &value->number) == 1;
        return 1;
    case OPTION_ATOI:
        *usable = text != NULL;
        // "abc" stores 0, but a missing value is marked unusable, so the setting keeps what it
        // had.
        value->number = text ? atoi(text) : 0;
        return 1;
    case OPTION_TEXT:
        *usable = text != NULL;
        return 1;
    }
    return 1;
}

// Each pass uses up at least one argument or leaves the loop, so it ends. Options applied before a
// failure stay applied; the caller has to act on the result.
int run_option_loop(OptionCursor* cursor) {
    while (cursor->remaining > 0) {
        const OptionRow* matched = NULL;
        const char* text = NULL;
        for (const OptionRow& row : option_table) {
            int has_value = row.kind != OPTION_FLAG;
            // Passing NULL tells match_option that the row is a flag, which must equal the whole
            // argument: "--debug=1" matches no row. A value row takes the following argument even
            // if it starts with a dash, so "--fake-lag -5" reads -5, which becomes 0.
            if (match_option(cursor, row.name, has_value ? &text : NULL)) {
                matched = &row;
                break;
            }
        }
        if (matched) {
            // Stops at once, so the arguments after this one are not looked at.
            if (!matched->apply) return OPTION_LOOP_OPEN_HOME;
            OptionValue value = {};
            int usable;
            if (!convert_value(matched, text, &value, &usable)) {
                fprintf(stderr, "Bad arg for %s\n", matched->name);
                return OPTION_LOOP_FAILED;
            }
            if (usable) matched->apply(&value);
            continue;
        }
        // A lone "--" at the very end leaves nothing to take.
        if (cursor->remaining <= 0) break;
        // A lone "--" was already consumed by the first value row tried, so this is the argument
        // after it. With ended set, no row matches any more and a name starting with a dash can be
        // taken as the demo file.
        const char* argument = cursor->next[0];
        cursor->next++;
        cursor->remaining--;
        if (argument[0] == '-' && !cursor->ended) {
            fprintf(stderr, "bad option '%s'\n", argument);
            return OPTION_LOOP_FAILED;
        }
        if (o.demo_file) {
            fprintf(stderr, "Too many files!\n");
            return OPTION_LOOP_FAILED;
        }
        o.demo_file = argument;
    }
    // A server to join wins over a track to ride.
    if (o.server_address) o.track_name = NULL;
    return OPTION_LOOP_DONE;
}
