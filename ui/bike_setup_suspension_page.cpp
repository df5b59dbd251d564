// The "Suspension and Gearing" page: fork, shock, sprockets and the rider's body, with the
// workshop figures of the chosen model beside the settings that have them.
#include <stdio.h>

#include "ui/ui_internal.h"

// Edits the suspension, gearing and rider numbers of bike_setup and draws them in a column, some
// with a real-world figure on top. Item 0 is the back button and items 1 to 20 follow the number
// table, which the key handler, the annotations and the drawing all index with item - 1. After a
// key reaches its number the whole setup is applied to the player's bike, not just the one value.
// The figures are worked out afresh from the chosen model each time the page is drawn.
static UiButton suspension_back = {"Back to Bike Setup Menu", {-1, -1, -1, -1}};

enum { SUSPENSION_SLIDERS = 20 };

static BikeSetup* const s = &bike_setup;
// The positions carry meaning: fork is items 1 to 7, shock 8 to 13, sprockets 14 and 15, rider 16
// to 20. Moving an entry means changing the case labels in suspension_annotation, the gaps in
// draw_suspension_menu and the hover list as well.
static UiNumber* const suspension_numbers[SUSPENSION_SLIDERS] = {
    &s->fork_compression_adjustment,
    &s->fork_slow_compression_adjustment,
    &s->fork_rebound_adjustment,
    &s->fork_slow_rebound_adjustment,
    &s->fork_spring_rate_adjustment,
    &s->fork_preload_adjustment,
    &s->fork_oil_level_adjustment,
    &s->shock_compression_adjustment,
    &s->shock_slow_compression_adjustment,
    &s->shock_rebound_adjustment,
    &s->shock_slow_rebound_adjustment,
    &s->shock_spring_rate_adjustment,
    &s->shock_preload_adjustment,
    &s->front_sprocket_adjustment,
    &s->rear_sprocket_adjustment,
    &s->rider_yspring,
    &s->rider_ydamping,
    &s->rider_zspring,
    &s->rider_zdamping,
    &s->rider_mass_distribution,
};

const UiRect* const suspension_hover[] = {
    &suspension_back.rect,
    &s->fork_compression_adjustment.rect,
    &s->fork_slow_compression_adjustment.rect,
    &s->fork_rebound_adjustment.rect,
    &s->fork_slow_rebound_adjustment.rect,
    &s->fork_spring_rate_adjustment.rect,
    &s->fork_preload_adjustment.rect,
    &s->fork_oil_level_adjustment.rect,
    &s->shock_compression_adjustment.rect,
    &s->shock_slow_compression_adjustment.rect,
    &s->shock_rebound_adjustment.rect,
    &s->shock_slow_rebound_adjustment.rect,
    &s->shock_spring_rate_adjustment.rect,
    &s->shock_preload_adjustment.rect,
    &s->front_sprocket_adjustment.rect,
    &s->rear_sprocket_adjustment.rect,
    &s->rider_yspring.rect,
    &s->rider_ydamping.rect,
    &s->rider_zspring.rect,
    &s->rider_zdamping.rect,
    &s->rider_mass_distribution.rect,
    NULL,
};

void handle_suspension_menu_key(uint32_t key) {
    move_menu_selection(key, SUSPENSION_SLIDERS + 1);
    if (selected_item == 0) {
        if (ui_button_pressed(&suspension_back, key)) open_menu_page(MENU_BIKE_SETUP);
        return;
    }
    ui_number_key(suspension_numbers[selected_item - 1], key);
    apply_setup_to_player_bike();
}

// Returns 1 with the figure written to out, or 0 with out untouched when the item has no figure or
// no model definition is found.
int suspension_annotation(int32_t item, char* out, size_t size) {
    const UiChoice* bike = &s->bike;
    // The selection indexes entries on the next line, so one outside the list has to be turned
    // away first.
    if (bike->selected < 0 || bike->selected >= bike->count) return 0;
    const BikeDefinition* d = find_bike_definition(bike->entries[bike->selected]);
    if (!d || item < 1 || item > SUSPENSION_SLIDERS) return 0;
    // The suspension figures take the number as a fraction: 50 on the slider is passed on as 0.5.
    float setting = (float)(suspension_numbers[item - 1]->value * 0.01);
    // The sprocket rows use the number unscaled, as teeth: an adjustment of 1 on a 13-tooth
    // sprocket reads "14.00 teeth".
    float adjustment = (float)suspension_numbers[item - 1]->value;
    switch (item) {
    case 5:
        snprintf(out, size, "%.3f kg/mm", bike_definition_fork_spring_kg_mm(d, setting));
        return 1;
    case 6:
        snprintf(out, size, "%.2f mm", bike_definition_fork_preload_mm(d, setting));
        return 1;
    case 7:
        snprintf(out, size, "%.2f mm", bike_definition_fork_oil_level_mm(d, setting));
        return 1;
    case 12:
        snprintf(out, size, "%.2f kg/mm", bike_definition_shock_spring_kg_mm(d, setting));
        return 1;
    case 13:
        snprintf(out, size, "%.2f mm", bike_definition_shock_preload_mm(d, setting));
        return 1;
    case 14:
        snprintf(out, size, "%.2f teeth", bike_definition_front_sprocket(d) + adjustment);
        return 1;
    case 15:
        snprintf(out, size, "%.2f teeth", bike_definition_rear_sprocket(d) + adjustment);
        return 1;
    default:
        return 0;
    }
}

void draw_suspension_menu(void) {
    float origin[2], scale[2];
    begin_titled_page("Suspension and Gearing", &suspension_back, origin, scale);
    // The title's page is closed before the sliders open their own, which sets origin and scale
    // anew for the rows below.
    ui_end();
    ui_begin_page(40.0f, 0.0f, -1.125f, origin, scale);
    ui_translate(origin, 0.0f, -(menu_row_pitch + 3.5f) * 1.25f);
    const float width = 52.663334f;
    for (int32_t item = 1; item <= SUSPENSION_SLIDERS; item++) {
        // Shock, sprockets, rider vertical, rider forward and mass distribution stand apart.
        if (item == 8 || item == 14 || item == 16 || item == 18 || item == 20)
            ui_translate(origin, 0.0f, -0.5f);
        ui_draw_number(suspension_numbers[item - 1], selected_item == item, origin, scale, width,
                       0.0f, 0.5f);
        // Holds nothing until suspension_annotation returns 1, so it may be drawn only inside that
        // branch.
        char text[64];
        if (suspension_annotation(item, text, sizeof text))
            draw_text_centred(0.5f, 0.5f, 0.5f, 0.8f, 20.998335f, width, text);
        ui_translate(origin, 0.0f, -menu_row_pitch);
    }
    ui_end();
}
