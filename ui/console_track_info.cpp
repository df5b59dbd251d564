// The savetrackinfo command: a small text file beside the track folder that tells a server or
// a track list the loaded track's names, its lap gate counts, its gate places and its hash.
#include <stdio.h>

#include "race/race.h"
#include "ui/ui_internal.h"

static int write_track_info(FileStream* stream) {
    int good = stream_printf(stream, "dir=%s\n", track_folder) >= 0;
    good = stream_printf(stream, "longname=%s\n",
                         track_display_name ? track_display_name : track_folder) >= 0 &&
           good;
    good = stream_printf(stream, "firstlap=%d\n", (int)first_lap_entry_count) >= 0 && good;
    good = stream_printf(stream, "normallap=%d\n", (int)normal_lap_entry_count) >= 0 && good;
    good = stream_printf(stream, "gatecount=%d\n", (int)starting_spot_count) >= 0 && good;
    good = stream_puts(stream, "hash=") >= 0 && good;
    for (int i = 0; i < 20; i++) good = stream_printf(stream, "%02x", track_hash[i]) >= 0 && good;
    good = stream_puts(stream, "\n") >= 0 && good;
    return good;
}

void save_track_info(void) {
    if (!track_folder) return;
    char name[1024], temporary[1040];
    int length = snprintf(name, sizeof name, "@%s.trackinfo", track_folder);
    if (length < 0 || (size_t)length >= sizeof name) return;
    snprintf(temporary, sizeof temporary, "%s.new", name);
    // An earlier file is replaced only by a complete new one.
    FileStream* stream = stream_open(temporary, "wb");
    if (!stream) return;
    int good = write_track_info(stream);
    good = stream_flush(stream) == 0 && good;
    good = stream_close(stream) && good;
    if (!good || !replace_file(temporary, name)) return;
    console_printf("Track info saved to %s.trackinfo", track_folder);
}
