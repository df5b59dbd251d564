// The "cameras" file: the TV cameras beside the course and the timing gates each one films.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "race/race_internal.h"

GrowableArray track_cameras;
int32_t gate_camera[MAX_TIMING_GATES];
TrackCamera free_camera;

static void start_camera(TrackCamera* camera) {
    memset(camera, 0, sizeof *camera);
    camera->fov = 90.0f;
}

// "gate 3 7 12": each gate listed is filmed by the camera added next.
static void read_gate_list(const char* numbers) {
    const char* p = numbers;
    for (;;) {
        char* end;
        long gate = strtol(p, &end, 10);
        if (end == p || gate < 0 || gate >= MAX_TIMING_GATES) return;
        gate_camera[gate] = track_cameras.count;
        p = end;
    }
}

// The line's first word is "gate" (followed by white space or the end): its numbers, else NULL.
static const char* gate_line_numbers(const char* line) {
    while (*line == ' ' || *line == '\t') line++;
    if (strncmp(line, "gate", 4) != 0) return NULL;
    char next = line[4];
    if (next != 0 && next != ' ' && next != '\t' && next != '\r' && next != '\n') return NULL;
    return line + 4;
}

void load_cameras(const char* path) {
    for (int32_t i = 0; i < MAX_TIMING_GATES; i++) gate_camera[i] = -1;
    // The list keeps its storage from track to track; only a first load makes it.
    if (track_cameras.element_size == 0) array_init(&track_cameras, sizeof(TrackCamera));
    track_cameras.count = 0;
    FileStream* stream = stream_open(path, "rb");
    if (!stream) return;
    TrackCamera pending;
    start_camera(&pending);
    char line[1024];
    while (stream_gets(stream, line, sizeof line)) {
        float x, height, z, value;
        const char* numbers;
        if (sscanf(line, "addcamera %f %f %f", &x, &height, &z) == 3) {
            pending.x = x;
            pending.y = race_ground_height(x, z) + height;
            pending.z = z;
            array_append(&track_cameras, &pending);
            start_camera(&pending);
        } else if (sscanf(line, "fov %f", &value) == 1) {
            pending.fov = fabsf(value);
        } else if (sscanf(line, "autofovsize %f", &value) == 1) {
            pending.auto_fov_size = fabsf(value);
        } else if ((numbers = gate_line_numbers(line)) != NULL) {
            read_gate_list(numbers);
        }
    }
    stream_close(stream);
    if (debug_level >= 1) kobl_log("%d cameras found\n", track_cameras.count);
}
