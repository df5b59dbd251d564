// The "Bike Setup" page: the model, the rider's name, number and pictures, the riding aids and
// the brakes. The widgets are the bike setup's own records; a change reaches the bike of the
// followed slot at once when the player rides it, else at the next race start.
#include <stdio.h>
#include <string.h>

#include "net/net.h"
#include "race/race.h"
#include "ui/ui_internal.h"

// Each widget on the page is known by one item number from 0 to 24, and the pointer tables, the
// hover list, the key handler and the drawing code all rely on that same numbering. A key first
// moves the selection and then goes to the widget now selected, which edits the shared bike_setup
// record. Riding aids are then passed on to the player's bike if there is one, while model, name,
// number and picture edits mark the rider description as changed. Drawing reads the same records
// and highlights the selected item.
static UiButton bike_setup_buttons[3] = {{"Back to Main Menu", {-1, -1, -1, -1}},
                                         {"Suspension and Gearing", {-1, -1, -1, -1}},
                                         {"Advanced Stability Setup", {-1, -1, -1, -1}}};

// Items 0-2 are the buttons, 3 the model, 4-5 the text fields, 6-9 the pictures, 10-14 the numbers
// and 15-24 the aid choices. Adding one shifts all later numbers, including the literal 15s and
// the switch cases below.
enum { BIKE_SETUP_ITEMS = 25, FIRST_PICTURE_ITEM = 6, STABILITY_ITEM = 10 };

// Only ever raised on this page; nothing here sets it back to 0.
int32_t rider_description_changed;

// The player's bike or looks changed: online, the server hears of it again.
static void mark_rider_description_changed(void) {
    rider_description_changed = 1;
    net_mark_description_changed();
}

static BikeSetup* const s = &bike_setup;
static UiChoice* const picture_choices[4] = {&s->rider_texture, &s->head_texture, &s->bike_texture,
                                             &s->wheel_texture};
static const char* const picture_titles[4] = {"Choose Riding Gear", "Choose Helmet",
                                              "Choose Bike Graphics", "Choose Wheel Graphics"};
// Items 10 to 14 in order, stability first.
static UiNumber* const aid_numbers[5] = {&s->stability, &s->auto_clutch_rpms, &s->brake_torque,
                                         &s->rear_brake_torque, &s->max_dab_speed};
// Items 15 to 24 in order; the case numbers in handle_aid_choice depend on it.
static UiChoice* const aid_choices[10] = {
    &s->arcade,   &s->front_brake, &s->rear_brake, &s->stop_wheelies,    &s->auto_shift,
    &s->auto_dab, &s->sticky_dab,  &s->auto_align, &s->reverse_steering, &s->lean_indicator};

// Entry k must be the rectangle of item k, so the order here follows the item numbers, with NULL
// after the 25th.
const UiRect* const bike_setup_hover[] = {
    &bike_setup_buttons[0].rect,
    &bike_setup_buttons[1].rect,
    &bike_setup_buttons[2].rect,
    &s->bike.rect,
    &s->name.rect,
    &s->number.rect,
    &s->rider_texture.rect,
    &s->head_texture.rect,
    &s->bike_texture.rect,
    &s->wheel_texture.rect,
    &s->stability.rect,
    &s->auto_clutch_rpms.rect,
    &s->brake_torque.rect,
    &s->rear_brake_torque.rect,
    &s->max_dab_speed.rect,
    &s->arcade.rect,
    &s->front_brake.rect,
    &s->rear_brake.rect,
    &s->stop_wheelies.rect,
    &s->auto_shift.rect,
    &s->auto_dab.rect,
    &s->sticky_dab.rect,
    &s->auto_align.rect,
    &s->reverse_steering.rect,
    &s->lean_indicator.rect,
    NULL,
};

// NULL when the followed slot is out of range or not the player's, so callers must test the
// result. The range test comes first because the slot indexes both arrays.
Bike* player_setup_bike(void) {
    if (followed_slot < 0 || followed_slot >= RIDER_SLOTS) return NULL;
    if (slot_kind[followed_slot] != SLOT_PLAYER) return NULL;
    return slot_bike[followed_slot];
}

void apply_setup_to_player_bike(void) {
    Bike* bike = player_setup_bike();
    if (bike) apply_bike_setup(bike);
}

// An index equal to the current selection counts as no change, so a caller must not store the new
// index beforehand. The selection is set before the two calls because neither is handed the index.
void on_bike_changed(int32_t index) {
    if (index == s->bike.selected || index < 0 || index >= s->bike.count) return;
    s->bike.selected = index;
    bike_setup_list_bike_pictures();
    mark_rider_description_changed();
}

// Cursor left opens the list for the model and pictures, so it never reaches ui_choice_key there;
// the aid choices do receive it.
static int opens_chooser(uint32_t key) {
    return key == menu_key_codes.enter || key == menu_key_codes.keypad_enter ||
           key == menu_key_codes.cursor_left;
}

static void handle_aid_choice(int32_t item, uint32_t key) {
    UiChoice* choice = aid_choices[item - 15];
    // The setup record takes the key before the bike is looked up, so the choice is kept even when
    // no bike is being ridden.
    ui_choice_key(choice, key);
    Bike* bike = player_setup_bike();
    if (!bike) return;
    switch (item) {
    case 15:
        // With no_arcade_flag set the bike gets 0, though the menu's choice keeps its value.
        bike_set_arcade(bike, no_arcade_flag ? 0 : choice->selected);
        break;
    case 16:
        bike_set_front_antilock(bike, choice->selected);
        break;
    case 17:
        bike_set_rear_antilock(bike, choice->selected);
        break;
    case 18: {
        // Menu order differs from the bike's mode numbers: choice 1 sends mode 3, choice 2 sends
        // mode 2, and anything out of range sends 0.
        static const int32_t modes[3] = {0, 3, 2};
        int32_t k = choice->selected;
        bike_set_stop_wheelies(bike, k >= 0 && k < 3 ? modes[k] : 0);
        break;
    }
    case 19:
        bike_set_auto_shift(bike, choice->selected);
        break;
    case 20:
        bike_set_auto_dab(bike, choice->selected);
        break;
    case 22:
        bike_set_auto_align(bike, choice->selected);
        break;
    default:
        // Sticky dab, reversed steering and the lean indicator are read where they are used.
        break;
    }
}

void handle_bike_setup_menu_key(uint32_t key) {
    // Saved first, since move_menu_selection may change selected_item.
    int32_t came_from = selected_item;
    move_menu_selection(key, BIKE_SETUP_ITEMS);
    int32_t item = selected_item;
    // Arriving at the name, the caret waits after it, ready to add to it or take it back.
    if (item == 4 && came_from != 4) s->name.caret = (int32_t)strlen(s->name.text);
    if (item <= 2) {
        static const int32_t pages[3] = {MENU_MAIN, MENU_SUSPENSION, MENU_STABILITY};
        if (ui_button_pressed(&bike_setup_buttons[item], key)) open_menu_page(pages[item]);
    } else if (item == 3) {
        if (opens_chooser(key)) {
            open_list_chooser(&s->bike, "Choose Bike", on_bike_changed);
        } else {
            int32_t before = s->bike.selected;
            // Stepping from model 2 to 3 leaves selected at 3; it is put back to 2 so that
            // on_bike_changed(3) sees a difference and does not return early.
            ui_choice_key(&s->bike, key);
            int32_t after = s->bike.selected;
            if (after != before) {
                // on_bike_changed does the rest for a model that differs from the selection.
                s->bike.selected = before;
                on_bike_changed(after);
            }
        }
    } else if (item == 4 || item == 5) {
        UiTextField* field = item == 4 ? &s->name : &s->number;
        char before[64];
        snprintf(before, sizeof before, "%s", field->text);
        ui_text_field_key(field, key);
        // Walking through the field changes nothing the server must hear.
        if (strcmp(before, field->text) != 0) mark_rider_description_changed();
    } else if (item < STABILITY_ITEM) {
        UiChoice* choice = picture_choices[item - FIRST_PICTURE_ITEM];
        int32_t before = choice->selected;
        if (opens_chooser(key))
            open_list_chooser(choice, picture_titles[item - FIRST_PICTURE_ITEM],
                              chooser_set_selected);
        else
            ui_choice_key(choice, key);
        if (choice->selected != before) mark_rider_description_changed();
    } else if (item == STABILITY_ITEM) {
        // Handled before ui_number_key, so the number field never sees the asterisk.
        if (key == '*') {
            open_menu_page(MENU_STABILITY);
            return;
        }
        // Only whole parts are compared, so a change within the same whole number does not call
        // apply_stability. The bike is updated after any key, changed or not.
        int32_t before = (int32_t)s->stability.value;
        ui_number_key(&s->stability, key);
        if ((int32_t)s->stability.value != before) apply_stability((int32_t)s->stability.value);
        apply_setup_to_player_bike();
    } else if (item < 15) {
        // Item 10 was taken above, so the index runs from 1 to 4.
        ui_number_key(aid_numbers[item - STABILITY_ITEM], key);
        apply_setup_to_player_bike();
    } else {
        handle_aid_choice(item, key);
    }
}

// Every ui_translate moves the origin on from where the last one left it, so inserting or
// reordering a step shifts everything drawn after it.
void draw_bike_setup_menu(void) {
    float origin[2], scale[2];
    begin_titled_page("Bike Setup", &bike_setup_buttons[0], origin, scale);
    for (int32_t i = 1; i < 3; i++) {
        ui_translate(origin, 0.0f, -menu_row_pitch);
        ui_draw_button(&bike_setup_buttons[i], selected_item == i, origin, scale, 15.0f, 0.5f);
    }
    const float half_width = 20.333334f;
    // Two rows down after the buttons, this goes back up one row less half a unit, putting the
    // model just below the level of the second button, in the right column.
    ui_translate(origin, 21.993334f, menu_row_pitch - 0.5f);
    ui_draw_choice(&s->bike, selected_item == 3, origin, scale, half_width, 0.0f, 0.33f);
    ui_translate(origin, 0.0f, -menu_row_pitch);
    ui_draw_text_field(&s->name, selected_item == 4, origin, scale, half_width, 0.0f, 0.33f);
    ui_translate(origin, 0.0f, -menu_row_pitch);
    ui_draw_text_field(&s->number, selected_item == 5, origin, scale, half_width, 0.0f, 0.33f);

    // Back to the left column: 21.993334 - 21.663334 leaves it 0.33 right of the buttons.
    ui_translate(origin, -21.663334f, -1.875f);
    for (int32_t i = 0; i < 4; i++) {
        if (i > 0) ui_translate(origin, 0.0f, -menu_row_pitch);
        ui_draw_choice(picture_choices[i], selected_item == FIRST_PICTURE_ITEM + i, origin, scale,
                       menu_full_width, 0.0f, 0.33f);
    }
    ui_translate(origin, 0.0f, -1.875f);
    for (int32_t i = 0; i < 5; i++) {
        if (i > 0) ui_translate(origin, 0.0f, -menu_row_pitch);
        ui_draw_number(aid_numbers[i], selected_item == STABILITY_ITEM + i, origin, scale,
                       menu_full_width, 0.0f, 0.5f);
    }
    ui_translate(origin, 0.0f, -1.875f);
    // By i = 5 the origin has gone down four rows, hence four pitches back up: items 15-19 stand
    // on the left, 20-24 on the right.
    for (int32_t i = 0; i < 10; i++) {
        // The second column starts level with the first one's top row.
        if (i == 5)
            ui_translate(origin, 21.663334f, 4.0f * menu_row_pitch);
        else if (i > 0)
            ui_translate(origin, 0.0f, -menu_row_pitch);
        ui_draw_choice(aid_choices[i], selected_item == 15 + i, origin, scale, half_width, 0.0f,
                       0.67f);
    }
    ui_end();
}
