// The quit page: any key that reaches it ends the program (Esc closes the menu before it
// gets here), with a blinking warning when the edited terrain is not saved.
#include <math.h>

#include "app/app.h"
#include "terrain/terrain.h"
#include "ui/ui_internal.h"

int terrain_has_unsaved_edits(void) {
    // Bit 1 of the modified flags: edits the track folder's files do not hold yet.
    return current_terrain && (current_terrain->modified & 2);
}

int quit_warning_shown(int editor, int unsaved, double clock) {
    // A quarter of a second on, a quarter off.
    double twice = 2.0 * clock;
    return editor && unsaved && twice - floor(twice) > 0.5;
}

void draw_quit_screen(void) {
    draw_menu_background();
    float origin[2], scale[2];
    ui_begin_page(25.0f, 16.666666f, -10.0f, origin, scale);
    static const char* const lines[4] = {
        "Vantrel",
        "A motocross game by the Vantrel developers.",
        "Ride it, share it, build tracks for it.",
        "Press any key to exit or ESC to keep playing",
    };
    static const float gaps[4] = {0.0f, 1.5f, 1.0f, 1.5f};
    for (int32_t i = 0; i < 4; i++) {
        ui_translate(origin, 0.0f, -gaps[i]);
        draw_text_centred_shadow(1.0f, 1.0f, 1.0f, 1.0f, -12.5f, 12.5f, lines[i]);
    }
    if (quit_warning_shown(command_line_options.editor, terrain_has_unsaved_edits(),
                           game_clock_total)) {
        ui_translate(origin, 0.0f, -1.5f);
        draw_text_centred_shadow(1.0f, 0.0f, 0.0f, 1.0f, -12.5f, 12.5f,
                                 "Track has been modified since last save!  Think about it!!!");
    }
    ui_end();
}

void handle_quit_key(uint32_t) {
    quit_requested = 1;
}
