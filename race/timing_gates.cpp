// The "timing_gates" file: the starting gate's spots, the checkpoints and the two lap lists.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "race/race_internal.h"

// These names stand in for those a spot line leaves out, and write_spot omits them again when all
// three match.
static const char default_gate_model[] = "@startgate.hm";
static const char default_gate_texture[] = "@startgate.ppm";
static const char default_gate_shape[] = "@startgate.shp";

// 1 when the text, after leading blanks, is the word followed by white space or its end.
static int starts_with_word(const char* text, const char* word) {
    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n') text++;
    size_t length = strlen(word);
    // A text shorter than the word already fails here, so text[length] below is read only after a
    // full match. "checkpoints:5" passes this test but fails the next.
    if (strncmp(text, word, length) != 0) return 0;
    char next = text[length];
    return next == 0 || next == ' ' || next == '\t' || next == '\r' || next == '\n';
}

// Headings within -pi..pi pass unchanged; others lose whole turns. For 4.0, turns is about 1.137,
// its fraction 0.137 gives 0.858, and less pi that is -2.283, which is 4 - 2 pi. floor rounds
// down, so negative headings wrap the same way.
static float wrap_heading(float heading) {
    if (heading >= -M_PI && heading <= M_PI) return heading;
    double turns = (heading + M_PI) / (2.0 * M_PI);
    return (float)((turns - floor(turns)) * 2.0 * M_PI - M_PI);
}

// One starting-gate line: 1 when it gave a spot (added unless 160 are read already).
static int read_spot_line(const char* line) {
    float x, y, z, heading;
    char model[1024], texture[1024], shape[1024];
    int got = sscanf(line, " [ %f %f %f ] %f %1023s %1023s %1023s", &x, &y, &z, &heading, model,
                     texture, shape);
    // Position and heading are required. The 0 ends the spot list in load_timing_gates, which then
    // tests this same line for "checkpoints:".
    if (got < 4) return 0;
    // Names are filled from left to right: with got at 5 only the model was given, so the texture
    // and shape take their defaults.
    if (got < 5) strcpy(model, default_gate_model);
    if (got < 6) strcpy(texture, default_gate_texture);
    if (got < 7) strcpy(shape, default_gate_shape);
    // Spot lines past the 160th are passed over until the checkpoints begin.
    if (starting_spot_count >= MAX_STARTING_SPOTS) return 1;
    heading = wrap_heading(heading);
    StartingSpot* spot = &starting_spots[starting_spot_count++];
    spot->x = x;
    spot->y = y;
    spot->z = z;
    spot->heading = heading;
    // The gate stands 3 ft in front of the spot, toward the way the riders face.
    spot->gate_statue =
        add_statue(x - 3.0f * sinf(heading), y, z - 3.0f * cosf(heading), heading,
                   race_file_name(model), race_file_name(texture), race_file_name(shape));
    return 1;
}

// Reads "%d" values after a list keyword; the count of timing entries among them.
static int32_t read_lap_list(FileStream* stream, int32_t* sequence, int32_t* count) {
    int32_t timing = 0, value;
    // The limit counts from where this list starts, so a second list appended to the same array
    // gets its own MAX_LAP_ENTRIES.
    int32_t start = *count;
    while (*count - start < MAX_LAP_ENTRIES && stream_scanf(stream, " %d", &value) == 1) {
        // Entries from PASS_THROUGH_ENTRY up are stored but not counted as timing.
        if (value <= PASS_THROUGH_ENTRY - 1) timing++;
        sequence[(*count)++] = value;
    }
    return timing;
}

// Clamps each entry's gate number to an existing gate while keeping its timing or pass-through
// kind, so the timing counts taken earlier still hold. -4 becomes 0, and with 10 gates a gate
// number of 12 becomes 9. gate_count must be at least 1, or the clamp would give -1.
static void normalise_entries(int32_t* sequence, int32_t count, int32_t gate_count) {
    for (int32_t i = 0; i < count; i++) {
        int32_t v = sequence[i] < 0 ? 0 : sequence[i];
        int32_t base = v > PASS_THROUGH_ENTRY - 1 ? PASS_THROUGH_ENTRY : 0;
        int32_t g = v % PASS_THROUGH_ENTRY;
        if (g > gate_count - 1) g = gate_count - 1;
        sequence[i] = base + g;
    }
}

static int32_t read_checkpoints(FileStream* stream, TimingGate* gates) {
    int32_t count = 0;
    while (count < MAX_TIMING_GATES) {
        TimingGate* g = &gates[count];
        // A record counts only with all seven numbers; the keyword after the list fails the first
        // %f and ends it.
        if (stream_scanf(stream, "%f [ %f %f %f ] [ %f %f %f ] ", &g->radius, &g->x, &g->y, &g->z,
                         &g->direction[0], &g->direction[1], &g->direction[2]) != 7)
            break;
        g->flag = 0;
        count++;
    }
    return count;
}

// Old gates and spots go before the file is opened, so a missing file leaves the track with
// neither. Spots are kept even when the checkpoints or lap lists turn out unusable.
void load_timing_gates(const char* path) {
    free_timing_gates();
    starting_spot_count = 0;
    FileStream* stream = stream_open(path, "rb");
    if (!stream) return;

    char token[81] = "";
    char line[1024] = "";
    // Points at the text that must hold "checkpoints:": the first word, or the line that ended the
    // spots.
    const char* current = token;
    stream_scanf(stream, " %80s ", token);
    if (strcmp(token, "startinggate:") == 0) {
        line[0] = 0;
        current = line;
        while (stream_gets(stream, line, sizeof line)) {
            if (starts_with_word(line, "checkpoints:") || !read_spot_line(line)) break;
            // Cleared so that the end of the file doesn't leave the last spot line to be tested
            // below.
            line[0] = 0;
        }
    }
    if (!starts_with_word(current, "checkpoints:")) {
        stream_close(stream);
        return;
    }

    // Both arrays are freed here only if the lists are rejected; otherwise they go to
    // set_timing_gates.
    TimingGate* gates = (TimingGate*)xmalloc(MAX_TIMING_GATES * sizeof(TimingGate));
    int32_t* sequence = (int32_t*)xmalloc(2 * MAX_LAP_ENTRIES * sizeof(int32_t));
    int32_t gate_count = read_checkpoints(stream, gates);
    int32_t first = 0, normal = 0, first_timing = 0, normal_timing = 0;
    token[0] = 0;
    stream_scanf(stream, " %80s", token);
    if (strcmp(token, "firstlap:") == 0) {
        first_timing = read_lap_list(stream, sequence, &first);
        token[0] = 0;
        stream_scanf(stream, " %80s", token);
    }
    if (strcmp(token, "normallap:") == 0) {
        // The normal lap is stored right behind the first lap: with 12 first entries and count
        // ending at 20, normal is 8.
        int32_t count = first;
        normal_timing = read_lap_list(stream, sequence, &count);
        normal = count - first;
    }
    // Both laps need at least one timing entry; a lap of pass-through entries alone rejects all
    // the gates. This also guarantees the gate that normalise_entries needs.
    if (gate_count == 0 || first == 0 || normal == 0 || first_timing == 0 || normal_timing == 0) {
        stream_close(stream);
        mem_free(gates);
        mem_free(sequence);
        return;
    }
    normalise_entries(sequence, first + normal, gate_count);
    if (race_ai_hooks.create_tables) race_ai_hooks.create_tables(first_timing + normal_timing);
    set_timing_gates(gates, gate_count, sequence, first, normal, first_timing, normal_timing);
    stream_close(stream);
    if (debug_level >= 1)
        kobl_log("Found %d timing gates, first lap has %d gates, normal lap has %d\n", gate_count,
                 first, normal);
}

// The reverse of race_file_name, which reads the word "null" back as NULL; the word also keeps
// later names in their places.
static const char* name_or_null(const char* name) {
    return name ? name : "null";
}

static void write_spot(FileStream* stream, const StartingSpot* spot) {
    // The spot's own place is written, not the statue's, so the 3 ft offset isn't added again at
    // each save and load.
    stream_printf(stream, "[%f %f %f]", spot->x, spot->y, spot->z);
    stream_printf(stream, " %f", spot->heading);
    const char* model = default_gate_model;
    const char* texture = default_gate_texture;
    const char* shape = default_gate_shape;
    if (spot->gate_statue >= 0 && spot->gate_statue < statue_list.count) {
        const Statue* statue = statue_at(spot->gate_statue);
        model = name_or_null(statue->model_name);
        texture = name_or_null(statue->texture_name);
        shape = name_or_null(statue->shape_name);
    }
    // One differing name makes all three be written, since the reader tells them apart by position
    // only.
    if (strcmp(model, default_gate_model) == 0 && strcmp(texture, default_gate_texture) == 0 &&
        strcmp(shape, default_gate_shape) == 0)
        stream_puts(stream, "\n");
    else
        stream_printf(stream, " %s %s %s\n", model, texture, shape);
}

static void write_lap_list(FileStream* stream, const char* keyword, const int32_t* entries,
                           int32_t count) {
    // An empty list gets no keyword either.
    if (count <= 0) return;
    stream_printf(stream, "%s\n", keyword);
    for (int32_t i = 0; i < count; i++) stream_printf(stream, "%d ", entries[i]);
    stream_puts(stream, "\n");
}

// Sections are written in the order load_timing_gates expects them. Without spots "checkpoints:"
// comes first, which the loader accepts as its first word.
int save_timing_gates(void) {
    FileStream* stream = begin_track_file("timing_gates");
    if (!stream) return 0;
    if (starting_spot_count > 0) {
        stream_puts(stream, "startinggate:\n");
        for (int32_t i = 0; i < starting_spot_count; i++) write_spot(stream, &starting_spots[i]);
    }
    if (timing_gate_count > 0) {
        stream_puts(stream, "checkpoints:\n");
        for (int32_t i = 0; i < timing_gate_count; i++) {
            const TimingGate* g = &timing_gates[i];
            // %f keeps six decimals, so a radius of 0.1234567 comes back as 0.123457.
            stream_printf(stream, "%f ", g->radius);
            stream_printf(stream, "[%f %f %f]", g->x, g->y, g->z);
            stream_puts(stream, " ");
            stream_printf(stream, "[%f %f %f]", g->direction[0], g->direction[1], g->direction[2]);
            stream_puts(stream, "\n");
        }
    }
    write_lap_list(stream, "firstlap:", gate_sequence, first_lap_entry_count);
    if (gate_sequence)
        write_lap_list(stream, "normallap:", gate_sequence + first_lap_entry_count,
                       normal_lap_entry_count);
    // The old file is replaced only if the flush succeeds; otherwise this returns 0.
    return finish_track_file(stream, "timing_gates");
}
