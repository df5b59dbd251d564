// Stand-ins for the engine sound until it is built: no slot ever has a stream.
#include "sound/sound.h"

void engine_sound_clear_streams(void) {}
int engine_sound_has_stream(int32_t) {
    return 0;
}
void engine_sound_mix(Bike*, int32_t, float) {}
void engine_sound_free_tables(void) {}
void engine_sound_free_samples(void) {}
void engine_sound_load(int32_t, Bike*, const char*) {}
void engine_sound_free_stream(int32_t) {}
