// The "Advanced Stability Setup" page: the fifteen steering and roll aids the single
// "Stability" level otherwise derives, each handed to the player's bike as it changes.
#include "ui/ui_internal.h"

// Pairs each number on the page with the bike setter it feeds in one table, which the key handler
// and the drawing both use by position. Item 0 is the back button and item n is row n - 1, so a
// new order has to go into the row table and the hover list together. A key goes to the menu
// selection first and then to the number selected after that, whose value alone is passed to the
// player's bike.
static UiButton stability_back = {"Back to Bike Setup Menu", {-1, -1, -1, -1}};

enum { STABILITY_VALUES = 15 };

static const double radians_per_degree = 0.017453292519943295;

static BikeSetup* const s = &bike_setup;

// The setter of each value; angles go to the bike in radians.
struct StabilityRow {
    UiNumber* number;
    void (*set)(Bike* bike, float value);
    int32_t is_angle;
};
// The size comes from STABILITY_VALUES, so raising that count without adding a row leaves a zeroed
// one, whose null pointers the key handler would follow.
static const StabilityRow stability_rows[STABILITY_VALUES] = {
    {&s->leveling, bike_set_leveling, 0},
    {&s->roll_damping, bike_set_roll_damping, 0},
    {&s->roll_limit_angle, bike_set_roll_limit_angle, 1},
    {&s->roll_limit_factor, bike_set_roll_limit_factor, 0},
    {&s->steering_damping, bike_set_steering_damping, 0},
    {&s->steering_strength, bike_set_steering_strength, 0},
    {&s->max_steering_force, bike_set_max_steering_force, 0},
    {&s->direct_steering, bike_set_direct_steering, 0},
    {&s->slow_damping_speed, bike_set_slow_damping_speed, 0},
    {&s->slow_damping_factor, bike_set_slow_damping_factor, 0},
    {&s->land_damping_falloff, bike_set_land_damping_falloff, 0},
    {&s->land_damping_factor, bike_set_land_damping_factor, 0},
    {&s->full_lock_speed, bike_set_full_lock_speed, 0},
    {&s->restricted_lock_speed, bike_set_restricted_lock_speed, 0},
    {&s->restricted_lock, bike_set_restricted_lock_angle, 1},
};

const UiRect* const stability_hover[] = {
    &stability_back.rect,
    &s->leveling.rect,
    &s->roll_damping.rect,
    &s->roll_limit_angle.rect,
    &s->roll_limit_factor.rect,
    &s->steering_damping.rect,
    &s->steering_strength.rect,
    &s->max_steering_force.rect,
    &s->direct_steering.rect,
    &s->slow_damping_speed.rect,
    &s->slow_damping_factor.rect,
    &s->land_damping_falloff.rect,
    &s->land_damping_factor.rect,
    &s->full_lock_speed.rect,
    &s->restricted_lock_speed.rect,
    &s->restricted_lock.rect,
    NULL,
};

void handle_stability_menu_key(uint32_t key) {
    move_menu_selection(key, STABILITY_VALUES + 1);
    if (selected_item == 0) {
        if (ui_button_pressed(&stability_back, key)) open_menu_page(MENU_BIKE_SETUP);
        return;
    }
    const StabilityRow* row = &stability_rows[selected_item - 1];
    ui_number_key(row->number, key);
    Bike* bike = player_setup_bike();
    // With no bike the edited number still stands in bike_setup; only the hand-over is skipped.
    if (!bike) return;
    double value = row->number->value;
    // An angle of 45 on the page reaches its setter as about 0.785, while a row with is_angle 0
    // passes its number through unscaled.
    row->set(bike, (float)(row->is_angle ? value * radians_per_degree : value));
}

void draw_stability_menu(void) {
    float origin[2], scale[2];
    begin_titled_page("Advanced Stability Setup", &stability_back, origin, scale);
    ui_translate(origin, 0.0f, -(1.5f + menu_row_pitch));
    for (int32_t i = 0; i < STABILITY_VALUES; i++) {
        if (i > 0) ui_translate(origin, 0.0f, -menu_row_pitch);
        ui_draw_number(stability_rows[i].number, selected_item == i + 1, origin, scale,
                       menu_full_width, 0.0f, 0.5f);
    }
    ui_end();
}
