// The "Advanced Graphics Setup" page: the twelve detail settings the presets set, with what the
// driver offers beside the terrain method and the shader programs. Only the roost density and
// the reflections change the running game; the rest are read at the next start.
#include "bike/bike.h"
#include "ui/ui_internal.h"

// Edits the detail settings through shared number and choice widgets and shows beside two of them
// whether the driver supports the current choice. An item number ties three places together: the
// hover list, the switch in the key handler and the selected_item tests in the drawing. A row
// added or moved in one of them must change in all three. Drawing also hands each widget the
// origin and scale for its place on the page.
static UiButton advanced_back = {"Back to Graphics/Sound Menu", {-1, -1, -1, -1}};

enum { ADVANCED_ITEMS = 13, TERRAIN_METHOD_ITEM = 6, SHADER_ITEM = 7 };

// The position in this list becomes selected_item, and the NULL ends it.
const UiRect* const advanced_graphics_hover[] = {
    &advanced_back.rect,
    &ground_detail_number.rect,
    &ground_texture_detail_number.rect,
    &ground_texture_dim_choice.rect,
    &ground_mipmaps_choice.rect,
    &texture_compress_choice.rect,
    &render_texture_choice.rect,
    &use_shader_choice.rect,
    &model_detail_number.rect,
    &model_texture_detail_number.rect,
    &roost_density_number.rect,
    &lens_flare_choice.rect,
    &reflections_choice.rect,
    NULL,
};

// Fragment shaders alone are not enough: a driver with them but only three texture units is
// reported as unavailable, and four is the least that passes.
int shader_programs_available(void) {
    return gl_capabilities.has_fragment_shader && gl_capabilities.texture_units > 3;
}

int terrain_method_available(int32_t method) {
    // Only drawing straight into the ground texture needs framebuffer objects; copying does not.
    return method != 2 || gl_capabilities.has_framebuffer_object;
}

// The selection moves first and the same key then goes to the newly selected item, so the switch
// works on an item already clamped to 0 through 12.
void handle_advanced_graphics_menu_key(uint32_t key) {
    move_menu_selection(key, ADVANCED_ITEMS);
    switch (selected_item) {
    case 0:
        if (ui_button_pressed(&advanced_back, key)) open_menu_page(MENU_GRAPHICS_SOUND);
        break;
    case 1:
        ui_number_key(&ground_detail_number, key);
        break;
    case 2:
        ui_number_key(&ground_texture_detail_number, key);
        break;
    case 3:
        ui_choice_key(&ground_texture_dim_choice, key);
        break;
    case 4:
        ui_choice_key(&ground_mipmaps_choice, key);
        break;
    case 5:
        ui_choice_key(&texture_compress_choice, key);
        break;
    case 6:
        ui_choice_key(&render_texture_choice, key);
        break;
    case 7:
        ui_choice_key(&use_shader_choice, key);
        break;
    case 8:
        ui_number_key(&model_detail_number, key);
        break;
    case 9:
        ui_number_key(&model_texture_detail_number, key);
        break;
    case 10:
        ui_number_key(&roost_density_number, key);
        // Any key handled while this row is selected copies the number into the running game,
        // including the key that moved onto the row. The cast drops a fraction, so 2.9 would
        // become 2.
        roost_density = (int32_t)roost_density_number.value;
        break;
    case 11:
        ui_choice_key(&lens_flare_choice, key);
        break;
    // Only item 12 gets here, since the clamp allows nothing above it.
    default:
        ui_choice_key(&reflections_choice, key);
        // Like the roost density, the choice is copied at once and not left for the next start.
        reflections = reflections_choice.selected;
        break;
    }
}

// A choice of 31.67 units with the driver's verdict filling the rest of the row.
static void draw_choice_with_availability(UiChoice* choice, int32_t item, int available,
                                          float origin[2], const float scale[2]) {
    static const float yes_text[4] = {0.9f, 0.9f, 0.9f, 1.0f},
                       yes_box[4] = {0.0f, 1.0f, 0.0f, 0.5f};
    static const float no_text[4] = {0.0f, 0.0f, 0.0f, 1.0f}, no_box[4] = {1.0f, 0.0f, 0.0f, 0.5f};
    const float choice_width = 31.67f, spacing = 0.125f;
    // On this narrower box the split fraction comes to 31.67 * 0.66303545, about 21.0 units.
    ui_draw_choice(choice, selected_item == item, origin, scale, choice_width, 0.0f, 0.66303545f);
    // The verdict gets what is left after the choice, three gaps and 0.67 units, which is
    // menu_full_width - 32.715.
    const float rest = menu_full_width - choice_width - 3.0f * spacing - 0.67f;
    ui_translate(origin, choice_width + spacing, 0.0f);
    // The verdict is for display only; the key handler accepts a choice whether or not it is
    // available.
    ui_draw_label(available ? "Available" : "Not Available", available ? yes_text : no_text,
                  available ? yes_box : no_box, rest, 0.5f);
    // Going back to the left edge lets the caller step down to the next row as after any
    // full-width row.
    ui_translate(origin, -(choice_width + spacing), 0.0f);
}

void draw_advanced_graphics_menu(void) {
    float origin[2], scale[2];
    begin_titled_page("Advanced Graphics Setup", &advanced_back, origin, scale);
    ui_translate(origin, 0.0f, -(1.5f + menu_row_pitch));
    UiNumber* first_numbers[2] = {&ground_detail_number, &ground_texture_detail_number};
    // The selection offsets 1, 3 and 8 in the three loops are the item numbers of each group's
    // first row.
    for (int32_t i = 0; i < 2; i++) {
        ui_draw_number(first_numbers[i], selected_item == 1 + i, origin, scale, menu_full_width,
                       0.0f, 0.5f);
        ui_translate(origin, 0.0f, -menu_row_pitch);
    }
    UiChoice* first_choices[3] = {&ground_texture_dim_choice, &ground_mipmaps_choice,
                                  &texture_compress_choice};
    for (int32_t i = 0; i < 3; i++) {
        ui_draw_choice(first_choices[i], selected_item == 3 + i, origin, scale, menu_full_width,
                       0.0f, 0.5f);
        ui_translate(origin, 0.0f, -menu_row_pitch);
    }
    // The verdict is worked out from the current selection on each draw, so it follows the choice
    // as it is stepped through.
    draw_choice_with_availability(&render_texture_choice, TERRAIN_METHOD_ITEM,
                                  terrain_method_available(render_texture_choice.selected), origin,
                                  scale);
    ui_translate(origin, 0.0f, -menu_row_pitch);
    draw_choice_with_availability(&use_shader_choice, SHADER_ITEM, shader_programs_available(),
                                  origin, scale);
    ui_translate(origin, 0.0f, -menu_row_pitch);
    UiNumber* last_numbers[3] = {&model_detail_number, &model_texture_detail_number,
                                 &roost_density_number};
    for (int32_t i = 0; i < 3; i++) {
        ui_draw_number(last_numbers[i], selected_item == 8 + i, origin, scale, menu_full_width,
                       0.0f, 0.5f);
        ui_translate(origin, 0.0f, -menu_row_pitch);
    }
    ui_draw_choice(&lens_flare_choice, selected_item == 11, origin, scale, menu_full_width, 0.0f,
                   0.5f);
    ui_translate(origin, 0.0f, -menu_row_pitch);
    ui_draw_choice(&reflections_choice, selected_item == 12, origin, scale, menu_full_width, 0.0f,
                   0.5f);
    ui_end();
}
