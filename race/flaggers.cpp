// The "flaggers" file: the starter, the finish-line flagger and the flaggers along the course,
// each a billboard with the pictures the renderer shows in turn.
#include <string.h>

#include "race/race_internal.h"

// Reads one text file into the flaggers record, adding a billboard for each flagger and loading
// the pictures. load_flaggers first puts the defaults back, then reads the starter, the finish
// flagger and the section flaggers in that fixed order, going on only when the record before was
// complete. Section gates are limited by timing_gate_count, so the timing gates have to be set
// before this runs.
FlaggerData flaggers;

static void reset_flaggers(void) {
    // The index stays -1 when the file is missing or breaks off before that flagger's record and
    // names are complete.
    flaggers.starter_billboard = -1;
    flaggers.finish_billboard = -1;
    for (int i = 0; i < 3; i++) flaggers.starter_start[i] = flaggers.starter_end[i] = 0.0f;
    flaggers.starter_duration = 1.0f;
    memset(flaggers.starter_pictures, 0, sizeof flaggers.starter_pictures);
    memset(flaggers.finish_pictures, 0, sizeof flaggers.finish_pictures);
}

// count texture names; 1 when all were read.
static int read_names(FileStream* stream, char names[][1024], int count) {
    // A name ends at white space, so it can't contain a blank; 1023 characters and the terminator
    // just fill the buffer.
    for (int i = 0; i < count; i++)
        if (stream_scanf(stream, " %1023s ", names[i]) != 1) return 0;
    return 1;
}

static int32_t clamp_gate(int32_t gate) {
    // With 12 timing gates, 15 becomes 11 and -4 becomes -1; with no gates, every value ends at
    // -1.
    if (gate < -1) return -1;
    return gate > timing_gate_count - 1 ? timing_gate_count - 1 : gate;
}

static void read_section_flaggers(FileStream* stream) {
    // Ends at the first record that doesn't scan completely, be it the end of the file or a
    // malformed line; the flaggers before it stay.
    for (;;) {
        float x, offset, z, height, width;
        SectionFlagger f;
        char names[2][1024];
        if (stream_scanf(stream, " [ %f %f %f ] %f %f %d %d %d %d", &x, &offset, &z, &height,
                         &width, &f.gates[0], &f.gates[1], &f.gates[2], &f.gates[3]) != 9 ||
            !read_names(stream, names, 2))
            return;
        for (int k = 0; k < 4; k++) f.gates[k] = clamp_gate(f.gates[k]);
        f.billboard = add_billboard(x, offset, z, height, width, names[0]);
        f.idle_picture = race_texture_load(names[0]);
        f.waving_picture = race_texture_load(names[1]);
        array_append(&flaggers.section_flaggers, &f);
    }
}

void load_flaggers(const char* path) {
    reset_flaggers();
    FileStream* stream = stream_open(path, "rb");
    if (!stream) return;
    float height, width;
    char names[5][1024];
    float* a = flaggers.starter_start;
    float* b = flaggers.starter_end;
    if (stream_scanf(stream, " [ %f %f %f ] [ %f %f %f ] %f %f %f ", &a[0], &a[1], &a[2], &b[0],
                     &b[1], &b[2], &height, &width, &flaggers.starter_duration) == 9 &&
        read_names(stream, names, 5)) {
        flaggers.starter_billboard = add_billboard(a[0], a[1], a[2], height, width, names[0]);
        for (int i = 0; i < 5; i++) flaggers.starter_pictures[i] = race_texture_load(names[i]);
        float finish[3];
        if (stream_scanf(stream, " [ %f %f %f ] %f %f ", &finish[0], &finish[1], &finish[2],
                         &height, &width) == 5 &&
            read_names(stream, names, 4)) {
            flaggers.finish_billboard =
                add_billboard(finish[0], finish[1], finish[2], height, width, names[0]);
            for (int i = 0; i < 4; i++) flaggers.finish_pictures[i] = race_texture_load(names[i]);
            read_section_flaggers(stream);
        }
    }
    stream_close(stream);
}
