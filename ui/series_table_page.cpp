// The series event page's drawing: the series name, its three buttons, the next event and the
// standings table in blocks of eight scoring events, each block's totals counted from the first
// event so the last block shows the standings as they are.
#include <GL/gl.h>
#include <stdio.h>
#include <string.h>

#include "bike/bike.h"
#include "race/race.h"
#include "ui/ui_internal.h"

// Draws the page of one series straight from its PointsSeries. The page function places the title,
// buttons and headline, then the standings drawing asks for one block after another until the
// block function reports the last. That function picks the column events, totals and sorts the
// rows; the row drawing then turns each pair of event and rider into text. An event whose first
// points entry is 0 gets no column, but its places can show in the cell of the scoring event that
// closes its group.
static int is_scoring(const PointsSeries* series, int32_t event) {
    return event >= 0 && event < series->event_count && series->events[event].series_points[0] != 0;
}

// completed counts finished events from the front: at 3, the events 0, 1 and 2 pass. The last test
// keeps a count beyond event_count from naming an event that is not there.
static int is_completed(const PointsSeries* series, int32_t event) {
    return event >= 0 && event < series->completed && event < series->event_count;
}

// An entry of a 160-entry table by a place of the series.
static int32_t table_entry(const int32_t* table, int32_t place) {
    // Places count from 0. One below 0 reads the first entry and one past the end reads the last,
    // so no place reads outside the table.
    return table[place < 0 ? 0 : place >= RIDER_SLOTS ? RIDER_SLOTS - 1 : place];
}

// Higher points sort first; on equal points the lower last_place wins.
int compare_series_points(const void* a, const void* b) {
    const SeriesStandingRow* x = (const SeriesStandingRow*)a;
    const SeriesStandingRow* y = (const SeriesStandingRow*)b;
    if (x->points != y->points) return x->points < y->points ? 1 : -1;
    return x->last_place - y->last_place;
}

// The caller provides robot_count + 1 rows and SERIES_TABLE_COLUMNS columns. The result is 1 for
// the last block and 0 when another follows.
int series_table_block(const PointsSeries* series, int32_t block, SeriesStandingRow* rows,
                       int32_t* columns, int32_t* column_count) {
    int32_t riders = series->robot_count + 1;
    for (int32_t i = 0; i < riders; i++) rows[i] = SeriesStandingRow{i, 0, 0};
    *column_count = 0;
    // j counts scoring events while e is the index in the series. In block 1, first is 8: the
    // first eight scoring events add their points but get no column, and the ninth opens the
    // block.
    int32_t j = 0, first = block * SERIES_TABLE_COLUMNS;
    int32_t e = 0;
    for (; e < series->event_count && j < first + SERIES_TABLE_COLUMNS; e++) {
        if (!is_scoring(series, e)) continue;
        if (j >= first) columns[(*column_count)++] = e;
        if (is_completed(series, e)) {
            const SeriesEvent* event = &series->events[e];
            for (int32_t i = 0; i < riders; i++) {
                int32_t overall = event->overall_place[rows[i].slot];
                rows[i].points += table_entry(event->series_points, overall);
                // Each completed scoring event overwrites this, so the latest one counted decides
                // ties.
                rows[i].last_place = overall;
            }
        }
        j++;
    }
    heapsort(rows, riders, (int32_t)sizeof(SeriesStandingRow), compare_series_points);
    // The table ends once no scoring event is left for a further block.
    for (; e < series->event_count; e++)
        if (is_scoring(series, e)) return 0;
    // With exactly eight scoring events block 0 already ends here; with nine it returns 0 and
    // block 1 gets a single column.
    return 1;
}

// Places are stored from 0 and shown from 1. In a group of two, places 2 and 0 worth 25 points
// give "25 (3-1)"; after the first race alone the cell is "- (3-)".
void series_cell_text(const PointsSeries* series, int32_t event, int32_t rider, char* out,
                      int32_t size) {
    size_t room = (size_t)size;
    snprintf(out, room, "-");
    if (event < 0 || event >= series->event_count) return;
    const SeriesEvent* e = &series->events[event];
    // The races of the group this event closes: one, two or three.
    int32_t earlier = 0;
    // Walks back over the events without points just before this one. If only event 2 of 0 to 2
    // scores, earlier ends at 2. At 3 the cell takes the single-race form below.
    while (earlier < 3 && event - earlier - 1 >= 0 && !is_scoring(series, event - earlier - 1))
        earlier++;
    int32_t points = table_entry(e->series_points, e->overall_place[rider]);
    int32_t place = e->place[rider] + 1;
    if (earlier == 1) {
        int32_t first = series->events[event - 1].place[rider] + 1;
        if (is_completed(series, event))
            snprintf(out, room, "%d (%d-%d)", points, first, place);
        else if (is_completed(series, event - 1))
            snprintf(out, room, "- (%d-)", first);
    } else if (earlier == 2) {
        // A group of three keeps the "-" until its closing event is completed.
        if (is_completed(series, event))
            snprintf(out, room, "%d (%d-%d-%d)", points, series->events[event - 2].place[rider] + 1,
                     series->events[event - 1].place[rider] + 1, place);
    } else if (is_completed(series, event)) {
        snprintf(out, room, "%d (%d)", points, e->overall_place[rider] + 1);
    }
}

static void draw_table_row(const PointsSeries* series, const SeriesStandingRow* row,
                           const int32_t* columns, int32_t column_count) {
    char text[64];
    // The slot after the last robot is the player's, whose number comes from the bike setup and
    // not from robot_numbers.
    if (row->slot == series->robot_count) {
        draw_text_centred(0.75f, 0.75f, 1.0f, 1.0f, 0.0f, 3.0f, bike_setup.number.text);
    } else {
        snprintf(text, sizeof text, "%d", series->robot_numbers[row->slot]);
        draw_text_centred(1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 3.0f, text);
    }
    for (int32_t c = 0; c < column_count; c++) {
        series_cell_text(series, columns[c], row->slot, text, (int32_t)sizeof text);
        // The number takes 0 to 3 and the total 3 to 6, so the eighth column ends at 54, inside
        // the 57 units of the row.
        float x = (float)c * 6.0f + 6.0f;
        draw_text_centred(1.0f, 1.0f, 1.0f, 1.0f, x, x + 6.0f, text);
    }
    snprintf(text, sizeof text, "%lld", (long long)row->points);
    draw_text_centred(1.0f, 1.0f, 1.0f, 1.0f, 3.0f, 6.0f, text);
}

static void draw_standings_table(const PointsSeries* series) {
    static SeriesStandingRow rows[RIDER_SLOTS];
    int32_t columns[SERIES_TABLE_COLUMNS], column_count;
    int32_t riders = series->robot_count + 1;
    char text[32];
    for (int32_t block = 0;; block++) {
        int last = series_table_block(series, block, rows, columns, &column_count);
        ui_fill_rect(0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 57.0f, 1.0f);
        draw_text_centred(1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 3.0f, "No.");
        draw_text_centred(1.0f, 1.0f, 1.0f, 1.0f, 3.0f, 6.0f, "Total");
        for (int32_t c = 0; c < column_count; c++) {
            // Rounds number the scoring events, not the series' events: block 1 starts with Rd 9.
            snprintf(text, sizeof text, "Rd %d", block * SERIES_TABLE_COLUMNS + c + 1);
            float x = (float)c * 6.0f + 6.0f;
            draw_text_centred(1.0f, 1.0f, 1.0f, 1.0f, x, x + 6.0f, text);
        }
        glTranslatef(0.0f, -1.0f, 0.0f);
        for (int32_t r = 0; r < riders; r++) {
            if (r & 1) ui_fill_rect(1.0f, 1.0f, 1.0f, 0.25f, 0.0f, 0.0f, 57.0f, 1.0f);
            draw_table_row(series, &rows[r], columns, column_count);
            glTranslatef(0.0f, -1.0f, 0.0f);
        }
        if (last) break;
        glTranslatef(0.0f, -0.5f, 0.0f);
    }
}

void draw_series_event_menu(void) {
    float origin[2], scale[2];
    // Without a series the title is empty and the buttons are still drawn.
    const PointsSeries* series = shown_series();
    begin_titled_page(series ? series->name : "", &series_event_buttons[0], origin, scale);
    ui_translate(origin, 0.0f, -menu_row_pitch);
    draw_start_button(&series_event_buttons[1], selected_item == 1, origin, scale, 15.0f);
    for (int32_t k = 2; k < SERIES_EVENT_ITEMS; k++) {
        ui_translate(origin, 0.0f, -menu_row_pitch);
        ui_draw_button(&series_event_buttons[k], selected_item == k, origin, scale, 15.0f, 0.5f);
    }
    if (series) {
        ui_translate(origin, 2.333334f, -2.0f);
        ui_fill_rect(0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 38.0f, 1.0f);
        char text[1024];
        // completed is also the index of the next event; once it equals event_count the series is
        // over.
        if (series->completed >= 0 && series->completed < series->event_count)
            snprintf(text, sizeof text, "Next Event: %.900s",
                     series->events[series->completed].name);
        else
            snprintf(text, sizeof text, "%.900s Final Standings", series->name);
        draw_text_centred(1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 38.0f, text);
        glPushMatrix();
        // At two thirds, the table's 57 units come to 38, the width of the headline strip. The
        // push and pop around it also undo the row-by-row moves of the table drawing.
        glScalef(2.0f / 3.0f, 2.0f / 3.0f, 1.0f);
        glTranslatef(0.0f, -1.0f, 0.0f);
        draw_standings_table(series);
        glPopMatrix();
    }
    ui_end();
}
